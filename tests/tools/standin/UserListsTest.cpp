// A user's lists on the stand-in, read by the app's own readers through the
// newer client: the seeded follows, wishes, liked trips and photos,
// achievements and tips, and the paging of each list to its end.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/place/RLReview.h"
#include "platform/http/Reachability.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

class StandInUserLists : public ::testing::Test {
protected:
    void SetUp() override {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
    }
    void TearDown() override { http::Reachability::setForcedStatus(std::nullopt); }

    static std::shared_ptr<OstraUserInfo> user(uint64_t id) {
        return OstraUserInfo::userInfoFromDict(Json{{"id", id}});
    }
    OstraUserInfo::FailureBlock failure() {
        return [this](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            failures.push_back(message.value_or("(no message)"));
        };
    }
    // Runs one reader call until its page (the last one, when a cached page came first) is in.
    template <typename Page, typename Call>
    Page read(Call call) {
        std::optional<Page> page;
        bool done = false;
        call([&](Page p) {
            page = std::move(p);
            done = true;
        });
        EXPECT_TRUE(rltest::runUntil([&] { return done || !failures.empty(); })) << "no answer";
        rltest::drain();
        EXPECT_TRUE(failures.empty()) << failures.front();
        return page.value_or(Page{});
    }

    rltest::TempHome home;
    StandIn api;
    std::vector<std::string> failures;
};

TEST_F(StandInUserLists, FollowsAndWishesAreTheSeededOnesAndEndOnTheirLastPage) {
    auto followings =
        read<OstraUserInfo::UsersPage>([&](auto done) { OstraUserInfo::userFollowing(user(1), {}, done, failure()); });
    std::set<uint64_t> ids;
    for (const auto& u : followings.users) ids.insert(u->userId);
    EXPECT_EQ(ids, (std::set<uint64_t>{2, 3, 6}));
    EXPECT_FALSE(followings.hasMoreData);
    for (const auto& u : followings.users) EXPECT_FALSE(u->userName.empty());

    auto followers =
        read<OstraUserInfo::UsersPage>([&](auto done) { OstraUserInfo::userFollowers(user(1), {}, done, failure()); });
    ids.clear();
    for (const auto& u : followers.users) ids.insert(u->userId);
    EXPECT_EQ(ids, (std::set<uint64_t>{2, 3, 4, 7}));

    // Asking past the end gives an empty page, and the list ends.
    auto after = read<OstraUserInfo::UsersPage>(
        [&](auto done) { OstraUserInfo::userFollowers(user(1), followers.users, done, failure()); });
    EXPECT_EQ(after.users.size(), followers.users.size());
    EXPECT_FALSE(after.hasMoreData);

    auto wishes =
        read<OstraUserInfo::PlacesPage>([&](auto done) { OstraUserInfo::userWishes(user(1), {}, done, failure()); });
    std::set<std::string> names;
    for (const auto& p : wishes.places) names.insert(p->name);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_TRUE(names.count("冰岛") || names.count("Iceland")) << "the country by its code";
    EXPECT_FALSE(wishes.hasMoreData);
}

TEST_F(StandInUserLists, LikedTripsAndPhotosArePagedWithoutRepeats) {
    auto favorites =
        read<OstraUserInfo::TripsPage>([&](auto done) { OstraUserInfo::userFavorites(user(2), {}, done, failure()); });
    ASSERT_FALSE(favorites.trips.empty());
    EXPECT_EQ(favorites.totalCount, static_cast<int64_t>(favorites.trips.size()));
    for (const auto& t : favorites.trips) EXPECT_NE(t->travelId, 0u);

    auto likes = read<OstraUserInfo::LikesPage>(
        [&](auto done) { OstraUserInfo::userLikes(user(2), {}, Json(), done, failure()); });
    ASSERT_FALSE(likes.waypoints.empty());
    std::set<uint64_t> seen;
    for (const auto& w : likes.waypoints) EXPECT_TRUE(seen.insert(w->remoteId).second) << w->remoteId;
    ASSERT_GT(core::toDouble(&likes.lastModified), 0);
    // The next page holds only older photos; past the last, nothing more.
    for (int pages = 0; pages < 10; ++pages) {
        const size_t before = likes.waypoints.size();
        likes = read<OstraUserInfo::LikesPage>([&](auto done) {
            OstraUserInfo::userLikes(user(2), likes.waypoints, likes.lastModified, done, failure());
        });
        for (size_t i = before; i < likes.waypoints.size(); ++i)
            EXPECT_TRUE(seen.insert(likes.waypoints[i]->remoteId).second)
                << "repeated " << likes.waypoints[i]->remoteId;
        if (likes.waypoints.size() == before) break;
    }
    EXPECT_TRUE(likes.lastModified.is_null()) << "the end has no cursor";
}

