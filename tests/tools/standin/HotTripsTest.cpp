// The hot-trips list the featured trips screen pages through, read with the
// app's own request: 19 trips first, then 18 a page, then the rest, then an
// empty page; among them running and editors' choice trips.
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"

namespace standintest {
namespace {

class HotTrips : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;
    HotTrips() { pointAppAt(api); }
    ~HotTrips() override { forgetAppPointing(); }

    // The list after one more page (the fresh answer, the cache being empty).
    std::vector<std::shared_ptr<OstraTrip>> nextPage(const std::vector<std::shared_ptr<OstraTrip>>& shown) {
        std::optional<std::vector<std::shared_ptr<OstraTrip>>> result;
        OstraTrip::loadTrips(
            shown, [&](std::vector<std::shared_ptr<OstraTrip>> trips) { result = std::move(trips); },
            [&](const std::optional<std::string>& message, const std::optional<core::Error>&) {
                ADD_FAILURE() << "trips/hot/ failed: " << message.value_or("");
                result.emplace(shown);
            });
        EXPECT_TRUE(rltest::runUntil([&] { return result.has_value(); }, 20, "a page of hot trips"));
        return result.value_or(shown);
    }
};

TEST_F(HotTrips, PageThroughEveryPublicTripThenAnEmptyPage) {
    std::vector<size_t> sizes;
    std::vector<std::shared_ptr<OstraTrip>> trips;
    for (int page = 0; page < 4; ++page) {
        trips = nextPage(trips);
        sizes.push_back(trips.size());
    }
    ASSERT_EQ(sizes, (std::vector<size_t>{19, 37, 55, 55}));
    std::set<uint64_t> ids;
    int running = 0, featured = 0, runningFeatured = 0;
    for (const auto& trip : trips) {
        ids.insert(trip->travelId);
        EXPECT_TRUE(trip->coverUrl.has_value()) << trip->name().value_or("");
        EXPECT_GT(trip->waypointsCount, 0) << trip->name().value_or("");
        if (!trip->endDate) ++running;
        if (trip->isFeaturedTrip) ++featured;
        if (!trip->endDate && trip->isFeaturedTrip) ++runningFeatured;
    }
    EXPECT_EQ(ids.size(), trips.size()) << "no trip on two pages";
    // The demo's unfinished trip and the two running light trips.
    EXPECT_EQ(running, 3);
    EXPECT_EQ(featured, 5);
    EXPECT_EQ(runningFeatured, 1);
}

// The tablet's seeds: summaries for the large tile's bubble, a waypoint with
// more likers than the popover shows, one with exactly as many, one unplaced.
TEST_F(HotTrips, TabletTripsCarryTheirSummariesLikersAndAnUnplacedWaypoint) {
    std::vector<std::shared_ptr<OstraTrip>> trips;
    for (int page = 0; page < 3; ++page) trips = nextPage(trips);
    std::shared_ptr<OstraTrip> quiet, bridges, rail;
    for (const auto& trip : trips) {
        const auto name = trip->name().value_or("");
        if (name == "Quiet weekend by the lake") quiet = trip;
        if (name == "Bridges") bridges = trip;
        if (name == "Three weeks on a rail pass") rail = trip;
    }
    ASSERT_TRUE(quiet && bridges && rail);
    EXPECT_EQ(quiet->summary.value_or(""), "");
    EXPECT_EQ(bridges->summary.value_or(""), "Wanderlust");
    EXPECT_GT(rail->summary.value_or("").size(), 300u);

    bool done = false;
    OstraTrip::loadTripWaypoints(
        rail, [&](std::shared_ptr<OstraTrip>) { done = true; },
        [&](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            ADD_FAILURE() << message.value_or("");
            done = true;
        });
    ASSERT_TRUE(rltest::runUntil([&] { return done; }, 20, "the trip"));
    ASSERT_FALSE(rail->days.empty());
    const auto& shown = rail->days.front().waypoints;
    ASSERT_GE(shown.size(), 3u);
    struct Case {
        size_t index;
        int likes;
        size_t listed;
    };
    for (const auto& c : {Case{0, 20, 14}, Case{1, 13, 13}}) {
        SCOPED_TRACE(c.index);
        std::optional<OstraWaypoint::Replies> replies;
        OstraWaypoint::loadWaypointComments(
            shown[c.index], "start=0&count=50", [&](OstraWaypoint::Replies r) { replies = std::move(r); },
            [&](const std::optional<std::string>& message, const std::optional<core::Error>&) {
                ADD_FAILURE() << message.value_or("");
                replies.emplace();
            });
        ASSERT_TRUE(rltest::runUntil([&] { return replies.has_value(); }, 20, "the likers"));
        EXPECT_EQ(shown[c.index]->likeCount(), c.likes);
        EXPECT_EQ(replies->userlist.size(), c.listed) << "the popover asks for 14";
    }
    EXPECT_EQ(shown[2]->locationString().value_or(""), "");
    EXPECT_NE(shown[0]->locationString().value_or(""), "");
}

}  // namespace
}  // namespace standintest
