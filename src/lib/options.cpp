/*
 * Reads a native's options table: optionsArg takes the table argument, optionEntry finds a key
 * with a null value counted as missing, and the typed readers build on optionEntry, so absent
 * entries give their fallback or null and wrongly typed ones end the script.
 */
#include "lib/options.h"
#include "runner/error.h"

#include <string>

Environment* optionsArg(Args args, size_t at, const char* native) {
    if (args.size() <= at || args[at].isNull()) return nullptr;
    if (!args[at].is(ValueType::Table)) error(std::string(native) + " options must be a table");
    return args[at].env();
}

const Value* optionEntry(Environment* options, const char* key) {
    if (!options) return nullptr;
    const Value* v = options->find(key);
    return v && !v->isNull() ? v : nullptr;
}

double optionNumber(Environment* options, const char* native, const char* key, double fallback) {
    const Value* v = optionEntry(options, key);
    if (!v) return fallback;
    if (!v->is(ValueType::Number)) error(std::string(native) + " " + key + " must be a number");
    return v->num();
}

const Value* optionVector2(Environment* options, const char* native, const char* key) {
    const Value* v = optionEntry(options, key);
    if (v && !v->is(ValueType::Vector2))
        error(std::string(native) + " " + key + " must be a Vector2");
    return v;
}
