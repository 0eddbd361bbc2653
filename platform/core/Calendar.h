#pragma once
// Calendar arithmetic in a time zone: the parts of an instant (year, month,
// day, hour, ...), instants from parts, day starts, adding calendar days
// across daylight-saving changes, day numbers and differences.
//
// Only the Gregorian calendar exists here; the "current" calendar is the
// Gregorian one in the default time zone and current locale. A calendar whose
// zone or locale was never set follows the default zone and the current
// locale at each call. One Calendar may be used from several threads.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/Date.h"
#include "platform/core/Locale.h"
#include "platform/core/TimeZone.h"

namespace core {

// Which parts to compute or compare (combine with |).
enum CalendarUnit : unsigned {
    CalendarUnitEra = 1u << 1,
    CalendarUnitYear = 1u << 2,
    CalendarUnitMonth = 1u << 3,
    CalendarUnitDay = 1u << 4,
    CalendarUnitHour = 1u << 5,
    CalendarUnitMinute = 1u << 6,
    CalendarUnitSecond = 1u << 7,
    CalendarUnitWeekday = 1u << 9,
    CalendarUnitWeekOfYear = 1u << 13,
    CalendarUnitYearForWeekOfYear = 1u << 14,
    CalendarUnitNanosecond = 1u << 15,
};

// Parts of a date; unset parts are nullopt. Months and days count from 1,
// weekday 1 is Sunday, era 1 is AD.
struct DateComponents {
    std::optional<int> era, year, month, day, hour, minute, second, weekday, weekOfYear, yearForWeekOfYear;
    std::optional<long> nanosecond;
    bool operator==(const DateComponents&) const = default;
};

class Calendar {
public:
    enum class Identifier { Gregorian };

    explicit Calendar(Identifier identifier = Identifier::Gregorian);
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    ~Calendar();

    static Calendar currentCalendar() { return Calendar(); }
    static Calendar gregorian() { return Calendar(Identifier::Gregorian); }

    Identifier identifier() const { return identifier_; }
    TimeZone timeZone() const;
    void setTimeZone(std::optional<TimeZone> zone);  // nullopt: follow the default zone
    Locale locale() const;
    void setLocale(std::optional<Locale> locale);  // nullopt: follow the current locale
    int firstWeekday() const;                       // 1 = Sunday; from the locale

    // The asked parts of `date` in this calendar's zone.
    DateComponents components(unsigned units, Date date) const;
    // The parts of `date` in another zone (this calendar's settings otherwise).
    DateComponents componentsInTimeZone(const TimeZone& zone, Date date) const;
    // The instant of the given parts; unset parts count as their smallest
    // value (month 1, day 1, 00:00:00). Out-of-range parts roll over
    // (month 13 is January of the next year). A wall time skipped by a
    // daylight-saving change moves forward by the change (02:30 -> 03:30).
    // nullopt when no part is set or the result is out of range.
    std::optional<Date> dateFromComponents(const DateComponents& parts) const;
    // Adds the set parts (may be negative) as calendar amounts, largest first:
    // one day later keeps the wall time across a daylight-saving change.
    std::optional<Date> dateByAddingComponents(const DateComponents& amounts, Date date) const;
    Date dateByAddingDays(int days, Date date) const;
    // The differences in the asked units from `from` to `to`, counting whole
    // units (negative when `to` is earlier).
    DateComponents componentsFromDateToDate(unsigned units, Date from, Date to) const;
    // Whole days elapsed from `from` to `to` (a DST day still counts as one).
    int daysFromDateToDate(Date from, Date to) const;

    // The first moment of the date's day (00:00, or the first valid time when
    // midnight is skipped by a daylight-saving change).
    Date startOfDayForDate(Date date) const;
    Date startOfYearForDate(Date date) const;
    // Day number within the era: 1 for 1 January of the year 1.
    int ordinalityOfDayInEra(Date date) const;
    // Number of days in the month of `date`.
    int numberOfDaysInMonthForDate(Date date) const;
    bool isDateInSameDay(Date a, Date b) const;
    bool isDateInToday(Date date) const { return isDateInSameDay(date, Date::now()); }

private:
    struct Cache;
    template <typename F>
    auto withCalendar(F&& body) const;

    Identifier identifier_;
    std::optional<TimeZone> zone_;
    std::optional<Locale> locale_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<Cache> cache_;
};

}  // namespace core
