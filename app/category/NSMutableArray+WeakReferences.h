#pragma once
// Lists that neither keep their elements alive nor compare them by value:
// the offline downloaders keep the views that watch their progress in such
// lists. An element that went away is skipped (and dropped on the next
// change), so a forgotten removal never reaches a freed object.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace WeakReferences {

template <typename T>
class WeakReferenceArray {
public:
    explicit WeakReferenceArray(size_t capacity = 0) { items_.reserve(capacity); }

    void addObject(const std::shared_ptr<T>& object) {
        if (!object) return;
        compact();
        items_.push_back(object);
    }
    // Removes every entry that is this very object (identity, not equality).
    void removeObject(const std::shared_ptr<T>& object) {
        items_.erase(std::remove_if(items_.begin(), items_.end(),
                                    [&](const std::weak_ptr<T>& w) {
                                        auto p = w.lock();
                                        return !p || p.get() == object.get();
                                    }),
                     items_.end());
    }
    void removeAllObjects() { items_.clear(); }
    bool containsObject(const std::shared_ptr<T>& object) const {
        return std::any_of(items_.begin(), items_.end(), [&](const std::weak_ptr<T>& w) {
            auto p = w.lock();
            return p && p.get() == object.get();
        });
    }
    // Number of elements still alive.
    size_t count() const {
        return size_t(std::count_if(items_.begin(), items_.end(), [](const std::weak_ptr<T>& w) { return !w.expired(); }));
    }
    // A strong snapshot of the live elements, in order, for iterating safely
    // while callbacks change the list.
    std::vector<std::shared_ptr<T>> allObjects() const {
        std::vector<std::shared_ptr<T>> out;
        out.reserve(items_.size());
        for (const auto& w : items_)
            if (auto p = w.lock()) out.push_back(std::move(p));
        return out;
    }

private:
    void compact() {
        items_.erase(std::remove_if(items_.begin(), items_.end(), [](const std::weak_ptr<T>& w) { return w.expired(); }),
                     items_.end());
    }
    std::vector<std::weak_ptr<T>> items_;
};

// `capacity` 0 means no limit; it is only a size hint.
template <typename T>
WeakReferenceArray<T> mutableArrayUsingWeakReferencesWithCapacity(size_t capacity) {
    return WeakReferenceArray<T>(capacity);
}
template <typename T>
WeakReferenceArray<T> mutableArrayUsingWeakReferences() {
    return WeakReferenceArray<T>(0);
}

}  // namespace WeakReferences
