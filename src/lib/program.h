#pragma once
#include "lang/value.h"

#include <string>
#include <vector>

// The program around the script: its command line, its files and where it
// keeps its saves (program.cpp).

// Records the main script's path and the words after it; main() calls it
// before the globals are made.
void setProgramArguments(const std::string& scriptPath, std::vector<std::string> words);
// A new array table of those words, for the global `args`.
Value argsTable();

Value exists(Args args);
Value dataDir(Args args);

// The clock and the frame rate (clock.cpp).
Value timeSinceStart(Args args);
Value fps(Args args);
