/*
 * Implements the out-of-line parts of Value: string views over shared, growing buffers, text for
 * numbers, vectors and tables, and equality. append() and text() work as a pair. append() extends
 * a shared StringObj in place only when the Value sees the whole buffer. text() later gives an
 * older, shorter view its own copy. valueToString() and appendDisplay() call each other to print
 * nested tables, and both stop at depth 6.
 */
#include "lang/value.h"
#include "runner/error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

MediaObj::MediaObj(std::string p) : path(std::move(p)), table(new Environment) {
    retain(table);
}
MediaObj::~MediaObj() {
    release(table);
}

const std::string& Value::text() const {
    static const std::string empty;
    if (type == ValueType::String) {
        auto* so = static_cast<StringObj*>(obj);
        // UINT32_MAX is the length given to a string too large to measure in 32 bits, so it always
        // sees its whole text. For example, if "ab" (len 2) was appended to in place and the
        // buffer is now "abc", this Value detaches with its own "ab".
        if (len == so->text.size() || len == UINT32_MAX) return so->text;
        // An older view of a buffer that has grown since: give it its own.
        auto* own = new StringObj(so->text.substr(0, len));
        // The copy is retained before the shared buffer is released. Replacing `obj` inside a
        // const method is allowed because `obj` is mutable.
        retain(own);
        release(so);
        obj = own;
        return own->text;
    }
    if (isMedia()) return static_cast<MediaObj*>(obj)->path;
    return empty;
}

Value Value::append(const std::string& tail) const {
    auto* so = static_cast<StringObj*>(obj);
    size_t size = so->text.size();
    // The buffer is grown in place only when this Value sees all of it and the new size still fits
    // in `len`. For example, "ab" (len 2, size 2) plus "c" writes "abc" into the buffer and
    // returns len 3. This Value keeps len 2 and detaches on its next text().
    if (len != size || size + tail.size() >= UINT32_MAX) {
        std::string joined = text();
        joined += tail;
        return string(std::move(joined));
    }
    so->text += tail;
    Value v = *this;
    v.len = static_cast<uint32_t>(so->text.size());
    return v;
}

const char* typeName(ValueType t) {
    static const char* names[] = {"null",    "number",   "boolean", "string", "table",
                                  "native",  "function", "image",   "audio",  "video",
                                  "vector2", "vector3",  "cframe"};
    // This table must list the names in the same order as ValueType's enumerators.
    return names[static_cast<int>(t)];
}

std::string numberText(double d) {
    // For values below a million, the int32 conversion and the 16-byte buffer are always large
    // enough. The -0 test is needed because floor(-0) == -0, and converting to an integer would
    // drop the sign.
    if (d == std::floor(d) && std::fabs(d) < 1e6) {
        // Whole numbers below a million print as plain integers, from their
        // integer (printf works in software long doubles in the browser).
        if (d == 0 && std::signbit(d)) return "-0";
        char buf[16];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, static_cast<int32_t>(d)).ptr);
    }
#ifdef _WIN32
    // The Windows C runtime drops the sign of a NaN; write it as glibc does.
    if (std::isnan(d)) return std::signbit(d) ? "-nan" : "nan";
#endif
    std::ostringstream out;
    // A default stream writes six significant digits, so 1234567 prints as "1.23457e+06" and 0.5
    // as "0.5".
    out << d;
    return out.str();
}

static std::string vectorText(const char* name, const Value& v, bool three) {
    std::string s = name;
    s += '(';
    s += numberText(v.x());
    s += ", ";
    s += numberText(v.y());
    if (three) {
        s += ", ";
        s += numberText(v.z());
    }
    s += ')';
    return s;
}

// Tables are written into one string as they go, so its size can be
// checked while it grows.
static void appendDisplay(std::string& out, const Value& v, int depth) {
    // Non-tables, and tables at depth 6, go back to valueToString(), which prints "..." from depth
    // 6 on. Nested entries are at depth of at least 1, so their strings are quoted. For example,
    // {a = "x"} prints as { a = "x" }.
    if (!v.is(ValueType::Table) || depth >= 6) {
        out += valueToString(v, depth);
        return;
    }
    out += "{ ";
    bool first = true;
    for (const auto& [key, entry] : v.env()->entries()) {
        if (!first) out += ", ";
        first = false;
        out += key;
        out += " = ";
        appendDisplay(out, entry, depth + 1);
        checkOutputSize(out.size(), "that table is too big to show, over 256 MiB of text");
    }
    out += " }";
}

std::string valueToString(const Value& v, int depth) {
    if (depth >= 6) return "...";
    switch (v.type) {
    case ValueType::Null: return "nil";
    case ValueType::Boolean: return v.b ? "true" : "false";
    case ValueType::Number: return numberText(v.n);
    // Only a top-level string prints bare. Strings nested in tables get double quotes, without any
    // escaping.
    case ValueType::String: return depth == 0 ? v.text() : "\"" + v.text() + "\"";
    case ValueType::Vector2: return vectorText("Vector2", v, false);
    case ValueType::Vector3: return vectorText("Vector3", v, true);
    case ValueType::CFrame: return vectorText("CFrame", v, true);
    case ValueType::Image: return "[image: " + v.text() + "]";
    case ValueType::Audio: return "[audio: " + v.text() + "]";
    case ValueType::Video: return "[video: " + v.text() + "]";
    case ValueType::Function: return "[function]";
    case ValueType::Native: return "[native]";
    case ValueType::Table: {
        std::string s;
        appendDisplay(s, v, depth);
        return s;
    }
    }
    return "";
}

bool valuesEqual(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case ValueType::Null: return true;
    // Comparing numbers with == means NaN never equals itself, and 0 equals -0.
    case ValueType::Number: return a.n == b.n;
    case ValueType::Boolean: return a.b == b.b;
    case ValueType::String:
    case ValueType::Image:
    case ValueType::Audio:
    // For media, text() is the path, so two media values with the same path are equal even if
    // their property tables differ.
    case ValueType::Video: return a.text() == b.text();
    case ValueType::Vector2: return a.x() == b.x() && a.y() == b.y();
    case ValueType::Vector3:
    case ValueType::CFrame: return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
    // Tables, functions and natives compare by identity.
    case ValueType::Table:
    case ValueType::Native:
    case ValueType::Function: return a.obj == b.obj;
    }
    return false;
}
