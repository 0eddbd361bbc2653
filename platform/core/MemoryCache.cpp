/*
 * Pairs a hash map, which finds entries by key, with a list of the same keys in order of use. Each
 * map entry stores the iterator of its list node, so a read or a store can move the key to the
 * front without a search. Public methods take the mutex, while eraseLocked and trimLocked expect
 * it to be held already. Whatever adds or removes an entry must keep the map, the list and
 * totalCost_ in step.
 */
#include "platform/core/MemoryCache.h"

#include <vector>

namespace core {

MemoryCache::MemoryCache(std::string name) : name_(std::move(name)) {}

MemoryCache::~MemoryCache() = default;

std::string MemoryCache::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void MemoryCache::setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

uint64_t MemoryCache::countLimit() const {
    std::lock_guard lock(mutex_);
    return countLimit_;
}

uint64_t MemoryCache::totalCostLimit() const {
    std::lock_guard lock(mutex_);
    return costLimit_;
}

uint64_t MemoryCache::count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

uint64_t MemoryCache::totalCost() const {
    std::lock_guard lock(mutex_);
    return totalCost_;
}

// Values leave the cache under the lock but are released after it (each
// `dropped` is declared before the lock): a value's destructor may use the cache.
void MemoryCache::setCountLimit(uint64_t limit) {
    Dropped dropped;
    std::lock_guard lock(mutex_);
    countLimit_ = limit;
    trimLocked(dropped);
}

void MemoryCache::setTotalCostLimit(uint64_t limit) {
    Dropped dropped;
    std::lock_guard lock(mutex_);
    costLimit_ = limit;
    trimLocked(dropped);
}

std::shared_ptr<const void> MemoryCache::objectForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // splice relinks the node in place, so the iterator stored in the entry stays valid.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.value;
}

void MemoryCache::setObject(std::string_view key, std::shared_ptr<const void> value, uint64_t cost) {
    // Handled before the lock is taken, because removeObjectForKey locks the same non-recursive
    // mutex.
    if (!value) {
        removeObjectForKey(key);
        return;
    }
    Dropped dropped;
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        dropped.push_back(std::move(it->second.value));
        // Only the old cost goes here; the shared line below adds the new one. Replacing cost 5 by
        // 8 at a total of 20 gives 15, then 23.
        totalCost_ -= it->second.cost;
        it->second.value = std::move(value);
        it->second.cost = cost;
        lru_.splice(lru_.begin(), lru_, it->second.lru);
    } else {
        std::string k(key);
        lru_.push_front(k);
        entries_.emplace(std::move(k), Entry{std::move(value), cost, lru_.begin()});
    }
    totalCost_ += cost;
    trimLocked(dropped);
}

void MemoryCache::removeObjectForKey(std::string_view key) {
    Dropped dropped;
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    eraseLocked(it, dropped);
}

void MemoryCache::removeAllObjects() {
    // Declared before the lock, so the swapped-out values are destroyed after it is released.
    Entries old;
    std::lock_guard lock(mutex_);
    old.swap(entries_);
    lru_.clear();
    totalCost_ = 0;
}

void MemoryCache::eraseLocked(Entries::iterator it, Dropped& dropped) {
    dropped.push_back(std::move(it->second.value));
    totalCost_ -= it->second.cost;
    // The list node goes first, since its iterator is stored in the map entry erased next.
    lru_.erase(it->second.lru);
    entries_.erase(it);
}

void MemoryCache::trimLocked(Dropped& dropped) {
    // With a count limit of 2, a cost limit of 10 and costs 4, 5, 6 from front to back, the 6 goes
    // and the loop stops at 2 entries and cost 9. Entries leave strictly by age, so one of cost 0
    // at the back goes even when only the cost limit is exceeded.
    while (!lru_.empty() && ((countLimit_ > 0 && entries_.size() > countLimit_) ||
                             (costLimit_ > 0 && totalCost_ > costLimit_))) {
        eraseLocked(entries_.find(lru_.back()), dropped);
    }
}

}  // namespace core
