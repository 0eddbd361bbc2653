/*
 * Checks that a date turns into text and back under a pattern, a zone and a locale. Many tests
 * build a formatter with the formatter() helper and compare against fixed instants in seconds
 * since 1970, often kMayDay seen from different zones. Others change the defaults and watch an
 * unset formatter follow them, or call the static dateFromStringWithPattern, which takes zone and
 * locale per call. Two tests run round trips on four threads and count mismatches in an atomic
 * that is read after the joins.
 */
#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/DateFormatter.h"
#include "platform/core/Settings.h"
#include "tests/support/TempHome.h"

using core::Date;
using core::DateFormatter;
using core::Locale;
using core::TimeZone;

namespace {

// An unknown zone name falls back to UTC instead of failing, so a zone the system lacks shows up
// as wrong hours: kMayDay would read 10:00 where Shanghai expects 18:00.
TimeZone formatterZone(const char* name) { return TimeZone::timeZoneWithName(name).value_or(TimeZone::utc()); }

DateFormatter formatter(const char* pattern, const char* zoneName, const char* locale = "en_US") {
    DateFormatter f(pattern);
    f.setTimeZone(formatterZone(zoneName));
    f.setLocale(Locale(locale));
    return f;
}

constexpr double kMayDay = 1398938400;  // 2014-05-01 10:00:00 UTC, 18:00 in Shanghai, a Thursday
// 64800 seconds, 18 hours, before kMayDay: 00:00 on 1 May in Shanghai, still 16:00 UTC on 30
// April. Date-only patterns read in that zone give this.
constexpr double kMayDayShanghaiMidnight = 1398873600;

}  // namespace

class DateFormatterTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(DateFormatterTest, FormatsTheAppPatterns) {
    struct Case {
        const char* pattern;
        const char* zone;
        const char* locale;
        double at;
        const char* expected;
    };
    // Pairs of instants one second apart on either side of a clock change pin the offset used. In
    // Berlin 1414285199 is 02:59:59 in summer time, and one second later the clock reads 02:00:00
    // again.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", "en_US", kMayDay, "2014-05-01 18:00:00"},
        {"yyyy-MM-dd HH:mm:ss", "UTC", "zh_CN", kMayDay, "2014-05-01 10:00:00"},
        {"yyyy-MM-dd HH:mm", "America/New_York", "en_US", kMayDay, "2014-05-01 06:00"},
        {"yyyy-MM-dd", "Asia/Shanghai", "en_US", kMayDay, "2014-05-01"},
        {"yyyy.MM.dd", "Asia/Shanghai", "en_US", kMayDay, "2014.05.01"},
        {"MM-dd HH:mm", "Asia/Shanghai", "en_US", kMayDay, "05-01 18:00"},
        {"MM.dd HH:mm", "Asia/Shanghai", "en_US", kMayDay, "05.01 18:00"},
        {"HH:mm", "Asia/Shanghai", "en_US", kMayDay, "18:00"},
        {"MMM d", "Asia/Shanghai", "en_US", kMayDay, "May 1"},
        {"MMM d", "Asia/Shanghai", "zh_CN", kMayDay, "5月 1"},
        {"yyyy MMM d", "Asia/Shanghai", "en_US", kMayDay, "2014 May 1"},
        {"MMM", "Asia/Shanghai", "en_US", kMayDay, "May"},
        {"MMMM", "Asia/Shanghai", "zh_CN", kMayDay, "五月"},
        {"MM月", "Asia/Shanghai", "zh_CN", kMayDay, "05月"},
        {"dd", "Asia/Shanghai", "zh_CN", kMayDay, "01"},
        {"MM月dd日", "Asia/Shanghai", "zh_CN", kMayDay, "05月01日"},
        {"yyyy年MM月dd日", "Asia/Shanghai", "zh_CN", kMayDay, "2014年05月01日"},
        {"eee", "Asia/Shanghai", "en_US", kMayDay, "Thu"},
        {"eee", "Asia/Shanghai", "zh_CN", kMayDay, "周四"},
        {"yyyy:MM:dd HH:mm:ss", "Asia/Shanghai", "en_US", kMayDay, "2014:05:01 18:00:00"},
        {"yy:MM:dd HH:mm:ss", "Asia/Shanghai", "en_US", kMayDay, "14:05:01 18:00:00"},
        // Week-year: 29 December 2014 already belongs to the first week of 2015.
        {"YYYY-MM-dd HH:mm", "UTC", "en_US", 1419847200, "2015-12-29 10:00"},
        {"yyyy-MM-dd HH:mm", "UTC", "en_US", 1419847200, "2014-12-29 10:00"},
        // The wall clock jumps from 01:59:59 to 03:00 in New York.
        {"yyyy-MM-dd HH:mm:ss", "America/New_York", "en_US", 1394348399, "2014-03-09 01:59:59"},
        {"yyyy-MM-dd HH:mm:ss", "America/New_York", "en_US", 1394348400, "2014-03-09 03:00:00"},
        {"yyyy-MM-dd HH:mm:ss", "Europe/Berlin", "en_US", 1414285199, "2014-10-26 02:59:59"},
        {"yyyy-MM-dd HH:mm:ss", "Europe/Berlin", "en_US", 1414285200, "2014-10-26 02:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.zone + " " + c.locale);
        EXPECT_EQ(formatter(c.pattern, c.zone, c.locale).stringFromDate(Date(c.at)), c.expected);
    }
}

