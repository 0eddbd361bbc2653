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
#include "app/model/RLReview.h"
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
    // Gives the network status back to the real check, so that tests after this one don't inherit
    // the forced WiFi.
    void TearDown() override { http::Reachability::setForcedStatus(std::nullopt); }

    // Makes a user from nothing but an id, which is what the readers are given to say whose list
    // to fetch.
    static std::shared_ptr<OstraUserInfo> user(uint64_t id) {
        return OstraUserInfo::userInfoFromDict(Json{{"id", id}});
    }
    // Collects failures in the fixture instead of failing at once. A failure without a message is
    // still recorded, under a placeholder, so failures.empty() can be relied on to tell whether
    // one happened.
    OstraUserInfo::FailureBlock failure() {
        return [this](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            failures.push_back(message.value_or("(no message)"));
        };
    }
    // Runs one reader call until its page (the last one, when a cached page came first) is in.
    template <typename Page, typename Call>
    Page read(Call call) {
        // Page can't be deduced from the call, so callers name it, as in
        // read<OstraUserInfo::UsersPage>(...).
        std::optional<Page> page;
        bool done = false;
        // The callback may run more than once. Each run overwrites the page, so after the drain
        // below the latest answer is the one returned.
        call([&](Page p) {
            page = std::move(p);
            done = true;
        });
        // Failures are never cleared within a test, so after a first one the later reads stop
        // waiting at once and fail too.
        EXPECT_TRUE(rltest::runUntil([&] { return done || !failures.empty(); })) << "no answer";
        rltest::drain();
        // The message is evaluated just when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(failures.empty()) << failures.front();
        // ASSERT macros can't be used in a function that returns a value, so a read without an
        // answer goes on with an empty page and the caller's own checks fail next.
        return page.value_or(Page{});
    }

    rltest::TempHome home;
    StandIn api;
    std::vector<std::string> failures;
};

TEST_F(StandInUserLists, FollowsAndWishesAreTheSeededOnesAndEndOnTheirLastPage) {
    // Every page of one follow list, read as the app reads it.
    auto allOf = [&](auto reader) {
        // The reader gets the users shown so far and answers with the longer list that includes
        // them, so a page's size is the growth: totals of 20, 40 and 43 give pages of 20, 20 and
        // 3.
        std::vector<std::shared_ptr<OstraUserInfo>> users;
        std::vector<size_t> pages;
        // Ten rounds at most, so a list that always claims more data ends in a wrong page vector
        // and not in an endless loop.
        for (int guard = 0; guard < 10; ++guard) {
            auto page = read<OstraUserInfo::UsersPage>([&](auto done) { reader(users, done); });
            pages.push_back(page.users.size() - users.size());
            users = page.users;
            if (!page.hasMoreData) break;
        }
        return std::make_pair(users, pages);
    };
    // The set would hide a repeated user, which is why the tests also compare page sizes: as many
    // users as distinct ids means no repeats.
    auto idsIn = [](const std::vector<std::shared_ptr<OstraUserInfo>>& users) {
        std::set<uint64_t> ids;
        for (const auto& u : users) {
            EXPECT_FALSE(u->userName.empty());
            ids.insert(u->userId);
        }
        return ids;
    };
    // The seeded follows, and the travellers of people.json: 11-14 followed, 15-53 following.
    auto range = [](std::set<uint64_t> ids, uint64_t from, uint64_t to) {
        // Both ends are included: 11 to 14 adds four ids, which with 2, 3 and 6 makes the seven of
        // the single following page.
        for (uint64_t id = from; id <= to; ++id) ids.insert(id);
        return ids;
    };
    auto [followings, followingPages] =
        allOf([&](const auto& shown, auto done) { OstraUserInfo::userFollowing(user(1), shown, done, failure()); });
    EXPECT_EQ(idsIn(followings), range({2, 3, 6}, 11, 14));
    EXPECT_EQ(followingPages, (std::vector<size_t>{7}));

    auto [followers, followerPages] =
        allOf([&](const auto& shown, auto done) { OstraUserInfo::userFollowers(user(1), shown, done, failure()); });
    // Four ids and the 39 from 15 to 53 make 43, the sum of the three page sizes checked next.
    EXPECT_EQ(idsIn(followers), range({2, 3, 4, 7}, 15, 53));
    EXPECT_EQ(followerPages, (std::vector<size_t>{20, 20, 3}));

    // A traveller nobody follows.
    auto none = read<OstraUserInfo::UsersPage>(
        [&](auto done) { OstraUserInfo::userFollowers(user(40), {}, done, failure()); });
    EXPECT_TRUE(none.users.empty());
    EXPECT_FALSE(none.hasMoreData);

    // Asking past the end gives an empty page, and the list ends.
    auto after = read<OstraUserInfo::UsersPage>(
        [&](auto done) { OstraUserInfo::userFollowers(user(1), followers, done, failure()); });
    EXPECT_EQ(after.users.size(), followers.size());
    EXPECT_FALSE(after.hasMoreData);

    auto wishes =
        read<OstraUserInfo::PlacesPage>([&](auto done) { OstraUserInfo::userWishes(user(1), {}, done, failure()); });
    std::set<std::string> names;
    // A set of names, so 20 entries also show that the places of the first page differ from one
    // another.
    for (const auto& p : wishes.places) names.insert(p->name);
    // The seeded 25 wishes: a first page of 20 different places, then the rest.
    EXPECT_EQ(names.size(), 20u);
    EXPECT_TRUE(wishes.hasMoreData);
    auto rest = read<OstraUserInfo::PlacesPage>(
        [&](auto done) { OstraUserInfo::userWishes(user(1), wishes.places, done, failure()); });
    // Added to the same set, so the count of 25 holds whether or not this answer repeats the
    // places already shown.
    for (const auto& p : rest.places) names.insert(p->name);
    EXPECT_EQ(names.size(), 25u);
    // The name may come in either language, so both are accepted.
    EXPECT_TRUE(names.count("冰岛") || names.count("Iceland")) << "the country by its code";
    EXPECT_FALSE(rest.hasMoreData);
}

