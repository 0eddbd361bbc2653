// The offline list and the offline trip page as view trees in a phone
// window: pages of twenty from both indexes, the empty picture, the
// one-time hint, edit modes and deletions (with the download total), a tap
// into the trip page; the page's choice between the stored copy and a
// refresh of a minor change, its reloads, and its sheet. Drawn to PNG in
// English and Chinese; the structure is checked, never pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/category/NSString+Ostra.h"
#include "app/feed/OstraUserInfoTravelCell.h"
#include "app/itineraryscreen/ItineraryScreens.h"
#include "app/itineraryscreen/OstraTripJourneyViewController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/offline/OstraOfflineTripViewController.h"
#include "app/offline/RLOfflineContentViewController.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteCell.h"
#include "app/offline/RLRouteSummaryViewController.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/TripClasses.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "tests/app/offline/RouteTestSupport.h"
#include "tests/app/offline/TripTestSupport.h"
#include "tests/support/Fingers.h"

namespace {

using namespace triptest;

// Puts a trip server beside what the route fixture supplies (server, home, window, navigation
// stack). The store helpers write entries straight into the two offline indexes, and the open
// helpers push a screen and return once it has loaded and been laid out, so a test must store
// first and open second.
class OfflineScreensTest : public routetest::RouteScreenFixture {
protected:
    void SetUp() override {
        // The initialiser of a static local runs once per process, so the classes are registered
        // at the first set-up only, however many tests follow.
        static bool registered = [] {
            registerTripClasses();
            itineraryscreen::registerItineraryScreens();
            return true;
        }();
        (void)registered;
        RouteScreenFixture::SetUp();
        offline::registerTripScreens();
        trips.serve(servedTrip);
    }
    // Several tests switch to Chinese inside a loop, and a failed ASSERT leaves the test at once;
    // resetting here keeps that language out of the next test.
    void TearDown() override { core::setPreferredLanguages({"en"}); }

    // Pictures land in the temporary home unless RL_OFFLINE_PNG_DIR names a folder to collect them
    // in. That folder is used as given and is not created here.
    std::string png(const std::string& name) const {
        const char* dir = std::getenv("RL_OFFLINE_PNG_DIR");
        return dir ? std::string(dir) + "/" + name : (home.root() / name).string();
    }
    // A stored trip entry with its download date (none: no date at all).
    std::shared_ptr<OstraTrip> storeTrip(uint64_t id, std::optional<double> date, int status = 4) {
        // Only the index entry is written, with no model, itinerary or track files. That is enough
        // for a row in the list; a test that opens the trip page needs storeServedTrip instead.
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = id;
        trip->setName("Trip " + std::to_string(id));
        tripStore().setDownloadStatus(status, *trip);
        if (date) tripStore().setDownloadDate(core::Date(*date), *trip);
        return trip;
    }
    // An empty name turns into "Route" and the id, which is what the order checks look for. A long
    // name and subtitle can be given to fill the card's width.
    std::shared_ptr<OstraPlaceRoute> storeRoute(uint64_t id, double date, RLRouteStatus status = RLRouteStatus::Settled,
                                                const std::string& name = "", const std::string& subtitle = "Lakes") {
        auto route = std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(nlohmann::json{
            {"type", 800}, {"id", id}, {"name", name.empty() ? "Route " + std::to_string(id) : name}, {"subtitle", subtitle}}));
        auto& routes = *RLOfflineRouteManager::sharedOfflineRouteManager();
        routes.setDownloadDate(core::Date(date), *route);
        routes.setDownloadStatus(status, *route);
        return route;
    }
    // The stored copy of the served trip, as a finished download leaves it.
    std::shared_ptr<OstraTrip> storeServedTrip(double stamp = 1000) {
        // Builds the copy piece by piece: model, update stamps, itinerary, track points, and the
        // finished status last. The save calls take nothing but the trip, so each text has to be
        // put on the trip before its save.
        auto trip = trips.trip(servedTrip);
        trip->dictionayValue = trips.model(servedTrip);
        tripStore().setDownloadDate(core::Date(5000), *trip);
        EXPECT_TRUE(tripStore().saveModelDictOfTrip(*trip).ok());
        // These are the stamps of the local copy. The store sets them against the server's to tell
        // whether an update is pending, so a different stamp here can change what the page does on
        // opening.
        tripStore().setLocalUpdateInfo({{"last_modified", stamp}, {"trivial_last_modified", stamp}}, *trip);
        trip->journeyJsonString = trips.journeyText();
        EXPECT_TRUE(tripStore().saveJourneyOfTrip(*trip).ok());
        trip->pointsJsonString = trips.trackRows()["trackpoints"].dump();
        EXPECT_TRUE(tripStore().saveTrackPointsOfTrip(*trip).ok());
        tripStore().setDownloadStatus(4, *trip);
        return trip;
    }
    std::shared_ptr<RLOfflineContentViewController> openList() {
        // The stack takes a push once its last move is over.
        rltest::advance(1);
        auto list = RLOfflineContentViewController::initWithDefaultView();
        EXPECT_TRUE(nav->pushViewController(list, false));
        // The page of rows arrives after the push, so the wait comes before the layout; laid out
        // earlier, the table would have no cells for the tests to fetch.
        EXPECT_TRUE(waitForPage(list));
        window->layoutIfNeeded();
        rltest::drain();
        return list;
    }
    ::testing::AssertionResult waitForPage(const std::shared_ptr<RLOfflineContentViewController>& list) {
        // Both conditions are needed: before the first page there are no contents at all, while
        // during a later page the old contents are still there and only the loading flag tells
        // that more is coming.
        return rltest::runUntil([&] { return list->loadedContents() && !list->modelLoading(); }, 10, "a page");
    }
    // An item holds either a trip or a route, and the trip is looked at first. The index must be
    // below the number of loaded items, since at() throws beyond it.
    std::string rowName(const std::shared_ptr<RLOfflineContentViewController>& list, size_t i) {
        const auto& item = list->loadedContents()->at(i);
        return item.trip ? item.trip->name().value_or("") : item.route->name;
    }
    std::shared_ptr<OstraOfflineTripViewController> openPage(const std::shared_ptr<OstraTrip>& trip) {
        auto page = OstraOfflineTripViewController::initWithDefaultView();
        // The trip, its id and the track point flag are set before the push, because the page
        // starts to load once it is shown.
        page->setTrip(trip);
        page->setTrackpointsLoaded(true);
        page->setTripId(trip->travelId);
        rltest::advance(1);
        EXPECT_TRUE(nav->pushViewController(page, false));
        // A loaded model is not enough: the page may still be asking for a refreshed copy, and a
        // name read before that ends could be the old one.
        EXPECT_TRUE(rltest::runUntil([&] { return page->isModelLoaded() && !page->refreshing(); }, 10, "the page"));
        window->layoutIfNeeded();
        rltest::drain();
        return page;
    }
    // Changes the file without telling the store, so a page shows the new name only if it really
    // reads the file again. The folder 77 is the served trip's id. A failed ASSERT here ends this
    // helper, not the calling test.
    void rewriteStoredName(const std::string& name) {
        auto model = trips.model(servedTrip);
        model["name"] = name;
        ASSERT_TRUE(core::writeAtomically(home.documents() / "Offline/Trips/77/data", model.dump()).ok());
    }

