#pragma once
// A small cache of the most recently used values by a 64-bit key: past its
// limit the value used longest ago goes. A value may be empty, so an
// absence (a missing tile, open sea) is remembered as well as a find. Not
// thread-safe: its owner's thread only.
#include <algorithm>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

namespace geo {

template <typename Value>
class RecentCache {
public:
    explicit RecentCache(size_t limit) : limit_(std::max<size_t>(limit, 1)) {}

    // The cached value, now the most recent; nullptr when the key is not cached.
    const Value* find(uint64_t key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, it->second);
        return &it->second->second;
    }
    void put(uint64_t key, Value value) {
        if (auto it = index_.find(key); it != index_.end()) entries_.erase(it->second);
        entries_.emplace_front(key, std::move(value));
        index_[key] = entries_.begin();
        trim();
    }
    // At least one.
    void setLimit(size_t limit) {
        limit_ = std::max<size_t>(limit, 1);
        trim();
    }

private:
    void trim() {
        while (entries_.size() > limit_) {
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
    }

    size_t limit_;
    std::list<std::pair<uint64_t, Value>> entries_;  // most recent first
    std::unordered_map<uint64_t, typename std::list<std::pair<uint64_t, Value>>::iterator> index_;
};

}  // namespace geo
