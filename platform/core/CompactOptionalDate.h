#pragma once
// An optional date in the size of one date (8 bytes instead of 16), for the
// dates of objects made by the ten thousand (a trip's points). It reads,
// compares and converts like std::optional<core::Date>; only the reference
// getters differ: the optional is made on demand, so optional() and the
// conversion give a copy. "No date" is one NaN bit pattern no arithmetic
// makes; every other value, other NaNs included, is kept as given.
#include <bit>
#include <compare>
#include <cstdint>
#include <optional>

#include "platform/core/Date.h"

namespace core {

class CompactOptionalDate {
public:
    using Value = std::optional<Date>;

    constexpr CompactOptionalDate() noexcept = default;
    constexpr CompactOptionalDate(std::nullopt_t) noexcept {}
    constexpr CompactOptionalDate(Date value) noexcept : bits_(std::bit_cast<uint64_t>(value.timeIntervalSince1970())) {}
    constexpr CompactOptionalDate(const Value& value) noexcept : CompactOptionalDate() {
        if (value) *this = CompactOptionalDate(*value);
    }

    constexpr bool has_value() const noexcept { return bits_ != kNone; }
    constexpr explicit operator bool() const noexcept { return has_value(); }
    // Undefined without a value, as with std::optional.
    Date operator*() const noexcept { return Date(std::bit_cast<double>(bits_)); }
    // Calls through -> on the date held; undefined without one.
    struct Arrow {
        Date date;
        const Date* operator->() const noexcept { return &date; }
    };
    Arrow operator->() const noexcept { return Arrow{**this}; }
    Date value() const {
        if (!has_value()) throw std::bad_optional_access();
        return **this;
    }
    Date value_or(Date fallback) const noexcept { return has_value() ? **this : fallback; }
    void reset() noexcept { bits_ = kNone; }

    Value optional() const { return has_value() ? Value(**this) : std::nullopt; }
    operator Value() const { return optional(); }

    friend bool operator==(const CompactOptionalDate& a, const CompactOptionalDate& b) {
        return a.optional() == b.optional();
    }
    friend bool operator==(const CompactOptionalDate& a, const Value& b) { return a.optional() == b; }
    friend bool operator==(const CompactOptionalDate& a, const Date& b) { return a.optional() == b; }
    friend bool operator==(const CompactOptionalDate& a, std::nullopt_t) noexcept { return !a.has_value(); }
    friend auto operator<=>(const CompactOptionalDate& a, const CompactOptionalDate& b) {
        return a.optional() <=> b.optional();
    }
    friend auto operator<=>(const CompactOptionalDate& a, const Value& b) { return a.optional() <=> b; }
    friend auto operator<=>(const CompactOptionalDate& a, const Date& b) { return a.optional() <=> b; }

private:
    // A quiet NaN with a payload of its own.
    static constexpr uint64_t kNone = 0x7FF8'5EA1'0000'0001ULL;
    uint64_t bits_ = kNone;
};

}  // namespace core
