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
std::string ownProgramPath() {
    wchar_t buffer[32768];
    DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    return length == 0 || length >= 32768 ? std::string() : utf8(buffer);
}

void setEnvironmentVariable(const std::string& name, const std::string& value) {
    // Through the C runtime, so getenv here sees it too; children inherit it. Narrow, as
    // the paths the C runtime's file functions take.
    _putenv_s(name.c_str(), value.c_str());
}

namespace {
// One word of a command line, quoted as CommandLineToArgvW reads it back.
std::wstring quotedWord(const std::wstring& word) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}
} // namespace

struct ChildProcess {
    HANDLE process = nullptr;
};

std::shared_ptr<ChildProcess> startChild(const std::vector<std::string>& args) {
    std::wstring line;
    for (const std::string& a : args)
        line += (line.empty() ? L"" : L" ") + quotedWord(wide(a));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring program = wide(args.at(0));
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return std::make_shared<ChildProcess>(ChildProcess{info.hProcess});
}

std::optional<int> childEnded(ChildProcess& child) {
    if (!child.process) return -1;
    if (WaitForSingleObject(child.process, 0) == WAIT_TIMEOUT) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(child.process, &code);
    CloseHandle(child.process);
    child.process = nullptr;
    return static_cast<int>(code);
}

// Windows has no polite request to end a program that has no window of its own.
void stopChild(ChildProcess& child) {
    if (!child.process) return;
    TerminateProcess(child.process, 1);
    WaitForSingleObject(child.process, 5000);
    CloseHandle(child.process);
    child.process = nullptr;
}

struct FolderWatch::State {
    std::vector<std::string> folders;
    std::vector<HANDLE> handles;
};

FolderWatch::FolderWatch() : state_(std::make_unique<State>()) {}

FolderWatch::~FolderWatch() {
    for (HANDLE h : state_->handles)
        FindCloseChangeNotification(h);
}

void FolderWatch::add(const std::string& folder) {
    std::string name = folder.empty() ? "." : folder;
    for (const std::string& f : state_->folders)
        if (f == name) return;
    state_->folders.push_back(name);
    HANDLE h = FindFirstChangeNotificationW(
        wide(name).c_str(), FALSE,
        FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE);
    if (h != INVALID_HANDLE_VALUE) state_->handles.push_back(h);
}

void FolderWatch::wait(int milliseconds) {
    auto& handles = state_->handles;
    if (handles.empty() || handles.size() > MAXIMUM_WAIT_OBJECTS) {
        Sleep(static_cast<DWORD>(milliseconds));
        return;
    }
    DWORD n = static_cast<DWORD>(handles.size());
    DWORD woke = WaitForMultipleObjects(n, handles.data(), FALSE, static_cast<DWORD>(milliseconds));
    // Every signalled notification is armed again; what changed is for the caller to find.
    if (woke < WAIT_OBJECT_0 + n) {
        for (HANDLE h : handles)
            if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0) FindNextChangeNotification(h);
    }
}

char* shortestScientific(char* first, char* last, double d) {
    return std::to_chars(first, last, d, std::chars_format::scientific).ptr;
}

bool hostPacesFrames() {
    return false;
}

void waitForFrame() {}
#endif
