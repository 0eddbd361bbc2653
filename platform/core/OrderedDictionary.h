#pragma once
// A dictionary that keeps its keys in insertion order: read by key or by
// position, removable by key or by position, the position of a key, and a
// stable sort of the entries by a comparator on keys. Setting an existing
// key replaces its value in place (its position stays).
//
// Positions are size_t; a missing key's position is kNotFound. Lookups by key
// are logarithmic, removals and sorts linear (plus the sort). Not
// thread-safe: one owner at a time.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace core {

template <typename K, typename V>
class OrderedDictionary {
public:
    using Entry = std::pair<K, V>;
    // Strict "comes before" on keys, as for std::sort.
    using KeyComparator = std::function<bool(const K&, const K&)>;
    static constexpr size_t kNotFound = static_cast<size_t>(-1);

    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    // Adds the key at the end, or replaces the value of an existing key.
    // Returns the value as stored.
    V& setObject(V value, const K& key) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return entries_[it->second].second;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return entries_.back().second;
    }

    // The value of `key`, or nullptr.
    V* objectForKey(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* objectForKey(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool containsKey(const K& key) const { return index_.count(key) != 0; }

    // The entry at `position`; std::out_of_range past the end (callers
    // check count() first, as with any array).
    const K& keyAtIndex(size_t position) const { return at(position).first; }
    V& objectAtIndex(size_t position) { return at(position).second; }
    const V& objectAtIndex(size_t position) const { return at(position).second; }

    size_t indexOfKey(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? kNotFound : it->second;
    }

    // Removing a position past the end, or a missing key, changes nothing.
    void removeObjectAtIndex(size_t position) {
        if (position >= entries_.size()) return;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
        reindex();
    }
    void removeObjectForKey(const K& key) { removeObjectAtIndex(indexOfKey(key)); }
    void removeAllObjects() {
        entries_.clear();
        index_.clear();
    }

    // Reorders the entries by their keys; keys the comparator finds
    // equivalent keep their order.
    void sortUsingComparator(const KeyComparator& before) {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [&](const Entry& a, const Entry& b) { return before(a.first, b.first); });
        reindex();
    }

    std::vector<K> allKeys() const {
        std::vector<K> keys;
        keys.reserve(entries_.size());
        for (const auto& e : entries_) keys.push_back(e.first);
        return keys;
    }

    // Iteration in order over (key, value) pairs. Do not change keys.
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    Entry& at(size_t position) {
        if (position >= entries_.size()) throw std::out_of_range("OrderedDictionary position past the end");
        return entries_[position];
    }
    const Entry& at(size_t position) const {
        if (position >= entries_.size()) throw std::out_of_range("OrderedDictionary position past the end");
        return entries_[position];
    }
    void reindex() {
        index_.clear();
        for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }

    std::vector<Entry> entries_;
    std::map<K, size_t> index_;
};

}  // namespace core
