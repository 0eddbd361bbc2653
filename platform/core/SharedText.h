#pragma once
// An optional, immutable text the size of one pointer, whose copies share
// one buffer. For the text fields of objects the app makes by the ten
// thousand (a trip's points), where std::optional<std::string> keeps 40
// bytes in every object and a copy of each repeated value (a city, a
// country, the trip's name).
//
// It reads, compares and converts like std::optional<std::string>: has_value,
// *, ->, value, value_or, reset, emplace, assignment from a text, an
// optional text or std::nullopt. The text itself cannot be changed in place:
// assign a new one. The empty text needs no allocation, and a text made
// from the same characters as one of the last few made on the same thread
// shares that one's buffer.
//
// Threads: a value may be copied, read and dropped on any thread while
// other threads do the same with its copies; one value object is not
// written from two threads at once (as with std::string).
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace core {

class SharedText {
public:
    using value_type = std::string;

    SharedText() noexcept = default;
    SharedText(std::nullopt_t) noexcept {}
    SharedText(const char* text) : rep_(make(std::string_view(text))) {}
    SharedText(std::string_view text) : rep_(make(text)) {}
    SharedText(const std::string& text) : rep_(make(std::string_view(text))) {}
    SharedText(std::string&& text) : rep_(make(std::move(text))) {}
    SharedText(const std::optional<std::string>& text) : rep_(text ? make(std::string_view(*text)) : nullptr) {}
    SharedText(std::optional<std::string>&& text) : rep_(text ? make(std::move(*text)) : nullptr) {}
    SharedText(const SharedText& other) noexcept : rep_(other.rep_) { retain(rep_); }
    SharedText(SharedText&& other) noexcept : rep_(std::exchange(other.rep_, nullptr)) {}
    ~SharedText() { release(rep_); }

    // Every assignment goes through the constructors above.
    SharedText& operator=(SharedText other) noexcept {
        std::swap(rep_, other.rep_);
        return *this;
    }

    bool has_value() const noexcept { return rep_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }
    // Undefined without a value, as with std::optional.
    const std::string& operator*() const noexcept { return rep_->text; }
    const std::string* operator->() const noexcept { return &rep_->text; }
    const std::string& value() const {
        if (!rep_) throw std::bad_optional_access();
        return rep_->text;
    }
    template <typename U>
    std::string value_or(U&& fallback) const {
        return rep_ ? rep_->text : static_cast<std::string>(std::forward<U>(fallback));
    }
    void reset() noexcept { release(std::exchange(rep_, nullptr)); }
    template <typename... Args>
    const std::string& emplace(Args&&... args) {
        *this = SharedText(std::string(std::forward<Args>(args)...));
        return rep_->text;
    }

    // A copy as std::optional, for code that takes one.
    operator std::optional<std::string>() const { return rep_ ? std::optional<std::string>(rep_->text) : std::nullopt; }

    // Whether the two share one buffer (copies of each other, or texts the
    // sharing above found equal); equal texts need not.
    bool sharesBufferWith(const SharedText& other) const noexcept { return rep_ == other.rep_; }

    friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
        if (a.rep_ == b.rep_) return true;
        return a.rep_ && b.rep_ && a.rep_->text == b.rep_->text;
    }
    friend bool operator==(const SharedText& a, const std::optional<std::string>& b) noexcept {
        return a.rep_ ? b && a.rep_->text == *b : !b;
    }
    friend bool operator==(const SharedText& a, std::nullopt_t) noexcept { return !a.rep_; }
    friend bool operator==(const SharedText& a, std::string_view b) noexcept { return a.rep_ && a.rep_->text == b; }
    friend bool operator==(const SharedText& a, const std::string& b) noexcept { return a == std::string_view(b); }
    friend bool operator==(const SharedText& a, const char* b) noexcept { return a == std::string_view(b); }

    // The text in quotes, or nullopt (test messages, logs).
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text);

private:
    struct Rep {
        explicit Rep(std::string value) : text(std::move(value)) {}
        std::atomic<uint32_t> refs{1};
        const std::string text;
    };
    struct Recent;
    static Rep* make(std::string_view text);
    static Rep* make(std::string&& text);
    static void retain(Rep* rep) noexcept {
        if (rep) rep->refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(Rep* rep) noexcept {
        if (rep && rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep;
    }

    Rep* rep_ = nullptr;
};

}  // namespace core
