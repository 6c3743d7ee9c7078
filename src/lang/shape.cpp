#include "lang/shape.h"
#include "lang/value.h"

namespace {
size_t shapeCount = 1;
}

Shape* Shape::empty() {
    static Shape* root = new Shape;
    return root;
}

Shape* Shape::with(const HashedKey& key) {
    auto it = children_.find(key);
    if (it != children_.end()) return it->second;
    if (names_.size() >= kMaxNames || shapeCount >= kMaxShapes) return nullptr;
    auto* child = new Shape;
    ++shapeCount;
    child->own_ = *key.text;
    child->names_.reserve(names_.size() + 1);
    child->names_ = names_;
    child->names_.push_back({key.hash, &child->own_});
    children_.emplace(child->own_, child);
    return child;
}

const std::vector<uint32_t>& Shape::mapOrder() const {
    if (mapOrder_.size() == names_.size()) return mapOrder_;
    // The same inserts into the same kind of map give the same order.
    Environment::Entries map;
    for (auto& n : names_)
        map[*n.text];
    for (auto& entry : map)
        mapOrder_.push_back(static_cast<uint32_t>(slotOf(entry.first)));
    return mapOrder_;
}
