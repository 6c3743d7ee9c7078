#pragma once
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

// Runs the command and returns everything it wrote to standard output, or
// nothing when no output stream could be set up. A program that is missing
// or fails just yields what it wrote, possibly nothing.
std::optional<std::string> readOutput(const Command& command);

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
