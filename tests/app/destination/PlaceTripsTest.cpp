// The trips of a place: the trips screen and the trips tab of the place's
// container, against the fixture server.
#include "app/destination/RLDestinationPlaceExploreViewController.h"
#include "app/destination/RLPhoneDestinationTripViewController.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraHTTPAccessor.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "platform/core/Settings.h"
#include "tests/app/destination/DestinationTestSupport.h"
#include "tests/support/Fingers.h"

namespace desttest {
namespace {

// Checks the trip list of a place on its own screen and on its tab, with canned server replies in
// place of a real backend. A test registers replies for a path, opens a screen by class name with
// a place, waits for the request to finish, then compares rows, queries and frames. Request counts
// are shared by the whole fixture, so a test reads the count before an action and then waits for
// one more. The replies build trips with ids counting up from 1, which lets a row be matched to
// its trip.
Json placeTrip(uint64_t id, int waypoints = 9, int bookmarks = 0, const std::string& name = "") {
    return {{"id", id},
            {"name", name.empty() ? "Trip " + std::to_string(id) : name},
            {"date_added", 1401710400},
            {"day_count", 3},
            {"waypoints", waypoints},
            {"recommendations", bookmarks},
            {"user", feedtest::userJson(7, "Mia")}};
}

// `total` trips of a place, 20 a page by "start", with the given cursor
// after the first page and `last` after the others.
void servePlaceTrips(rltest::ApiFixture& api, const std::string& path, int total, Json last = nullptr) {
    // With a total of 25, a request without "start" gets ids 1 to 20 and cursor 20. A request with
    // start=20 gets ids 21 to 25 and `last`, because 40 is past the total. A total of 20 or less
    // ends on the first page, so that page carries `last` too.
    api.on("GET", path, [total, last](const rltest::RecordedRequest& r) {
        const int start = std::stoi(r.queryValue("start").value_or("0"));
        Json items = Json::array();
        for (int i = start; i < std::min(total, start + 20); ++i) items.push_back(placeTrip(static_cast<uint64_t>(i + 1)));
        const bool more = start + 20 < total;
        return Reply::json({{"items", items}, {"next_start", more ? Json(start + 20) : last}});
    });
}

// Builds a new place object on every call, so two screens opened in one test share the id but not
// the object. Type 3 and id 1234 give the path /destination/place/3/1234/trips/ that the tests
// register.
std::shared_ptr<OstraPlace> tripsCity(uint64_t id = 1234) { return OstraPlace::placeFromDict(placeJson(3, id, "Luzern")); }

class PlaceTrips : public DestinationTest {
protected:
    void SetUp() override {
        DestinationTest::SetUp();
        // The real list, whatever an earlier suite registered under its name.
        RLPhoneDestinationTripViewController::registerClass();
    }
    // Makes the screen through the class-name registry, pushes it and returns once its first load
    // is done. A failed creation or cast records a failure and returns null, so callers assert the
    // result before using it. `key` is the parameter name that carries the place; the tests use
    // both "place" and "data".
    template <class T>
    std::shared_ptr<T> open(const std::shared_ptr<OstraPlace>& place, const char* key = "place") {
        auto screen = std::dynamic_pointer_cast<T>(shell::makeScreen(T::kClassName, {{key, ui::Value(place)}}));
        if (!screen) {
            ADD_FAILURE() << T::kClassName << " made by name";
            return nullptr;
        }
        // Read before the push, because the push may send the first request. Read afterwards, the
        // count could already include it, and settle would wait for a second one that does not
        // come.
        const size_t before = api.requestCount();
        push(screen);
        settle(screen, before + 1);
        return screen;
    }
    // Until the server saw `requests` requests in all and the screen's
    // accessor has none running.
    void settle(const std::shared_ptr<OstraViewControllerBase>& screen, size_t requests) {
        // Both conditions are needed: an idle accessor is also what one sees before the request
        // starts, and a counted request may still be waiting for its answer.
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount() >= requests && screen->accessor()->transportRequests().empty(); }, 10,
            "the requests"));
        // The model's queue has to finish before the drain, and layout comes last, so that rows
        // and frames read by the test reflect the answer.
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
        window->layoutIfNeeded();
    }
    // Asks the controller and not the table view, so the number includes the load-more row: 20
    // trips with more to come give 21.
    static int rows(const std::shared_ptr<OstraTravelListController>& screen) {
        return screen->numberOfRowsInSection(*screen->table, 0);
    }
};