TEST_F(DateFormatterTest, ParsesTheAppPatterns) {
    struct Case {
        const char* pattern;
        const char* zone;
        const char* locale;
        const char* text;
        double expected;
    };
    // Fields the pattern lacks are filled in the formatter's zone, not in UTC: "HH:mm" with 18:00
    // in Shanghai is 10:00 UTC on 1 January 2000, which is 946684800 + 36000 = 946720800. A date
    // without a time means local midnight. For two-digit years the edges are 49, read as 2049, and
    // 50, read as 1950.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", "en_US", "2014-05-01 18:00:00", kMayDay},
        {"yyyy-MM-dd HH:mm:ss", "UTC", "en_US", "2014-05-01 10:00:00", kMayDay},
        {"yyyy-MM-dd HH:mm", "Asia/Shanghai", "en_US", "2014-05-01 18:00", kMayDay},
        {"yyyy-MM-dd", "Asia/Shanghai", "en_US", "2014-05-01", kMayDayShanghaiMidnight},
        {"yyyy.MM.dd", "Asia/Shanghai", "en_US", "2014.05.01", kMayDayShanghaiMidnight},
        {"yyyy年MM月dd日", "Asia/Shanghai", "zh_CN", "2014年05月01日", kMayDayShanghaiMidnight},
        {"yyyy MMM d", "Asia/Shanghai", "en_US", "2014 May 1", kMayDayShanghaiMidnight},
        {"yyyy MMM d", "Asia/Shanghai", "zh_CN", "2014 5月 1", kMayDayShanghaiMidnight},
        {"yyyy:MM:dd HH:mm:ss", "Asia/Shanghai", "en_US", "2014:05:01 18:00:00", kMayDay},
        // EXIF dates: "yy" takes a four-digit year as written...
        {"yy:MM:dd HH:mm:ss", "Asia/Shanghai", "en_US", "2014:05:01 18:00:00", kMayDay},
        {"yy:MM:dd HH:mm:ss", "UTC", "en_US", "1950:05:01 10:00:00", -620748000},
        // ...and two digits within 1950..2049.
        {"yy:MM:dd HH:mm:ss", "Asia/Shanghai", "en_US", "14:05:01 18:00:00", kMayDay},
        {"yy:MM:dd HH:mm:ss", "UTC", "en_US", "49:05:01 10:00:00", 2503476000},
        {"yy:MM:dd HH:mm:ss", "UTC", "en_US", "50:05:01 10:00:00", -620748000},
        // Missing parts come from 1 January 2000.
        {"HH:mm", "Asia/Shanghai", "en_US", "18:00", 946720800},
        {"MM月dd日", "UTC", "zh_CN", "05月01日", 957139200},
        // Single-digit month where two are written in the pattern.
        {"yyyy-MM-dd HH:mm", "Asia/Shanghai", "en_US", "2014-5-01 18:00", kMayDay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " | " + c.text + " | " + c.zone);
        // The result is an optional, so text that doesn't parse compares unequal to the expected
        // date and fails the row.
        EXPECT_EQ(formatter(c.pattern, c.zone, c.locale).dateFromString(c.text), Date(c.expected));
    }
}

