// The tablet's place picker: the sheet, its six category tabs and their lists.
#include <memory>
#include <string>
#include <vector>

#include "app/itineraryscreen/PoiSearchCells.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/RLPadAddNewPOIViewController.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/widgets/OstraMoreCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/geo/LocationSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "tests/app/pad/PadTestSupport.h"
#include "tests/app/pad/PlaceSearchTestSupport.h"
#include "tests/support/Fingers.h"

namespace {

using padtest::Reply;
using placetest::PlaceStage;
using placetest::at;
using placetest::kZurich;
using placetest::poiJson;


// Drives the tablet's place picker by simulated touches and direct calls, then checks what it
// shows, what it asks of the fixture server and what it hands back. Tests of the whole picker open
// it around a centre, wait with waitRows or waitKey until an answer has reached a list, and only
// then act or compare. Two tests build single cells by hand and need neither sheet nor server. The
// row counts waited for are the places plus one, because a list ends in a row that loads more or
// offers a new place.
class PlaceSearchTest : public PlaceStage {};

// Buttons, lists and cases are walked with one index, so tab i has to mean the same category in
// all three.
TEST_F(PlaceSearchTest, TabsMatchTheirTypesTitlesAndPlaceholders) {
    auto search = openPicker(kZurich);
    ASSERT_TRUE(search);
    // Fatal on purpose: the loop below indexes six lists without checking again.
    ASSERT_EQ(search->lists().size(), 6u);
    const std::vector<std::shared_ptr<ui::Button>> buttons{search->btnViewPoint, search->btnHotel,  search->btnFood,
                                                           search->btnShop,      search->btnAcitivy, search->btnTraffic};
    struct Case {
        int type;
        const char* title;
        const char* placeholder;
    };
    const Case cases[] = {
        {11, "DESTINATION_FILTER_ATTRACTION", "POI_SEARCH_ATTRACTION"},
        {10, "DESTINATION_FILTER_HOTEL", "POI_SEARCH_HOTEL"},
        {5, "DESTINATION_FILTER_FOOD", "POI_SEARCH_RESTAURANT"},
        {6, "DESTINATION_FILTER_SHOPPING", "POI_SEARCH_SHOP"},
        {21, "DESTINATION_FILTER_ACTIVITY", "POI_SEARCH_ACTIVITY"},
        {15, "DESTINATION_FILTER_TRAFFIC", "POI_SEARCH_TRAFFIC"},
    };
    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.type);
        EXPECT_EQ(buttons[static_cast<size_t>(i)]->tag, c.type);
        EXPECT_EQ(buttons[static_cast<size_t>(i)]->titleForState(ui::ControlStateNormal).value_or(""),
                  core::localized(c.title));
        EXPECT_EQ(search->lists()[static_cast<size_t>(i)]->type, c.type);
        // By index (a swipe) and by type (a tap) alike.
        search->updateUI(i, false);
        // With false the number is a tab index, with true it is a place type, and both must land
        // on the same tab. For hotels, updateUI(1, false) and updateUI(10, true) each give index
        // 1.
        EXPECT_EQ(search->toSelectedIndex, i);
        EXPECT_EQ(search->txtSearchBar->placeholder, core::localized(c.placeholder));
        // Back to the first tab in between, so that the call by type has to move the selection
        // itself instead of finding it already left at i.
        search->updateUI(0, false);
        search->updateUI(c.type, true);
        EXPECT_EQ(search->toSelectedIndex, i);
        EXPECT_EQ(search->txtSearchBar->placeholder, core::localized(c.placeholder));
        // The target index and the placeholder change at once and are checked without waiting; the
        // button's selected state and the background's place are read only after the slide has had
        // time to end.
        settle(0.6);
        EXPECT_TRUE(buttons[static_cast<size_t>(i)]->isSelected());
        EXPECT_EQ(search->tabBackground->frame().x(), buttons[static_cast<size_t>(i)]->frame().x() - 2);
    }
    // The six titles in one size, each whole in its tab.
    for (const auto& b : buttons) {
        SCOPED_TRACE(b->currentTitle().value_or(""));
        // The label's frame is measured below, so the button has to be laid out first.
        b->layoutIfNeeded();
        EXPECT_EQ(b->titleLabel()->font()->pointSize(), buttons[0]->titleLabel()->font()->pointSize());
        EXPECT_FALSE(b->titleLabel()->adjustsFontSizeToFitWidth) << "a tab's own shrinking would set it apart";
        // Measuring against a box of 1e4 x 1e4 gives the width the title wants with nothing
        // limiting it. A frame at least that wide cuts nothing off, and the next check keeps it
        // inside the button.
        EXPECT_GE(b->titleLabel()->frame().width(), b->titleLabel()->sizeThatFits({1e4, 1e4}).width);
        EXPECT_LE(b->titleLabel()->frame().maxX(), b->bounds().width());
    }
    const double pageHeight = RLPadSearchPOIViewController::kPageHeight;
    // Six pages of 354 side by side, 2124 wide, seen through a window one page wide.
    EXPECT_EQ(search->scrollView->contentSize(), (ui::Size{6 * 354, pageHeight}));
    EXPECT_EQ(search->scrollView->frame().size, (ui::Size{354, pageHeight}));
    // The pages reach down to the sheet's foot, leaving only a margin.
    const auto pages = search->scrollView->convertRectToView(search->scrollView->bounds(), sheet->view());
    EXPECT_LE(pages.maxY(), sheet->view()->bounds().height());
    // Together with the check before, the gap under the pages is between 0 and 20 points.
    EXPECT_GE(pages.maxY(), sheet->view()->bounds().height() - 20);
    EXPECT_EQ(sheet->view()->frame().size, (ui::Size{434, 593}));
    EXPECT_EQ(search->titleView->text(), core::localized("POI_SELECT_PAGE_TITLE"));
    // Only the first page is placed until another tab shows.
    EXPECT_TRUE(search->lists()[0]->view()->superview());
    // isViewLoaded comes first, so view() is not even asked of a page that has no view yet.
    EXPECT_FALSE(search->lists()[1]->isViewLoaded() && search->lists()[1]->view()->superview());
    renderPng(sheet->view(), "pad_place_search.png");
}

