#include "game/collision.h"
#include "lib/on_numbers.h"
#include "runner/error.h"

#include <cstdint>

// Caps the fall speed only; a fast upward velocity passes unchanged.
double applyGravityWay(const double* a) {
    double v = a[1] * a[2] + a[0];
    double maxVel = a[3];
    return maxVel < v ? maxVel : v;
}
Value applyGravity(Args args) {
    return onNumbers<4, applyGravityWay>(args, "applyGravity needs (vel_y, gravity, dt, max_vel)");
}

// The boxes overlap unless a gap separates them; touching counts.
double checkAABBWay(const double* a) {
    double x1 = a[0], y1 = a[1], w1 = a[2], h1 = a[3];
    double x2 = a[4], y2 = a[5], w2 = a[6], h2 = a[7];
    bool separated = x2 > x1 + w1 || x1 > x2 + w2 || y2 > y1 + h1 || y1 > y2 + h2;
    return separated ? 0 : 1;
}
Value checkAABB(Args args) {
    return onNumbersTest<8, checkAABBWay>(args, "checkAABB needs (x1,y1,w1,h1, x2,y2,w2,h2)");
}

// Frames run left to right, then top to bottom; the row count is not needed.
Value spriteFrame(Args args) {
    if (args.size() < 4) error("spriteFrame needs (frameIndex, cols, rows, tileSize)");
    if (!args[3].is(ValueType::Vector2)) error("tileSize must be Vector2");
    int32_t frame = intView(args[0]), cols = intView(args[1]);
    if (cols == 0) error("spriteFrame needs at least one column");
    // The one quotient that does not fit in 32 bits.
    if (frame == INT32_MIN && cols == -1) error("spriteFrame frame index out of range");
    int32_t col = frame % cols, row = frame / cols;
    return Value::vector2(col * args[3].x(), row * args[3].y());
}
