#pragma once
// A named time zone from the zone database (ICU's): offsets from GMT at any
// instant, daylight saving included. A cheap, immutable value that can be
// shared across threads; "no zone" is std::optional<TimeZone>.
//
// The system zone comes from the host (TZ, /etc/localtime) unless the runner
// or a test sets it; the default zone is the system zone unless set. Both
// settings are process state and are forgotten by core::resetProcessState().
#include <cstdint>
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
    // The interned copy's number in CompactOptionalTimeZone's table (from 1);
    // interns the zone first if need be. After that, one atomic read.
    uint32_t internedNumber() const;
    std::shared_ptr<const Impl> impl_;
    friend struct TimeZoneIcu;
    friend class CompactOptionalTimeZone;
};

// std::optional<TimeZone> in 4 bytes, so objects made by the ten thousand
// (a trip's points) pack it beside their other 4-byte fields: 0 for "no
// zone", else the number of the zone's interned copy (TimeZone::interned) in
// a process-wide table that any thread reads without a lock. Reads and writes
// like the optional; a zone read from it, or the reference emplace answers,
// stays valid for the life of the process. Kept zones are never freed: one
// per distinct name and rules the process meets (a few hundred names, plus
// fixed offsets). kMaxZones is more than the zone factories can make distinct
// zones; past it, making one from a zone not yet kept throws std::length_error.
class CompactOptionalTimeZone {
public:
    static constexpr uint32_t kMaxZones = uint32_t(1) << 20;

    CompactOptionalTimeZone() = default;
    CompactOptionalTimeZone(std::nullopt_t) {}
    CompactOptionalTimeZone(const TimeZone& zone) : number_(zone.internedNumber()) {}
    CompactOptionalTimeZone(const std::optional<TimeZone>& zone) : number_(zone ? zone->internedNumber() : 0) {}
    CompactOptionalTimeZone& operator=(std::nullopt_t) {
        reset();
        return *this;
    }

    bool has_value() const { return number_ != 0; }
    explicit operator bool() const { return has_value(); }
    // Like the optional's: only with a value.
    const TimeZone& operator*() const { return kept(number_); }
    const TimeZone* operator->() const { return has_value() ? &kept(number_) : nullptr; }
    const TimeZone& value() const {
        if (!has_value()) throw std::bad_optional_access();
        return kept(number_);
    }
    TimeZone value_or(const TimeZone& fallback) const { return has_value() ? kept(number_) : fallback; }
    void reset() { number_ = 0; }
    const TimeZone& emplace(const TimeZone& zone) {
        number_ = zone.internedNumber();
        return kept(number_);
    }

    operator std::optional<TimeZone>() const {
        return has_value() ? std::optional<TimeZone>(kept(number_)) : std::nullopt;
    }

    friend bool operator==(const CompactOptionalTimeZone& a, const CompactOptionalTimeZone& b) {
        if (a.number_ == b.number_) return true;
        // One name under other rules is still the same zone (TimeZone::operator==).
        return a.has_value() && b.has_value() && *a == *b;
    }
    friend bool operator==(const CompactOptionalTimeZone& a, const std::optional<TimeZone>& b) {
        return a == CompactOptionalTimeZone(b);
    }
    friend bool operator==(const CompactOptionalTimeZone& a, const TimeZone& b) { return a.has_value() && *a == b; }
    friend bool operator==(const CompactOptionalTimeZone& a, std::nullopt_t) { return !a.has_value(); }

private:
    // The interned zone numbered `number` (not 0).
    static const TimeZone& kept(uint32_t number);
    uint32_t number_ = 0;
};

static_assert(sizeof(CompactOptionalTimeZone) == 4 && alignof(CompactOptionalTimeZone) == 4);

}  // namespace core
