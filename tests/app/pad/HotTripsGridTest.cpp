// The tablet's hot-trips grid: pages, rows, tiles, the summary bubble, taps
// and memory warnings.
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraUserInfo.h"
#include "app/net/RLInterfaceManager.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "app/category/NSString+Ostra.h"
#include "app/pad/PadLayout.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTripTestSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/TwoStepAnswers.h"

namespace {

using padtest::Reply;
using padtriptest::tripJson;
using padtriptest::tripsJson;

// Fixture for the grid's tests. The usual order is to register the server's answers, open the
// grid, wait for its trips, then act; a test that checks only a cell loads it from its nib and
// never starts the root.
class HotTripsGridTest : public padtriptest::PadTripTest {
protected:
    // The grid embedded in tab 0 of the root.
    std::shared_ptr<RLPadTripsViewController> openGrid() {
        // The grid is built along with the root, so answers and the preferred language have to be
        // set before this call. A null return leaves the stopping to the caller, which is why each
        // test asserts the result.
        startRoot();
        if (!root) return nullptr;
        for (const auto& child : root->childViewControllers())
            if (auto found = std::dynamic_pointer_cast<RLPadTripsViewController>(child)) return found;
        // ADD_FAILURE records the failure without leaving the function. The ASSERT macros can't be
        // used here, because they return void and this method returns a pointer.
        ADD_FAILURE() << "no grid in tab 0";
        return nullptr;
    }
    // Waits until at least count trips are there, so it also succeeds with more; tests that need
    // the exact number compare the size themselves. The trips are checked for presence first, as
    // there may be none before the first answer.
    bool loaded(const std::shared_ptr<RLPadTripsViewController>& list, size_t count) {
        return rltest::runUntil([&] { return list->trips && list->trips->size() >= count; }, 10, "the trips");
    }
    // Tiles shown per row (the large tile counts 1).
    static std::vector<int> rowSizes(const std::shared_ptr<RLPadTripsViewController>& list) {
        std::vector<int> sizes;
        auto table = list->table();
        const int rows = table->numberOfRowsInSection(0);
        for (int r = 0; r < rows; ++r) {
            auto cell = list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(r, 0));
            if (std::dynamic_pointer_cast<RLPadTripsTopCell>(cell)) {
                sizes.push_back(1);
                continue;
            }
            auto row = std::dynamic_pointer_cast<RLPadTripsContainerCell>(cell);
            if (!row) {
                // No expected list holds -1, so an unknown kind of cell fails the comparison and
                // still shows which row it was.
                sizes.push_back(-1);
                continue;
            }
            int shown = 0;
            // A row can have more tiles than trips; the spare ones are hidden, so only visible
            // tiles are counted.
            for (int i = 0; i < row->dataCount(); ++i)
                if (row->tileAt(i) && !row->tileAt(i)->isHidden()) ++shown;
            sizes.push_back(shown);
        }
        return sizes;
    }
};

TEST_F(HotTripsGridTest, RowsFollowTheNumberOfTrips) {
    struct Case {
        int trips;
        std::vector<int> rows;
    };
    // The first trip takes the large tile and the others go three to a row: 19 trips are 1 + 6 *
    // 3, which is seven rows with none partly filled. One list goes through all the cases, so the
    // rows must shrink as well as grow, as from 5 trips to 4.
    const Case cases[] = {{0, {}}, {1, {1}}, {5, {1, 3, 1}}, {4, {1, 3}}, {19, {1, 3, 3, 3, 3, 3, 3}}};
    auto list = openGrid();
    ASSERT_TRUE(list);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trips);
        std::vector<std::shared_ptr<OstraTrip>> trips;
        for (const auto& json : tripsJson(1, c.trips)) trips.push_back(OstraTrip::travelInfoFromDict(json));
        // The trips are set directly, without a request, so updateUI has to rebuild the rows from
        // them alone.
        list->trips = trips;
        list->updateUI();
        rltest::drain();
        EXPECT_EQ(rowSizes(list), c.rows);
        // With no trips there is no row 0 to ask about, and with a single trip no row 1.
        if (c.trips > 0) {
            EXPECT_EQ(list->heightForRow(0), 385);
            EXPECT_EQ(list->reuseIdentifierForRow(0), RLPadTripsTopCell::kClassName);
            EXPECT_EQ(list->dataForRow(0).object<OstraTrip>()->travelId, 1u);
        }
        if (c.trips > 1) {
            EXPECT_EQ(list->heightForRow(1), 317);
            // Row 0 carries a trip itself, while later rows carry a vector of up to three. The ids
            // count from 1, so the second row begins with trip 2.
            EXPECT_EQ(list->dataForRow(1).get<std::vector<ui::Value>>()->front().object<OstraTrip>()->travelId, 2u);
        }
    }
}

