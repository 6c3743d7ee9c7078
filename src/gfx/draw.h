#pragma once
#include "lang/value.h"

#include <cfloat>

// A double too large for a float would be undefined to convert.
inline float narrow(double d) {
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

// Filled shapes, lines and text in the window's current frame.
Value raylib_drawRect(Args args);
Value raylib_drawCircle(Args args);
Value raylib_drawLine(Args args);
Value raylib_drawText(Args args);
Value fillRect(Args args);
Value fillCircle(Args args);
Value drawTriangle(Args args);
Value drawPoly(Args args);
Value drawArc(Args args);

// Outlines, thick lines and rotated rectangles.
Value drawRectLines(Args args);
Value drawCircleLines(Args args);
Value drawLineThick(Args args);
Value drawRectRotated(Args args);
Value drawTriangleLines(Args args);

// Text measurement in raylib's default font.
Value textWidth(Args args);
Value textHeight(Args args);
