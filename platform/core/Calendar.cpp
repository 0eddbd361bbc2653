/*
 * Does Gregorian calendar arithmetic on top of ICU: it splits dates into parts, builds dates from
 * parts, adds amounts, measures distances and finds the start of a day or year. The work passes
 * through withCalendar, which locks the object, rebuilds the cached ICU calendar if the zone or
 * locale has changed, and lends it to a lambda. That calendar keeps the fields of the previous
 * call, so a lambda that computes with a date must first set a time or clear it. Dates and parts
 * outside the supported range are turned away before they reach ICU.
 */
#include "platform/core/Calendar.h"

#include <cmath>
#include <string>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>

#include "platform/core/DateIcu.h"

namespace core {

namespace {

// Julian day number of the era's first day (1 January of the year 1, which the
// Gregorian calendar reckons in the Julian calendar, as ICU does).
constexpr int32_t kEraStartJulianDay = 1721424;

bool usable(Date date) {
    // ICU's calendars end about 5.8 million years either side of 1970.
    double s = date.timeIntervalSince1970();
    // 1.8e14 seconds are about 5.7 million years, just inside ICU's range. NaN and infinity fail
    // the first test.
    return std::isfinite(s) && std::fabs(s) < 1.8e14;
}

// Parts ICU can compute with without overflowing its 32-bit fields.
bool usable(const DateComponents& p) {
    // An absent part passes. Both bounds are compared directly, since the absolute value of the
    // smallest int would overflow.
    auto within = [](const std::optional<int>& v, int limit) { return !v || (*v >= -limit && *v <= limit); };
    constexpr int kYears = 1'000'000, kOthers = 10'000'000;
    // Nanoseconds are not checked because they never enter an ICU field; they are added to the
    // finished date as fractions of a second.
    return within(p.era, kOthers) && within(p.year, kYears) && within(p.yearForWeekOfYear, kYears) &&
           within(p.month, kOthers) && within(p.day, kOthers) && within(p.hour, kOthers) &&
           within(p.minute, kOthers) && within(p.second, kOthers) && within(p.weekday, kOthers) &&
           within(p.weekOfYear, kOthers);
}

int get(const icu::Calendar& cal, UCalendarDateFields field) {
    UErrorCode status = U_ZERO_ERROR;
    int value = cal.get(field, status);
    return U_SUCCESS(status) ? value : 0;
}

// ICU resolves fields lazily, so a combination it cannot compute first fails here and not where
// the fields were set.
std::optional<Date> timeOf(const icu::Calendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    UDate ms = cal.getTime(status);
    if (U_FAILURE(status) || !std::isfinite(ms)) return std::nullopt;
    return dateicu::fromUDate(ms);
}

}  // namespace

// The ICU calendar with the zone name and locale identifier it was built for; withCalendar
// compares these two to see whether it still fits.
struct Calendar::Cache {
    std::unique_ptr<icu::Calendar> calendar;
    std::string zoneName;
    std::string localeId;
};

Calendar::Calendar(Identifier identifier) : identifier_(identifier) {}

Calendar::Calendar(const Calendar& other) : identifier_(other.identifier_) {
    // The cache is not copied: an ICU calendar is mutable and guarded by its owner's mutex, so the
    // copy builds its own on first use.
    std::lock_guard lock(other.mutex_);
    zone_ = other.zone_;
    locale_ = other.locale_;
}

Calendar& Calendar::operator=(const Calendar& other) {
    // Without this test, self-assignment would lock the same mutex twice in the next statement.
    if (this == &other) return *this;
    // Takes both locks without deadlock, even when two threads assign a = b and b = a at the same
    // time.
    std::scoped_lock lock(mutex_, other.mutex_);
    identifier_ = other.identifier_;
    zone_ = other.zone_;
    locale_ = other.locale_;
    cache_.reset();
    return *this;
}

// Defaulted here and not in the class, because destroying cache_ needs the complete Cache type.
Calendar::~Calendar() = default;

TimeZone Calendar::timeZone() const {
    std::lock_guard lock(mutex_);
    return zone_ ? *zone_ : TimeZone::defaultTimeZone();
}

void Calendar::setTimeZone(std::optional<TimeZone> zone) {
    std::lock_guard lock(mutex_);
    // The cache may stay: the next withCalendar sees the different zone name and rebuilds it.
    zone_ = std::move(zone);
}

Locale Calendar::locale() const {
    std::lock_guard lock(mutex_);
    return locale_ ? *locale_ : Locale::currentLocale();
}

void Calendar::setLocale(std::optional<Locale> locale) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(locale);
}