TEST_F(HotTripsGridTest, PagesAsk19Then18FromWhatIsShownAndStopAfterAnEmptyPage) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(1, 19)}}));
    auto list = openGrid();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 19));
    auto first = api.requestsTo("/trips/hot/").front();
    // The start is the number of trips already shown: 0 at first, then 19. The counts keep the
    // rows full: 19 is the large tile and six rows, and 18 is six rows more.
    EXPECT_EQ(first.queryValue("start"), "0");
    EXPECT_EQ(first.queryValue("count"), "19");
    EXPECT_TRUE(list->hasMoreData());

    // Ids from 100 tell the second page from the first, so the checks below can see where one ends
    // and the other begins.
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(100, 18)}}));
    list->loadMoreData();
    ASSERT_TRUE(loaded(list, 37));
    auto second = api.requestsTo("/trips/hot/").back();
    EXPECT_EQ(second.queryValue("start"), "19");
    EXPECT_EQ(second.queryValue("count"), "18");
    EXPECT_EQ(list->trips->at(0)->travelId, 1u) << "the first page stays";
    // Index 19 is the first place after the 19 trips of page one, so the new page was appended in
    // order.
    EXPECT_EQ(list->trips->at(19)->travelId, 100u);

    // An empty page ends the list: the footer asks no more.
    api.on("GET", "/trips/hot/", Reply::json({{"trips", Json::array()}}));
    list->loadMoreData();
    // The end is known only once the empty answer has been handled, so the test waits for the flag
    // before it looks at the trips and the paginator.
    ASSERT_TRUE(rltest::runUntil([&] { return !list->hasMoreData(); }, 10, "the end"));
    EXPECT_EQ(list->trips->size(), 37u);
    ASSERT_TRUE(list->paginator);
    EXPECT_FALSE(list->paginator->hasMorePage());
}

TEST_F(HotTripsGridTest, BadAnswersKeepTheShownTripsAndOnlyAFailureToasts) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(1, 4)}}));
    auto list = openGrid();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 4));
    struct Case {
        const char* name;
        Reply reply;
        size_t kept;
        bool toast;  // a failed request is told; an answer without trips is a page that adds nothing
    };
    // The cases share one list, so their order matters. The first three add nothing to the 4
    // trips; the last adds a trip without an owner and makes 5, so a case placed after it would
    // have to expect 5.
    const Case cases[] = {
        {"server error", Reply::json({{"prompt", "broken"}}, 500), 4, true},
        {"not an object", Reply::json(Json::array({1, 2})), 4, false},
        {"trips not a list", Reply::json({{"trips", "x"}}), 4, false},
        {"null user", Reply::json({{"trips", Json::array({{{"id", 77}, {"user", nullptr}}})}}), 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and toasts pile up over the cases, so each case compares with the counts taken
        // just before its own load.
        const size_t before = api.requestCount("/trips/hot/");
        const size_t toasts = ui::Toast::history().size();
        api.on("GET", "/trips/hot/", c.reply);
        list->loadMoreData();
        // An operation leaves the client's list only after its blocks ran.
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                // Both conditions are needed: the operations may still be empty before the new
                // request has started, and the request is counted before its answer has been
                // handled.
                return api.requestCount("/trips/hot/") > before && RLInterfaceManager::shared()->operations().empty();
            },
            10, "the answer"));
        rltest::drain();
        EXPECT_EQ(list->trips->size(), c.kept);
        EXPECT_EQ(ui::Toast::history().size(), toasts + (c.toast ? 1 : 0));
        // Reloading makes the table work again with the trips that were kept, including, after the
        // last case, the one whose user is null.
        list->table()->reloadData();
        rltest::drain();
    }
}

