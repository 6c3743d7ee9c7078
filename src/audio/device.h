#pragma once
#include "lang/value.h"

#include <string>

// Opens the audio device on the first call and says whether sound can be heard.
// A machine without one gets a single line on standard error, then silence.
bool audioDeviceReady();

// The file of the `audio` value in args[0], or the error line `message`.
const std::string& audioFile(Args args, const char* message);
