#pragma once
#include "lang/value.h"

#include <string>

// Opens the audio device on the first call and says whether sound can be heard.
// A machine without one gets a single line on standard error, then silence.
bool audioDeviceReady();

// The file of the `audio` value in args[0], or the error line `message`.
const std::string& audioFile(Args args, const char* message);

// A number entry of an options table, `fallback` when absent; anything else
// than a number ends the script with "<native> <key> must be a number".
double optionNumber(Environment* options, const char* native, const char* key, double fallback);

// The options table at args[1], null when there is none.
Environment* optionsOf(Args args, const char* native);