// A pull whose page the client has stored keeps "Loading" until the
// server's page is there, and then shows that one.
TEST_F(HotTripsGridTest, APullLoadsUntilTheFreshPageNotTheStoredOne) {
    rltest::TwoStepAnswers answers(api);
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(1, 4)}}));
    auto list = openGrid();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 4));
    // The first load has to be over before the stored page is put in place, so that what follows
    // belongs to the pull alone.
    ASSERT_TRUE(answers.runUntilAnswered());
    rltest::drain();
    // These parameters have to be those of the pull's own request: 4 trips are shown, so it starts
    // at 4. The stored page has ids from 50 and the server's from 100, which shows whose trips
    // ended up in the grid.
    answers.cache("trips/hot/", {{"start", 4}, {"count", 18}, {"is_ipad", true}}, {{"trips", tripsJson(50, 2)}});
    // The server holds the pull's answer until the test lets it go.
    std::promise<void> letGo;
    // The handler takes its own copy of the shared future, which a plain std::future would not
    // allow.
    std::shared_future<void> gate = letGo.get_future().share();
    api.on("GET", "/trips/hot/", [gate](const rltest::RecordedRequest&) {
        gate.wait_for(std::chrono::seconds(30));  // a bound for a failing test only
        return Reply::json({{"trips", tripsJson(100, 3)}});
    });
    const size_t before = api.requestCount("/trips/hot/");
    auto table = list->table();
    // The drag counts as a pull only from the top of the table, so the offset is reset first.
    table->setContentOffset({0, 0});
    table->drag({0, 80});
    ASSERT_TRUE(list->isReloading) << "the pull asks again";
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/hot/") > before; }, 10, "the pull's request"));
    // Draining gives the stored page its chance to arrive; without it the checks below could pass
    // merely because nothing had been delivered yet.
    rltest::drain();
    EXPECT_TRUE(list->isReloading) << "the stored page ended the pull";
    EXPECT_EQ(list->refreshView->state(), PULRefreshState::Loading);
    EXPECT_EQ(list->trips->size(), 4u) << "no stored page shown meanwhile";
    // Opens the gate, and the held handler answers with its 3 trips.
    letGo.set_value();
    ASSERT_TRUE(rltest::runUntil([&] { return !list->isReloading; }, 10, "the fresh page"));
    EXPECT_EQ(list->refreshView->state(), PULRefreshState::Normal);
    // A pull adds to the shown trips rather than replacing them: 4 + 3 = 7, with the server's
    // first trip, 100, at index 4 and none of the stored ones between.
    ASSERT_EQ(list->trips->size(), 7u);
    EXPECT_EQ(list->trips->at(4)->travelId, 100u);
    EXPECT_EQ(api.requestsTo("/trips/hot/").back().queryValue("start"), "4");
}

