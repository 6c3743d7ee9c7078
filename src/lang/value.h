#pragma once
#include "lang/collector.h"
#include "lang/keys.h"
#include "lang/object.h"
#include "lang/pool.h"
#include "lang/shape.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class Node;
struct Environment;
struct Value;

// The kinds a script can see. Kinds without a heap part come first and
// the vector kinds last, so both tests are one comparison.
enum class ValueType : uint8_t {
    Null,
    Number,
    Boolean,
    String,
    Table,
    Native,
    Function,
    Image,
    Audio,
    Video,
    Vector2,
    Vector3,
    CFrame,
};

// Natives get the evaluated arguments in call order and return one Value.
using Args = std::span<Value>;
using NativeFunction = std::function<Value(Args)>;

struct StringObj : Obj {
    std::string text;
    explicit StringObj(std::string t) : text(std::move(t)) {}
};

// The most arguments a native's way on numbers takes.
constexpr uint32_t kMaxNumericArity = 8;

using NumberFn = double (*)(const double*);
// A native's way on numbers: called with `arity` numbers, it gives the number
// `fn` works out from them (or, when `truth`, whether that is not 0), and
// such calls make no Values.
struct NumberWay {
    NumberFn fn = nullptr;
    uint32_t arity = 0;
    bool truth = false;
};

struct NativeObj : Obj {
    NativeFunction fn;
    // Set when `fn` holds a plain function, which can then be called directly.
    Value (*plain)(Args) = nullptr;
    NumberWay onNumbers; // none for most natives
    explicit NativeObj(NativeFunction f) : fn(std::move(f)) {
        if (auto* p = fn.target<Value (*)(Args)>()) plain = *p;
    }
    Value call(Args args);
};

// One per `def` in the source: every function Value made from that
// declaration points here, so "the same declaration" is pointer equality.
struct FunctionObj : Obj {
    std::vector<uint32_t> params;              // interned names
    uint32_t name = 0;                         // for the call trace
    const struct SourceFile* source = nullptr; // the file it was declared in
    std::vector<std::shared_ptr<Node>> body;
    // The body ends in `return`: its value expression, if any.
    bool endsInReturn = false;
    Node* returnTail = nullptr;
    // The body's statements but the last, each with the parts of an
    // `if c { return v }` guard when it is one.
    struct Step {
        Node* node;
        Node* guard = nullptr;      // c
        Node* guardValue = nullptr; // v, if any
    };
    std::vector<Step> steps;
};

struct VectorObj : Obj {
    double x = 0, y = 0, z = 0;
};

struct MediaObj : Obj {
    std::string path;
    Environment* table; // owned
    explicit MediaObj(std::string p);
    ~MediaObj() override;
};

// The bits of a Value outside any Value: it carries the reference the
// Value held, so it must go back into exactly one Value.
struct RawValue {
    ValueType type;
    uint32_t len;
    double n;
};

// A small tagged value: 16 bytes, heap parts shared by reference count.
// The type and length are written together as one 8-byte word, and the
// payload as another: a value read back whole soon after it was written
// (passed in registers, moved as raw bits) then comes straight from the
// pending store instead of waiting for the stores of its parts.
struct Value {
    ValueType type;
    // A string Value sees the first `len` bytes of its StringObj: appending
    // to the newest string of a buffer extends the buffer in place, so a
    // loop of `s = s + x` is linear. Older Values keep seeing their prefix.
    mutable uint32_t len;
    union {
        double n;
        bool b;
        mutable Obj* obj;
    };

