#pragma once
// Natives on numbers. Each has a way on doubles, which the evaluator calls
// directly when a call passes that many arguments and all are numbers, and
// a native that reads its arguments as numbers and goes the same way, so
// the two never disagree.
#include "lang/value.h"
#include "runner/error.h"

#include <cstdint>

// The native for the way `F` on `N` numbers; fewer arguments give `message`
// as the error line, more are ignored.
template <uint32_t N, NumberFn F> double numbersTo(Args args, const char* message) {
    if (args.size() < N) error(message);
    double a[N];
    for (uint32_t i = 0; i < N; ++i)
        a[i] = args[i].num();
    return F(a);
}
template <uint32_t N, NumberFn F> Value onNumbers(Args args, const char* message) {
    return Value::number(numbersTo<N, F>(args, message));
}
// The same for a test: the way gives 1 for true and 0 for false.
template <uint32_t N, NumberFn F> Value onNumbersTest(Args args, const char* message) {
    return Value::boolean(numbersTo<N, F>(args, message) != 0);
}
