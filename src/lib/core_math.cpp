/*
 * Provides the math and logic natives. Each one-argument or two-argument function exists twice: as
 * a raw "way" that reads a[0] (and a[1]), and as a native. The native hands that way, its arity
 * and an error message to onNumbers. min and max are variadic natives with separate two-argument
 * ways. The gate natives test the truthiness of two values, and random draws from drawRandom().
 */
#include "lib/core.h"
#include "lib/on_numbers.h"
#include "lib/random.h"
#include "runner/error.h"

#include <cmath>
#include <cstdint>

double sqrtWay(const double* a) {
    return std::sqrt(a[0]);
}
double floorWay(const double* a) {
    return std::floor(a[0]);
}
double ceilWay(const double* a) {
    return std::ceil(a[0]);
}
double roundWay(const double* a) {
    return std::round(a[0]);
}
double absWay(const double* a) {
    return std::fabs(a[0]);
}
double sinWay(const double* a) {
    return std::sin(a[0]);
}
double cosWay(const double* a) {
    return std::cos(a[0]);
}
double powWay(const double* a) {
    return std::pow(a[0], a[1]);
}

Value sqrt(Args args) {
    return onNumbers<1, sqrtWay>(args, "sqrt() requires a number");
}
Value floor(Args args) {
    return onNumbers<1, floorWay>(args, "floor() requires a number");
}
Value ceil(Args args) {
    return onNumbers<1, ceilWay>(args, "ceil() requires a number");
}
Value round(Args args) {
    return onNumbers<1, roundWay>(args, "round needs a number");
}
Value abs(Args args) {
    return onNumbers<1, absWay>(args, "abs needs a number");
}
Value sin(Args args) {
    return onNumbers<1, sinWay>(args, "sin needs a number");
}
Value cos(Args args) {
    return onNumbers<1, cosWay>(args, "cos needs a number");
}
Value pow(Args args) {
    return onNumbers<2, powWay>(args, "pow() requires 2 numbers");
}

// Only a strictly smaller (larger) number replaces the result, so a NaN
// first argument stands and a later NaN never wins.
Value min(Args args) {
    if (args.size() < 2) error("min needs 2+ numbers");
    double result = args[0].num();
    // The loop starts again at args[0], which never replaces itself. num() reads non-numbers as 0,
    // so min(3, "x") gives 0.
    for (const Value& v : args)
        if (v.num() < result) result = v.num();
    return Value::number(result);
}
double minWay(const double* a) {
    // Ties and a NaN in a[1] keep a[0]. For example, minWay({NaN, 1}) gives NaN because 1 < NaN is
    // false.
    return a[1] < a[0] ? a[1] : a[0];
}

Value max(Args args) {
    if (args.size() < 2) error("max needs 2+ numbers");
    double result = args[0].num();
    for (const Value& v : args)
        if (v.num() > result) result = v.num();
    return Value::number(result);
}
double maxWay(const double* a) {
    return a[1] > a[0] ? a[1] : a[0];
}

// truthy() holds only for true and for nonzero numbers. Strings, tables and nil count as false, so
// xor("a", 1) is true.
static std::pair<bool, bool> twoTruths(Args args, const char* message) {
    if (args.size() < 2) error(message);
    return {args[0].truthy(), args[1].truthy()};
}

Value nand(Args args) {
    auto [a, b] = twoTruths(args, "nand needs 2 values");
    return Value::boolean(!(a && b));
}
Value nor(Args args) {
    auto [a, b] = twoTruths(args, "nor needs 2 values");
    return Value::boolean(!(a || b));
}
Value xnor(Args args) {
    auto [a, b] = twoTruths(args, "xnor needs 2 values");
    return Value::boolean(a == b);
}
Value xor_(Args args) {
    auto [a, b] = twoTruths(args, "xor needs 2 values");
    return Value::boolean(a != b);
}

// 0 to 99; with exactly two bounds, lo to hi inclusive (bounds given in the
// wrong order are swapped). Two bounds take a second draw.
Value random(Args args) {
    // This draw happens even when bounds are given. intView truncates the bounds, so random(10.9,
    // 5) becomes lo 5, hi 10, span 6, and the result is 5 plus the second draw modulo 6.
    int result = drawRandom() % 100;
    if (args.size() != 2) return Value::number(result);
    int64_t lo = intView(args[0]), hi = intView(args[1]);
    if (hi < lo) std::swap(lo, hi);
    // The arithmetic is done in int64 so that the widest int32 bounds, INT32_MIN to INT32_MAX,
    // give a span of 2^32 without overflowing.
    int64_t span = hi - lo + 1;
    return Value::number(static_cast<double>(lo + drawRandom() % span));
}

Value rand_float(Args) {
    return Value::number(drawRandom() / 32767.0);
}
