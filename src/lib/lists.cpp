#include "lib/lists.h"
#include "lang/node.h"
#include "runner/error.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const std::string lengthKey = "length";

// A computed key: a number names the element with that index (by the
// integer view, stored as the array keys are), a string is the key itself.
struct Key {
    bool isIndex = false;
    int64_t index = 0;
    const std::string* name = nullptr;
};

Key keyOf(const Value& key, const char* native) {
    Key k;
    if (key.is(ValueType::Number)) {
        k.isIndex = true;
        k.index = intView(key);
    } else if (key.is(ValueType::String)) {
        k.name = &key.text();
    } else {
        error(std::string(native) + " key must be a number or a string");
    }
    return k;
}

Value* findKey(Environment* table, const Key& k) {
    return k.isIndex ? table->findIndex(k.index) : table->find(*k.name);
}

Environment* tableArg(Args args, size_t needed, const char* usage) {
    if (args.size() < needed) error(usage);
    if (!args[0].is(ValueType::Table)) error(usage);
    return args[0].env();
}

int64_t lengthOf(Environment* list) {
    Value* length = list->find(lengthKey);
    return length ? intView(*length) : 0;
}

void setLength(Environment* list, int64_t n) {
    list->set(lengthKey, Value::number(static_cast<double>(n)));
}

// Element i, null when missing.
Value elementAt(Environment* list, int64_t i) {
    Value* v = list->findIndex(i);
    return v ? *v : Value();
}

// A property with a setter (a window table's Title) goes through it, as
// `t.Title = v` does.
bool runSetter(Environment* table, const std::string& key, const Value& v, Value& result) {
    if (!table->hasSetters) return false;
    Value* setters = table->find("__setters");
    if (!setters || !setters->is(ValueType::Table)) return false;
    Value* setter = setters->env()->find(key);
    if (!setter || !setter->is(ValueType::Native)) return false;
    Value arg = v;
    result = setter->nativeObj()->call(Args(&arg, 1));
    return true;
}

// A stable bottom-up merge sort. Every step is bounded by the run sizes,
// so a compare that is no strict order (always true, random) only gives
// some order, never a crash or an endless loop.
template <typename GoesFirst> void mergeSort(std::vector<Value>& items, GoesFirst goesFirst) {
    size_t n = items.size();
    std::vector<Value> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                buffer[out++] = std::move(goesFirst(items[b], items[a]) ? items[b++] : items[a++]);
            while (a < mid)
                buffer[out++] = std::move(items[a++]);
            while (b < hi)
                buffer[out++] = std::move(items[b++]);
        }
        items.swap(buffer);
    }
}

} // namespace

Value get(Args args) {
    Environment* table = tableArg(args, 2, "get needs (table, key)");
    Value* v = findKey(table, keyOf(args[1], "get"));
    return v ? *v : Value();
}

Value set(Args args) {
    Environment* table = tableArg(args, 3, "set needs (table, key, value)");
    Key k = keyOf(args[1], "set");
    if (k.isIndex) {
        table->setIndex(k.index, args[2]);
        return args[2];
    }
    Value result;
    if (runSetter(table, *k.name, args[2], result)) return result;
    table->set(*k.name, args[2]);
    return args[2];
}

Value has(Args args) {
    Environment* table = tableArg(args, 2, "has needs (table, key)");
    return Value::boolean(findKey(table, keyOf(args[1], "has")) != nullptr);
}

Value removeKey(Args args) {
    Environment* table = tableArg(args, 2, "remove needs (table, key)");
    Key k = keyOf(args[1], "remove");
    Value taken;
    if (k.isIndex)
        table->removeIndex(k.index, taken);
    else
        table->remove(*k.name, taken);
    return taken;
}

// The same steps a script shifting by hand takes: each later element moves
// up one, from the end, then the new one goes in and "length" grows.
Value insert(Args args) {
    Environment* list = tableArg(args, 3, "insert needs (list, index, value)");
    int64_t n = lengthOf(list);
    int64_t at = intView(args[1]);
    if (at < 0 || at > n) error("insert index out of range, it goes from 0 to the length");
    for (int64_t i = n; i > at; --i)
        list->setIndex(i, elementAt(list, i - 1));
    list->setIndex(at, args[2]);
    setLength(list, n + 1);
    return Value::number(static_cast<double>(n + 1));
}

// Later elements move down one, then the last goes as `pop` takes it.
Value removeAt(Args args) {
    Environment* list = tableArg(args, 2, "removeAt needs (list, index)");
    int64_t n = lengthOf(list);
    int64_t at = intView(args[1]);
    if (at < 0 || at >= n) error("removeAt index out of range, it goes from 0 to length - 1");
    Value taken = elementAt(list, at);
    for (int64_t i = at; i + 1 < n; ++i)
        list->setIndex(i, elementAt(list, i + 1));
    setLength(list, n - 1);
    Value last;
    list->removeIndex(n - 1, last);
    return taken;
}

Value indexOf(Args args) {
    Environment* list = tableArg(args, 2, "indexOf needs (list, value)");
    int64_t n = lengthOf(list);
    for (int64_t i = 0; i < n; ++i) {
        Value* v = list->findIndex(i);
        if (valuesEqual(v ? *v : Value(), args[1])) return Value::number(static_cast<double>(i));
    }
    return Value::number(-1);
}

Value sort(Args args) {
    Environment* list = tableArg(args, 1, "sort needs (list) or (list, compare)");
    bool custom = args.size() > 1;
    if (custom && !args[1].is(ValueType::Function) && !args[1].is(ValueType::Native))
        error("sort compare must be a function");
    int64_t n = lengthOf(list);
    std::vector<Value> items;
    items.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int64_t i = 0; i < n; ++i)
        items.push_back(elementAt(list, i));

    if (custom) {
        // The elements sort as copies: a compare that changes the list changes nothing here.
        mergeSort(items, [&](const Value& a, const Value& b) {
            Value pair[] = {a, b};
            return callValue(args[1], Args(pair)).truthy();
        });
    } else if (std::all_of(items.begin(), items.end(),
                           [](const Value& v) { return v.is(ValueType::Number); })) {
        mergeSort(items, [](const Value& a, const Value& b) { return a.n < b.n; });
    } else if (std::all_of(items.begin(), items.end(),
                           [](const Value& v) { return v.is(ValueType::String); })) {
        mergeSort(items, [](const Value& a, const Value& b) { return a.text() < b.text(); });
    } else {
        error("sort needs all numbers or all strings, or a compare function");
    }
    for (int64_t i = 0; i < n; ++i)
        list->setIndex(i, std::move(items[static_cast<size_t>(i)]));
    return args[0];
}