    Value() : n(0) { setHead(0); }
    Value(const Value& o) {
        copyBits(o);
        if (holdsObj()) retain(obj);
    }
    Value(Value&& o) noexcept {
        copyBits(o);
        o.setHead(0);
    }
    Value& operator=(const Value& o) {
        if (o.holdsObj()) retain(o.obj);
        drop();
        copyBits(o);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            drop();
            copyBits(o);
            o.setHead(0);
        }
        return *this;
    }
    ~Value() { drop(); }

    // Hands the bits and the reference over, leaving null behind.
    RawValue take() {
        RawValue r;
        copyHead(&r, this);
        r.n = n;
        setHead(0);
        return r;
    }
    static Value adopt(RawValue r) {
        Value v;
        copyHead(&v, &r);
        v.n = r.n;
        return v;
    }

    static Value number(double d) {
        Value v;
        v.setHead(headOf(ValueType::Number, 0));
        v.n = d;
        return v;
    }
    // The type and length as the word they are stored as.
    static uint64_t headOf(ValueType t, uint32_t length) {
        return static_cast<uint64_t>(t) | static_cast<uint64_t>(length) << 32;
    }
    void setHead(uint64_t head) { std::memcpy(static_cast<void*>(this), &head, 8); }
    // Copies the type-and-length word of a Value or RawValue as one word.
    static void copyHead(void* to, const void* from) { std::memcpy(to, from, 8); }
    static Value boolean(bool x) {
        Value v;
        v.setHead(headOf(ValueType::Boolean, 0));
        uint64_t payload = x; // `b` is the payload's first byte
        std::memcpy(static_cast<void*>(&v.n), &payload, 8);
        return v;
    }
    static Value string(std::string s) {
        size_t size = s.size();
        Value v = fromObj(ValueType::String, new StringObj(std::move(s)));
        v.len = size < UINT32_MAX ? static_cast<uint32_t>(size) : UINT32_MAX;
        return v;
    }
    // This string followed by `tail`, in place when this is the newest
    // string of its buffer.
    Value append(const std::string& tail) const;
    static Value table(Environment* t);
    static Value newTable();
    static Value native(NativeFunction f) {
        return fromObj(ValueType::Native, new NativeObj(std::move(f)));
    }
    static Value function(FunctionObj* f) { return fromObj(ValueType::Function, f); }
    static Value vector2(double x, double y) { return vec(ValueType::Vector2, x, y, 0); }
    static Value vector3(double x, double y, double z) { return vec(ValueType::Vector3, x, y, z); }
    static Value cframe(double x, double y, double z) { return vec(ValueType::CFrame, x, y, z); }
    static Value media(ValueType kind, std::string path) {
        return fromObj(kind, new MediaObj(std::move(path)));
    }
    static Value fromObj(ValueType t, Obj* o) {
        Value v;
        v.setHead(headOf(t, 0));
        v.obj = o;
        retain(o);
        return v;
    }

    bool is(ValueType t) const { return type == t; }
    bool isNull() const { return type == ValueType::Null; }
    bool holdsObj() const { return type >= ValueType::String; }
    bool isVector() const { return type >= ValueType::Vector2; }
    bool isMedia() const {
        return type == ValueType::Image || type == ValueType::Audio || type == ValueType::Video;
    }

    // Field reads that give every kind the defaults of a fat record: a
    // string's number is 0, a number's text is empty, and so on.
    double num() const { return type == ValueType::Number ? n : 0.0; }
    bool flag() const { return type == ValueType::Boolean && b; }
    const std::string& text() const;
    double x() const { return isVector() ? static_cast<VectorObj*>(obj)->x : 0.0; }
    double y() const { return isVector() ? static_cast<VectorObj*>(obj)->y : 0.0; }
    double z() const { return isVector() ? static_cast<VectorObj*>(obj)->z : 0.0; }
    // The table of a table, or the property table of a media value.
    Environment* env() const;
    NativeObj* nativeObj() const { return static_cast<NativeObj*>(obj); }
    FunctionObj* functionObj() const { return static_cast<FunctionObj*>(obj); }

    bool truthy() const {
        return (type == ValueType::Boolean && b) || (type == ValueType::Number && n != 0);
    }

  private:
    static Value vec(ValueType t, double x, double y, double z) {
        auto* o = new VectorObj;
        o->x = x;
        o->y = y;
        o->z = z;
        return fromObj(t, o);
    }
    void drop() {
        if (holdsObj()) release(obj);
    }
    // Word by word, as the parts were written.
    void copyBits(const Value& o) {
        copyHead(this, &o);
        n = o.n;
    }
};
static_assert(std::endian::native == std::endian::little, "Value::headOf puts the type first");

// Copies a value's bits as its two words, which is how they were written: a
// 16-byte read of them would wait for both stores to finish first.
inline void copyWords(void* to, const void* from) {
    uint64_t head, payload;
    std::memcpy(&head, from, 8);
    std::memcpy(&payload, static_cast<const char*>(from) + 8, 8);
#if defined(__x86_64__) && defined(__GNUC__)
    asm("" : "+r"(head)); // keeps the compiler from joining the reads again
#endif
    std::memcpy(to, &head, 8);
    std::memcpy(static_cast<char*>(to) + 8, &payload, 8);
}

// The decimal text of an array index, the key it is stored under.
std::string indexKey(int64_t i);

