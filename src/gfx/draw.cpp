/*
 * Script natives that draw shapes, lines and text into the current raylib frame. Each first runs
 * checkCall, which errors on too few arguments and then requires an open window. Most coordinates
 * and sizes go through intView, Vector2 points go through narrow to floats, and a trailing colour
 * defaults to white where colorAt reads it but is required where parseColor reads a fixed index.
 * The fill and draw names for rectangles and circles share one drawing helper each.
 */
#include "gfx/draw.h"
#include "gfx/color.h"
#include "gfx/window.h"
#include "runner/error.h"

#include <algorithm>
#include <cmath>
#include <raylib.h>

namespace {
// Beyond this a polygon is a circle anyway, and raylib would loop per side.
constexpr int32_t maxPolySides = 4096;

// Count first, then the window: the order scripts see the messages in.
void checkCall(Args args, size_t needed, const char* message) {
    if (args.size() < needed) error(message);
    requireWindow();
}

Color colorAt(Args args, size_t i) {
    // A missing colour at index i draws white, so drawRect with four arguments draws a white
    // rectangle.
    return args.size() > i ? parseColor(args[i]) : WHITE;
}

::Vector2 point(const Value& v) {
    // Reads x and y without checking the type; every caller checks for Vector2 first.
    return {narrow(v.x()), narrow(v.y())};
}

void filledRect(Args args) {
    DrawRectangle(intView(args[0]), intView(args[1]), intView(args[2]), intView(args[3]),
                  colorAt(args, 4));
}

void filledCircle(Args args) {
    // The radius goes through the same integer view as the centre before becoming a float.
    float radius = static_cast<float>(intView(args[2]));
    DrawCircle(intView(args[0]), intView(args[1]), radius, colorAt(args, 3));
}
} // namespace

Value raylib_drawRect(Args args) {
    checkCall(args, 4, "drawRect requires (x, y, width, height) or (x, y, width, height, color)");
    filledRect(args);
    return Value();
}

Value fillRect(Args args) {
    checkCall(args, 4, "fillRect requires (x, y, width, height, color)");
    filledRect(args);
    return Value();
}

Value raylib_drawCircle(Args args) {
    checkCall(args, 3, "drawCircle requires (x, y, radius) or (x, y, radius, color)");
    filledCircle(args);
    return Value();
}

Value fillCircle(Args args) {
    checkCall(args, 3, "fillCircle requires (x, y, radius, color)");
    filledCircle(args);
    return Value();
}

Value raylib_drawLine(Args args) {
    checkCall(args, 4, "drawLine requires (x1, y1, x2, y2) or (x1, y1, x2, y2, color)");
    DrawLine(intView(args[0]), intView(args[1]), intView(args[2]), intView(args[3]),
             colorAt(args, 4));
    return Value();
}

Value raylib_drawText(Args args) {
    checkCall(args, 4, "drawText requires (text, x, y, size) or (text, x, y, size, color)");
    DrawText(args[0].text().c_str(), intView(args[1]), intView(args[2]), intView(args[3]),
             colorAt(args, 4));
    return Value();
}

Value drawTriangle(Args args) {
    checkCall(args, 4, "drawTriangle needs (v1, v2, v3, color)");
    for (int i = 0; i < 3; ++i)
        if (!args[i].is(ValueType::Vector2)) error("Triangle vertices must be Vector2");
    DrawTriangle(point(args[0]), point(args[1]), point(args[2]), parseColor(args[3]));
    return Value();
}

Value drawPoly(Args args) {
    checkCall(args, 4, "drawPoly needs (center, sides, radius, color)");
    if (!args[0].is(ValueType::Vector2)) error("Center must be Vector2");
    // Only the upper bound is capped; any other count from intView reaches DrawPoly unchanged.
    int32_t sides = std::min(intView(args[1]), maxPolySides);
    // The rotation is fixed at 0, and the radius goes through narrow rather than the integer view.
    DrawPoly(point(args[0]), sides, narrow(args[2].num()), 0.0f, parseColor(args[3]));
    return Value();
}

