#pragma once
// The cycle collector: frees tables that only hold each other. See
// collector.cpp for how it decides what is garbage.
#include <cstdint>

struct Environment;

// Every live table, in no order; each table knows its own place.
inline Environment** allTables = nullptr;
inline uint32_t tableCount = 0;
inline uint32_t tableCapacity = 0;
// Makes room for more tables in the list.
void growTableList();

// The number of tables past which the next collection runs: tables freed by
// their counts never bring it nearer, only tables that stay (live or in cycles).
inline uint32_t collectAt = 10000;

// Frees every table that nothing outside the tables can reach.
void collectCycles();

// Called where the evaluator holds every table it uses through a counted
// reference: at each call and loop pass.
inline void collectCyclesIfDue() {
    if (tableCount > collectAt) [[unlikely]]
        collectCycles();
}
