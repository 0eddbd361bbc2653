// What the tablet trip editor edits on the stand-in: the demo's unfinished
// trip ends with three days of two places each, a text without a photo and
// a last waypoint without a place; its finished friends-only trip is there
// for edits on the server.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

class TripEditorSeeds : public ::testing::Test {
protected:
    StandIn api;
    Client demo{api.baseUrl()};

    Json demoTrip(const std::string& name) {
        const Json answer = jsonOf(demo.get("users/1/trips/?count=100"));
        for (const auto& trip : core::arrayValue(answer, "trips"))
            if (core::stringValue(trip, "name") == name) return trip;
        ADD_FAILURE() << "no trip " << name;
        return Json();
    }
};

TEST_F(TripEditorSeeds, TheUnfinishedTripEndsWithThreeDaysOfTwoPlaces) {
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const Json trip = demoTrip("Shanghai to Hangzhou, slowly");
    ASSERT_TRUE(trip.is_object());
    const Json page = jsonOf(demo.get("trips/" + std::to_string(core::idValue(trip, "id")) + "/waypoints/"));
    const Json& days = core::arrayValue(page, "days");
    ASSERT_GE(days.size(), 3u);
    int textOnly = 0;
    for (size_t d = days.size() - 3; d < days.size(); ++d) {
        SCOPED_TRACE(d);
        std::set<uint64_t> places;
        for (const auto& w : core::arrayValue(days[d], "waypoints")) {
            if (core::hasKey(w, "poi")) places.insert(core::idValue(core::objectValue(w, "poi"), "id"));
            if (!core::hasKey(w, "photo") && !core::stringValue(w, "text").empty()) ++textOnly;
        }
        EXPECT_EQ(places.size(), 2u);
    }
    EXPECT_GE(textOnly, 1) << "a text without a photo";
    const Json& last = core::arrayValue(days.back(), "waypoints").back();
    EXPECT_FALSE(core::hasKey(last, "poi")) << "the last waypoint has no place";
}

TEST_F(TripEditorSeeds, TheDemoHasAFinishedFriendsOnlyTrip) {
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const Json trip = demoTrip("Bernese Oberland with friends");
    ASSERT_TRUE(trip.is_object());
    EXPECT_EQ(core::intValue(trip, "privacy"), 1);
    EXPECT_TRUE(core::hasKey(trip, "date_complete")) << "finished";
}

}  // namespace
}  // namespace standintest