TEST_F(StandInUserLists, LikedPhotosOfOneTimeAreAllListedWhereverAPageEnds) {
    // The cursor is the last photo's time and asks for older ones: a run of
    // photos of one time cut by a page's end would lose the rest of the run.
    struct Case {
        int newer;  // photos of distinct, later times first
        int tied;  // then this many of one time
        const char* what;
    };
    const Case cases[] = {
        {0, 25, "a run across the first page's end"},
        {15, 10, "a run starting inside the first page"},
        {18, 45, "a run longer than a page"},
    };
    constexpr double kTied = 4000000000;  // later than every seeded photo
    for (const auto& c : cases) {
        StandIn server;
        setOstraAPIBase(server.baseUrl());
        auto& store = server.server().store();
        std::optional<standin::Item> trip;
        for (const auto& t : store.ownedBy("trip", 1))
            if (core::intValue(t.doc, "privacy") != 2) trip = t;
        ASSERT_TRUE(trip) << "a seeded public trip";
        std::vector<uint64_t> added;
        for (int i = 0; i < c.newer + c.tied; ++i) {
            const double modified = i < c.newer ? kTied + c.newer - i : kTied;
            const uint64_t id = store.insert("waypoint", trip->id, trip->owner, modified,
                                             {{"text", "Liked"}, {"time", modified}, {"last_modified", modified}});
            store.mark(standin::kLikeWaypoint, 2, std::to_string(id), true);
            added.push_back(id);
        }

        auto likes = read<OstraUserInfo::LikesPage>(
            [&](auto done) { OstraUserInfo::userLikes(user(2), {}, Json(), done, failure()); });
        for (int pages = 0; pages < 20 && !likes.lastModified.is_null(); ++pages)
            likes = read<OstraUserInfo::LikesPage>([&](auto done) {
                OstraUserInfo::userLikes(user(2), likes.waypoints, likes.lastModified, done, failure());
            });
        EXPECT_TRUE(likes.lastModified.is_null()) << c.what << ": the list ends";
        std::map<uint64_t, int> listed;
        for (const auto& w : likes.waypoints) ++listed[w->remoteId];
        for (uint64_t id : added) EXPECT_EQ(listed[id], 1) << c.what << ": photo " << id;
        // Newest first: the later photos in their order, then the run.
        ASSERT_GE(likes.waypoints.size(), added.size()) << c.what;
        const auto at = [&](size_t i) { return likes.waypoints[i]->remoteId; };
        for (size_t i = 0; i < static_cast<size_t>(c.newer); ++i) EXPECT_EQ(at(i), added[i]) << c.what;
        std::set<uint64_t> run;
        for (size_t i = c.newer; i < added.size(); ++i) run.insert(at(i));
        EXPECT_EQ(run, std::set<uint64_t>(added.begin() + c.newer, added.end())) << c.what;
    }
}

TEST_F(StandInUserLists, AchievementsAndTipsFillTheReadersModels) {
    auto walker = user(1);
    bool done = false;
    OstraUserInfo::userAchievements(
        walker, [&](Json) { done = true; }, failure());
    ASSERT_TRUE(rltest::runUntil([&] { return done || !failures.empty(); }));
    rltest::drain();
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_FALSE(walker->passports.empty());
    EXPECT_NE(walker->mileage, "0");

    auto tips =
        read<OstraUserInfo::ReviewsPage>([&](auto done) { OstraUserInfo::userReviews(walker, {}, done, failure()); });
    ASSERT_FALSE(tips.reviews.empty());
    for (const auto& r : tips.reviews) {
        EXPECT_NE(r->remoteId, 0u);
        EXPECT_GT(r->rating, 0);
        ASSERT_TRUE(r->user);
        EXPECT_EQ(r->user->userId, 1u);
    }
    EXPECT_FALSE(tips.nextStart) << "every tip fits on the first page";
}

}  // namespace
}  // namespace standintest
