#pragma once
// Shapes: the names a table got, in the order it got them.
//
// Most tables are objects: a few named entries, set once when made and
// then only read and changed, never removed. Such a table keeps its values
// in a plain array in the order the names came, and points at the shape
// that lists those names. Tables that got the same names in the same order
// share one shape, so a property site that remembers (shape, slot) reads
// any of them with one comparison. Shapes form a tree: each adds one name
// to its parent's. They are never freed, and there are at most kMaxShapes.
//
// A table's listing order is that of the hash map it would otherwise have
// used; for a shape that is the order of a map made by inserting its names
// in turn, worked out once per shape (mapOrder).
#include "lang/keys.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class Shape {
  public:
    // Names past this many, or shapes past kMaxShapes, leave the table to
    // the hash map.
    static constexpr size_t kMaxNames = 32;
    static constexpr size_t kMaxShapes = 1 << 14;

    static Shape* empty();

    uint32_t size() const { return static_cast<uint32_t>(names_.size()); }
    const std::string& name(uint32_t slot) const { return *names_[slot].text; }

    // The slot of a name, or -1.
    int slotOf(const HashedKey& key) const {
        for (size_t i = 0, n = names_.size(); i < n; ++i)
            if (names_[i].hash == key.hash && KeyEqual::same(*names_[i].text, *key.text))
                return static_cast<int>(i);
        return -1;
    }
    int slotOf(const std::string& text) const {
        for (size_t i = 0, n = names_.size(); i < n; ++i)
            if (KeyEqual::same(*names_[i].text, text)) return static_cast<int>(i);
        return -1;
    }

    // This shape plus `key`, or null when that would pass a limit.
    Shape* with(const HashedKey& key);
    // The slots in the order a map of these names lists them.
    const std::vector<uint32_t>& mapOrder() const;

  private:
    struct Name {
        size_t hash;
        const std::string* text; // the adding shape's own
    };
    Shape() = default;

    std::string own_; // the name this shape added
    std::vector<Name> names_;
    std::unordered_map<std::string, Shape*, KeyHash, KeyEqual> children_;
    mutable std::vector<uint32_t> mapOrder_;
};
