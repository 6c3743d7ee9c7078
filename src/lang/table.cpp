#include "lang/value.h"

#include <cstdlib>
#include <cstring>
#include <deque>

namespace {

const std::string lengthKey = "length";

// A log longer than this (a stack that keeps growing and shrinking) is
// replayed into the map rather than kept.
constexpr size_t maxRuns = 1024;

// The index a key names when it is an index's own decimal text, else -1.
int64_t indexOf(const std::string& key) {
    size_t size = key.size();
    if (size == 0 || size > 18 || (key[0] == '0' && size > 1)) return -1;
    int64_t i = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return -1;
        i = i * 10 + (c - '0');
    }
    return i;
}

} // namespace

std::string indexKey(int64_t i) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324252627282930"
                                    "31323334353637383940414243444546474849505152535455565758596061"
                                    "62636465666768697071727374757677787980818283848586878889909192"
                                    "93949596979899";
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    uint64_t u = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    while (u >= 100) {
        const char* two = pairs + 2 * (u % 100);
        u /= 100;
        *--p = two[1];
        *--p = two[0];
    }
    if (u >= 10) {
        *--p = pairs[2 * u + 1];
        *--p = pairs[2 * u];
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (i < 0) *--p = '-';
    return std::string(p, static_cast<size_t>(end - p));
}

// Elements "0" to "n-1" in a deque, whose elements stay in place while it
// grows, as map entries do. The map beside it holds at most "length".
struct Environment::ArrayPart {
    std::deque<Value> items;
    // Appends (positive) and removals (negative) in runs, oldest first.
    std::vector<int32_t> runs;
    uint64_t steps = 0;
    // How many appends and removals came before "length" was stored.
    uint64_t lengthAt = UINT64_MAX;

    int64_t size() const { return static_cast<int64_t>(items.size()); }
    Value* at(int64_t i) { return i >= 0 && i < size() ? &items[static_cast<size_t>(i)] : nullptr; }
    bool canLog(int32_t step) const {
        if (runs.empty()) return true;
        int32_t last = runs.back();
        bool sameWay = (last > 0) == (step > 0) && std::abs(last) < INT32_MAX;
        return sameWay || runs.size() < maxRuns;
    }
    void log(int32_t step) {
        ++steps;
        if (!runs.empty() && (runs.back() > 0) == (step > 0) && std::abs(runs.back()) < INT32_MAX)
            runs.back() += step;
        else
            runs.push_back(step);
    }
};

Environment::Environment() {
    if (tableCount == tableCapacity) growTableList();
    gcIndex = tableCount;
    allTables[tableCount++] = this;
}

Environment::~Environment() {
    freeSlots();
    Environment* last = allTables[--tableCount];
    allTables[gcIndex] = last;
    last->gcIndex = gcIndex;
}

namespace {

// An object's value array: room for a power of two of values, from pools
// up to kMaxNames of them.
uint32_t roomFor(uint32_t count) {
    uint32_t room = 2;
    while (room < count)
        room *= 2;
    return room;
}

template <size_t Size> Value* pooledSlots() {
    return static_cast<Value*>(FixedPool<Size * sizeof(Value)>::get());
}

Value* allocateSlots(uint32_t room) {
    if constexpr (PoolAllocator<Value>::pooled) {
        static_assert(Shape::kMaxNames <= 32);
        switch (room) {
        case 2: return pooledSlots<2>();
        case 4: return pooledSlots<4>();
        case 8: return pooledSlots<8>();
        case 16: return pooledSlots<16>();
        case 32: return pooledSlots<32>();
        }
    }
    return static_cast<Value*>(::operator new(room * sizeof(Value)));
}

void freeSlotArray(Value* slots, uint32_t room) {
    if constexpr (PoolAllocator<Value>::pooled) {
        switch (room) {
        case 2: return FixedPool<2 * sizeof(Value)>::put(slots);
        case 4: return FixedPool<4 * sizeof(Value)>::put(slots);
        case 8: return FixedPool<8 * sizeof(Value)>::put(slots);
        case 16: return FixedPool<16 * sizeof(Value)>::put(slots);
        case 32: return FixedPool<32 * sizeof(Value)>::put(slots);
        }
    }
    ::operator delete(slots);
}

} // namespace

