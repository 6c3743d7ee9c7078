// Cycle collection by trial deletion.
//
// Reference counts free everything except tables that hold each other, so
// every table sits on one list and, now and then, the collector looks for
// groups of tables that nothing else holds:
//
// 1. Each table's count is copied, and every reference one table's entry
//    holds to another table is taken off the copy. What is left counts the
//    references from outside the tables: variables, the save stack of
//    shadowed bindings, arguments, C++ locals of the evaluator and the
//    natives, captures of bound natives (the window table), media values,
//    anything. Only references the collector walks are taken off, so
//    whatever it cannot see keeps its table alive.
// 2. Tables with references left are reachable, and so is every table they
//    hold, directly or not.
// 3. The rest is garbage. Each garbage table is held once more while all of
//    them drop their entries, which breaks the cycles without any table
//    being freed in the middle; letting go of them then frees them.
//
// Live tables are only read, never changed (no array part is spilled), so
// nothing a script sees (entry order, keys, printing) depends on when a
// collection runs. It runs at a call or loop pass, where every table the
// evaluator is using is held by a counted reference, once the number of
// tables has grown by as many as were live after the last collection (and
// by at least 10,000): its cost stays in proportion to the tables that
// stayed. Tables freed by their counts do not bring it nearer, so programs
// without cycles rarely pay for it.
#include "lang/collector.h"
#include "lang/value.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr uint32_t minimumGrowth = 10000;
// Marks a table found reachable; real counts never get near it.
constexpr uint32_t reached = UINT32_MAX;

bool collecting = false;
// Kept from run to run: freeing a large block makes glibc merge all its
// small free blocks, which costs more than the collection itself.
std::vector<Environment*> pending, garbage;

void subtractHeld(Environment* held, void*) {
    if (held->gcRefs != 0) --held->gcRefs;
}

void markHeld(Environment* held, void* context) {
    if (held->gcRefs == reached) return;
    held->gcRefs = reached;
    static_cast<std::vector<Environment*>*>(context)->push_back(held);
}

} // namespace

// Never freed: tables are freed during static destruction too.
void growTableList() {
    uint32_t capacity = tableCapacity ? tableCapacity * 2 : 1024;
    if (capacity <= tableCapacity) throw std::bad_alloc();
    void* grown = std::realloc(allTables, capacity * sizeof(Environment*));
    if (!grown) throw std::bad_alloc();
    allTables = static_cast<Environment**>(grown);
    tableCapacity = capacity;
}

void collectCycles() {
    if (collecting) return;
    struct Running {
        Running() { collecting = true; }
        ~Running() { collecting = false; }
    } running;
    pending.clear(); // a run that ran out of memory may have left some
    garbage.clear();

    // A table no count holds is in a C++ local being built: outside.
    uint32_t tables = tableCount;
    for (uint32_t i = 0; i < tables; ++i) {
        Environment* t = allTables[i];
        t->gcRefs = t->refs != 0 ? t->refs : 1;
    }
    for (uint32_t i = 0; i < tables; ++i)
        allTables[i]->eachHeldTable(subtractHeld, nullptr);

    for (uint32_t i = 0; i < tables; ++i) {
        Environment* t = allTables[i];
        if (t->gcRefs == 0 || t->gcRefs == reached) continue;
        t->gcRefs = reached;
        pending.push_back(t);
        while (!pending.empty()) {
            Environment* next = pending.back();
            pending.pop_back();
            next->eachHeldTable(markHeld, &pending);
        }
    }

    for (uint32_t i = 0; i < tables; ++i)
        if (allTables[i]->gcRefs == 0) garbage.push_back(allTables[i]);
    // The list is not walked from here on: freeing tables moves others in it.
    for (Environment* t : garbage)
        retain(t);
    for (Environment* t : garbage)
        t->dropEntries();
    for (Environment* t : garbage)
        release(t);
    garbage.clear();

    uint32_t live = tableCount;
    collectAt = live + std::max(minimumGrowth, live);
    if (collectAt < live) collectAt = UINT32_MAX;
}
