#pragma once
#include "lang/scope.h"

// Fills a scope with the whole built-in library, then the `raylib` table.
void setupGlobals(Scope& env);

// A namespace table member or a global native.
struct NativeEntry {
    const char* name;
    Value (*fn)(Args);
    // For a native on numbers, its way on `arity` of them, and whether it
    // gives a truth (not 0) rather than the number.
    double (*numeric)(const double*) = nullptr;
    uint32_t arity = 0;
    bool truth = false;
};
