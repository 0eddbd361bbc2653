// The feeds of a place and around a position, and the place's tab
// container.
#include "app/destination/RLDestinationPlaceExploreViewController.h"
#include "app/destination/RLDestinationPlaceFeeds.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "tests/app/destination/DestinationTestSupport.h"

namespace desttest {
namespace {

using feedtest::Point;
using feedtest::waypointJson;

// A run of `length` waypoints of one trip, the first with a text.
Json feedRun(uint64_t id, size_t length = 1, bool usable = true) {
    // Started as an array and not as a bare Json, so that a run of length 0 would still be an
    // empty array and not null.
    Json points = Json::array();
    for (size_t i = 0; i < length; ++i) {
        // Waypoint ids are id * 10 + i, so run 1 of length 3 holds 10, 11 and 12. A run longer
        // than ten would reach into the ids of the run after it. With `usable` false the text is
        // empty, and the reader drops such a run.
        Point p{id * 10 + i, usable ? "Note " + std::to_string(id) : std::string(), 0};
        points.push_back(waypointJson(p));
    }
    return points;
}

// One-waypoint runs numbered from `first`. A second page starts at a higher number, as in
// feedRuns(10, 20), so that its waypoint ids 200 to 290 do not meet those of the first page.
Json feedRuns(size_t count, uint64_t first = 1) {
    Json items = Json::array();
    for (size_t i = 0; i < count; ++i) items.push_back(feedRun(first + i));
    return items;
}

TEST(PlaceFeedReading, RunsBecomeItemsAndUnusableOnesAreDropped) {
    // Eight entries of which the first and the last survive. Between them stand an empty run, a
    // null, the text "<null>", a waypoint without text, an entry that is no array and a number in
    // place of a waypoint.
    Json items = Json::array({feedRun(1, 3), Json::array(), Json::array({nullptr}), Json::array({"<null>"}), feedRun(2, 1, false),
                              "not a run", Json::array({5}), feedRun(3, 2)});
    auto read = RLDestinationFeedReader::feedListFromJSON(items);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->type, RLFeedItemType::NearbyWaypoint);
    EXPECT_EQ(read[0]->waypointCount, 3) << "a run of three waypoints";
    // The item stands for its run through the first waypoint, id 1 * 10 + 0.
    EXPECT_EQ(read[0]->waypoint->remoteId, 10u);
    ASSERT_TRUE(read[0]->user);
    EXPECT_EQ(read[1]->waypointCount, 2);
    // An answer that is no array reads as an empty list, not as an error.
    EXPECT_TRUE(RLDestinationFeedReader::feedListFromJSON(Json("items")).empty());
    EXPECT_TRUE(RLDestinationFeedReader::feedListFromJSON(Json::object()).empty());
}

TEST(PlaceFeedReading, CursorsOfBothFeeds) {
    struct Case {
        Json value;
        uint64_t cursor;
    };
    // A number and a text of digits give the same cursor. Whatever cannot be read gives 0, the
    // value that ends the paging.
    for (const Case& c : {Case{12345, 12345}, Case{"12345", 12345}, Case{nullptr, 0}, Case{"<null>", 0},
                          Case{"x", 0}, Case{Json::array(), 0}})
        EXPECT_EQ(RLDestinationFeedReader::moreDataIndexFromJSON(&c.value), c.cursor) << c.value.dump();
    EXPECT_EQ(RLDestinationFeedReader::moreDataIndexFromJSON(nullptr), 0u);

    // `held` is the number of entries in the whole feed. An empty `cursor` means that the value
    // does not have the three-part form, which is different from 0, the end of the paging.
    struct Nearby {
        Json sinceId;
        size_t held;
        std::optional<uint64_t> cursor;
    };
    // With 11 entries held the third part, 77, is the cursor; with 10 it is 0, so the limit is
    // "more than ten". One, two or four parts, a null and a plain number give no cursor at all,
    // even with 20 entries held.
    for (const Nearby& c : {Nearby{"1,2,77", 11, 77}, Nearby{"1,2,77", 10, 0}, Nearby{"0,0,<null>", 20, 0},
                            Nearby{"0,0,0", 20, 0}, Nearby{"77", 20, std::nullopt}, Nearby{"1,77", 20, std::nullopt},
                            Nearby{"1,2,3,4", 20, std::nullopt}, Nearby{nullptr, 20, std::nullopt},
                            Nearby{55, 20, std::nullopt}})
        EXPECT_EQ(RLDestinationFeedReader::nearbyCursor(&c.sinceId, c.held), c.cursor)
            << c.sinceId.dump() << " " << c.held;
}

class PlaceFeeds : public DestinationTest {
protected:
    template <class T>
    std::shared_ptr<T> open(std::initializer_list<std::pair<const char*, ui::Value>> values) {
        // The screen is made by its class name and gets `values` by key, so the test also covers
        // the registration of the class. A wrong type ends up as null, which the callers must
        // check: ASSERT macros cannot be used in a function that returns a value.
        auto screen = std::dynamic_pointer_cast<T>(shell::makeScreen(T::kClassName, values));
        if (!screen) {
            ADD_FAILURE() << T::kClassName << " made by name";
            return nullptr;
        }
        push(screen);
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded(); }, 10, "the first page"));
        settle(screen);
        return screen;
    }
    // Waits in the order in which a page travels: first the request, then the model's operation
    // queue, then the work left for the main loop, and layout last, on the final rows.
    void settle(const std::shared_ptr<RLFeedViewController>& screen) {
        EXPECT_TRUE(rltest::runUntil([&] { return !screen->isLoading && screen->accessor()->transportRequests().empty(); },
                                     10, "the page"));
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
        window->layoutIfNeeded();
    }
    void more(const std::shared_ptr<RLFeedViewController>& screen, const std::string& path) {
        // Counted before the call, so that an earlier request to the same path cannot end the
        // wait. Waiting for the request and not for new rows lets this serve a page that fails as
        // well.
        const size_t before = api.requestCount(path);
        screen->loadMore();
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) > before && screen->accessor()->transportRequests().empty(); }, 10));
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
    }
};