TEST_F(PlaceTrips, PagesStartAfterTheTripsListedAndEndAtANullCursor) {
    const std::string path = "/destination/place/3/1234/trips/";
    // The cursor can end the list as a JSON null or as the text "<null>"; the second must not be
    // taken for a further page.
    for (Json last : {Json(nullptr), Json("<null>")}) {
        servePlaceTrips(api, path, 25, last);
        auto screen = open<RLPhoneDestinationTripViewController>(tripsCity(), "data");
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->ostraTitle(), core::localized("DEST_HOT_TRIPS"));
        EXPECT_EQ(api.requestsTo(path).back().queryValue("start"), std::nullopt) << "the first page is the path alone";
        ASSERT_EQ(screen->travelCount(), 20);
        EXPECT_TRUE(screen->hasMoreData());
        EXPECT_EQ(rows(screen), 21) << "a load-more row";
        // Rows count from 0, so row 20 is the one after the 20 trips: the load-more row, 40 high
        // against 132 for a trip.
        EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->table, ui::IndexPath::forRow(20, 0)), 40);
        EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->table, ui::IndexPath::forRow(3, 0)), 132);
        // The bottom inset depends on paging: 3 while a load-more row is shown, 15 once the list
        // has ended.
        EXPECT_EQ(screen->table->contentInset().bottom, 3);

        const size_t sent = api.requestCount();
        ASSERT_TRUE(rltest::tapRow(screen->table, ui::IndexPath::forRow(20, 0)));
        settle(screen, sent + 1);
        EXPECT_EQ(api.requestsTo(path).back().queryValue("start"), "20") << "start = the trips listed";
        EXPECT_EQ(screen->travelCount(), 25);
        EXPECT_FALSE(screen->hasMoreData()) << last.dump();
        EXPECT_EQ(rows(screen), 25) << "no load-more row";
        EXPECT_EQ(screen->table->contentInset().bottom, 15);
        pop();
    }
}

TEST_F(PlaceTrips, TheNextPageCountsTheTripsHeldWhateverTheCursorSays) {
    const std::string path = "/destination/place/3/1234/trips/";
    // The server's cursor runs ahead of the trips it sent.
    api.on("GET", path, [](const rltest::RecordedRequest& r) {
        // Both requests get the same seven trips; a different cursor is what sets the replies
        // apart, 50 at first and null once "start" is sent.
        Json items = Json::array();
        for (int i = 0; i < 7; ++i) items.push_back(placeTrip(static_cast<uint64_t>(i + 1)));
        return Reply::json({{"items", items}, {"next_start", r.queryValue("start") ? Json(nullptr) : Json("50")}});
    });
    auto screen = open<RLPhoneDestinationTripViewController>(tripsCity());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->moreDataIndex, 50u);
    const size_t sent = api.requestCount();
    screen->loadModel();
    settle(screen, sent + 1);
    // The cursor 50 is kept in moreDataIndex, but the request starts from the 7 trips held.
    // Starting at 50 would skip trips 8 to 50.
    EXPECT_EQ(api.requestsTo(path).back().queryValue("start"), "7");
}

TEST_F(PlaceTrips, NoTripsShowTheEmptyPictureAndBadAnswersKeepTheList) {
    const std::string path = "/destination/place/3/1234/trips/";
    api.on("GET", path, Reply::json({{"items", Json::array()}, {"next_start", nullptr}}));
    auto screen = open<RLPhoneDestinationTripViewController>(tripsCity());
    ASSERT_TRUE(screen);
    // An empty list with a null cursor has no load-more row either, so the table has no rows at
    // all.
    EXPECT_EQ(rows(screen), 0);
    EXPECT_EQ(screen->noTripImageName, "destination_place_trip_empty");
    pop();

    servePlaceTrips(api, path, 5);
    screen = open<RLPhoneDestinationTripViewController>(tripsCity());
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->travelCount(), 5);
    struct Case {
        const char* name;
        Reply reply;
    };
    // The last case pairs unusable items with a valid cursor, so a good cursor alone must not
    // change the list. The five trips have to survive the three replies in turn, since the same
    // screen is used throughout.
    for (const Case& c : {Case{"failure", Reply::withStatus(500)}, Case{"not an object", Reply::json(Json::array({1}))},
                          Case{"items not a list", Reply::json({{"items", "none"}, {"next_start", 20}})}}) {
        api.on("GET", path, c.reply);
        const size_t sent = api.requestCount();
        // The list already ended at a null cursor, yet loadModel is expected to send a request;
        // settle would time out otherwise.
        screen->loadModel();
        settle(screen, sent + 1);
        EXPECT_EQ(screen->travelCount(), 5) << c.name;
    }
}

