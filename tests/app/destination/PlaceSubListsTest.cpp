// A place's sub-lists: the drop-down of sub-lists, the list of one sub-list
// with its title, sort and location wait, the sub-list pages of the tab list
// and both point-of-interest tab screens.
#include "app/destination/RLDestinationExperiencePages.h"
#include "app/destination/RLDestinationPlacePOIListViewController.h"
#include "app/destination/RLDestinationSubmenuCells.h"
#include "app/destination/RLPhoneDestPOIListTableViewController.h"
#include "app/destination/RLPhoneDestinationPOITabs.h"
#include "app/map/MarsCoordinate.h"
#include "app/shell/RLSlideTabBar.h"
#include "app/shell/RLTabBar.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/core/Settings.h"
#include "platform/ui/Label.h"
#include "tests/app/destination/PlaceSubListsTestSupport.h"
#include "tests/support/Fingers.h"

namespace desttest {
namespace {

using Kind = RLPlaceSubitemKind;
// The same strings register the answers and count the requests. Type 3 and id 1234 in them have to
// match the place a test opens, or its requests find no answer.
const char* const kRestaurants = "/destination/place/3/1234/pois/restaurant/";
const char* const kSights = "/destination/place/3/1234/pois/sights/";
const char* const kCities = "/destination/place/3/1234/cities/";

// ---- The drop-down of sub-lists ----

class SubListMenu : public SubListTest {
protected:
    // Puts the menu into a plain screen pushed for it, so the menu's parent is that screen and a
    // pop() takes both away. The layout pass comes before the callers read frames.
    std::shared_ptr<RLDestinationMenuViewController> host(const std::shared_ptr<OstraPlace>& place) {
        auto screen = std::make_shared<shellsample::SampleNewerScreen>();
        push(screen);
        auto menu = RLDestinationMenuViewController::showInViewContrller(screen, place);
        window->layoutIfNeeded();
        return menu;
    }
};

// A sub-list row is 49 high and the row for the parent 47, so three sub-lists with a parent make 3
// * 49 + 47 = 194 and without one 147. The tail cell appears only where no parent row follows the
// last sub-list.
TEST_F(SubListMenu, IsAsHighAsItsRowsAndOnlyTheLastRowWithoutParentIsTheTail) {
    struct Case {
        const char* what;
        std::vector<Kind> kinds;
        bool parent;
        double height;
        std::vector<std::string> identifiers;
    };
    const std::vector<Case> cases = {
        {"three, a parent", {Kind::All, Kind::Sights, Kind::Hotel}, true, 3 * 49 + 47,
         {"RLDestinationPlaceSubitemCell", "RLDestinationPlaceSubitemCell", "RLDestinationPlaceSubitemCell",
          "RLDestinationPlaceGotoCell"}},
        {"three, no parent", {Kind::All, Kind::Sights, Kind::Hotel}, false, 3 * 49,
         {"RLDestinationPlaceSubitemCell", "RLDestinationPlaceSubitemCell", "RLDestinationPlaceSubitemTailCell"}},
        {"none, a parent", {}, true, 47, {"RLDestinationPlaceGotoCell"}},
    };
    for (const auto& c : cases) {
        auto place = tokyo(c.kinds, c.parent);
        auto menu = host(place);
        ASSERT_TRUE(menu) << c.what;
        EXPECT_DOUBLE_EQ(menu->tableView->frame().height(), c.height) << c.what;
        EXPECT_EQ(menu->view()->layer()->zPosition, 6) << c.what;
        EXPECT_EQ(menu->parentViewController(), nav->topViewController()) << c.what;
        // This must stop the test on a mismatch, because the loop below takes its row numbers from
        // the expected list and asks the menu for each of them.
        ASSERT_EQ(menu->numberOfRowsInSection(*menu->tableView, 0), static_cast<int>(c.identifiers.size())) << c.what;
        for (size_t row = 0; row < c.identifiers.size(); ++row) {
            auto cell = menu->cellForRowAtIndexPath(*menu->tableView, ui::IndexPath::forRow(static_cast<int>(row), 0));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->reuseIdentifier(), c.identifiers[row]) << c.what << " row " << row;
        }
        // A finger on the dimmed background below the rows.
        const ui::Point below(menu->view()->bounds().width() / 2, menu->tableView->frame().maxY() + 20);
        // The point lies 20 below the last row, so the tap meets the background and no row.
        // Closing has to undo both halves, the child controller and its view, which the two checks
        // below tell apart.
        ASSERT_TRUE(ui::sim::tap(menu->view(), below)) << c.what;
        rltest::drain();
        EXPECT_FALSE(menu->parentViewController()) << "the background closes it";
        EXPECT_FALSE(menu->view()->superview());
        pop();
    }
}

TEST_F(SubListMenu, ADefaultChoiceOpensTheSubListOrTheParent) {
    auto place = tokyo({Kind::All, Kind::Restaurant}, true);
    // Registered before the menu opens, since choosing the row pushes a list that asks for this
    // page.
    api.on("GET", kRestaurants, Reply::json(poiPage(2, 0)));
    auto menu = host(place);
    ASSERT_TRUE(rltest::tapRow(menu->tableView, ui::IndexPath::forRow(1, 0)));
    auto list = std::dynamic_pointer_cast<RLDestinationPlacePOIListViewController>(settledTop());
    ASSERT_TRUE(list);
    // Pointers are compared: the list works on the place's own sub-list object, so what it loads
    // is visible through the place too.
    EXPECT_EQ(list->subitem, (*place->subItemList)[1]);
    EXPECT_EQ(eventLabels("POI列表显示").back(), core::localized("DEST_RESTAURANT"));
    pop();

    menu = host(place);
    // With two sub-lists in rows 0 and 1, row 2 is the one for the parent place.
    ASSERT_TRUE(rltest::tapRow(menu->tableView, ui::IndexPath::forRow(2, 0)));
    auto parent = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(parent) << "the parent's place page";
    EXPECT_EQ(parent->object<OstraPlace>("place"), place->parentPlace);
}

// ---- The list of one sub-list ----

class SubList : public SubListTest {
protected:
    // The sub-list is set before the push, as the screen needs it when it loads. The helper does
    // not wait for an answer, so a test can still look at the list while it waits for a position.
    std::shared_ptr<RLDestinationPlacePOIListViewController> open(const std::shared_ptr<RLPlaceSubitem>& item) {
        auto list = RLDestinationPlacePOIListViewController::create();
        list->subitem = item;
        push(list);
        return list;
    }
    bool loaded(const std::shared_ptr<RLPlaceSubitem>& item) {
        // Waits on the sub-list's flag, not on the screen, so it returns at once if that sub-list
        // is already loaded. To wait for a further page, a test needs another condition, such as
        // the number of entries.
        bool done = rltest::runUntil([&] { return item->loaded; }, 10, "the sub-list's page");
        rltest::drain();
        return done;
    }
};

// A list of cities sends its request straight away, while one of restaurants holds it back until
// the location manager has answered.
TEST_F(SubList, ACityListLoadsAtOnceAndAPointListWaitsForThePosition) {
    auto place = tokyo({Kind::City, Kind::Restaurant});
    api.on("GET", kCities, Reply::json(poiPage(1, 0)));
    api.on("GET", kRestaurants, Reply::json(poiPage(3, 0)));
    auto cities = open((*place->subItemList)[0]);
    EXPECT_FALSE(cities->waitingForLocation());
    ASSERT_TRUE(loaded((*place->subItemList)[0]));
    // The coordinate (0, 0) stands for no position here, and the request leaves the latitude out
    // instead of sending a zero.
    EXPECT_EQ(cities->coord, (geo::Coordinate{0, 0}));
    EXPECT_FALSE(api.requestsTo(kCities).front().queryValue("latitude")) << "(0, 0) is not sent";
    pop();

    auto restaurants = open((*place->subItemList)[1]);
    // Pending work is run first, so that a request sent too early would show up in the count of
    // zero.
    rltest::drain();
    EXPECT_TRUE(restaurants->waitingForLocation());
    EXPECT_EQ(api.requestCount(kRestaurants), 0u) << "nothing before the first fix";
    fix();
    ASSERT_TRUE(loaded((*place->subItemList)[1]));
    // The position is converted from WGS-84 before it is sent, so the raw 35.68 would not match.
    // Both sides are compared as text written with %f.
    const auto expected = MarsCoordinateFromWGS84(geo::CoordinateMake(35.68, 139.76));
    EXPECT_EQ(api.requestsTo(kRestaurants).front().queryValue("latitude"), core::format("%f", expected.latitude));
    EXPECT_EQ(restaurants->numberOfRowsInSection(*restaurants->tableView, 0), 3);
    EXPECT_FALSE(restaurants->waitingForLocation());
}

TEST_F(SubList, AFailedFixStillLoadsWithoutAPosition) {
    auto place = tokyo({Kind::Sights});
    api.on("GET", kSights, Reply::json(poiPage(2, 0)));
    open((*place->subItemList)[0]);
    rltest::drain();
    // A failed fix has to end the wait just as a good one does, or the list would stay empty for a
    // user without location. The request then goes out with no latitude.
    failFix();
    ASSERT_TRUE(loaded((*place->subItemList)[0]));
    EXPECT_FALSE(api.requestsTo(kSights).front().queryValue("latitude"));
}

TEST_F(SubList, TitleSortAndParentButtonFollowTheSubList) {
    // Index 1 is the restaurants and index 2 the cities. The place has a parent because the button
    // of a city list leads there.
    auto place = tokyo({Kind::All, Kind::Restaurant, Kind::City}, true);
    struct Case {
        size_t item;
        bool chinese;
        std::string title;
        bool sortButton;
    };
    api.on("GET", kRestaurants, Reply::json(poiPage(1, 0)));
    api.on("GET", kCities, Reply::json(poiPage(1, 0)));
    api.on("GET", "/destination/place/3/1234/pois/all/", Reply::json(poiPage(1, 0)));
    // The cases cover the name and the sub-list joined directly in Chinese and with a space in
    // English, then a city list. The first two open the same restaurant sub-list, one after the
    // other.
    for (const Case& c : {Case{1, true, "东京" + core::localized("DEST_RESTAURANT"), true},
                          Case{1, false, "东京 " + core::localized("DEST_RESTAURANT"), true},
                          Case{2, true, "东京" + core::localized("DEST_CITY"), false}}) {
        // Set before the screen is made, so that its title is put together in the language of the
        // case.
        OstraModel::sharedInstance()->chinese = c.chinese;
        auto list = open((*place->subItemList)[c.item]);
        // Its page in before it is left: a request still in flight at the
        // test's end is cancelled unanswered, and the sub-list it keeps
        // until then is never let go.
        fix();
        ASSERT_TRUE(loaded((*place->subItemList)[c.item]));
        EXPECT_EQ(list->titleViewController->titleLabel->text(), c.title);
        EXPECT_EQ(list->navigationItem()->titleView(), list->titleViewController->titleView());
        auto right = list->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(right);
        // Points of interest sort; a city list leads to the parent instead.
        EXPECT_EQ(right->customView->frame().size == ui::Size(60, 44), !c.sortButton) << c.title;
        pop();
    }
}

TEST_F(SubList, SortingEmptiesTheRowsAndAsksFromTheStart) {
    auto place = tokyo({Kind::Restaurant});
    auto item = (*place->subItemList)[0];
    // The second argument is the cursor for the next page: 20 here means there is more, while a 0,
    // as in the later answer, marks the last page.
    api.on("GET", kRestaurants, Reply::json(poiPage(20, 20)));
    auto list = open(item);
    rltest::drain();
    fix();
    ASSERT_TRUE(loaded(item));
    EXPECT_EQ(item->nextStart, 20);
    // The paginator serves as the footer while more pages are left, so the footer shows whether
    // the list would go on loading.
    EXPECT_TRUE(list->tableView->tableFooterView() == std::static_pointer_cast<ui::View>(list->paginator));

    // The sort button in the bar, then a choice on its sheet.
    auto chooseSort = [&](const std::string& title) {
        // This `item` is the bar button and hides the sub-list of the same name inside the lambda.
        // A failed ASSERT in here leaves the lambda only.
        auto item = list->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(item);
        ASSERT_TRUE(ui::sim::tap(item->customView));
        rltest::drain();
        auto sheets = ui::ActionSheet::visibleSheets();
        ASSERT_FALSE(sheets.empty());
        ASSERT_TRUE(sheets.back()->tapButtonWithTitle(title)) << title;
    };
    // The new answer has to be in place before the choice, since choosing a sort sends the request
    // by itself.
    api.on("GET", kRestaurants, Reply::json(poiPage(5, 0, 900)));
    chooseSort(core::localized("BY_DISTANCE"));
    // Checked before any waiting: rows and cursor go at the moment of the choice, so entries in
    // the old order never mix with the new ones. The indicator covers the gap until the answer.
    EXPECT_TRUE(item->list.empty()) << "emptied at once";
    EXPECT_EQ(item->nextStart, 0);
    EXPECT_TRUE(indicatorShown());
    ASSERT_TRUE(loaded(item));
    const auto asked = api.requestsTo(kRestaurants).back();
    EXPECT_EQ(asked.queryValue("sort"), std::optional<std::string>("distance"));
    // The first page after a sort carries an explicit start of 0, not the cursor of 20 that the
    // old order had reached.
    EXPECT_EQ(asked.queryValue("start"), std::optional<std::string>("0"));
    EXPECT_EQ(item->list.size(), 5u);
    EXPECT_FALSE(list->tableView->tableFooterView()) << "the last page has no footer";
    EXPECT_FALSE(indicatorShown());
    chooseSort(core::localized("CANCEL"));
    // Cancelling is logged as well, after the distance choice. The labels are fixed Chinese texts,
    // although the buttons are found by their localized titles.
    EXPECT_EQ(eventLabels("POI列表排序"), (std::vector<std::string>{"距离", "取消"}));
}

TEST_F(SubList, ReChoosingReloadsNothingAndALoadedSubListShowsAtOnce) {
    auto place = tokyo({Kind::Restaurant, Kind::Sights});
    api.on("GET", kRestaurants, Reply::json(poiPage(2, 0)));
    api.on("GET", kSights, Reply::json(poiPage(4, 0)));
    auto list = open((*place->subItemList)[0]);
    rltest::drain();
    fix();
    ASSERT_TRUE(loaded((*place->subItemList)[0]));

    // A tap on the title opens the drop-down. The list holds the menu while it is open and the
    // title shows as selected; both have to be undone when a row is chosen.
    ASSERT_TRUE(ui::sim::tap(list->titleViewController->view()));
    ASSERT_TRUE(list->menuViewController);
    EXPECT_TRUE(list->titleViewController->selected());
    // A reference of the test's own, as the list lets go of the menu once a row is chosen.
    auto menu = list->menuViewController;
    ASSERT_TRUE(rltest::tapRow(menu->tableView, ui::IndexPath::forRow(0, 0)));
    EXPECT_FALSE(list->menuViewController);
    EXPECT_FALSE(list->titleViewController->selected());
    rltest::drain();
    EXPECT_EQ(api.requestCount(kRestaurants), 1u) << "the current sub-list is not asked again";
    // One label only: choosing the current sub-list again does not count as showing it a second
    // time.
    EXPECT_EQ(eventLabels("POI列表显示"), std::vector<std::string>{core::localized("DEST_RESTAURANT")});

    ASSERT_TRUE(ui::sim::tap(list->titleViewController->view()));
    ASSERT_TRUE(rltest::tapRow(list->menuViewController->tableView, ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(loaded((*place->subItemList)[1]));
    // Choosing another row swaps the sub-list within the same screen; no new list is pushed.
    EXPECT_EQ(list->subitem, (*place->subItemList)[1]);
    EXPECT_EQ(list->numberOfRowsInSection(*list->tableView, 0), 4);

    // Back to the loaded one: its rows at once, no request.
    ASSERT_TRUE(ui::sim::tap(list->titleViewController->view()));
    ASSERT_TRUE(rltest::tapRow(list->menuViewController->tableView, ui::IndexPath::forRow(0, 0)));
    // Read before any pending work runs, so the two rows can only come from what the sub-list
    // still holds. The count after the drain then shows that no request followed.
    EXPECT_EQ(list->numberOfRowsInSection(*list->tableView, 0), 2);
    rltest::drain();
    EXPECT_EQ(api.requestCount(kRestaurants), 1u);
}

TEST_F(SubList, AFailedPageKeepsTheRowsAndSaysSo) {
    auto place = tokyo({Kind::Restaurant});
    auto item = (*place->subItemList)[0];
    api.on("GET", kRestaurants, Reply::json(poiPage(20, 20)));
    auto list = open(item);
    rltest::drain();
    fix();
    ASSERT_TRUE(loaded(item));
    // Replaces the answer after the first page is in, so that only the next page fails.
    api.on("GET", kRestaurants, Reply::withStatus(500));
    // The indicator is put up by hand, so that the check below can show that the failure takes it
    // down again.
    list->showWVProgressHUD();
    list->paginatorTriggeredLoadNext();
    EXPECT_TRUE(rltest::runUntil([&] { return lastToast() == core::localized("ERROR_NETWORK_FAIL"); }, 10));
    EXPECT_FALSE(indicatorShown());
    EXPECT_EQ(item->list.size(), 20u);
    // The cursor stays at 20 along with the 20 rows, so another try asks for the same page and
    // neither skips nor repeats entries.
    EXPECT_EQ(item->nextStart, 20);
}

TEST_F(SubList, ATapOpensTheEntryAndLeavingClearsTheSubList) {
    auto place = tokyo({Kind::Restaurant});
    auto item = (*place->subItemList)[0];
    api.on("GET", kRestaurants, Reply::json(poiPage(2, 0)));
    auto list = open(item);
    rltest::drain();
    fix();
    ASSERT_TRUE(loaded(item));
    ASSERT_TRUE(rltest::tapRow(list->tableView, ui::IndexPath::forRow(1, 0)));
    auto poi = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(poi);
    // The entry's screen receives the very object from the sub-list under the key "poi", not one
    // built anew.
    EXPECT_EQ(poi->object<OstraPlace>("poi"), item->list[1]);
    EXPECT_EQ(eventLabels("POI列表点击"), std::vector<std::string>{core::localized("DEST_RESTAURANT")});
    pop();
    pop();
    // Two pops leave the entry and then the list, but this reference would still keep the list
    // alive. The sub-list itself lives on through the place and `item`, which is why its state has
    // to be cleared when the screen goes.
    list.reset();
    rltest::drain();
    EXPECT_FALSE(item->loaded) << "the next screen loads it afresh";
    EXPECT_TRUE(item->list.empty());
}

// ---- The summary row ----

TEST(PlaceOverviewSubitemRow, CountsPlaceTheNameAndTheNumber) {
    // Needs neither server nor window: the cell is created, filled and measured directly.
    auto place = OstraPlace::placeFromDict(placeJson(3, 7, "Kyoto"));
    auto item = RLPlaceSubitem::make(RLPlaceSubitemKind::Sights, place);
    item->description = "Temples";
    auto cell = RLDestinationPlaceOverviewSubitemCell::create();
    // With a count of 0 the description is hidden and the name sits at 18; with 12345 the name
    // moves up to 8 to leave room for the description.
    for (int count : {0, 12345}) {
        item->count = count;
        // The same cell is filled twice, as a table reuses it, so the second pass also shows that
        // the description hidden by the first one comes back.
        cell->showPlaceSubitem(item);
        EXPECT_EQ(cell->descriptionLabel->isHidden(), count == 0);
        EXPECT_DOUBLE_EQ(cell->nameLabel->frame().y(), count == 0 ? 18 : 8) << count;
        EXPECT_EQ(cell->numberlabel->text(), std::to_string(count));
        // The number keeps its right edge at 283 and grows to the left. The description has to end
        // 10 before it, so a longer number leaves it less width.
        EXPECT_DOUBLE_EQ(cell->numberlabel->frame().maxX(), 283) << count;
        EXPECT_DOUBLE_EQ(cell->descriptionLabel->frame().maxX(), cell->numberlabel->frame().x() - 10);
    }
}

// ---- A page of the tab list ----

class SubListPage : public SubListTest {
protected:
    // Place and sub-list are both set before the push, which is when the page starts to load. The
    // page stands alone here, without the tab screen that otherwise holds it.
    std::shared_ptr<RLPhoneDestPOIListTableViewController> host(const std::shared_ptr<OstraPlace>& place,
                                                                const std::shared_ptr<RLPlaceSubitem>& item) {
        auto page = RLPhoneDestPOIListTableViewController::create();
        page->place = place;
        page->subItem = item;
        push(page);
        return page;
    }
};

// Each case pairs a kind with its path and the text key of its note. An empty answer is enough,
// because the note depends on the kind alone.
TEST_F(SubListPage, AnEmptyPageShowsTheNoteOfItsKind) {
    struct Case {
        Kind kind;
        const char* path;
        const char* note;
    };
    for (const Case& c : {Case{Kind::Sights, kSights, "DESTIATION_POI_SEARCH_NO_11"},
                          Case{Kind::Hotel, "/destination/place/3/1234/pois/hotel/", "DESTIATION_POI_SEARCH_NO_10"},
                          Case{Kind::Restaurant, kRestaurants, "DESTIATION_POI_SEARCH_NO_5"},
                          Case{Kind::Mall, "/destination/place/3/1234/pois/mall/", "DESTIATION_POI_SEARCH_NO_6"},
                          Case{Kind::All, "/destination/place/3/1234/pois/all/", "DESTIATION_TRAVEL_NO"}}) {
        auto place = tokyo({c.kind});
        auto item = (*place->subItemList)[0];
        api.on("GET", c.path, Reply::json(poiPage(0, 0)));
        auto page = host(place, item);
        rltest::drain();
        EXPECT_TRUE(page->waitingForLocation()) << "every page waits for the position";
        // The failed fix lets the request go out; the position makes no difference to an empty
        // page.
        failFix();
        // The note belongs to a page that is loaded and empty, so the flag has to be set before
        // the note is read.
        ASSERT_TRUE(rltest::runUntil([&] { return item->loaded; }, 10, c.path));
        rltest::drain();
        EXPECT_EQ(page->note.labNote->text(), core::localized(c.note)) << c.path;
        EXPECT_FALSE(page->note.viewNote->isHidden());
        // The note replaces the table, so exactly one of the two is visible.
        EXPECT_TRUE(page->tableView->isHidden());
        pop();
    }
}

TEST_F(SubListPage, TheLastPageDropsTheFooterAndAReSortStartsOver) {
    auto place = tokyo({Kind::Restaurant});
    auto item = (*place->subItemList)[0];
    api.on("GET", kRestaurants, Reply::json(poiPage(20, 20)));
    auto page = host(place, item);
    rltest::drain();
    fix();
    ASSERT_TRUE(rltest::runUntil([&] { return item->loaded; }, 10));
    rltest::drain();
    // The first answer has the cursor 20, so the paginator has to be in place before the next page
    // is asked for.
    EXPECT_TRUE(page->tableView->tableFooterView() == std::static_pointer_cast<ui::View>(page->paginator));
    api.on("GET", kRestaurants, Reply::json(poiPage(3, 0, 700)));
    page->paginatorTriggeredLoadNext();
    // The loaded flag is already set by the first page and would end the wait too early. The total
    // of 20 + 3 entries shows that the second page has joined the first.
    ASSERT_TRUE(rltest::runUntil([&] { return item->list.size() == 23; }, 10));
    rltest::drain();
    EXPECT_FALSE(page->tableView->tableFooterView());
    EXPECT_EQ(api.requestsTo(kRestaurants).back().queryValue("start"), std::optional<std::string>("20"));

    api.on("GET", kRestaurants, Reply::json(poiPage(20, 20)));
    // Setting the key is enough to empty the rows and send a new request. No second fix is needed,
    // as the page has its position from before.
    page->setSortStr("distance");
    EXPECT_EQ(page->sortStr(), "distance");
    EXPECT_TRUE(item->list.empty());
    // The list was just seen empty, so reaching 20 entries means the new first page has arrived,
    // not that the old rows remained.
    ASSERT_TRUE(rltest::runUntil([&] { return item->list.size() == 20; }, 10));
    rltest::drain();
    EXPECT_EQ(api.requestsTo(kRestaurants).back().queryValue("start"), std::optional<std::string>("0"));
    EXPECT_EQ(api.requestsTo(kRestaurants).back().queryValue("sort"), std::optional<std::string>("distance"));
    // The paginator was taken away after the last page of the old order, so it has to be put back
    // when the new order starts with a cursor.
    EXPECT_TRUE(page->tableView->tableFooterView() == std::static_pointer_cast<ui::View>(page->paginator))
        << "the new first page has more";
    ASSERT_TRUE(rltest::tapRow(page->tableView, ui::IndexPath::forRow(0, 0)));
    // The label here is the name of the entry tapped, whereas the list of one sub-list logs the
    // sub-list's name under the same event.
    EXPECT_EQ(eventLabels("POI列表点击"), std::vector<std::string>{"POI 500"});
}

// ---- The tab screens ----

class POITabs : public SubListTest {
protected:
    // Made by class name with its values passed by key, the way other screens open it. The result
    // is null if the name leads to a different class.
    std::shared_ptr<RLPhoneDestinationPOITabListViewController> openList(const std::shared_ptr<OstraPlace>& place,
                                                                         int index) {
        auto screen = std::dynamic_pointer_cast<RLPhoneDestinationPOITabListViewController>(shell::makeScreen(
            RLPhoneDestinationPOITabListViewController::kClassName,
            {{"place", ui::Value(place)}, {"selectedSubItemIndex", ui::Value(index)}}));
        if (screen) push(screen);
        return screen;
    }
    std::shared_ptr<RLPhoneDestPOIListTableViewController> page(const RLPhoneDestinationPOITabsBase& screen, size_t i) {
        // The child controllers stand in the order of the tabs. An index past the last one throws,
        // and a child of another class gives null.
        return std::dynamic_pointer_cast<RLPhoneDestPOIListTableViewController>(screen.childViewControllers().at(i));
    }
};

TEST_F(POITabs, TheListHasAnExperienceTabOnlyWhenItIsCountedAndEachTabShowsItsKind) {
    struct Case {
        const char* what;
        int experienceCount;
        std::vector<Kind> tabs;
    };
    api.on("GET", "/destination/place/3/1234/pois/all/", Reply::json(poiPage(1, 0)));
    // The place always has an experience sub-list; only its count decides whether it gets a tab.
    // The new tab goes in before the mall, which moves from third to fourth.
    for (const Case& c : {Case{"no experience counted", 0, {Kind::All, Kind::Restaurant, Kind::Mall}},
                          Case{"a counted experience", 3, {Kind::All, Kind::Restaurant, Kind::Experience, Kind::Mall}}}) {
        // The server's order differs from the tabs': each tab finds its own kind.
        auto place = tokyo({Kind::All, Kind::Sights, Kind::Mall, Kind::Experience, Kind::Restaurant});
        (*place->subItemList)[3]->count = c.experienceCount;
        auto screen = openList(place, 0);
        ASSERT_TRUE(screen) << c.what;
        EXPECT_EQ(screen->tabBar->itemCount(), static_cast<int>(c.tabs.size())) << c.what;
        EXPECT_DOUBLE_EQ(screen->allButton->frame().x(), 15) << c.what;
        EXPECT_FALSE(screen->cityButton);
        ASSERT_EQ(screen->childViewControllers().size(), c.tabs.size());
        for (size_t i = 0; i < c.tabs.size(); ++i) {
            auto tab = page(*screen, i);
            // Stops the test if a tab found no sub-list, since the next line reads its kind.
            ASSERT_TRUE(tab && tab->subItem) << c.what << " tab " << i;
            EXPECT_EQ(tab->subItem->kind(), c.tabs[i]) << c.what << " tab " << i;
            // The type is the tab's position, not its kind: the mall has 2 without an experience
            // tab and 3 with one.
            EXPECT_EQ(tab->type, static_cast<int>(i));
        }
        EXPECT_EQ(screen->titleViewController->titleLabel->text(), core::localized("BY_POPULAR"));
        pop();
    }
}

// The index counts in the place's sub-lists and has to be translated into a tab. Here the tabs are
// all, restaurants and malls.
TEST_F(POITabs, TheFirstTabFollowsTheChosenSubListAndAnIndexOutOfRangeShowsTheFirst) {
    auto place = tokyo({Kind::All, Kind::Sights, Kind::Mall, Kind::Restaurant});
    struct Case {
        int index;
        int tab;
    };
    // Index 2 is the mall, on tab 2, and index 3 the restaurants, on tab 1. Index 1 is the sights,
    // which have no tab, so the first one is shown, as it is for 9 and -1.
    for (const Case& c : {Case{2, 2}, Case{3, 1}, Case{1, 0}, Case{9, 0}, Case{-1, 0}}) {
        auto screen = openList(place, c.index);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->selectedIndex, c.tab) << c.index;
        pop();
    }
    // The other tab screen, opened for a point of interest, has six pages and starts by distance
    // instead of by popularity. An index of 9 falls back to the first page here too.
    auto collection = RLPhoneDestinationPOITabCollectionViewController::create();
    collection->place = OstraPlace::placeFromDict(placeJson(5, 88, "Tower"));
    collection->selectedSubItemIndex = 9;
    push(collection);
    EXPECT_EQ(collection->selectedIndex, 0);
    EXPECT_EQ(collection->childViewControllers().size(), 6u);
    EXPECT_EQ(collection->titleViewController->titleLabel->text(), core::localized("BY_DISTANCE"));
}

TEST_F(POITabs, TheDropDownHighlightsTheKeyAndOnlyPagesWithAnotherKeyReSort) {
    const std::string all = "/destination/place/3/1234/pois/all/";
    api.on("GET", all, Reply::json(poiPage(2, 0)));
    api.on("GET", kRestaurants, Reply::json(poiPage(2, 0)));
    // The pages hold these same sub-list objects, so the test can follow their loading through the
    // place.
    auto place = tokyo({Kind::All, Kind::Restaurant, Kind::Mall});
    auto screen = openList(place, 0);
    ASSERT_TRUE(screen);
    rltest::drain();
    fix();
    ASSERT_TRUE(rltest::runUntil([&] { return (*place->subItemList)[0]->loaded; }, 10));
    rltest::drain();

    ASSERT_TRUE(ui::sim::tap(screen->titleViewController->view()));
    auto menu = screen->menuViewController;
    ASSERT_TRUE(menu);
    // The drop-down has to know the key in force when it opens, because the marked row is taken
    // from it. Its two rows of 49 make the height of 98.
    EXPECT_EQ(menu->highlightedKey, "default");
    EXPECT_DOUBLE_EQ(menu->tableView->frame().height(), 98);
    // The cells are asked of the menu itself and cast, since the icon that marks the current key
    // belongs to this cell class.
    auto row0 = std::dynamic_pointer_cast<RLPhoneDestFilterSubitemCell>(
        menu->cellForRowAtIndexPath(*menu->tableView, ui::IndexPath::forRow(0, 0)));
    auto row1 = std::dynamic_pointer_cast<RLPhoneDestFilterSubitemCell>(
        menu->cellForRowAtIndexPath(*menu->tableView, ui::IndexPath::forRow(1, 0)));
    ASSERT_TRUE(row0 && row1);
    EXPECT_FALSE(row0->hightLightIcon->isHidden());
    EXPECT_TRUE(row1->hightLightIcon->isHidden());

    // Choosing the current key again still reloads the page shown.
    ASSERT_TRUE(rltest::tapRow(menu->tableView, ui::IndexPath::forRow(0, 0)));
    EXPECT_FALSE(screen->titleViewController->selected());
    // Waits for a second request, as the loaded flag or an unchanged sort key could not show that
    // the page was asked for again.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(all) == 2; }, 10, "the same sort again"));

    ASSERT_TRUE(ui::sim::tap(screen->titleViewController->view()));
    ASSERT_TRUE(rltest::tapRow(screen->menuViewController->tableView, ui::IndexPath::forRow(1, 0)));
    // The third request to this path, the first one with the new key. The restaurant page is not
    // on screen at this point and takes the key over later, when its tab is chosen.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(all) == 3; }, 10));
    EXPECT_EQ(api.requestsTo(all).back().queryValue("sort"), std::optional<std::string>("distance"));
    EXPECT_EQ(screen->titleViewController->titleLabel->text(), core::localized("BY_DISTANCE"));

    // The restaurant page follows when shown; back on the first page, nothing.
    ASSERT_TRUE(ui::sim::tap(screen->tabBar->items[1]));
    rltest::advance(RLSlideTabBar::kSlideDuration + 0.01);  // the bar takes touches again after its slide
    // At least one request, as the test does not fix how many the page sends when it is first
    // shown and takes over the new sort.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(kRestaurants) >= 1; }, 10));
    ASSERT_TRUE(rltest::runUntil([&] { return (*place->subItemList)[1]->loaded; }, 10, "the restaurant page"));
    // The page got the key from the screen when it was shown; nobody chose a sort while it was on
    // top.
    EXPECT_EQ(page(*screen, 1)->sortStr(), "distance");
    rltest::drain();
    ASSERT_TRUE(ui::sim::tap(screen->tabBar->items[0]));
    rltest::advance(RLSlideTabBar::kSlideDuration + 0.01);  // the bar takes touches again after its slide
    rltest::drain();
    // The three are the first load, the repeated default and the change to distance. Coming back
    // compares the page's key with the screen's, finds them equal and asks for nothing.
    EXPECT_EQ(api.requestCount(all), 3u) << "a page already by distance is not reloaded";
    EXPECT_EQ(screen->sortStr(), "distance");
}

TEST_F(POITabs, TheMapClosesTheDropDownFirst) {
    auto collection = RLPhoneDestinationPOITabCollectionViewController::create();
    collection->place = OstraPlace::placeFromDict(placeJson(5, 88, "Tower"));
    push(collection);
    ASSERT_TRUE(ui::sim::tap(collection->titleViewController->view()));
    // Kept by the test so that the menu can still be asked for its parent after the screen has
    // dropped it.
    auto menu = collection->menuViewController;
    ASSERT_TRUE(menu);
    auto mapItem = collection->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(mapItem);
    // Tapped while the drop-down is still open. One tap has to do both, close the drop-down and
    // open the map, so the user need not close it first.
    ASSERT_TRUE(ui::sim::tap(mapItem->customView)) << "the map button stays above the drop-down";
    EXPECT_FALSE(collection->menuViewController);
    EXPECT_FALSE(collection->titleViewController->selected());
    EXPECT_FALSE(menu->parentViewController());
    // The map's place is taken by a placeholder that records the class name it was made for, and
    // that name is what the check reads.
    auto map = std::dynamic_pointer_cast<RLPlaceholderViewController>(settledTop());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->standsInFor(), "RLDestinationPlaceMapViewController");
}

TEST_F(POITabs, RendersTheListAndItsDropDownInBothLanguages) {
    api.on("GET", "/destination/place/3/1234/pois/all/", Reply::json(poiPage(3, 0)));
    for (const char* language : {"zh-Hans", "en"}) {
        // The language of the texts and the model's own flag are set separately, so both have to
        // change together before the screen is made.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto place = tokyo({Kind::All, Kind::Restaurant, Kind::Mall});
        auto screen = openList(place, 0);
        ASSERT_TRUE(screen);
        rltest::drain();
        fix();
        ASSERT_TRUE(rltest::runUntil([&] { return (*place->subItemList)[0]->loaded; }, 10));
        rltest::drain();
        ASSERT_TRUE(ui::sim::tap(screen->titleViewController->view()));
        for (const auto& item : screen->tabBar->items) {
            EXPECT_GT(item->frame().width(), 0);
            // The title is measured with 400 of free width, which gives the width it wants, and
            // that has to fit into its tab. A longer translation would otherwise be cut off
            // without any test noticing.
            EXPECT_LE(item->titleLabel()->sizeThatFits(ui::Size(400, 40)).width, item->frame().width())
                << item->titleLabel()->text();
        }
        // One picture for each language, taken with the drop-down open; the language in the name
        // keeps the second from replacing the first.
        renderWindow(std::string("poi-tab-list-") + language + ".png");
        pop();
    }
}

// ---- The description of a point of interest ----

TEST_F(SubListTest, TheDescriptionPageIsTitledInTheInterfaceLanguage) {
    struct Case {
        bool chinese;
        const char* nameEn;
        const char* title;
    };
    // English uses the English name, an empty English name falls back to the local one, and
    // Chinese uses the local name even when an English one exists.
    for (const Case& c : {Case{false, "Senso-ji", "Senso-ji"}, Case{false, "", "浅草寺"}, Case{true, "Senso-ji", "浅草寺"}}) {
        OstraModel::sharedInstance()->chinese = c.chinese;
        Json poi = placeJson(5, 77, "浅草寺");
        poi["name_en"] = c.nameEn;
        poi["description"] = "Tokyo's oldest temple.";
        // The place goes in under the key "poi", and both title and text are taken from it, so no
        // answer has to be registered.
        auto page = std::dynamic_pointer_cast<RLDestinationPOIDescriptionViewController>(shell::makeScreen(
            RLDestinationPOIDescriptionViewController::kClassName, {{"poi", ui::Value(OstraPlace::placeFromDict(poi))}}));
        ASSERT_TRUE(page);
        push(page);
        rltest::drain();
        EXPECT_EQ(page->title(), c.title) << c.nameEn;
        EXPECT_EQ(page->contentView->text(), "Tokyo's oldest temple.");
        // A text view can be typed into unless told otherwise; this page is for reading only.
        EXPECT_FALSE(page->contentView->editable);
        pop();
    }
}

}  // namespace
}  // namespace desttest
