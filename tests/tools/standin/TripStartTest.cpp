// A trip starts at its first moment: a point older than the day the trip was
// made on moves its start back, and the list of the user's trips, the trip's
// page and its days read the same start and the same length.
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

constexpr double kMadeOn = 1765800000;  // 20:00 on 2025-12-15 in Shanghai
constexpr double kDaySeconds = 86400;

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
        Json listed;
        const auto owner = std::to_string(core::idValue(core::objectValue(page, "user"), "id"));
        // The user's trips, page by page (the Me tab's list).
        for (int start = 0; listed.is_null() && start < 2000; start += 100) {
            const Json trips =
                core::arrayValue(jsonOf(demo.get("users/" + owner + "/trips/?count=100&start=" + std::to_string(start))),
                                 "trips");
            if (trips.empty()) break;
            for (const auto& t : trips)
                if (std::to_string(core::idValue(t, "id")) == trip) listed = t;
        }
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

}  // namespace
}  // namespace standintest