    // No text of an open route row lies under its delete button (all 50 points of it).
    static void expectTextsClearOfDelete(const std::shared_ptr<OstraSwipeCell>& row, const std::string& what) {
        // Frames are read below, so pending layout is done first; otherwise the texts could be
        // measured where they stood before the row opened.
        row->layoutIfNeeded();
        ASSERT_TRUE(row->deleteButton && row->deleteButton->window()) << what;
        // The button and each text are converted to the row's coordinates, as rectangles from
        // different parents cannot be compared directly.
        const ui::Rect button = row->deleteButton->convertRectToView(row->deleteButton->bounds(), row);
        // A stack of views still to visit, starting with the row. A hidden view is dropped
        // together with everything inside it, and so is the delete button, whose own title would
        // otherwise count as a text lying under it.
        std::vector<std::shared_ptr<ui::View>> views{row};
        int texts = 0;
        while (!views.empty()) {
            auto view = views.back();
            views.pop_back();
            if (view->isHidden() || view == row->deleteButton) continue;
            if (auto label = std::dynamic_pointer_cast<ui::Label>(view); label && !label->text().empty()) {
                ++texts;
                // Where its text is drawn, not the label's whole width.
                const ui::Rect inner = label->textRectForBounds(label->bounds(), label->numberOfLines);
                // The huge height puts no limit on the lines, and the smaller of the two widths is
                // taken, because a text longer than its label is cut at the label's edge.
                const double width = std::min(inner.width(), label->sizeThatFits({inner.width(), 1e6}).width);
                // Moves the narrow text box to where the alignment draws it. For a text 80 wide in
                // a label box from 10 to 210, the left edge is 10 when left aligned, 70 when
                // centred and 130 when right aligned.
                double x = inner.x();
                if (label->textAlignment == ui::TextAlignment::Center) x = inner.midX() - width / 2;
                if (label->textAlignment == ui::TextAlignment::Right) x = inner.maxX() - width;
                const ui::Rect r = label->convertRectToView({x, inner.y(), width, inner.height()}, row);
                EXPECT_FALSE(r.intersects(button)) << what << ": \"" << label->text() << "\" under the delete button at "
                                                   << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            }
            for (const auto& sub : view->subviews()) views.push_back(sub);
        }
        // Without this count a row whose labels were all hidden or empty would pass, as no text
        // would have been compared with the button.
        EXPECT_GT(texts, 1) << what;
    }

    ServedTrip servedTrip;
    // Bound to the fixture's server, which is a base class member and so exists before this one is
    // built.
    TripServer trips{server};
};

TEST_F(OfflineScreensTest, NothingStoredShowsTheEmptyPictureAlone) {
    auto list = openList();
    // Zero rows also means that no load-more row is left under the empty picture.
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(list->emptyContentImageView->isHidden());
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem());
    EXPECT_TRUE(list->deleteTutorialImageView->isHidden());
    EXPECT_EQ(list->ostraTitle(), core::localized("OFFLINE_CONTENT"));
    ASSERT_TRUE(app->renderScreenToPng(png("offline-list-empty-en.png")).ok());
}