// New York leaves UTC-5 for UTC-4 at 1394348400. The skipped 02:30 is taken at the old offset,
// giving 07:30 UTC, the same instant as 03:30 at the new one. The repeated 01:30 in November is
// taken at UTC-4, 05:30 UTC; the second one would be 3600 seconds later, 1414909800. The Sao Paulo
// midnight resolves to 03:00 UTC, which is 01:00 at UTC-2.
TEST_F(DateFormatterTest, ParsingAcrossDaylightSavingChanges) {
    DateFormatter ny = formatter("yyyy-MM-dd HH:mm:ss", "America/New_York");
    // 02:30 never happened on 9 March 2014: it reads as 03:30 daylight time.
    EXPECT_EQ(ny.dateFromString("2014-03-09 02:30:00"), Date(1394350200));
    EXPECT_EQ(ny.dateFromString("2014-03-09 03:30:00"), Date(1394350200));
    // 01:30 happened twice on 2 November: the first one (daylight time).
    EXPECT_EQ(ny.dateFromString("2014-11-02 01:30:00"), Date(1414906200));
    // A skipped midnight still gives the day (01:00 local).
    EXPECT_EQ(formatter("yyyy-MM-dd", "America/Sao_Paulo").dateFromString("2014-10-19"), Date(1413687600));
    // Not rescued: a text that is no wall time at all.
    EXPECT_EQ(ny.dateFromString("2014-03-09 02:60:00"), std::nullopt);
}

// With leniency not switched on, a text has to fill the whole pattern, leave nothing over and name
// a real day and time, or the answer is nullopt.
TEST_F(DateFormatterTest, BadTextGivesNoDate) {
    DateFormatter f = formatter("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
    // The explicit length 20 keeps the NUL and what follows it in the string; built from the
    // literal alone, it would stop at 2014-05-01.
    const std::string texts[] = {
        "",
        "garbage",
        "2014-05-01",
        "2014-05-01 18:00:00 and more",
        "2014/05/01 18:00:00",
        "2014-02-30 18:00:00",
        "2014-13-01 18:00:00",
        "2014-05-01 25:00:00",
        "2014-05-01 18:61:00",
        "-2014-05-01 18:00:00",
        "\xff\xfe\xfd",
        std::string("2014-05-01\0 18:00:00", 20),
        "<null>",
        std::string(100000, '9'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(f.dateFromString(text), std::nullopt);
    }
    EXPECT_EQ(formatter("yy:MM:dd HH:mm:ss", "UTC").dateFromString("2014:05:01"), std::nullopt);
}

// February 2014 has 28 days, so day 30 runs two past the end and lands on 2 March at 00:00 UTC.
// The same day is refused in BadTextGivesNoDate, where setLenient is not called.
TEST_F(DateFormatterTest, LenientParsingRollsImpossibleDaysOver) {
    DateFormatter f = formatter("yyyy-MM-dd", "UTC");
    f.setLenient(true);
    EXPECT_EQ(f.dateFromString("2014-02-30"), Date(1393718400));  // 2 March
}

TEST_F(DateFormatterTest, NothingToFormatWithGivesNothing) {
    DateFormatter empty;
    EXPECT_EQ(empty.stringFromDate(Date(kMayDay)), "");
    EXPECT_EQ(empty.dateFromString("2014-05-01"), std::nullopt);
    EXPECT_EQ(empty.dateFormat(), "");
    // The pattern is usable here, so the empty string comes from the NaN date and not from a
    // missing format.
    EXPECT_EQ(formatter("yyyy", "UTC").stringFromDate(Date(std::nan(""))), "");
}

TEST_F(DateFormatterTest, ZoneAndLocaleFollowTheDefaultsUntilSet) {
    // Built before the defaults are set and given no zone or locale, so the results below show
    // that it looks them up at the time of use instead of at construction.
    DateFormatter f("yyyy-MM-dd HH:mm MMM");
    core::setPreferredLanguages({"en"});
    TimeZone::setDefaultTimeZone(formatterZone("Asia/Shanghai"));
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "2014-05-01 18:00 May");
    core::setPreferredLanguages({"zh-Hans"});
    TimeZone::setDefaultTimeZone(formatterZone("America/New_York"));
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "2014-05-01 06:00 5月");

    // A far zone for one call, then back to following the default.
    f.setTimeZone(formatterZone("Asia/Tokyo"));
    // Only the zone is overridden: Tokyo's UTC+9 gives 19:00, while the month name still follows
    // the preferred language.
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "2014-05-01 19:00 5月");
    f.setTimeZone(std::nullopt);
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "2014-05-01 06:00 5月");
    // An unknown zone name gives no zone, which means the default.
    f.setTimeZone(TimeZone::timeZoneWithName("Mars/Olympus_Mons"));
    EXPECT_EQ(f.timeZone().name(), "America/New_York");
}

