// Shared set-up of the trip and day tests: dates are read in one fixed zone.
#pragma once

#include <optional>

#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"

namespace rltest {

// Both the system and the default zone, so every formatter and calendar agrees.
inline void useZone(const char* name) {
    core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(name));
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName(name));
}

inline std::optional<core::Date> midnight(const core::Calendar& calendar, int year, int month, int day) {
    core::DateComponents parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    return calendar.dateFromComponents(parts);
}

}  // namespace rltest
