/*
 * Checks the wording that RelativeTimeFormatter gives to a span of time, in English and Chinese.
 * The fixture sets the process time zone and the main loop's clock before each test, so a test may
 * change the zone without upsetting the next one. Expected texts come either from listFormatter,
 * which widens the present and drops the word for the past, or from a formatter given only a
 * locale.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/core/RelativeTimeFormatter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/TimeZone.h"
#include "tests/support/TempHome.h"

using core::Date;
using core::Locale;
using core::RelativeTimeFormatter;

class RelativeTimeFormatterTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    void SetUp() override {
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
        core::RunLoop::main().setNow(1398938400);  // 2014-05-01 18:00 in Shanghai
    }
    // The list's formatter: a 45-second present and no word for the past.
    static RelativeTimeFormatter listFormatter(const char* locale) {
        RelativeTimeFormatter f;
        f.setLocale(Locale(locale));
        f.setPresentTimeIntervalMargin(45);
        f.setPastDeicticExpression("");
        return f;
    }
};

TEST_F(RelativeTimeFormatterTest, NamesTheLargestWholeUnit) {
    struct Case {
        double seconds;
        const char* english;
        const char* chinese;
    };
    // Negative seconds lie in the past, and the margin of 45 counts on both sides. Only the
    // largest unit that fits is named and the rest is dropped: 119 seconds is 1 minute, 29 days is
    // 4 weeks (29 / 7 = 4, remainder 1).
    const Case cases[] = {
        {0, "just now", "刚刚"},
        {-45, "just now", "刚刚"},
        {45, "just now", "刚刚"},
        {-46, "46 seconds", "46秒"},
        {-60, "1 minute", "1分钟"},
        {-119, "1 minute", "1分钟"},
        {-120, "2 minutes", "2分钟"},
        {-5 * 3600, "5 hours", "5小时"},
        {-86400, "1 day", "1天"},
        {-3 * 86400, "3 days", "3天"},
        {-8 * 86400, "1 week", "1周"},
        {-29 * 86400, "4 weeks", "4周"},
        {-31 * 86400, "1 month", "1个月"},
        {-400 * 86400, "1 year", "1年"},
        {120, "2 minutes from now", "2分钟后"},
        {2 * 86400, "2 days from now", "2天后"},
    };
    RelativeTimeFormatter en = listFormatter("en_US"), zh = listFormatter("zh_CN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(en.stringForTimeInterval(c.seconds), c.english);
        EXPECT_EQ(zh.stringForTimeInterval(c.seconds), c.chinese);
    }
}

TEST_F(RelativeTimeFormatterTest, DefaultsUseTheLocaleWords) {
    RelativeTimeFormatter en;
    en.setLocale(Locale("en_US"));
    EXPECT_EQ(en.stringForTimeInterval(-120), "2 minutes ago");
    // Without a margin set, 1 second still counts as the present and 2 seconds no longer does.
    EXPECT_EQ(en.stringForTimeInterval(-1), "just now");
    EXPECT_EQ(en.stringForTimeInterval(-2), "2 seconds ago");
    RelativeTimeFormatter zh;
    zh.setLocale(Locale("zh_CN"));
    EXPECT_EQ(zh.stringForTimeInterval(-120), "2分钟前");
    zh.setPresentDeicticExpression("现在");
    EXPECT_EQ(zh.stringForTimeInterval(0), "现在");
}

TEST_F(RelativeTimeFormatterTest, DaysAreCalendarDays) {
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("America/New_York"));
    RelativeTimeFormatter en = listFormatter("en_US");
    // Noon to noon over the spring change is 23 hours, still a day.
    EXPECT_EQ(en.stringForTimeIntervalFromDate(Date(1394298000), Date(1394380800)), "1 day from now");
    // The dates are 82,800 seconds apart, so dividing by 86,400 would find no whole day.
    EXPECT_EQ(en.stringForTimeIntervalFromDate(Date(1394380800), Date(1394298000)), "1 day");
    // A date that is not a number gives an empty text.
    EXPECT_EQ(en.stringForTimeIntervalFromDate(Date(0), Date(std::nan(""))), "");
}
