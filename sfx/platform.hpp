#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The few operating-system services the launcher and the packer need.
namespace sfx {

#ifdef _WIN32
inline constexpr std::string_view executableSuffix = ".exe";
#else
inline constexpr std::string_view executableSuffix = "";
#endif

// The full path of the running program file; empty when it cannot be had.
std::optional<std::filesystem::path> ownProgramPath();

// Starts `program` with the script path as its one argument (none without a script), in our
// own environment and current directory, and waits for it to end. Gives its exit code, or
// nothing when it could not be started. A request to stop ends the program (or keeps it
// from starting); the caller sees it in stopRequest().
std::optional<int> runAndWait(const std::filesystem::path& program,
                              const std::optional<std::filesystem::path>& script);

// From here on a request to stop (SIGTERM, SIGHUP or SIGINT on POSIX) is noted instead of
// ending the launcher at once, and a write past the file-size limit fails instead of ending
// it: either way the launcher lives on to end the game and remove its folder.
void watchStopRequests();

// A write past the file-size limit fails instead of ending the program (SIGXFSZ on POSIX).
void failWritesPastSizeLimit();

// The signal of the first request to stop since watchStopRequests, or 0.
int stopRequest();

// Sets a variable in our own environment, which the game inherits.
void setEnvironment(const char* name, const std::filesystem::path& value);

// Shows a packed game's error line to the player: a message box on Windows (or, when
// KRIN_MESSAGE_FILE names a file, that file gets the text instead), standard error elsewhere.
void showGameError(const std::string& title, const std::string& text);

// Puts the file `from` in the place of `to`, replacing any file there, in one step.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Lets the file be started as a program; failures are left for the start to report.
void markExecutable(const std::filesystem::path& file);

} // namespace sfx