// The drag is played by hand: the offset is set, then the scroll delegate's end-of-drag call is
// made, which has to pick the page and start its search.
TEST_F(PlaceSearchTest, SwipingToThePageOfFoodSearchesRestaurantsNearby) {
    auto search = openPicker(kZurich);
    ASSERT_TRUE(waitRows(0, 5 + 1));
    EXPECT_EQ(api.requestsTo("/place/pois/nearby/").back().queryValue("category"), "11");
    // Page 2 starts at 2 * 354 = 708. The offset of 711 is three points past it, so the index must
    // be rounded to a page and not demand an exact hit.
    search->scrollView->setContentOffset({2 * 354 + 3, 0});
    // The false says that no deceleration follows, so the page has to be settled in this very
    // call.
    search->scrollViewDidEndDragging(*search->scrollView, false);
    EXPECT_EQ(search->selectedIndex, 2);
    EXPECT_EQ(search->txtSearchBar->placeholder, core::localized("POI_SEARCH_RESTAURANT"));
    auto food = search->lists()[2];
    EXPECT_EQ(food->view()->frame(), (ui::Rect{708, 0, 354, RLPadSearchPOIViewController::kPageHeight}));
    ASSERT_TRUE(waitRows(2, 5 + 1));
    // Read only after the food rows are in, so the newest nearby request is the one for this page
    // and not the sights' first one.
    const auto sent = api.requestsTo("/place/pois/nearby/").back();
    EXPECT_EQ(sent.queryValue("category"), "5");
    // A missing latitude reads as 0 and fails the comparison, where an empty text would make stod
    // throw.
    EXPECT_NEAR(std::stod(sent.queryValue("latitude").value_or("0")), kZurich.latitude, 1e-4);
    for (int row = 0; row < 5; ++row) {
        // The cast also tells the kinds of row apart: the sixth row is no place cell, so the loop
        // stops at five.
        auto cell = std::dynamic_pointer_cast<RLPadPOICell>(food->table->cellForRowAtIndexPath(at(row)));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->poi->type, 5);
        EXPECT_EQ(food->table->rectForRowAtIndexPath(at(row)).height(), 50);
    }
    renderPng(sheet->view(), "pad_place_search_food.png");
}

