#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

extern int currentLine;
extern int currentCol;

// The single exit for every syntax and runtime error: prints the error line
// on standard output and ends the process with status 1.
[[noreturn]] void error(const std::string& message);

// Out of memory where no exception may pass (freeing, in a destructor): the
// house line, unless an error line is already out, and the process ends.
[[noreturn]] void outOfMemory() noexcept;
inline constexpr const char* outOfMemoryMessage = "ran out of memory, that's a lot of stuff";

std::string toLower(std::string s);

// Stops runaway recursion with an error line before the native stack runs out.
inline uintptr_t stackBase = 0;
inline uintptr_t stackBudget = UINTPTR_MAX; // no limit until initStackGuard()
void initStackGuard();
// `headroom` keeps back room for work that checks again further down, such
// as the parser running on a module that is being imported.
inline bool stackTooDeep(uintptr_t headroom = 0) {
    char here;
    return stackBase - reinterpret_cast<uintptr_t>(&here) + headroom > stackBudget;
}
inline void checkStack(const char* message, uintptr_t headroom = 0) {
    if (stackTooDeep(headroom)) error(message);
}
// Whether a script call at `depth` active calls must stop. In a browser the
// engine's own stack runs out long before the guard above fires (at 1,100 to
// 3,300 script calls), so calls are counted there.
#ifdef __EMSCRIPTEN__
inline constexpr uint32_t maxCallDepth = 800;
inline bool callTooDeep(uint32_t depth) {
    return depth > maxCallDepth;
}
#else
inline bool callTooDeep(uint32_t) {
    return stackTooDeep();
}
#endif
// What parsing an ordinary module needs on top of where its import stands.
inline constexpr uintptr_t parseHeadroom = 64u << 10;

// The most text that toJson, save, join and the display form of a table
// build.
// Shared subtables repeat in the output at every place they appear, so a
// few dozen small tables can stand for more text than memory holds.
inline constexpr size_t maxOutputBytes = size_t{256} << 20;
inline void checkOutputSize(size_t size, const char* message) {
    if (size > maxOutputBytes) error(message);
}

#ifdef KRIN_FUZZING
// The fuzzer runs many scripts in one process: errors unwind to it instead
// of ending the process, and every loop pass and call spends fuel.
struct FuzzStop {
    std::string message;
};
void spendFuel();
#define KRIN_SPEND_FUEL() spendFuel()
#else
#define KRIN_SPEND_FUEL()
#endif