TEST_F(OfflineScreensTest, PagesOfTwentyNewestFirstSkippingWhatIsNoItem) {
    // The dates decide the order: routes are stamped 2001 to 2005 and trips 1001 to 1040, so Route
    // 105 is row 0, Route 101 is row 4 and Trip 40 follows in row 5.
    for (uint64_t i = 1; i <= 40; ++i) storeTrip(i, 1000 + double(i));
    for (uint64_t i = 1; i <= 5; ++i) storeRoute(100 + i, 2000 + double(i));
    storeTrip(99, std::nullopt);  // no download date: last
    // An entry that is no trip at all: not counted, never listed.
    auto& index = const_cast<nlohmann::json&>(tripStore().tripsInfoDict());
    index["12345"] = nlohmann::json{{"name", "no id"}, {"DownloadDate", 9999}};
    index["777"] = 5;
    auto list = openList();
    // 40 dated trips, 5 routes and the trip without a date make 46; the two broken entries add
    // nothing.
    EXPECT_EQ(list->totalCount(), 46u);
    ASSERT_EQ(list->loadedContents()->size(), 20u);
    EXPECT_EQ(rowName(list, 0), "Route 105");
    EXPECT_EQ(rowName(list, 5), "Trip 40");
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 21);  // and the load-more row
    EXPECT_EQ(std::dynamic_pointer_cast<OstraMoreCell>(list->cellForRowAtIndexPath(*list->tableView, {0, 20})),
              list->moreCell());
    EXPECT_TRUE(std::dynamic_pointer_cast<RLRouteCell>(list->cellForRowAtIndexPath(*list->tableView, {0, 0})));
    auto row = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(list->cellForRowAtIndexPath(*list->tableView, {0, 5}));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->offlineMode);
    EXPECT_TRUE(row->editable());
    // A first visit's delete hint covers the list until a tap puts it away.
    if (!list->deleteTutorialImageView->isHidden()) {
        ASSERT_TRUE(ui::sim::tap(list->deleteTutorialImageView));
        EXPECT_TRUE(list->deleteTutorialImageView->isHidden());
    }
    for (size_t expected : {40u, 46u}) {
        // The load-more row sits right after the loaded items, so its index equals their number:
        // row 20 on the first round, row 40 on the second. It is worked out anew each time, before
        // the tap changes the contents.
        const int moreRow = static_cast<int>(list->loadedContents()->size());
        ASSERT_TRUE(rltest::tapRow(list->tableView, {0, moreRow}));
        ASSERT_TRUE(waitForPage(list));
        EXPECT_EQ(list->loadedContents()->size(), expected);
    }
    EXPECT_EQ(rowName(list, 45), "Trip 99");
    // One row per item now: with everything loaded the load-more row is gone.
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 46);
    // 46 different names in 46 rows prove that no item is repeated or lost where one page meets
    // the next.
    std::set<std::string> names;
    for (size_t i = 0; i < 46; ++i) names.insert(rowName(list, i));
    EXPECT_EQ(names.size(), 46u);
    window->layoutIfNeeded();
    ASSERT_TRUE(app->renderScreenToPng(png("offline-list-en.png")).ok());
}

// Trips and route maps are cards of one height in the list: each 106 pt
// row holds its cover 15 pt below its top, so the gap between two cards is
// the same whatever they show. A trip's counts say what they count.
TEST_F(OfflineScreensTest, TripAndRouteRowsAreCardsOfOneHeight) {
    // The second round stores the same three ids again. That replaces their index entries instead
    // of adding to them, which is why three rows are expected both times.
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        storeTrip(1, 1000);
        // The date puts the route above both trips, so the rows are route, trip, trip and the test
        // sees a gap between unlike cards as well as one between like cards.
        storeRoute(101, 2000);
        storeTrip(2, 500);
        auto list = openList();
        if (!list->deleteTutorialImageView->isHidden()) {
            ASSERT_TRUE(ui::sim::tap(list->deleteTutorialImageView));
        }
        ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 3);
        std::vector<double> coverTops;
        for (int i = 0; i < 3; ++i) {
            const ui::Rect rowRect = list->tableView->rectForRowAtIndexPath({0, i});
            EXPECT_DOUBLE_EQ(rowRect.height(), 106) << "row " << i;
            auto cell = list->tableView->cellForRowAtIndexPath({0, i});
            ASSERT_TRUE(cell);
            std::shared_ptr<ui::View> cover;
            if (auto trip = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(cell)) {
                cover = trip->cover;
                EXPECT_EQ(trip->footprintLabel->text(), Ostra::localizedCount("N_WAYPOINTS_PLURAL", trip->trip()->waypointsCount));
            } else if (auto route = std::dynamic_pointer_cast<RLRouteCell>(cell)) {
                cover = route->coverImageView;
            }
            // A row that is neither a trip cell nor a route cell leaves the cover null and stops
            // here.
            ASSERT_TRUE(cover) << "row " << i;
            const ui::Rect inRow = cover->convertRectToView(cover->bounds(), cell);
            EXPECT_DOUBLE_EQ(inRow.y(), 15) << "row " << i;
            EXPECT_LE(inRow.maxY(), rowRect.height()) << "row " << i;
            // Taken in the table's coordinates, since the gap between two cards can only be
            // measured in a space both rows share.
            coverTops.push_back(cover->convertRectToView(cover->bounds(), list->tableView).y());
        }
        // The first difference is route to trip, the second trip to trip; they are equal only if
        // both kinds of row have the same height and hold the cover at the same place.
        EXPECT_DOUBLE_EQ(coverTops[1] - coverTops[0], coverTops[2] - coverTops[1]);
        ASSERT_TRUE(app->renderScreenToPng(png(std::string("offline-list-rows-") + language + ".png")).ok());
        // Takes the list off the stack and lets the move finish, so the next language opens a new
        // list over the same root.
        nav->popViewControllerAnimated(false);
        rltest::advance(1);
        rltest::drain();
    }
    core::setPreferredLanguages({"en"});
}

