#pragma once
#include "lang/value.h"

// `drawImage`: a loaded image drawn from a texture kept per image path.
Value drawImage(Args args);

// Frees every texture; run before the window (and its GL context) goes.
void releaseImageTextures();