// A table. Entries live in a standard hash map, so tables list their
// entries in that map's own order, never sorted.
//
// Two other forms hold the same entries until something they cannot hold
// happens, and then hand them to the map exactly as it would have held
// them all along:
// - An object (named entries only, none ever removed) keeps its values in
//   an array in the order the names came, under a shared shape (shape.h).
// - A table filled only by appending and removing its last index (and a
//   "length") keeps those elements in a plain array part, with a log of
//   the appends and removals, replayed into the map when needed.
struct Environment : Obj {
    // The collector's copy of the count (collector.cpp). First, so that it
    // fills the padding at the end of Obj.
    uint32_t gcRefs = 0;
    using Entries = std::unordered_map<std::string, Value, KeyHash, KeyEqual,
                                       PoolAllocator<std::pair<const std::string, Value>>>;
    // Map entries stay where they are until erased, so a lookup site may
    // keep a pointer to one while the table's serial and erase count are
    // unchanged. Keys that start with a digit (array indexes) are counted
    // apart, so popping an array leaves the remembered place of its
    // "length" valid. An object's values move as it grows: sites remember
    // their slot by shape instead.
    const uint64_t serial = nextSerial();
    mutable uint32_t erasures = 0;
    mutable uint32_t indexErasures = 0;
    uint32_t gcIndex; // the table's place in allTables
    static bool isIndexKey(const std::string& key) {
        return !key.empty() && key[0] >= '0' && key[0] <= '9';
    }
    uint32_t erasuresOf(bool indexKey) const { return indexKey ? indexErasures : erasures; }
    bool hasSetters = false; // a "__setters" entry was ever written

    Environment();
    ~Environment() override;

    Value* find(const std::string& key) {
        if (shape_) return slotFor(shape_->slotOf(key));
        return findElsewhere(key);
    }
    Value* find(const HashedKey& key) {
        if (shape_) return slotFor(shape_->slotOf(key));
        return findElsewhere(*key.text);
    }
    Value* findIndex(int64_t i);
    void set(const std::string& key, Value v);
    void setIndex(int64_t i, Value v);
    // The entry under `key`, made null when missing.
    Value& operator[](const std::string& key);
    // Takes the entry out, handing its value over; false when there is none.
    bool remove(const std::string& key, Value& taken);
    bool removeIndex(int64_t i, Value& taken);

    // The object's shape, or null when the entries are elsewhere.
    Shape* shape() const { return shape_; }
    Value* slots() const { return slots_; }
    // Fills a table that has had nothing stored yet as an object of
    // `shape`, taking values[i] for slot i.
    void fillShaped(Shape* shape, Value* values);

    // The entries as (key, value) pairs, in the map's order.
    class EntryList;
    EntryList entries() const;

    // Calls `visit` with each table an entry holds, once per entry, without
    // changing anything.
    void eachHeldTable(void (*visit)(Environment*, void*), void* context) const;
    // Drops every entry at once: how the collector breaks a cycle.
    void dropEntries();

  private:
    struct ArrayPart;
    Value* slotFor(int slot) const { return slot < 0 ? nullptr : slots_ + slot; }
    Value* findElsewhere(const std::string& key);
    bool addToShape(const HashedKey& key, Value& v);
    void setInMap(const std::string& key, Value v);
    Entries& map() const;
    bool storeIndex(int64_t i, Value& v);
    bool popLast(int64_t i, Value& taken);
    void spill() const;
    void spillShape() const;
    void freeSlots() const;
    static uint64_t nextSerial() {
        static uint64_t counter = 0;
        return ++counter;
    }

    mutable Shape* shape_ = nullptr;
    mutable Value* slots_ = nullptr;
    mutable uint32_t capacity_ = 0;
    bool fresh_ = true; // nothing was ever stored
    mutable std::unique_ptr<Entries> map_;
    mutable std::unique_ptr<ArrayPart> array_;
};

class Environment::EntryList {
  public:
    using Pair = std::pair<const std::string&, const Value&>;
    class iterator {
      public:
        Pair operator*() const {
            if (order_) return {shape_->name(*order_), slots_[*order_]};
            return {it_->first, it_->second};
        }
        iterator& operator++() {
            if (order_)
                ++order_;
            else
                ++it_;
            return *this;
        }
        bool operator!=(const iterator& o) const { return order_ != o.order_ || it_ != o.it_; }

      private:
        friend class EntryList;
        friend struct Environment;
        const Shape* shape_ = nullptr;
        const Value* slots_ = nullptr;
        const uint32_t* order_ = nullptr;
        Entries::const_iterator it_{};
    };
    iterator begin() const { return first_; }
    iterator end() const { return last_; }

