// The destination search: the escaped key, pages, the not-found text, rows
// and taps, and a new key.
#include "app/destination/RLDestinationSearchViewController.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "platform/ui/TextView.h"
#include "tests/app/destination/DestinationTestSupport.h"
#include "tests/support/Fingers.h"

namespace desttest {
namespace {

Json searchTrip(uint64_t id) {
    return {{"id", id}, {"name", "Trip " + std::to_string(id)}, {"user", feedtest::userJson(7, "Mia")}};
}

// `places` places (ids from `first`), then `trips` trips, and "more".
Json searchPage(int first, int places, int trips, bool more) {
    // Trip ids start at `first` + 100, so they stay apart from the place ids as long as a page has
    // at most 100 places: searchPage(1, 12, 8, true) gives places 1 to 12 and trips 101 to 108.
    Json p = Json::array(), t = Json::array();
    for (int i = 0; i < places; ++i) p.push_back(placeJson(3, static_cast<uint64_t>(first + i), "City"));
    for (int i = 0; i < trips; ++i) t.push_back(searchTrip(static_cast<uint64_t>(first + 100 + i)));
    return {{"places", p}, {"trips", t}, {"more", more}};
}

// Opens the search screen against scripted answers and waits until they are handled. A test
// scripts its reply first, then calls open(), and calls nextPage() after whatever sends a further
// request.
class DestinationSearch : public DestinationTest {
protected:
    // Passes the key as a launch parameter, so the first search starts without typing. A failed
    // cast is recorded and gives null, which is why callers go on with ASSERT_TRUE(screen) before
    // they touch it.
    std::shared_ptr<RLDestinationSearchViewController> open(const std::string& key) {
        auto screen = std::dynamic_pointer_cast<RLDestinationSearchViewController>(
            shell::makeScreen(RLDestinationSearchViewController::kClassName, {{"search", key}}));
        if (!screen) {
            ADD_FAILURE() << "made by name";
            return nullptr;
        }
        push(screen);
        settle(screen);
        return screen;
    }
    void settle(const std::shared_ptr<RLDestinationSearchViewController>& screen) {
        // A timeout here is recorded but does not stop the test, so later checks may fail as a
        // consequence of this one.
        EXPECT_TRUE(rltest::runUntil([&] { return screen->isModelLoaded() && screen->accessor()->transportRequests().empty(); },
                                     10, "the search answer"));
        rltest::drain();
        // Row rects and cells are read right after this, so the layout has to match the new
        // results first.
        window->layoutIfNeeded();
    }
    std::vector<rltest::RecordedRequest> searches() const { return api.requestsTo("/search/"); }
    // Waits for the `n`th search request to be answered.
    void nextPage(const std::shared_ptr<RLDestinationSearchViewController>& screen, size_t n) {
        // The count alone is reached as soon as the server has seen the request, before the screen
        // has used the answer; the empty request list and the idle load-more cell cover the rest.
        // `n` counts from the start of the test, so the first page after open() is 2.
        EXPECT_TRUE(rltest::runUntil(
            [&] { return searches().size() == n && screen->accessor()->transportRequests().empty() && !screen->moreCell->isLoading(); },
            10, "the next page"));
        rltest::drain();
        window->layoutIfNeeded();
    }
};

TEST_F(DestinationSearch, TheKeyReachesTheServerEscaped) {
    api.on("GET", "/search/", Reply::json(searchPage(1, 1, 0, false)));
    auto screen = open("St. Gallen & Bern");
    ASSERT_TRUE(screen);
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    // The raw target is compared as well as the decoded value: an unescaped "&" would end the key
    // after "St. Gallen " and turn the rest into another parameter.
    EXPECT_NE(sent[0].target.find("key=St.%20Gallen%20%26%20Bern&start=0&count=20&source=search"), std::string::npos)
        << sent[0].target;
    EXPECT_EQ(sent[0].queryValue("key"), "St. Gallen & Bern");
    EXPECT_EQ(screen->searchField->text(), "St. Gallen & Bern");
}

TEST_F(DestinationSearch, NothingFoundShowsTheNotFoundText) {
    api.on("GET", "/search/", Reply::json(searchPage(1, 0, 0, false)));
    auto screen = open("zzz");
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->tripNotFoundLabel->isHidden());
    EXPECT_EQ(screen->tripNotFoundLabel->text(), "No places or trips found.");
    // Without a further page the table keeps a bottom inset of 10; while "more" is true it is 0,
    // as the paging test checks.
    EXPECT_DOUBLE_EQ(screen->table->contentInset().bottom, 10);
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(screen->table->numberOfRowsInSection(1), 0);
}

TEST_F(DestinationSearch, PagesAppendAndStartAfterEveryEntryReceived) {
    // Page one: 12 places (one of an unknown type) and 8 trips.
    Json first = searchPage(1, 12, 8, true);
    // Replaces the fourth place with a type the app does not know. It is dropped from the results,
    // so 11 of the 12 places remain.
    first["places"][3] = {{"type", 77}, {"id", 5}};
    api.onSequence("GET", "/search/", {Reply::json(first), Reply::json(searchPage(50, 3, 2, false))});
    auto screen = open("a");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->placeResult->size(), 11u);
    EXPECT_EQ(screen->table->numberOfSections(), 3) << "the load-more row while \"more\"";
    EXPECT_DOUBLE_EQ(screen->table->contentInset().bottom, 0);
    // The last of the 11 places, row 10, is 15 taller than the first one: 64 against 49.
    EXPECT_DOUBLE_EQ(screen->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(), 49);
    EXPECT_DOUBLE_EQ(screen->table->rectForRowAtIndexPath(ui::IndexPath::forRow(10, 0)).height(), 64);
    EXPECT_DOUBLE_EQ(screen->table->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1)).height(), 106);

    // Places are section 0 and trips section 1; the load-more row stands alone in section 2, and
    // tapping it asks for the next page.
    ASSERT_TRUE(rltest::tapRow(screen->table, ui::IndexPath::forRow(0, 2)));
    nextPage(screen, 2);
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 2u);
    // The dropped entry counts: asking from 19 would repeat a result.
    EXPECT_EQ(sent[1].queryValue("start"), "20");
    // 11 + 3 places and 8 + 2 trips. The second page's places have the ids 50 to 52, so 52 at the
    // back shows that they were added after the old ones.
    EXPECT_EQ(screen->placeResult->size(), 14u);
    EXPECT_EQ(screen->tripResult->size(), 10u);
    EXPECT_EQ(screen->placeResult->back()->placeId, 52u);
    EXPECT_EQ(screen->table->numberOfSections(), 2);
    EXPECT_DOUBLE_EQ(screen->table->contentInset().bottom, 10);
}

