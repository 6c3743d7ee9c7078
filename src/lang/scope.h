#pragma once
#include "lang/symbols.h"
#include "lang/value.h"

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The root of a scope chain: the global scope, a module's own built-ins, or
// the parentless scope of a data file. Its variables are slots by symbol.
struct Scope {
    struct Slot {
        Value value;
        bool defined = false;
    };
    // Grown at the end only, so a slot never moves: the bindings keep
    // pointers to the slots of their root.
    std::deque<Slot> slots;
    uint32_t count = 0;

    Value* find(Symbol s) {
        if (s >= count || !slots[s].defined) return nullptr;
        return &slots[s].value;
    }
    void define(Symbol s, Value v);
    void define(const std::string& name, Value v) { define(intern(name), std::move(v)); }
    // Insert-if-missing, as `raylib`'s copies do: a missing name becomes null.
    Value& get(const std::string& name) {
        Symbol s = intern(name);
        if (!find(s)) define(s, Value());
        return slots[s].value;
    }
};

// Dynamic scoping by shallow binding. Call and `for` scopes nest like the
// call stack, so each name keeps one cell with its innermost local binding;
// entering a scope saves what it shadows and leaving restores it. A read is
// one array access however deep the chain. Names no local scope binds fall
// through to the chain's root.
// bindParams moves values as raw bits.
static_assert(sizeof(Value) == sizeof(RawValue) &&
              offsetof(Value, type) == offsetof(RawValue, type) &&
              offsetof(Value, len) == offsetof(RawValue, len) &&
              offsetof(Value, n) == offsetof(RawValue, n));

class Bindings {
    struct Cell {
        Value value;
        uint32_t owner = 0;      // depth of the scope that binds it; 0: none
        Value* global = nullptr; // the root's slot for the name, if it has one
    };
    // What a local binding shadowed, to put back when its scope ends.
    struct Saved {
        Symbol sym;
        uint32_t owner;
        RawValue value;
    };

  public:
    Scope* root() const { return root_; }
    void setRoot(Scope* r) {
        root_ = r;
        refreshGlobals();
    }

    // Every symbol has a cell: interning a name grows the cells.
    [[gnu::always_inline]] Value* lookup(Symbol s) {
        Cell& c = cells_[s];
        if (c.owner) return &c.value;
        return c.global;
    }
    // Where a `var` of `s` would store without binding anything: the root's
    // slot at the chain's base depth when the name is already a global, or
    // the cell the innermost scope already binds (a `var` on a loop's
    // every pass).
    Value* declared(Symbol s) {
        Cell& c = cells_[s];
        if (depth_ == base_) return c.global;
        return c.owner == depth_ ? &c.value : nullptr;
    }
    // The root just defined `s` for the first time.
    void noteGlobal(Symbol s, Value* slot) {
        if (s < cells_.size()) cells_[s].global = slot;
    }
    // Out of line: a `var` statement on a recursion's path keeps its frame
    // small.
    [[gnu::noinline]] void define(Symbol s, Value&& v) {
        if (Value* slot = declared(s)) {
            replace(slot, std::move(v));
            return;
        }
        defineNew(s, std::move(v));
    }
    // Binds in the innermost local scope, taking over the raw value's reference.
    void bindRaw(Symbol s, const RawValue& v) {
        Cell& c = cells_[s];
        if (c.owner != depth_) {
            save(s, c);
            c.owner = depth_;
            // save() left null behind: nothing to drop.
            Value::copyHead(&c.value, &v);
            c.value.n = v.n;
            return;
        }
        c.value = Value::adopt(v);
    }
    // Binds in the innermost local scope.
    void bindLocal(Symbol s, Value&& v) { bindRaw(s, v.take()); }
    // Binds syms[i] to vals[i] for each i < n as bindRaw does; kept in
    // locals, since the byte stores into a value would make the compiler
    // reload every member on each pass.
    void bindParams(const Symbol* syms, const RawValue* vals, size_t n) {
        Cell* cells = cells_.data();
        const uint32_t depth = depth_;
        Saved* saved = saved_.data();
        uint32_t count = savedCount_;
        for (size_t i = 0; i < n; ++i) {
            Symbol s = syms[i];
            Cell& c = cells[s];
            const RawValue& v = vals[i];
            if (c.owner != depth) [[likely]] {
                if (count == savedCapacity_) [[unlikely]] {
                    savedCount_ = count;
                    growSaved();
                    saved = saved_.data();
                }
                Saved& top = saved[count++];
                top.sym = s;
                top.owner = c.owner;
                // Raw moves: the saved binding keeps the cell's reference,
                // the cell takes the argument's.
                copyWords(&top.value, &c.value);
                copyWords(&c.value, &v);
                c.owner = depth;
            } else {
                c.value = Value::adopt(v); // a name given twice
            }
        }
        savedCount_ = count;
    }
    void assign(Symbol s, Value v) {
        Cell& c = cells_[s];
        if (c.owner) {
            c.value = std::move(v);
        } else if (c.global) {
            *c.global = std::move(v);
        } else {
            define(s, std::move(v));
        }
    }
    // The same out of line and without a frame of its own: an assignment
    // statement may be on a recursion's path.
    [[gnu::noinline]] void assignOut(Symbol s, Value&& v) {
        if (Value* slot = lookup(s)) {
            replace(slot, std::move(v));
            return;
        }
        define(s, std::move(v));
    }
    // A number stored where a variable lives; the bits alone when the old
    // value holds no object.
    [[gnu::noinline]] void assignNumber(Symbol s, double d) {
        if (!putNumber(lookup(s), d)) assignOut(s, Value::number(d));
    }
    // Stores a number's bits alone in a slot, if there is one and it
    // holds no object.
    static bool putNumber(Value* slot, double d) {
        if (!slot || slot->holdsObj()) return false;
        slot->setHead(Value::headOf(ValueType::Number, 0));
        slot->n = d;
        return true;
    }

