#pragma once
// A small cache of the most recently used values by a 64-bit key: past its
// limits (a count, and a total cost such as bytes) the values used longest
// ago go. A value may be empty, so an absence (a missing tile, open sea) is
// remembered as well as a find. Not thread-safe: its owner's thread only.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <list>
#include <unordered_map>
#include <utility>

namespace geo {

template <typename Value>
class RecentCache {
public:
    explicit RecentCache(size_t limit, size_t costLimit = std::numeric_limits<size_t>::max())
        : limit_(std::max<size_t>(limit, 1)), costLimit_(costLimit) {}

    // The cached value, now the most recent; nullptr when the key is not cached.
    const Value* find(uint64_t key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, it->second);
        return &it->second->value;
    }
    // A value costing more than the whole cost limit is not kept.
    void put(uint64_t key, Value value, size_t cost = 0) {
        if (auto it = index_.find(key); it != index_.end()) {
            cost_ -= it->second->cost;
            entries_.erase(it->second);
            index_.erase(it);
        }
        if (cost > costLimit_) return;
        entries_.push_front(Entry{key, std::move(value), cost});
        index_[key] = entries_.begin();
        cost_ += cost;
        trim();
    }
    // At least one.
    void setLimit(size_t limit) {
        limit_ = std::max<size_t>(limit, 1);
        trim();
    }
    void setCostLimit(size_t costLimit) {
        costLimit_ = costLimit;
        trim();
    }
    size_t count() const { return entries_.size(); }
    size_t cost() const { return cost_; }

private:
    struct Entry {
        uint64_t key;
        Value value;
        size_t cost;
    };
    void trim() {
        while (!entries_.empty() && (entries_.size() > limit_ || cost_ > costLimit_)) {
            cost_ -= entries_.back().cost;
            index_.erase(entries_.back().key);
            entries_.pop_back();
        }
    }

    size_t limit_;
    size_t costLimit_;
    size_t cost_ = 0;
    std::list<Entry> entries_;  // most recent first
    std::unordered_map<uint64_t, typename std::list<Entry>::iterator> index_;
};

}  // namespace geo
