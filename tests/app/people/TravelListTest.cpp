// The paged trip list against the fixture server: the paths of pages and
// refreshes, which key the trips and their count come from, the load-more
// row and the bottom inset, failures and the trip page a tap opens.
#include <filesystem>

#include "app/feed/OstraUserInfoTravelCell.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/people/OstraTravelListController.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "tests/app/people/PeopleListTestSupport.h"

namespace peopletest {
namespace {

// The path as the server sees it. The list's url is the same without the leading slash.
constexpr const char* kTripsPath = "/users/9/trips/";

class TravelList : public PeopleListTest {
protected:
    // Pushes the list and, unless told not to, waits for its first page. The url is set before the
    // push because the first load follows from showing the list, with no further call.
    std::shared_ptr<OstraTravelListController> open(bool waitForPage = true) {
        auto list = OstraTravelListController::initWithDefaultView();
        list->url = "users/9/trips/";
        push(list);
        if (waitForPage) {
            EXPECT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }, 10, "the first page"));
            rltest::drain();
            window->layoutIfNeeded();
        }
        return list;
    }
    static std::vector<uint64_t> ids(const OstraTravelListController& list) {
        std::vector<uint64_t> out;
        for (const auto& t : *list.travelList) out.push_back(t->travelId);
        return out;
    }
    // A server of `total` trips, paged by "start" ("count" when given, else 10).
    void serveTrips(int total) {
        // The id tells a trip's place: start=10 of 25 gives 110 to 119, and start=20 gives the
        // last five, 120 to 124. Past the end the count is held at 0.
        api.on("GET", kTripsPath, [total](const rltest::RecordedRequest& r) {
            const int start = std::stoi(r.queryValue("start").value_or("0"));
            const int count = std::stoi(r.queryValue("count").value_or("10"));
            const int n = std::max(0, std::min(count, total - start));
            return Reply::json({{"trips", trips(100 + static_cast<uint64_t>(start), n)}, {"trip_count", total}});
        });
    }
    // Waits until the list has no request under way, then lets the answers' callbacks run. The
    // accessor is also idle before a request goes out, so callers first wait for the request to
    // reach the server.
    void waitIdle(const std::shared_ptr<OstraTravelListController>& list) {
        ASSERT_TRUE(rltest::runUntil([&] { return list->accessor()->transportRequests().empty(); }));
        rltest::drain();
    }
};

TEST_F(TravelList, PagesAppendFromTheNumberHeldAndEveryReturnRefreshesWhatIsHeld) {
    serveTrips(25);
    auto list = open();
    EXPECT_EQ(api.lastRequest().query, "") << "the first page carries neither start nor count";
    ASSERT_EQ(list->travelCount(), 10);
    EXPECT_TRUE(list->hasMoreData());
    // Rows 0 to 9 are trips, so row 10 is the load-more row.
    ASSERT_TRUE(ui::sim::tap(cellAt(*list->table, 10)));
    ASSERT_TRUE(rltest::runUntil([&] { return list->travelCount() == 20; }));
    EXPECT_EQ(api.lastRequest().query, "start=10");
    EXPECT_FALSE(list->moreCell->isLoading());
    // The second page follows the first without a gap or a repeat: index 10 holds trip 110.
    EXPECT_EQ(ids(*list).at(10), 110u);

    // Forgets the requests of the two pages, so the count below covers the return alone.
    api.clearRequests();
    coverAndReturn();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kTripsPath) == 1; }));
    waitIdle(list);
    // Checked again once the list is idle, to catch a second refresh that the wait above would not
    // notice.
    ASSERT_EQ(api.requestCount(kTripsPath), 1u);
    EXPECT_EQ(api.lastRequest().query, "start=0&count=20") << "a refresh of every trip held";
    EXPECT_EQ(list->travelCount(), 20);
    EXPECT_EQ(ids(*list).front(), 100u);
}

