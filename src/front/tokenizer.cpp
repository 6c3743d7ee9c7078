/*
 * Splits source text into tokens, each carrying the line and column where it starts, and skips
 * whitespace and both comment styles. Names start with a letter or `_`, numbers are runs of digits
 * and dots, quoted strings keep their quotes and escapes, and anything else becomes a one- or
 * two-character operator. Scanner holds only a reference to the source, so it must not outlive
 * that string; tokenize meets this by using it within a single expression.
 */
#include "front/token.h"

namespace {
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c) || c == '_';
}

// The second character of a two-character operator, or 0.
bool joins(char first, char next) {
    // True when the pair forms one token, as in `<=`, `<<`, `&&` or `|=`; `-` and `+` never join,
    // so `->` is two tokens.
    switch (first) {
    case '=':
    case '!':
    case '^':
    case '~': return next == '=';
    case '<': return next == '=' || next == '<';
    case '>': return next == '=' || next == '>';
    case '&': return next == '=' || next == '&';
    case '|': return next == '=' || next == '|';
    default: return false;
    }
}

class Scanner {
  public:
    // Windows editors start a UTF-8 file with a byte-order mark: it is no
    // token, and positions count from after it.
    explicit Scanner(const std::string& s) : src_(s) {
        if (src_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    }

    TokenList run() {
        TokenList out;
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (isSpace(c)) {
                advance(1);
            } else if (c == '/' && peek(1) == '/') {
                while (pos_ < src_.size() && src_[pos_] != '\n')
                    advance(1);
            } else if (c == '/' && peek(1) == '*') {
                advance(2);
                while (pos_ < src_.size() && !(src_[pos_] == '*' && peek(1) == '/'))
                    advance(1);
                // An unterminated block comment runs to the end of input.
                if (pos_ < src_.size()) advance(2);
            } else {
                Token t{"", line_, col_};
                size_t start = pos_;
                if (isLetter(c) || c == '_') {
                    while (pos_ < src_.size() && isNameChar(src_[pos_]))
                        advance(1);
                    t.text = src_.substr(start, pos_ - start);
                } else if (isDigit(c)) {
                    // A number such as `1e5` splits into `1` and the name `e5`, while `1.2.3`
                    // stays one token.
                    while (pos_ < src_.size() && (isDigit(src_[pos_]) || src_[pos_] == '.'))
                        advance(1);
                    t.text = src_.substr(start, pos_ - start);
                } else if (c == '"' || c == '\'') {
                    t.text = quoted(c);
                } else {
                    // Any other byte, non-ASCII ones included, becomes a one-character token
                    // unless joins pairs it with the next.
                    size_t len = pos_ + 1 < src_.size() && joins(c, src_[pos_ + 1]) ? 2 : 1;
                    advance(len);
                    t.text = src_.substr(start, len);
                }
                out.push_back(std::move(t));
            }
        }
        return out;
    }

  private:
    const std::string& src_;
    size_t pos_ = 0;
    int line_ = 1, col_ = 1;

    char peek(size_t ahead) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }
    void advance(size_t n) {
        // Columns count bytes, so a multibyte UTF-8 character moves the column by more than one;
        // advance never moves past the end of the source.
        for (size_t i = 0; i < n && pos_ < src_.size(); ++i, ++pos_) {
            if (src_[pos_] == '\n') {
                ++line_;
                col_ = 1;
            } else {
                ++col_;
            }
        }
    }
    // Escapes stay as written; an unterminated string still gets its quote.
    std::string quoted(char quote) {
        size_t start = pos_;
        advance(1);
        while (pos_ < src_.size() && src_[pos_] != quote)
            advance(src_[pos_] == '\\' ? 2 : 1);
        std::string text = src_.substr(start, pos_ - start);
        if (pos_ < src_.size()) advance(1);
        return text + quote;
    }
};
} // namespace

TokenList tokenize(const std::string& source) {
    return Scanner(source).run();
}
