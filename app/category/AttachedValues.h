#pragma once
// Values attached to objects we do not own (a block on a button, a text on
// a label), kept beside them in a side table. An entry goes away with its
// object: it is keyed by identity and dropped once the object has expired.
// Main thread only, like the views it serves. A table forgets everything
// when the process state is reset; keep one per use as a function-local static.
#include <map>
#include <memory>

#include "platform/core/Reset.h"

template <typename V>
class AttachedValues {
public:
    AttachedValues() { core::registerResetHook([this] { clear(); }); }
    AttachedValues(const AttachedValues&) = delete;
    AttachedValues& operator=(const AttachedValues&) = delete;

    void set(const std::shared_ptr<const void>& object, V value) {
        prune();
        entries_[object.get()] = Entry{object, std::move(value)};
    }
    // The value attached to `object`, or nullptr.
    V* get(const void* object) {
        auto it = entries_.find(object);
        if (it == entries_.end()) return nullptr;
        if (it->second.owner.expired()) {
            entries_.erase(it);
            return nullptr;
        }
        return &it->second.value;
    }
    void remove(const void* object) { entries_.erase(object); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::weak_ptr<const void> owner;
        V value;
    };
    void prune() {
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->second.owner.expired() ? entries_.erase(it) : std::next(it);
    }
    std::map<const void*, Entry> entries_;
};
