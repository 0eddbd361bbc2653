#pragma once
// A vector kept on the heap: the size of one pointer, and no allocation
// while it never held anything. For the rarely filled lists of objects the
// app makes by the ten thousand (a trip's points), where std::vector would
// keep three pointers in every object. Reads and writes like std::vector
// (copies are deep; it converts to a const std::vector<T>&). Not
// thread-safe beyond what std::vector is.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace core {

template <typename T>
class HeapVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    HeapVector() = default;
    HeapVector(const std::vector<T>& items) { assign(items); }
    HeapVector(std::vector<T>&& items) { assign(std::move(items)); }
    HeapVector(std::initializer_list<T> items) { assign(std::vector<T>(items)); }
    HeapVector(const HeapVector& other) { assign(other.items()); }
    HeapVector(HeapVector&&) noexcept = default;
    HeapVector& operator=(const HeapVector& other) {
        if (this != &other) assign(other.items());
        return *this;
    }
    HeapVector& operator=(HeapVector&&) noexcept = default;
    HeapVector& operator=(const std::vector<T>& items) {
        assign(items);
        return *this;
    }
    HeapVector& operator=(std::vector<T>&& items) {
        assign(std::move(items));
        return *this;
    }

    // The items; an empty vector while none were ever added.
    const std::vector<T>& items() const { return items_ ? *items_ : none(); }
    operator const std::vector<T>&() const { return items(); }

    size_type size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return !items_ || items_->empty(); }
    const T& operator[](size_type i) const { return (*items_)[i]; }
    T& operator[](size_type i) { return (*items_)[i]; }
    const T& at(size_type i) const { return items().at(i); }
    const T& front() const { return items_->front(); }
    const T& back() const { return items_->back(); }
    T& front() { return items_->front(); }
    T& back() { return items_->back(); }

    const_iterator begin() const { return items().begin(); }
    const_iterator end() const { return items().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin() { return items_ ? items_->begin() : iterator(); }
    iterator end() { return items_ ? items_->end() : iterator(); }

    void push_back(const T& item) { made().push_back(item); }
    void push_back(T&& item) { made().push_back(std::move(item)); }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        return made().emplace_back(std::forward<Args>(args)...);
    }
    iterator insert(const_iterator pos, T item) {
        const auto at = pos - cbegin();
        auto& list = made();
        return list.insert(list.begin() + at, std::move(item));
    }
    iterator erase(const_iterator pos) { return items_->erase(pos); }
    iterator erase(const_iterator first, const_iterator last) {
        if (first == last) return items_ ? items_->begin() + (first - cbegin()) : iterator();
        return items_->erase(first, last);
    }
    void pop_back() { items_->pop_back(); }
    void clear() { items_.reset(); }

    friend bool operator==(const HeapVector& a, const HeapVector& b) { return a.items() == b.items(); }
    friend bool operator==(const HeapVector& a, const std::vector<T>& b) { return a.items() == b; }

private:
    static const std::vector<T>& none() {
        static const std::vector<T> none;
        return none;
    }
    std::vector<T>& made() {
        if (!items_) items_ = std::make_unique<std::vector<T>>();
        return *items_;
    }
    void assign(std::vector<T> items) {
        if (items.empty())
            items_.reset();
        else
            items_ = std::make_unique<std::vector<T>>(std::move(items));
    }

    std::unique_ptr<std::vector<T>> items_;
};

}  // namespace core