    // Scope entry and exit; depth 0 is the root.
    uint32_t enter() {
        ++depth_;
        return savedCount_;
    }
    void leave(uint32_t mark) {
        while (savedCount_ > mark) {
            Saved& top = saved_[--savedCount_];
            Cell& c = cells_[top.sym];
            c.value = Value::adopt(top.value);
            c.owner = top.owner;
        }
        --depth_;
    }

    void grow(uint32_t symbols) {
        if (symbols > cells_.size()) cells_.resize(symbols + symbols / 2);
    }
    void refreshGlobals();

    // Symbols bound by the innermost scope, in the order it defined them.
    std::vector<Symbol> ownNames(uint32_t mark) const;

    // Runs code in another chain (a module, a data file): the current locals
    // are hidden until it ends.
    struct Chain {
        std::vector<Cell> cells;
        Scope* root;
        uint32_t base;
    };
    Chain switchTo(Scope* newRoot);
    void restore(Chain&& c);

  private:
    Scope* root_ = nullptr;
    std::vector<Cell> cells_;
    // Entries past savedCount_ are stale bits that own nothing.
    std::vector<Saved> saved_;
    uint32_t savedCount_ = 0;
    uint32_t savedCapacity_ = 0; // saved_.size(), without a division
    uint32_t depth_ = 0;
    uint32_t base_ = 0; // depth at which the current chain starts

    // The new value goes in before the old one is let go, so that nothing
    // waits across the release.
    static void replace(Value* slot, Value&& v) {
        RawValue old{slot->type, slot->len, slot->n};
        RawValue now = v.take();
        std::memcpy(static_cast<void*>(slot), &now, sizeof(RawValue));
        Value::adopt(old);
    }
    // A `var` of a name its scope does not have yet.
    [[gnu::noinline]] void defineNew(Symbol s, Value&& v) {
        if (depth_ == base_)
            root_->define(s, std::move(v));
        else
            bindLocal(s, std::move(v));
    }
    // Out of line: it keeps the frames of the calls that bind small.
    [[gnu::noinline]] void growSaved() {
        saved_.resize(saved_.size() * 2 + 64);
        savedCapacity_ = static_cast<uint32_t>(saved_.size());
    }
    void save(Symbol s, Cell& c) {
        if (savedCount_ == savedCapacity_) [[unlikely]]
            growSaved();
        Saved& top = saved_[savedCount_++];
        top.sym = s;
        top.owner = c.owner;
        top.value = c.value.take();
    }
};

// emscripten 3.1's C++ library cannot build the bindings at compile time.
#ifdef __EMSCRIPTEN__
#define KRIN_CONSTINIT
#define KRIN_CONSTEXPR
#else
#define KRIN_CONSTINIT constinit
#define KRIN_CONSTEXPR constexpr
#endif
// Never destroyed: error() exits in the middle of a run.
union BindingsHolder {
    Bindings b;
    KRIN_CONSTEXPR BindingsHolder() : b() {}
    ~BindingsHolder() {}
};
extern KRIN_CONSTINIT BindingsHolder theBindings;
inline Bindings& bindings() {
    return theBindings.b;
}

// Enters a local scope for its lifetime, leaving it also when unwinding.
class LocalScope {
  public:
    LocalScope() : mark_(bindings().enter()) {}
    ~LocalScope() { bindings().leave(mark_); }
    LocalScope(const LocalScope&) = delete;
    LocalScope& operator=(const LocalScope&) = delete;
    uint32_t mark() const { return mark_; }

  private:
    uint32_t mark_;
};

// Switches to another chain for its lifetime.
class ChainSwitch {
  public:
    explicit ChainSwitch(Scope* root) : saved_(bindings().switchTo(root)) {}
    ~ChainSwitch() { bindings().restore(std::move(saved_)); }
    ChainSwitch(const ChainSwitch&) = delete;
    ChainSwitch& operator=(const ChainSwitch&) = delete;

  private:
    Bindings::Chain saved_;
};

// The main script's global scope.
extern std::shared_ptr<Scope> globalEnv;