// Drops the object's values and its array; the shape is left as it is.
void Environment::freeSlots() const {
    if (!slots_) return;
    Value* slots = slots_;
    uint32_t count = shape_ ? shape_->size() : 0;
    uint32_t room = capacity_;
    slots_ = nullptr;
    capacity_ = 0;
    for (uint32_t i = 0; i < count; ++i)
        slots[i].~Value();
    freeSlotArray(slots, room);
}

Environment::Entries& Environment::map() const {
    if (!map_) map_ = std::make_unique<Entries>();
    return *map_;
}

void Environment::eachHeldTable(void (*visit)(Environment*, void*), void* context) const {
    if (shape_) {
        for (uint32_t i = 0, n = shape_->size(); i < n; ++i)
            if (slots_[i].type == ValueType::Table)
                visit(static_cast<Environment*>(slots_[i].obj), context);
    }
    if (map_) {
        for (auto& entry : *map_)
            if (entry.second.type == ValueType::Table)
                visit(static_cast<Environment*>(entry.second.obj), context);
    }
    if (array_) {
        for (const Value& v : array_->items)
            if (v.type == ValueType::Table) visit(static_cast<Environment*>(v.obj), context);
    }
}

void Environment::dropEntries() {
    // Moved out first: releasing an entry may free other objects, and this
    // table must look empty while that happens.
    std::unique_ptr<Entries> dropped = std::move(map_);
    std::unique_ptr<ArrayPart> part = std::move(array_);
    if (shape_) {
        Shape* shape = shape_;
        Value* slots = slots_;
        uint32_t room = capacity_;
        shape_ = nullptr;
        slots_ = nullptr;
        capacity_ = 0;
        for (uint32_t i = 0, n = shape->size(); i < n; ++i)
            Value::adopt(slots[i].take());
        freeSlotArray(slots, room);
    }
}

Value* Environment::findElsewhere(const std::string& key) {
    if (array_ && isIndexKey(key)) [[unlikely]]
        return array_->at(indexOf(key));
    if (!map_) return nullptr;
    auto it = map_->find(key);
    return it == map_->end() ? nullptr : &it->second;
}

Value* Environment::findIndex(int64_t i) {
    if (array_) return array_->at(i);
    // An object holds no index keys but negative ones, which are names.
    if (shape_ && i >= 0) return nullptr;
    return find(indexKey(i));
}

// Stores element `i` in the array part, starting one for a new table,
// when that keeps it an array; false otherwise, leaving `v` as it was.
bool Environment::storeIndex(int64_t i, Value& v) {
    if (fresh_) {
        if (i != 0) return false;
        array_ = std::make_unique<ArrayPart>();
        fresh_ = false;
    }
    if (!array_) return false;
    ArrayPart& part = *array_;
    if (i >= 0 && i < part.size()) {
        part.items[static_cast<size_t>(i)] = std::move(v);
        return true;
    }
    if (i != part.size() || !part.canLog(1)) return false;
    part.items.push_back(std::move(v));
    part.log(1);
    return true;
}

// Adds a name to an object, or to a table that has had nothing stored
// yet; false when the table is something else or a shape limit is met.
bool Environment::addToShape(const HashedKey& key, Value& v) {
    if (!shape_ && !fresh_) return false;
    // Index keys and "length" take the array part's way; `length` after
    // names is just another name.
    if (isIndexKey(*key.text) || (fresh_ && *key.text == lengthKey)) return false;
    Shape* next = (shape_ ? shape_ : Shape::empty())->with(key);
    if (!next) return false;
    uint32_t count = next->size() - 1;
    if (count == capacity_) {
        uint32_t room = roomFor(count + 1);
        Value* grown = allocateSlots(room);
        if (count) std::memcpy(static_cast<void*>(grown), slots_, count * sizeof(Value));
        if (slots_) freeSlotArray(slots_, capacity_);
        slots_ = grown;
        capacity_ = room;
    }
    new (slots_ + count) Value(std::move(v));
    shape_ = next;
    fresh_ = false;
    if (key.text->size() == 9 && *key.text == "__setters") hasSetters = true;
    return true;
}

void Environment::set(const std::string& key, Value v) {
    if (shape_ || fresh_) {
        if (Value* slot = find(key)) {
            *slot = std::move(v);
            return;
        }
        if (addToShape(HashedKey(key), v)) return;
    }
    setInMap(key, std::move(v));
}

