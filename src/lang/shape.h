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
#include <memory>
#include <unordered_map>
#include <vector>

class Shape {
  public:
    // Names past this many, or shapes past kMaxShapes, leave the table to
    // the hash map.
    static constexpr size_t kMaxNames = 32;
    static constexpr size_t kMaxShapes = 1 << 14;

    static Shape* empty();

    uint32_t size() const { return size_; }
    const std::string& name(uint32_t slot) const { return *(*names_)[slot].text; }

    // The slot of a name, or -1.
    int slotOf(const HashedKey& key) const {
        const Name* names = names_ ? names_->data() : nullptr;
        for (uint32_t i = 0; i < size_; ++i)
            if (names[i].hash == key.hash && KeyEqual::same(*names[i].text, *key.text))
                return static_cast<int>(i);
        return -1;
    }
    int slotOf(const std::string& text) const {
        const Name* names = names_ ? names_->data() : nullptr;
        for (uint32_t i = 0; i < size_; ++i)
            if (KeyEqual::same(*names[i].text, text)) return static_cast<int>(i);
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
    using Children = std::unordered_map<std::string, Shape*, KeyHash, KeyEqual>;
    // Past this many children, a shape finds them through a map.
    static constexpr size_t kListedChildren = 8;
    Shape() = default;
    Shape* child(const HashedKey& key) const;

    std::string own_; // the name this shape added
    // The names of a line of shapes, each adding one to the last, live in
    // one array: a shape reads its first size_ entries.
    std::vector<Name>* names_ = nullptr;
    uint32_t size_ = 0;
    uint32_t childCount_ = 0;
    Shape* firstChild_ = nullptr;
    Shape* sibling_ = nullptr;
    std::unique_ptr<Children> children_;
    mutable std::vector<uint32_t> mapOrder_;
};