TEST_F(DateFormatterTest, StylesAndNamesInEnglishAndChinese) {
    DateFormatter f;
    f.setTimeZone(formatterZone("Asia/Shanghai"));
    f.setDateStyle(DateFormatter::Style::Full);
    f.setLocale(Locale("en_US"));
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "Thursday, May 1, 2014");
    // The Full style carries no time of day, so reading it back gives Shanghai midnight and not
    // kMayDay.
    EXPECT_EQ(f.dateFromString("Thursday, May 1, 2014"), Date(kMayDayShanghaiMidnight));
    f.setLocale(Locale("zh_CN"));
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "2014年5月1日星期四");
    // With a style set, dateFormat() gives the pattern that the style stands for in the
    // formatter's locale.
    EXPECT_EQ(f.dateFormat(), "y年M月d日EEEE");

    // A pattern replaces the style; a style replaces the pattern.
    f.setDateFormat("yyyy");
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "2014");
    // The style was already Full before the pattern came, so setting the same value again still
    // has to displace the pattern.
    f.setDateStyle(DateFormatter::Style::Full);
    EXPECT_EQ(f.stringFromDate(Date(kMayDay)), "2014年5月1日星期四");

    DateFormatter en = formatter("", "UTC", "en_US"), zh = formatter("", "UTC", "zh_CN");
    ASSERT_EQ(en.monthSymbols().size(), 12u);
    EXPECT_EQ(en.monthSymbols()[0], "January");
    EXPECT_EQ(en.shortMonthSymbols()[11], "Dec");
    EXPECT_EQ(zh.monthSymbols()[0], "一月");
    EXPECT_EQ(zh.shortMonthSymbols()[11], "12月");
    ASSERT_EQ(en.weekdaySymbols().size(), 7u);
    // Weekday lists begin at Sunday, so Thursday is index 4.
    EXPECT_EQ(en.weekdaySymbols()[0], "Sunday");
    EXPECT_EQ(en.shortWeekdaySymbols()[4], "Thu");
    EXPECT_EQ(zh.weekdaySymbols()[0], "星期日");
}

TEST_F(DateFormatterTest, CopiesKeepTheirSettings) {
    DateFormatter original = formatter("yyyy-MM-dd HH:mm", "Asia/Shanghai");
    DateFormatter copy = original;
    // Changed after the copy was made: the copy has to stay at 18:00 in Shanghai until the
    // assignment below gives it UTC.
    original.setTimeZone(formatterZone("UTC"));
    EXPECT_EQ(copy.stringFromDate(Date(kMayDay)), "2014-05-01 18:00");
    copy = original;
    EXPECT_EQ(copy.stringFromDate(Date(kMayDay)), "2014-05-01 10:00");
}

