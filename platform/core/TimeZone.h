#pragma once
// A named time zone from the zone database (ICU's): offsets from GMT at any
// instant, daylight saving included. A cheap, immutable value that can be
// shared across threads; "no zone" is std::optional<TimeZone>.
//
// The system zone comes from the host (TZ, /etc/localtime) unless the runner
// or a test sets it; the default zone is the system zone unless set. Both
// settings are process state and are forgotten by core::resetProcessState().
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Date.h"

namespace core {

class TimeZone {
public:
    // A zone by its database name ("Asia/Shanghai", "UTC", "GMT+8");
    // nullopt for an empty or unknown name.
    static std::optional<TimeZone> timeZoneWithName(std::string_view name);
    // A fixed offset, named like "GMT+0800"; nullopt beyond ±18 hours.
    static std::optional<TimeZone> timeZoneForSecondsFromGMT(int seconds);
    static TimeZone utc();  // named "UTC"

    static TimeZone systemTimeZone();
    // Runner and tests: replace the host's zone (nullopt goes back to the host's).
    static void setSystemTimeZone(std::optional<TimeZone> zone);
    // The zone dates are shown in unless a caller names one.
    static TimeZone defaultTimeZone();
    static void setDefaultTimeZone(std::optional<TimeZone> zone);
    // Same as the default zone (there is no separate "follow changes" zone here).
    static TimeZone localTimeZone() { return defaultTimeZone(); }
    static std::vector<std::string> knownTimeZoneNames();

    const std::string& name() const;
    // Offset from GMT in seconds at `date` (daylight saving included).
    int secondsFromGMT(Date date) const;
    int secondsFromGMT() const { return secondsFromGMT(Date::now()); }
    // Short English name at `date`: "EDT", "EST", "GMT+8", "GMT+2", "UTC".
    std::string abbreviation(Date date) const;
    std::string abbreviation() const { return abbreviation(Date::now()); }
    bool isDaylightSavingTimeForDate(Date date) const;
    double daylightSavingTimeOffsetForDate(Date date) const;  // seconds, 0 outside DST
    // The first change of offset after `date`; nullopt for zones without any.
    std::optional<Date> nextDaylightSavingTimeTransitionAfterDate(Date date) const;
    // "America/New_York (EDT) offset -14400" for now.
    std::string description() const;
    std::string descriptionAtDate(Date date) const;

    // Same name means same zone.
    bool operator==(const TimeZone& other) const { return name() == other.name(); }

private:
    struct Impl;  // the ICU zone, in DateIcu.h
    explicit TimeZone(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    TimeZone() = default;  // no zone; only CompactOptionalTimeZone holds one
    std::shared_ptr<const Impl> impl_;
    friend struct TimeZoneIcu;
    friend class CompactOptionalTimeZone;
};

// std::optional<TimeZone> in the room of one TimeZone (no flag beside it):
// "no zone" is a zone without its ICU half. For objects the app makes by the
// ten thousand (a trip's points). Reads and writes like the optional.
class CompactOptionalTimeZone {
public:
    CompactOptionalTimeZone() = default;
    CompactOptionalTimeZone(std::nullopt_t) {}
    CompactOptionalTimeZone(const TimeZone& zone) : zone_(zone) {}
    CompactOptionalTimeZone(const std::optional<TimeZone>& zone) {
        if (zone) zone_ = *zone;
    }
    CompactOptionalTimeZone& operator=(std::nullopt_t) {
        reset();
        return *this;
    }

    bool has_value() const { return zone_.impl_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const TimeZone& operator*() const { return zone_; }
    const TimeZone* operator->() const { return &zone_; }
    const TimeZone& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return zone_;
    }
    TimeZone value_or(const TimeZone& fallback) const { return has_value() ? zone_ : fallback; }
    void reset() { zone_.impl_.reset(); }
    const TimeZone& emplace(const TimeZone& zone) { return zone_ = zone; }

    operator std::optional<TimeZone>() const { return has_value() ? std::optional<TimeZone>(zone_) : std::nullopt; }

    friend bool operator==(const CompactOptionalTimeZone& a, const CompactOptionalTimeZone& b) {
        if (a.has_value() != b.has_value()) return false;
        return !a.has_value() || a.zone_ == b.zone_;
    }
    friend bool operator==(const CompactOptionalTimeZone& a, const std::optional<TimeZone>& b) {
        return a == CompactOptionalTimeZone(b);
    }
    friend bool operator==(const CompactOptionalTimeZone& a, const TimeZone& b) {
        return a.has_value() && a.zone_ == b;
    }
    friend bool operator==(const CompactOptionalTimeZone& a, std::nullopt_t) { return !a.has_value(); }

private:
    TimeZone zone_;
};

}  // namespace core