// Request counts tell a tab that searches from one that only shows its old rows, so each count is
// taken after the answer before it has arrived.
TEST_F(PlaceSearchTest, TabSwitchRepeatsTheKeywordOrKeepsWhatAListShowed) {
    auto search = openPicker(kZurich);
    ASSERT_TRUE(waitRows(0, 6));
    // Without a keyword: a list shown for the first time runs its first search...
    ASSERT_TRUE(ui::sim::tap(search->btnHotel));
    ASSERT_TRUE(waitRows(1, 3 + 1));
    // ...one shown before keeps its rows, and the shown tab again asks nothing.
    const size_t before = api.requestCount();
    ASSERT_TRUE(ui::sim::tap(search->btnViewPoint));
    ASSERT_TRUE(ui::sim::tap(search->btnViewPoint));
    // Gives an unwanted request time to reach the server before the count is compared.
    settle();
    EXPECT_EQ(api.requestCount(), before);
    EXPECT_EQ(search->selectedIndex, 0);
    EXPECT_EQ(search->lists()[0]->table->numberOfRowsInSection(0), 6);
    // With a keyword every switch (and the shown tab) searches it.
    search->txtSearchBar->setText("lake");
    // The text was only put in the field; no search was started, so the tap itself has to pick the
    // keyword up.
    ASSERT_TRUE(ui::sim::tap(search->btnShop));
    // The count from before still serves as the mark, since the two taps on the sights tab added
    // nothing to it.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() > before; }));
    auto sent = api.lastRequest();
    // A keyword goes to the search path, not to the nearby path that the lists' first searches
    // use.
    EXPECT_EQ(sent.path, "/place/pois/");
    EXPECT_EQ(sent.queryValue("keyword"), "lake");
    EXPECT_EQ(sent.queryValue("category"), "6");
    // The first shop answer must be in before counting again, or its request could be taken for
    // that of the second tap.
    ASSERT_TRUE(waitKey(3, "lake"));
    const size_t afterShop = api.requestCount();
    ASSERT_TRUE(ui::sim::tap(search->btnShop));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() > afterShop; }));
    EXPECT_EQ(api.lastRequest().queryValue("category"), "6");
    // Return in the field searches the shown tab.
    search->txtSearchBar->setText("bahnhof");
    EXPECT_TRUE(search->textFieldShouldReturn(*search->txtSearchBar));
    // Index 3 is the shop tab, still the shown one; Return must not fall back to the first list.
    ASSERT_TRUE(waitKey(3, "bahnhof"));
}

// An invalid centre leaves the picker without a position, so its first search has to be set off by
// the device's location.
TEST_F(PlaceSearchTest, WithoutACentreTheFirstListWaitsForTheDevice) {
    auto device = geo::LocationSource::shared();
    // The location source is shared, so a position left in it, or one delivered on start, could
    // answer the picker too early. Both are ruled out before it opens.
    device->clearCurrentLocation();
    device->setDeliversCurrentLocationOnStart(false);
    auto search = openPicker(geo::kCoordinateInvalid);
    settle();
    // Neither path may be asked: a search without a position must not go out as a keyword search
    // either.
    EXPECT_EQ(api.requestCount("/place/pois/nearby/"), 0u);
    EXPECT_EQ(api.requestCount("/place/pois/"), 0u);
    device->pushLocation(kZurich);
    ASSERT_TRUE(waitRows(0, 5 + 1));
    auto sent = api.requestsTo("/place/pois/nearby/").back();
    EXPECT_EQ(sent.queryValue("category"), "11");
    // A hundredth of a degree is close enough here, against 1e-4 where the opener gave the centre.
    EXPECT_NEAR(std::stod(sent.queryValue("latitude").value_or("0")), kZurich.latitude, 0.01);
}

