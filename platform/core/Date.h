#pragma once
// An instant in time: seconds since 1970-01-01 00:00:00 UTC, fractions kept.
// A plain value; "no date" is std::optional<Date>. now() reads the main
// loop's clock, so a test's virtual clock decides what "now" is.
#include <compare>
#include <string>

namespace core {

class Date {
public:
    constexpr Date() = default;  // 1970-01-01 00:00:00 UTC
    constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}

    static Date now();
    static constexpr Date dateWithTimeIntervalSince1970(double seconds) { return Date(seconds); }
    static Date dateWithTimeIntervalSinceNow(double seconds);
    // Far bounds usable as "never" and "always" (0001-01-01 and 4001-01-01 UTC).
    static constexpr Date distantPast() { return Date(-62135596800.0); }
    static constexpr Date distantFuture() { return Date(64092211200.0); }

    constexpr double timeIntervalSince1970() const { return seconds_; }
    // Positive when this date is later than `other`.
    constexpr double timeIntervalSinceDate(Date other) const { return seconds_ - other.seconds_; }
    double timeIntervalSinceNow() const;
    constexpr Date dateByAddingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }
    constexpr Date earlierDate(Date other) const { return other.seconds_ < seconds_ ? other : *this; }
    constexpr Date laterDate(Date other) const { return other.seconds_ > seconds_ ? other : *this; }

    // "2014-05-01 10:00:00 +0000": UTC, whole seconds (for logs and messages).
    std::string description() const;

    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

}  // namespace core
