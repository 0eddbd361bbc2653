#pragma once
// Day arithmetic on dates: whole calendar days (so a day across a
// daylight-saving change still keeps the wall time), day starts, ranges of
// days, the this-year test and moving a wall-clock reading between zones.
// Calendar days use the current calendar in the device's (default) zone;
// the this-year test uses the Gregorian calendar. Safe on any thread.
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"

namespace RLDate {

// The date plus one calendar day.
core::Date tomorrow(core::Date date);
// The date minus one calendar day.
core::Date yesterday(core::Date date);
// The date plus n (signed) calendar days.
core::Date days(int n, core::Date after);

// The start of the date's day (rebuilt from its era, year, month and day).
core::Date day(core::Date self);
// True when self's day lies between the days of a and b, both included,
// whichever of a and b is earlier.
bool betweenDate(core::Date self, core::Date a, core::Date b);
// True when self falls in the current Gregorian year.
bool isCurrentYear(core::Date self);
// True when both fall in the same Gregorian year.
bool isSameYear(core::Date self, core::Date other);

// The instant whose wall-clock reading in `to` equals the date's reading in
// `from`, to whole seconds (fractions are dropped); nullopt when the reading
// does not exist in `to`'s text form.
std::optional<core::Date> convertDate(core::Date date, const core::TimeZone& from, const core::TimeZone& to);

// "yyyy-MM-dd HH:mm:ss" in the system time zone.
std::string localDescription(core::Date self);

}  // namespace RLDate