TEST_F(HotTripsGridTest, TheSummaryBubbleFitsItsTextBetween50And800) {
    struct Case {
        std::string summary;
        bool hidden;
        double minWidth, maxWidth;
    };
    const std::string longText(400, 'w');
    // Equal bounds pin the short text to the minimum of 50 and the long one to the maximum of 800.
    // The last case must fall strictly between, which shows that the width follows the text and
    // isn't just one of the two limits.
    const Case cases[] = {{"", true, 0, 0}, {"Hi", false, 50, 50}, {longText, false, 800, 800},
                          {"A week along the coast", false, 51, 799}};
    // Registering comes first, since loadObject below looks the nib up by the class name.
    RLPadTripsTopCell::registerNib(924);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary.substr(0, 20));
        // Each case gets a new cell, so no width is left over from the text before it.
        auto cell = ui::Nib::loadObject<RLPadTripsTopCell>(RLPadTripsTopCell::kClassName);
        ASSERT_TRUE(cell);
        // Read before updateUI, this is the edge from the nib; the bubble may grow or shrink only
        // on its left side.
        const double right = cell->tripSummaryContainerView->frame().maxX();
        cell->data = ui::Value(OstraTrip::travelInfoFromDict(tripJson(1, c.summary)));
        cell->updateUI();
        EXPECT_EQ(cell->tripSummaryContainerView->isHidden(), c.hidden);
        if (c.hidden) continue;
        const double width = cell->tripSummaryLabel->frame().width();
        EXPECT_GE(width, c.minWidth);
        EXPECT_LE(width, c.maxWidth);
        EXPECT_DOUBLE_EQ(cell->tripSummaryContainerView->frame().maxX(), right) << "the right edge stays";
        EXPECT_EQ(cell->tripSummaryLabel->text(), c.summary);
    }
}

TEST_F(HotTripsGridTest, TheLargeTileOpensTripZeroAndItsAvatarTheOwner) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(1, 5)}}));
    auto list = openGrid();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 5));
    rltest::drain();
    // The tiles need their final frames before a tap can land on them.
    window->layoutIfNeeded();
    auto table = list->table();
    ASSERT_TRUE(rltest::tapRow(table, ui::IndexPath::forRow(0, 0)));
    // Lets the push finish, so that the top of the outer stack is the new page.
    settle(0.6);
    auto page = std::dynamic_pointer_cast<RLPadTripViewController>(nav->topViewController());
    ASSERT_TRUE(page) << "the trip page on the outer stack";
    // Compares pointers: the page must hold the grid's own trip object, not a copy with the same
    // id.
    EXPECT_EQ(page->trip, list->trips->front());
    nav->popViewControllerAnimated(false);
    settle(0.6);  // a push during the pop's slide is dropped

    auto top = std::dynamic_pointer_cast<RLPadTripsTopCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(top);
    ASSERT_TRUE(ui::sim::tap(top->userAvatarImageView));
    settle(0.6);
    auto user = std::dynamic_pointer_cast<RLPadUserPageViewController>(nav->topViewController());
    ASSERT_TRUE(user) << "the owner's page on the outer stack";
    ASSERT_TRUE(user->user);
    ASSERT_TRUE(list->trips->front()->userInfo);
    EXPECT_EQ(user->user->userId, list->trips->front()->userInfo->userId);
    nav->popToRootViewControllerAnimated(false);
    rltest::drain();

    // A tile of the second row opens its own trip.
    auto row = std::dynamic_pointer_cast<RLPadTripsContainerCell>(table->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row);
    // The second row holds trips 2, 3 and 4, so its third tile, at index 2, opens trip 4.
    ASSERT_TRUE(ui::sim::tap(row->tileAt(2)));
    settle(0.6);
    page = std::dynamic_pointer_cast<RLPadTripViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->trip->travelId, 4u);
}

TEST_F(HotTripsGridTest, AMemoryWarningSparesTheOpenTrip) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(1, 3)}}));
    api.on("GET", "/trips/1/waypoints/", Reply::json({}));
    auto list = openGrid();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 3));
    // Every trip gets a day first; otherwise the empty lists checked below would prove nothing
    // about the warning.
    for (auto& trip : *list->trips) {
        OstraTripDay day;
        day.waypoints.push_back(std::make_shared<OstraWaypoint>());
        trip->days.push_back(day);
    }
    // Opens the trip through the list itself, the same object that gets the memory warning and has
    // to know which trip is open.
    list->openTrip(list->trips->front());
    settle(0.6);
    ASSERT_TRUE(std::dynamic_pointer_cast<RLPadTripViewController>(nav->topViewController()));
    list->didReceiveMemoryWarning();
    EXPECT_EQ(list->trips->at(0)->days.size(), 1u) << "the open trip keeps its days";
    EXPECT_TRUE(list->trips->at(1)->days.empty());
    EXPECT_TRUE(list->trips->at(2)->days.empty());
}