void Environment::setInMap(const std::string& key, Value v) {
    if (shape_) spillShape();
    if (fresh_ || array_) [[unlikely]] {
        int64_t i = indexOf(key);
        if (i >= 0 && storeIndex(i, v)) return;
        if (i < 0 && key == lengthKey) {
            if (fresh_) {
                array_ = std::make_unique<ArrayPart>();
                fresh_ = false;
            }
            auto [it, added] = map().try_emplace(key);
            if (added) array_->lengthAt = array_->steps;
            it->second = std::move(v);
            return;
        }
        if (array_) spill();
        fresh_ = false;
    }
    if (key.size() == 9 && key == "__setters") hasSetters = true;
    map()[key] = std::move(v);
}

void Environment::fillShaped(Shape* shape, Value* values) {
    uint32_t count = shape->size();
    uint32_t room = roomFor(count);
    slots_ = allocateSlots(room);
    capacity_ = room;
    for (uint32_t i = 0; i < count; ++i)
        new (slots_ + i) Value(std::move(values[i]));
    shape_ = shape;
    fresh_ = false;
}

void Environment::setIndex(int64_t i, Value v) {
    if ((fresh_ || array_) && storeIndex(i, v)) return;
    set(indexKey(i), std::move(v));
}

Value& Environment::operator[](const std::string& key) {
    if (Value* v = find(key)) return *v;
    set(key, Value());
    return *find(key);
}

// Takes the last element out of the array part, when `i` is the last.
bool Environment::popLast(int64_t i, Value& taken) {
    if (i < 0 || i != array_->size() - 1 || !array_->canLog(-1)) return false;
    taken = std::move(array_->items.back());
    array_->items.pop_back();
    array_->log(-1);
    ++indexErasures;
    return true;
}

bool Environment::removeIndex(int64_t i, Value& taken) {
    if (array_ && popLast(i, taken)) return true;
    return remove(indexKey(i), taken);
}

bool Environment::remove(const std::string& key, Value& taken) {
    if (!find(key)) return false; // nothing to take out, nothing changes
    if (shape_) spillShape();
    if (array_) {
        int64_t i = indexOf(key);
        if (i >= 0 && popLast(i, taken)) return true;
        spill();
    }
    auto it = map_->find(key);
    taken = std::move(it->second);
    ++(isIndexKey(key) ? indexErasures : erasures);
    map_->erase(it);
    return true;
}

// Moves an object's values into the map, inserted in the order their names
// came, which leaves the map as it would be had they always been there.
void Environment::spillShape() const {
    Shape* shape = shape_;
    Entries& entries = map();
    for (uint32_t i = 0, n = shape->size(); i < n; ++i)
        entries[shape->name(i)] = std::move(slots_[i]);
    freeSlots();
    shape_ = nullptr;
    ++erasures; // the values moved
}

// Replays the log into a new map: the same inserts and erases in the same
// order leave the map exactly as it would be had the table never had an
// array part. "length" moves over as it is, so places remembered for it
// stay valid; the elements move, so places remembered for them do not.
void Environment::spill() const {
    std::unique_ptr<ArrayPart> part = std::move(array_);
    Entries rebuilt;
    auto length = map().extract(lengthKey);
    uint64_t step = 0;
    int64_t size = 0;
    auto storeLengthIfDue = [&] {
        if (length && step == part->lengthAt) rebuilt.insert(std::move(length));
    };
    for (int32_t run : part->runs) {
        for (int32_t n = std::abs(run); n > 0; --n, ++step) {
            storeLengthIfDue();
            if (run > 0)
                rebuilt[indexKey(size++)];
            else
                rebuilt.erase(indexKey(--size));
        }
    }
    storeLengthIfDue();
    for (int64_t i = 0; i < size; ++i)
        rebuilt.find(indexKey(i))->second = std::move(part->items[static_cast<size_t>(i)]);
    map_->swap(rebuilt);
    ++indexErasures;
}

Environment::EntryList Environment::entries() const {
    EntryList list;
    if (shape_) {
        const std::vector<uint32_t>& order = shape_->mapOrder();
        list.first_.shape_ = list.last_.shape_ = shape_;
        list.first_.slots_ = list.last_.slots_ = slots_;
        list.first_.order_ = order.data();
        list.last_.order_ = order.data() + order.size();
        return list;
    }
    if (array_) spill();
    static const Entries none;
    const Entries& entries = map_ ? *map_ : none;
    list.first_.it_ = entries.begin();
    list.last_.it_ = entries.end();
    return list;
}
