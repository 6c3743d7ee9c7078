// The Windows process layer: command lines go through the command
// processor, as `_popen` and `system` hand them over.
#ifdef _WIN32
#include "lib/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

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

// rename() refuses an existing target here; the narrow paths are the ones
// the C runtime's file functions take.
bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Windows has no file-size signal.
void ignoreFileSizeSignal() {}
#endif