TEST_F(PlaceFeeds, APlaceFeedPagesWhileAPageBringsMoreThanTen) {
    const std::string path = "/destination/place/3/1234/feed/";
    // 11 usable runs (and an unusable one that does not count), then 10.
    Json first = feedRuns(11);
    first.push_back(feedRun(99, 1, false));
    // A request without "since_id" is the first page; with it, the next one. Both answers carry a
    // cursor, so it is the number of usable entries that decides whether the paging goes on.
    api.on("GET", path, [first](const rltest::RecordedRequest& r) {
        if (!r.queryValue("since_id")) return Reply::json({{"items", first}, {"since_id", 12345}});
        return Reply::json({{"items", feedRuns(10, 20)}, {"since_id", 999}});
    });
    auto feed = open<RLDestinationPlaceExploreFeedViewController>(
        {{"place", ui::Value(OstraPlace::placeFromDict(placeJson(3, 1234, "Luzern")))}});
    ASSERT_TRUE(feed);
    ASSERT_EQ(feed->feeds->size(), 11u);
    EXPECT_EQ(feed->moreDataIndex, 12345u);
    EXPECT_EQ(feed->numberOfRowsInSection(*feed->table, 0), 12) << "the load-more row";
    more(feed, path);
    EXPECT_EQ(api.requestsTo(path).back().queryValue("since_id"), "12345");
    EXPECT_EQ(feed->feeds->size(), 21u) << "appended";
    // The feed now holds 21, but it is the ten of this page that count here, so the 999 of the
    // answer is not taken over.
    EXPECT_EQ(feed->moreDataIndex, 0u) << "ten usable entries end the paging";
    EXPECT_EQ(feed->numberOfRowsInSection(*feed->table, 0), 21);
    EXPECT_EQ(feed->emptyContentImageName(), std::optional<std::string>("destination_place_explore_feed_empty"));

    // A failed page keeps the items; a refresh replaces them.
    feed->moreDataIndex = 5;
    // The cursor was set by hand because the last page had left it at 0. After the failure it must
    // still be 5, or the page could not be asked for again.
    api.on("GET", path, Reply::withStatus(500));
    more(feed, path);
    EXPECT_EQ(feed->feeds->size(), 21u);
    EXPECT_EQ(feed->moreDataIndex, 5u);
    // Two entries are not more than ten, so the "since_id" of 1 has to read as 0.
    api.on("GET", path, Reply::json({{"items", feedRuns(2)}, {"since_id", 1}}));
    feed->loadModel();
    EXPECT_TRUE(rltest::runUntil([&] { return feed->feeds->size() == 2; }, 10));
    EXPECT_EQ(feed->moreDataIndex, 0u);
}

