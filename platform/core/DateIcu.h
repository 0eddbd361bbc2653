#pragma once
// Internal to the date, calendar, zone, locale and number classes: the ICU
// side of our value types. Not for the app: include the public headers.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace core {

struct TimeZone::Impl {
    std::unique_ptr<const icu::TimeZone> zone;  // only const calls: safe to share across threads
    std::string name;
    // Its interned copy once asked for (TimeZone::interned) and that copy's
    // number (TimeZone::internedNumber); null and 0 before.
    mutable std::atomic<const TimeZone*> interned{nullptr};
    mutable std::atomic<uint32_t> internedNumber{0};
};

struct TimeZoneIcu {
    static const icu::TimeZone& zone(const TimeZone& z) { return *z.impl_->zone; }
    // A copy an ICU calendar or formatter may adopt.
    static icu::TimeZone* clone(const TimeZone& z) { return z.impl_->zone->clone(); }
    static TimeZone wrap(std::unique_ptr<icu::TimeZone> zone);
};

namespace dateicu {

icu::UnicodeString toUnicode(std::string_view utf8);
std::string toUtf8(const icu::UnicodeString& text);
icu::Locale toIcu(const Locale& locale);
// ICU dates are milliseconds.
inline double toUDate(Date d) { return d.timeIntervalSince1970() * 1000.0; }
inline Date fromUDate(double ms) { return Date(ms / 1000.0); }

}  // namespace dateicu
}  // namespace core