// The route is dated 2000 and the trip 1000, so the top row is a route and the hint uses the route
// picture. The key is already set while the hint is on show, and the list opened at the end relies
// on it.
TEST_F(OfflineScreensTest, TheDeleteHintShowsOnceEverWithTheRoutePictureWhenARouteIsNewest) {
    storeTrip(1, 1000);
    storeRoute(101, 2000);
    auto list = openList();
    EXPECT_FALSE(list->deleteTutorialImageView->isHidden());
    EXPECT_EQ(list->deleteTutorialImageView->image(), ui::imageNamed("route_offline_delete_prompt"));
    EXPECT_TRUE(core::UserDefaults::standardUserDefaults()->boolForKey(RLOfflineContentViewController::kDeleteHintKey));
    ASSERT_TRUE(app->renderScreenToPng(png("offline-list-hint-en.png")).ok());
    // The hint lies over the rows: a finger's first tap on a row closes it
    // and opens nothing; the next one opens the row.
    window->layoutIfNeeded();
    auto row = list->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(row);
    // The tap is aimed at the row but lands on the hint above it, so it reports false for the row
    // even though it has an effect.
    EXPECT_FALSE(ui::sim::tap(row)) << "the hint takes the first tap";
    rltest::drain();
    EXPECT_TRUE(list->deleteTutorialImageView->isHidden());
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_TRUE(list->navigationItem()->rightBarButtonItem());
    EXPECT_TRUE(ui::sim::tap(row));
    ASSERT_TRUE(rltest::runUntil(
        [&] { return std::dynamic_pointer_cast<RLRouteSummaryViewController>(nav->topViewController()) != nullptr; }));
    nav->popViewControllerAnimated(false);
    rltest::drain();
    // A new list object over the same stored items: only the saved key can keep the hint away this
    // time.
    auto again = openList();
    EXPECT_TRUE(again->deleteTutorialImageView->isHidden());
}

