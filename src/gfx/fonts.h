#pragma once
#include "lang/value.h"

// The `font` namespace: TTF and OTF fonts beside raylib's default one.
Value fontLoad(Args args);
Value fontDraw(Args args);
Value fontMeasure(Args args);

// Frees the fonts' textures; their glyphs stay for the next window.
void releaseFontTextures();
