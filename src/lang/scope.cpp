/*
 * Holds the global scope and the one Bindings instance, with the out-of-line parts of Scope and
 * Bindings: root definitions reach the cells, and chain switches set the cells aside and repoint
 * their globals.
 */
#include "lang/scope.h"

std::shared_ptr<Scope> globalEnv;

KRIN_CONSTINIT BindingsHolder theBindings;

std::vector<Symbol> Bindings::ownNames(uint32_t mark) const {
    std::vector<Symbol> names;
    for (size_t i = mark; i < savedCount_; ++i) {
        Symbol s = saved_[i].sym;
        // Saved entries from the mark on belong to the innermost scope or to deeper ones still
        // open; the owner check keeps only the innermost's.
        if (cells_[s].owner == depth_) names.push_back(s);
    }
    return names;
}

void Scope::define(Symbol s, Value v) {
    if (s >= count) {
        slots.resize(s + 1);
        count = s + 1;
    }
    Slot& slot = slots[s];
    slot.value = std::move(v);
    if (!slot.defined) {
        slot.defined = true;
        // Only the current root's new slots reach the cells; another root's slots are picked up by
        // refreshGlobals when it becomes the root.
        if (bindings().root() == this) bindings().noteGlobal(s, &slot.value);
    }
}

// Chains switch rarely (modules, data files), so the cells' pointers into
// the root are found afresh each time.
void Bindings::refreshGlobals() {
    for (size_t s = 0; s < cells_.size(); ++s)
        cells_[s].global = root_ ? root_->find(static_cast<Symbol>(s)) : nullptr;
}

Bindings::Chain Bindings::switchTo(Scope* newRoot) {
    Chain old{std::move(cells_), root_, base_};
    cells_.assign(old.cells.size(), Cell{});
    base_ = depth_;
    setRoot(newRoot);
    return old;
}

void Bindings::restore(Chain&& c) {
    size_t n = std::max(cells_.size(), c.cells.size());
    cells_ = std::move(c.cells);
    cells_.resize(n);
    base_ = c.base;
    setRoot(c.root);
}