// Swipes and taps as a finger makes them: one row open at a time, the trash
// button's batch mode ended by a swipe or by a tap on a row.
TEST_F(OfflineScreensTest, EditModesOpenOneRowAtATime) {
    // Rows go by date, not by the order of storing: Trip 2 is the upper row and Trip 1 the lower.
    // The names first and second below mean positions.
    storeTrip(1, 1000);
    storeTrip(2, 1001);
    auto list = openList();
    if (!list->deleteTutorialImageView->isHidden()) {
        ASSERT_TRUE(ui::sim::tap(list->deleteTutorialImageView));
    }
    auto first = std::dynamic_pointer_cast<OstraSwipeCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
    auto second = std::dynamic_pointer_cast<OstraSwipeCell>(list->tableView->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(first && second);
    // The same left swipe opens a closed row and closes an open one. Draining afterwards lets the
    // list react before the states are read.
    auto swipe = [&](const std::shared_ptr<OstraSwipeCell>& row) {
        ASSERT_TRUE(ui::sim::swipe(row, ui::SwipeDirectionLeft));
        rltest::drain();
    };
    swipe(first);
    EXPECT_TRUE(first->inEditing());
    EXPECT_TRUE(list->singleEditingMode());
    // The row swiped earlier must close by itself: the list allows one open row outside batch
    // mode.
    swipe(second);
    EXPECT_FALSE(first->inEditing());
    EXPECT_TRUE(second->inEditing());
    swipe(second);
    EXPECT_FALSE(list->singleEditingMode());

    auto tapTrash = [&] {
        // The button is looked up at each tap, because entering and leaving batch mode swaps the
        // bar item and an older view would belong to the item that was replaced.
        auto trash = nav->navigationBar()->viewForItem(list->navigationItem()->rightBarButtonItem());
        ASSERT_TRUE(trash);
        ASSERT_TRUE(ui::sim::tap(trash));
        rltest::drain();
    };
    tapTrash();
    EXPECT_TRUE(first->inEditing() && second->inEditing());
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->exitEditItem());
    swipe(first);  // a swipe in batch mode ends it
    EXPECT_FALSE(list->batchEditingMode());
    EXPECT_FALSE(first->inEditing() || second->inEditing());
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->enterEditItem());
    tapTrash();
    ASSERT_TRUE(list->batchEditingMode());
    EXPECT_TRUE(ui::sim::tap(first->contentView(), ui::Point{60, 50}));  // a tap on a row leaves it, opens nothing
    rltest::drain();
    EXPECT_FALSE(list->batchEditingMode());
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(OfflineScreensTest, DeletingADownloadingTripTakesItOutOfTheTotalAndLoadsMoreWhenNoneIsLeft) {
    // 21 trips, a downloading trip and an updating route make 23 items. The first page of 20 holds
    // Trip 50, Route 300 and Trips 21 down to 4; Trips 3, 2 and 1 wait for the second page, which
    // is what the end of the test counts on.
    for (uint64_t i = 1; i <= 21; ++i) storeTrip(i, 1000 + double(i));
    auto running = storeTrip(50, 5000, 1);
    // No transfer really runs here, so the progress a running download would have reported is
    // entered by hand; deleting the row has to take it out again.
    downloadTotal().addProgressCount(2, 5, *running);
    auto updating = storeRoute(300, 4000, RLRouteStatus::Updating);
    downloadTotal().addProgressCount(10, 20, *updating);
    auto list = openList();
    ASSERT_EQ(rowName(list, 0), "Trip 50");
    auto row = std::dynamic_pointer_cast<OstraSwipeCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
    // Calls the action a row reports to its list. It only raises the question: the trip stays
    // until the alert's confirm button is tapped.
    list->tableViewCellAction(*row);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts().front()->message, core::localized("DELETE_TRIP_OFFLINE_MESSAGE"));
    ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CONFIRM")));
    rltest::drain();
    EXPECT_TRUE(downloadTotal().trips().empty());
    EXPECT_FALSE(tripStore().isOfflineOfTrip(*running));
    EXPECT_EQ(list->totalCount(), 22u);
    EXPECT_EQ(rowName(list, 0), "Route 300");
    // An update under way leaves the total too.
    list->deleteRowAtIndexPath({0, 0});
    EXPECT_TRUE(downloadTotal().routes().empty());
    EXPECT_FALSE(downloadTotal().tripsFirst());
    // Cancelling keeps the row.
    row = std::dynamic_pointer_cast<OstraSwipeCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
    list->tableViewCellAction(*row);
    ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CANCEL")));
    EXPECT_EQ(list->totalCount(), 21u);
    // Deleting every loaded row loads the next page.
    while (!list->loadedContents()->empty()) list->deleteRowAtIndexPath({0, 0});
    ASSERT_TRUE(waitForPage(list));
    ASSERT_EQ(list->loadedContents()->size(), 3u);
    EXPECT_EQ(rowName(list, 0), "Trip 3");
    for (int i = 0; i < 3; ++i) list->deleteRowAtIndexPath({0, 0});
    EXPECT_EQ(list->totalCount(), 0u);
    EXPECT_FALSE(list->emptyContentImageView->isHidden());
    EXPECT_FALSE(list->navigationItem()->rightBarButtonItem());
}

// A downloaded trip's row shows the cover the download stored, read from
// the trip's folder with the server gone and nothing in memory.
TEST_F(OfflineScreensTest, AStoredTripsRowShowsItsStoredCoverWithTheServerStopped) {
    auto trip = trips.trip(servedTrip);
    // Without a cover address the download would have no picture to store, and the test would
    // prove nothing.
    ASSERT_TRUE(trip->coverUrl);
    startFreshDownload(trip);
    ASSERT_TRUE(runTripDownload(trip));
    ASSERT_EQ(tripStore().downloadStatusOfTrip(*trip), 3);
    // From here on a cover can come only from disk or memory, and each round below empties the
    // memory.
    server.stop();
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        // Both picture caches are emptied, then queued background work is waited for, so that the
        // list opens with nothing from the round before still on its way.
        XJImageCache::sharedImageCache()->clearMemory();
        ZQNetworking::clearCachedImages();
        core::waitGlobalIdle();
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
        auto list = openList();
        auto row = std::dynamic_pointer_cast<OstraUserInfoTravelCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(row);
        // The width of the picture the server handed out is the mark of the real cover: a row
        // showing some placeholder of another width does not satisfy the wait.
        const int sample = gfx::Image::decode(core::Data(trips.picture.begin(), trips.picture.end()))->pixelWidth();
        EXPECT_TRUE(rltest::runUntil([&] { return row->cover->image() && row->cover->image()->pixelWidth() == sample; }, 10,
                                     "the stored cover"));
        ASSERT_TRUE(app->renderScreenToPng(png(std::string("offline-list-stored-cover-") + language + ".png")).ok());
    }
}

