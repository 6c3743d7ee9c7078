/*
 * Turns a token list into expression trees by recursive descent, with every call advancing one
 * shared position index. Seven binary levels run from || (loosest) through ^, &&, comparisons,
 * bitwise and additive down to multiplicative, and each hands its operands to the next tighter
 * level through binaryLevel. parsePrimary reads unary operators, literals, parentheses, tables and
 * names, and passes names on to parsePostfix for property access and calls. NestingGuard bounds
 * recursion and ChainLinks bounds operator chains, and both raise a syntax error once input nests
 * too deep.
 */
#include "front/parse_support.h"
#include "front/parser.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {
using Level = NodePtr (*)(const TokenList&, uint64_t&);

bool isOneOf(const std::string& t, std::initializer_list<const char*> ops) {
    for (const char* op : ops)
        if (t == op) return true;
    return false;
}

// Left-associative: `a - b - c` becomes ((a - b) - c), since each new operator wraps the tree
// built so far. Each operator counts as a chain link because the resulting tree is as deep as the
// chain is long.
NodePtr binaryLevel(const TokenList& tokens, uint64_t& pos, Level next,
                    std::initializer_list<const char*> ops) {
    NodePtr left = next(tokens, pos);
    ChainLinks links;
    while (pos < tokens.size() && isOneOf(tokens[pos].text, ops)) {
        links.add(tokens, pos);
        const Token& op = tokens[pos++];
        NodePtr right = next(tokens, pos);
        left = at(makeBinOp(std::move(left), op.text, std::move(right)), op);
    }
    return left;
}

double numberValue(const std::string& text) {
    errno = 0;
    // strtod reads the longest valid prefix, so a token such as `1.2.3` from the tokenizer yields
    // 1.2.
    double d = std::strtod(text.c_str(), nullptr);
    // Too small for a double reads as zero; too large as infinity.
    if (errno == ERANGE && std::fabs(d) < DBL_MIN) return 0.0;
    return d;
}

// Decides whether a `-` is unary: only when the next token begins with a digit, an ASCII letter or
// `(`.
bool startsOperand(const std::string& t) {
    char c = t[0];
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || t == "(";
}

// Arguments after a consumed `(`; commas are optional separators.
NodeList parseArguments(const TokenList& tokens, uint64_t& pos, NodeList args) {
    // Starts from the given list so that a method call can put its receiver first; `f(a b)` and
    // `f(a, b)` both give two arguments.
    while (pos < tokens.size() && tokens[pos].text != ")") {
        args.push_back(parseExpr(tokens, pos));
        if (pos < tokens.size() && tokens[pos].text == ",") ++pos;
    }
    if (pos >= tokens.size())
        syntaxError(tokens, pos, "forgot a closing parenthesis? classic mistake :P");
    ++pos;
    return args;
}

// Keys are raw token text, so a quoted key keeps its quotes, and stray commas between entries are
// skipped.
NodePtr parseTable(const TokenList& tokens, uint64_t& pos, const Token& open) {
    std::vector<std::pair<std::string, NodePtr>> entries;
    while (pos < tokens.size() && tokens[pos].text != "}") {
        if (tokens[pos].text == ",") {
            ++pos;
            continue;
        }
        std::string key = tokens[pos++].text;
        if (pos >= tokens.size() || tokens[pos].text != "=")
            syntaxError(tokens, pos, "Expected = in table definition");
        ++pos;
        entries.emplace_back(std::move(key), parsePrimary(tokens, pos));
    }
    if (pos < tokens.size()) ++pos; // the closing brace
    return at(std::make_shared<TableNode>(std::move(entries)), open);
}

// Loops so that chains such as `a.b(c):d(e)` build up left to right, each step wrapping the node
// built so far.
NodePtr parsePostfix(const TokenList& tokens, uint64_t& pos, NodePtr node) {
    ChainLinks links;
    while (pos < tokens.size()) {
        const Token& t = tokens[pos];
        if (t.text == "." || t.text == ":" || t.text == "(") links.add(tokens, pos);
        if (t.text == "." || t.text == ":") {
            bool method = t.text == ":";
            ++pos;
            if (pos >= tokens.size())
                syntaxError(tokens, pos, "Expected property name after operator");
            const Token& name = tokens[pos++];
            auto prop = at(std::make_shared<PropAccess>(node, name.text), name);
            if (method && pos < tokens.size() && tokens[pos].text == "(") {
                ++pos;
                // `obj:m(x)` becomes a call of property `m` with arguments (obj, x), and the
                // receiver is the same pointer the property access holds. Without a `(`, `:` reads
                // like `.`.
                NodeList args = parseArguments(tokens, pos, NodeList{node});
                node = at(makeCall(std::move(prop), std::move(args)), name);
            } else {
                node = std::move(prop);
            }
        } else if (t.text == "(") {
            ++pos;
            NodePtr call = makeCall(node, parseArguments(tokens, pos, {}));
            // The call takes the callee's starting position rather than that of the `(`.
            call->line = node->line;
            call->col = node->col;
            node = std::move(call);
        } else {
            break;
        }
    }
    return node;
}
} // namespace

