/*
 * Frees objects without nesting: a delete that triggers more destroy calls only queues them in a
 * static list, which the outermost call then drains.
 */
#include "lang/object.h"
#include "runner/error.h"

#include <new>
#include <vector>

void destroy(Obj* o) {
    static bool freeing = false;
    static std::vector<Obj*>* waiting = new std::vector<Obj*>;
    if (freeing) {
        // Called from destructors: running out of memory here must not throw.
        try {
            waiting->push_back(o);
        } catch (const std::bad_alloc&) {
            outOfMemory();
        }
        return;
    }
    freeing = true;
    delete o;
    // Each deletion may queue more objects, so loop until none remain.
    while (!waiting->empty()) {
        Obj* next = waiting->back();
        waiting->pop_back();
        delete next;
    }
    freeing = false;
}
