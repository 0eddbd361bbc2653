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
    // This zone's process-wide copy, made on first use and never freed: one
    // per name and rules, so zones equal in both share it. Thread-safe;
    // after the first call for a zone, one atomic read.
    const TimeZone& interned() const;
    std::shared_ptr<const Impl> impl_;
    friend struct TimeZoneIcu;
    friend class CompactOptionalTimeZone;
};

// std::optional<TimeZone> in one pointer: to the zone's interned copy (see
// TimeZone::interned), or null for "no zone". For objects the app makes by
// the ten thousand (a trip's points), which hold a few zones between them.
// Reads and writes like the optional; a zone read from it, or the reference
// emplace answers, stays valid for the life of the process. Zones kept are
// never freed: as many as the distinct names and rules the process meets
// (a few hundred named ones, plus fixed offsets).
class CompactOptionalTimeZone {
public:
    CompactOptionalTimeZone() = default;
    CompactOptionalTimeZone(std::nullopt_t) {}
    CompactOptionalTimeZone(const TimeZone& zone) : zone_(&zone.interned()) {}
    CompactOptionalTimeZone(const std::optional<TimeZone>& zone) : zone_(zone ? &zone->interned() : nullptr) {}
    CompactOptionalTimeZone& operator=(std::nullopt_t) {
        reset();
        return *this;
    }

    bool has_value() const { return zone_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const TimeZone& operator*() const { return *zone_; }
    const TimeZone* operator->() const { return zone_; }
    const TimeZone& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return *zone_;
    }
    TimeZone value_or(const TimeZone& fallback) const { return has_value() ? *zone_ : fallback; }
    void reset() { zone_ = nullptr; }
    const TimeZone& emplace(const TimeZone& zone) {
        zone_ = &zone.interned();
        return *zone_;
    }

    operator std::optional<TimeZone>() const { return has_value() ? std::optional<TimeZone>(*zone_) : std::nullopt; }

    friend bool operator==(const CompactOptionalTimeZone& a, const CompactOptionalTimeZone& b) {
        if (a.zone_ == b.zone_) return true;
        return a.has_value() && b.has_value() && *a.zone_ == *b.zone_;
    }
    friend bool operator==(const CompactOptionalTimeZone& a, const std::optional<TimeZone>& b) {
        return a == CompactOptionalTimeZone(b);
    }
    friend bool operator==(const CompactOptionalTimeZone& a, const TimeZone& b) {
        return a.has_value() && *a.zone_ == b;
    }
    friend bool operator==(const CompactOptionalTimeZone& a, std::nullopt_t) { return !a.has_value(); }

private:
    const TimeZone* zone_ = nullptr;
};

}  // namespace core
