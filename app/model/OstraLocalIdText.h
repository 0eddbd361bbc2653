#pragma once
// A waypoint's local id text, held in 16 bytes. The ids the app makes read
// "<trip>-<process>-<16 hex digits>-<number below 1000>" (see
// OstraSyncModel::nextId): everything up to the hex digits is the same for
// every point a process makes for one trip, so that head is shared between
// them (core::SharedText) and the rest is kept as two numbers. Any other
// text (older ids, ids written by hand) is kept whole. A trip holds one per
// point, by the ten thousand: the whole text would cost some 100 bytes each.
//
// It reads and compares like the std::string it stands for: str() and the
// conversion give the text, == compares texts, empty() and size() are the
// text's. The form is decided by the text alone, so equal texts are held
// alike and compare without being rebuilt.
//
// Threads: as core::SharedText (copies may be read on any thread; one value
// is not written from two threads at once).
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/SharedText.h"

class OstraLocalIdText {
public:
    OstraLocalIdText() noexcept = default;
    OstraLocalIdText(std::string_view text) { assign(text); }
    OstraLocalIdText(const std::string& text) { assign(text); }
    OstraLocalIdText(const char* text) { assign(text ? std::string_view(text) : std::string_view()); }

    OstraLocalIdText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    OstraLocalIdText& operator=(const std::string& text) { return *this = std::string_view(text); }
    OstraLocalIdText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
    OstraLocalIdText& operator+=(std::string_view text) { return *this = *this + text; }

    // The text.
    std::string str() const;
    operator std::string() const { return str(); }
    // The text, in `scratch` unless it is kept whole (then a view of it);
    // valid until `scratch` or this value changes. For hot loops.
    std::string_view view(std::string& scratch) const;
    // Appends the text to `out`.
    void appendTo(std::string& out) const;

    bool empty() const noexcept { return tail_ == 0 && !head_; }
    size_t size() const noexcept;
    void clear() noexcept {
        head_.reset();
        tail_ = 0;
    }
    // Whether the text is held as a shared head and two numbers (tests, measures).
    bool isCompact() const noexcept { return tail_ != 0; }
    // The form it is held in, the head's text and the numbers: equal texts,
    // and only they, give equal forms (digests read it without building the text).
    std::pair<std::string_view, uint64_t> heldForm() const noexcept {
        return {head_ ? std::string_view(*head_) : std::string_view(), tail_};
    }

    friend bool operator==(const OstraLocalIdText& a, const OstraLocalIdText& b) noexcept {
        return a.tail_ == b.tail_ && a.head_ == b.head_;
    }
    friend bool operator==(const OstraLocalIdText& a, std::string_view b);
    friend bool operator==(const OstraLocalIdText& a, const std::string& b) { return a == std::string_view(b); }
    friend bool operator==(const OstraLocalIdText& a, const char* b) { return a == std::string_view(b); }

    friend std::string operator+(const OstraLocalIdText& a, std::string_view b);
    friend std::string operator+(const OstraLocalIdText& a, const std::string& b) { return a + std::string_view(b); }
    friend std::string operator+(const OstraLocalIdText& a, const char* b) { return a + std::string_view(b); }
    friend std::string operator+(std::string_view a, const OstraLocalIdText& b);
    friend std::string operator+(const std::string& a, const OstraLocalIdText& b) { return std::string_view(a) + b; }
    friend std::string operator+(const char* a, const OstraLocalIdText& b) { return std::string_view(a) + b; }

    // The text in quotes (test messages, logs).
    friend std::ostream& operator<<(std::ostream& out, const OstraLocalIdText& id);

private:
    void assign(std::string_view text);
    // The compact form's text after the head ("<16 hex>-<number>"), written into `out`.
    static constexpr size_t kTailRoom = 24;
    std::string_view tailText(char (&out)[kTailRoom]) const;

    // The whole text (tail_ 0; none for the empty text), or the head before the hex digits.
    core::SharedText head_;
    // 0, or bit 63 set, the hex digits' value in bits 10-62 and the number in bits 0-9.
    uint64_t tail_ = 0;
};
