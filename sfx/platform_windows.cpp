/*
 * Windows side of the launcher's platform layer. It finds its own executable and starts the game
 * as a hidden process with no window, putting the program path and an optional script path on one
 * command line. It then blocks until the game exits and returns its exit code. With no stop
 * signals here, the stop and size-limit hooks do nothing, and stopRequest always reports 0.
 */
#ifdef _WIN32

#include "platform.hpp"

#include <fstream>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

namespace sfx {

namespace {

static_assert(CREATE_NO_WINDOW == 0x08000000);
static_assert(STARTF_USESHOWWINDOW == 1 && SW_HIDE == 0);
static_assert(sizeof(void*) != 8 || sizeof(STARTUPINFOA) == 104);

// The first call asks only for the length in UTF-16 units, and the second fills a string of
// exactly that length; a zero result leaves the string empty.
std::wstring wideText(const std::string& utf8) {
    int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string utf8Text(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Each path in double quotes; quotes inside a path are not escaped.
std::string commandLine(const fs::path& program, const std::optional<fs::path>& script) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "\"" + std::string.
    std::string line = "\"";
    // For program C:\g\run.exe and script main.krin the line is "C:\g\run.exe" "main.krin", so a
    // space inside a path does not split it.
    line += utf8Text(program);
    line += '"';
    if (script) {
        line += " \"";
        line += utf8Text(*script);
        line += '"';
    }
    return line;
}

} // namespace

std::optional<fs::path> ownProgramPath() {
    char buffer[260] = {};
    if (GetModuleFileNameA(nullptr, buffer, 260) == 0) return std::nullopt;
    return fs::path(buffer);
}

std::optional<int> runAndWait(const fs::path& program, const std::optional<fs::path>& script) {
    std::string line = commandLine(program, script);
    // CreateProcessA may write into its command-line buffer, so it gets a writable,
    // null-terminated copy.
    std::vector<char> writableLine(line.begin(), line.end());
    writableLine.push_back('\0');

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    // With no application name, the first quoted token names the program. A start that fails gives
    // nullopt rather than an exit code.
    if (!CreateProcessA(nullptr, writableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process))
        return std::nullopt;

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(exitCode);
}

// Windows has none of these signals; console close events are not watched for.
void watchStopRequests() {}

void failWritesPastSizeLimit() {}

int stopRequest() {
    return 0;
}

void setEnvironment(const char* name, const fs::path& value) {
    SetEnvironmentVariableW(wideText(name).c_str(), value.c_str());
}

void showGameError(const std::string& title, const std::string& text) {
    // Tests run where no one can close a box: they name a file to get the text instead.
    wchar_t target[1024];
    // The call returns the length copied when the value fits, or the size it needs when it does
    // not, so 0 means unset and 1024 or more means too long.
    DWORD length = GetEnvironmentVariableW(L"KRIN_MESSAGE_FILE", target, 1024);
    if (length > 0 && length < 1024) {
        std::ofstream out{fs::path(target), std::ios::binary};
        out << text << '\n';
        return;
    }
    MessageBoxW(nullptr, wideText(text).c_str(), wideText(title).c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

bool replaceFile(const fs::path& from, const fs::path& to) {
    // Write-through makes the call return only once the move has reached the disk.
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void markExecutable(const fs::path&) {}

} // namespace sfx

#endif