// Batch mode as a finger meets it: the trash button puts every row's delete
// button in sight; a tap on one and the confirmation take that row away
// while the others stay as they are.
TEST_F(OfflineScreensTest, BatchDeleteShowsEveryDeleteButtonAndTakesTheTappedRowAway) {
    // Each round ends with an empty list, so the second stores all three items again. By date the
    // rows are Route 300, Trip 2 and Trip 1.
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        storeTrip(1, 1000);
        storeTrip(2, 1001);
        // Texts that fill the card's width, as the stand-in's do.
        storeRoute(300, 1002, RLRouteStatus::Settled, "Grand tour of Switzerland",
                   "Zürich to Geneva by lakes and passes, seven days");
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
        auto list = openList();
        ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 3);
        // The first visit's hint lies over the list until tapped.
        if (!list->deleteTutorialImageView->isHidden()) {
            ASSERT_TRUE(ui::sim::tap(list->deleteTutorialImageView));
            EXPECT_TRUE(list->deleteTutorialImageView->isHidden());
        }
        // One row swiped open, then closed.
        for (int i = 0; i < 3; ++i) {
            auto row = std::dynamic_pointer_cast<OstraSwipeCell>(list->tableView->cellForRowAtIndexPath({0, i}));
            ASSERT_TRUE(row);
            ASSERT_TRUE(ui::sim::swipe(row, ui::SwipeDirectionLeft));
            // Half a second lets the row finish sliding open; measured during the move, the texts
            // and the button would not be at their final places.
            rltest::advance(0.5);
            window->layoutIfNeeded();
            ASSERT_TRUE(row->inEditing());
            if (std::dynamic_pointer_cast<RLRouteCell>(row)) expectTextsClearOfDelete(row, "swiped route row");
            // Closed again before the next row is tried, so each row is measured as the only open
            // one and the list enters batch mode with all rows shut.
            ASSERT_TRUE(ui::sim::swipe(row, ui::SwipeDirectionLeft));
            rltest::drain();
            ASSERT_FALSE(row->inEditing());
        }
        auto trash = nav->navigationBar()->viewForItem(list->navigationItem()->rightBarButtonItem());
        ASSERT_TRUE(trash);
        ASSERT_TRUE(ui::sim::tap(trash));
        rltest::advance(0.5);
        window->layoutIfNeeded();
        rltest::drain();
        ASSERT_TRUE(list->batchEditingMode());
        std::vector<std::shared_ptr<OstraSwipeCell>> rows;
        for (int i = 0; i < 3; ++i) {
            auto row = std::dynamic_pointer_cast<OstraSwipeCell>(list->tableView->cellForRowAtIndexPath({0, i}));
            ASSERT_TRUE(row && row->deleteButton);
            auto button = row->deleteButton;
            EXPECT_TRUE(button->window()) << "row " << i;
            EXPECT_TRUE(button->imageForState(ui::ControlStateNormal)) << "row " << i;
            const auto inRow = button->convertRectToView(button->bounds(), row);
            // The common part equals the button only if the button lies wholly inside the row. One
            // that stuck out by 10 points would give a smaller rectangle and fail.
            EXPECT_TRUE(row->bounds().intersection(inRow) == inRow) << "row " << i << " cuts its delete button";
            // Being in a window with an image does not make a button usable; this also asks that a
            // finger at its place would reach it.
            EXPECT_TRUE(ui::sim::isHittable(button)) << "row " << i;
            if (std::dynamic_pointer_cast<RLRouteCell>(row)) expectTextsClearOfDelete(row, "route row in batch mode");
            rows.push_back(row);
        }
        ASSERT_TRUE(app->renderScreenToPng(png(std::string("offline-list-batch-") + language + ".png")).ok());
        ASSERT_TRUE(ui::sim::tap(rows[1]->deleteButton));
        ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
        ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CONFIRM")));
        rltest::advance(0.5);
        rltest::drain();
        EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 2);
        EXPECT_EQ(list->totalCount(), 2u);
        // Cell objects are compared, not texts: rows 0 and 2 must be the very cells seen before
        // the deletion. A full reload of the table could hand out others and lose their open
        // state.
        EXPECT_EQ(list->tableView->cellForRowAtIndexPath({0, 0}), rows[0]) << "the row above stays as it was";
        EXPECT_EQ(list->tableView->cellForRowAtIndexPath({0, 1}), rows[2]) << "the row below moves up";
        EXPECT_TRUE(rows[0]->inEditing() && rows[2]->inEditing()) << "batch mode goes on";
        // The rest go the same way, down to the empty picture.
        for (int left = 2; left > 0; --left) {
            // Index 0 each time, because the remaining row moves up after a deletion. The cell is
            // fetched again, as the one before has just been removed.
            auto row = std::dynamic_pointer_cast<OstraSwipeCell>(list->tableView->cellForRowAtIndexPath({0, 0}));
            ASSERT_TRUE(row);
            ASSERT_TRUE(ui::sim::tap(row->deleteButton));
            ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->tapButtonWithTitle(core::localized("CONFIRM")));
            rltest::advance(0.5);
            rltest::drain();
        }
        EXPECT_EQ(list->totalCount(), 0u);
        EXPECT_FALSE(list->emptyContentImageView->isHidden());
        EXPECT_FALSE(list->navigationItem()->rightBarButtonItem());
    }
}

