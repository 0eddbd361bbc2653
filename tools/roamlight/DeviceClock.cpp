/*
 * Turns a wall time in a zone into seconds since 1970, and sets the zone and the clock the app
 * runs with. With an empty zone name the conversion uses the system's zone at the time of the
 * call.
 */
#include "tools/roamlight/DeviceClock.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/RealClock.h"
#include "platform/core/TimeZone.h"

namespace runner {

namespace {
core::Error clockError(const std::string& message) { return core::Error("runner", 2, message); }
}  // namespace

bool knownTimeZone(const std::string& zoneName) { return core::TimeZone::timeZoneWithName(zoneName).has_value(); }

core::Result<double> wallClockInstant(const std::string& text, const std::string& zoneName) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, used = 0;
    // %n is not among the five counted fields; it tells where reading stopped, so a trailing Z is
    // refused. The length of 16 refuses short forms such as 2024-5-01T10:00.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &year, &month, &day, &hour, &minute, &used) != 5 ||
        used != static_cast<int>(text.size()) || text.size() != 16)
        return clockError("--clock wants YYYY-MM-DDTHH:MM, not " + text);
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1971 || !date.ok() || hour > 23 || minute > 59) return clockError("--clock: " + text + " is no time of a day");
    std::optional<core::TimeZone> zone =
        zoneName.empty() ? core::TimeZone::systemTimeZone() : core::TimeZone::timeZoneWithName(zoneName);
    if (!zone) return clockError("--time-zone: no zone is named " + zoneName);
    const double wall = std::chrono::duration<double>(std::chrono::sys_days(date).time_since_epoch()).count() +
                        hour * 3600.0 + minute * 60.0;
    // The offset at the wall time read as UTC, then at the instant that gives:
    // right on either side of a change of daylight saving.
    double instant = wall - zone->secondsFromGMT(core::Date(wall));
    // In Zurich, on the night summer time starts at 01:00 UTC, 01:30 read as UTC gives two hours
    // and so 23:30 UTC. The offset there is one hour, which gives the right 00:30 UTC.
    instant = wall - zone->secondsFromGMT(core::Date(instant));
    return instant;
}

void applyDeviceClock(const std::string& zoneName, const std::optional<double>& clock) {
    if (!zoneName.empty()) core::TimeZone::setSystemTimeZone(core::TimeZone::timeZoneWithName(zoneName));
    if (clock) core::setRealClockStart(*clock);
}

}  // namespace runner
