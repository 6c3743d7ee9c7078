#pragma once
// The calls active at any moment, kept so an error can say where it came
// from. A call costs one frame on the native stack, linked on entry and
// unlinked on exit; nothing more is done until an error is reported.
#include <string>

struct FunctionObj;

// A script file's text, kept for as long as functions made from it live.
struct SourceFile {
    std::string path;
    std::string text;
};

// One active call of a script function, or the top level of a module or
// loaded script (`fn` null, in a TopLevelRun). `line` and `col` are where it
// was called.
struct CallFrame {
    const FunctionObj* fn;
    CallFrame* prev;
    int line, col;
};

inline CallFrame* topFrame = nullptr;
// The file whose top level runs when no frame is active (the prelude, then
// the main script), and the one being parsed, which functions declared in it
// remember.
inline const SourceFile* rootSource = nullptr;
inline const SourceFile* parsingSource = nullptr;

// Keeps the text of a file: the same path and text give the same entry.
const SourceFile* keepSource(const std::string& path, const std::string& text);

// Links a call's frame for its lifetime, called from the position the error
// line would name.
class ActiveCall {
  public:
    ActiveCall(const FunctionObj* fn, int line, int col) : frame_{fn, topFrame, line, col} {
        topFrame = &frame_;
    }
    ~ActiveCall() { topFrame = frame_.prev; }
    ActiveCall(const ActiveCall&) = delete;
    ActiveCall& operator=(const ActiveCall&) = delete;

  private:
    CallFrame frame_;
};

// The same for the top level of a module or loaded script.
struct TopLevelRun {
    CallFrame frame; // first, so a frame without a function leads here
    const SourceFile* file;
    TopLevelRun(const SourceFile* f, int line, int col)
        : frame{nullptr, topFrame, line, col}, file(f) {
        topFrame = &frame;
    }
    ~TopLevelRun() { topFrame = frame.prev; }
    TopLevelRun(const TopLevelRun&) = delete;
    TopLevelRun& operator=(const TopLevelRun&) = delete;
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
