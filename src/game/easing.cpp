/*
 * Nine easing curves over t, each written once as a plain function of one double and then exposed
 * two ways: as a Way that reads only a[0] from a pointer to numbers, and as a script native that
 * passes that Way to onNumbers with one argument and a usage message. Every curve maps 0 to 0 and
 * 1 to 1, up to rounding in the sine curves, and t outside 0 to 1 is passed through unclamped, so
 * the curves extrapolate.
 */
#include "game/vectors.h"
#include "lib/on_numbers.h"
#include "runner/error.h"

#include <cmath>

namespace {

double inQuad(double t) {
    return t * t;
}
double outQuad(double t) {
    return 1 - (1 - t) * (1 - t);
}
double inOutQuad(double t) {
    // Below 0.5 this is 2t², above it 1 - 2(1-t)² multiplied out; both halves give 0.5 at t = 0.5,
    // and t = 0.75 gives (4 - 1.5) * 0.75 - 1 = 0.875.
    return t < 0.5 ? (t + t) * t : (4 - (t + t)) * t - 1;
}
double inCubic(double t) {
    return t * t * t;
}
double outCubic(double t) {
    return 1 - (1 - t) * (1 - t) * (1 - t);
}
double inOutCubic(double t) {
    if (t < 0.5) return 4 * t * t * t;
    // u runs from 1 down to 0 over the upper half, so t = 0.5 gives 0.5 to match the lower half,
    // and t = 0.75 gives u = 0.5 and 1 - 0.125 / 2 = 0.9375.
    double u = -2 * t + 2;
    return 1 - u * u * u / 2;
}
double inSine(double t) {
    return 1 - std::cos(kPi * t / 2);
}
double outSine(double t) {
    return std::sin(kPi * t / 2);
}
double inOutSine(double t) {
    return -(std::cos(kPi * t) - 1) / 2;
}
} // namespace

double easeInQuadWay(const double* a) {
    return inQuad(a[0]);
}
double easeOutQuadWay(const double* a) {
    return outQuad(a[0]);
}
double easeInOutQuadWay(const double* a) {
    return inOutQuad(a[0]);
}
double easeInCubicWay(const double* a) {
    return inCubic(a[0]);
}
double easeOutCubicWay(const double* a) {
    return outCubic(a[0]);
}
double easeInOutCubicWay(const double* a) {
    return inOutCubic(a[0]);
}
double easeInSineWay(const double* a) {
    return inSine(a[0]);
}
double easeOutSineWay(const double* a) {
    return outSine(a[0]);
}
double easeInOutSineWay(const double* a) {
    return inOutSine(a[0]);
}

// Each curve reports its own name when t is missing.
Value easeInQuad(Args args) {
    return onNumbers<1, easeInQuadWay>(args, "easeInQuad needs t");
}
Value easeOutQuad(Args args) {
    return onNumbers<1, easeOutQuadWay>(args, "easeOutQuad needs t");
}
Value easeInOutQuad(Args args) {
    return onNumbers<1, easeInOutQuadWay>(args, "easeInOutQuad needs t");
}
Value easeInCubic(Args args) {
    return onNumbers<1, easeInCubicWay>(args, "easeInCubic needs t");
}
Value easeOutCubic(Args args) {
    return onNumbers<1, easeOutCubicWay>(args, "easeOutCubic needs t");
}
Value easeInOutCubic(Args args) {
    return onNumbers<1, easeInOutCubicWay>(args, "easeInOutCubic needs t");
}
Value easeInSine(Args args) {
    return onNumbers<1, easeInSineWay>(args, "easeInSine needs t");
}
Value easeOutSine(Args args) {
    return onNumbers<1, easeOutSineWay>(args, "easeOutSine needs t");
}
Value easeInOutSine(Args args) {
    return onNumbers<1, easeInOutSineWay>(args, "easeInOutSine needs t");
}