// Three states of the last row are passed through: more to load, nothing more below found places,
// and nothing found at all.
TEST_F(PlaceSearchTest, TheLastRowLoadsMoreOrOffersANewPlace) {
    // Sights: a full page with more behind it.
    *sights = 25;
    // The number of sights is set before opening, because the first list searches as soon as the
    // picker has a centre. Of 25 sights the first answer brings 20, rows 0 to 19, so row 20 is the
    // one that loads more.
    auto search = openPicker(kZurich);
    auto sightsList = search->lists()[0];
    ASSERT_TRUE(waitRows(0, 20 + 1));
    EXPECT_TRUE(sightsList->more());
    // Asked of the list and not of the table, so the row need not be scrolled into view to be
    // compared.
    EXPECT_EQ(sightsList->cellForRowAtIndexPath(*sightsList->table, at(20)), sightsList->moreCell);
    EXPECT_EQ(sightsList->table->rectForRowAtIndexPath(at(20)).height(), OstraMoreCell::height());
    // Hotels: no more, no key: the new-place row, with an empty name.
    ASSERT_TRUE(ui::sim::tap(search->btnHotel));
    auto hotels = search->lists()[1];
    // Three hotels fill rows 0 to 2, which puts the new-place row at 3.
    ASSERT_TRUE(waitRows(1, 3 + 1));
    auto row = std::dynamic_pointer_cast<RLNewPOICellTableViewCell>(hotels->table->cellForRowAtIndexPath(at(3)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->poiType, 10);
    EXPECT_EQ(row->poiName, "");
    EXPECT_EQ(hotels->table->rectForRowAtIndexPath(at(3)).height(), RLNewPOICellTableViewCell::height());
    EXPECT_TRUE(row->notFoundLabel->isHidden()) << "places were found above it";
    // A keyword that finds nothing: only the new-place row, named after it.
    search->txtSearchBar->setText("nowhere");
    EXPECT_TRUE(search->textFieldShouldReturn(*search->txtSearchBar));
    ASSERT_TRUE(waitKey(1, "nowhere"));
    ASSERT_EQ(hotels->table->numberOfRowsInSection(0), 1);
    // Fetched again, because the search changed the rows: with no places above it, the new-place
    // row is now row 0.
    row = std::dynamic_pointer_cast<RLNewPOICellTableViewCell>(hotels->table->cellForRowAtIndexPath(at(0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->poiName, "nowhere");
    EXPECT_FALSE(row->notFoundLabel->isHidden()) << "nothing was found";
    EXPECT_EQ(row->notFoundLabel->text(), core::localized("POI_NO_FOUND"));
    renderPng(sheet->view(), "pad_place_search_new_place.png");
    // Choosing the last row does nothing by itself.
    ASSERT_TRUE(rltest::tapRow(hotels->table, at(0)));
    // A choice would close the sheet and run the block by now, so the two checks after this can
    // tell that neither happened.
    settle();
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(sheet->presentingViewController());
}

// Works on a bare cell: the place is parsed from JSON and set, and the labels are read back. A
// missing, empty or "<null>" address must all give way to the city's name.
TEST_F(PlaceSearchTest, DescriptionsFallBackToTheLargerPlaces) {
    struct Case {
        const char* what;
        Json address;
        std::string expected;
    };
    const Json city{{"id", 9}, {"name", "Zürich"}, {"type", 3}};
    const Case cases[] = {
        {"an address", "Bahnhofstrasse 1", "Bahnhofstrasse 1"},
        {"no address", nullptr, "Zürich"},
        {"an empty address", "", "Zürich"},
        {"\"<null>\"", "<null>", "Zürich"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json dict{{"id", 1}, {"name", "Kunsthaus"}, {"category", 11}, {"city", city}};
        // A null in the table stands for no key at all; the place is then parsed from a dictionary
        // without "address".
        if (!c.address.is_null()) dict["address"] = c.address;
        auto poi = OstraPOI::poiFromDict(dict);
        auto cell = RLPadPOICell::create("RLPadPOICell");
        cell->setPoi(poi);
        EXPECT_EQ(cell->nameLabel->text(), "Kunsthaus");
        EXPECT_EQ(cell->descriptionLabel->text(), c.expected);
        // The two labels stack without a gap: the name ends at 14 + 21 = 35, where the description
        // starts, and that ends at 35 + 15 = 50, the height of a place row.
        EXPECT_EQ(cell->nameLabel->frame(), (ui::Rect{5, 14, 349, 21}));
        EXPECT_EQ(cell->descriptionLabel->frame(), (ui::Rect{5, 35, 349, 15}));
    }
}

// Checks the order as well as the result: nothing is handed over while the sheet is still closing.
TEST_F(PlaceSearchTest, AChosenPlaceClosesTheSheetThenReachesTheOpener) {
    auto search = openPicker(kZurich);
    ASSERT_TRUE(waitRows(0, 6));
    auto list = search->lists()[0];
    ASSERT_TRUE(rltest::tapRow(list->table, at(1)));
    // The block runs once the sheet is gone.
    EXPECT_FALSE(chosen);
    // Time for the sheet to slide away, after which the block must have run, and just once.
    settle(0.5);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, 2102u);
    EXPECT_EQ(finishCount, 1);
    EXPECT_FALSE(sheet->presentingViewController());
}

TEST_F(PlaceSearchTest, ClosingReturnsNothing) {
    auto search = openPicker(kZurich);
    ASSERT_TRUE(waitRows(0, 6));
    ASSERT_TRUE(ui::sim::tap(search->closeButton)) << "the close button takes the finger";
    // As long a wait as after a choice, so a block that ran by mistake would have been counted by
    // now.
    settle(0.5);
    EXPECT_FALSE(sheet->presentingViewController());
    EXPECT_EQ(finishCount, 0);
}

// Each bad answer is given to a list that already holds five places and its last row, so lost rows
// would show at once.
TEST_F(PlaceSearchTest, BadAnswersKeepTheRowsWithAToastAndNamelessPlacesAreSkipped) {
    auto search = openPicker(kZurich);
    ASSERT_TRUE(waitRows(0, 6));
    auto list = search->lists()[0];
    struct Case {
        const char* what;
        Reply reply;
    };
    const Case cases[] = {
        {"a list", Reply::json(Json::array())},
        {"a text", Reply::text("not json")},
        {"no items", Reply::json({{"more", false}})},
        {"a server error", Reply::json({{"prompt", "down"}}, 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the keyword path answers badly; the rows to be kept came earlier from the nearby
        // path.
        api.on("GET", "/place/pois/", c.reply);
        // Every case shows the same text, so a new toast is known by the longer history and not by
        // its words.
        const size_t toasts = ui::Toast::history().size();
        search->txtSearchBar->setText("x");
        search->startSearch("x");
        ASSERT_TRUE(rltest::runUntil([&] { return ui::Toast::history().size() > toasts; }));
        EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("ERROR_NETWORK_FAIL_3"));
        EXPECT_EQ(list->table->numberOfRowsInSection(0), 6);
        settle(2.5);
    }
    // Places without id or name are left out.
    api.on("GET", "/place/pois/",
           Reply::json({{"items", Json::array({poiJson(7, "Kept", 11), poiJson(0, "No id", 11), poiJson(8, "", 11),
                                               Json{{"id", 9}, {"category", 11}}, "text"})},
                        {"more", false}}));
    // Of the five entries only "Kept" is usable: the others have id 0, an empty name, no name at
    // all, or are a text instead of an object.
    search->startSearch("k");
    ASSERT_TRUE(waitKey(0, "k"));
    // The result holds places only, without the table's extra last row, hence 1 and not 2.
    ASSERT_EQ(list->result()->size(), 1u);
    EXPECT_EQ(list->result()->front()->name, "Kept");
}

// The new-place button grows with its title; where it has the room (under its
// widest) the title shows whole, right of the picture's plus.
// Six titles share the width: neighbouring ones keep a gap the eye reads
// as two words, not one ("Shopping Activities Transport").
TEST_F(PlaceSearchTest, NeighbouringTabTitlesStandApart) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the picker opens, so that its titles are built in this language.
        core::setPreferredLanguages({language});
        auto search = openPicker(kZurich);
        ASSERT_TRUE(search);
        search->tabView->layoutIfNeeded();
        std::vector<std::pair<double, double>> drawn;  // left and right edge, in the tab row
        // Listed from left to right, since the gaps are taken between each entry and the one
        // before it.
        for (const auto& b : {search->btnViewPoint, search->btnHotel, search->btnFood, search->btnShop,
                              search->btnAcitivy, search->btnTraffic}) {
            b->layoutIfNeeded();
            const auto label = b->titleLabel();
            // Each label's frame is relative to its own button; only in the tab row's coordinates
            // can the edges of two tabs be compared.
            const auto frame = label->convertRectToView(label->bounds(), search->tabView);
            // A label can be wider than its text, so the drawn width is the smaller of the two,
            // centred in the frame. A frame 60 wide around x = 100 with a text of 40 counts as 80
            // to 120.
            const double width = std::min(frame.width(), label->sizeThatFits({1e4, 1e4}).width);
            drawn.emplace_back(frame.midX() - width / 2, frame.midX() + width / 2);
        }
        for (size_t i = 1; i < drawn.size(); ++i)
            EXPECT_GE(drawn[i].first - drawn[i - 1].second, 6) << "tabs " << i - 1 << " and " << i;
        // The picker is taken down without animation, so the next language can present a fresh one
        // from the same base.
        ASSERT_TRUE(base->dismissViewControllerAnimated(false));
        settle();
    }
    // The language outlives the picker, so it is put back for the tests that follow.
    core::setPreferredLanguages({"en"});
}

// Goes through two languages, seven keywords and both states of the not-found line, 28 rows in
// all, each a bare cell without table or picker.
TEST_F(PlaceSearchTest, TheNewPlaceButtonShowsItsWholeTitleWhereItHasRoom) {
    struct Case {
        int type;
        const char* keyword;
    };
    const Case cases[] = {{5, "Noodles"}, {6, "x"}, {10, "nowhere"}, {11, "Old Town Hall"}, {15, "Bahnhof"},
                          {21, "Kayak"}, {10, "A hotel name long enough to need more than the widest button"}};
    for (const char* language : {"en", "zh-Hans"}) {
        core::setPreferredLanguages({language});
        for (const auto& c : cases) {
          for (bool foundNothing : {true, false}) {
            SCOPED_TRACE(testing::Message() << language << " " << c.type << " " << c.keyword
                                            << (foundNothing ? ", nothing found" : ", places found"));
            auto row = RLNewPOICellTableViewCell::create("new");
            // No table sizes this cell, so it gets the page's width and the row's height by hand.
            row->setFrame({0, 0, RLPadSearchPOIViewController::kPageWidth, RLNewPOICellTableViewCell::height()});
            row->poiType = c.type;
            row->poiName = c.keyword;
            row->foundNothing = foundNothing;
            // The type, name and found state are plain fields; update() has to come after them to
            // carry them into the label and button, and the layout after that.
            row->update();
            row->layoutIfNeeded();
            // The title's frame is read below, so the button lays out its own content too once the
            // row has placed it.
            row->addBtn->layoutIfNeeded();
            const auto button = row->addBtn->frame();
            const auto title = row->addBtn->titleLabel()->frame();
            EXPECT_LE(button.maxX(), RLNewPOICellTableViewCell::kMaxButtonWidth);
            // Line and button lie inside the row, the line above the button.
            EXPECT_GE(button.minY(), 0);
            EXPECT_LE(button.maxY(), RLNewPOICellTableViewCell::height());
            EXPECT_EQ(row->notFoundLabel->isHidden(), !foundNothing);
            // A hidden line takes no room, so its place matters only when nothing was found.
            if (foundNothing) {
                EXPECT_LE(row->notFoundLabel->frame().maxY(), button.minY());
            }
            // Measured inside the button: the first 45 points stay clear for the picture.
            EXPECT_GE(title.minX(), 45);
            EXPECT_LE(title.maxX(), button.width());
            // A button at its widest may cut the title, as the long hotel name needs; a narrower
            // one still had room to grow and so must show it whole.
            if (button.width() < RLNewPOICellTableViewCell::kMaxButtonWidth) {
                EXPECT_GE(title.width(), row->addBtn->titleLabel()->sizeThatFits({1e4, 1e4}).width)
                    << row->addBtn->titleLabel()->text();
            }
          }
        }
    }
    core::setPreferredLanguages({"en"});
}

// Follows the keyword and type from the search through the last row's button into the form's
// fields.
TEST_F(PlaceSearchTest, TheNewPlaceRowPushesTheFormWithTheKeywordAndType) {
    auto search = openPicker(kZurich);
    ASSERT_TRUE(waitRows(0, 6));
    ASSERT_TRUE(ui::sim::tap(search->btnAcitivy));
    search->txtSearchBar->setText("Kayak");
    search->startSearch("Kayak");
    ASSERT_TRUE(waitKey(4, "Kayak"));
    auto list = search->lists()[4];
    // Counted from the end, so it finds the new-place row whatever number of places came before
    // it.
    const int last = list->table->numberOfRowsInSection(0) - 1;
    auto row = std::dynamic_pointer_cast<RLNewPOICellTableViewCell>(list->table->cellForRowAtIndexPath(at(last)));
    ASSERT_TRUE(row);
    window->layoutIfNeeded();  // the pass before the next touch
    ASSERT_TRUE(ui::sim::tap(row->addBtn)) << "the row's add button takes the finger";
    settle(0.5);
    // The form goes onto the sheet's own stack, so it is looked for there and not on the window's
    // outer one.
    auto form = std::dynamic_pointer_cast<RLPadAddNewPOIViewController>(sheet->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->addPOIName(), "Kayak");
    // 21 is the type of the activities tab, which the form can only have from the row that opened
    // it.
    EXPECT_EQ(form->addPOIType(), 21);
    EXPECT_EQ(form->fieldName->text(), "Kayak");
}

// Opens the picker through makePicker itself, because a trip with a place of its own has to be
// handed in.
TEST_F(PlaceSearchTest, TheTripsPlacesComeFirstAndTheSceneTakesTheOpenersKeys) {
    auto trip = std::make_shared<OstraTrip>();
    auto point = std::make_shared<OstraWaypoint>();
    point->setPoi(OstraPOI::poiFromDict(poiJson(4242, "Our own sight", 11)));
    trip->points.push_back(point);
    auto made = RLPadAddPOINavigationController::makePicker(trip, kZurich, [this](const std::shared_ptr<OstraPOI>& p) {
        chosen = p;
    });
    ASSERT_TRUE(made);
    present(made);
    auto search = std::dynamic_pointer_cast<RLPadSearchPOIViewController>(made->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->trip, trip);
    // One place of the trip, five from the server and the last row, seven in all.
    ASSERT_TRUE(waitRows(0, 1 + 5 + 1));
    EXPECT_EQ(search->lists()[0]->result()->front()->id, 4242u);
    // The segue the editor performs reaches the same scene.
    auto board = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    ASSERT_TRUE(board);
    // Only asks the storyboard whether the segue and the scene are there; nothing is performed or
    // pushed.
    EXPECT_TRUE(board->hasSegue(pad::kTripEditScene, pad::kSegueToPOIPicker));
    EXPECT_TRUE(board->hasScene(pad::kNewPOIScene));
}

}  // namespace
