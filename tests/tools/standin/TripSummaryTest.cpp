// A trip's summary (its waypoint count, days, distance and kinds of places)
// reads the same in the lists and on its page, for seeded trips as for
// written ones: each place counts once, under its own kind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

// The user's trip of that id as the user's list shows it, page by page.
Json listedTrip(Client& client, uint64_t owner, uint64_t trip) {
    // Asks for pages of 100 at start 0, 100 and so on up to 1900, so a server that kept sending
    // full pages would still get at most 20 requests.
    for (int start = 0; start < 2000; start += 100) {
        const Json trips = core::arrayValue(
            jsonOf(client.get("users/" + std::to_string(owner) + "/trips/?count=100&start=" + std::to_string(start))),
            "trips");
        // An empty page is the end of the list. The function then gives a null Json, which is why
        // callers check is_object() before reading fields.
        if (trips.empty()) break;
        for (const auto& t : trips)
            if (core::idValue(t, "id") == trip) return t;
    }
    return Json();
}

// Adds up the waypoint arrays of the days instead of reading a count field, so the number can be
// held against the count that the list gives.
size_t pageWaypoints(const Json& page) {
    size_t count = 0;
    for (const auto& day : core::arrayValue(page, "days")) count += core::arrayValue(day, "waypoints").size();
    return count;
}

TEST(StandInTripSummary, EverySeededTripKeepsTheSummaryItsWaypointsGive) {
    rltest::TempHome home;
    StandIn api;
    auto& store = api.server().store();
    // Fetched before any summary is made again, so trip.doc below stands for the summary as
    // seeding left it.
    const auto trips = store.children("trip", 0);
    ASSERT_FALSE(trips.empty());
    for (const auto& trip : trips) {
        SCOPED_TRACE(core::stringValue(trip.doc, "name") + " " + std::to_string(trip.id));
        // Making the summary again from the waypoints changes nothing.
        standin::refreshTripContent(api.server().service(), trip.id);
        // Read anew from the store after the refresh, to have something to compare with the
        // document fetched earlier.
        const auto made = store.item("trip", trip.id);
        ASSERT_TRUE(made);
        EXPECT_EQ(core::objectValue(trip.doc, "content"), core::objectValue(made->doc, "content"));
        // The doubles are compared exactly, without a tolerance: making the summary twice from the
        // same waypoints has to give the same value.
        EXPECT_EQ(core::doubleValue(trip.doc, "mileage"), core::doubleValue(made->doc, "mileage"));
    }
}

TEST(StandInTripSummary, TheListAndThePageOfASeededTripReadTheSameDaysAndWaypoints) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    // A trip that seeding lengthens after it is first made.
    const auto found = api.server().store().withField("trip", "name", "Shanghai to Hangzhou, slowly");
    // The name has to be unique, or front() could pick a different trip from the one meant.
    ASSERT_EQ(found.size(), 1u);
    const uint64_t id = found.front().id;
    const Json listed = listedTrip(demo, demoUser().id, id);
    ASSERT_TRUE(listed.is_object());
    const Json page = jsonOf(demo.get("trips/" + std::to_string(id) + "/waypoints/"));
    const Json& days = core::arrayValue(page, "days");
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(static_cast<size_t>(core::intValue(listed, "waypoints")), pageWaypoints(page));
    // The count is held against the number of the last day, not against days.size(). Entries for
    // days 1, 2 and 4 would call for a day_count of 4, not 3.
    EXPECT_EQ(core::intValue(listed, "day_count"), core::intValue(days.back(), "day"));
    EXPECT_EQ(core::intValue(page, "day_count"), core::intValue(listed, "day_count"));
    EXPECT_EQ(core::doubleValue(page, "mileage"), core::doubleValue(listed, "mileage"));
}

TEST(StandInTripSummary, EachPlaceCountsOnceUnderItsOwnKind) {
    rltest::TempHome home;
    StandIn api;
    auto& store = api.server().store();
    // Gives the ids as strings because they are posted as poi_id form fields.
    auto pointsOf = [&](int category) {
        std::vector<std::string> ids;
        for (const auto& p : store.withField("place", "category", category)) ids.push_back(std::to_string(p.id));
        return ids;
    };
    const auto sights = pointsOf(11), hotels = pointsOf(10), restaurants = pointsOf(5), shops = pointsOf(6);
    // The cases below index sights[1] and the first of the other lists, so these checks have to
    // come before the array is built.
    ASSERT_GE(sights.size(), 2u);
    ASSERT_FALSE(hotels.empty());
    ASSERT_FALSE(restaurants.empty());
    ASSERT_FALSE(shops.empty());
    struct Case {
        const char* what;
        std::vector<std::string> visits;  // the points of interest of the waypoints, in order
        int sights, restaurants, malls;
    };
    const Case cases[] = {
        {"one sight, visited three times", {sights[0], sights[0], sights[0]}, 1, 0, 0},
        {"a hotel is no sight", {hotels[0], sights[0]}, 1, 0, 0},
        {"two sights, back at the first", {sights[0], sights[1], sights[0]}, 2, 0, 0},
        {"a restaurant twice and a shop", {restaurants[0], shops[0], restaurants[0], sights[1]}, 1, 1, 1},
    };
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto trip = std::to_string(core::idValue(
            jsonOf(demo.post("trips/create/", {{"name", c.what}, {"time", "1765800000"}, {"timezone", "Asia/Shanghai"}})),
            "id"));
        ASSERT_NE(trip, "0");
        // Visits are an hour apart, so they keep the order of the case. The start is 20:00 in
        // Shanghai, so the fourth visit of the last case falls at midnight, on the next day, and
        // the counts must still cover the whole trip.
        long long time = 1765800000;
        for (const auto& poi : c.visits) {
            time += 3600;
            const auto answer = demo.post("trips/" + trip + "/add_waypoint/",
                                          {{"text", "Here"}, {"time", std::to_string(time)},
                                           {"timezone", "Asia/Shanghai"}, {"poi_id", poi}});
            ASSERT_EQ(answer.statusCode, 200);
        }
        const Json page = jsonOf(demo.get("trips/" + trip + "/waypoints/"));
        const Json listed = listedTrip(demo, demoUser().id, std::stoull(trip));
        ASSERT_TRUE(listed.is_object());
        // Both answers are held to the same numbers. For the first case, three visits to sights[0]
        // have to read as one sight on the page and in the list alike.
        for (const Json* answer : {&page, &listed}) {
            const Json& kinds = core::objectValue(*answer, "poi_infos_count");
            EXPECT_EQ(core::intValue(kinds, "sights"), c.sights);
            EXPECT_EQ(core::intValue(kinds, "restaurant"), c.restaurants);
            EXPECT_EQ(core::intValue(kinds, "mall"), c.malls);
        }
    }
}

}  // namespace
}  // namespace standintest