TEST_F(PlaceTrips, ComingBackReloadsTheTripsShownButTheTabKeepsItsList) {
    const std::string path = "/destination/place/3/1234/trips/";
    servePlaceTrips(api, path, 25);
    auto screen = open<RLPhoneDestinationTripViewController>(tripsCity());
    ASSERT_TRUE(screen);
    auto tab = open<RLDestinationPlaceExploreTripViewController>(tripsCity());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->travelCount(), 20);
    EXPECT_EQ(tab->ostraTitle(), " ");
    // Two counts are kept: `asked` covers this path and proves that exactly one reload was made,
    // while `sent` covers all paths, which is what settle compares.
    const size_t asked = api.requestCount(path);
    const size_t sent = api.requestCount();
    pop();
    settle(screen, sent + 1);
    // The reload asks for as many trips as are on show, 20 here, in "count", so coming back does
    // not shorten the list.
    EXPECT_EQ(api.requestsTo(path).back().queryValue("count"), "20") << "the trips screen reloads what it shows";
    EXPECT_EQ(api.requestCount(path), asked + 1);

    // The tab shows its list as it was.
    push(tab);
    // There is no request to wait for, so time is moved on and pending work drained to give an
    // unwanted reload the chance to appear.
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(api.requestCount(path), asked + 1);
    EXPECT_EQ(tab->travelCount(), 20);
    EXPECT_TRUE(tab->hasMoreData());
}

