// The Windows process layer: command lines go through the command
// processor, as `_popen` and `system` hand them over.
#ifdef _WIN32
#include "lib/platform.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <io.h>

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

std::optional<std::string> readOutput(const Command& command) {
    if (command.line.empty()) return std::nullopt;
    FILE* pipe = _popen(command.line.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char piece[256];
    while (std::fgets(piece, sizeof piece, pipe))
        output += piece;
    _pclose(pipe);
    return output;
}

void runAndWait(const Command& command) {
    if (!command.line.empty()) std::system(command.line.c_str());
}

// The command line itself asks for playback in the background; the command
// processor is waited for all the same.
void runInBackground(const Command& command) {
    runAndWait(command);
}

namespace {
std::string utf8(const wchar_t* wide) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return "";
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), size, nullptr, nullptr);
    out.pop_back(); // the terminator
    return out;
}

std::wstring wide(const std::string& text) {
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 1) return L"";
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), size);
    out.pop_back();
    return out;
}
} // namespace

std::vector<std::string> commandLineWords(int argc, char** argv, int skip) {
    std::vector<std::string> words;
    int count = 0;
    wchar_t** wideWords = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wideWords && count == argc) {
        for (int i = skip; i < count; ++i)
            words.push_back(utf8(wideWords[i]));
    } else {
        for (int i = skip; i < argc; ++i)
            words.emplace_back(argv[i]);
    }
    if (wideWords) LocalFree(wideWords);
    return words;
}

std::string userDataHome() {
    const wchar_t* appData = _wgetenv(L"APPDATA");
    return appData ? utf8(appData) : "";
}

char folderSeparator() {
    return '\\';
}

bool makeFolders(const std::string& path) {
    std::filesystem::path folder(wide(path));
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return std::filesystem::is_directory(folder, ignored);
}

int muteStderr() {
    std::fflush(stderr);
    int saved = _dup(2);
    int null = _open("NUL", _O_WRONLY);
    if (null >= 0) {
        _dup2(null, 2);
        _close(null);
    }
    return saved;
}

void restoreStderr(int saved) {
    if (saved < 0) return;
    std::fflush(stderr);
    _dup2(saved, 2);
    _close(saved);
}
#endif
