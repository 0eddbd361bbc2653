// A trip starts at its first moment: a point older than the day the trip was
// made on moves its start back, and the list of the user's trips, the trip's
// page and its days read the same start and the same length.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

constexpr double kMadeOn = 1765800000;  // 20:00 on 2025-12-15 in Shanghai
constexpr double kDaySeconds = 86400;

// The trip as the owner's list of trips (the Me tab's) answers it, page by page.
Json listedTrip(Client& client, const Json& page, const std::string& trip) {
    const auto owner = std::to_string(core::idValue(core::objectValue(page, "user"), "id"));
    for (int start = 0; start < 2000; start += 100) {
        const Json trips = core::arrayValue(
            jsonOf(client.get("users/" + owner + "/trips/?count=100&start=" + std::to_string(start))), "trips");
        if (trips.empty()) break;
        for (const auto& t : trips)
            if (std::to_string(core::idValue(t, "id")) == trip) return t;
    }
    return nullptr;
}

TEST(StandInTripStart, AnOlderPointMovesTheStartBackOnEveryAnswer) {
    struct Case {
        const char* what;
        double olderBy;  // seconds before the day the trip was made on; 0: none
        const char* firstDay;
        int days;
    };
    for (const Case c : {Case{"only points of its own days", 0, "2025-12-15", 2},
                         Case{"a photo taken ten days before", 10 * kDaySeconds, "2025-12-05", 12}}) {
        SCOPED_TRACE(c.what);
        rltest::TempHome home;
        StandIn api;
        Client demo(api.baseUrl());
        ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
        const auto trip = std::to_string(core::idValue(
            jsonOf(demo.post("trips/create/", {{"name", "First trip"},
                                               {"time", std::to_string(static_cast<long long>(kMadeOn))},
                                               {"timezone", "Asia/Shanghai"}})),
            "id"));
        ASSERT_NE(trip, "0");
        auto add = [&](double time) {
            auto answer = demo.post("trips/" + trip + "/add_waypoint/",
                                    {{"text", "A note"},
                                     {"time", std::to_string(static_cast<long long>(time))},
                                     {"timezone", "Asia/Shanghai"}});
            ASSERT_EQ(answer.statusCode, 200) << std::string(answer.body.begin(), answer.body.end());
        };
        add(kMadeOn + 3600);
        add(kMadeOn + kDaySeconds);
        if (c.olderBy > 0) add(kMadeOn - c.olderBy);

        const Json page = jsonOf(demo.get("trips/" + trip + "/waypoints/"));
        const Json listed = listedTrip(demo, page, trip);
        ASSERT_TRUE(listed.is_object());
        EXPECT_EQ(core::doubleValue(page, "date_added"), kMadeOn - c.olderBy);
        EXPECT_EQ(core::doubleValue(listed, "date_added"), core::doubleValue(page, "date_added"));
        EXPECT_EQ(core::intValue(page, "day_count"), c.days);
        EXPECT_EQ(core::intValue(listed, "day_count"), c.days);
        // Day 1 is the start's day, the last day the trip's last; no point falls before day 1.
        const Json& days = core::arrayValue(page, "days");
        ASSERT_FALSE(days.empty());
        EXPECT_EQ(core::intValue(days.front(), "day"), 1);
        EXPECT_EQ(core::stringValue(days.front(), "date"), c.firstDay);
        EXPECT_EQ(core::intValue(days.back(), "day"), c.days);
        EXPECT_EQ(core::stringValue(days.back(), "date"), "2025-12-16");
    }
}

// One trip, one day count: each moment's date is read where it was written,
// and the trip has as many days as its page lists, on the page and in the
// lists, across a local midnight in zones east and west of UTC.
TEST(StandInTripStart, EveryAnswerCountsTheDaysOfTheDatesTheMomentsWereWrittenOn) {
    struct Moment {
        int day, hour, minute;  // December 2026, on the wall clock of `zone`
        const char* zone;
        int offsetHours;  // the zone's in December
    };
    struct Case {
        const char* what;
        std::vector<Moment> moments;  // the first is the first photo
        int days;
        const char* lastDate;
    };
    const Moment zurichStart{7, 10, 0, "Europe/Zurich", 1}, shanghaiStart{7, 10, 0, "Asia/Shanghai", 8},
        newYorkStart{7, 10, 0, "America/New_York", -5};
    const Case cases[] = {
        {"Zürich, a text at 23:30", {zurichStart, {16, 23, 30, "Europe/Zurich", 1}}, 10, "2026-12-16"},
        {"Zürich, a text just after midnight", {zurichStart, {17, 0, 10, "Europe/Zurich", 1}}, 11, "2026-12-17"},
        {"Shanghai, a text at 23:30", {shanghaiStart, {16, 23, 30, "Asia/Shanghai", 8}}, 10, "2026-12-16"},
        {"Shanghai, a text just after midnight", {shanghaiStart, {17, 0, 10, "Asia/Shanghai", 8}}, 11, "2026-12-17"},
        {"New York, a text at 23:30", {newYorkStart, {16, 23, 30, "America/New_York", -5}}, 10, "2026-12-16"},
        {"New York, a text just after midnight", {newYorkStart, {17, 0, 10, "America/New_York", -5}}, 11, "2026-12-17"},
        {"a text without a place (UTC) at 23:30 UTC, 00:30 in Zürich, after one at a place",
         {zurichStart, {16, 22, 0, "Europe/Zurich", 1}, {16, 23, 30, "UTC", 0}},
         10,
         "2026-12-16"},
        {"an earlier moment further east on a later date than the latest one",
         {zurichStart, {17, 0, 30, "Asia/Shanghai", 8}, {16, 20, 0, "UTC", 0}},
         11,
         "2026-12-17"},
    };
    auto instant = [](const Moment& m) {
        // 2026-12-01 00:00 UTC, then the wall clock less the zone's offset.
        return 1796083200.0 + (m.day - 1) * kDaySeconds + m.hour * 3600.0 + m.minute * 60.0 - m.offsetHours * 3600.0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rltest::TempHome home;
        StandIn api;
        Client demo(api.baseUrl());
        ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
        const Moment& start = c.moments.front();
        const auto trip = std::to_string(core::idValue(
            jsonOf(demo.post("trips/create/", {{"name", "Late texts"},
                                               {"time", std::to_string(static_cast<long long>(instant(start)))},
                                               {"timezone", start.zone}})),
            "id"));
        ASSERT_NE(trip, "0");
        for (const Moment& m : c.moments) {
            auto answer = demo.post("trips/" + trip + "/add_waypoint/",
                                    {{"text", "A note"},
                                     {"time", std::to_string(static_cast<long long>(instant(m)))},
                                     {"timezone", m.zone}});
            ASSERT_EQ(answer.statusCode, 200) << std::string(answer.body.begin(), answer.body.end());
        }
        const Json page = jsonOf(demo.get("trips/" + trip + "/waypoints/"));
        const Json& days = core::arrayValue(page, "days");
        ASSERT_FALSE(days.empty());
        EXPECT_EQ(core::intValue(page, "day_count"), c.days);
        EXPECT_EQ(core::intValue(days.back(), "day"), c.days) << "the page lists as many days as it counts";
        EXPECT_EQ(core::stringValue(days.back(), "date"), c.lastDate);
        const Json listed = listedTrip(demo, page, trip);
        ASSERT_TRUE(listed.is_object());
        EXPECT_EQ(core::intValue(listed, "day_count"), c.days);
    }
}

}  // namespace
}  // namespace standintest