TEST_F(PlaceTrips, RowsShowCountsInTenThousandsFromOneHundredThousand) {
    struct Case {
        int64_t count;
        const char* key;
        const char* text;
    };
    // Whole below 100000, written short above; each in its singular or plural form.
    for (const Case& c : {Case{9, "N_WAYPOINTS_PLURAL", "9 moments"}, Case{1, "N_WAYPOINTS_PLURAL", "1 moment"},
                          Case{99999, "N_BOOKMARKS_PLURAL", "99999 favourites"},
                          Case{100000, "N_BOOKMARKS_PLURAL", "100K favourites"},
                          Case{123456, "N_BOOKMARKS_PLURAL", "123K favourites"}, Case{0, "N_WAYPOINTS_PLURAL", "0 moments"}})
        EXPECT_EQ(RLPhoneDestTripCell::getCountStr(c.key, c.count), c.text) << c.count;

    const std::string path = "/destination/place/3/1234/trips/";
    api.on("GET", path,
           Reply::json({{"items", {placeTrip(1, 9, 100000),
                                   placeTrip(2, 1, 99999, "A very long trip name that needs more than one line to "
                                                          "show itself whole in the row of the list")}},
                        {"next_start", nullptr}}));
    auto screen = open<RLPhoneDestinationTripViewController>(tripsCity());
    ASSERT_TRUE(screen);
    auto first = std::dynamic_pointer_cast<RLPhoneDestTripCell>(
        screen->cellForRowAtIndexPath(*screen->table, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->lblTripCount->text(), "9 moments");
    EXPECT_EQ(first->lblCollection->text(), "100K favourites");
    EXPECT_NE(first->dateLabel->text().find("   "), std::string::npos);
    // The height of a one-line name, kept as the yardstick for the long name and for the reused
    // cell below.
    const double oneLine = first->containerView->frame().height();
    auto second = std::dynamic_pointer_cast<RLPhoneDestTripCell>(
        screen->cellForRowAtIndexPath(*screen->table, ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->lblCollection->text(), "99999 favourites");
    EXPECT_GT(second->containerView->frame().height(), oneLine) << "a long name grows its block";
    EXPECT_DOUBLE_EQ(second->titleHeight, second->containerView->frame().height());
    // The counts read whole side by side, the date beside them.
    for (const auto& cell : {first, second}) {
        // Measures the text in the label's own font; a text wider than its frame would be cut off.
        for (const auto& label : {cell->lblTripCount, cell->lblCollection, cell->dateLabel})
            EXPECT_LE(gfx::TextMeasurer::current().lineWidth(label->text(), *label->effectiveFont()),
                      label->frame().width())
                << label->text();
        // From left to right the row holds the date, the moments and the favourites, with no
        // overlap, and ends by x = 310.
        EXPECT_LE(cell->dateLabel->frame().maxX(), cell->lblTripCount->frame().x());
        EXPECT_LE(cell->lblTripCount->frame().maxX(), cell->lblCollection->frame().x());
        EXPECT_LE(cell->lblCollection->frame().maxX(), 310);
    }
    EXPECT_EQ(RLPhoneDestTripCell::height(), 132);
    // Reused for a short name, the block is one line again.
    second->setTrip(OstraTrip::travelInfoFromDict(placeTrip(3)));
    // The new trip is set first and updateUI then lays the cell out again; a height left over from
    // the long name would show here.
    second->updateUI();
    EXPECT_DOUBLE_EQ(second->containerView->frame().height(), oneLine);
}

TEST_F(PlaceTrips, RendersItsRowsInBothLanguages) {
    const std::string path = "/destination/place/3/1234/trips/";
    servePlaceTrips(api, path, 25);
    for (const char* language : {"zh-Hans", "en"}) {
        // The language is set in two places, the localized strings and the model's own flag, and
        // both before the screen is opened so that its texts are built in that language.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open<RLPhoneDestinationTripViewController>(tripsCity());
        ASSERT_TRUE(screen);
        renderWindow(std::string("place-trips-") + language + ".png");
        // Taken from the table this time, not from the controller, so the frames are those of the
        // row as laid out on screen.
        auto cell = std::dynamic_pointer_cast<RLPhoneDestTripCell>(
            screen->table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(cell);
        EXPECT_DOUBLE_EQ(cell->frame().height(), 132);
        EXPECT_LE(cell->dateLabel->frame().maxX(), cell->lblTripCount->frame().x());
        EXPECT_LE(cell->lblTripCount->frame().maxX(), cell->lblCollection->frame().x());
        EXPECT_LE(cell->lblCollection->frame().maxX(), 320);
        EXPECT_LE(cell->containerView->frame().maxY(), cell->dateLabel->frame().y());
        pop();
    }
}

TEST_F(PlaceTrips, ATapOpensTheTripPage) {
    // A country's path carries a "C" before its numeric id: type 1 with id 7 becomes 1/C7.
    const std::string path = "/destination/place/1/C7/trips/";
    servePlaceTrips(api, path, 3);
    auto country = OstraPlace::placeFromDict(placeJson(1, 7, "Japan"));
    auto screen = open<RLPhoneDestinationTripViewController>(country);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(rltest::tapRow(screen->table, ui::IndexPath::forRow(1, 0)));
    auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(top);
    EXPECT_EQ(shell::classNameOf(top), "OstraTripViewController");
    // Row 1 is the second trip, and the served ids start at 1, so the trip page must be given id
    // 2.
    EXPECT_EQ(top->values["tripId"].get<uint64_t>(), std::optional<uint64_t>(2));
}

TEST_F(PlaceTrips, PlaceKeysNameAPlaceByTypeAndId) {
    struct Case {
        const char* key;
        int type;
        const char* id;
    };
    // A country may be named by letters, as in "1/CH", while the city and the point of interest
    // here use numbers.
    for (const Case& c : {Case{"3/1234", 3, "1234"}, Case{"1/CH", 1, "CH"}, Case{"5/88", 5, "88"}}) {
        auto place = destinationPlaceFromKey(c.key);
        ASSERT_TRUE(place) << c.key;
        EXPECT_EQ(place->placeType(), c.type);
        EXPECT_EQ(place->identifier(), std::optional<std::string>(c.id));
    }
    // Refused in turn: an empty key, a missing slash, an empty id, an empty type, a type that is
    // no number, letters as a city id, and two type numbers that are not accepted.
    for (const char* bad : {"", "3", "3/", "/12", "x/12", "3/abc", "99999/1", "7/1"})
        EXPECT_FALSE(destinationPlaceFromKey(bad)) << bad;
}

}  // namespace
}  // namespace desttest