TEST_F(PlaceFeeds, TheNearbyFeedAsksAroundItsPositionWithItsOwnCursor) {
    const std::string path = "/feeds/around/";
    api.on("GET", path, [](const rltest::RecordedRequest& r) {
        // The two answers hold 8 and 5 runs, neither more than ten alone, but 13 together.
        if (!r.queryValue("since_id")) return Reply::json({{"items", feedRuns(8)}, {"since_id", "0,0,4321"}});
        return Reply::json({{"items", feedRuns(5, 30)}, {"since_id", "0,0,77"}});
    });
    auto feed = open<RLPhoneDestinationNearbyFeedViewController>(
        {{"latitude", ui::Value(47.05)}, {"longitude", ui::Value(8.31)}});
    ASSERT_TRUE(feed);
    auto first = api.requestsTo(path).front();
    EXPECT_EQ(first.queryValue("single"), "1");
    EXPECT_EQ(first.queryValue("lat"), "47.050000");
    EXPECT_EQ(first.queryValue("lng"), "8.310000");
    EXPECT_EQ(feed->moreDataIndex, 0u) << "eight items in the feed: no further page";

    // More than ten in the whole feed: the third part is the cursor.
    feed->moreDataIndex = 1;
    more(feed, path);
    // The cursor goes out as the third part of a text whose first two parts are 0.
    EXPECT_EQ(api.requestsTo(path).back().queryValue("since_id"), "0,0,1");
    EXPECT_EQ(feed->feeds->size(), 13u);
    // Here the whole feed counts: 8 + 5 = 13 is more than ten although the page brought five. The
    // place's own feed would have stopped at such a page.
    EXPECT_EQ(feed->moreDataIndex, 77u);
    more(feed, path);
    EXPECT_EQ(api.requestsTo(path).back().queryValue("since_id"), "0,0,77");

    // A "since_id" without two commas keeps the place feed's cursor.
    api.on("GET", path, Reply::json({{"items", feedRuns(11)}, {"since_id", "555"}}));
    // A refresh, so the 13 items give way to 11. "555" has no three parts, the nearby reading
    // gives nothing, and the plain number is used.
    feed->loadModel();
    EXPECT_TRUE(rltest::runUntil([&] { return feed->feeds->size() == 11; }, 10));
    EXPECT_EQ(feed->moreDataIndex, 555u);
}

TEST_F(PlaceFeeds, TheContainerHandsItsPlaceToEveryTabAndOpensSightsOnTabOne) {
    api.on("GET", "/destination/place/3/1234/trips/", Reply::json({{"items", Json::array()}, {"next_start", nullptr}}));
    api.on("GET", "/destination/place/5/88/trips/", Reply::json({{"items", Json::array()}, {"next_start", nullptr}}));
    struct Case {
        Json place;
        int firstTab;
        int tabs;
    };
    // The same JSON as any place of type 3; the flag for experiences is set on the object further
    // down.
    Json withExperience = placeJson(3, 1234, "Zürich");
    // The overview is a web page: its stand-in keeps what it is given.
    fakescreens::registerStandIn<FakeScreen<67>>("RLPhoneDestinationPlaceOverViewViewController");
    // Type 3 opens on the overview, tab 0, while types 5 and 4 open on tab 1. All three have four
    // tabs.
    for (const Case& c : {Case{placeJson(3, 1234, "Luzern"), 0, 4}, Case{placeJson(5, 88, "Lion Monument"), 1, 4},
                          Case{placeJson(4, 89, "Old town"), 1, 4}}) {
        auto place = OstraPlace::placeFromDict(c.place);
        auto screen = std::dynamic_pointer_cast<RLDestinationPlaceExploreViewController>(
            shell::makeScreen(RLDestinationPlaceExploreViewController::kClassName, {{"place", ui::Value(place)}}));
        ASSERT_TRUE(screen);
        push(screen);
        EXPECT_EQ(screen->tabBar->itemCount(), c.tabs);
        EXPECT_EQ(screen->selectedIndex, c.firstTab) << c.place.dump();
        const auto& children = screen->childViewControllers();
        ASSERT_EQ(children.size(), static_cast<size_t>(c.tabs)) << "page i is tab i";
        auto overview = std::dynamic_pointer_cast<KeptScreen>(children[0]);
        ASSERT_TRUE(overview) << "the overview first";
        // Shared pointers compare by address, so this and the checks below ask for the very same
        // place object in each tab, not for an equal copy.
        EXPECT_EQ(overview->object<OstraPlace>("place"), place);
        auto trips = std::dynamic_pointer_cast<RLDestinationPlaceExploreTripViewController>(children[2]);
        ASSERT_TRUE(trips);
        EXPECT_EQ(trips->place, place);
        auto feed = std::dynamic_pointer_cast<RLDestinationPlaceExploreFeedViewController>(children[3]);
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->place, place);
        EXPECT_EQ(screen->ostraTitle(), place->name);
        // Taken off again so that the next case starts from the same navigation stack.
        pop();
    }
    // A place with experiences has their tab last.
    auto rich = OstraPlace::placeFromDict(withExperience);
    rich->hasExperience = true;
    // The tab list is worked out from the place alone, so the fifth tab can be checked without
    // making its screen.
    const auto tabs = RLDestinationPlaceExploreViewController::tabsFor(rich.get());
    ASSERT_EQ(tabs.size(), 5u);
    EXPECT_STREQ(tabs.back().scene, "RLPhoneDestinationExperienceViewController");
}

}  // namespace
}  // namespace desttest
