#pragma once
#include "lang/value.h"

// Reading the options table some natives take last (`drawImage`, `camera.set`,
// `sound.play`, ...). Every entry is optional; one of the wrong kind ends the
// script with "<native> <key> must be a ...".

// The options table at args[at], null when it is missing or null.
Environment* optionsArg(Args args, size_t at, const char* native);

// The entry under `key`, null when the table or the entry is missing or null.
const Value* optionEntry(Environment* options, const char* key);

// A number entry, `fallback` when absent.
double optionNumber(Environment* options, const char* native, const char* key, double fallback);

// A vector2 entry, null when absent.
const Value* optionVector2(Environment* options, const char* native, const char* key);
