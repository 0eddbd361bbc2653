/*
 * Shifts dates by calendar days, reduces them to day starts for comparison, and re-reads
 * wall-clock times in another zone. The day shifts go through days(), and betweenDate compares the
 * starts that day() builds.
 */
#include "app/category/NSDate+RLDate.h"

#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"

namespace RLDate {

core::Date tomorrow(core::Date date) { return days(1, date); }

core::Date yesterday(core::Date date) { return days(-1, date); }

core::Date days(int n, core::Date after) {
    core::DateComponents amount;
    amount.day = n;
    // When the calendar yields no result, the date comes back unchanged.
    return core::Calendar::currentCalendar().dateByAddingComponents(amount, after).value_or(after);
}

core::Date day(core::Date self) {
    const core::Calendar calendar = core::Calendar::currentCalendar();
    // The era is kept because in some calendars year numbers restart with each era.
    const auto parts = calendar.components(
        core::CalendarUnitEra | core::CalendarUnitYear | core::CalendarUnitMonth | core::CalendarUnitDay, self);
    if (auto start = calendar.dateFromComponents(parts)) return *start;
    return calendar.startOfDayForDate(self);
}

bool betweenDate(core::Date self, core::Date a, core::Date b) {
    const double s = day(self).timeIntervalSince1970();
    const double x = day(a).timeIntervalSince1970();
    const double y = day(b).timeIntervalSince1970();
    // The product is zero on either end day and negative strictly between them, whichever end
    // comes first. Counted in days, 5 against 10 and 3 gives -5 * 2 = -10, so true.
    return (s - x) * (s - y) <= 0;
}

bool isCurrentYear(core::Date self) { return isSameYear(self, core::Date::now()); }

bool isSameYear(core::Date self, core::Date other) {
    const core::Calendar calendar = core::Calendar::gregorian();
    return calendar.components(core::CalendarUnitYear, self).year ==
           calendar.components(core::CalendarUnitYear, other).year;
}

std::optional<core::Date> convertDate(core::Date date, const core::TimeZone& from, const core::TimeZone& to) {
    core::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(from);
    const std::string text = formatter.stringFromDate(date);
    formatter.setTimeZone(to);
    // 12:00 in UTC moved to UTC+8 is written as 12:00 and read back as 12:00 there, which is 04:00
    // UTC.
    return formatter.dateFromString(text);
}

std::string localDescription(core::Date self) {
    // One per thread: the zone is set on every call.
    thread_local core::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(core::TimeZone::systemTimeZone());
    return formatter.stringFromDate(self);
}

}  // namespace RLDate
