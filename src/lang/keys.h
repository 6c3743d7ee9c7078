#pragma once
#include <cstddef>
#include <functional>
#include <string>

// A property name with its hash worked out once, where the property is
// parsed: a lookup with it skips hashing and compares text only on the
// entry whose hash matches.
struct HashedKey {
    const std::string* text;
    size_t hash;
    explicit HashedKey(const std::string& s) : text(&s), hash(std::hash<std::string>{}(s)) {}
};

// The table map's hash and equality: std::hash of the text, so entries
// land in the buckets (and so the order) they always did, and a HashedKey
// can be looked up without making a string.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(const std::string& s) const { return std::hash<std::string>{}(s); }
    size_t operator()(const HashedKey& k) const { return k.hash; }
};
struct KeyEqual {
    using is_transparent = void;
    bool operator()(const std::string& a, const std::string& b) const { return same(a, b); }
    bool operator()(const HashedKey& a, const std::string& b) const { return same(*a.text, b); }
    bool operator()(const std::string& a, const HashedKey& b) const { return same(a, *b.text); }
    // Property names are short: comparing them here beats a call to memcmp.
    static bool same(const std::string& a, const std::string& b) {
        size_t n = a.size();
        if (n != b.size()) return false;
        const char *p = a.data(), *q = b.data();
        if (n > 16) return a == b;
        for (size_t i = 0; i < n; ++i)
            if (p[i] != q[i]) return false;
        return true;
    }
};
#ifdef __GLIBCXX__
// libstdc++ keeps each entry's hash beside it for a hash it thinks slow, as
// it did for std::hash<std::string>: compared before the text, and kept
// the same so that the map behaves exactly as before.
template <> struct std::__is_fast_hash<KeyHash> : std::false_type {};
#endif
