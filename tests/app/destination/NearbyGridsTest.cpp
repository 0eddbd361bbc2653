// The points of interest around a point of interest: the paged model, the
// grid of one category with its note, footer and location wait, and the
// around tab's "see all" footer.
#include "app/destination/RLDestinationNearbyGrids.h"
#include "app/destination/RLPOIsNearby.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/app/destination/PlaceSubListsTestSupport.h"
#include "tests/support/Fingers.h"

namespace desttest {
namespace {

// Runs the lists of nearby points against the fixture server. A NearbyGrid holds its first request
// until a position arrives or fails, so its tests open the grid, drain, settle the position and
// then wait in settle for the answer. The paged model is also driven without a grid, to show how
// stored and fresh answers merge. The footer tests set a footer up by key and record the segue its
// button asks for. The near-me grid is handed its centre when it is made and waits for no
// position.
const char* const kNearbySights = "/destination/place/nearbypoi/5/88/11";

class NearbyGrid : public SubListTest {
protected:
    // The type 5 and the id 88 return in the request paths, followed by the category.
    std::shared_ptr<OstraPlace> tower = OstraPlace::placeFromDict(placeJson(5, 88, "Tower"));
    // Gives back null when the class can't be made as the expected type, and pushes nothing then,
    // so callers assert on the result first.
    std::shared_ptr<RLPhoneDestPOINearbyCollectionViewController> open(int category) {
        auto grid = std::dynamic_pointer_cast<RLPhoneDestPOINearbyCollectionViewController>(
            shell::makeScreen(RLPhoneDestPOINearbyCollectionViewController::kClassName,
                              {{"parentPoi", ui::Value(tower)}, {"currentType", ui::Value(category)}}));
        if (grid) push(grid);
        return grid;
    }
    // Waits for two things: the server has seen the requests, and no operation is left running,
    // since a request is counted before its answer has reached the grid. The count is the total
    // for the path since the requests were last cleared, not the number of new ones. More requests
    // than asked for also pass, so a test that cares checks the exact count itself.
    void settle(const std::string& path, size_t count) {
        EXPECT_TRUE(rltest::runUntil(
            [&] { return api.requestCount(path) >= count && RLInterfaceManager::shared()->operations().empty(); }, 10,
            path));
        rltest::drain();
        window->layoutIfNeeded();
    }
    // Asks the grid as the layout would, with no footer view needed. A size of zero means that no
    // footer is shown.
    static ui::Size footer(RLPhoneDestPOINearbyCollectionViewController& grid) {
        return *grid.referenceSizeForFooterInSection(*grid.colView, *grid.colView->collectionViewLayout(), 0);
    }
};

TEST_F(NearbyGrid, AnEmptyGridShowsTheNoteOfItsCategory) {
    struct Case {
        int category;
        const char* note;
    };
    for (const Case& c : {Case{0, "DESTIATION_TRAVEL_NO"}, Case{5, "DESTIATION_POI_SEARCH_NO_5"},
                          Case{6, "DESTIATION_POI_SEARCH_NO_6"}, Case{10, "DESTIATION_POI_SEARCH_NO_10"},
                          Case{11, "DESTIATION_POI_SEARCH_NO_11"}, Case{21, "DESTIATION_POI_SEARCH_NO_21"},
                          // Unknown: the note as it was made.
                          Case{7, "DESTIATION_TRAVEL_NO"}}) {
        // A path of its own per category lets settle wait for a count of 1 in each round without
        // clearing the requests.
        const std::string path = "/destination/place/nearbypoi/5/88/" + std::to_string(c.category);
        api.on("GET", path, Reply::json(poiPage(0, 0)));
        auto grid = open(c.category);
        ASSERT_TRUE(grid);
        rltest::drain();
        // The drain before this lets the grid begin its wait, so the failure reaches it. The
        // request is still sent without a position, otherwise settle would time out.
        failFix();
        settle(path, 1);
        EXPECT_EQ(grid->note.labNote->text(), core::localized(c.note)) << c.category;
        EXPECT_TRUE(grid->colView->isHidden()) << c.category;
        EXPECT_FALSE(grid->note.viewNote->isHidden());
        pop();
    }
}

TEST_F(NearbyGrid, TheFirstRequestWaitsForAPositionWhateverItsSort) {
    api.on("GET", kNearbySights, Reply::json(poiPage(4, 20)));
    auto grid = open(11);
    ASSERT_TRUE(grid);
    rltest::drain();
    EXPECT_TRUE(grid->waitingForLocation());
    // Changes the sort while the first request is held back. This must neither send it early nor
    // queue a second one.
    grid->sortByPopular();
    rltest::drain();
    EXPECT_EQ(api.requestCount(kNearbySights), 0u);
    fix();
    settle(kNearbySights, 1);
    EXPECT_EQ(api.requestCount(kNearbySights), 1u) << "one request for both asks";
    const auto asked = api.requestsTo(kNearbySights).front();
    // An untouched grid sorts by distance, as the cell test below shows, so this value proves that
    // the held request took the later choice.
    EXPECT_EQ(asked.queryValue("sort"), std::optional<std::string>("default"));
    EXPECT_EQ(asked.queryValue("start"), std::optional<std::string>("0"));
    EXPECT_TRUE(asked.queryValue("latitude"));
    EXPECT_EQ(grid->numberOfItemsInSection(*grid->colView, 0), 4);
    // The cursor of 20 promises another page, so the footer keeps its height of 40.
    EXPECT_EQ(footer(*grid), ui::Size(320, 40));
}

TEST_F(NearbyGrid, ACursorThatIsNullOrMissingEndsPaging) {
    struct Case {
        const char* what;
        Json answer;
        int rows;
    };
    Json missing = poiPage(3, 0);
    missing.erase("next_start");
    Json nullText = poiPage(3, 0);
    nullText["next_start"] = "<null>";
    // The first three answers differ just in how they say there is no next page, and their rows
    // must survive. The last two have the wrong shape and must give an empty list instead of an
    // error.
    const Case cases[] = {
        {"null", poiPage(3, 0), 3},
        {"missing", missing, 3},
        {"the null text", nullText, 3},
        {"items not an array", {{"items", {{"id", 1}}}, {"next_start", nullptr}}, 0},
        {"not an object", Json::array({1, 2}), 0},
    };
    for (const auto& c : cases) {
        api.on("GET", kNearbySights, Reply::json(c.answer));
        auto grid = open(11);
        ASSERT_TRUE(grid);
        rltest::drain();
        failFix();
        settle(kNearbySights, 1);
        EXPECT_EQ(grid->numberOfItemsInSection(*grid->colView, 0), c.rows) << c.what;
        EXPECT_FALSE(grid->model()->hasMore()) << c.what;
        EXPECT_EQ(footer(*grid), ui::Size(0, 0)) << c.what;
        pop();
        // The rounds share one path. Without this, the request of the round before would satisfy
        // settle at once and the checks would run too early.
        api.clearRequests();
    }
}

TEST_F(NearbyGrid, ReSortingEmptiesAndAsksFromTheStart) {
    api.on("GET", kNearbySights, Reply::json(poiPage(20, 20)));
    auto grid = open(11);
    rltest::drain();
    fix();
    settle(kNearbySights, 1);
    // Starts the ids at 900 so that none repeats a row of the first page: 20 rows and 2 new ones
    // make 22.
    api.on("GET", kNearbySights, Reply::json(poiPage(2, 0, 900)));
    grid->paginatorTriggeredLoadNext();
    settle(kNearbySights, 2);
    // The start is the cursor of the first answer.
    EXPECT_EQ(api.requestsTo(kNearbySights).back().queryValue("start"), std::optional<std::string>("20"));
    EXPECT_EQ(grid->numberOfItemsInSection(*grid->colView, 0), 22);

    api.on("GET", kNearbySights, Reply::json(poiPage(5, 0, 300)));
    // The old rows must go before the new answer comes, so the count is read with no wait in
    // between. Rows in the old order would otherwise stay under the new sort.
    grid->setSortStr("default");
    EXPECT_EQ(grid->numberOfItemsInSection(*grid->colView, 0), 0) << "emptied at once";
    EXPECT_TRUE(indicatorShown());
    settle(kNearbySights, 3);
    const auto asked = api.requestsTo(kNearbySights).back();
    EXPECT_EQ(asked.queryValue("start"), std::optional<std::string>("0"));
    EXPECT_EQ(asked.queryValue("sort"), std::optional<std::string>("default"));
    // Exactly the 5 new rows: the 22 old ones are neither kept nor merged in.
    EXPECT_EQ(grid->numberOfItemsInSection(*grid->colView, 0), 5);
    EXPECT_FALSE(indicatorShown());
}

TEST_F(NearbyGrid, AStoredAndAFreshAnswerShowEachRowOnce) {
    api.on("GET", kNearbySights, Reply::json(poiPage(3, 20)));
    auto model = RLPOIsNearby::nearby(tower);
    model->currentType = 11;
    int answers = 0;
    // The counter is captured by reference, so the test waits for the operations to end before it
    // leaves this scope.
    model->loadListWithCoord(geo::kCoordinateInvalid, "distance", [&] { ++answers; }, nullptr);
    settle(kNearbySights, 1);
    // The same first page again: the stored copy, then the fresh one.
    model->clearList();
    // The same request has been answered before, so the callback runs twice here, once for the
    // stored copy and once for the server.
    model->loadListWithCoord(geo::kCoordinateInvalid, "distance", [&] { ++answers; }, nullptr);
    settle(kNearbySights, 2);
    EXPECT_EQ(answers, 3) << "one answer, then a stored and a fresh one";
    // Both copies hold the same 3 points. Appending without a check for repeats would give 6.
    EXPECT_EQ(model->list.size(), 3u);
    EXPECT_EQ(model->nextStart, 20);

    // A second page read twice joins the first once.
    model->readPage(poiPage(2, 0, 700), 3);
    model->readPage(poiPage(2, 0, 700), 3);
    // 3 rows and 2 new ones make 5; a repeat that was not recognised would make 7.
    EXPECT_EQ(model->list.size(), 5u);
    EXPECT_EQ(model->nextStart, 0);
}

TEST_F(NearbyGrid, AFailedPageKeepsTheRowsAndSaysSo) {
    api.on("GET", kNearbySights, Reply::json(poiPage(20, 20)));
    auto grid = open(11);
    rltest::drain();
    fix();
    settle(kNearbySights, 1);
    api.on("GET", kNearbySights, Reply::withStatus(500));
    // Shown by hand, so that its absence after the failure proves that the failure took it down.
    grid->showWVProgressHUD();
    grid->paginatorTriggeredLoadNext();
    // Waits for the toast and not through settle, as the message is what shows that the failure
    // was handled.
    EXPECT_TRUE(rltest::runUntil([&] { return lastToast() == core::localized("ERROR_NETWORK_FAIL"); }, 10));
    EXPECT_FALSE(indicatorShown());
    EXPECT_EQ(grid->numberOfItemsInSection(*grid->colView, 0), 20);
    // An unmoved cursor lets the next attempt ask for the same page again.
    EXPECT_EQ(grid->model()->nextStart, 20);
}

TEST_F(NearbyGrid, CellsGetTheirPointAndSortAndATapOpensIt) {
    api.on("GET", kNearbySights, Reply::json(poiPage(2, 0)));
    auto grid = open(11);
    rltest::drain();
    fix();
    settle(kNearbySights, 1);
    // Uses the second row, so a cell or tap that falls back to the first one is noticed.
    auto cell = grid->cellForItemAtIndexPath(*grid->colView, ui::IndexPath::forItem(1, 0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "DestNearByCell");
    auto sort = ui::ClassRegistry::shared().valueForKey(cell, "filterBy");
    ASSERT_TRUE(sort);
    EXPECT_EQ(sort->get<std::string>(), std::optional<std::string>("distance"));
    ASSERT_TRUE(rltest::tapItem(grid->colView, ui::IndexPath::forItem(1, 0)));
    auto poi = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(poi);
    // Compares pointers: the opened screen gets the very object in the list, not a copy.
    EXPECT_EQ(poi->object<OstraPlace>("poi"), grid->model()->list[1]);
    EXPECT_EQ(eventLabels("POI CELL点击"), std::vector<std::string>{"POI 501"});
}

// ---- The "see all" footer ----

class SeeAllFooter : public SubListTest {
protected:
    // Records a segue instead of performing it, so the host stays on top and can take the next
    // tap.
    struct Host : shellsample::SampleNewerScreen {
        std::vector<std::pair<std::string, ui::Value>> segues;
        void performSegueWithIdentifier(const std::string& identifier, const ui::Value& sender) override {
            segues.emplace_back(identifier, sender);
        }
    };
    std::shared_ptr<ui::View> shown;
    // Sets the footer up through the class registry, by property name, then puts it on the host's
    // screen. The host is pushed just the first time, so one host serves several footers. The
    // footer before is taken away, since both would lie in the same frame and the old one could be
    // mistaken for the new.
    std::shared_ptr<RLDestNearbyReuseableFooterView> footer(const std::shared_ptr<OstraPlace>& place,
                                                            const std::string& key, int count,
                                                            const std::shared_ptr<Host>& host) {
        auto view = ui::ClassRegistry::shared().make<RLDestNearbyReuseableFooterView>(
            RLDestNearbyReuseableFooterView::kClassName);
        auto& registry = ui::ClassRegistry::shared();
        EXPECT_TRUE(registry.setValueForKey(view, "place", ui::Value(place)).ok());
        EXPECT_TRUE(registry.setValueForKey(view, "poiKey", ui::Value(key)).ok());
        EXPECT_TRUE(registry.setValueForKey(view, "poiCount", ui::Value(int64_t(count))).ok());
        EXPECT_TRUE(registry.setValueForKey(view, "controller", ui::Value(std::static_pointer_cast<ui::ViewController>(host))).ok());
        // On screen as the grid shows it, so its button takes a finger.
        if (!host->navigationController()) push(host);
        if (shown) shown->removeFromSuperview();
        view->setFrame(ui::Rect(0, 120, 320, 40));
        host->view()->addSubview(view);
        window->layoutIfNeeded();
        shown = view;
        return view;
    }
};

TEST_F(SeeAllFooter, AroundAPointEachCategoryLeadsToItsOwnTab) {
    auto tower = OstraPlace::placeFromDict(placeJson(5, 88, "Tower"));
    auto host = std::make_shared<Host>();
    // The key is a category number as text, or the word cities, which has no number. The check of
    // the tab below therefore expects 0 for tab 0 and parses the key just for the others.
    struct Case {
        const char* key;
        int tab;
        const char* name;
    };
    for (const Case& c : {Case{"11", 1, "DESTINATION_FILTER_ATTRACTIONS"}, Case{"10", 2, "DESTINATION_FILTER_HOTELS"},
                          Case{"5", 3, "DESTINATION_FILTER_RESTAURANTS"}, Case{"21", 4, "DESTINATION_FILTER_ACTIVITIES"},
                          Case{"6", 5, "DESTINATION_FILTER_SHOPPINGS"}, Case{"cities", 0, "DEST_CITYS"}}) {
        auto view = footer(tower, c.key, 12, host);
        // The count goes into the text before the localized name.
        EXPECT_EQ(view->btnDetail->titleForState(ui::ControlStateNormal).value_or(""),
                  core::format(core::localized("DESTINATION_PLACE_AROUND_SUF"), 12, core::localized(c.name)))
            << c.key;
        ASSERT_TRUE(ui::sim::tap(view->btnDetail)) << c.key;
        ASSERT_FALSE(host->segues.empty());
        EXPECT_EQ(host->segues.back().first, "RLNearbyPOI");
        EXPECT_EQ(host->segues.back().second.get<int>(), std::optional<int>(c.tab)) << c.key;
        // The tab shows the footer's category.
        EXPECT_EQ(destination::categoryForTabIndex(c.tab), c.tab == 0 ? 0 : std::stoi(c.key));
    }
    // Six cases with one tap each.
    EXPECT_EQ(eventLabels("POI附近的POI列表显示").size(), 6u);
}

TEST_F(SeeAllFooter, InsideAPlaceTheSubListOfTheCategoryIsChosen) {
    // The wanted kind is last, at index 2, so taking the first sub-list would fail the test.
    auto place = tokyo({RLPlaceSubitemKind::All, RLPlaceSubitemKind::Mall, RLPlaceSubitemKind::Sights});
    auto host = std::make_shared<Host>();
    auto view = footer(place, "11", 45, host);
    // Inside a place the title has another wording than around a point.
    EXPECT_EQ(view->btnDetail->titleForState(ui::ControlStateNormal).value_or(""),
              core::format(core::localized("DESTINATION_PLACE_POI_SUF"), 45,
                           core::localized("DESTINATION_FILTER_ATTRACTIONS")));
    ASSERT_TRUE(ui::sim::tap(view->btnDetail));
    ASSERT_EQ(host->segues.size(), 1u);
    EXPECT_EQ(host->segues[0].first, "RLNearbyNotPOI");
    EXPECT_EQ(host->segues[0].second.object<RLPlaceSubitem>(), (*place->subItemList)[2]);
    // No sub-list of the kind: the segue carries none.
    view = footer(place, "10", 3, host);
    ASSERT_TRUE(ui::sim::tap(view->btnDetail));
    // The segue before this one did carry a sub-list, so an empty one at the back also shows that
    // this tap made a segue of its own.
    EXPECT_FALSE(host->segues.back().second.object<RLPlaceSubitem>());
    // Without a sub-list the event is still logged, with an empty label.
    EXPECT_EQ(eventLabels("POI列表显示"), (std::vector<std::string>{core::localized("DEST_ATTRACTION"), ""}));
}

}  // namespace
}  // namespace desttest

namespace desttest {
namespace {

// ---- The near-me grid ----

class MyNearbyGrid : public SubListTest {
protected:
    // The centre is known from the start, so the first request goes out without a position and the
    // server's answer must be set before this is called. The wait is for the result in the grid,
    // which also covers an empty page.
    std::shared_ptr<RLPhoneDestinationMyNearbyCollectionViewController> open(int category) {
        auto grid = std::dynamic_pointer_cast<RLPhoneDestinationMyNearbyCollectionViewController>(shell::makeScreen(
            RLPhoneDestinationMyNearbyCollectionViewController::kClassName,
            {{"centerCoord", ui::Value(geo::Coordinate{47.05, 8.31})}, {"type", ui::Value(category)}}));
        if (!grid) return nullptr;
        push(grid);
        EXPECT_TRUE(rltest::runUntil([&] { return grid->result().has_value(); }, 10, "the first page"));
        rltest::drain();
        window->layoutIfNeeded();
        return grid;
    }
};

TEST_F(MyNearbyGrid, ShowsDistancesOnEveryCellAndTheNoteWhenEmpty) {
    Json page = poiPage(3, 0);
    // The page has no next cursor but says there is more. The footer of 40 checked below shows
    // that this grid goes by that flag, where the grid around a point goes by the cursor.
    page["more"] = true;
    api.on("GET", "/place/pois/nearby/", Reply::json(page));
    auto grid = open(11);
    ASSERT_TRUE(grid);
    const auto asked = api.requestsTo("/place/pois/nearby/").front();
    EXPECT_EQ(asked.queryValue("category"), std::optional<std::string>("11"));
    // The coordinate is sent with six decimals, so 47.05 becomes 47.050000.
    EXPECT_EQ(asked.queryValue("latitude"), std::optional<std::string>("47.050000"));
    ASSERT_EQ(grid->numberOfItemsInSection(*grid->colView, 0), 3);
    for (int i = 0; i < 3; ++i) {
        auto cell = grid->cellForItemAtIndexPath(*grid->colView, ui::IndexPath::forItem(i, 0));
        auto sort = ui::ClassRegistry::shared().valueForKey(cell, "filterBy");
        ASSERT_TRUE(sort);
        EXPECT_EQ(sort->get<std::string>(), std::optional<std::string>("distance")) << i;
    }
    EXPECT_EQ(*grid->referenceSizeForFooterInSection(*grid->colView, *grid->colView->collectionViewLayout(), 0),
              ui::Size(320, 40));
    EXPECT_TRUE(grid->note.viewNote->isHidden());
    pop();

    // The path is the same for all categories, as the category travels in the query, so this
    // answer replaces the one before. It lacks the flag for more, hence the footer of zero.
    api.on("GET", "/place/pois/nearby/", Reply::json(poiPage(0, 0)));
    grid = open(6);
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->colView->isHidden());
    EXPECT_EQ(grid->note.labNote->text(), core::localized("DESTIATION_POI_SEARCH_NO_6"));
    EXPECT_EQ(*grid->referenceSizeForFooterInSection(*grid->colView, *grid->colView->collectionViewLayout(), 0),
              ui::Size(0, 0));
}

}  // namespace
}  // namespace desttest