TEST_F(StandInUserLists, LikedTripsAndPhotosArePagedWithoutRepeats) {
    auto favorites =
        read<OstraUserInfo::TripsPage>([&](auto done) { OstraUserInfo::userFavorites(user(2), {}, done, failure()); });
    ASSERT_FALSE(favorites.trips.empty());
    // The total equals the number of trips in the first answer, so this user's liked trips have to
    // fit in one page.
    EXPECT_EQ(favorites.totalCount, static_cast<int64_t>(favorites.trips.size()));
    for (const auto& t : favorites.trips) EXPECT_NE(t->travelId, 0u);

    auto likes = read<OstraUserInfo::LikesPage>(
        [&](auto done) { OstraUserInfo::userLikes(user(2), {}, Json(), done, failure()); });
    ASSERT_FALSE(likes.waypoints.empty());
    std::set<uint64_t> seen;
    // insert().second is false for an id that is already there, so a repeat fails and prints its
    // id.
    for (const auto& w : likes.waypoints) EXPECT_TRUE(seen.insert(w->remoteId).second) << w->remoteId;
    // The first page must carry a cursor, otherwise the loop below would not run and the paging
    // would go untested.
    ASSERT_GT(core::toDouble(&likes.lastModified), 0);
    // The next page holds only older photos; the last one has no cursor.
    for (int pages = 0; pages < 10 && !likes.lastModified.is_null(); ++pages) {
        const size_t before = likes.waypoints.size();
        likes = read<OstraUserInfo::LikesPage>([&](auto done) {
            OstraUserInfo::userLikes(user(2), likes.waypoints, likes.lastModified, done, failure());
        });
        // Starts at the old size because the answer still holds the photos shown before, and those
        // are in seen already.
        for (size_t i = before; i < likes.waypoints.size(); ++i)
            EXPECT_TRUE(seen.insert(likes.waypoints[i]->remoteId).second)
                << "repeated " << likes.waypoints[i]->remoteId;
        EXPECT_GT(likes.waypoints.size(), before) << "a page with a cursor before it is not empty";
    }
    // The loop can also stop at its limit of ten pages; this tells a real end from that.
    EXPECT_TRUE(likes.lastModified.is_null()) << "the end has no cursor";
}