// Runs `body` with this calendar's ICU calendar, built for the zone and locale
// in force now, under the lock (ICU calendars are not thread-safe).
template <typename F>
auto Calendar::withCalendar(F&& body) const {
    std::lock_guard lock(mutex_);
    TimeZone zone = zone_ ? *zone_ : TimeZone::defaultTimeZone();
    Locale locale = locale_ ? *locale_ : Locale::currentLocale();
    // Compared on each use, because with no zone or locale set the defaults apply, and those can
    // change without a call to this object.
    if (!cache_ || cache_->zoneName != zone.name() || cache_->localeId != locale.localeIdentifier()) {
        auto fresh = std::make_unique<Cache>();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale where = dateicu::toIcu(locale);
        where.setKeywordValue("calendar", "gregorian", status);
        // ICU functions do nothing when handed a failed status, so a locale that refused the
        // keyword must not stop the constructor.
        status = U_ZERO_ERROR;
        fresh->calendar.reset(new icu::GregorianCalendar(TimeZoneIcu::clone(zone), where, status));
        // The constructor takes ownership of its zone even when it fails, so the second attempt
        // needs a new clone. The root locale keeps the calendar working, with that locale's week
        // rules.
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            fresh->calendar.reset(new icu::GregorianCalendar(TimeZoneIcu::clone(zone), icu::Locale::getRoot(), status));
        }
        // The first of two repeated wall times (the daylight one) is the
        // natural reading of an ambiguous local time.
        fresh->calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        // A wall time skipped by a clock change moves forward: where clocks jump from 2:00 to
        // 3:00, 2:30 is read as 3:30.
        fresh->calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
        fresh->zoneName = zone.name();
        fresh->localeId = locale.localeIdentifier();
        cache_ = std::move(fresh);
    }
    icu::Calendar& cal = *cache_->calendar;
    // Lenient mode lets parts overflow into the next larger unit instead of failing, which
    // dateFromComponents relies on.
    cal.setLenient(true);
    return body(cal);
}

int Calendar::firstWeekday() const {
    // ICU counts weekdays from 1 for Sunday to 7 for Saturday.
    return withCalendar([](icu::Calendar& cal) { return static_cast<int>(cal.getFirstDayOfWeek()); });
}

DateComponents Calendar::components(unsigned units, Date date) const {
    DateComponents parts;
    // An unusable date gives parts that are all absent, not zeros; isDateInSameDay depends on
    // this.
    if (!usable(date)) return parts;
    return withCalendar([&](icu::Calendar& cal) {
        UErrorCode status = U_ZERO_ERROR;
        cal.setTime(dateicu::toUDate(date), status);
        if (U_FAILURE(status)) return parts;
        if (units & CalendarUnitEra) parts.era = get(cal, UCAL_ERA);
        if (units & CalendarUnitYear) parts.year = get(cal, UCAL_YEAR);
        // ICU numbers months from 0, DateComponents from 1; dateFromComponents takes the 1 off
        // again.
        if (units & CalendarUnitMonth) parts.month = get(cal, UCAL_MONTH) + 1;
        if (units & CalendarUnitDay) parts.day = get(cal, UCAL_DATE);
        if (units & CalendarUnitHour) parts.hour = get(cal, UCAL_HOUR_OF_DAY);
        if (units & CalendarUnitMinute) parts.minute = get(cal, UCAL_MINUTE);
        if (units & CalendarUnitSecond) parts.second = get(cal, UCAL_SECOND);
        if (units & CalendarUnitWeekday) parts.weekday = get(cal, UCAL_DAY_OF_WEEK);
        if (units & CalendarUnitWeekOfYear) parts.weekOfYear = get(cal, UCAL_WEEK_OF_YEAR);
        // Differs from the plain year around New Year, when a week can belong to the neighbouring
        // year. A week number is meaningful only together with this year.
        if (units & CalendarUnitYearForWeekOfYear) parts.yearForWeekOfYear = get(cal, UCAL_YEAR_WOY);
        if (units & CalendarUnitNanosecond) {
            double s = date.timeIntervalSince1970();
            // Rounding down, not towards zero, keeps the fraction positive before 1970: -0.25
            // gives -0.25 - (-1) = 0.75, so 750,000,000.
            parts.nanosecond = std::lround((s - std::floor(s)) * 1e9);
        }
        return parts;
    });
}

