#pragma once
#include <string>
#include <vector>

// `krin --watch FILE ARGS...`: runs the script in a child process and starts
// it again whenever the script, its prelude or a file the run imported or
// loaded changes on disk. Runs until it is stopped.
int watchScript(const std::string& script, const std::vector<std::string>& args);

// In a run under the watcher, adds a file the script imported or loaded to
// the list the watcher reads; elsewhere does nothing.
void noteLoadedFile(const std::string& path);
