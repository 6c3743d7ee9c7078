#pragma once
// The cycle collector: frees tables that only hold each other. See
// collector.cpp for how it decides what is garbage.
#include <cstdint>

struct Environment;

// Every live table, newest first, linked through the tables themselves.
inline Environment* allTables = nullptr;
// Tables that may still be made before the next collection: making one
// counts down and freeing one counts up, so tables freed by their counts
// never bring a collection nearer; only tables that stay (live or in cycles) do.
inline int64_t tableBudget = 10000;

// Frees every table that nothing outside the tables can reach.
void collectCycles();

// Called where the evaluator holds every table it uses through a counted
// reference: at each call and loop pass.
inline void collectCyclesIfDue() {
    if (tableBudget < 0) [[unlikely]]
        collectCycles();
}
