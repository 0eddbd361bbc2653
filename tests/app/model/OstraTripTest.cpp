/*
 * Checks how a trip is created, read from a server dictionary, refreshed and edited, with the
 * clock and time zone pinned so that expected values are exact. Most tests build a JSON
 * dictionary, turn it into a trip through the fixture's reader and compare the fields; the refresh
 * tests apply a further dictionary to an existing trip through setWithDict, where absent, null and
 * "<null>" values follow rules that differ by key. A trip read from a dictionary also keeps a copy
 * of it, which the mirroring setters update, while a trip made locally has no such copy. The later
 * tests cover default names, copied settings, the cached duration and values of the wrong type.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Bundle.h"
#include "platform/core/Calendar.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "tests/app/model/TripTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using core::Date;

using rltest::midnight;

class Trip : public ::testing::Test {
protected:
    // The zone decides which calendar day an instant falls on: 1400000000 is 16:53 on 13 May 2014
    // in UTC but 00:53 on 14 May in Shanghai. The duration and day date expectations depend on
    // this.
    void SetUp() override {
        rltest::useZone("Asia/Shanghai");
        // The half second matters. A new trip's localId must drop it, while the default
        // modification dates must keep it.
        core::RunLoop::main().setNow(1400000000.5);
    }
    // Goes through the same static entry point as a server answer, so each call gives a fresh trip
    // with no values left from an earlier one.
    static std::shared_ptr<OstraTrip> read(const Json& dict) { return OstraTrip::travelInfoFromDict(dict); }
    // As a fixture member it is built before SetUp runs, and googletest makes a new fixture for
    // each test, so no two tests share a home.
    rltest::TempHome home_;
};

// The id also shifts the date, so waypoints with different ids get different times: id 11 is added
// at 1400000011.
Json photoWaypoint(uint64_t id, const char* photo) {
    return {{"id", id}, {"photo", photo}, {"date_added", 1400000000 + id}};
}

TEST_F(Trip, NewTripHasTheCreationDefaults) {
    auto trip = std::make_shared<OstraTrip>();
    EXPECT_EQ(trip->localId, 1400000000u);  // the fraction is cut off
    EXPECT_EQ(trip->travelId, 0u);
    EXPECT_EQ(trip->name(), OstraTrip::defaultName());
    EXPECT_TRUE(trip->isDefaultName());
    EXPECT_TRUE(trip->showTipAddBanner);
    EXPECT_FALSE(trip->shouldUpload);
    EXPECT_FALSE(trip->isCreatedInServer());
    EXPECT_TRUE(trip->points.empty());
    EXPECT_FALSE(geo::CoordinateIsValid(trip->startCoordinate()));
    // The pool hands its trip back as the RLSleepPoolTrip base, so the cast brings both pointers
    // to one type before their identity is compared.
    EXPECT_EQ(trip->sleepPool()->trip().get(), static_cast<RLSleepPoolTrip*>(trip.get()));
    EXPECT_EQ(trip->description(), "<OstraTrip " + OstraTrip::defaultName() + ">");
    EXPECT_FALSE(trip->dictionayValue.has_value());
}

TEST_F(Trip, ReadingNothingGivesNoTripAndAnEmptyDictionaryGivesAnEmptyOne) {
    EXPECT_EQ(OstraTrip::travelInfoFromDict(nullptr), nullptr);
    EXPECT_EQ(OstraTrip::travelInfoFromDict(Json(nullptr)), nullptr);

    auto trip = read(Json::object());
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->travelId, 0u);
    // Reading takes localId from the id, here 0, and replaces the clock value that a newly created
    // trip starts with.
    EXPECT_EQ(trip->localId, 0u);
    EXPECT_FALSE(trip->name().has_value());
    // The stored flag and the public answer differ: reading sets the flag, but isCreatedInServer
    // also needs a travelId other than 0.
    EXPECT_TRUE(trip->storedIsCreatedInServer());
    EXPECT_FALSE(trip->isCreatedInServer());  // the id is 0
    EXPECT_TRUE(trip->shouldUpload);
    ASSERT_NE(trip->userInfo, nullptr);
    EXPECT_EQ(trip->userInfo->userId, 0u);
    EXPECT_TRUE(trip->days.empty());
    EXPECT_TRUE(trip->points.empty());
    // The copy holds the mirrored counts as numbers.
    const Json& copy = *trip->dictionayValue;
    EXPECT_EQ(copy["recommended"], false);
    EXPECT_EQ(copy["view_count"], 0);
    EXPECT_EQ(copy["comment_count"], 0);
    EXPECT_EQ(copy["recommendations"], 0);
    // A missing name stays out of the copy altogether, whereas the counts and the recommended flag
    // are written with defaults even though the input had none.
    EXPECT_FALSE(copy.contains("name"));
    // No modification dates in the answer: now.
    EXPECT_EQ(trip->lastUpdated, Date(1400000000.5));
    EXPECT_EQ(trip->trivialLastUpdated, Date(1400000000.5));
}

TEST_F(Trip, ReadsTheTripDictionary) {
    // Numbers come both as JSON numbers and as text, since the reader has to accept either. The id
    // is the largest unsigned 64-bit value, which a signed integer or a double could not hold
    // exactly.
    const Json dict = {
        {"id", "18446744073709551615"},
        {"name", "Lhasa"},
        {"date_added", 1400000000},
        {"first_timezone", "Asia/Tokyo"},
        {"date_complete", 1400300000},
        {"last_modified", 1400100000},
        {"trivial_last_modified", "1400200000"},
        {"view_count", "12"},
        {"comment_count", 3},
        {"recommendations", 4},
        {"covered_countries", {{{"type", 1}, {"id", 86}, {"name", "China"}}, {{"type", 99}}, "junk"}},
        {"cities", {"Lhasa", "Shigatse"}},
        {"recommended", true},
        {"user", {{"id", 7}, {"name", "ann"}}},
        {"waypoints", 25},
        {"privacy", "2"},
        {"day_count", 5},
        {"mileage", 1200},
        {"poi_infos_count", {{"flight", 1}, {"hotel", 2}, {"sights", 3}, {"restaurant", 4}, {"mall", "5"}}},
        {"summary", "Up high"},
        {"popular_place_str", "Tibet"},
        {"is_hot_trip", true},
        {"is_featured_trip", 1},
        {"liked_count", 9},
        {"total_comments_count", 11},
    };
    auto trip = read(dict);
    EXPECT_EQ(trip->travelId, 18446744073709551615ull);
    EXPECT_EQ(trip->localId, trip->travelId);
    EXPECT_EQ(trip->name(), "Lhasa");
    EXPECT_EQ(trip->storedStartDate(), Date(1400000000));
    ASSERT_TRUE(trip->startDateTimeZone);
    EXPECT_EQ(trip->startDateTimeZone->name(), "Asia/Tokyo");
    EXPECT_EQ(trip->endDate, Date(1400300000));
    EXPECT_EQ(trip->lastUpdated, Date(1400100000));
    EXPECT_EQ(trip->trivialLastUpdated, Date(1400200000));
    EXPECT_EQ(trip->viewCount(), 12);
    EXPECT_EQ(trip->replyCount(), 3);
    EXPECT_EQ(trip->recommenCount(), 4);
    ASSERT_EQ(trip->countries.size(), 1u);  // the unknown type and the text are skipped
    EXPECT_EQ(trip->countries[0]->name, "China");
    EXPECT_EQ(trip->cities, (std::vector<std::string>{"Lhasa", "Shigatse"}));
    EXPECT_TRUE(trip->isRecommended());
    EXPECT_EQ(trip->userInfo->userId, 7u);
    EXPECT_EQ(trip->waypointsCount, 25);
    EXPECT_EQ(trip->privacy, 2);
    EXPECT_EQ(trip->duration(), 5);
    EXPECT_TRUE(trip->isCreatedInServer());
    EXPECT_EQ(trip->mileage, 1200);
    // The five counts come from the nested poi_infos_count, with "sights" feeding attractionsCount
    // and "mall" feeding shopCount. Distinct values from 1 to 5 expose any swapped pair, and the
    // text "5" still counts as a number.
    EXPECT_EQ((std::vector<int>{trip->flightsCount, trip->hotelsCount, trip->attractionsCount, trip->resturantsCount,
                                trip->shopCount}),
              (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(trip->shouldUpload);
    EXPECT_EQ(trip->summary, "Up high");
    EXPECT_EQ(trip->mainLocationString, "Tibet");
    EXPECT_TRUE(trip->isHotTrip);
    EXPECT_TRUE(trip->isFeaturedTrip);
    EXPECT_EQ(trip->likeTripCount, 9);
    // view_count fills both viewCount and viewTripCount. The comment figures are separate:
    // replyCount is 3 from comment_count, while commentTripCount is 11 from total_comments_count.
    EXPECT_EQ(trip->viewTripCount, 12);
    EXPECT_EQ(trip->commentTripCount, 11);
    // The copy keeps what was read, with the mirrored values as numbers.
    EXPECT_EQ((*trip->dictionayValue)["view_count"], 12);
    EXPECT_EQ((*trip->dictionayValue)["summary"], "Up high");
}

TEST_F(Trip, StartZoneFollowsTheFirstTimezoneRule) {
    struct Case {
        const char* what;
        Json value;  // null: key absent
        // Needed beside the value because an absent key and a null one behave differently: the
        // first clears the zone, the second keeps it.
        bool present;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a known zone", "Europe/Paris", true, "Europe/Paris"},
        {"an unknown zone", "Mars/Olympus", true, std::nullopt},
        {"the key missing", nullptr, false, std::nullopt},
        {"<null> keeps the zone", "<null>", true, "America/New_York"},
        {"null keeps the zone", nullptr, true, "America/New_York"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto trip = std::make_shared<OstraTrip>();
        // Starting from a zone that no case supplies tells the three outcomes apart: replaced,
        // cleared to none, or kept as New York.
        trip->startDateTimeZone = core::TimeZone::timeZoneWithName("America/New_York");
        Json dict = {{"id", 1}};
        if (c.present) dict["first_timezone"] = c.value;
        trip->setWithDict(dict);
        EXPECT_EQ(trip->startDateTimeZone ? std::optional(trip->startDateTimeZone->name()) : std::nullopt, c.expected);
    }
}

TEST_F(Trip, CoverDependsOnTheDevice) {
    struct Case {
        const char* what;
        core::Idiom idiom;
        Json dict;
        std::optional<std::string> expected;
    };
    const Json all = {{"cover_image_1600", "http://c/1600.jpg"},
                      {"cover_image_w640", "http://c/640.jpg"},
                      {"cover_image", "http://c/plain.jpg"}};
    // Each device looks at its own size first, 1600 for a tablet and w640 for a phone, then at the
    // plain cover_image. Empty text and null count as absent, so the search goes on past them and
    // may end with no cover.
    const std::vector<Case> cases = {
        {"tablet takes 1600", core::Idiom::Pad, all, "http://c/1600.jpg"},
        {"phone takes 640", core::Idiom::Phone, all, "http://c/640.jpg"},
        {"phone never takes 1600", core::Idiom::Phone, {{"cover_image_1600", "http://c/1600.jpg"}}, std::nullopt},
        {"tablet with only 1600", core::Idiom::Pad, {{"cover_image_1600", "http://c/1600.jpg"}}, "http://c/1600.jpg"},
        {"empty 1600 on a tablet falls back", core::Idiom::Pad,
         {{"cover_image_1600", ""}, {"cover_image", "http://c/plain.jpg"}}, "http://c/plain.jpg"},
        {"null 640 falls back", core::Idiom::Phone,
         {{"cover_image_w640", nullptr}, {"cover_image", "http://c/plain.jpg"}}, "http://c/plain.jpg"},
        {"empty texts give none", core::Idiom::Phone, {{"cover_image_w640", ""}, {"cover_image", ""}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The idiom has to be set before reading, because the reader picks the address for the
        // device and stores the result in coverUrl.
        core::Device::setIdiom(c.idiom);
        auto trip = read(c.dict);
        EXPECT_EQ(trip->coverUrl ? std::optional(trip->coverUrl->absoluteString()) : std::nullopt, c.expected);
    }
}

TEST_F(Trip, RefreshKeepsWhatTheAnswerLeavesOut) {
    // Every value checked later starts out different from its default, so a kept value cannot be
    // mistaken for a reset one.
    auto trip = read({{"id", 5},
                      {"mileage", 300},
                      {"last_modified", 1400000100},
                      {"days", {{{"day", 1}, {"date", "2014-05-13"}, {"waypoints", {photoWaypoint(1, "http://p/1.jpg")}}}}},
                      {"poi_infos_count", {{"flight", 2}}}});
    ASSERT_EQ(trip->points.size(), 1u);

    trip->setWithDict({{"id", 5}, {"mileage", nullptr}});
    EXPECT_EQ(trip->mileage, 300);                         // null mileage keeps the old value
    EXPECT_EQ(trip->lastUpdated, Date(1400000100));        // no "last_modified": kept
    EXPECT_EQ(trip->points.size(), 1u);                    // no "days": points kept
    // Unlike mileage and the points, the place counts are not kept: the 2 flights read before are
    // gone once poi_infos_count is absent.
    EXPECT_EQ(trip->flightsCount, 0);                      // counts missing: 0

    // The text "<null>" is treated like a real null, so the mileage stays at 300.
    trip->setWithDict({{"id", 5}, {"mileage", "<null>"}});
    EXPECT_EQ(trip->mileage, 300);
}

// A trip's kilometres and its owner's total of that one trip read one
// figure: both round half up.
TEST_F(Trip, MileageRoundsAsItsOwnersTotalDoes) {
    struct Case {
        Json km;
        int whole;
    };
    // 162.5 and 4.5 are the telling cases: half up gives 163 and 5, where rounding halves to the
    // even number would give 162 and 4. Text is rounded like a number.
    for (const Case& c : {Case{162.6, 163}, Case{162.5, 163}, Case{162.4, 162}, Case{5.5, 6}, Case{"4.5", 5}, Case{0.4, 0}}) {
        SCOPED_TRACE(c.km.dump());
        auto trip = read({{"id", 5}, {"mileage", c.km}, {"user", {{"id", 8}, {"mileage", c.km}}}});
        EXPECT_EQ(trip->mileage, c.whole);
        ASSERT_TRUE(trip->userInfo);
        // The owner holds the total as text, the trip as an integer, hence the conversion before
        // comparing.
        EXPECT_EQ(trip->userInfo->mileage, std::to_string(c.whole));
    }
}

TEST_F(Trip, DaysKeepAWaypointWithAnyOfItsPhotoUrls) {
    struct Case {
        const char* key;
        uint64_t id;
    };
    const std::vector<Case> cases = {{"photo", 1}, {"photo_s", 2}, {"photo_w640", 3}};
    Json waypoints = Json::array();
    for (const auto& c : cases)
        waypoints.push_back({{"id", c.id}, {c.key, "http://p/" + std::to_string(c.id) + ".jpg"}});
    // A waypoint with neither photo nor text is dropped, so the points must match the three photo
    // cases exactly.
    waypoints.push_back({{"id", 9}, {"track", true}});
    auto trip = read({{"id", 41}, {"days", {{{"day", 1}, {"date", "2014-05-13"}, {"waypoints", waypoints}}}}});
    ASSERT_EQ(trip->points.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].key);
        EXPECT_EQ(trip->points[i]->remoteId, cases[i].id);
        EXPECT_TRUE(trip->points[i]->hasPhoto());
    }
}

TEST_F(Trip, DaysKeepPhotoAndTextWaypointsWithTheHeaderAtRowZero) {
    // Of the four waypoints on day 1, only 11 and 12 survive: 13 is a bare track point, and the
    // empty text of 14 counts as no text. Day 3 has an unreadable date but a photo, so it stays.
    const Json dict = {
        {"id", 40},
        {"name", "Coast"},
        {"user", {{"id", 3}}},
        {"waypoints", 99},
        {"days",
         {
             {{"day", 1},
              {"date", "2014-05-13"},
              {"waypoints",
               {photoWaypoint(11, "http://p/11.jpg"), {{"id", 12}, {"text", "hello"}}, {{"id", 13}, {"track", true}},
                {{"id", 14}, {"text", ""}}}}},
             {{"day", 2}, {"date", "2014-05-14"}, {"waypoints", {{{"id", 21}, {"track", true}}}}},
             {{"day", "3"}, {"date", "bad"}, {"waypoints", {photoWaypoint(31, "http://p/31.jpg")}}},
         }},
    };
    auto trip = read(dict);
    EXPECT_EQ(trip->waypointsCount, 99);  // the number at trip level
    ASSERT_EQ(trip->days.size(), 2u);     // day 2 holds only a bare track point
    const auto& first = trip->days[0];
    EXPECT_EQ(first.dayIndex, 1);
    core::Calendar calendar;
    calendar.setTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    EXPECT_EQ(first.date, midnight(calendar, 2014, 5, 13));
    // Two kept waypoints plus the header make three rows, so a waypoint's row is its position in
    // the day plus one.
    ASSERT_EQ(first.rowCount(), 3u);
    EXPECT_EQ(first.waypointAtRow(0), nullptr);  // the header
    EXPECT_EQ(first.waypointAtRow(1)->remoteId, 11u);
    EXPECT_EQ(first.waypointAtRow(2)->remoteId, 12u);
    EXPECT_EQ(trip->days[1].dayIndex, "3");  // as the JSON gives it
    EXPECT_FALSE(trip->days[1].date.has_value());

    // The flat list joins the kept waypoints of all days, 11, 12 and 31, without entries for the
    // header rows.
    ASSERT_EQ(trip->points.size(), 3u);  // JSON order, not sorted
    EXPECT_EQ(trip->points[0]->remoteId, 11u);
    EXPECT_EQ(trip->points[2]->remoteId, 31u);
    for (const auto& point : trip->points) {
        EXPECT_EQ(point->travelId, 40u);
        EXPECT_EQ(point->travelName, "Coast");
        // Each point holds the trip's own owner object, not an equal copy.
        EXPECT_EQ(point->userInfo, trip->userInfo);
    }
}

TEST_F(Trip, MirroringSettersWriteIntoTheKeptCopyOnly) {
    // Without a kept copy the setters change only the trip itself and must not create one.
    auto local = std::make_shared<OstraTrip>();
    local->setViewCount(3);
    local->setName("Mine");
    EXPECT_FALSE(local->dictionayValue.has_value());
    EXPECT_EQ(local->viewCount(), 3);

    auto trip = read({{"id", 1}, {"name", "Old"}});
    trip->setIsRecommended(true);
    trip->setViewCount(8);
    trip->setRecommenCount(9);
    trip->setReplyCount(10);
    trip->setName("New");
    // Clearing the name affects the trip but not the copy, which therefore still says "New" below.
    trip->setName(std::nullopt);  // nothing written for no name
    const Json& copy = *trip->dictionayValue;
    EXPECT_EQ(copy["recommended"], true);
    EXPECT_EQ(copy["view_count"], 8);
    EXPECT_EQ(copy["recommendations"], 9);
    EXPECT_EQ(copy["comment_count"], 10);
    EXPECT_EQ(copy["name"], "New");
    EXPECT_FALSE(trip->name().has_value());
}

TEST_F(Trip, DefaultNamesAndCopiedSettings) {
    auto trip = std::make_shared<OstraTrip>();
    ASSERT_NE(OstraTrip::defaultName(), "Trip Name");  // else the reset below would prove nothing
    // Both built-in names are recognised whatever the current language, and are replaced by the
    // localized default.
    for (const char* fixed : {"旅程名称", "Trip Name"}) {
        trip->setName(fixed);
        trip->resetDefaultName();
        EXPECT_EQ(trip->name(), OstraTrip::defaultName()) << fixed;
    }
    // One letter more than the fixed name: only an exact match is reset, so a name chosen by the
    // user survives.
    trip->setName("Trip Names");
    trip->resetDefaultName();
    EXPECT_EQ(trip->name(), "Trip Names");
    EXPECT_FALSE(trip->isDefaultName());
    EXPECT_EQ(OstraTrip::defaultName(), core::Bundle::localizedString("TRIP_NAME_DEFAULT", ""));

    auto other = std::make_shared<OstraTrip>();
    other->setName("Other");
    other->wifiOnly = true;
    other->privacy = 2;
    other->setConnectToSina(true);
    other->setConnectToTencent(true);
    other->setConnectToQQ(true);
    trip->setWithTrip(*other);
    EXPECT_EQ(trip->name(), "Other");
    EXPECT_TRUE(trip->wifiOnly);
    EXPECT_EQ(trip->privacy, 2);
    EXPECT_TRUE(trip->connectToSina());
    EXPECT_TRUE(trip->connectToTencent());
    // The QQ setting stays off although the source trip had it on; the copied connections are Sina
    // and Tencent.
    EXPECT_FALSE(trip->connectToQQ());
}

TEST_F(Trip, DurationCountsCalendarDaysOnceTheTripHasEnded) {
    auto trip = std::make_shared<OstraTrip>();
    trip->setStartDate(Date(1400000000));  // 2014-05-14 00:53 in Shanghai
    EXPECT_EQ(trip->duration(), 0);        // running
    trip->endDate = Date(1400000000 + 2 * 86400 + 3600);  // 2014-05-16 01:53
    EXPECT_EQ(trip->duration(), 2);  // ended: the real count, not the 0 of the running trip
    trip->endDate = Date(1400000000 + 10 * 86400);
    EXPECT_EQ(trip->duration(), 2);  // computed once
    // Setting -1 discards the stored result, so the next call counts again from the current dates.
    // Changing endDate alone does not do that.
    trip->setDuration(-1);
    EXPECT_EQ(trip->duration(), 10);
    // The trip lasts 46 hours but goes from 14 May to 15 May, which counts as 1.
    trip->endDate = Date(1400000000 + 2 * 86400 - 7200);  // 2014-05-15 22:53: calendar days, not 24 h spans
    trip->setDuration(-1);
    EXPECT_EQ(trip->duration(), 1);

    auto sameDay = std::make_shared<OstraTrip>();
    sameDay->setStartDate(Date(1400000000));
    sameDay->endDate = Date(1400000000 + 3600);
    EXPECT_EQ(sameDay->duration(), 0);
}

TEST_F(Trip, CreatedInServerAndLatestPOIReadThroughTheirRules) {
    auto trip = std::make_shared<OstraTrip>();
    trip->setIsCreatedInServer(true);
    EXPECT_FALSE(trip->isCreatedInServer());
    trip->travelId = 9;
    EXPECT_TRUE(trip->isCreatedInServer());

    auto poi = std::make_shared<OstraPOI>();
    trip->setLatestAddedPOI(poi);
    EXPECT_EQ(trip->latestAddedPOI(), poi);
    // The banner flag only hides the stored place; it does not erase it, so switching the flag
    // back on returns the same object.
    trip->showTipAddBanner = false;
    EXPECT_EQ(trip->latestAddedPOI(), nullptr);
    trip->showTipAddBanner = true;
    EXPECT_EQ(trip->latestAddedPOI(), poi);
}

TEST_F(Trip, WrongTypesNeverStopTheReading) {
    // Nearly every key carries a value of the wrong kind. Each must fall back on its own to zero,
    // none or an empty list without spoiling the rest.
    const Json dict = {{"id", Json::array()},          {"name", 42},
                       {"date_added", "soon"},         {"first_timezone", 5},
                       {"covered_countries", "none"},  {"cities", {1, nullptr, "A"}},
                       {"user", "nobody"},             {"days", Json::array({"x", {{"waypoints", "y"}}})},
                       {"poi_infos_count", "none"},    {"privacy", {{"a", 1}}},
                       {"view_count", "<null>"}};
    auto trip = read(dict);
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->travelId, 0u);
    EXPECT_FALSE(trip->name()) << "a number is no name";
    EXPECT_FALSE(trip->storedStartDate());
    EXPECT_FALSE(trip->startDateTimeZone);
    EXPECT_TRUE(trip->countries.empty());
    EXPECT_EQ(trip->cities, (std::vector<std::string>{"A"})) << "nor a city";
    // Neither the plain text nor the day whose waypoints are a text yields a day, as a day needs
    // at least one usable waypoint.
    EXPECT_TRUE(trip->days.empty());
    EXPECT_EQ(trip->privacy, 0);
    EXPECT_EQ(trip->viewCount(), 0);

    // Only null gives no trip. Any other value that is not a dictionary, such as this text, is
    // read like an empty one.
    auto fromText = OstraTrip::travelInfoFromDict(Json("text"));
    ASSERT_NE(fromText, nullptr);
    EXPECT_EQ(fromText->travelId, 0u);
}

}  // namespace