TEST_F(DateFormatterTest, OneFormatterServesSeveralThreads) {
    // One object, used by reference from four threads at once, with no lock in the test. The 1200
    // hourly steps cover 50 days from 8 March, so they cross the change on 9 March but end before
    // November, when an hour repeats and a text would no longer name one instant.
    DateFormatter shared = formatter("yyyy-MM-dd HH:mm:ss", "America/New_York");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Hourly steps over the spring change, different per thread.
                Date date(1394300000 + (t * 300 + i) * 3600.0);
                std::string text = shared.stringFromDate(date);
                // A failed read is an empty optional, which differs from any date and so counts as
                // wrong.
                if (shared.dateFromString(text) != date) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The per-thread readers keep one formatter per pattern; each call's zone and
// locale must still be its own, whatever the calls before it on the thread.
TEST_F(DateFormatterTest, PatternReadsTakeEachCallsZoneAndLocale) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* zone;  // nullptr: the default zone (New York here)
        const char* locale;
        std::optional<Date> expected;
    };
    TimeZone::setDefaultTimeZone(formatterZone("America/New_York"));
    // Rows share patterns but differ in zone or locale, so a setting left over from an earlier
    // call would show. New York midnight is 12 hours after Shanghai's on this day, UTC-4 against
    // UTC+8. May under zh_CN must give nothing even though the same text was read under en_US two
    // rows before.
    const Case cases[] = {
        {"2014-05-01 18:00:00", "yyyy-MM-dd HH:mm:ss", "Asia/Shanghai", nullptr, Date(kMayDay)},
        {"2014-05-01 06:00:00", "yyyy-MM-dd HH:mm:ss", nullptr, nullptr, Date(kMayDay)},
        {"2014-05-01", "yyyy-MM-dd", "Asia/Shanghai", nullptr, Date(kMayDayShanghaiMidnight)},
        {"2014-05-01 10:00:00", "yyyy-MM-dd HH:mm:ss", "UTC", nullptr, Date(kMayDay)},
        {"2014-05-01", "yyyy-MM-dd", nullptr, nullptr, Date(kMayDayShanghaiMidnight + 12 * 3600)},
        {"May 1 2014 18:00", "MMM d yyyy HH:mm", "Asia/Shanghai", "en_US", Date(kMayDay)},
        {"5月 1 2014 18:00", "MMM d yyyy HH:mm", "Asia/Shanghai", "zh_CN", Date(kMayDay)},
        {"May 1 2014 18:00", "MMM d yyyy HH:mm", "Asia/Shanghai", "zh_CN", std::nullopt},
        {"2014-05-01 10:00", "yyyy-MM-dd HH:mm:ss", "UTC", nullptr, std::nullopt},
    };
    // Twice through, so every case follows a call with other settings.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " / " << c.pattern << " / " << (c.zone ? c.zone : "default")
                                            << " / " << (c.locale ? c.locale : "current"));
            std::optional<TimeZone> zone;
            if (c.zone) zone = formatterZone(c.zone);
            std::optional<Locale> locale;
            if (c.locale) locale = Locale(c.locale);
            EXPECT_EQ(DateFormatter::dateFromStringWithPattern(c.text, c.pattern, zone, locale), c.expected);
        }
    }
    // More patterns than a thread keeps: the first is made again, correctly.
    for (int i = 0; i < 12; ++i) {
        // The quotes make the mark literal text, so every round has its own pattern: for i = 0,
        // yyyy'n0' reads 2014n0 as 1 January 2014 00:00 UTC.
        const std::string mark = "n" + std::to_string(i);
        EXPECT_EQ(DateFormatter::dateFromStringWithPattern("2014" + mark, "yyyy'" + mark + "'", formatterZone("UTC")),
                  Date(1388534400))
            << mark;
    }
    EXPECT_EQ(DateFormatter::dateFromStringWithPattern("2014-05-01 18:00:00", "yyyy-MM-dd HH:mm:ss",
                                                       formatterZone("Asia/Shanghai")),
              Date(kMayDay));
    TimeZone::setDefaultTimeZone(std::nullopt);
}

// All four threads read with one pattern at once, each in its own zone; a read in another thread's
// zone would be off by at least an hour, as between Shanghai and Tokyo.
TEST_F(DateFormatterTest, PatternReadsOnSeveralThreadsInTheirOwnZones) {
    const char* zones[] = {"Asia/Shanghai", "America/New_York", "UTC", "Asia/Tokyo"};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const DateFormatter writer = formatter("yyyy-MM-dd HH:mm:ss", zones[t]);
            for (int i = 0; i < 200; ++i) {
                const Date date(1394300000 + (t * 200 + i) * 3600.0);
                const auto read = DateFormatter::dateFromStringWithPattern(writer.stringFromDate(date),
                                                                           "yyyy-MM-dd HH:mm:ss", formatterZone(zones[t]));
                if (read != date) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
