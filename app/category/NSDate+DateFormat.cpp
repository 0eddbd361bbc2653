/*
 * Turns dates into display text and reads dates out of photo metadata and JSON numbers. The
 * functions that format or parse with a pattern share a per-thread set of formatters, and since
 * calls overwrite pattern and zone, each sets what it needs before formatting. Relative text
 * covers intervals under 30 days; beyond that the list format takes over, which chooses between
 * elapsed time, today, yesterday and a plain date.
 */
#include "app/category/NSDate+DateFormat.h"

#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "platform/core/Bundle.h"
#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/RelativeTimeFormatter.h"
#include "platform/media/Asset.h"

namespace DateFormat {

namespace {

// The shared formatters, one set per thread: their pattern and zone are
// rewritten on each call, which would race between the main loop and the
// photo import if one set were shared.
struct Formatters {
    // Both stringWithDateFormat overloads use this one, so neither may count on the pattern or
    // zone the other left behind.
    core::DateFormatter output;
    core::DateFormatter exif{"yy:MM:dd HH:mm:ss"};
    core::DateFormatter utc{"yyyy-MM-dd HH:mm:ss"};
    core::DateFormatter listDate;
    // The zone is set once here; no function changes this formatter afterwards, so UTCString can
    // use it as it stands.
    Formatters() { utc.setTimeZone(core::TimeZone::timeZoneWithName("UTC")); }
};

Formatters& formatters() {
    thread_local Formatters f;
    return f;
}

// Set up once, then only read.
const core::RelativeTimeFormatter& relativeFormatter() {
    // A function-local static is initialized once even when threads race to it, and being const it
    // can then be shared between them, unlike the set above.
    static const core::RelativeTimeFormatter formatter = [] {
        core::RelativeTimeFormatter f;
        f.setPastDeicticExpression(std::string());
        f.setPresentTimeIntervalMargin(45);
        return f;
    }();
    return formatter;
}

}  // namespace

std::string stringWithDateFormat(core::Date self, std::string_view pattern) {
    auto& f = formatters().output;
    f.setDateFormat(pattern);
    f.setTimeZone(std::nullopt);  // the device's zone, whatever the last call set
    return f.stringFromDate(self);
}

std::string stringWithDateFormat(core::Date self, std::string_view pattern, const core::TimeZone& zone) {
    auto& f = formatters().output;
    f.setDateFormat(pattern);
    f.setTimeZone(zone);
    return f.stringFromDate(self);
}

// Uses the metadata alone: a missing, non-text or unparsable entry gives no date, with no fallback
// to the asset's own.
std::optional<core::Date> exifDateWithAsset(const media::Asset& asset) {
    const Json metadata = asset.defaultRepresentation().metadata();
    const Json* text = core::field(core::objectValue(metadata, "{Exif}"), "DateTimeOriginal");
    if (!text || !text->is_string()) return std::nullopt;
    return formatters().exif.dateFromString(text->get<std::string>());
}

std::optional<core::Date> dateWithAsset(const media::Asset& asset) {
    const Json metadata = asset.defaultRepresentation().metadata();
    const Json* text = core::field(core::objectValue(metadata, "{Exif}"), "DateTimeOriginal");
    // Falls back to the asset's own date only when the entry is absent. An entry that is present
    // but not text, or that fails to parse, gives no date.
    if (!text) return asset.date();
    if (!text->is_string()) return std::nullopt;
    return formatters().exif.dateFromString(text->get<std::string>());
}

std::string UTCString(core::Date self) { return formatters().utc.stringFromDate(self); }

std::optional<core::Date> dateWithNumber(const Json* number) {
    if (core::isMissing(number)) return std::nullopt;
    // Arrays and objects are refused; numbers, booleans and strings all go through the same
    // conversion to seconds.
    if (!number->is_number() && !number->is_boolean() && !number->is_string()) return std::nullopt;
    return core::Date(core::toDouble(number));
}

std::string relativeString(core::Date self) {
    // Negative for past dates. Thirty days are 2592000 seconds, so 2591999.9 truncates to 2591999
    // and stays relative, while 2592000 gets the list format. The negated comparison sends a value
    // that is not a number there as well.
    const double interval = self.timeIntervalSinceNow();
    // Truncated to whole seconds before the 30-day test, as a 32-bit count.
    if (!(std::fabs(std::trunc(interval)) <= 2591999)) return _stringFromDate(self).value_or("");
    return relativeFormatter().stringForTimeInterval(interval);
}

std::optional<std::string> _stringFromDate(std::optional<core::Date> date) {
    if (!date) return std::nullopt;
    const core::Date d = *date;
    const core::Calendar calendar = core::Calendar::gregorian();
    // Rebuilds the present moment from the requested units alone: year, month and day give today's
    // midnight, the year by itself gives 1 January.
    auto startOf = [&](unsigned units) {
        core::DateComponents parts = calendar.components(units, core::Date::now());
        return calendar.dateFromComponents(parts).value_or(core::Date::now());
    };
    const core::Date today = startOf(core::CalendarUnitYear | core::CalendarUnitMonth | core::CalendarUnitDay);
    const core::Date thisYear = startOf(core::CalendarUnitYear);

    // Stays null for dates older than yesterday, which are shown without a time of day.
    const char* key = nullptr;
    if (d > today) {
        const double seconds = std::fabs(std::trunc(core::Date::now().timeIntervalSinceDate(d)));
        // Tested before the cast, because converting a double beyond the integer's range is
        // undefined.
        const long long s = seconds < 9e15 ? static_cast<long long>(seconds) : 0;
        if (s <= 60) return core::format("%d%@", s, core::localized(s == 1 ? "SECOND_AGO" : "SECONDS_AGO"));
        // Whole minutes, rounded down: 119 seconds give 1 with the singular text, 150 give 2 with
        // the plural, and 3600 still gives 60 minutes.
        if (s <= 3600) return core::format("%d%@", s / 60, core::localized(s <= 119 ? "MIN_AGO" : "MINS_AGO"));
        key = "TODAY";
    } else if (today.timeIntervalSinceDate(d) <= 86400) {
        key = "YESTERDAY";
    }

    auto& f = formatters().listDate;
    f.setTimeZone(std::nullopt);
    if (!key) {
        const bool chinese = Gotham::chineseInterface();
        // Dates up to the start of this year carry their year; later ones show only month and day.
        if (d <= thisYear) {
            f.setDateFormat(chinese ? "yyyy年MM月dd日" : "yyyy MMM d");
            return f.stringFromDate(d);
        }
        return monthDayString(d);
    }
    f.setDateFormat("HH:mm");
    return core::format("%@ %@", core::localized(key), f.stringFromDate(d));
}

std::string monthDayString(core::Date self) {
    return stringWithDateFormat(self, Gotham::chineseInterface() ? "MM月dd日" : "MMM d");
}

}  // namespace DateFormat