TEST_F(StandInUserLists, TheDemosLikedPhotosTakeTwoPagesWithATextAmongThem) {
    auto likes = read<OstraUserInfo::LikesPage>(
        [&](auto done) { OstraUserInfo::userLikes(user(1), {}, Json(), done, failure()); });
    ASSERT_EQ(likes.waypoints.size(), 20u);
    ASSERT_FALSE(likes.lastModified.is_null());
    likes = read<OstraUserInfo::LikesPage>([&](auto done) {
        OstraUserInfo::userLikes(user(1), likes.waypoints, likes.lastModified, done, failure());
    });
    // After a first page of 20, a total of 25 to 39 puts 5 to 19 photos on the second page, so it
    // is short of full and has to be the last.
    ASSERT_GE(likes.waypoints.size(), 25u);
    ASSERT_LT(likes.waypoints.size(), 40u) << "two pages";
    int withoutPhoto = 0;
    // A liked waypoint without an image adds one, which is how a text shows up among the photos.
    for (const auto& w : likes.waypoints) withoutPhoto += w->image_m ? 0 : 1;
    EXPECT_GE(withoutPhoto, 1) << "a liked waypoint is a text";
    EXPECT_TRUE(likes.lastModified.is_null()) << "the second page is the last: no cursor, no empty page to ask";
}

