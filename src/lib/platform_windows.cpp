// The Windows process layer: command lines go through the command
// processor, as `_popen` and `system` hand them over.
#ifdef _WIN32
#include "lib/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
// After windows.h, which it needs.
#include <shellapi.h>

std::optional<Output> readOutput(const Command& command, size_t limit) {
    if (command.line.empty()) return std::nullopt;
    FILE* pipe = _popen(command.line.c_str(), "r");
    if (!pipe) return std::nullopt;
    Output output;
    char piece[65536];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, pipe)) > 0) {
        size_t room = limit - output.text.size();
        if (n > room) {
            // Closing the pipe makes the writer fail its next write and end.
            output.text.append(piece, room);
            output.overLimit = true;
            break;
        }
        output.text.append(piece, n);
    }
    output.status = _pclose(pipe);
    return output;
}

std::optional<std::string> writeTemporaryFile(const std::string& contents) {
    char dir[MAX_PATH + 1];
    char path[MAX_PATH + 1];
    if (GetTempPathA(sizeof dir, dir) == 0 || GetTempFileNameA(dir, "krn", 0, path) == 0)
        return std::nullopt;
    FILE* file = std::fopen(path, "wb");
    bool written =
        file && std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    if (file) written = std::fclose(file) == 0 && written;
    if (!written) {
        std::remove(path);
        return std::nullopt;
    }
    return std::string(path);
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

// rename() refuses an existing target here; the narrow paths are the ones
// the C runtime's file functions take.
bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Windows has no file-size signal.
void ignoreFileSizeSignal() {}

char* shortestScientific(char* first, char* last, double d) {
    return std::to_chars(first, last, d, std::chars_format::scientific).ptr;
}

bool hostPacesFrames() {
    return false;
}

void waitForFrame() {}
#endif
