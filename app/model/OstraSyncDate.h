#pragma once
// A date of an item's sync state: OstraSyncModel::lastModified and syncDate.
// It reads, compares and converts as the std::optional<core::Date> it stands
// for, held in 8 bytes (core::CompactOptionalDate): optional() and the
// conversion give a copy.
// A write that may make an item pending again (lastModified changed, a
// syncDate cleared or moved back) is counted (pendingChangeCount), so a walk
// over tens of thousands of items (the trip's first pending point) can
// remember how far it found them uploaded until such a write happens.
// Writes marking an item uploaded (a first or later syncDate) are not counted.
// Any thread; the count is atomic.
#include <compare>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/CompactOptionalDate.h"
#include "platform/core/Date.h"

enum class OstraSyncDateRole { LastModified, SyncDate };

// Writes so far that may have made an item pending again.
uint64_t pendingChangeCount();
void countPendingChange();

template <OstraSyncDateRole Role>
class OstraSyncDate {
public:
    using Value = std::optional<core::Date>;

    OstraSyncDate() = default;
    OstraSyncDate(std::nullopt_t) {}
    OstraSyncDate(const Value& value) : value_(value) {}
    OstraSyncDate(core::Date value) : value_(value) {}
    OstraSyncDate(const OstraSyncDate&) = default;

    OstraSyncDate& operator=(const OstraSyncDate& other) { return assign(other.value_.optional()); }
    OstraSyncDate& operator=(const Value& value) { return assign(value); }
    OstraSyncDate& operator=(core::Date value) { return assign(Value(value)); }
    OstraSyncDate& operator=(std::nullopt_t) { return assign(Value()); }
    void reset() { assign(Value()); }

    operator Value() const { return value_.optional(); }
    Value optional() const { return value_.optional(); }
    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return value_.has_value(); }
    core::Date operator*() const { return *value_; }
    core::CompactOptionalDate::Arrow operator->() const { return value_.operator->(); }
    core::Date value() const { return value_.value(); }
    core::Date value_or(core::Date fallback) const { return value_.value_or(fallback); }

    friend bool operator==(const OstraSyncDate& a, const OstraSyncDate& b) { return a.value_ == b.value_; }
    friend bool operator==(const OstraSyncDate& a, const Value& b) { return a.value_ == b; }
    friend bool operator==(const OstraSyncDate& a, const core::Date& b) { return a.value_ == b; }
    friend bool operator==(const OstraSyncDate& a, std::nullopt_t) { return !a.value_; }
    friend bool operator==(const OstraSyncDate& a, const core::CompactOptionalDate& b) { return a.value_ == b; }
    friend auto operator<=>(const OstraSyncDate& a, const OstraSyncDate& b) { return a.value_ <=> b.value_; }
    friend auto operator<=>(const OstraSyncDate& a, const Value& b) { return a.value_ <=> b; }
    friend auto operator<=>(const OstraSyncDate& a, const core::Date& b) { return a.value_ <=> b; }
    friend auto operator<=>(const OstraSyncDate& a, const core::CompactOptionalDate& b) { return a.value_ <=> b; }

private:
    OstraSyncDate& assign(const Value& value) {
        if constexpr (Role == OstraSyncDateRole::LastModified) {
            if (value != value_) countPendingChange();
        } else {
            if (!value || (value_.has_value() && *value < *value_)) countPendingChange();
        }
        value_ = value;
        return *this;
    }

    core::CompactOptionalDate value_;
};

// The two roles compare with each other as their dates do.
inline bool operator==(const OstraSyncDate<OstraSyncDateRole::LastModified>& a,
                       const OstraSyncDate<OstraSyncDateRole::SyncDate>& b) {
    return a.optional() == b.optional();
}
inline auto operator<=>(const OstraSyncDate<OstraSyncDateRole::LastModified>& a,
                        const OstraSyncDate<OstraSyncDateRole::SyncDate>& b) {
    return a.optional() <=> b.optional();
}
