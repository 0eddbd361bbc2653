/*
 * Checks how dates become texts and texts dates, how calendar days are shifted and compared, and
 * where a photo's capture date comes from. DeviceClock pins the time zone, and its helpers turn
 * wall-clock readings into dates and back, so the expectations read as local times. ListDate adds
 * a fixed language and a fixed moment, while AssetDate writes small JPEG files into a temporary
 * home. Zone, language, clock and the model hook are process-wide, so a test has to set them
 * before it computes the dates that depend on them.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSDate+RLDate.h"
#include "app/category/NSNumber+Date.h"
#include "app/category/NSString+DateFormat.h"
#include "app/model/OstraModelHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/RelativeTimeFormatter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "platform/media/Asset.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;

// A device in Shanghai (or another zone) whose clock reads `now`.
class DeviceClock : public ::testing::Test {
protected:
    // Runs before each test body, so a zone set by one test does not carry over into the next
    // DeviceClock test.
    void SetUp() override { setZone("Asia/Shanghai"); }

    // Sets the default and the system zone together, so code reading either one sees the same
    // device. ASSERT_TRUE returns from this helper only: an unknown name leaves both zones as they
    // were, marks the test failed and lets the caller go on.
    void setZone(const char* name) {
        auto zone = core::TimeZone::timeZoneWithName(name);
        ASSERT_TRUE(zone);
        core::TimeZone::setDefaultTimeZone(zone);
        core::TimeZone::setSystemTimeZone(zone);
    }
    // A wall-clock reading in the device's zone.
    static Date at(const char* text) {
        // The text is read in the zone current at this moment, so setZone has to come before at().
        // The same text gives another instant after a zone change.
        auto d = DateFormat::dateWithDateFormat(text, "yyyy-MM-dd HH:mm:ss");
        // ASSERT_TRUE cannot be used in a function that returns a value. A bad text therefore
        // fails the test here, and the work goes on with a default Date.
        EXPECT_TRUE(d) << text;
        return d.value_or(Date());
    }
    // Fixes an instant, not a reading: if the zone changes afterwards, the clock stays at the same
    // moment but shows another wall time.
    static void setNow(const char* text) { core::RunLoop::main().setNow(at(text).timeIntervalSince1970()); }
    static std::string reading(Date d) { return DateFormat::stringWithDateFormat(d, "yyyy-MM-dd HH:mm:ss"); }

    rltest::TempHome home_;
};

}  // namespace

TEST_F(DeviceClock, CalendarDaysKeepTheWallTimeAcrossDaylightSaving) {
    setZone("America/New_York");
    const Date beforeChange = at("2014-03-08 12:00:00");  // spring forward in the night after
    EXPECT_EQ(reading(RLDate::tomorrow(beforeChange)), "2014-03-09 12:00:00");
    // New York skips from 02:00 to 03:00 on 9 March 2014, so noon to noon is 23 hours. Adding
    // 86400 seconds instead of a calendar day would land on 13:00.
    EXPECT_EQ(RLDate::tomorrow(beforeChange).timeIntervalSinceDate(beforeChange), 23 * 3600);
    EXPECT_EQ(reading(RLDate::yesterday(at("2014-03-10 12:00:00"))), "2014-03-09 12:00:00");
    // Goes back over the change: 7 March 08:30 to 10 March 08:30 is 71 hours, yet the reading
    // stays 08:30.
    EXPECT_EQ(reading(RLDate::days(-3, at("2014-03-10 08:30:00"))), "2014-03-07 08:30:00");
    EXPECT_EQ(reading(RLDate::days(0, beforeChange)), "2014-03-08 12:00:00");
    // Midnight of the 9th lies before the change and 18:45:10 after it. Subtracting 18 h 45 min 10
    // s as plain seconds would overshoot by an hour, to 23:00 on the 8th.
    EXPECT_EQ(reading(RLDate::day(at("2014-03-09 18:45:10"))), "2014-03-09 00:00:00");
}

TEST_F(DeviceClock, BetweenDatesComparesWholeDaysInEitherOrder) {
    // The bounds sit late on their first day and early on their last. Comparing instants would
    // reject 1 May 00:00:01, almost 23 hours before a, though it shares a's calendar day.
    const Date a = at("2014-05-01 23:00:00");
    const Date b = at("2014-05-05 01:00:00");
    struct Case {
        const char* day;
        bool between;
    } cases[] = {
        {"2014-05-01 00:00:01", true},  // same day as one bound, before it in time
        {"2014-05-05 23:59:59", true},  // same day as the other bound, after it
        {"2014-05-03 12:00:00", true},
        {"2014-04-30 23:59:59", false},
        {"2014-05-06 00:00:00", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RLDate::betweenDate(at(c.day), a, b), c.between) << c.day;
        EXPECT_EQ(RLDate::betweenDate(at(c.day), b, a), c.between) << c.day << " (bounds swapped)";
    }
}

TEST_F(DeviceClock, CurrentYearFollowsTheClock) {
    // In UTC this moment is still 16:30 on 31 December 2013, so taking the years in UTC instead of
    // the device's zone would flip the first two answers.
    setNow("2014-01-01 00:30:00");
    EXPECT_TRUE(RLDate::isCurrentYear(at("2014-12-31 23:59:59")));
    EXPECT_FALSE(RLDate::isCurrentYear(at("2013-12-31 23:59:59")));
    EXPECT_FALSE(RLDate::isCurrentYear(at("2015-01-01 00:00:00")));
}

TEST_F(DeviceClock, ConvertDateKeepsTheWallClockReadingInTheOtherZone) {
    const auto shanghai = *core::TimeZone::timeZoneWithName("Asia/Shanghai");
    const auto tokyo = *core::TimeZone::timeZoneWithName("Asia/Tokyo");
    // The extra 0.75 second shows whether the conversion carries fractions over; the .000 below
    // says that it drops them.
    const Date tenInShanghai = at("2014-05-06 10:00:00").dateByAddingTimeInterval(0.75);
    auto converted = RLDate::convertDate(tenInShanghai, shanghai, tokyo);
    ASSERT_TRUE(converted);
    EXPECT_EQ(DateFormat::stringWithDateFormat(*converted, "yyyy-MM-dd HH:mm:ss.SSS", tokyo), "2014-05-06 10:00:00.000");
    // Tokyo is an hour ahead of Shanghai, so its 10:00 comes 3600 seconds earlier. The dropped
    // 0.75 adds to that distance.
    EXPECT_EQ(tenInShanghai.timeIntervalSinceDate(*converted), 3600.75);
}

TEST_F(DeviceClock, FormatsInTheDeviceZoneAfterAFormatInAFarZone) {
    const Date d = at("2014-05-06 07:08:09");
    const auto far = *core::TimeZone::timeZoneWithName("Pacific/Kiritimati");
    // Shanghai is at UTC+8 and Kiritimati at UTC+14, so 07:08 reads six hours later.
    EXPECT_EQ(DateFormat::stringWithDateFormat(d, "HH:mm", far), "13:08");
    // The zone argument counts for its own call. A formatter that kept the far zone would give
    // 13:08 here again.
    EXPECT_EQ(DateFormat::stringWithDateFormat(d, "HH:mm"), "07:08");
    EXPECT_EQ(DateFormat::UTCString(d), "2014-05-05 23:08:09");
    setZone("Europe/London");
    // London is at UTC+1 in May, so 23:08:09 UTC on the 5th reads 00:08:09 on the 6th. A device
    // zone remembered from the earlier calls would still show 07:08:09.
    EXPECT_EQ(RLDate::localDescription(d), "2014-05-06 00:08:09");
}

TEST_F(DeviceClock, TextsParseWithTheirPatternOrNotAtAll) {
    // A pattern without time fields gives midnight in the device's zone.
    EXPECT_EQ(reading(*DateFormat::dateWithDateFormat("2014.05.06", "yyyy.MM.dd")), "2014-05-06 00:00:00");
    EXPECT_FALSE(DateFormat::dateWithDateFormat("2014-05-06", "yyyy.MM.dd"));
    EXPECT_FALSE(DateFormat::dateWithDateFormat("", "yyyy.MM.dd"));
}

TEST_F(DeviceClock, DatesFromServerNumbers) {
    EXPECT_FALSE(DateFormat::dateWithNumber(nullptr));
    // JSON null, the text "<null>" and an object give no date, as a null pointer does. Zero is a
    // real value and means the start of 1970, so it must not be taken for missing.
    const Json values = {{"null", nullptr}, {"text null", "<null>"}, {"zero", 0}, {"half", 1.5},
                         {"text", "100"}, {"object", Json::object()}};
    EXPECT_FALSE(DateFormat::dateWithNumber(&values["null"]));
    EXPECT_FALSE(DateFormat::dateWithNumber(&values["text null"]));
    EXPECT_FALSE(DateFormat::dateWithNumber(&values["object"]));
    ASSERT_TRUE(DateFormat::dateWithNumber(&values["zero"]));
    EXPECT_EQ(DateFormat::UTCString(*DateFormat::dateWithNumber(&values["zero"])), "1970-01-01 00:00:00");
    // Fractions of a second are kept, and a number sent as text counts like the number itself.
    EXPECT_EQ(DateFormat::dateWithNumber(&values["half"])->timeIntervalSince1970(), 1.5);
    EXPECT_EQ(DateFormat::dateWithNumber(&values["text"])->timeIntervalSince1970(), 100);
}

// The difference has to be strictly above 0.1. 0.1 - 0 equals the limit and 1.0 - 0.9 comes out
// just below it in doubles, so neither is later, while 100.11 - 100 is. Null against -1 gives 0 -
// (-1) = 1, which is later.
TEST(NumberDate, LaterMeansMoreThanATenthOfASecond) {
    struct Case {
        Json self, other;
        bool later;
    } cases[] = {
        {1.0, 0.9, false},  // 0.1 (to double rounding) is not later
        {0.1, 0, false},
        {100.11, 100, true},
        {"200", "199", true},
        {100, 200, false},
        {nullptr, -1, true},  // a missing value counts as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberDate::laterThanDateNumber(c.self, c.other), c.later) << c.self << " vs " << c.other;
    }
}

// List-date texts with the clock at 15:30 on 6 May 2014 in Shanghai.
class ListDate : public DeviceClock {
protected:
    void SetUp() override {
        // The base goes first because setNow reads its text in the device's zone; 15:30 has to be
        // a Shanghai reading.
        DeviceClock::SetUp();
        core::setPreferredLanguages({"en"});
        setNow("2014-05-06 15:30:00");
    }
    // Counts back from the clock fixed in SetUp. A negative argument gives a later moment.
    static Date ago(double seconds) { return Date::now().dateByAddingTimeInterval(-seconds); }
    static std::string text(Date d) { return DateFormat::_stringFromDate(d).value_or("<none>"); }
    // The key is translated at the call, in the language preferred then. Any space between number
    // and words has to come from the translation.
    static std::string count(int n, const char* key) { return std::to_string(n) + core::localized(key); }
};

TEST_F(ListDate, SecondsAndMinutesAgoToday) {
    // Fractions are cut, so 1.9 shows 1. Seconds run up to and including 60; from 61 the whole
    // minutes count, so 119 / 60 gives 1 and 120 / 60 gives 2. The singular key is for exactly 1,
    // and 0 takes the plural.
    struct Case {
        double secondsAgo;
        int shown;
        const char* key;
    } cases[] = {
        {0, 0, "SECONDS_AGO"},   {1, 1, "SECOND_AGO"},  {1.9, 1, "SECOND_AGO"}, {2, 2, "SECONDS_AGO"},
        {60, 60, "SECONDS_AGO"}, {61, 1, "MIN_AGO"},    {119, 1, "MIN_AGO"},    {120, 2, "MINS_AGO"},
        {3600, 60, "MINS_AGO"},  {-30, 30, "SECONDS_AGO"},  // later today: by the absolute difference
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(ago(c.secondsAgo)), count(c.shown, c.key)) << c.secondsAgo;
    }
    // If the singular and plural texts were equal, the cases above could not tell which key was
    // chosen.
    EXPECT_NE(core::localized("SECOND_AGO"), core::localized("SECONDS_AGO"));
    EXPECT_NE(core::localized("MIN_AGO"), core::localized("MINS_AGO"));
}

TEST_F(ListDate, TodayYesterdayAndEarlierDays) {
    // Looked up while English is still preferred, since these two texts fill the english column.
    const std::string today = core::localized("TODAY");
    const std::string yesterday = core::localized("YESTERDAY");
    struct Case {
        const char* date;
        std::string english, chinese;
    } cases[] = {
        {"2014-05-06 13:29:59", today + " 13:29", "今天 13:29"},
        {"2014-05-07 16:00:00", today + " 16:00", "今天 16:00"},  // a later day is handled like today
        {"2014-05-05 23:00:00", yesterday + " 23:00", "昨天 23:00"},
        {"2014-05-05 00:00:00", yesterday + " 00:00", "昨天 00:00"},  // exactly one day before today's start
        {"2014-05-04 23:59:59", "May 4", "05月04日"},
        {"2014-01-01 00:00:01", "Jan 1", "01月01日"},
        {"2014-01-01 00:00:00", "2014 Jan 1", "2014年01月01日"},  // the start of this year counts as earlier
        {"2013-12-31 10:00:00", "2013 Dec 31", "2013年12月31日"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(at(c.date)), c.english) << c.date;
    }
    // The same dates run again after the switch, so a word or pattern kept from the English pass
    // would show up here.
    core::setPreferredLanguages({"zh-Hans"});
    for (const auto& c : cases) {
        EXPECT_EQ(text(at(c.date)), c.chinese) << c.date;
    }
    EXPECT_FALSE(DateFormat::_stringFromDate(std::nullopt));

    // The patterns follow the app state's flag, not the language itself.
    core::setPreferredLanguages({"en"});
    // English is still preferred, so the Chinese month and day can only come from this hook.
    OstraModelHooks::shared().chinese = [] { return true; };
    EXPECT_EQ(text(at("2014-05-04 23:59:59")), "05月04日");
}

TEST_F(ListDate, RelativeTextWithinThirtyDaysElseTheListDate) {
    // Expected texts come from a formatter with the same settings, not from fixed words. The empty
    // past expression leaves out "ago", and the margin of 45 seconds makes 44 seconds read like an
    // interval of 0.
    core::RelativeTimeFormatter reference;
    reference.setPastDeicticExpression(std::string());
    reference.setPresentTimeIntervalMargin(45);

    const Date twentyNineDays = ago(29 * 86400);
    EXPECT_EQ(DateFormat::relativeString(twentyNineDays), reference.stringForTimeInterval(-29 * 86400));
    EXPECT_NE(DateFormat::relativeString(twentyNineDays), text(twentyNineDays));
    // The limit is 30 x 86400 = 2592000 seconds. A tenth of a second less still gives the relative
    // text, and exactly the limit gives the list date.
    const Date justUnder = ago(2591999.9);
    EXPECT_EQ(DateFormat::relativeString(justUnder), reference.stringForTimeInterval(-2591999.9));
    const Date thirtyDays = ago(2592000);
    EXPECT_EQ(DateFormat::relativeString(thirtyDays), text(thirtyDays));
    // Thirty days before 6 May 15:30 is 6 April 15:30, in the same year, so the text has no year.
    EXPECT_EQ(DateFormat::relativeString(thirtyDays), "Apr 6");

    EXPECT_EQ(DateFormat::relativeString(ago(44)), reference.stringForTimeInterval(0));
    EXPECT_EQ(DateFormat::relativeString(ago(300)).find("ago"), std::string::npos);
}

TEST_F(ListDate, FormattersMayBeUsedFromSeveralThreadsAtOnce) {
    // The photo import formats off the main loop while the main loop does.
    const Date d = at("2014-05-04 08:09:10");
    // Each thread keeps to its own pattern, so a formatter changed by another thread between setup
    // and use would give a text that does not match.
    const char* patterns[] = {"yyyy", "MM-dd", "HH:mm:ss", "yyyy.MM.dd HH:mm"};
    const char* expected[] = {"2014", "05-04", "08:09:10", "2014.05.04 08:09"};
    std::vector<std::thread> threads;
    // One counter for each thread; a thread touches its own element only, so the counters need no
    // lock.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while threads are starting. The rest is captured
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (DateFormat::stringWithDateFormat(d, patterns[t]) != expected[t]) ++wrong[t];
                if (DateFormat::_stringFromDate(d) != std::optional<std::string>("May 4")) ++wrong[t];
            }
        });
    }
    // The counters may be read only after the threads have ended.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Capture dates of library photos.
class AssetDate : public DeviceClock {
protected:
    // Writes a small JPEG below the home and hands it back as an asset. The date goes into the
    // file already written, so the picture has to be saved before the EXIF step.
    std::shared_ptr<media::Asset> photo(const char* name, std::optional<std::string> exifDate) {
        const auto file = home_.root() / "Pictures" / name;
        auto jpeg = gfx::Image::fromColor(gfx::RGBA{1, 0, 0, 1}, 8, 8).jpegData(0.8);
        EXPECT_TRUE(jpeg.ok());
        EXPECT_TRUE(core::writeAtomically(file, *jpeg).ok());
        // Without a date the EXIF step is skipped, so the photo has no capture date, which is a
        // different case from one that cannot be read.
        if (exifDate) {
            gfx::Exif exif;
            exif.dateTimeOriginal = exifDate;
            EXPECT_TRUE(exif.write(file).ok());
        }
        return std::make_shared<media::Asset>(file, name);
    }
};

TEST_F(AssetDate, ExifOriginalDateInTheDeviceZone) {
    auto asset = photo("a.jpg", "2014:05:01 10:00:00");
    auto date = DateFormat::dateWithAsset(*asset);
    ASSERT_TRUE(date);
    EXPECT_EQ(reading(*date), "2014-05-01 10:00:00");  // four-digit year taken as written
    // When the file has a readable date, the general lookup and the EXIF lookup agree.
    EXPECT_EQ(DateFormat::exifDateWithAsset(*asset), date);
}

TEST_F(AssetDate, WithoutExifDateTheAssetsOwnDate) {
    auto asset = photo("b.jpg", std::nullopt);
    EXPECT_FALSE(DateFormat::exifDateWithAsset(*asset));
    auto date = DateFormat::dateWithAsset(*asset);
    ASSERT_TRUE(date && asset->date());
    // The fallback is compared to within a millisecond, not for exact equality.
    EXPECT_NEAR(date->timeIntervalSince1970(), asset->date()->timeIntervalSince1970(), 1e-3);
}

TEST_F(AssetDate, UnreadableExifDateGivesNone) {
    // A date that is present but unreadable does not fall back to the asset's own date, unlike a
    // missing one.
    auto asset = photo("c.jpg", "yesterday");
    EXPECT_FALSE(DateFormat::dateWithAsset(*asset));
    EXPECT_FALSE(DateFormat::exifDateWithAsset(*asset));
}