TEST_F(DestinationSearch, AnEmptyKeyKeepsTheResultsAndANewKeyStartsAgain) {
    api.on("GET", "/search/", Reply::json(searchPage(1, 2, 1, false)));
    auto screen = open("Bern");
    ASSERT_TRUE(screen);
    // setText() stands for the typing and the direct call of textFieldShouldReturn() for the
    // return key.
    screen->searchField->setText("");
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->searchField));
    rltest::drain();
    // A request that must not be sent gives nothing to wait for, so the pending work is drained
    // and the count must still be the 1 from open().
    EXPECT_EQ(searches().size(), 1u);
    EXPECT_EQ(screen->placeResult->size(), 2u);

    // Scripted before the return key, because the new search is sent from there.
    api.on("GET", "/search/", Reply::json(searchPage(9, 1, 0, false)));
    screen->searchField->setText("Basel");
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->searchField));
    nextPage(screen, 2);
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].queryValue("key"), "Basel");
    EXPECT_EQ(sent[1].queryValue("start"), "0");
    // Had the new answer been appended, there would be 3 places and still 1 trip; one place with
    // id 9 and no trips means that the old results were cleared.
    ASSERT_EQ(screen->placeResult->size(), 1u);
    EXPECT_EQ(screen->placeResult->front()->placeId, 9u);
    EXPECT_TRUE(screen->tripResult->empty());
}

TEST_F(DestinationSearch, AFailedPageKeepsTheResultsAndBadAnswersAddNothing) {
    // Used up in order: a good page with "more", a server error, then valid JSON that is an array
    // where the screen expects an object.
    api.onSequence("GET", "/search/",
                   {Reply::json(searchPage(1, 2, 0, true)), Reply::withStatus(500), Reply::json(Json::array({1}))});
    auto screen = open("Bern");
    ASSERT_TRUE(screen);
    for (int page = 0; page < 2; ++page) {
        // Tapping the same row in the second round works only because the load-more row is still
        // there after the failure, so the user can try again.
        ASSERT_TRUE(rltest::tapRow(screen->table, ui::IndexPath::forRow(0, 2)));
        // open() made request 1, so the two rounds wait for requests 2 and 3.
        nextPage(screen, static_cast<size_t>(page + 2));
        EXPECT_EQ(screen->placeResult->size(), 2u) << page;
        EXPECT_FALSE(screen->moreCell->isLoading());
    }
}

TEST_F(DestinationSearch, RowsOpenPlacesAndTrips) {
    Json page = searchPage(1, 0, 1, false);
    page["places"] = {placeJson(4, 21, "Sight"), placeJson(3, 22, "Town")};
    api.on("GET", "/search/", Reply::json(page));
    auto screen = open("t");
    ASSERT_TRUE(screen);
    // The first two cases differ in the kind of place: the one made with 4 opens the point of
    // interest screen, the one made with 3 the place page. The third is the trip in section 1.
    const std::pair<ui::IndexPath, const char*> cases[] = {{ui::IndexPath::forRow(0, 0), "RLDestinationPOIViewController"},
                                                           {ui::IndexPath::forRow(1, 0), "RLDestinationPlaceViewController"},
                                                           {ui::IndexPath::forRow(0, 1), "OstraTripViewController"}};
    for (const auto& [path, screenClass] : cases) {
        ASSERT_TRUE(rltest::tapRow(screen->table, path));
        auto top = std::dynamic_pointer_cast<KeptScreen>(settledTop());
        ASSERT_TRUE(top) << screenClass;
        EXPECT_EQ(shell::classNameOf(top), screenClass);
        if (std::string(screenClass) == "OstraTripViewController") {
            // The page was built with `first` = 1, so its one trip has the id 1 + 100 + 0 = 101.
            EXPECT_EQ(top->number<uint64_t>("tripId"), 101u);
        }
        // The next tap needs the result list on top again.
        pop();
    }
    auto cell = std::dynamic_pointer_cast<OstraDestinationSearchCell>(
        screen->table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cityLabel->text(), "Town");
    EXPECT_TRUE(cell->countryLabel->isHidden()) << "no larger place";
    EXPECT_EQ(cell->cityLabel->frame(), ui::Rect(64, 19, 255, 24));
}

}  // namespace
}  // namespace desttest