TEST_F(HotTripsGridTest, TileTextsFollowTheTrip) {
    RLPadTripsContainerCell::registerNib(924);
    auto row = ui::Nib::loadObject<RLPadTripsContainerCell>(RLPadTripsContainerCell::kClassName);
    ASSERT_TRUE(row);
    auto trip = OstraTrip::travelInfoFromDict(tripJson(8));
    row->setItems({ui::Value(trip)});
    row->updateUI();
    auto tile = std::dynamic_pointer_cast<RLPadTripsContainerCellCoverView>(row->tileAt(0));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->tripNameLabel->text(), "trip8");
    EXPECT_EQ(tile->userNameLabel->text(), "owner500");
    // Only the length is checked, so the test doesn't depend on which day the date falls.
    EXPECT_EQ(tile->tripDateLabel->text().size(), 10u) << "yyyy.MM.dd";
    // One item was set, so the other two tiles of the row have nothing to show and must be hidden.
    EXPECT_TRUE(row->tileAt(1)->isHidden());
    EXPECT_TRUE(row->tileAt(2)->isHidden());
}

// A name of two lines shows both, from the top a one-line name starts at;
// the owner's white name has a dark ground while the cover is not there.
TEST_F(HotTripsGridTest, ATwoLineNameShowsBothLinesFromTheSameTop) {
    RLPadTripsContainerCell::registerNib(924);
    auto row = ui::Nib::loadObject<RLPadTripsContainerCell>(RLPadTripsContainerCell::kClassName);
    ASSERT_TRUE(row);
    auto longer = OstraTrip::travelInfoFromDict(tripJson(8));
    longer->setName("Lisbon to Porto along the coast, slowly");
    auto shorter = OstraTrip::travelInfoFromDict(tripJson(9));
    // Both names are in one row, so their tiles can be compared directly: the long name in the
    // first, the short one in the second.
    row->setItems({ui::Value(longer), ui::Value(shorter)});
    row->updateUI();
    auto first = std::dynamic_pointer_cast<RLPadTripsContainerCellCoverView>(row->tileAt(0));
    auto second = std::dynamic_pointer_cast<RLPadTripsContainerCellCoverView>(row->tileAt(1));
    ASSERT_TRUE(first && second);
    // The label heights depend on the names, so the layout is run before any frame is read.
    for (const auto& tile : {first, second}) tile->layoutUI();
    const auto two = first->tripNameLabel, one = second->tripNameLabel;
    const double line = two->font()->lineHeight();
    // Together with the check two lines below, this bounds the height on both sides. With a line
    // height of 20, the two-line label must be at least 40 and less than 42, and the one-line
    // label less than 40.
    EXPECT_GE(two->frame().height(), 2 * line) << "room for both lines";
    EXPECT_LT(one->frame().height(), 2 * line);
    EXPECT_LT(two->frame().height() - 2 * line, 2) << "no room for a third line";
    EXPECT_DOUBLE_EQ(two->frame().minY(), one->frame().minY()) << "the first lines start together";
    EXPECT_GE(first->tripDateLabel->frame().minY(), two->frame().maxY()) << "the date moves below the name";

    // Under the name, inside the tile, is a dark ground rather than the tile's white.
    auto ground = first->subviews().front();
    ASSERT_TRUE(ground);
    // Takes a point just inside the owner's label and converts it to the tile's coordinates, the
    // ones the ground's frame is in.
    EXPECT_TRUE(ground->frame().contains(first->userNameLabel->convertPointToView({1, 1}, first)));
    ASSERT_TRUE(ground->backgroundColor());
    EXPECT_LT(ground->backgroundColor()->r(), 0.5);
}

