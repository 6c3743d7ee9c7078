// The browser: no processes to start, files in emscripten's memory file
// system, saves kept in IndexedDB, frames paced by the browser.
#ifdef __EMSCRIPTEN__
#include "lib/platform.h"

#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {
// Saves are mirrored below this folder, which the page's runtime mounts on
// IndexedDB and copies back over the game's files before the script starts.
constexpr const char* persistRoot = "/persist";

void persist(const std::string& path) {
    std::error_code err;
    if (!std::filesystem::is_directory(persistRoot, err)) return;
    std::filesystem::path absolute = std::filesystem::absolute(path, err);
    if (err) return;
    std::filesystem::path copy = std::string(persistRoot) + absolute.string();
    std::filesystem::create_directories(copy.parent_path(), err);
    std::filesystem::copy_file(absolute, copy, std::filesystem::copy_options::overwrite_existing,
                               err);
    if (!err)
        EM_ASM({
            if (Module.krinPersist) Module.krinPersist();
        });
}
} // namespace

// A browser page starts no programs: each command fails as a missing program
// would, so http.* gives what it gives for an unreachable server (empty text)
// and the players stay silent.
std::optional<Output> readOutput(const Command&, size_t) {
    Output missing;
    missing.status = 127;
    return missing;
}

std::optional<std::string> writeTemporaryFile(const std::string& contents) {
    std::string path = "/tmp/krin_XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    bool written =
        write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    if (close(fd) != 0 || !written) {
        unlink(path.c_str());
        return std::nullopt;
    }
    return path;
}

void runAndWait(const Command&) {}

void runInBackground(const Command&) {}

std::vector<std::string> commandLineWords(int argc, char** argv, int skip) {
    std::vector<std::string> words;
    for (int i = skip; i < argc; ++i)
        words.emplace_back(argv[i]);
    return words;
}

// emscripten sets HOME to /home/web_user.
std::string userDataHome() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share";
    return "";
}

char folderSeparator() {
    return '/';
}

bool makeFolders(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return std::filesystem::is_directory(path, ignored);
}

// Standard error goes to the browser console, where probing noise does no harm.
int muteStderr() {
    return -1;
}

void restoreStderr(int) {}

bool replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    persist(to);
    return true;
}

void ignoreFileSizeSignal() {}

// The C++ library here has no floating-point to_chars: the fewest digits
// that read back to the same double, found by trying each precision.
char* shortestScientific(char* first, char* last, double d) {
    int n = 0;
    for (int precision = 0; precision <= 17; ++precision) {
        n = std::snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, d);
        if (std::strtod(first, nullptr) == d) break;
    }
    return first + n;
}

bool hostPacesFrames() {
    return true;
}

// clang-format off (it would split JavaScript's operators)
EM_ASYNC_JS(void, waitForAnimationFrame, (), {
    if (Module.krinFrameShown) Module.krinFrameShown();
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});
// clang-format on

void waitForFrame() {
    waitForAnimationFrame();
}
#endif