DateComponents Calendar::componentsInTimeZone(const TimeZone& zone, Date date) const {
    // Works on a copy, so that the zone of this calendar stays as it is for other threads.
    Calendar other(*this);
    other.setTimeZone(zone);
    return other.components(CalendarUnitEra | CalendarUnitYear | CalendarUnitMonth | CalendarUnitDay |
                                CalendarUnitHour | CalendarUnitMinute | CalendarUnitSecond | CalendarUnitWeekday |
                                CalendarUnitNanosecond,
                            date);
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& p) const {
    // With no part given, the cleared ICU calendar would yield the start of 1970, so the empty
    // case is refused first.
    if (!p.era && !p.year && !p.month && !p.day && !p.hour && !p.minute && !p.second && !p.nanosecond &&
        !p.weekday && !p.weekOfYear && !p.yearForWeekOfYear)
        return std::nullopt;
    if (!usable(p)) return std::nullopt;
    return withCalendar([&](icu::Calendar& cal) -> std::optional<Date> {
        // Removes what the previous call left behind; otherwise parts absent from p would take
        // their values from an unrelated date.
        cal.clear();
        // Week fields first: ICU resolves by the fields set last, and a given
        // day of the month must win over a weekday.
        if (!p.day) {
            if (p.yearForWeekOfYear) cal.set(UCAL_YEAR_WOY, *p.yearForWeekOfYear);
            if (p.weekOfYear) cal.set(UCAL_WEEK_OF_YEAR, *p.weekOfYear);
            if (p.weekday) cal.set(UCAL_DAY_OF_WEEK, *p.weekday);
        }
        if (p.era) cal.set(UCAL_ERA, *p.era);
        if (p.year) cal.set(UCAL_YEAR, *p.year);
        // Month 14 becomes index 13, which lenient mode reads as February of the following year.
        if (p.month) cal.set(UCAL_MONTH, *p.month - 1);
        if (p.day) cal.set(UCAL_DATE, *p.day);
        cal.set(UCAL_HOUR_OF_DAY, p.hour.value_or(0));
        cal.set(UCAL_MINUTE, p.minute.value_or(0));
        cal.set(UCAL_SECOND, p.second.value_or(0));
        auto result = timeOf(cal);
        if (result && p.nanosecond) result = result->dateByAddingTimeInterval(*p.nanosecond / 1e9);
        // Checked again, because parts that are each within their limits can still add up to a
        // date outside the range.
        if (result && !usable(*result)) return std::nullopt;
        return result;
    });
}

std::optional<Date> Calendar::dateByAddingComponents(const DateComponents& a, Date date) const {
    if (!usable(date) || !usable(a)) return std::nullopt;
    return withCalendar([&](icu::Calendar& cal) -> std::optional<Date> {
        // ICU works in whole milliseconds: keep the rest aside and put it back.
        double ms = std::floor(dateicu::toUDate(date));
        // For 12.3456 s, ms is 12345 and rest is 0.0006 s. Without it each addition would cut the
        // date to whole milliseconds.
        double rest = date.timeIntervalSince1970() - ms / 1000.0;
        UErrorCode status = U_ZERO_ERROR;
        cal.setTime(ms, status);
        // All additions share one status: after a failure the later ones do nothing, so a single
        // test at the end is enough.
        auto add = [&](UCalendarDateFields field, const std::optional<int>& amount) {
            if (amount && *amount) cal.add(field, *amount, status);
        };
        // Larger units go first, and the order changes results. In a common year, 30 January plus
        // one month and one day goes to 28 February and then 1 March; with the day first it would
        // end on 28 February.
        add(UCAL_ERA, a.era);
        add(UCAL_YEAR, a.year);
        add(UCAL_MONTH, a.month);
        add(UCAL_WEEK_OF_YEAR, a.weekOfYear);
        add(UCAL_DATE, a.day);
        add(UCAL_DATE, a.weekday);  // a weekday amount is a number of days
        // From here on elapsed time is added, while days keep the wall time. Across a clock
        // change, 24 hours and one day therefore end at different times.
        add(UCAL_HOUR_OF_DAY, a.hour);
        add(UCAL_MINUTE, a.minute);
        add(UCAL_SECOND, a.second);
        if (U_FAILURE(status)) return std::nullopt;
        auto result = timeOf(cal);
        if (!result) return std::nullopt;
        result = result->dateByAddingTimeInterval(rest);
        if (a.nanosecond) result = result->dateByAddingTimeInterval(*a.nanosecond / 1e9);
        if (!usable(*result)) return std::nullopt;
        return result;
    });
}

Date Calendar::dateByAddingDays(int days, Date date) const {
    DateComponents amount;
    amount.day = days;
    // When the sum cannot be computed, the date comes back unchanged, so callers cannot tell a
    // failure from adding 0 days.
    return dateByAddingComponents(amount, date).value_or(date);
}

