// The hot-trips list the featured trips screen pages through, read with the
// app's own request: 19 trips first, then 18 a page, then the rest, then an
// empty page; among them running and editors' choice trips.
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraTrip.h"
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
    ASSERT_EQ(sizes, (std::vector<size_t>{19, 37, 52, 52}));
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

}  // namespace
}  // namespace standintest
