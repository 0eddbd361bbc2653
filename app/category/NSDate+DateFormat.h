#pragma once
// Dates to texts: fixed patterns in the device's or a given zone, UTC and
// relative texts, the list-date text of feeds and cells, dates from server
// numbers and from a photo's EXIF data.
//
// The shared formatters are per thread (each thread that formats gets its
// own set), so the background photo import may call these while the main
// loop does.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/core/TimeZone.h"

namespace media {
class Asset;
}

namespace DateFormat {

// The date with `pattern` in the device's (default) zone.
std::string stringWithDateFormat(core::Date self, std::string_view pattern);
// The date with `pattern` in `zone`; later calls without a zone are not affected.
std::string stringWithDateFormat(core::Date self, std::string_view pattern, const core::TimeZone& zone);

// The photo's capture date: its EXIF "DateTimeOriginal" ("yy:MM:dd HH:mm:ss",
// a four-digit year taken as written) read in the device's zone. Without
// that value, the asset's own date; a value that does not parse gives nullopt.
std::optional<core::Date> dateWithAsset(const media::Asset& asset);
// The EXIF part alone: nullopt when the value is missing or does not parse.
std::optional<core::Date> exifDateWithAsset(const media::Asset& asset);

// "yyyy-MM-dd HH:mm:ss" in UTC.
std::string UTCString(core::Date self);

// Seconds since 1970 from a JSON number (or numeric text); nullopt for no
// value, null and "<null>".
std::optional<core::Date> dateWithNumber(const Json* number);

// How far the date lies from now: within 30 days a relative text without a
// trailing word for the past ("5 minutes"; within 45 seconds the present),
// further away the list-date text.
std::string relativeString(core::Date self);

// The month and day of a date in the device's zone, in the interface's
// language: "Jun 1" or "06月01日".
std::string monthDayString(core::Date self);

// The list-date text of feeds and cells: seconds or minutes ago today
// ("5" + MINS_AGO), "TODAY 14:05", "YESTERDAY 23:00", then the month and day
// ("MMM d" / "MM月dd日") this year, with the year before it. Chinese
// patterns follow the app state's language flag. nullopt for no date.
std::optional<std::string> _stringFromDate(std::optional<core::Date> date);

}  // namespace DateFormat
