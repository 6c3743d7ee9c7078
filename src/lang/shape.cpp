/*
 * Builds the shape tree from one shared empty root: with reuses the child for a name or makes one
 * that shares its parent's names array when it can, and mapOrder is worked out once per shape.
 */
#include "lang/shape.h"
#include "lang/value.h"

namespace {
size_t shapeCount = 1;
}

Shape* Shape::empty() {
    static Shape* root = new Shape;
    return root;
}

Shape* Shape::child(const HashedKey& key) const {
    if (children_) {
        auto it = children_->find(key);
        return it == children_->end() ? nullptr : it->second;
    }
    for (Shape* c = firstChild_; c; c = c->sibling_)
        if ((*c->names_)[size_].hash == key.hash && KeyEqual::same(c->own_, *key.text)) return c;
    return nullptr;
}

Shape* Shape::with(const HashedKey& key) {
    if (Shape* known = child(key)) return known;
    if (size_ >= kMaxNames || shapeCount >= kMaxShapes) return nullptr;
    auto* c = new Shape;
    ++shapeCount;
    c->own_ = *key.text;
    // The first child carries the line on in the same array; the others
    // start one of their own.
    if (names_ && names_->size() == size_) {
        c->names_ = names_;
    } else {
        c->names_ = new std::vector<Name>;
        c->names_->reserve(size_ + 1);
        if (names_) c->names_->assign(names_->begin(), names_->begin() + size_);
    }
    c->names_->push_back({key.hash, &c->own_});
    c->size_ = size_ + 1;
    c->sibling_ = firstChild_;
    firstChild_ = c;
    // At the ninth child the whole list is copied into the map; later children go in one by one.
    if (++childCount_ > kListedChildren) {
        if (!children_) {
            children_ = std::make_unique<Children>();
            for (Shape* s = firstChild_; s; s = s->sibling_)
                children_->emplace(s->own_, s);
        } else {
            children_->emplace(c->own_, c);
        }
    }
    return c;
}

const std::vector<uint32_t>& Shape::mapOrder() const {
    if (mapOrder_.size() == size_) return mapOrder_;
    // The same inserts into the same kind of map give the same order.
    Environment::Entries map;
    for (uint32_t i = 0; i < size_; ++i)
        map[name(i)];
    for (auto& entry : map)
        mapOrder_.push_back(static_cast<uint32_t>(slotOf(entry.first)));
    return mapOrder_;
}