TEST_F(OfflineScreensTest, ATapOpensTheStoredTripPage) {
    // Stored once, before the loop: opening the page must leave the copy intact, since the Chinese
    // round reads the same files.
    storeServedTrip();
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        core::setPreferredLanguages({language});
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
        auto list = openList();
        ASSERT_EQ(list->loadedContents()->size(), 1u);
        ASSERT_TRUE(app->renderScreenToPng(png(std::string("offline-list-") + language + ".png")).ok());
        window->layoutIfNeeded();
        if (!list->deleteTutorialImageView->isHidden()) {
            ASSERT_TRUE(ui::sim::tap(list->deleteTutorialImageView));
        }
        ASSERT_TRUE(ui::sim::tap(list->tableView->cellForRowAtIndexPath({0, 0})));
        // Waits in two steps: first for the push to bring up the right kind of page, then for that
        // page to have read its model.
        ASSERT_TRUE(rltest::runUntil(
            [&] { return std::dynamic_pointer_cast<OstraOfflineTripViewController>(nav->topViewController()) != nullptr; }));
        auto page = std::dynamic_pointer_cast<OstraOfflineTripViewController>(nav->topViewController());
        ASSERT_TRUE(rltest::runUntil([&] { return page->isModelLoaded(); }));
        window->layoutIfNeeded();
        rltest::drain();
        EXPECT_EQ(page->tripNameLabel->text(), servedTrip.name);
        // The itinerary and the two track points come from the files that storeServedTrip wrote,
        // so these counts show that all parts of the copy were read and not just the name.
        EXPECT_EQ(page->trip()->itineraries.size(), 1u);
        EXPECT_EQ(page->trackpoints().size(), 2u);
        EXPECT_GT(page->numberOfSectionsInTableView(*page->table), 1);
        // All from the store (the page only asks whether the trip changed).
        for (const char* tail : {"waypoints/", "trackpoints/", "schedule/"})
            EXPECT_EQ(server.requestCount(trips.path(servedTrip, tail)), 0u) << tail;
        ASSERT_TRUE(app->renderScreenToPng(png(std::string("offline-trip-") + language + ".png")).ok());

        // Its itinerary opens from the stored copy with the first day's
        // first row below the day's header, as online.
        rltest::advance(1);  // the push ends
        window->layoutIfNeeded();
        ASSERT_TRUE(ui::sim::tap(page->summaryButton));
        rltest::advance(1);
        window->layoutIfNeeded();
        rltest::drain();
        auto journey = std::dynamic_pointer_cast<OstraTripJourneyViewController>(nav->topViewController());
        ASSERT_TRUE(journey);
        ASSERT_TRUE(journey->table);
        EXPECT_EQ(server.requestCount(trips.path(servedTrip, "schedule/")), 0u);
        auto table = journey->table;
        // Resting at the top means an offset of minus the top inset: with an inset of 64 the
        // offset is -64. At offset 0 the first 64 points would be scrolled under whatever covers
        // the inset.
        EXPECT_DOUBLE_EQ(table->contentOffset().y, -table->contentInset().top);
        auto header = table->headerViewForSection(0);
        auto row = table->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(header && row);
        // The header and the row are compared in window coordinates, with half a point allowed for
        // rounding.
        EXPECT_LE(header->convertRectToView(header->bounds(), window).maxY(),
                  row->convertRectToView(row->bounds(), window).minY() + 0.5)
            << "the header covers the first row";
        ASSERT_TRUE(app->renderScreenToPng(png(std::string("offline-itinerary-") + language + ".png")).ok());
    }
}

