#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Writing packed games: the stub, then the payload of entries, then the trailer.
namespace sfx {

struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PackRequest {
    std::filesystem::path output;
    std::filesystem::path stub;
    std::filesystem::path interpreter;
    std::filesystem::path script;
    std::vector<std::filesystem::path> extras; // files and folders beside the script
    bool web = false;                          // a web page: no interpreter among the entries
    bool zip = false;                          // the web page as one zip file
    std::filesystem::path runtime;             // the web runtime's folder
};

struct PackEntry {
    std::string name; // the path inside the game, '/'-separated
    std::filesystem::path source;
};

// The interpreter as krin.exe, the script and its prelude (.kkit) at the top level, then the
// extra files and the
// contents of the extra folders at their paths relative to the script's folder. Refuses,
// with a PackError, anything the launcher would not unpack or would run by mistake.
std::vector<PackEntry> collectEntries(const PackRequest& request);

// Writes the stub and the entries to `output` and marks it executable. Streams every file,
// so a large game needs little memory.
void writePackedGame(const std::filesystem::path& output, const std::filesystem::path& stub,
                     const std::vector<PackEntry>& entries);

// The folder of the prebuilt web runtime (krin.js, krin.wasm, page.html) for the krin-pack at
// `packer`: krin-web/ beside it, share/krin/web of its installation, or the build tree's
// build-web/runtime.
std::optional<std::filesystem::path> findWebRuntime(const std::filesystem::path& packer);

// Writes the web page for the game to the folder `output` (or to the zip file `output`):
// index.html, krin.js, krin.wasm, and the game's files in game.data with their table of
// contents in game.json. Like writePackedGame, an earlier build stays until the new one is
// complete.
void writeWebGame(const std::filesystem::path& output, bool zip,
                  const std::filesystem::path& runtime, const std::filesystem::path& script,
                  const std::vector<PackEntry>& entries);

} // namespace sfx
