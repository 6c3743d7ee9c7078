#pragma once
#include <string>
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