TEST_F(OfflineScreensTest, ThePageRefreshesAMinorChangeUnlessTheTripDownloads) {
    // What the server says about the model. Both minor answers carry the new name, one of them
    // without its stamp; Major also moves last_modified to 3000, past the 1000 that the store
    // knows; Fails is a plain 500.
    enum class Answer { AsServed, Minor, MinorWithoutStamp, Major, Fails };
    struct Case {
        const char* name;
        int status;
        Answer model;       // the refresh's model answer
        bool fixFails;      // the time fix's answer
        bool renamed;       // the page shows the refreshed copy
        bool stillPending;  // the minor change is still to be fetched
        bool requests;      // the model was asked for
    };
    const Case cases[] = {
        {"downloading: the store", 1, Answer::Minor, false, false, true, false},
        {"a minor change: refreshed", 4, Answer::Minor, false, true, false, true},
        {"refresh failed: stored copy", 4, Answer::Fails, false, false, true, true},
        {"no stamp, fix failed: now", 4, Answer::MinorWithoutStamp, true, true, false, true},
        {"a real change: kept, resumable", 4, Answer::Major, false, false, true, true},
    };
    // Each case gets an id of its own, 201 and up, so request counts and stored entries from one
    // case cannot show up in another.
    uint64_t id = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServedTrip t = servedTrip;
        t.id = ++id;
        trips.serve(t);
        auto model = trips.model(t);
        model["name"] = "Renamed";
        model["trivial_last_modified"] = 1500.0;
        if (c.model == Answer::MinorWithoutStamp) model.erase("trivial_last_modified");
        if (c.model == Answer::Major) model["last_modified"] = 3000.0;
        // Must come after serve, which sets up the usual answers for this trip; this replaces the
        // one for the model.
        server.on("GET", trips.path(t, "waypoints/"), c.model == Answer::Fails ? Reply::withStatus(500) : Reply::json(model));
        if (c.fixFails) server.on("GET", trips.path(t, "last_modified/"), Reply::withStatus(500));
        auto trip = trips.trip(t);
        // The copy on disk keeps the old name, so the title shown by the page tells which of the
        // two models it used.
        trip->dictionayValue = trips.model(t);
        EXPECT_TRUE(tripStore().saveModelDictOfTrip(*trip).ok());
        // Local and server stamps agree on last_modified (1000) and differ on the minor one (1000
        // against 1500). That is the state the store calls a trivial update, and each case starts
        // from it.
        tripStore().setLocalUpdateInfo({{"last_modified", 1000.0}, {"trivial_last_modified", 1000.0}}, *trip);
        tripStore().setServerUpdateInfo({{"last_modified", 1000.0}, {"trivial_last_modified", 1500.0}}, *trip);
        tripStore().setLastCheckDate(core::Date::now(), *trip);  // no check while the page opens
        tripStore().setDownloadStatus(c.status, *trip);
        // Starts away from 0, so that the fall to 0 after a major change can be seen below.
        tripStore().setCurrentDownloadEntryType(4, *trip);
        auto key = std::to_string(t.id);
        // The trip is built anew from its index entry, so the page gets none of the data that the
        // local object still holds in memory.
        auto page = openPage(RLOfflineContentManager::tripFromEntry(tripStore().tripsInfoDict()[key]));
        EXPECT_EQ(page->tripNameLabel->text(), c.renamed ? "Renamed" : t.name);
        EXPECT_EQ(tripStore().hasTrivialUpdateOfTrip(*trip), c.stillPending);
        EXPECT_EQ(server.requestCount(trips.path(t, "waypoints/")) > 0, c.requests);
        if (c.model == Answer::MinorWithoutStamp) {
            // With no stamp in the model and none from the time fix, the current time is stored
            // instead. The five seconds allow for the time between that write and this check.
            double stored = tripStore().tripsInfoDict()[key]["trivial_last_modified"];
            EXPECT_NEAR(stored, core::Date::now().timeIntervalSince1970(), 5);
        }
        if (c.model == Answer::Major) {
            // A major change must not be half taken over: the status leaves 4 for 2 and the entry
            // type goes back to 0, while the stored model keeps its old name.
            EXPECT_EQ(tripStore().downloadStatusOfTrip(*trip), 2);
            EXPECT_EQ(tripStore().currentDownloadEntryTypeOfTrip(*trip), 0);
            EXPECT_EQ(tripStore().modelDictOfTrip(*trip)["name"], t.name);
        }
        if (c.renamed) {
            // The page showing the new name is not enough; the refreshed model must have reached
            // the disk as well.
            EXPECT_EQ(tripStore().modelDictOfTrip(*trip)["name"], "Renamed");
        }
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

TEST_F(OfflineScreensTest, ThePageReadsTheStoreAgainOnReturnAndOnAnyFinishedDownload) {
    auto stored = storeServedTrip();
    auto page = openPage(RLOfflineContentManager::tripFromEntry(tripStore().tripsInfoDict()["77"]));
    EXPECT_EQ(page->tripNameLabel->text(), servedTrip.name);

    // Another trip's download ends (here its itinerary failed): the page reloads.
    rewriteStoredName("Second reading");
    // The notification names no trip, so the page cannot tell whose download ended and has to
    // reload for each one.
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_OFFLINE_DOWNLOAD_FINISHED);
    ASSERT_TRUE(rltest::runUntil([&] { return page->tripNameLabel->text() == "Second reading"; }));

    // Back, the files change, the same trip opens again: read afresh.
    auto back = page->navigationItem()->leftBarButtonItem();
    // The back item is made from a custom view, so the tap goes to that view.
    ASSERT_TRUE(back && ui::sim::tap(back->customView));
    rltest::drain();
    // The page is off the stack but still held by this test, which is how its state can be read:
    // leaving must have dropped the itineraries and the loaded flag.
    EXPECT_TRUE(page->trip()->itineraries.empty());
    EXPECT_FALSE(page->isModelLoaded());
    rewriteStoredName("Third reading");
    // Hands the emptied trip object to a new page, so the name and the itinerary found below can
    // only come from another read of the files.
    auto again = openPage(page->trip());
    EXPECT_EQ(again->tripNameLabel->text(), "Third reading");
    EXPECT_EQ(again->trip()->itineraries.size(), 1u);
}

TEST_F(OfflineScreensTest, TheSheetNeverOffersRemovingTheTrip) {
    storeServedTrip();
    auto page = openPage(RLOfflineContentManager::tripFromEntry(tripStore().tripsInfoDict()["77"]));
    page->showActionSheet();
    // Stops here if no sheet came up, since back() on an empty list is undefined.
    ASSERT_FALSE(ui::ActionSheet::shownSheets().empty());
    auto sheet = ui::ActionSheet::shownSheets().back();
    std::vector<std::string> titles;
    for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
    EXPECT_EQ(std::count(titles.begin(), titles.end(), core::localized("REMOVE_TRIP")), 0);
    // Shows that the titles were really collected: on a sheet without buttons the zero above would
    // mean nothing.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), core::localized("TRIP_SETTING")), 1);
    EXPECT_EQ(sheet->actionSheetStyle, ui::ActionSheetStyle::BlackTranslucent);
}

}  // namespace
