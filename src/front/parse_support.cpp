#include "front/parse_support.h"
#include "runner/error.h"

void syntaxError(const TokenList& tokens, uint64_t pos, const std::string& message) {
    if (!tokens.empty()) {
        const Token& t = tokens[pos < tokens.size() ? pos : tokens.size() - 1];
        currentLine = t.line;
        currentCol = t.col;
    }
    error(message);
}

NestingGuard::NestingGuard(const TokenList& tokens, uint64_t pos) {
    // The fixed bound holds on a usual stack; a small one (ulimit -s) ends sooner.
    if (++depth_ > 400 || stackTooDeep())
        syntaxError(tokens, pos, "ur code is nested way too deep, chill");
}

void ChainLinks::add(const TokenList& tokens, uint64_t pos) {
    ++mine_;
    // Each link is one native frame when the chain is run or freed: a small
    // stack (ulimit -s) holds fewer of them.
    size_t room = stackBudget / 128;
    if (++total_ > 5000 || static_cast<size_t>(total_) > room)
        syntaxError(tokens, pos, "ur code is nested way too deep, chill");
}
