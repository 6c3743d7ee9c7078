#include "runner/error.h"
#include "lang/call_trace.h"

#include <cstdio>
#include <cstdlib>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/resource.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten/stack.h>
#endif

int currentLine = 1;
int currentCol = 1;

namespace {
bool errorShown = false;
}

void error(const std::string& message) {
#ifdef KRIN_FUZZING
    throw FuzzStop{message};
#endif
    errorShown = true;
    // A name or key may hold NUL bytes, which would end the line early.
    std::string shown;
    for (char c : message)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    std::printf("error: %s [%d:%d]\n", shown.c_str(), currentLine, currentCol);
    std::fflush(stdout);
    // A packed game's launcher names a file for the line, to show it to the player.
    if (const char* path = std::getenv("KRIN_ERROR_FILE")) {
        if (std::FILE* f = std::fopen(path, "wb")) {
            std::fprintf(f, "error: %s [%d:%d]\n", shown.c_str(), currentLine, currentCol);
            std::fclose(f);
        }
    }
    try {
        writeCallTrace(currentLine, currentCol);
    } catch (...) {
        // Out of memory for the trace: the error line is out, which is what counts.
    }
    std::exit(1);
}

void outOfMemory() noexcept {
#ifdef KRIN_FUZZING
    std::abort();
#endif
    if (!errorShown)
        std::printf("error: %s [%d:%d]\n", outOfMemoryMessage, currentLine, currentCol);
    std::fflush(stdout);
    std::_Exit(1);
}

std::string toLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void initStackGuard() {
    char here;
    stackBase = reinterpret_cast<uintptr_t>(&here);
    size_t size = 8u << 20;
#if defined(__EMSCRIPTEN__)
    // The stack in the program's own memory, as large as it was linked with.
    size = emscripten_stack_get_base() - emscripten_stack_get_end();
#elif !defined(_WIN32)
    rlimit rl{};
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) size = rl.rlim_cur;
    if (size > (256u << 20)) size = 256u << 20;
#else
    // The main thread's stack is as large as the program asked for at link time.
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    if (low != 0 && low < stackBase) size = stackBase - low;
#endif
    // Leave room for the deepest expression the parser accepts, and for
    // natives and libraries running on top of the last script frame.
    size_t reserve = size / 4 > (2u << 20) ? size / 4 : (2u << 20);
    stackBudget = size > reserve ? size - reserve : size / 2;
}