// The guard counts this recursion level, so deeply parenthesized input ends in a syntax error and
// does not exhaust the stack.
NodePtr parseExpr(const TokenList& tokens, uint64_t& pos) {
    NestingGuard guard(tokens, pos);
    return parseLogicalOr(tokens, pos);
}
NodePtr parseLogicalOr(const TokenList& tokens, uint64_t& pos) {
    return binaryLevel(tokens, pos, parseLogicalXor, {"||"});
}
NodePtr parseLogicalXor(const TokenList& tokens, uint64_t& pos) {
    return binaryLevel(tokens, pos, parseLogicalAnd, {"^"});
}
NodePtr parseLogicalAnd(const TokenList& tokens, uint64_t& pos) {
    return binaryLevel(tokens, pos, parseComparison, {"&&"});
}
NodePtr parseComparison(const TokenList& tokens, uint64_t& pos) {
    return binaryLevel(tokens, pos, parseBitwise, {"==", "!=", "<", ">", "<=", ">="});
}
// Bitwise operators bind looser than + and -, so `a & b + c` parses as a & (b + c).
NodePtr parseBitwise(const TokenList& tokens, uint64_t& pos) {
    return binaryLevel(tokens, pos, parseAdditive, {"&", "|", "<<", ">>"});
}
NodePtr parseAdditive(const TokenList& tokens, uint64_t& pos) {
    return binaryLevel(tokens, pos, parseMultiplicative, {"+", "-"});
}
NodePtr parseMultiplicative(const TokenList& tokens, uint64_t& pos) {
    return binaryLevel(tokens, pos, parsePrimary, {"*", "/", "%"});
}

NodePtr parsePrimary(const TokenList& tokens, uint64_t& pos) {
    if (pos >= tokens.size()) syntaxError(tokens, pos, "bruh where'd the rest of ur code go??");
    NestingGuard guard(tokens, pos);
    const Token& t = tokens[pos];
    // Unary operators apply to one primary, so `-a.b` is -(a.b) and `-2 * 3` is (-2) * 3.
    bool unaryMinus =
        t.text == "-" && pos + 1 < tokens.size() && startsOperand(tokens[pos + 1].text);
    if (t.text == "!" || t.text == "~" || unaryMinus) {
        ++pos;
        NodePtr operand = parsePrimary(tokens, pos);
        return at(std::make_shared<UnaryOp>(t.text, std::move(operand)), t);
    }
    ++pos;
    char c = t.text[0];
    if (t.text == "true") return at(std::make_shared<Literal>(Value::boolean(true)), t);
    if (t.text == "false") return at(std::make_shared<Literal>(Value::boolean(false)), t);
    if (t.text == "null") return at(std::make_shared<Literal>(Value()), t);
    if (c >= '0' && c <= '9')
        return at(std::make_shared<Literal>(Value::number(numberValue(t.text))), t);
    if (c == '"' || c == '\'') {
        // The tokenizer always closes a quoted token with its quote, so dropping the first and
        // last characters leaves the body, with escapes still as written.
        std::string body = t.text.substr(1, t.text.size() - 2);
        return at(std::make_shared<Literal>(Value::string(std::move(body))), t);
    }
    if (t.text == "(") {
        NodePtr inner = parseExpr(tokens, pos);
        if (pos >= tokens.size() || tokens[pos].text != ")")
            syntaxError(tokens, pos, "forgot a closing parenthesis? classic mistake :P");
        ++pos;
        return inner;
    }
    if (t.text == "{") return parseTable(tokens, pos, t);
    // Every other token, keywords included, is read as a variable name.
    return parsePostfix(tokens, pos, at(std::make_shared<VarAccess>(t.text), t));
}
