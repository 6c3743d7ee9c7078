// The checker reads a script the way the interpreter's parser does (blocks run
// to the next `}`, `{` is optional, a table value is one operand, a `for`
// update is an expression) but never stops at a syntax error and never runs
// anything: where the parser would read something odd or fail, it notes a
// warning, steps over the odd part and reads on. It works on the same tokens
// the interpreter gets, after one pass that joins `+` `=` and `+` `+` into
// one token, so that `x += 1` reads as an assignment instead of a cascade.
//
// Names are checked last, over every file one script reaches (its prelude,
// imports and loads): with dynamic scoping a function may read a name that
// any caller defines, so a name counts as defined if any of those files
// defines it anywhere, or if it is a built-in.
#include "check/check.h"
#include "front/token.h"
#include "lang/scope.h"
#include "lib/modules.h"
#include "lib/registry.h"
#include "runner/error.h"
#include "runner/script.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

namespace {
// Sorted by line, then column, then text, so each file's warnings print in reading order and two
// at one spot always come out the same way.
struct Warning {
    int line, col;
    std::string text;
    bool operator<(const Warning& o) const {
        return line != o.line ? line < o.line : col != o.col ? col < o.col : text < o.text;
    }
};

// The reader's own small expression tree, holding only what use() and the null-guard test need;
// every node is owned by the FileReader that made it.
struct CNode {
    enum Kind { Name, Prop, Call, Bin, Unary, Literal, Table, Other } kind;
    const Token* tok; // the name, operator or first token
    std::vector<CNode*> kids;
};

// Judged by the first character only: `x1` and `_` are names, while `1x` and the empty text are
// not.
bool isName(const std::string& t) {
    char c = t.empty() ? '\0' : t[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isOneOf(const std::string& t, std::initializer_list<const char*> options) {
    for (const char* o : options)
        if (t == o) return true;
    return false;
}

// The parser's binary levels, loosest first.
const std::initializer_list<const char*> levels[] = {
    {"||"},     {"^"},           {"&&"}, {"==", "!=", "<", ">", "<=", ">="}, {"&", "|", "<<", ">>"},
    {"+", "-"}, {"*", "/", "%"},
};

bool isBinaryOperator(const std::string& t) {
    for (auto& level : levels)
        if (isOneOf(t, level)) return true;
    return false;
}

bool isCompound(const std::string& t) {
    return isOneOf(t, {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="});
}

// True when b starts right where a ends on the same line: `+` at column 5 and `=` at column 6 are
// adjacent, but `+ =` is not.
bool adjacent(const Token& a, const Token& b) {
    return a.line == b.line && b.col == a.col + static_cast<int>(a.text.size());
}

// Thrown from deep in the recursion and caught only in run(), so whatever was defined, read and
// included before the stop still counts.
struct Stop {}; // the file ends where nothing sensible can be read on

// A recursive reader over one file's tokens that never fails. It fills the three public lists for
// the name check and the include walk, and appends its warnings to the caller's vector; both the
// tokens and that vector must outlive it.
class FileReader {
  public:
    FileReader(const TokenList& tokens, std::vector<Warning>& warnings)
        : t_(tokens), warnings_(warnings) {}

    // Every name declared by `var` or `def`, every parameter, and every plain name assigned to.
    std::set<std::string> defined;
    // Tokens of plain names that are read; they point into the token list.
    std::vector<const Token*> reads;
    std::vector<std::pair<const Token*, bool>> includes; // literal path, is import

    void run() {
        try {
            while (p_ < t_.size()) {
                // At the top level no block is open, so a `}` is warned about and stepped over
                // instead of ending the file.
                if (is("}")) {
                    warn(cur(), "this `}` closes nothing: remove it, or look for a missing `{`");
                    ++p_;
                    continue;
                }
                statement();
                skip(";");
            }
        } catch (Stop&) {}
    }

  private:
    const TokenList& t_;
    std::vector<Warning>& warnings_;
    // Owns every node; the raw CNode pointers stay valid until the reader is destroyed.
    std::vector<std::unique_ptr<CNode>> nodes_;
    size_t p_ = 0;
    int depth_ = 0;
    int braced_ = 0; // braced blocks open around the current position
    int parens_ = 0; // open `(`: inside them a new line ends nothing anyway
    // A block compares this before and after its body, so a block that took a `}` already carries
    // a warning and the braces around it are not also blamed as unclosed.
    int blamed_ = 0; // warnings about a block that took a `}` not its own
    // Keeps the end-of-file warning to one per file.
    bool ended_ = false;

    bool is(const char* text) const { return p_ < t_.size() && t_[p_].text == text; }
    const Token& cur() const { return t_[std::min(p_, t_.size() - 1)]; }
    void skip(const char* text) {
        if (is(text)) ++p_;
    }
    void warn(const Token& at, std::string text) {
        warnings_.push_back({at.line, at.col, std::move(text)});
    }
    // The file ran out where the interpreter needs more: one warning, then stop.
    [[noreturn]] void endOfFile(const char* what) {
        if (!ended_ && !t_.empty()) warn(t_.back(), what);
        ended_ = true;
        throw Stop{};
    }
    CNode* node(CNode::Kind kind, const Token* tok, std::vector<CNode*> kids = {}) {
        nodes_.push_back(std::make_unique<CNode>(CNode{kind, tok, std::move(kids)}));
        return nodes_.back().get();
    }

    // Chains (`a + b + c`, `f()()`, `a.b.c`) are read in a loop but nest one
    // node per link, and reading what they use recurses through them: bound
    // them as the interpreter does.
    int links_ = 0;
    // Counts the links of all chains being read at once, not just one chain. The limit is the
    // lower of 5000 and stackBudget / 128, and the destructor gives back only the links this chain
    // added.
    struct Links {
        explicit Links(FileReader& r) : r_(r) {}
        ~Links() { r_.links_ -= mine_; }
        void add(const Token& at) {
            ++mine_;
            if (++r_.links_ > 5000 || static_cast<size_t>(r_.links_) > stackBudget / 128) {
                r_.warn(at, "nested way too deep to read on: the interpreter stops here too");
                throw Stop{};
            }
        }
        FileReader& r_;
        int mine_ = 0;
    };

    // Guards each level of recursion in statements and expressions: past 400 levels, or when
    // stackTooDeep() says so, one warning is given and reading stops.
    struct Depth {
        explicit Depth(FileReader& r) : r_(r) {
            if (++r_.depth_ > 400 || stackTooDeep()) {
                r_.warn(r_.cur(), "nested way too deep to read on: the interpreter stops here too");
                throw Stop{};
            }
        }
        ~Depth() { --r_.depth_; }
        FileReader& r_;
    };

    // ---- statements
    void statement() {
        if (p_ >= t_.size()) return;
        Depth depth(*this);
        const Token& kw = t_[p_];
        const std::string& k = kw.text;
        if (k == "return") {
            ++p_;
            // A bare `return` is one followed by `;`, `}`, `end` or the end of the file.
            if (p_ < t_.size() && !is(";") && !is("}") && !is("end")) use(expr());
        } else if (k == "break" || k == "continue") {
            ++p_;
        } else if (k == "while") {
            ++p_;
            condition("while");
            block(kw, false);
        } else if (k == "for") {
            forLoop(kw);
        } else if (k == "var") {
            if (++p_ >= t_.size()) endOfFile("`var` at the end of the file needs a name");
            // Whatever token follows is taken as the name, with no check that it is one.
            defined.insert(t_[p_++].text);
            skip("=");
            use(expr());
        } else if (k == "def") {
            if (++p_ >= t_.size()) endOfFile("`def` at the end of the file needs a name");
            defined.insert(t_[p_++].text);
            skip("(");
            // Every token up to `)` counts as a parameter, and the commas between them are
            // skipped.
            while (p_ < t_.size() && !is(")")) {
                defined.insert(t_[p_++].text);
                skip(",");
            }
            skip(")");
            block(kw, false);
        } else if (k == "if") {
            ++p_;
            condition("if");
            block(kw, false);
            if (is("else")) {
                const Token& elseTok = t_[p_++];
                // Passing whether the `else` body starts with `if` lets block() word its warning
                // for `else if`.
                block(elseTok, is("if"));
            }
        } else {
            CNode* target = expr();
            // An expression followed by `=` or by a compound token is an assignment target;
            // anything else is a statement of its own.
            if (is("=") || (p_ < t_.size() && isCompound(t_[p_].text))) {
                bool compound = !is("=");
                ++p_;
                // Assigning to a plain name defines it, and `x += 1` also reads x. A target like
                // `a.b` only reads a, since use() records only the base name.
                if (target->kind == CNode::Name) {
                    defined.insert(target->tok->text);
                    if (compound) use(target);
                } else {
                    use(target);
                }
                use(expr());
            } else {
                use(target);
            }
        }
    }

    void forLoop(const Token& kw) {
        ++p_;
        skip("(");
        // The start of the loop is a whole statement, so `var i = 0` here defines i.
        if (p_ < t_.size() && !is(";")) statement();
        skip(";");
        if (p_ < t_.size() && !is(";")) conditionExpr("for");
        skip(";");
        if (p_ < t_.size() && !is(")")) {
            use(expr());
            // In `for (i = 0; i < n; i = i + 1)` the update reads `i` and stops at `=`. The right
            // side is still read so that its names count.
            if (is("=")) {
                warn(cur(), "a `for` update can't assign (it is read as an expression and the "
                            "rest as the body): leave the update empty and step at the end of "
                            "the body, or call a function there, like `nextI()`");
                ++p_;
                use(expr());
            }
        }
        skip(")");
        block(kw, false);
    }

    // The condition of `if` or `while`: a `(` before it is skipped, and then
    // the condition ends at the `)` that matches it.
    void condition(const char* keyword) {
        bool paren = is("(");
        skip("(");
        conditionExpr(keyword);
        if (is(")")) {
            ++p_;
            // In `if (a) && b {` the condition `a` ends at its `)` and `&&` follows, so the
            // warning falls on `&&`. `&& b` is then read on from the `^` level down.
            if (paren && p_ < t_.size() && isBinaryOperator(t_[p_].text)) {
                warn(cur(), std::string("the condition of `") + keyword +
                                "` ends at the `)` before this `" + cur().text +
                                "`, as it starts with `(`: put the whole condition in "
                                "parentheses, or none");
                // Read on as the condition that was meant.
                while (p_ < t_.size() && isBinaryOperator(t_[p_].text)) {
                    ++p_;
                    use(binary(1));
                }
            }
        }
    }

    void conditionExpr(const char* keyword) {
        use(expr());
        // `if x = 1 {` reads `x`, stops at `=` and warns, then reads `1` so the rest lines up.
        if (is("=")) {
            warn(cur(), std::string("`=` in the condition of `") + keyword +
                            "` does not compare (the interpreter reads it as the start of "
                            "the body): write `==`");
            ++p_;
            use(expr());
        }
    }

    // A block runs to the next `}` that no inner statement takes; the `{` is
    // optional, so a block without one takes the `}` of the block around it.
    void block(const Token& kw, bool elseIf) {
        bool braced = is("{");
        const Token* open = braced ? &t_[p_++] : nullptr;
        int blamedBefore = blamed_;
        if (braced) ++braced_;
        int count = 0;
        while (p_ < t_.size() && !is("}")) {
            statement();
            ++count;
            skip(";");
        }
        bool atEnd = p_ >= t_.size();
        if (braced) {
            --braced_;
            // Left out when an inner block was already blamed, since that block may be what
            // swallowed the missing `}`.
            if (atEnd && blamed_ == blamedBefore)
                warn(*open, "this `{` is never closed: its block runs to the end of the file; "
                            "add the missing `}`");
        } else if ((count >= 2 || (!atEnd && braced_ > 0)) && blamed_ == blamedBefore) {
            // A block without braces is blamed when it holds two or more statements, or when it
            // stops at the `}` of a braced block around it. Inside `{ while c a() b() }`, the
            // `while` takes both calls and the outer `}`.
            ++blamed_;
            if (elseIf)
                warn(kw, "`else if` is no chain: the `else` takes every statement after the "
                         "`if` up to the next `}`, and that `}` too; write `else { if ... }`");
            else
                warn(kw, "`" + kw.text +
                             "` without `{`: its block runs up to the next `}` "
                             "and takes it; put braces around the body");
        }
        // The `}` is taken even by a block without `{`; this is the parser rule the warnings above
        // describe.
        skip("}");
    }

    // ---- expressions
    CNode* expr() {
        Depth depth(*this);
        return binary(0);
    }

    CNode* binary(size_t level) {
        // Past the tightest level an operand is read. Each level reads its left side one level
        // tighter and then loops, so `a - b - c` nests as (a - b) - c.
        if (level == std::size(levels)) return primary();
        CNode* left = binary(level + 1);
        Links links(*this);
        while (p_ < t_.size() && isOneOf(t_[p_].text, levels[level])) {
            links.add(t_[p_]);
            const Token* op = &t_[p_++];
            if (op->text == "-") carriesOn(*op);
            CNode* right = binary(level + 1);
            left = node(CNode::Bin, op, {left, right});
        }
        return left;
    }

    // Digits, names and `(` start an operand, so a `-` before one of them is a negation. A `-`
    // before anything else falls through to the warning for a token that can't start a value.
    bool startsOperand(size_t at) const {
        if (at >= t_.size()) return false;
        char c = t_[at].text[0];
        return (c >= '0' && c <= '9') || isName(t_[at].text) || t_[at].text == "(";
    }

    CNode* primary() {
        if (p_ >= t_.size()) endOfFile("the file ends in the middle of an expression: finish it");
        Depth depth(*this);
        const Token* t = &t_[p_];
        const std::string& s = t->text;
        if (s == "!" || s == "~" || s == "++" || s == "--" || (s == "-" && startsOperand(p_ + 1))) {
            ++p_;
            return node(CNode::Unary, t, {primary()});
        }
        ++p_;
        char c = s[0];
        if (s == "true" || s == "false" || s == "null" || (c >= '0' && c <= '9') || c == '"' ||
            c == '\'')
            return node(CNode::Literal, t);
        if (s == "(") {
            // Inside parentheses a line that starts with `-` or `(` cannot end a statement, so
            // carriesOn stays quiet while parens_ is above 0.
            ++parens_;
            CNode* inner = expr();
            --parens_;
            if (!is(")")) {
                warn(*t, "this `(` is never closed: add the `)`");
                // An unclosed `(` stops reading only at the end of the file; otherwise reading
                // goes on from the token that should have been `)`.
                if (p_ >= t_.size()) throw Stop{};
            } else {
                ++p_;
            }
            return inner;
        }
        if (s == "{") return table(t);
        if (!isName(s)) {
            // Compound tokens get no warning here, since joinOperators warns where it builds them.
            if (!isCompound(s))
                warn(*t, "`" + s +
                             "` can't start a value here (the interpreter stops on it): remove it");
            return node(CNode::Other, t);
        }
        return postfix(node(CNode::Name, t));
    }

    CNode* postfix(CNode* n) {
        Links links(*this);
        while (p_ < t_.size()) {
            const Token& t = t_[p_];
            links.add(t);
            if (t.text == "." || t.text == ":") {
                bool method = t.text == ":";
                if (++p_ >= t_.size())
                    endOfFile("the file ends after a `.`: add the property's name");
                const Token& name = t_[p_];
                // A number token that ends in `.`, such as `0.` in `list.0.x`, is a single token.
                // The warning proposes `get(list, 0)`, taking `list` from the path before it, or
                // the word list when there is no plain path.
                if (name.text.size() > 1 && name.text.back() == '.' && name.text[0] >= '0' &&
                    name.text[0] <= '9')
                    warn(name, "`" + name.text +
                                   "` is read as one number, so what follows is "
                                   "no property of the element; take the element "
                                   "with `get(" +
                                   (path(n).empty() ? "list" : path(n)) + ", " +
                                   name.text.substr(0, name.text.size() - 1) + ")` first");
                n = node(CNode::Prop, &t_[p_++], {n});
                // `list.0.x`: the `x` meant as the element's property.
                if (name.text.back() == '.' && p_ < t_.size() && isName(t_[p_].text))
                    n = node(CNode::Prop, &t_[p_++], {n});
                // The call node keeps the property as its first child, the same way arguments()
                // puts the callee first.
                if (method && is("(")) n = node(CNode::Call, n->tok, arguments({n}));
            } else if (t.text == "(") {
                carriesOn(t);
                n = node(CNode::Call, n->tok, arguments({n}));
            } else if (t.text == "++" || t.text == "--") {
                // Postfix `++` and `--` are stepped over and add no node.
                ++p_;
            } else {
                break;
            }
        }
        return n;
    }

    // A line that starts with `-` or `(` goes on with the expression of the
    // line before: `var c = a` then `-b` on the next line is `a - b`.
    void carriesOn(const Token& t) {
        // The token's index comes from its address, so t must be one of t_'s own tokens. The first
        // token, or a token on the same line as the one before it, carries on nothing.
        size_t at = static_cast<size_t>(&t - t_.data());
        if (parens_ > 0 || at == 0 || t_[at - 1].line == t.line) return;
        warn(t, "this line starts with `" + t.text + "`, so it carries on the line before (" +
                    (t.text == "-" ? "a subtraction" : "a call") +
                    "); if they are two statements, end the line before with `;`");
    }

    std::vector<CNode*> arguments(std::vector<CNode*> kids) {
        // Called at the `(`. The callee is already in kids, so kids[0] is always what is called.
        const Token& open = t_[p_++];
        ++parens_;
        while (p_ < t_.size() && !is(")")) {
            kids.push_back(expr());
            skip(",");
        }
        --parens_;
        // An argument list that runs off the end has swallowed the rest of the file, so reading
        // stops.
        if (p_ >= t_.size()) {
            warn(open, "this `(` is never closed: add the `)`");
            throw Stop{};
        }
        ++p_;
        return kids;
    }

    CNode* table(const Token* open) {
        std::vector<CNode*> values;
        bool keyWarned = false;
        while (p_ < t_.size() && !is("}")) {
            // Commas between entries are optional and are skipped.
            if (is(",")) {
                ++p_;
                continue;
            }
            const Token& key = t_[p_++];
            if (!is("=")) {
                // One warning a table: what follows a broken entry is no entry either.
                if (!keyWarned)
                    warn(key, "a table literal holds `key = value` entries, and `" + key.text +
                                  "` has no `=` after it: write `" + key.text + " = value`");
                keyWarned = true;
                continue;
            }
            ++p_;
            // A value is one operand. In `{a = 1 + 2}` the value is `1`; the `+` is warned about,
            // and `2` is still read so that its names count.
            values.push_back(primary());
            if (p_ < t_.size() && isBinaryOperator(t_[p_].text)) {
                warn(cur(), "an operator in a table value: a value is one operand, so `" +
                                cur().text +
                                "` is read as the next key; put the value in "
                                "parentheses, `" +
                                key.text + " = (...)`");
                while (p_ < t_.size() && isBinaryOperator(t_[p_].text)) {
                    ++p_;
                    values.push_back(primary());
                }
            }
        }
        // An unclosed table does not throw: p_ is already at the end, and every loop above stops
        // there.
        if (p_ >= t_.size())
            warn(*open, "this `{` is never closed: add the missing `}`");
        else
            ++p_;
        return node(CNode::Table, open, std::move(values));
    }

    // ---- what an expression reads
    void use(CNode* n) {
        switch (n->kind) {
        case CNode::Name: reads.push_back(n->tok); break;
        case CNode::Bin:
            if (n->tok->text == "&&" || n->tok->text == "||") shortCircuit(n);
            break;
        case CNode::Call:
            // `import("lib.krin")` is a Call whose kids are the name `import` and a quoted
            // literal. Only such a literal path is followed, never a path built at run time.
            if (n->kids[0]->kind == CNode::Name && n->kids.size() > 1 &&
                n->kids[1]->kind == CNode::Literal) {
                const std::string& callee = n->kids[0]->tok->text;
                char q = n->kids[1]->tok->text[0];
                if ((callee == "import" || callee == "load") && (q == '"' || q == '\''))
                    includes.emplace_back(n->kids[1]->tok, callee == "import");
            }
            break;
        default: break;
        }
        for (CNode* kid : n->kids)
            use(kid);
    }

    // `a.b.c` as text, or empty for anything that is no name or property.
    static std::string path(const CNode* n) {
        // `a.b.c` gives "a.b.c", while `f().x` gives "" because its base is a call.
        if (n->kind == CNode::Name) return n->tok->text;
        if (n->kind == CNode::Prop) {
            std::string base = path(n->kids[0]);
            return base.empty() ? base : base + "." + n->tok->text;
        }
        return "";
    }

    static bool isNull(const CNode* n) {
        return n->kind == CNode::Literal && n->tok->text == "null";
    }

    // What a part of the left side guards: `p` in `p != null` or `p` (for
    // `&&`), in `p == null` or `!p` (for `||`).
    static std::string guarded(const CNode* n, bool andOp) {
        // Under `&&`, both `p != null` and `null != p` guard p, and so does a bare `p`. Under
        // `||`, `p == null` and `!p` do.
        if (n->kind == CNode::Bin && n->tok->text == (andOp ? "!=" : "==")) {
            if (isNull(n->kids[1])) return path(n->kids[0]);
            if (isNull(n->kids[0])) return path(n->kids[1]);
            return "";
        }
        if (andOp) return path(n);
        if (n->kind == CNode::Unary && n->tok->text == "!") return path(n->kids[0]);
        return "";
    }

    static void parts(const CNode* n, const std::string& op, std::vector<const CNode*>& out) {
        // Flattens a chain of the same operator. `a && b && c` nests as (a && b) && c, so the left
        // side of the top node yields the parts a and b.
        if (n->kind == CNode::Bin && n->tok->text == op) {
            parts(n->kids[0], op, out);
            parts(n->kids[1], op, out);
        } else {
            out.push_back(n);
        }
    }

    // A property read or call on `name` somewhere in `n`.
    static const CNode* reaches(const CNode* n, const std::string& name) {
        if ((n->kind == CNode::Prop || n->kind == CNode::Call) && path(n->kids[0]) == name)
            return n;
        for (const CNode* kid : n->kids)
            if (const CNode* hit = reaches(kid, name)) return hit;
        return nullptr;
    }

    // In `p != null && p.x > 0` the part `p != null` guards p and the right side reads `p.x`, so
    // the `&&` is warned about. Each operator gets at most one warning.
    void shortCircuit(const CNode* n) {
        const std::string& op = n->tok->text;
        bool andOp = op == "&&";
        std::vector<const CNode*> left;
        parts(n->kids[0], op, left);
        for (const CNode* part : left) {
            std::string name = guarded(part, andOp);
            if (name.empty()) continue;
            if (reaches(n->kids[1], name)) {
                warn(*n->tok, "`" + op + "` always runs both sides, so the right side still " +
                                  "uses `" + name + "` when `" + name +
                                  "` is null, and fails; test it in an `if` of its own first");
                return;
            }
        }
    }
};

// Joins what the tokenizer keeps apart (`+` `=`, `+` `+`) when written
// together, warning about each: Krin has neither compound assignment nor
// increments.
TokenList joinOperators(const TokenList& in, std::vector<Warning>& warnings) {
    TokenList out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& a = in[i];
        const Token* b = i + 1 < in.size() && adjacent(a, in[i + 1]) ? &in[i + 1] : nullptr;
        // The variable meant: the name before `+=` or `x++`, or after `--x`.
        std::string before = i > 0 && isName(in[i - 1].text) ? in[i - 1].text : "x";
        bool arith = isOneOf(a.text, {"+", "-", "*", "/", "%", "<<", ">>"});
        std::string op = a.text;
        if (b && arith && b->text == "=") {
            ++i;
        } else if (isOneOf(a.text, {"&=", "|=", "^="})) {
            op = a.text.substr(0, 1);
        } else if (b && (a.text == "+" || a.text == "-") && b->text == a.text) {
            // `++n`, or `y = ++n`, means n because no name stands before the operator, while `x++`
            // means x.
            std::string name =
                i + 2 < in.size() && isName(in[i + 2].text) && (i == 0 || !isName(in[i - 1].text))
                    ? in[i + 2].text
                    : before;
            warnings.push_back({a.line, a.col,
                                "`" + op + op + "` does not exist in Krin: write `" + name + " = " +
                                    name + " " + op + " 1`"});
            out.push_back({op + op, a.line, a.col});
            ++i;
            continue;
        } else {
            out.push_back(a);
            continue;
        }
        warnings.push_back({a.line, a.col,
                            "`" + op + "=` does not exist in Krin: write `" + before + " = " +
                                before + " " + op + " ...`"});
        out.push_back({op + "=", a.line, a.col});
    }
    return out;
}

// Levenshtein distance kept in one row, where diagonal holds the previous row's value one column
// back. `lenght` and `length` are 2 apart, since a swap counts as two substitutions.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The closest known name, when one is close enough to be the one meant.
std::string suggestion(const std::string& name, const std::set<std::string>& known) {
    std::string best;
    // One edit is allowed for names of up to three characters and two for longer ones. After the
    // first hit, only a strictly closer name replaces it, so ties go to the first name in the
    // set's order.
    size_t bestDistance = name.size() <= 3 ? 1 : 2;
    for (const std::string& k : known) {
        // Case is ignored, so `Print` measured against `print` is at distance 0.
        size_t d = editDistance(toLower(name), toLower(k));
        if (d <= bestDistance && (best.empty() || d < bestDistance)) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

std::set<std::string> builtinNames() {
    // A fresh scope filled by setupGlobals; every slot it defines names a built-in.
    Scope scope;
    setupGlobals(scope);
    std::set<std::string> names;
    for (uint32_t s = 0; s < scope.count; ++s)
        if (scope.slots[s].defined) names.insert(symbolName(s));
    return names;
}

bool readFile(const std::string& path, std::string& text) {
    std::error_code ignored;
    // A directory is rejected first, since an ifstream can open one without failing.
    if (std::filesystem::is_directory(path, ignored)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text = readAll(in);
    return true;
}

// Checker holds each of these by unique_ptr, so the token pointers in reads stay valid as its map
// grows.
struct CheckedFile {
    std::string shown; // the path as given, or as the script wrote it
    TokenList tokens;
    std::vector<Warning> warnings;
    std::set<std::string> defined;
    std::vector<const Token*> reads;
};

// Reads one script's text; returns the files it includes by a literal path.
std::vector<std::pair<const Token*, bool>> readScript(CheckedFile& f, const std::string& text) {
    // The tokens are stored in f before reading, so the reader's token pointers point into f
    // itself.
    f.tokens = joinOperators(tokenize(text), f.warnings);
    FileReader reader(f.tokens, f.warnings);
    reader.run();
    f.defined = std::move(reader.defined);
    f.reads = std::move(reader.reads);
    return std::move(reader.includes);
}

class Checker {
  public:
    // For each path, reads the file and then, depth first, what it includes. It then adds the
    // prelude with the same stem and a .kkit extension, so game.krin brings game.kkit. The
    // built-ins plus the names defined in the group's files are what the group may read. The
    // status becomes 1 for an unreadable path or for any warning.
    int run(const std::vector<std::string>& paths) {
        int status = 0;
        std::set<std::string> builtins = builtinNames();
        for (const std::string& path : paths) {
            std::string text;
            if (!readFile(path, text)) {
                std::printf("%s: error: can't read this file, is the path right?\n", path.c_str());
                status = 1;
                continue;
            }
            // One script and everything it reaches share their names.
            std::vector<CheckedFile*> group;
            add(path, path, std::move(text), directoryOf(path), group);
            size_t dot = path.rfind('.');
            // Only the last dot counts; a path with no dot has no prelude.
            std::string prelude = dot == std::string::npos ? "" : path.substr(0, dot) + ".kkit";
            if (!prelude.empty() && readFile(prelude, text))
                add(prelude, prelude, std::move(text), directoryOf(prelude), group);
            std::set<std::string> known = builtins;
            for (CheckedFile* f : group)
                known.insert(f->defined.begin(), f->defined.end());
            for (CheckedFile* f : group) {
                checkNames(*f, known);
                std::sort(f->warnings.begin(), f->warnings.end());
                for (const Warning& w : f->warnings)
                    std::printf("%s:%d:%d: warning: %s\n", f->shown.c_str(), w.line, w.col,
                                w.text.c_str());
                if (!f->warnings.empty()) status = 1;
            }
        }
        std::fflush(stdout);
        return status;
    }

  private:
    // Keyed by canonical path and kept for the whole run, so a file reached from two scripts is
    // read and reported only once.
    std::map<std::string, std::unique_ptr<CheckedFile>> files_;

    static std::string key(const std::string& path) {
        std::error_code ignored;
        // `dir/../game.krin` and `game.krin` get the same key; if canonicalising fails, the path
        // as given is the key.
        std::filesystem::path p = std::filesystem::weakly_canonical(path, ignored);
        return p.empty() ? path : p.string();
    }

    // Reads one file and, depth first, what it includes; a file already read
    // (by this script or an earlier one) is not read or reported again.
    void add(const std::string& path, const std::string& shown, std::string text,
             const std::string& loadDir, std::vector<CheckedFile*>& group) {
        std::string id = key(path);
        // Also ends cycles: a file that includes itself, or includes a file that includes it, is
        // not read again.
        if (files_.count(id)) return;
        auto& f = files_[id] = std::make_unique<CheckedFile>();
        f->shown = shown;
        std::vector<std::pair<const Token*, bool>> includes = readScript(*f, text);
        // The file joins the group before its includes, so the group lists each file before what
        // it reaches.
        group.push_back(f.get());
        for (auto& [literal, isImport] : includes) {
            // The literal keeps its quotes, which are stripped here.
            std::string given = literal->text.substr(1, literal->text.size() - 2);
            std::string ext = getFileExtension(given);
            // An import of a .kcat file is not followed, and neither is a load of anything other
            // than .krin or .kkit.
            if (isImport ? ext == ".kcat" : ext != ".krin" && ext != ".kkit") continue;
            // An import resolves from the including file's directory and gives its own loads a new
            // loadDir. A load resolves from loadDir, which passes unchanged down a chain of loads.
            std::string dir = isImport ? directoryOf(path) : loadDir;
            // Both globals are set to dir just before resolvePath runs.
            currentFileDir = workspaceDir = dir;
            std::string resolved = resolvePath(given);
            std::string included;
            // A missing file is warned about at the literal in the file that names it.
            if (!readFile(resolved, included)) {
                f->warnings.push_back({literal->line, literal->col,
                                       "there is no file " + given + " to " +
                                           (isImport ? "import" : "load") +
                                           " from here: check the path"});
                continue;
            }
            add(resolved, resolved, std::move(included), isImport ? directoryOf(resolved) : dir,
                group);
        }
    }

  public:
    static void checkNames(CheckedFile& f, const std::set<std::string>& known) {
        std::unordered_set<std::string> reported;
        for (const Token* t : f.reads) {
            const std::string& name = t->text;
            // Only the first read of each unknown name in a file is reported.
            if (!isName(name) || known.count(name) || !reported.insert(name).second) continue;
            std::string text = "`" + name +
                               "` is read but never defined in this file, what it "
                               "imports or the built-ins";
            std::string close = suggestion(name, known);
            text += close.empty() ? ": define it first, or check the spelling"
                                  : ": did you mean `" + close + "`?";
            f.warnings.push_back({t->line, t->col, text});
        }
    }
};
} // namespace

// A new Checker for each call, so files read in one call are read again in the next.
int checkScripts(const std::vector<std::string>& paths) {
    return Checker().run(paths);
}

// Checks one text on its own: no includes or prelude are read, and each line carries a line and
// column but no file name.
std::vector<std::string> checkText(const std::string& text) {
    CheckedFile f;
    readScript(f, text);
    // Built once and then kept for the rest of the process.
    static const std::set<std::string> builtins = builtinNames(); // the fuzzer calls often
    std::set<std::string> known = builtins;
    known.insert(f.defined.begin(), f.defined.end());
    Checker::checkNames(f, known);
    std::sort(f.warnings.begin(), f.warnings.end());
    std::vector<std::string> lines;
    for (const Warning& w : f.warnings)
        lines.push_back(std::to_string(w.line) + ":" + std::to_string(w.col) +
                        ": warning: " + w.text);
    return lines;
}
