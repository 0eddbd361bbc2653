/*
 * Tests the conversion between instants, given as seconds since 1970 in UTC, and the wall clock of
 * a time zone, along with calendar arithmetic and day boundaries. Most tests are tables of fixed
 * instants with known results, many of them around clock changes, where counting 86400 seconds per
 * day gives a wrong answer. Calendars are made for a named zone, so the results do not depend on
 * the machine; only the test of the current calendar changes the process-wide default zone and the
 * run loop's time.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/Calendar.h"
#include "platform/core/RunLoop.h"
#include "tests/support/TempHome.h"

using core::Calendar;
using core::Date;
using core::DateComponents;
using core::TimeZone;

namespace {

// An unknown name quietly becomes UTC, so a misspelt zone shows up as wrong hours in a case and
// not as an error.
TimeZone zone(const char* name) { return TimeZone::timeZoneWithName(name).value_or(TimeZone::utc()); }

Calendar calendarIn(const char* name) {
    Calendar calendar = Calendar::gregorian();
    calendar.setTimeZone(zone(name));
    return calendar;
}

constexpr unsigned kAllUnits = core::CalendarUnitEra | core::CalendarUnitYear | core::CalendarUnitMonth |
                               core::CalendarUnitDay | core::CalendarUnitHour | core::CalendarUnitMinute |
                               core::CalendarUnitSecond | core::CalendarUnitWeekday;

// The time parts are set to 0, not left unset. The result serves as a date and also as an amount
// to add: ymdhms(1, 0, 0) is one year.
DateComponents ymdhms(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateComponents c;
    c.year = y;
    c.month = mo;
    c.day = d;
    c.hour = h;
    c.minute = mi;
    c.second = s;
    return c;
}

}  // namespace

class CalendarTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(CalendarTest, ComponentsAreTheWallClockOfTheZone) {
    struct Case {
        const char* zone;
        double at;
        // Weekdays count from 1 for Sunday, so Thursday, 1 May 2014, is 5.
        int year, month, day, hour, minute, second, weekday;
    };
    const Case cases[] = {
        // 2014-05-01 10:00:00 UTC, a Thursday.
        {"UTC", 1398938400, 2014, 5, 1, 10, 0, 0, 5},
        {"Asia/Shanghai", 1398938400, 2014, 5, 1, 18, 0, 0, 5},
        {"America/New_York", 1398938400, 2014, 5, 1, 6, 0, 0, 5},
        // Around the spring-forward change in New York: 01:59:59 EST, then 03:00 EDT.
        {"America/New_York", 1394348399, 2014, 3, 9, 1, 59, 59, 1},
        {"America/New_York", 1394348400, 2014, 3, 9, 3, 0, 0, 1},
        // Falling back, 01:30 comes twice.
        {"America/New_York", 1414906200, 2014, 11, 2, 1, 30, 0, 1},
        {"America/New_York", 1414909800, 2014, 11, 2, 1, 30, 0, 1},
        // New Year in Shanghai is still the old year in UTC.
        {"Asia/Shanghai", 1420039800, 2014, 12, 31, 23, 30, 0, 4},
        {"Asia/Shanghai", 1420041600, 2015, 1, 1, 0, 0, 0, 5},
        {"UTC", -1, 1969, 12, 31, 23, 59, 59, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.at));
        DateComponents parts = calendarIn(c.zone).components(kAllUnits, Date(c.at));
        EXPECT_EQ(parts.era, 1);
        EXPECT_EQ(parts.year, c.year);
        EXPECT_EQ(parts.month, c.month);
        EXPECT_EQ(parts.day, c.day);
        EXPECT_EQ(parts.hour, c.hour);
        EXPECT_EQ(parts.minute, c.minute);
        EXPECT_EQ(parts.second, c.second);
        EXPECT_EQ(parts.weekday, c.weekday);
    }
}

TEST_F(CalendarTest, OnlyAskedComponentsAreSet) {
    DateComponents parts = calendarIn("UTC").components(core::CalendarUnitYear | core::CalendarUnitDay, Date(0));
    EXPECT_EQ(parts.year, 1970);
    EXPECT_EQ(parts.day, 1);
    EXPECT_FALSE(parts.month || parts.hour || parts.weekday || parts.era);
    // Another zone for one call, the calendar's own zone otherwise.
    Calendar ny = calendarIn("America/New_York");
    // The zone passed in applies to this one call: the next line still gets the New York hour, 6,
    // from the same calendar.
    EXPECT_EQ(ny.componentsInTimeZone(zone("Asia/Shanghai"), Date(1398938400)).hour, 18);
    EXPECT_EQ(ny.components(core::CalendarUnitHour, Date(1398938400)).hour, 6);
}

TEST_F(CalendarTest, DateFromComponents) {
    struct Case {
        const char* what;
        const char* zone;
        DateComponents parts;
        double expected;
    };
    // With just the year set, the rest starts at 1 January 00:00, which in Shanghai is 16:00 UTC
    // on 31 December 2013.
    DateComponents yearOnly;
    yearOnly.year = 2014;
    // In the skipped hour 02:30 becomes 03:30 EDT, 1800 seconds after the change at 1394348400.
    // The repeated 01:30 gives 1414906200, the earlier of two instants 3600 seconds apart.
    const Case cases[] = {
        {"plain", "Asia/Shanghai", ymdhms(2014, 5, 1, 18), 1398938400},
        {"unset parts are the smallest", "Asia/Shanghai", yearOnly, 1388505600},
        {"month 13 rolls into the next year", "UTC", ymdhms(2015, 13, 1), 1451606400},
        {"29 February of a common year is 1 March", "UTC", ymdhms(2015, 2, 29), 1425168000},
        {"a skipped wall time moves past the gap", "America/New_York", ymdhms(2014, 3, 9, 2, 30), 1394350200},
        {"a repeated wall time is the first one", "America/New_York", ymdhms(2014, 11, 2, 1, 30), 1414906200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(calendarIn(c.zone).dateFromComponents(c.parts), Date(c.expected));
    }
    // With no part set there is no date to build, so the answer is empty and not some default day.
    EXPECT_EQ(calendarIn("UTC").dateFromComponents(DateComponents{}), std::nullopt);
    DateComponents absurd;
    // A year this large lies outside what the calendar answers for, both as a date and as an
    // amount to add.
    absurd.year = 2000000000;
    EXPECT_EQ(calendarIn("UTC").dateFromComponents(absurd), std::nullopt);
    EXPECT_EQ(calendarIn("UTC").dateByAddingComponents(absurd, Date(0)), std::nullopt);
}

TEST_F(CalendarTest, AddingDaysKeepsTheWallClockAcrossDaylightSaving) {
    struct Case {
        const char* zone;
        double from;
        int days;
        double expected;
    };
    // The New York cases show the difference: 1394380800 - 1394298000 is 82800 seconds, or 23
    // hours, and 1414947600 - 1414857600 is 90000, or 25 hours.
    const Case cases[] = {
        // Noon to noon over the spring change is 23 hours, over the fall change 25.
        {"America/New_York", 1394298000, 1, 1394380800},
        {"America/New_York", 1394380800, -1, 1394298000},
        {"America/New_York", 1414857600, 1, 1414947600},
        {"Europe/Berlin", 1396090800, 1, 1396173600},
        {"Europe/Berlin", 1414231200, 1, 1414321200},
        {"Asia/Shanghai", 1398938400, 1, 1398938400 + 86400},
        {"Asia/Shanghai", 1398938400, -365, 1398938400 - 365 * 86400},
        {"UTC", 1398938400, 0, 1398938400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.from) + " " + std::to_string(c.days));
        EXPECT_EQ(calendarIn(c.zone).dateByAddingDays(c.days, Date(c.from)), Date(c.expected));
    }
    // A fraction of a second survives the calendar's milliseconds.
    EXPECT_EQ(calendarIn("UTC").dateByAddingDays(1, Date(0.1234567)), Date(86400.1234567));
}

TEST_F(CalendarTest, AddingMonthsClampsToTheMonthEnd) {
    DateComponents oneMonth;
    oneMonth.month = 1;
    // 31 January + 1 month is the last day of February, same time.
    EXPECT_EQ(calendarIn("America/New_York").dateByAddingComponents(oneMonth, Date(1422723600)), Date(1425142800));
    // Units of opposite sign combine: noon on 31 December plus one day is noon on 1 January, and
    // 12 hours less is midnight of that day.
    DateComponents mixed;
    mixed.day = 1;
    mixed.hour = -12;
    EXPECT_EQ(calendarIn("America/New_York").dateByAddingComponents(mixed, Date(1420045200)), Date(1420088400));
}

TEST_F(CalendarTest, DayStartsAndDayNumbers) {
    struct Case {
        const char* zone;
        double at;
        double startOfDay;
    };
    const Case cases[] = {
        {"America/New_York", 1394380800, 1394341200},  // the spring-forward day starts at 00:00 EST
        {"Europe/Berlin", 1396173600, 1396134000},
        {"Asia/Shanghai", 1398938400, 1398873600},
        // Midnight did not exist in São Paulo on 19 October 2014: the day began at 01:00.
        {"America/Sao_Paulo", 1413727200, 1413687600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        Calendar calendar = calendarIn(c.zone);
        EXPECT_EQ(calendar.startOfDayForDate(Date(c.at)), Date(c.startOfDay));
        // The start of a day must be its own start, also in São Paulo, where that is 01:00 and not
        // midnight.
        EXPECT_EQ(calendar.startOfDayForDate(Date(c.startOfDay)), Date(c.startOfDay));
        EXPECT_TRUE(calendar.isDateInSameDay(Date(c.at), Date(c.startOfDay)));
        // One second before the start already belongs to the day before.
        EXPECT_FALSE(calendar.isDateInSameDay(Date(c.at), Date(c.startOfDay - 1)));
        // A short or long day still counts as one day.
        int today = calendar.ordinalityOfDayInEra(Date(c.at));
        EXPECT_EQ(calendar.ordinalityOfDayInEra(Date(c.startOfDay - 1)), today - 1);
        EXPECT_EQ(calendar.ordinalityOfDayInEra(calendar.dateByAddingDays(1, Date(c.at))), today + 1);
    }
    EXPECT_EQ(calendarIn("Asia/Shanghai").startOfYearForDate(Date(1398938400)), Date(1388505600));
    // Day 1 of the era is the first day of the year 1.
    Calendar utc = calendarIn("UTC");
    // Noon on the first day gives 1 and the midnight that follows gives 2, so the number changes
    // at the start of a day.
    EXPECT_EQ(utc.ordinalityOfDayInEra(*utc.dateFromComponents(ymdhms(1, 1, 1, 12))), 1);
    EXPECT_EQ(utc.ordinalityOfDayInEra(*utc.dateFromComponents(ymdhms(1, 1, 2))), 2);
}

TEST_F(CalendarTest, SameDayDependsOnTheZone) {
    Date morning(1398920400), night(1398999600);  // 01:00 and 23:00 on 1 May 2014 in New York
    EXPECT_TRUE(calendarIn("America/New_York").isDateInSameDay(morning, night));
    // In Shanghai the same instants are 13:00 on 1 May and 11:00 on 2 May.
    EXPECT_FALSE(calendarIn("Asia/Shanghai").isDateInSameDay(morning, night));
    // A date that is not a number falls on no day, so it does not share one even with itself.
    EXPECT_FALSE(calendarIn("UTC").isDateInSameDay(Date(std::nan("")), Date(std::nan(""))));
}

TEST_F(CalendarTest, DifferencesCountWholeCalendarUnits) {
    Calendar ny = calendarIn("America/New_York");
    // Noon to noon over the spring change: 23 hours, yet one day.
    EXPECT_EQ(ny.daysFromDateToDate(Date(1394298000), Date(1394380800)), 1);
    // One hour less than the pair above ends at 11:00 EDT, short of noon, so no whole day has
    // passed.
    EXPECT_EQ(ny.daysFromDateToDate(Date(1394298000), Date(1394377200)), 0);
    EXPECT_EQ(ny.daysFromDateToDate(Date(1394380800), Date(1394298000)), -1);
    // Larger units are taken first: one month leads to 8 April noon, 22 days to 30 April noon, 18
    // hours to 1 May 06:00 and one minute to 06:01. The last 30 seconds are dropped, as seconds
    // were not asked for.
    DateComponents d = ny.componentsFromDateToDate(core::CalendarUnitMonth | core::CalendarUnitDay |
                                                       core::CalendarUnitHour | core::CalendarUnitMinute,
                                                   Date(1394298000), Date(1398938400 + 90));
    // 8 March 12:00 EST to 1 May 06:01:30 EDT.
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 22);
    EXPECT_EQ(d.hour, 18);
    EXPECT_EQ(d.minute, 1);
}

TEST_F(CalendarTest, MonthLengths) {
    Calendar utc = calendarIn("UTC");
    EXPECT_EQ(utc.numberOfDaysInMonthForDate(Date(1392681600)), 28);  // February 2014
    EXPECT_EQ(utc.numberOfDaysInMonthForDate(Date(1456704000)), 29);  // 29 February 2016
    EXPECT_EQ(utc.numberOfDaysInMonthForDate(Date(1398938400)), 31);
}

TEST_F(CalendarTest, CurrentCalendarFollowsTheDefaultZoneAtEachCall) {
    // Made before either zone is set, so the checks below show that this one object looks up the
    // default zone when it is asked.
    Calendar calendar = Calendar::currentCalendar();
    TimeZone::setDefaultTimeZone(zone("Asia/Shanghai"));
    EXPECT_EQ(calendar.components(core::CalendarUnitHour, Date(1398938400)).hour, 18);
    TimeZone::setDefaultTimeZone(zone("America/New_York"));
    EXPECT_EQ(calendar.components(core::CalendarUnitHour, Date(1398938400)).hour, 6);
    EXPECT_EQ(calendar.timeZone().name(), "America/New_York");
    // Fixes the time that isDateInToday compares with, so the result does not depend on the day
    // the test runs.
    core::RunLoop::main().setNow(1398999600);  // 23:00 in New York
    EXPECT_TRUE(calendar.isDateInToday(Date(1398920400)));
    // Two hours before 01:00 is 23:00 on 30 April, which is yesterday.
    EXPECT_FALSE(calendar.isDateInToday(Date(1398920400 - 7200)));
}

TEST_F(CalendarTest, UnusableDatesGiveEmptyAnswers) {
    Calendar utc = calendarIn("UTC");
    // Besides NaN and the infinities, 1e300 stands for a finite number far beyond the calendar's
    // range.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(utc.components(kAllUnits, Date(bad)), DateComponents{});
        EXPECT_EQ(utc.dateByAddingComponents(ymdhms(1, 0, 0), Date(bad)), std::nullopt);
        EXPECT_EQ(utc.componentsFromDateToDate(core::CalendarUnitDay, Date(0), Date(bad)), DateComponents{});
        EXPECT_EQ(utc.ordinalityOfDayInEra(Date(bad)), 0);
        Date start = utc.startOfDayForDate(Date(bad));
        // The bad date may come back unchanged or as NaN. NaN never equals itself, so it needs the
        // second test.
        EXPECT_TRUE(start == Date(bad) || std::isnan(start.timeIntervalSince1970()));
    }
}
