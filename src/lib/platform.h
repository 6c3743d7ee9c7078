#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A program for the process layer, in both of the forms it can be run:
// POSIX systems start `args` directly (program first, no shell, so nothing
// in a URL, a body or a path is ever interpreted), Windows hands `line` to
// the command processor. An empty `line` cannot be run safely there.
struct Command {
    std::vector<std::string> args;
    std::string line;
};

// What a command wrote to standard output, and how it ended.
struct Output {
    std::string text;
    int status = 0;         // the exit code; -1 when it did not end by itself
    bool overLimit = false; // it wrote more than the limit: `text` holds the first part
};

// Runs the command and returns everything it wrote to standard output, or
// nothing when no output stream could be set up. A program that is missing
// or fails just yields what it wrote, possibly nothing. Past `limit` bytes
// the command is ended and the output cut there.
std::optional<Output> readOutput(const Command& command, size_t limit = SIZE_MAX);

// A new file in the temporary folder holding `contents`; its path, or
// nothing when it could not be written in full.
std::optional<std::string> writeTemporaryFile(const std::string& contents);

// Runs the command and waits for it to end.
void runAndWait(const Command& command);

// Starts the command and returns at once.
void runInBackground(const Command& command);

// The command-line words after the first `skip`, as UTF-8 (Windows hands
// `main` its words in the local code page, so they are read afresh there).
std::vector<std::string> commandLineWords(int argc, char** argv, int skip);

// Where this user's programs keep data that outlives a run, as UTF-8 without
// a separator at the end: `$XDG_DATA_HOME` (else `~/.local/share`) on POSIX
// systems, `%APPDATA%` on Windows. Empty when the environment names none.
std::string userDataHome();

// The separator this system writes between folders.
char folderSeparator();

// Makes the folder and any missing parents; true when it is there afterwards.
bool makeFolders(const std::string& path);

// Sends standard error to the null device until the returned handle is given
// back to restoreStderr: for libraries that print to it while probing.
int muteStderr();
void restoreStderr(int saved);

// Puts the file `from` in the place of `to` in one step, replacing any file
// there: a reader sees the old file or the new one, never a mix.
bool replaceFile(const std::string& from, const std::string& to);

// A write past the file-size limit fails with an error, instead of the
// signal ending the process before it can report and clean up.
void ignoreFileSizeSignal();

// The path of the running program, or empty when the system does not say.
std::string ownProgramPath();

// Sets a variable in this process's environment, which programs it starts
// inherit. The value is in the encoding of the C runtime's file names.
void setEnvironmentVariable(const std::string& name, const std::string& value);

// A program started by startChild, sharing this process's standard streams.
// Gone when stopped or when its end has been seen.
struct ChildProcess;
std::shared_ptr<ChildProcess> startChild(const std::vector<std::string>& args);
// Its exit code once it has ended (-1 for a program ended by a signal);
// nothing while it runs.
std::optional<int> childEnded(ChildProcess& child);
// Asks it to end, ends it outright if it has not within a moment, and waits.
void stopChild(ChildProcess& child);

// Wakes its waiter when something changes in the folders it watches: inotify
// on Linux, change notifications on Windows; elsewhere a wait just runs its
// time out, and the caller compares the files itself.
class FolderWatch {
  public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    // Adds a folder ("" is the current one); adding one twice is harmless.
    void add(const std::string& folder);
    // Returns when something changed or after `milliseconds`.
    void wait(int milliseconds);

    struct State;

  private:
    std::unique_ptr<State> state_;
};
// The shortest digits that read back as `d`, in scientific form ("1.5e+00"),
// as std::to_chars writes them; returns the end. `last - first` must be 40.
char* shortestScientific(char* first, char* last, double d);

// Where the host paces frames itself (the browser), the frame loop must hand
// control back once per frame and raylib must not pace (it would busy-wait).
bool hostPacesFrames();
// Waits for the host's next frame where it paces them; nothing elsewhere.
void waitForFrame();