DateComponents Calendar::componentsFromDateToDate(unsigned units, Date from, Date to) const {
    DateComponents parts;
    if (!usable(from) || !usable(to)) return parts;
    return withCalendar([&](icu::Calendar& cal) {
        UErrorCode status = U_ZERO_ERROR;
        cal.setTime(dateicu::toUDate(from), status);
        UDate target = dateicu::toUDate(to);
        auto diff = [&](UCalendarDateFields field) {
            // fieldDifference also moves the calendar forward by the units it counted, so each
            // smaller unit measures what remains. From 15 January to 20 March, months and days
            // give 2 and 5; days alone give 64 in a common year. The calls below must stay ordered
            // from large to small.
            int32_t n = cal.fieldDifference(target, field, status);
            return U_SUCCESS(status) ? n : 0;
        };
        if (units & CalendarUnitEra) parts.era = diff(UCAL_ERA);
        if (units & CalendarUnitYear) parts.year = diff(UCAL_YEAR);
        if (units & CalendarUnitMonth) parts.month = diff(UCAL_MONTH);
        if (units & CalendarUnitWeekOfYear) parts.weekOfYear = diff(UCAL_WEEK_OF_YEAR);
        if (units & CalendarUnitDay) parts.day = diff(UCAL_DATE);
        if (units & CalendarUnitHour) parts.hour = diff(UCAL_HOUR_OF_DAY);
        if (units & CalendarUnitMinute) parts.minute = diff(UCAL_MINUTE);
        if (units & CalendarUnitSecond) parts.second = diff(UCAL_SECOND);
        if (units & CalendarUnitNanosecond) {
            // The calendar now stands at the point the larger units reached, so this is the
            // remainder and not the whole distance.
            auto reached = timeOf(cal);
            parts.nanosecond = reached ? std::lround(to.timeIntervalSinceDate(*reached) * 1e9) : 0;
        }
        return parts;
    });
}

int Calendar::daysFromDateToDate(Date from, Date to) const {
    // Counts full days elapsed, not midnights passed: from 23:00 to 01:00 the next day is 0. If
    // either date is unusable the result is 0 too.
    return componentsFromDateToDate(CalendarUnitDay, from, to).day.value_or(0);
}

Date Calendar::startOfDayForDate(Date date) const {
    if (!usable(date)) return date;
    return withCalendar([&](icu::Calendar& cal) {
        UErrorCode status = U_ZERO_ERROR;
        cal.setTime(dateicu::toUDate(date), status);
        // Read before clear(), which wipes them. The time fields are left cleared and count as
        // midnight; where a clock change skips midnight, the skipped-time setting gives the first
        // moment after it.
        int era = get(cal, UCAL_ERA), year = get(cal, UCAL_YEAR), month = get(cal, UCAL_MONTH),
            day = get(cal, UCAL_DATE);
        cal.clear();
        cal.set(UCAL_ERA, era);
        cal.set(UCAL_YEAR, year);
        cal.set(UCAL_MONTH, month);
        cal.set(UCAL_DATE, day);
        return timeOf(cal).value_or(date);
    });
}

Date Calendar::startOfYearForDate(Date date) const {
    if (!usable(date)) return date;
    return withCalendar([&](icu::Calendar& cal) {
        UErrorCode status = U_ZERO_ERROR;
        cal.setTime(dateicu::toUDate(date), status);
        int era = get(cal, UCAL_ERA), year = get(cal, UCAL_YEAR);
        cal.clear();
        cal.set(UCAL_ERA, era);
        cal.set(UCAL_YEAR, year);
        cal.set(UCAL_MONTH, UCAL_JANUARY);
        cal.set(UCAL_DATE, 1);
        return timeOf(cal).value_or(date);
    });
}

int Calendar::ordinalityOfDayInEra(Date date) const {
    if (!usable(date)) return 0;
    return withCalendar([&](icu::Calendar& cal) {
        UErrorCode status = U_ZERO_ERROR;
        cal.setTime(dateicu::toUDate(date), status);
        // The day number follows the calendar's zone and so changes at local midnight. The era's
        // first day gives 1, and 1 January 1970 gives 2440588 - 1721424 + 1 = 719165.
        return get(cal, UCAL_JULIAN_DAY) - kEraStartJulianDay + 1;
    });
}

int Calendar::numberOfDaysInMonthForDate(Date date) const {
    if (!usable(date)) return 0;
    return withCalendar([&](icu::Calendar& cal) {
        UErrorCode status = U_ZERO_ERROR;
        cal.setTime(dateicu::toUDate(date), status);
        // The actual maximum depends on the month and year the calendar stands in: 29 for a date
        // in February 2024, 28 in February 2023.
        int days = cal.getActualMaximum(UCAL_DATE, status);
        return U_SUCCESS(status) ? days : 0;
    });
}

bool Calendar::isDateInSameDay(Date a, Date b) const {
    unsigned units = CalendarUnitEra | CalendarUnitYear | CalendarUnitMonth | CalendarUnitDay;
    DateComponents x = components(units, a), y = components(units, b);
    // Two unusable dates both give empty parts and would compare equal, so the year must be
    // present. The era is compared too, which keeps 5 BC apart from the year 5.
    return x.year.has_value() && x == y;
}

}  // namespace core
