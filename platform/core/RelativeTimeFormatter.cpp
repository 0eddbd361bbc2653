/*
 * Splits the time between two dates into calendar units and names the interval by the largest
 * non-zero one, dropping the rest. The sign of the interval picks the past or future expression,
 * and an interval near zero gets the present one. An expression that was set replaces the locale's
 * word.
 */
#include "platform/core/RelativeTimeFormatter.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Calendar.h"

namespace core {

namespace {

struct Unit {
    const char* english;
    const char* chinese;
};

// Largest first; the first non-zero one names the interval.
constexpr Unit kUnits[] = {
    {"year", "年"}, {"month", "个月"}, {"week", "周"}, {"day", "天"},
    {"hour", "小时"}, {"minute", "分钟"}, {"second", "秒"},
};

}  // namespace

std::string RelativeTimeFormatter::pastDeicticExpression() const {
    // An empty text still counts as set, so "" suppresses the word instead of restoring the
    // default.
    if (past_) return *past_;
    return chinese() ? "前" : "ago";
}

std::string RelativeTimeFormatter::futureDeicticExpression() const {
    if (future_) return *future_;
    return chinese() ? "后" : "from now";
}

std::string RelativeTimeFormatter::presentDeicticExpression() const {
    if (present_) return *present_;
    return chinese() ? "刚刚" : "just now";
}

std::string RelativeTimeFormatter::stringForTimeInterval(double seconds) const {
    Date now = Date::now();
    return stringForTimeIntervalFromDate(now, now.dateByAddingTimeInterval(seconds));
}

std::string RelativeTimeFormatter::stringForTimeIntervalFromDate(Date start, Date end) const {
    double interval = end.timeIntervalSinceDate(start);
    // NaN would slip past the margin test below, as every ordered comparison with it is false.
    if (!std::isfinite(interval)) return "";
    if (std::fabs(interval) <= presentMargin_) return presentDeicticExpression();

    Calendar calendar = Calendar::currentCalendar();
    DateComponents d = calendar.componentsFromDateToDate(
        CalendarUnitYear | CalendarUnitMonth | CalendarUnitWeekOfYear | CalendarUnitDay | CalendarUnitHour |
            CalendarUnitMinute | CalendarUnitSecond,
        start, end);
    // Same order as kUnits, since the index found here selects the name there.
    const std::optional<int> amounts[] = {d.year, d.month, d.weekOfYear, d.day, d.hour, d.minute, d.second};
    int count = 0;
    const Unit* unit = &kUnits[6];
    for (size_t i = 0; i < std::size(amounts); ++i) {
        if (amounts[i].value_or(0) != 0) {
            // Direction comes from interval, so only the size is kept: 5400 s ahead gives hour 1,
            // minute 30 and reads "1 hour from now".
            count = std::abs(*amounts[i]);
            unit = &kUnits[i];
            break;
        }
    }
    if (count == 0) return presentDeicticExpression();  // less than a second beyond a wide margin
    std::string deictic = interval < 0 ? pastDeicticExpression() : futureDeicticExpression();
    if (chinese()) return std::to_string(count) + unit->chinese + deictic;
    std::string text = std::to_string(count) + " " + unit->english + (count == 1 ? "" : "s");
    if (!deictic.empty()) text += " " + deictic;
    return text;
}

}  // namespace core
