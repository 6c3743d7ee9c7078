/*
 * Interpolation, distance, angle, clamping and smoothstep for scripts. Each number-only helper is
 * a Way over a pointer to doubles, wrapped by onNumbers with its argument count and usage message.
 * lerp alone dispatches on the start's value type and mixes numbers, Vector2 or Vector3 component
 * by component through mix.
 */
#include "game/vectors.h"
#include "lib/on_numbers.h"
#include "runner/error.h"

#include <cmath>

static double mix(double start, double end, double t) {
    // t of 0 gives start and 1 gives end; t is not clamped, so t = 2 from 10 to 20 gives 30.
    return t * (end - start) + start;
}

// The start decides the kind; the end is read through its fields as it is.
Value lerp(Args args) {
    if (args.size() < 3) error("lerp needs (start, end, t)");
    const Value &start = args[0], &end = args[1];
    double t = args[2].num();
    switch (start.type) {
    case ValueType::Number: return Value::number(mix(start.num(), end.num(), t));
    case ValueType::Vector2:
        return Value::vector2(mix(start.x(), end.x(), t), mix(start.y(), end.y(), t));
    case ValueType::Vector3:
        return Value::vector3(mix(start.x(), end.x(), t), mix(start.y(), end.y(), t),
                              mix(start.z(), end.z(), t));
    default: error("lerp unsupported type");
    }
}

double lerpWay(const double* a) {
    return mix(a[0], a[1], a[2]);
}

double distanceWay(const double* a) {
    double dx = a[2] - a[0];
    double dy = a[3] - a[1];
    return std::sqrt(dx * dx + dy * dy);
}
Value distance(Args args) {
    return onNumbers<4, distanceWay>(args, "distance needs (x1, y1, x2, y2)");
}

// Degrees from -180 to 180, measured from +x toward +y.
double angleWay(const double* a) {
    return std::atan2(a[3] - a[1], a[2] - a[0]) * 180 / kPi;
}
Value angle(Args args) {
    return onNumbers<4, angleWay>(args, "angle needs (x1, y1, x2, y2)");
}

// The lower bound wins the test order, so min > max yields min or max.
double clampWay(const double* a) {
    double value = a[0], lo = a[1], hi = a[2];
    if (value < lo) return lo;
    if (hi < value) return hi;
    return value;
}
Value clamp(Args args) {
    return onNumbers<3, clampWay>(args, "clamp needs (value, min, max)");
}

double smoothstepWay(const double* a) {
    double edge0 = a[0], edge1 = a[1];
    // The fraction of the way x sits from edge0 to edge1, clamped below; edges 0 and 10 with x 5
    // give t 0.5 and a result of 0.5.
    double t = (a[2] - edge0) / (edge1 - edge0);
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return (3 - t * 2) * (t * t);
}
Value smoothstep(Args args) {
    return onNumbers<3, smoothstepWay>(args, "smoothstep needs (edge0, edge1, x)");
}
