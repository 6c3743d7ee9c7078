// The cycle collector frees exactly the tables nothing outside the tables
// holds: every shape of cycle goes, and a cycle anything else still holds
// (a Value, a native's capture, a media value's table, a scope) stays whole.
#include "lang/collector.h"
#include "lang/scope.h"
#include "lang/value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

Value table(double id) {
    Value t = Value::newTable();
    t.env()->set("id", Value::number(id));
    return t;
}

// A ring of `n` tables linked through `next`, each with its position as "id".
std::vector<Value> ring(int n) {
    std::vector<Value> nodes;
    for (int i = 0; i < n; ++i)
        nodes.push_back(table(i));
    for (int i = 0; i < n; ++i)
        nodes[i].env()->set("next", nodes[(i + 1) % n]);
    return nodes;
}

// Whether the ring starting at `start` still has its `n` tables in order.
bool ringIntact(const Value& start, int n) {
    Value node = start;
    double first = start.env()->find("id")->num();
    for (int i = 0; i < n; ++i) {
        Value* id = node.env()->find("id");
        if (!id || id->num() != static_cast<int>(first + i) % n) return false;
        node = *node.env()->find("next");
    }
    return node.obj == start.obj;
}

// Starts each test with no garbage left by others.
uint32_t liveTables() {
    collectCycles();
    return tableCount;
}

struct Shape {
    const char* name;
    uint32_t tables;
    std::function<void()> make; // builds the cycle and lets go of it
};

TEST(Collector, FreesEveryShapeOfCycle) {
    const Shape shapes[] = {
        {"a.self = a", 1,
         [] {
             Value a = table(0);
             a.env()->set("self", a);
         }},
        {"a pair", 2,
         [] {
             Value a = table(0), b = table(1);
             a.env()->set("other", b);
             b.env()->set("other", a);
         }},
        {"a parent with 4 children in an array part", 6,
         [] {
             Value parent = table(0), children = Value::newTable();
             parent.env()->set("children", children);
             for (int i = 0; i < 4; ++i) {
                 Value child = table(i);
                 child.env()->set("parent", parent);
                 children.env()->setIndex(i, child);
             }
             children.env()->set("length", Value::number(4));
         }},
        {"a ring of 10", 10, [] { ring(10); }},
        {"a ring of 200,000", 200000, [] { ring(200000); }},
        {"a table holding itself only through its array part", 1,
         [] {
             Value a = Value::newTable();
             a.env()->setIndex(0, a);
         }},
    };
    for (const Shape& shape : shapes) {
        uint32_t before = liveTables();
        shape.make();
        EXPECT_EQ(tableCount, before + shape.tables) << shape.name << ": freed without collecting";
        collectCycles();
        EXPECT_EQ(tableCount, before) << shape.name;
    }
}

TEST(Collector, KeepsCyclesHeldFromOutside) {
    struct Holder {
        const char* name;
        uint32_t ownTables; // tables the holder itself brings
        // Holds the given member of the ring; returns what lets go of it.
        std::function<std::function<void()>(const Value&)> hold;
    };
    const Holder holders[] = {
        {"a Value", 0,
         [](const Value& v) {
             auto held = std::make_shared<Value>(v);
             return [held] { *held = Value(); };
         }},
        {"a native's capture", 0,
         [](const Value& v) {
             auto native = std::make_shared<Value>(Value::native([v](Args) { return v; }));
             return [native] { *native = Value(); };
         }},
        {"a media value's table", 1,
         [](const Value& v) {
             auto media = std::make_shared<Value>(Value::media(ValueType::Image, "x.png"));
             media->env()->set("owner", v);
             return [media] { *media = Value(); };
         }},
        {"a scope", 0,
         [](const Value& v) {
             auto scope = std::make_shared<Scope>();
             scope->define("held", v);
             return [scope]() mutable { scope.reset(); };
         }},
        {"a native inside the cycle itself, which the collector cannot look into", 0,
         [](const Value& v) {
             v.env()->set("self", Value::native([v](Args) { return v; }));
             return [t = v.env()] {
                 Value taken;
                 t->remove("self", taken);
             };
         }},
    };
    for (const Holder& holder : holders) {
        uint32_t before = liveTables();
        std::function<void()> letGo;
        {
            std::vector<Value> nodes = ring(10);
            letGo = holder.hold(nodes[3]);
        }
        collectCycles();
        ASSERT_EQ(tableCount, before + 10 + holder.ownTables) << holder.name;
        // What the holder sees is whole: found again from a fresh table list walk.
        Value start;
        for (uint32_t i = 0; i < tableCount; ++i) {
            Value* id = allTables[i]->find("id");
            Value* next = allTables[i]->find("next");
            if (id && next && id->num() == 3 && next->is(ValueType::Table)) {
                start = Value::table(allTables[i]);
                break;
            }
        }
        ASSERT_TRUE(start.is(ValueType::Table)) << holder.name;
        EXPECT_TRUE(ringIntact(start, 10)) << holder.name;
        start = Value();
        letGo();
        collectCycles();
        EXPECT_EQ(tableCount, before) << holder.name << ": not freed once let go";
    }
}

TEST(Collector, GarbageLetsGoOfLiveTables) {
    uint32_t before = liveTables();
    Value live = table(7);
    {
        Value a = table(0);
        a.env()->set("self", a);
        a.env()->set("live", live);
    }
    EXPECT_EQ(live.obj->refs, 2u);
    collectCycles();
    EXPECT_EQ(tableCount, before + 1);
    EXPECT_EQ(live.obj->refs, 1u);
    EXPECT_EQ(live.env()->find("id")->num(), 7);
}

} // namespace
