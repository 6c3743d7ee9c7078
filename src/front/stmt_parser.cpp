/*
 * Parses statements by their leading keyword, and runStatements executes each one as soon as it is
 * parsed, so earlier statements run before a later syntax error is reached. The bodies of while,
 * for, def and if all go through parseBlock. Any other statement is an expression, or an
 * assignment to one. Punctuation such as `(`, `)`, `{`, `=` and `;` is skipped when present and
 * never required.
 */
#include "front/parse_support.h"
#include "front/parser.h"
#include "lang/scope.h"

namespace {
bool isToken(const TokenList& tokens, uint64_t pos, const char* text) {
    return pos < tokens.size() && tokens[pos].text == text;
}
void skip(const TokenList& tokens, uint64_t& pos, const char* text) {
    if (isToken(tokens, pos, text)) ++pos;
}

// Blocks run to the next `}` that no inner statement consumes; `{` is optional.
NodeList parseBlock(const TokenList& tokens, uint64_t& pos) {
    skip(tokens, pos, "{");
    NodeList block;
    // Without a `{`, the block still runs until a `}`, so `while (x) a = a - 1 }` holds one
    // statement; end of input also ends it.
    while (pos < tokens.size() && tokens[pos].text != "}") {
        if (NodePtr stmt = parseStmt(tokens, pos)) block.push_back(std::move(stmt));
        skip(tokens, pos, ";");
    }
    skip(tokens, pos, "}");
    return block;
}

NodePtr parseReturn(const TokenList& tokens, uint64_t& pos, const Token& kw) {
    NodePtr value;
    // The value stays empty when `;`, `}`, `end` or end of input follows, so `return }` returns no
    // expression.
    if (pos < tokens.size() && !isToken(tokens, pos, ";") && !isToken(tokens, pos, "}") &&
        !isToken(tokens, pos, "end"))
        value = parseExpr(tokens, pos);
    return at(std::make_shared<ReturnNode>(std::move(value)), kw);
}

NodePtr parseWhile(const TokenList& tokens, uint64_t& pos, const Token& kw) {
    skip(tokens, pos, "(");
    NodePtr condition = parseExpr(tokens, pos);
    skip(tokens, pos, ")");
    NodeList body = parseBlock(tokens, pos);
    return at(std::make_shared<WhileNode>(std::move(condition), std::move(body)), kw);
}

NodePtr parseFor(const TokenList& tokens, uint64_t& pos, const Token& kw) {
    skip(tokens, pos, "(");
    NodePtr init, condition, update;
    // The initializer is a full statement, so `var i = 0` works there; condition and update are
    // expressions, and any of the three may be empty, as in `for (;;)`.
    if (pos < tokens.size() && !isToken(tokens, pos, ";")) init = parseStmt(tokens, pos);
    skip(tokens, pos, ";");
    if (pos < tokens.size() && !isToken(tokens, pos, ";")) condition = parseExpr(tokens, pos);
    skip(tokens, pos, ";");
    if (pos < tokens.size() && !isToken(tokens, pos, ")")) update = parseExpr(tokens, pos);
    skip(tokens, pos, ")");
    NodeList body = parseBlock(tokens, pos);
    return at(std::make_shared<ForNode>(std::move(init), std::move(condition), std::move(update),
                                        std::move(body)),
              kw);
}

NodePtr parseVar(const TokenList& tokens, uint64_t& pos, const Token& kw) {
    if (pos >= tokens.size()) syntaxError(tokens, pos, "Variable declaration requires a name");
    std::string name = tokens[pos++].text;
    // `=` is optional, so `var x 5` declares x as 5; a value expression is always parsed.
    skip(tokens, pos, "=");
    NodePtr value = parseExpr(tokens, pos);
    return at(std::make_shared<VarDeclNode>(name, std::move(value)), kw);
}

NodePtr parseDef(const TokenList& tokens, uint64_t& pos, const Token& kw) {
    if (pos >= tokens.size()) syntaxError(tokens, pos, "Function declaration requires a name");
    std::string name = tokens[pos++].text;
    skip(tokens, pos, "(");
    std::vector<std::string> params;
    // Parameters are whatever tokens come before `)`, with commas optional.
    while (pos < tokens.size() && tokens[pos].text != ")") {
        params.push_back(tokens[pos++].text);
        skip(tokens, pos, ",");
    }
    skip(tokens, pos, ")");
    NodeList body = parseBlock(tokens, pos);
    return at(std::make_shared<FuncDeclNode>(name, std::move(params), std::move(body)), kw);
}

NodePtr parseIf(const TokenList& tokens, uint64_t& pos, const Token& kw) {
    skip(tokens, pos, "(");
    NodePtr condition = parseExpr(tokens, pos);
    skip(tokens, pos, ")");
    NodeList thenBody = parseBlock(tokens, pos);
    NodeList elseBody;
    if (isToken(tokens, pos, "else")) {
        ++pos;
        elseBody = parseBlock(tokens, pos);
    }
    return at(makeIf(std::move(condition), std::move(thenBody), std::move(elseBody)), kw);
}
} // namespace

NodePtr parseStmt(const TokenList& tokens, uint64_t& pos) {
    if (pos >= tokens.size()) return nullptr;
    NestingGuard guard(tokens, pos);
    const Token& t = tokens[pos];
    const std::string& kw = t.text;
    if (kw == "return") return parseReturn(tokens, ++pos, t);
    // The comma operator advances past the keyword before building the node, and t still refers to
    // the token in the list.
    if (kw == "break") return ++pos, at(std::make_shared<BreakNode>(), t);
    if (kw == "continue") return ++pos, at(std::make_shared<ContinueNode>(), t);
    if (kw == "while") return parseWhile(tokens, ++pos, t);
    if (kw == "for") return parseFor(tokens, ++pos, t);
    if (kw == "var") return parseVar(tokens, ++pos, t);
    if (kw == "def") return parseDef(tokens, ++pos, t);
    if (kw == "if") return parseIf(tokens, ++pos, t);
    // When `=` follows, the expression just parsed becomes the target, so `a.b = 1` assigns
    // through a property access.
    NodePtr expr = parseExpr(tokens, pos);
    if (isToken(tokens, pos, "=")) {
        const Token& eq = tokens[pos++];
        NodePtr value = parseExpr(tokens, pos);
        return at(makeAssign(std::move(expr), std::move(value)), eq);
    }
    return expr;
}

// Parsing and execution alternate one statement at a time; a signal left pending by exec stops the
// run, and later tokens stay unparsed.
void runStatements(const TokenList& tokens) {
    uint64_t pos = 0;
    while (pos < tokens.size()) {
        if (NodePtr stmt = parseStmt(tokens, pos)) {
            stmt->exec();
            if (pendingSignal != Signal::None) return;
        }
        skip(tokens, pos, ";");
    }
}

// Return, break and continue end the run here, whether thrown or left pending, and the signal and
// return value are reset so they do not reach the caller.
void runStatementsQuietly(const TokenList& tokens) {
    try {
        runStatements(tokens);
    } catch (ReturnException&) {
    } catch (BreakException&) {
    } catch (ContinueException&) {}
    pendingSignal = Signal::None;
    returnValue = Value();
}