Value drawArc(Args args) {
    checkCall(args, 5, "drawArc needs (center, radius, startAngle, endAngle, color)");
    if (!args[0].is(ValueType::Vector2)) error("Center must be Vector2");
    double radius = args[1].num();
    double start = args[2].num();
    // More than a full turn draws the same band; raylib would add a segment
    // per 90 degrees, so a huge sweep would stall the frame.
    double end = args[3].num();
    // With start 0 and end 1000 the sweep is cut to end 360, and with end -500 the next test sets
    // -360; the direction of the sweep is kept.
    if (end - start > 360.0) end = start + 360.0;
    if (start - end > 360.0) end = start - 360.0;
    // The band runs from 2 units inside the radius out to the radius itself, with 32 segments
    // requested.
    DrawRing(point(args[0]), narrow(radius - 2.0), narrow(radius), narrow(start), narrow(end), 32,
             parseColor(args[4]));
    return Value();
}

Value drawRectLines(Args args) {
    checkCall(args, 5, "drawRectLines needs (x, y, width, height, thickness, color)");
    Rectangle rect{static_cast<float>(intView(args[0])), static_cast<float>(intView(args[1])),
                   static_cast<float>(intView(args[2])), static_cast<float>(intView(args[3]))};
    DrawRectangleLinesEx(rect, static_cast<float>(intView(args[4])), colorAt(args, 5));
    return Value();
}

Value drawCircleLines(Args args) {
    checkCall(args, 3, "drawCircleLines needs (x, y, radius, color)");
    DrawCircleLines(intView(args[0]), intView(args[1]), static_cast<float>(intView(args[2])),
                    colorAt(args, 3));
    return Value();
}

Value drawLineThick(Args args) {
    checkCall(args, 5, "drawLineThick needs (x1, y1, x2, y2, thickness, color)");
    ::Vector2 from{static_cast<float>(intView(args[0])), static_cast<float>(intView(args[1]))};
    ::Vector2 to{static_cast<float>(intView(args[2])), static_cast<float>(intView(args[3]))};
    DrawLineEx(from, to, static_cast<float>(intView(args[4])), colorAt(args, 5));
    return Value();
}

Value drawRectRotated(Args args) {
    checkCall(args, 5, "drawRectRotated needs (x, y, width, height, rotation, color)");
    auto width = static_cast<float>(intView(args[2]));
    auto height = static_cast<float>(intView(args[3]));
    // x, y is the centre, which is also the pivot.
    Rectangle rect{static_cast<float>(intView(args[0])), static_cast<float>(intView(args[1])),
                   width, height};
    // For a 20 by 10 rectangle at (100, 50) the origin is (10, 5), so before rotation it spans 90
    // to 110 across and 45 to 55 down.
    DrawRectanglePro(rect, {width / 2, height / 2}, narrow(args[4].num()), colorAt(args, 5));
    return Value();
}

Value drawTriangleLines(Args args) {
    checkCall(args, 4, "drawTriangleLines needs (v1, v2, v3, color)");
    for (int i = 0; i < 3; ++i)
        if (!args[i].is(ValueType::Vector2)) error("Triangle vertices must be Vector2");
    DrawTriangleLines(point(args[0]), point(args[1]), point(args[2]), parseColor(args[3]));
    return Value();
}

Value textWidth(Args args) {
    if (args.size() < 2) error("textWidth needs (text, fontSize)");
    // raylib measures with the font of an open window; without one it
    // would read a font it has already freed.
    if (!IsWindowReady()) return Value::number(0);
    // MeasureText gives the width in pixels of the text in raylib's default font at the given
    // size.
    return Value::number(MeasureText(args[0].text().c_str(), intView(args[1])));
}

Value textHeight(Args args) {
    if (args.empty()) error("textHeight needs fontSize");
    // The height is just the font size read through the integer view, so no window is needed.
    return Value::number(intView(args[0]));
}
