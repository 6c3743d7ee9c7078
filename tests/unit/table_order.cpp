// A table that starts out as an array must list its entries exactly as a
// plain hash map given the same inserts and erases would: the order is
// visible to scripts (printing, keys, JSON, save).
#include "lang/value.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Map = Environment::Entries;

template <class Entries> std::vector<std::string> listed(const Entries& entries) {
    std::vector<std::string> out;
    for (const auto& [key, value] : entries)
        out.push_back(key + "=" + valueToString(value));
    return out;
}

// Runs the same random operations on a table and on a plain map.
struct Twin {
    Value table = Value::newTable();
    Map model;
    int64_t n = 0; // the next index to append
    std::mt19937 rng;

    explicit Twin(unsigned seed) : rng(seed) {}
    Environment& env() { return *table.env(); }
    int pick(int bound) { return static_cast<int>(rng() % static_cast<unsigned>(bound)); }

    void set(const std::string& key, double x) {
        env().set(key, Value::number(x));
        model[key] = Value::number(x);
    }
    void remove(const std::string& key) {
        Value a, b;
        bool had = env().remove(key, a);
        auto it = model.find(key);
        ASSERT_EQ(had, it != model.end()) << key;
        if (it != model.end()) {
            b = it->second;
            model.erase(it);
        }
        ASSERT_TRUE(valuesEqual(a, b)) << key;
    }
    void append(double x) {
        env().setIndex(n, Value::number(x));
        model[indexKey(n++)] = Value::number(x);
    }
    void pop() {
        if (n == 0) return;
        Value a;
        bool had = env().removeIndex(--n, a);
        ASSERT_EQ(had, model.erase(indexKey(n)) == 1);
    }
    void checkLookups() {
        for (int64_t i = -1; i <= n + 1; ++i) {
            std::string key = indexKey(i);
            Value* found = env().find(key);
            auto it = model.find(key);
            ASSERT_EQ(found != nullptr, it != model.end()) << key;
            if (found) {
                ASSERT_TRUE(valuesEqual(*found, it->second)) << key;
            }
        }
    }
    void checkOrder() { ASSERT_EQ(listed(env().entries()), listed(model)); }

    // Mostly appends and pops, with now and then something that ends the
    // array part, weighted by `rare` (out of 1000).
    void run(int steps, int rare) {
        for (int s = 0; s < steps; ++s) {
            int op = pick(1000);
            if (op < rare) {
                switch (pick(8)) {
                case 0: set("name", s); break;
                case 1: set(indexKey(n + 1 + pick(3)), s); break; // a gap
                case 2: remove("length"); break;
                case 3: remove(indexKey(pick(static_cast<int>(n) + 1))); break;
                case 4: set("01", s); break;
                case 5: checkOrder(); break;
                case 6:
                    env()["tag"];
                    model["tag"];
                    break;
                case 7: remove("missing"); break;
                }
            } else if (op < 500) {
                append(s);
            } else if (op < 800) {
                pop();
            } else if (op < 900) {
                set("length", static_cast<double>(n));
            } else if (op < 950 && n > 0) {
                set(indexKey(pick(static_cast<int>(n))), -s); // overwrite
            } else {
                remove(indexKey(n - 1)); // a pop through the key text
                if (n > 0) --n;
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
        checkLookups();
        checkOrder();
    }
};

TEST(TableOrder, ArraysListLikeThePlainMap) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Twin twin(seed);
        twin.run(200 + static_cast<int>(seed) * 80, seed % 3 == 0 ? 0 : 4);
        ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
    }
}

TEST(TableOrder, LengthStoredBeforeAndAfterElements) {
    for (bool lengthFirst : {true, false}) {
        Twin twin(7);
        if (lengthFirst) twin.set("length", 0);
        for (int i = 0; i < 40; ++i)
            twin.append(i);
        twin.set("length", 40);
        for (int i = 0; i < 25; ++i)
            twin.pop();
        for (int i = 0; i < 100; ++i)
            twin.append(i);
        twin.checkLookups();
        twin.checkOrder();
    }
}