// While the keyboard is up (a panel's field over the grid), the grid's last
// row still scrolls into what shows above it; the keyboard gone, the grid
// ends where it did.
TEST_F(HotTripsGridTest, TheLastRowScrollsAboveTheKeyboard) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(1, 19)}}));
    auto list = openGrid();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loaded(list, 19));
    rltest::drain();
    window->layoutIfNeeded();
    auto table = list->table();
    const double bottomBefore = table->contentInset().bottom;
    // Scrolls as far as the current inset allows, then returns the bottom of the last row in
    // window coordinates. Each call scrolls again, so it can be used both with the keyboard up and
    // after it has gone.
    auto lastRowEnd = [&] {
        table->setContentOffset(table->maximumContentOffset(), false);
        const int rows = table->numberOfRowsInSection(0);
        const auto rect = table->rectForRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0));
        return table->convertRectToView(rect, window).maxY();
    };
    (void)ui::Keyboard::shared();
    auto field = ui::TextField::create(ui::Rect(200, 100, 300, 44));
    // The field has to be in the window before it can become first responder and bring up the
    // keyboard.
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // Moves time past the keyboard's animation, so that its frame and the table's inset are final
    // when they are read.
    rltest::advance(ui::Keyboard::kAnimationDuration);
    rltest::drain();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // Kept in a variable because the last check needs this position after the keyboard has gone.
    const double keyboardTop = ui::Keyboard::shared().frame().minY();
    EXPECT_LE(lastRowEnd(), keyboardTop + 0.5);

    ASSERT_TRUE(field->resignFirstResponder());
    rltest::advance(ui::Keyboard::kAnimationDuration);
    rltest::drain();
    EXPECT_DOUBLE_EQ(table->contentInset().bottom, bottomBefore);
    // With the inset back, the last row ends lower than the keyboard's old top edge; an inset left
    // behind would hold it above.
    EXPECT_GT(lastRowEnd(), keyboardTop + 1) << "no room is kept for a keyboard that went";
    field->removeFromSuperview();
}

TEST_F(HotTripsGridTest, TheRootOpensOnTheGridDrawnInBothLanguages) {
    api.on("GET", "/trips/hot/", Reply::json({{"trips", tripsJson(1, 8)}}));
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // The language is set before the grid is opened again, so its texts are made in that
        // language.
        core::setPreferredLanguages({language});
        auto list = openGrid();
        ASSERT_TRUE(list);
        ASSERT_TRUE(loaded(list, 8));
        rltest::drain();
        window->layoutIfNeeded();
        // The grid fills the space right of the tab bar; its rows fit in it.
        const auto frame = list->view()->convertRectToView(list->view()->bounds(), window);
        EXPECT_DOUBLE_EQ(frame.minX(), padlayout::kTabBarWidth);
        EXPECT_DOUBLE_EQ(frame.maxX(), window->bounds().width());
        auto table = list->table();
        auto row = std::dynamic_pointer_cast<RLPadTripsContainerCell>(
            list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(1, 0)));
        // Eight trips fill the second row, so its third tile is in use and marks how far right the
        // row reaches.
        ASSERT_TRUE(row);
        EXPECT_LE(row->tileAt(2)->frame().maxX(), frame.width());
        auto top = std::dynamic_pointer_cast<RLPadTripsTopCell>(list->cellForRowAtIndexPath(*table, ui::IndexPath::forRow(0, 0)));
        ASSERT_TRUE(top);
        // The expected text comes from the same localized lookup, so one check serves both
        // languages.
        EXPECT_EQ(top->tripDurationLabel->text(),
                  Ostra::pluralStringForNumber(3, core::localized("PAD_N_DAYS_TRIP_PLURAL")));
        // The language is part of the file name, so the second picture doesn't overwrite the
        // first.
        const auto png = home.root() / (std::string("pad_hot_") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, png).ok());
        // The size only shows that a picture with some content was written; it isn't compared with
        // a reference image.
        EXPECT_GT(std::filesystem::file_size(png), 1000u);
    }
}

}  // namespace
