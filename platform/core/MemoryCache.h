#pragma once
// A thread-safe key-value cache in memory, with a count limit and a total
// cost limit (0 = no limit). Each entry carries a cost given when it is
// stored; when either limit is exceeded, the least recently used entries
// (stored or read longest ago) go first until both hold again. An entry whose
// cost alone exceeds the cost limit does not stay.
//
// MemoryCache keeps untyped shared values; TypedMemoryCache<T> is the same
// cache for one value type. Every method may be called from any thread;
// values are shared, never copied.
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {

class MemoryCache {
public:
    explicit MemoryCache(std::string name = {});
    virtual ~MemoryCache();
    MemoryCache(const MemoryCache&) = delete;
    MemoryCache& operator=(const MemoryCache&) = delete;

    std::string name() const;
    void setName(std::string name);

    uint64_t countLimit() const;
    void setCountLimit(uint64_t limit);  // trims at once
    uint64_t totalCostLimit() const;
    void setTotalCostLimit(uint64_t limit);  // trims at once

    // The value under `key`, now the most recently used; nullptr when none.
    std::shared_ptr<const void> objectForKey(std::string_view key);
    // Stores (or replaces) the value with its cost, then trims. A null value
    // removes the key.
    void setObject(std::string_view key, std::shared_ptr<const void> value, uint64_t cost = 0);
    void removeObjectForKey(std::string_view key);
    void removeAllObjects();

    uint64_t count() const;
    uint64_t totalCost() const;

private:
    struct Entry {
        std::shared_ptr<const void> value;
        uint64_t cost = 0;
        std::list<std::string>::iterator lru;
    };
    // Looked up by string_view without making a string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;
    using Dropped = std::vector<std::shared_ptr<const void>>;
    void trimLocked(Dropped& dropped);
    void eraseLocked(Entries::iterator it, Dropped& dropped);

    mutable std::mutex mutex_;
    std::string name_;
    uint64_t countLimit_ = 0;
    uint64_t costLimit_ = 0;
    uint64_t totalCost_ = 0;
    Entries entries_;
    std::list<std::string> lru_;  // front: most recently used
};

template <typename T>
class TypedMemoryCache : public MemoryCache {
public:
    using MemoryCache::MemoryCache;
    std::shared_ptr<const T> objectForKey(std::string_view key) {
        return std::static_pointer_cast<const T>(MemoryCache::objectForKey(key));
    }
    void setObject(std::string_view key, std::shared_ptr<const T> value, uint64_t cost = 0) {
        MemoryCache::setObject(key, std::move(value), cost);
    }
};

}  // namespace core