// A stack that keeps going up and down outgrows the log and becomes a map
// part way; the order still matches.
TEST(TableOrder, LongUpAndDownHistory) {
    Twin twin(3);
    for (int round = 0; round < 3000; ++round) {
        for (int i = 0; i <= round % 5; ++i)
            twin.append(round);
        twin.pop();
        if (round % 7 == 0) twin.set("length", static_cast<double>(twin.n));
    }
    twin.checkLookups();
    twin.checkOrder();
}

// An element found before more appends is still the element afterwards.
TEST(TableOrder, ElementsStayPutWhileTheArrayGrows) {
    Twin twin(1);
    twin.append(42);
    Value* first = twin.env().find("0");
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5000; ++i)
        twin.append(i);
    EXPECT_EQ(first, twin.env().find("0"));
    EXPECT_EQ(first->num(), 42);
}

// Tables holding only names keep them as objects until something else
// happens: listed before and after, they match the plain map.
TEST(TableOrder, ObjectsListLikeThePlainMap) {
    for (unsigned seed = 1; seed <= 80; ++seed) {
        Twin twin(seed);
        // Few names, so that most runs stay objects; many, past the limit.
        int names = seed % 4 == 0 ? 45 : 12;
        int rare = seed % 2 ? 0 : 30;
        for (int s = 0; s < 300; ++s) {
            int op = twin.pick(1000);
            std::string name = "p";
            name += std::to_string(twin.pick(names));
            if (op < rare) {
                switch (twin.pick(5)) {
                case 0: twin.remove(name); break;
                case 1: twin.append(s); break;
                case 2: twin.set("length", s); break;
                case 3: twin.set(indexKey(-1 - twin.pick(3)), s); break;
                case 4: twin.remove("missing"); break;
                }
            } else if (op < 700) {
                twin.set(name, s);
            } else if (op < 800) {
                twin.env()[name];
                twin.model[name];
            } else {
                twin.checkOrder();
            }
            ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
        }
        twin.checkLookups();
        twin.checkOrder();
        for (int i = 0; i < names; ++i) {
            std::string name = "p";
            name += std::to_string(i);
            Value* found = twin.env().find(name);
            auto it = twin.model.find(name);
            ASSERT_EQ(found != nullptr, it != twin.model.end()) << name;
            if (found) {
                ASSERT_TRUE(valuesEqual(*found, it->second)) << name;
            }
        }
    }
}

// The table map hashes with KeyHash so that pre-hashed property names can
// be looked up; it must still list entries exactly as a map with the
// standard string hash does, through growth, erasures and re-insertions.
TEST(TableOrder, EntriesListLikeAStandardStringMap) {
    std::unordered_map<std::string, Value> plain;
    Map entries;
    std::mt19937 rng(11);
    auto check = [&] {
        std::vector<std::string> a, b;
        for (auto& entry : plain)
            a.push_back(entry.first);
        for (auto& entry : entries)
            b.push_back(entry.first);
        ASSERT_EQ(a, b);
    };
    for (int step = 0; step < 20000; ++step) {
        // Short names like script properties, and some long ones.
        unsigned r = rng();
        std::string key =
            (r % 5 == 0 ? "a_rather_long_property_name_" : "k") + std::to_string(r % 700);
        if (rng() % 3 == 0) {
            plain.erase(key);
            entries.erase(key);
        } else {
            plain[key] = Value::number(step);
            entries[key] = Value::number(step);
        }
        if (step % 97 == 0) check();
        if (step == 12000) {
            plain.clear();
            entries.clear();
        }
    }
    check();
    // A pre-hashed lookup finds what the text finds.
    for (auto& entry : plain) {
        HashedKey hashed(entry.first);
        auto it = entries.find(hashed);
        ASSERT_NE(it, entries.end());
        EXPECT_TRUE(valuesEqual(it->second, entry.second));
    }
    std::string missing = "not_there";
    EXPECT_EQ(entries.find(HashedKey(missing)), entries.end());
}

} // namespace
