#pragma once
#include <string>
#include <vector>

// `krin --check FILE...`: reads each script, its prelude and the scripts it
// imports or loads by a literal path, runs none of them, and prints every
// likely mistake as `FILE:LINE:COL: warning: ...` on standard output.
// Returns the exit status: 1 when anything was reported, 0 otherwise.
int checkScripts(const std::vector<std::string>& paths);

// The warnings about one script's text alone, as `LINE:COL: warning: ...`
// lines: no prelude, no included files, only its own names and the built-ins.
std::vector<std::string> checkText(const std::string& text);
