#pragma once
// The calls active at any moment, kept so an error can say where it came
// from. A call pushes one frame on entry and pops it on exit; nothing more is
// done until an error is reported. Frames live off the native stack, which
// deep script recursion needs for itself.
#include <cstdint>
#include <string>

struct FunctionObj;

// A script file's text, kept for as long as functions made from it live.
struct SourceFile {
    std::string path;
    std::string text;
};

// One active call of a script function, or the top level of a module or
// loaded script (`fn` null, `file` its file). `line` and `col` are where it
// was called.
struct CallFrame {
    const FunctionObj* fn;
    const SourceFile* file;
    int line, col;
};

// The active frames, oldest first.
struct CallFrames {
    CallFrame* data = nullptr;
    uint32_t top = 0, capacity = 0;
    void push(const CallFrame& frame) {
        if (top == capacity) [[unlikely]]
            grow();
        data[top++] = frame;
    }
    void grow();
};
inline CallFrames callFrames;

inline uint32_t activeCallCount() {
    return callFrames.top;
}

// The file whose top level runs when no frame is active (the prelude, then
// the main script), and the one being parsed, which functions declared in it
// remember.
inline const SourceFile* rootSource = nullptr;
inline const SourceFile* parsingSource = nullptr;

// Keeps the text of a file: the same path and text give the same entry.
const SourceFile* keepSource(const std::string& path, const std::string& text);

// Keeps a frame for its lifetime: a call of `fn`, or the top level of the
// module or loaded script `file`, started from the position the error line
// would name.
class ActiveCall {
  public:
    ActiveCall(const FunctionObj* fn, int line, int col) {
        callFrames.push(CallFrame{fn, nullptr, line, col});
    }
    ActiveCall(const SourceFile* file, int line, int col) {
        callFrames.push(CallFrame{nullptr, file, line, col});
    }
    ~ActiveCall() { --callFrames.top; }
    ActiveCall(const ActiveCall&) = delete;
    ActiveCall& operator=(const ActiveCall&) = delete;
};

// Makes `file` the one being parsed and run for its lifetime; a root file
// (prelude or main script) is also where frames end.
class SourceScope {
  public:
    SourceScope(const SourceFile* file, bool root)
        : savedParsing_(parsingSource), savedRoot_(rootSource), root_(root) {
        parsingSource = file;
        if (root) rootSource = file;
    }
    ~SourceScope() {
        parsingSource = savedParsing_;
        if (root_) rootSource = savedRoot_;
    }
    SourceScope(const SourceScope&) = delete;
    SourceScope& operator=(const SourceScope&) = delete;

  private:
    const SourceFile* savedParsing_;
    const SourceFile* savedRoot_;
    bool root_;
};

// Writes the source line with a caret under (line, col) and the active
// calls, innermost first, to standard error.
void writeCallTrace(int line, int col);
