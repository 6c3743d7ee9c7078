#include "gfx/window.h"
#include "lib/program.h"

#include <chrono>
#include <raylib.h>

namespace {
// Taken while the program starts, before any script runs.
const auto started = std::chrono::steady_clock::now();
} // namespace

Value timeSinceStart(Args) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    return Value::number(elapsed.count());
}

Value fps(Args) {
    if (!raylibState.initialized) return Value::number(0);
    return Value::number(GetFPS());
}