  private:
    friend struct Environment;
    iterator first_, last_;
};

// Remembers where a property lookup found its entry in the last few
// tables it saw: by shape for objects, by table for the rest. A site such
// as `e.x` in a loop over many objects made alike sees one shape; over
// many other tables, each table under its own serial; tables made one
// after another get neighbouring serials and so different ways.
class PropertyCache {
  public:
    template <class Key> [[gnu::always_inline]] Value* find(Environment* t, const Key& key) {
        // The shape or table seen last first: most sites only ever see one.
        if (t->shape() == shape_) return t->slots() + shapeSlot_;
        if (t->serial == serial_ && t->erasuresOf(index_) == erasures_) return slot_;
        return findOther(t, key);
    }

    // The caller erased some other entry of `t`: the remembered one is still
    // where it was.
    void keep(Environment* t) {
        Way& w = ways_[t->serial & (kWays - 1)];
        if (t->serial == w.serial) w.erasures = t->erasuresOf(w.index);
        if (t->serial == serial_) erasures_ = t->erasuresOf(index_);
    }

  private:
    static constexpr unsigned kWays = 8, kShapeWays = 4;
    struct Way {
        uint64_t serial = 0;
        Value* slot = nullptr;
        uint32_t erasures = 0;
        bool index = false;
    };
    struct ShapeWay {
        Shape* shape = nullptr;
        uint32_t slot = 0;
    };
    static const std::string& text(const std::string& key) { return key; }
    static const std::string& text(const HashedKey& key) { return *key.text; }
    // Never a table's shape: a fresh site matches nothing.
    static Shape* none() { return reinterpret_cast<Shape*>(alignof(Shape)); }

    template <class Key> [[gnu::noinline]] Value* findOther(Environment* t, const Key& key) {
        if (Shape* shape = t->shape()) {
            for (ShapeWay& w : shapeWays_) {
                if (w.shape == shape) {
                    shape_ = shape;
                    shapeSlot_ = w.slot;
                    return t->slots() + w.slot;
                }
            }
            int slot = shape->slotOf(key);
            if (slot < 0) return nullptr;
            // The oldest way goes.
            for (unsigned i = kShapeWays - 1; i > 0; --i)
                shapeWays_[i] = shapeWays_[i - 1];
            shapeWays_[0] = {shape, static_cast<uint32_t>(slot)};
            shape_ = shape;
            shapeSlot_ = static_cast<uint32_t>(slot);
            return t->slots() + slot;
        }
        Way& w = ways_[t->serial & (kWays - 1)];
        if (t->serial != w.serial || t->erasuresOf(w.index) != w.erasures) {
            Value* v = t->find(key);
            if (!v) return nullptr;
            w.index = Environment::isIndexKey(text(key));
            w.serial = t->serial;
            w.erasures = t->erasuresOf(w.index);
            w.slot = v;
        }
        serial_ = w.serial;
        erasures_ = w.erasures;
        index_ = w.index;
        slot_ = w.slot;
        return slot_;
    }

    Shape* shape_ = none();
    uint32_t shapeSlot_ = 0;
    uint64_t serial_ = 0;
    uint32_t erasures_ = 0;
    bool index_ = false;
    Value* slot_ = nullptr;
    ShapeWay shapeWays_[kShapeWays];
    Way ways_[kWays];
};

inline Value NativeObj::call(Args args) {
    return plain ? plain(args) : fn(args);
}

inline Value Value::table(Environment* t) {
    return fromObj(ValueType::Table, t);
}
inline Value Value::newTable() {
    return table(new Environment);
}

inline Environment* Value::env() const {
    if (type == ValueType::Table) return static_cast<Environment*>(obj);
    if (isMedia()) return static_cast<MediaObj*>(obj)->table;
    return nullptr;
}

const char* typeName(ValueType t);
// Six significant digits, as a default-formatted stream writes a double.
std::string numberText(double d);
std::string valueToString(const Value& v, int depth = 0);
bool valuesEqual(const Value& a, const Value& b);
// Truncation toward zero to 32 bits; NaN and out-of-range give INT32_MIN.
inline int32_t intView(double d) {
#ifdef __SSE2__
    return _mm_cvttsd_si32(_mm_set_sd(d)); // the instruction gives INT32_MIN itself
#else
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
#endif
}
inline int32_t intView(const Value& v) {
    return intView(v.num());
}
