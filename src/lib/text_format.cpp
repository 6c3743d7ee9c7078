/*
 * Implements the script natives find and format; format reads its template one character at a time
 * and takes the values after it in order, one for each directive it meets. The number directives
 * go through three helpers: printed for %f and %.Nf, wholeNumber for %d, and hex for %x.
 */
#include "lib/text_format.h"
#include "runner/error.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// printf of one double, however many digits it takes.
std::string printed(const char* pattern, int precision, double d) {
    // With a null buffer snprintf only returns the length it would write, for example 4 for
    // precision 2 and 3.14159, giving "3.14".
    int size = std::snprintf(nullptr, 0, pattern, precision, d);
    // One extra byte for the terminating NUL that snprintf writes; the resize below drops it
    // again.
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern, precision, d);
    out.resize(static_cast<size_t>(size));
    return out;
}

// All the digits of the whole part: a score of 1234567 prints as that, not
// as 1.23457e+06.
std::string wholeNumber(double d) {
    return printed("%.*f", 0, std::trunc(d) + 0.0); // + 0.0: -0.5 gives 0, not -0
}

// The whole number in hex, a minus sign before negative ones; magnitudes
// past 64 bits stay at the largest.
std::string hex(double d) {
    if (std::isnan(d)) return "nan";
    double whole = std::fabs(std::trunc(d));
    // The constant rounds to 2^64 as a double, so every whole value from 2^64 up, infinity
    // included, becomes ffffffffffffffff, and anything smaller converts exactly.
    uint64_t magnitude =
        whole >= 18446744073709551615.0 ? UINT64_MAX : static_cast<uint64_t>(whole);
    char digits[24];
    // The sign is shown only for d <= -1, so -0.5 prints "0"; for -255.7 the magnitude is 255 and
    // the output is "-ff".
    std::snprintf(digits, sizeof digits, "%s%llx", d <= -1 ? "-" : "",
                  static_cast<unsigned long long>(magnitude));
    return digits;
}

// More would only print zeros a double cannot hold.
constexpr int maxPrecision = 40;

} // namespace

Value find(Args args) {
    if (args.size() < 2) error("find needs (text, part) or (text, part, start)");
    const std::string& text = args[0].text();
    int64_t start = args.size() > 2 ? intView(args[2]) : 0;
    if (start < 0) start = 0;
    // A start equal to the text's length is still searched, so an empty part found at the end
    // gives that length, for example 3 for "abc".
    if (start > static_cast<int64_t>(text.size())) return Value::number(-1);
    size_t at = text.find(args[1].text(), static_cast<size_t>(start));
    return Value::number(at == std::string::npos ? -1.0 : static_cast<double>(at));
}

Value format(Args args) {
    if (args.empty()) error("format needs (template, values...)");
    const std::string& pattern = args[0].text();
    std::string out;
    size_t next = 1;
    // Hands out args[next] and advances; running short is an error, but values left over after the
    // template ends are ignored.
    auto value = [&](const std::string& directive) -> const Value& {
        if (next >= args.size()) error("format has no value left for " + directive);
        return args[next++];
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        size_t start = i++;
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            continue;
        }
        int precision = 6;
        bool fixed = false;
        if (i < pattern.size() && pattern[i] == '.') {
            size_t digits = i + 1;
            // Reads at most two digits after the dot, so "%.123f" stops at '3', is not fixed, and
            // ends in the unknown-directive error for "%.".
            while (digits < pattern.size() && pattern[digits] >= '0' && pattern[digits] <= '9' &&
                   digits - i <= 2)
                ++digits;
            if (digits > i + 1 && digits < pattern.size() && pattern[digits] == 'f') {
                precision = std::stoi(pattern.substr(i + 1, digits - i - 1));
                if (precision > maxPrecision) precision = maxPrecision;
                // Leaves i on the 'f', so the loop's ++i steps past the directive.
                i = digits;
                fixed = true;
            }
        }
        // A '%' at the very end of the template gives kind '\0', and the error then names the
        // directive "%".
        char kind = i < pattern.size() ? pattern[i] : '\0';
        std::string directive = pattern.substr(start, i - start + 1);
        if (fixed || kind == 'f') {
            out += printed("%.*f", precision, value(directive).num());
        } else if (kind == 'd') {
            out += wholeNumber(value(directive).num());
        } else if (kind == 's') {
            out += valueToString(value(directive), 0);
        } else if (kind == 'x') {
            out += hex(value(directive).num());
        } else {
            error("format doesn't know " + directive + ", try %d %f %.2f %s %x or %%");
        }
    }
    return Value::string(std::move(out));
}
