/*
 * Takes the current time from the main run loop's clock, which both calls relative to now share,
 * and turns an instant into UTC text.
 */
#include "platform/core/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/core/RunLoop.h"

namespace core {

Date Date::now() { return Date(RunLoop::main().now()); }

Date Date::dateWithTimeIntervalSinceNow(double seconds) { return now().dateByAddingTimeInterval(seconds); }

double Date::timeIntervalSinceNow() const { return seconds_ - RunLoop::main().now(); }

std::string Date::description() const {
    if (!std::isfinite(seconds_)) return "invalid date";
    // Rounds down rather than towards zero, so instants before 1970 land in the right second: -0.5
    // becomes -1 and prints as 1969-12-31 23:59:59.
    std::time_t t = static_cast<std::time_t>(std::floor(seconds_));
    std::tm parts{};
    if (!::gmtime_r(&t, &parts)) return "invalid date";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

}  // namespace core
