#pragma once
// A small list of callbacks with tokens to remove them, for values a caller
// observes (a map's tracking mode, a user location's fix). Removing a
// listener while the list is being told is safe: the removed one is not
// called afterwards. Main thread only, like everything that owns one.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace geo {

class ListenerToken {
public:
    ListenerToken() = default;
    explicit ListenerToken(uint64_t id) : id_(id) {}
    uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    bool operator==(const ListenerToken&) const = default;

private:
    uint64_t id_ = 0;
};

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerToken add(Listener listener) {
        ListenerToken token(++next_);
        entries_.push_back({token, std::move(listener)});
        return token;
    }
    // Unknown or empty tokens are ignored.
    void remove(ListenerToken token) {
        std::erase_if(entries_, [&](const Entry& e) { return e.token == token; });
    }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }

    // Calls every listener in the order they were added.
    void notify(Args... args) const {
        auto snapshot = entries_;
        for (const Entry& e : snapshot) {
            if (!contains(e.token)) continue;
            e.listener(args...);
        }
    }

private:
    struct Entry {
        ListenerToken token;
        Listener listener;
    };
    bool contains(ListenerToken token) const {
        for (const Entry& e : entries_)
            if (e.token == token) return true;
        return false;
    }
    std::vector<Entry> entries_;
    uint64_t next_ = 0;
};

}  // namespace geo