TEST_F(TravelList, ARefreshWithNothingHeldAsksForTwenty) {
    // The first connection is dropped and the second request gets three trips.
    api.onSequence("GET", kTripsPath, {Reply::dropped(), Reply::json({{"trips", trips(1, 3)}, {"trip_count", 3}})});
    auto list = open(false);
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kTripsPath) >= 1; }));
    waitIdle(list);
    EXPECT_FALSE(list->isModelLoaded()) << "a failed first page holds nothing";
    list->refresh();
    ASSERT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }));
    // With nothing held, a count taken from the list would be 0 and bring no trips, so the refresh
    // asks for 20 instead.
    EXPECT_EQ(api.lastRequest().query, "start=0&count=20");
    EXPECT_EQ(ids(*list), (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(TravelList, TheAnswersKeysDecideTheTripsAndTheirCount) {
    struct Case {
        const char* what;
        Json second;
        size_t trips;
        int count;
    };
    // The first page holds 3 of 7; the second answer says what follows.
    const Case cases[] = {
        {"recommendations before trips",
         {{"recommendations", trips(50, 2)}, {"recommendation_count", 9}, {"trips", trips(60, 4)}, {"trip_count", 4}},
         5,
         9},
        {"trips", {{"trips", trips(60, 4)}, {"trip_count", 7}}, 7, 7},
        {"neither key keeps the count", {{"items", trips(60, 4)}}, 3, 7},
        {"trips of a wrong type", {{"trips", "none"}, {"trip_count", 7}}, 3, 7},
        {"entries that are no trips", {{"trips", {nullptr, 4, "<null>", tripJson(70)}}, {"trip_count", 7}}, 4, 7},
        {"a count that is no number", {{"trips", trips(60, 1)}, {"trip_count", "<null>"}}, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.clearRequests();
        api.on("GET", kTripsPath, [&c](const rltest::RecordedRequest& r) {
            // The first request carries no start, which tells it from the second without counting
            // requests.
            if (!r.queryValue("start")) return Reply::json({{"trips", trips(1, 3)}, {"trip_count", 7}});
            return Reply::json(c.second);
        });
        auto list = open();
        list->loadModel();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kTripsPath) == 2; }));
        waitIdle(list);
        EXPECT_EQ(list->travelList->size(), c.trips);
        EXPECT_EQ(list->count, c.count);
        // One more row is shown while fewer trips are held than counted: 5 of 9 gives 6 rows, 7 of
        // 7 gives 7, and 4 with a count of 0 gives 4.
        EXPECT_EQ(list->table->numberOfRowsInSection(0),
                  static_cast<int>(c.trips) + (static_cast<int>(c.trips) < c.count ? 1 : 0));
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TravelList, AllTripsHeldMeansNoLoadMoreRowAndTheLargerInset) {
    struct Case {
        int total;
        int rows;
        double inset;
    };
    // With 10 of 10 there is nothing more to load. With 25 the first ten get an eleventh row and
    // the smaller inset.
    for (const auto& c : {Case{10, 10, 15}, Case{25, 11, 3}}) {
        SCOPED_TRACE(c.total);
        serveTrips(c.total);
        auto list = open();
        EXPECT_EQ(list->table->numberOfRowsInSection(0), c.rows);
        EXPECT_EQ(list->table->contentInset().bottom, c.inset);
        EXPECT_EQ(list->table->rectForRowAtIndexPath({0, 0}).height(), 106);
        if (c.rows == 11) {
            EXPECT_EQ(list->table->rectForRowAtIndexPath({0, 10}).height(), 44);
            // The load-more row is the list's own kept cell, so its loading state can be read from
            // moreCell.
            EXPECT_EQ(cellAt(*list->table, 10), list->moreCell);
        }
        auto row = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(cellAt(*list->table, 2));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->trip()->travelId, 102u);
        (void)nav->popToRootViewControllerAnimated(false);
        rltest::advance(1);
    }
}

TEST_F(TravelList, AnEmptyListShowsItsPictureAndAFailedPageKeepsTheTrips) {
    api.on("GET", kTripsPath, Reply::json({{"trips", Json::array()}, {"trip_count", 0}}));
    auto empty = open();
    EXPECT_EQ(empty->table->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(empty->table->backgroundView());
    EXPECT_EQ(empty->noTripImageName, "userinfo_nobookmarks");
    (void)nav->popToRootViewControllerAnimated(false);
    rltest::advance(1);

    api.on("GET", kTripsPath, [](const rltest::RecordedRequest& r) {
        // The first page works and says 3 of 9, so the load-more row is there; the request with a
        // start then fails.
        if (!r.queryValue("start")) return Reply::json({{"trips", trips(1, 3)}, {"trip_count", 9}});
        return Reply::json({{"prompt", "Busy"}, {"error_code", 40011}}, 500);
    });
    auto list = open();
    ASSERT_TRUE(ui::sim::tap(cellAt(*list->table, 3)));
    // Read before the answer can arrive, so the wait below really sees the loading state end.
    EXPECT_TRUE(list->moreCell->isLoading());
    ASSERT_TRUE(rltest::runUntil([&] { return !list->moreCell->isLoading(); }));
    EXPECT_FALSE(list->moreCell->isLoading());
    EXPECT_EQ(list->travelCount(), 3);
    // Three trips and the load-more row: the failure changes neither the trips nor the count of 9.
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 4) << "the row stays to try again";
}

TEST_F(TravelList, TappingATripOpensItsPageAndTheListDraws) {
    serveTrips(3);
    auto list = open();
    const auto png = home.root() / "trips.png";
    ASSERT_TRUE(ui::renderToPng(window, png).ok());
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    auto row = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(cellAt(*list->table, 1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->tripName->text(), "Trip 101");
    ASSERT_TRUE(ui::sim::tap(row));
    auto page = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->className(), "FakeScreen61");
    // Row 1 is the second trip, 100 + 1, so the page gets the id of the tapped row and not its
    // index.
    EXPECT_EQ(page->values["tripId"].get<uint64_t>(), 101u);
}

// Place trip lists derive from the list and are made from their own scenes.
TEST_F(TravelList, AListMadeWithoutItsNibMakesItsOwnTable) {
    serveTrips(3);
    // Constructed directly instead of through initWithDefaultView, so no table is handed to the
    // list and it must add one to its own view.
    auto list = std::make_shared<OstraTravelListController>();
    list->url = "users/9/trips/";
    push(list);
    ASSERT_TRUE(rltest::runUntil([&] { return list->isModelLoaded(); }));
    rltest::drain();
    ASSERT_TRUE(list->table);
    EXPECT_EQ(list->table->superview(), list->view());
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 3);
}

}  // namespace
}  // namespace peopletest
