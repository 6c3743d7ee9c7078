#include "lang/call_trace.h"
#include "lang/symbols.h"
#include "lang/value.h"
#include "runner/error.h"
#include "runner/script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <unordered_map>

namespace {
// Never freed: a function made from a file may outlive the run that made it.
std::deque<SourceFile>& kept() {
    static auto* files = new std::deque<SourceFile>;
    return *files;
}

constexpr int shownCalls = 20;

// A file as the player knows it: relative to the main script's folder.
std::string shownPath(const SourceFile* file) {
    const std::string& path = file->path;
    if (!workspaceDir.empty() && path.compare(0, workspaceDir.size(), workspaceDir) == 0)
        return path.substr(workspaceDir.size());
    return path;
}

std::string sourceLine(const SourceFile* file, int line) {
    const std::string& text = file->text;
    size_t start = 0;
    for (int n = 1; n < line; ++n) {
        start = text.find('\n', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    size_t end = text.find('\n', start);
    std::string s = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

// The line, then a caret under the column; tabs stay tabs so the caret lines
// up, and a character of several bytes takes one place.
void writeCaret(const SourceFile* file, int line, int col) {
    std::string text = sourceLine(file, line);
    if (text.find_first_not_of(" \t") == std::string::npos) return;
    std::string caret;
    for (int i = 0; i + 1 < col && i < static_cast<int>(text.size()); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t')
            caret += '\t';
        else if ((c & 0xC0) != 0x80)
            caret += ' ';
    }
    std::string out = "  " + text + "\n  " + caret + "^\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
}

// The prelude's top level is a root like the main script's, but not the
// file the player thinks of first.
bool isPrelude(const SourceFile* file) {
    const std::string& p = file->path;
    return p.size() >= 5 && p.compare(p.size() - 5, 5, ".kkit") == 0;
}

const SourceFile* fileOf(const CallFrame* frame) {
    if (!frame) return rootSource;
    if (frame->fn) return frame->fn->source;
    return frame->file;
}

// The frame below `frame`, or null past the oldest.
const CallFrame* callerOf(const CallFrame* frame) {
    return frame > callFrames.data ? frame - 1 : nullptr;
}

const CallFrame* innermostFrame() {
    return callFrames.top ? callFrames.data + callFrames.top - 1 : nullptr;
}

std::string where(int line, int col, const SourceFile* file) {
    std::string s = " [" + std::to_string(line) + ":" + std::to_string(col) + "]";
    if (file && file != rootSource) s += " (" + shownPath(file) + ")";
    return s;
}
} // namespace

const SourceFile* keepSource(const std::string& path, const std::string& text) {
#ifdef KRIN_FUZZING
    // Errors unwind to the fuzzer with no trace, and texts would pile up over its runs.
    (void)path;
    (void)text;
    return nullptr;
#endif
    static std::unordered_map<std::string, const SourceFile*> latest;
    const SourceFile*& last = latest[path];
    if (last && last->text == text) return last;
    kept().push_back(SourceFile{path, text});
    last = &kept().back();
    return last;
}

void CallFrames::grow() {
    uint32_t bigger = capacity ? capacity * 2 : 64;
    auto* moved = static_cast<CallFrame*>(std::realloc(data, bigger * sizeof(CallFrame)));
    if (!moved) outOfMemory();
    data = moved;
    capacity = bigger;
}

void writeCallTrace(int line, int col) {
    if (const SourceFile* file = fileOf(innermostFrame())) writeCaret(file, line, col);
    // Each line names the code that runs at a position: the function, or a
    // file's top level, which called the next one in.
    int written = 0, rest = 0;
    bool innermost = true;
    const CallFrame* frame = innermostFrame();
    for (;;) {
        if (written == shownCalls && !innermost) {
            ++rest; // past the shown lines, every frame is one more line
        } else {
            std::string text;
            const SourceFile* file = fileOf(frame);
            if (frame && frame->fn)
                text = "  in " + symbolName(frame->fn->name) + where(line, col, file);
            else if (!innermost)
                text = "  called from" + where(line, col, file);
            else if (frame || (file && isPrelude(file)))
                text = "  in " + shownPath(file) + where(line, col, nullptr);
            if (!text.empty()) {
                text += '\n';
                std::fwrite(text.data(), 1, text.size(), stderr);
                ++written;
            }
        }
        if (!frame) break;
        line = frame->line;
        col = frame->col;
        frame = callerOf(frame);
        innermost = false;
    }
    if (rest > 0) std::fprintf(stderr, "  ...and %d more\n", rest);
    std::fflush(stderr);
}
