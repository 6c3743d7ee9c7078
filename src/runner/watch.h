#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// `krin --watch FILE ARGS...`: runs the script in a child process and starts
// it again whenever the script, its prelude or a file the run imported or
// loaded changes on disk. Runs until it is stopped.
// `script` is the path as the file functions take it, `words` the script
// and its arguments as UTF-8 (see commandLineWords).
int watchScript(const std::string& script, const std::vector<std::string>& words);

// In a run under the watcher, adds a file the script imported or loaded to
// the list the watcher reads; elsewhere does nothing.
void noteLoadedFile(const std::string& path);

// Whether this run is under the watcher.
bool underWatcher();
// In a run under the watcher, tells it where the window is now, so that the
// next run opens its window in the same place.
void noteWindowPosition(int x, int y);
// Where the previous run under the watcher left its window, if it had one.
std::optional<std::pair<int, int>> previousWindowPosition();