// A list wholly given carries no cursor, so no list offers a page that is
// not there: one liked photo, a page's worth exactly, one more than a page.
TEST_F(StandInUserLists, TheLastPageOfLikedPhotosHasNoCursor) {
    struct Case {
        int likes;
        std::vector<size_t> pages;  // the photos of each page until one without a cursor
    };
    // Traced with pages of 20: 20 likes give {20} and no empty page after it, and 21 give {20, 1}.
    const Case cases[] = {{1, {1}}, {20, {20}}, {21, {20, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.likes);
        StandIn server;
        setOstraAPIBase(server.baseUrl());
        auto& store = server.server().store();
        std::optional<standin::Item> trip;
        // Keeps the last trip that passes the privacy check; which one it is doesn't matter, as
        // the test adds waypoints of its own.
        for (const auto& t : store.ownedBy("trip", 1))
            if (core::intValue(t.doc, "privacy") == 0) trip = t;
        ASSERT_TRUE(trip) << "a seeded public trip";
        // A user of the seed's who likes nothing yet.
        const uint64_t reader = 2;
        // Takes away the likes this user has from the seed, so the pages count just the ones added
        // below. Left in place, they would break the case of a single like.
        for (const auto& like : store.marksBy(standin::kLikeWaypoint, reader, 0))
            store.mark(standin::kLikeWaypoint, reader, like.target, false);
        for (int i = 0; i < c.likes; ++i) {
            const uint64_t id = store.insert("waypoint", trip->id, trip->owner, 1500000000 + i,
                                             {{"text", "Liked"}, {"time", 1500000000 + i}});
            store.mark(standin::kLikeWaypoint, reader, std::to_string(id), true);
        }
        std::vector<size_t> pages;
        OstraUserInfo::LikesPage likes;
        // A null cursor means the start of the list when passed in and the end when it comes back,
        // so the first read has to happen before the cursor is tested.
        do {
            const size_t before = likes.waypoints.size();
            likes = read<OstraUserInfo::LikesPage>([&](auto done) {
                OstraUserInfo::userLikes(user(reader), likes.waypoints, likes.lastModified, done, failure());
            });
            pages.push_back(likes.waypoints.size() - before);
        } while (!likes.lastModified.is_null() && pages.size() < 5);
        // Comparing the whole vector also catches an extra empty page: {20, 0} is not {20}.
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(StandInUserLists, AUsersTripsArePagedByStartAndCountAndStayOutOfTheHotTrips) {
    Client reader(api.baseUrl());
    struct Case {
        const char* query;
        size_t trips;
    };
    // Traveller 11 keeps the 25 short trips.
    for (const auto& c : {Case{"", 20}, Case{"?start=20", 5}, Case{"?start=0&count=7", 7}, Case{"?start=30", 0},
                          Case{"?count=0", 20}, Case{"?count=abc", 20}}) {
        // Worked on 25 trips: start=20 leaves 5, start=30 leaves none, and a count of 0 or one
        // that isn't a number falls back to the default page of 20.
        SCOPED_TRACE(c.query);
        const Json answer = jsonOf(reader.get(std::string("users/11/trips/") + c.query));
        EXPECT_EQ(core::arrayValue(answer, "trips").size(), c.trips);
        // The total is the same on every page, even on the empty one past the end.
        EXPECT_EQ(core::intValue(answer, "trip_count"), 25);
    }
    const Json hot = jsonOf(reader.get("trips/hot/?start=0&count=100"));
    for (const auto& t : core::arrayValue(hot, "trips"))
        EXPECT_NE(core::idValue(core::objectValue(t, "user"), "id"), 11u) << core::stringValue(t, "name");
}

TEST_F(StandInUserLists, LikedPhotosArePagedByAUniqueCursorWhateverTheirTimes) {
    // The latest liked first, 20 a page. Photos (and likes) of one time
    // across a page's end are each listed once, and no page grows past 20.
    struct Case {
        int likes;
        int tied;  // the first this many likes are of one photo time, the others of later, distinct times
        const char* what;
    };
    // Likes are listed in reverse, so the tied ones come last. With 21 likes and 2 tied, those two
    // are the 20th and 21st entries, one on each side of the page's end. With 63 and 45, the run
    // starts at the 19th entry and fills whole pages.
    const Case cases[] = {
        {21, 2, "two likes of one time across the first page's end"},
        {25, 25, "a run across the first page's end"},
        {63, 45, "a run longer than a page"},
    };
    // Larger than a signed 32-bit integer can hold, so a time has to be carried as a double or a
    // 64-bit number.
    constexpr double kTime = 4000000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StandIn server;
        setOstraAPIBase(server.baseUrl());
        auto& store = server.server().store();
        std::optional<standin::Item> trip;
        for (const auto& t : store.ownedBy("trip", 1))
            if (core::intValue(t.doc, "privacy") == 0) trip = t;
        ASSERT_TRUE(trip) << "a seeded public trip";
        std::vector<uint64_t> liked;  // in the order the likes are made
        for (int i = 0; i < c.likes; ++i) {
            // The first c.tied photos share one time and the rest get kTime + i, each later than
            // the one before.
            const double modified = i < c.tied ? kTime : kTime + i;
            const uint64_t id = store.insert("waypoint", trip->id, trip->owner, modified,
                                             {{"text", "Liked"}, {"time", modified}, {"last_modified", modified}});
            // The likes user 2 has from the seed stay here, so the checks below look at the front
            // of the list and not at its full length.
            store.mark(standin::kLikeWaypoint, 2, std::to_string(id), true);
            liked.push_back(id);
        }

        std::vector<size_t> pageSizes;
        auto likes = read<OstraUserInfo::LikesPage>(
            [&](auto done) { OstraUserInfo::userLikes(user(2), {}, Json(), done, failure()); });
        pageSizes.push_back(likes.waypoints.size());
        for (int pages = 0; pages < 20 && !likes.lastModified.is_null(); ++pages) {
            const size_t before = likes.waypoints.size();
            likes = read<OstraUserInfo::LikesPage>([&](auto done) {
                OstraUserInfo::userLikes(user(2), likes.waypoints, likes.lastModified, done, failure());
            });
            pageSizes.push_back(likes.waypoints.size() - before);
        }
        // The limit of 20 pages could also end the loop, so a null cursor is needed to show that
        // the list itself ended.
        EXPECT_TRUE(likes.lastModified.is_null()) << "the list ends";
        for (size_t size : pageSizes) EXPECT_LE(size, 20u);
        // The test's likes, latest first, before the seeded ones.
        ASSERT_GE(likes.waypoints.size(), liked.size());
        // The last like made comes first: with 21 likes, place 0 has to be liked[20] and place 20
        // has to be liked[0].
        for (size_t i = 0; i < liked.size(); ++i)
            EXPECT_EQ(likes.waypoints[i]->remoteId, liked[liked.size() - 1 - i]) << "place " << i;
        // Counts over the whole list, seeded likes included, so a repeat beyond the test's own
        // photos is found too.
        std::map<uint64_t, int> listed;
        for (const auto& w : likes.waypoints) ++listed[w->remoteId];
        for (const auto& [id, times] : listed) EXPECT_EQ(times, 1) << "photo " << id;
    }
}

TEST_F(StandInUserLists, LikesMadeOrUndoneBetweenPagesMoveNoOtherPhotoAcrossAPage) {
    auto& store = api.server().store();
    std::optional<standin::Item> trip;
    for (const auto& t : store.ownedBy("trip", 1))
        if (core::intValue(t.doc, "privacy") == 0) trip = t;
    ASSERT_TRUE(trip);
    // All these photos get the same time, so the order in which they were liked is what can tell
    // them apart.
    auto addLike = [&] {
        const uint64_t id = store.insert("waypoint", trip->id, trip->owner, 1500000000, {{"text", "Liked"}, {"time", 1500000000}});
        store.mark(standin::kLikeWaypoint, 2, std::to_string(id), true);
        return id;
    };
    std::vector<uint64_t> all;  // the latest first
    // Each new id goes to the front, so all[0] to all[19] are the first page and all[20] to
    // all[29] are due on the next.
    for (int i = 0; i < 30; ++i) all.insert(all.begin(), addLike());
    auto first = read<OstraUserInfo::LikesPage>(
        [&](auto done) { OstraUserInfo::userLikes(user(2), {}, Json(), done, failure()); });
    ASSERT_EQ(first.waypoints.size(), 20u);
    // Meanwhile one photo of the first page is unliked and a new one liked.
    store.mark(standin::kLikeWaypoint, 2, std::to_string(first.waypoints[3]->remoteId), false);
    const uint64_t added = addLike();
    // No shown photos are passed in, just the cursor, so the answer holds this page alone and its
    // places count from 0.
    auto second = read<OstraUserInfo::LikesPage>([&](auto done) {
        OstraUserInfo::userLikes(user(2), {}, first.lastModified, done, failure());
    });
    // The ten older likes of the test come next, none lost or repeated; the seeded ones follow.
    ASSERT_GE(second.waypoints.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(second.waypoints[i]->remoteId, all.at(20 + i)) << "place " << i;
    // The new like is later than everything on the first page, so it belongs before the cursor and
    // must not turn up after it.
    for (const auto& w : second.waypoints) EXPECT_NE(w->remoteId, added);
}

TEST_F(StandInUserLists, AchievementsAndTipsFillTheReadersModels) {
    // Kept in a variable because the reader writes the achievements into this object, and the
    // checks read them from there.
    auto walker = user(1);
    // The callback's Json isn't used, so a flag of its own does the waiting here in place of
    // read().
    bool done = false;
    OstraUserInfo::userAchievements(
        walker, [&](Json) { done = true; }, failure());
    ASSERT_TRUE(rltest::runUntil([&] { return done || !failures.empty(); }));
    rltest::drain();
    ASSERT_TRUE(failures.empty()) << failures.front();
    EXPECT_FALSE(walker->passports.empty());
    // The mileage is a string, so it is compared with the text "0" and not with a number.
    EXPECT_NE(walker->mileage, "0");

    auto tips =
        read<OstraUserInfo::ReviewsPage>([&](auto done) { OstraUserInfo::userReviews(walker, {}, done, failure()); });
    ASSERT_EQ(tips.reviews.size(), 20u);
    EXPECT_TRUE(tips.nextStart) << "the seeded tips take two pages";
    tips = read<OstraUserInfo::ReviewsPage>(
        [&](auto done) { OstraUserInfo::userReviews(walker, tips.reviews, done, failure()); });
    // The answer includes the 20 tips handed in, so 23 means that the second page brought three.
    ASSERT_EQ(tips.reviews.size(), 23u);
    EXPECT_FALSE(tips.nextStart);
    int withoutPlace = 0;
    for (const auto& r : tips.reviews) {
        EXPECT_NE(r->remoteId, 0u);
        EXPECT_GT(r->rating, 0);
        // Stops the test on a missing user, since the next line reads through the pointer.
        ASSERT_TRUE(r->user);
        EXPECT_EQ(r->user->userId, 1u);
        if (!r->poi) ++withoutPlace;
    }
    // Exactly one tip has no place: none would mean the reader made up a place, and more would
    // mean that it lost some.
    EXPECT_EQ(withoutPlace, 1);

    // A user who wrote none.
    auto none =
        read<OstraUserInfo::ReviewsPage>([&](auto done) { OstraUserInfo::userReviews(user(4), {}, done, failure()); });
    // An empty list must come as a proper answer without a next start, not as a failure, which
    // read() would report.
    EXPECT_TRUE(none.reviews.empty());
    EXPECT_FALSE(none.nextStart);
}

}  // namespace
}  // namespace standintest
