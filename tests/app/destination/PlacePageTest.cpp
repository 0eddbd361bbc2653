// The place page: its section scheme, loading, scrolling, taps, want-to-go,
// bad answers and pictures.
#include <filesystem>

#include "app/destination/RLDestinationPlaceLists.h"
#include "app/destination/RLDestinationPlacePageCells.h"
#include "app/destination/RLDestinationSections.h"
#include "app/category/NSString+Ostra.h"
#include "app/model/OstraModel.h"
#include "app/place/RLPlaceWishesListViewController.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "platform/core/Settings.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/destination/PlacePageTestSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/ViewTexts.h"

namespace desttest {
namespace {

using Page = RLDestinationPlaceViewController;

// Each row follows one chain: a section name gives an id, the id gives a page type, and the page
// type gives a screen class. For example "photos" gives 103, then 1001, then the photo wall. A
// name that isn't known falls to 0 at the first step, and 0 stays 0 and ends with no screen.
TEST(PlaceSections, NamesIdsPageTypesAndScreens) {
    struct Case {
        const char* name;
        int id, pageType;
        // nullopt means the type has no screen of its own. That holds for known sections such as
        // "tips", whose type is 1002, as well as for unknown ones.
        std::optional<std::string> placeScreen;
    };
    const Case cases[] = {
        {"overview", 101, 1, "RLDestinationPlaceViewController"},
        {"experience", 102, 5, "RLWebViewController"},
        {"photos", 103, 1001, "RLDestinationPlaceExplorePhotoViewController"},
        {"places", 104, 2, "RLPhoneDestinationPOITabListViewController"},
        {"trips", 105, 3, "RLPhoneDestinationTripViewController"},
        {"tips", 106, 1002, std::nullopt},
        {"offlinemap", 107, 6, "RLRouteListViewController"},
        {"feed", 108, 0, std::nullopt},
        {"poi", 109, 1003, std::nullopt},
        {"Overview", 0, 0, std::nullopt},
        {"", 0, 0, std::nullopt},
    };
    // Names match with their case: "overview" is 101 while "Overview" is 0. The later steps are
    // fed from the table, not from the previous result, so a failure points at the one step that
    // broke.
    for (const auto& c : cases) {
        EXPECT_EQ(RLDestinationSectionIdForName(c.name), c.id) << c.name;
        EXPECT_EQ(RLDestinationPageTypeForSectionId(c.id), c.pageType) << c.name;
        EXPECT_EQ(Page::classForType(c.pageType), c.placeScreen) << c.name;
    }
    // 110 is one past the last id in the table, so the range must end at 109.
    EXPECT_EQ(RLDestinationPageTypeForSectionId(110), 0);
    // No section name above leads to these three types, yet they still have a screen, the browser.
    // The first type past them, 9, has none.
    for (int type : {4, 7, 8}) EXPECT_EQ(Page::classForType(type), "RLWebViewController") << type;
    EXPECT_EQ(Page::classForType(9), std::nullopt);
}

// Section 0 is the header, section 1 the tools and section 2 the hot places. The tests below use
// these numbers in their index paths.
TEST_F(PlacePageTest, LoadsTheDetailsIntoHeaderToolsAndHotPlaces) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->loaded());
    EXPECT_EQ(page->place->visitedCount, 12345) << "the detailed place replaces the one handed over";
    auto grid = page->collection();
    ASSERT_EQ(grid->numberOfSections(), 3);
    EXPECT_EQ(grid->numberOfItemsInSection(1), 6) << "five tools kept and the route maps";
    EXPECT_EQ(grid->numberOfItemsInSection(2), 6);
    auto header = std::dynamic_pointer_cast<RLDestinationPlaceHeaderCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().size, ui::Size(320, 223));
    EXPECT_EQ(header->nameLabel->text(), "Beijing");
    auto first = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 2));
    EXPECT_TRUE(std::dynamic_pointer_cast<RLDestinationPOICell>(first)) << "a point of interest gets its stars";
    // The second hot place isn't a point of interest. A cast to the plain cell would also accept a
    // class derived from it, so the cell with stars is ruled out separately.
    auto second = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 2));
    EXPECT_FALSE(std::dynamic_pointer_cast<RLDestinationPOICell>(second));
    EXPECT_TRUE(std::dynamic_pointer_cast<RLDestinationPlaceCell>(second));
    EXPECT_FALSE(page->btnBookmark.lock()->isHidden());
    // The separator belongs to the tools section once there is content. Before any answer the same
    // call gives kNoSection.
    EXPECT_EQ(page->sectionForSeparator(), 1);
}

TEST_F(PlacePageTest, TheHeaderCountersOpenTheUsersWhoHaveBeenOrWantToGo) {
    fakescreens::registerStandIn<FakeScreen<86>>("RLPlaceWishesListViewController");
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    auto header = std::dynamic_pointer_cast<RLDestinationPlaceHeaderCell>(
        page->collection()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(header);
    // The number is the tab the list must open on: 0 for those who have been here, 1 for those who
    // want to go.
    const std::pair<std::shared_ptr<ui::Label>, int> cases[] = {{header->beenLabel, 0}, {header->wantLabel, 1}};
    for (const auto& [label, tab] : cases) {
        SCOPED_TRACE(label->text());
        // A label narrower than its text needs would cut the count short. The answer's visited
        // count of 12345 makes this a real test of the width.
        EXPECT_GE(label->frame().width(), label->sizeThatFits({0, 0}).width) << "the count reads whole";
        EXPECT_TRUE(ui::sim::tap(label));
        auto list = std::dynamic_pointer_cast<KeptScreen>(settledTop());
        ASSERT_TRUE(list);
        EXPECT_EQ(shell::classNameOf(list), "RLPlaceWishesListViewController");
        // The place shown (an answer read again may have replaced the object).
        auto place = list->object<OstraPlace>("place");
        ASSERT_TRUE(place);
        // Compared by id and name, not by pointer, because reading the place again can put a new
        // object into the page between two taps.
        EXPECT_EQ(place->placeId, page->place->placeId);
        EXPECT_EQ(place->name, page->place->name);
        EXPECT_EQ(list->number<int>("tab"), tab);
        pop();
    }
    // The labels lie inside the header cell, and a tap on that cell opens the photo wall. Had both
    // taps fired, something other than the page would now be on top.
    EXPECT_EQ(settledTop(), page) << "the header's own tap (the photo wall) did not fire as well";
}

TEST_F(PlacePageTest, BeforeAnyAnswerTheWantToGoButtonHides) {
    // The failing reply must be in place before the push, since showing the page starts the
    // request.
    api.on("GET", "/destination/place/3/1234/", Reply::withStatus(500));
    auto page = std::dynamic_pointer_cast<Page>(shell::makeScreen(Page::kClassName, {{"place", ui::Value(city())}}));
    ASSERT_TRUE(page);
    push(page);
    settle("/destination/place/3/1234/", 1);
    EXPECT_FALSE(page->loaded());
    EXPECT_TRUE(page->btnBookmark.lock()->isHidden());
    // A failed first load leaves no sections at all, not even a header, although the page was
    // handed a place it could have shown.
    EXPECT_EQ(page->collection()->numberOfSections(), 0);
    EXPECT_EQ(page->sectionForSeparator(), Page::kNoSection);
}

TEST_F(PlacePageTest, ScrollingFadesTheToolbarAndStretchesTheCover) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    auto bar = page->bgToolbar.lock();
    auto title = page->lblTitle.lock();
    struct Step {
        // Vertical scroll offset; negative values are a pull below the top of the page.
        double y;
        // The two alphas are kept apart because they part ways at the top: at 0 the bar goes to 0
        // while the title's alpha stays at 1.
        double barAlpha, titleAlpha;
        // An empty text is what hides the title at the top, since its alpha isn't reset there.
        const char* title;
        // The cover is 223 points high and grows by the distance pulled down: at -50 it is 223 +
        // 50 = 273. Scrolling up leaves it at 223.
        double cover;
    };
    // In order: each step starts where the previous left off.
    const Step steps[] = {
        {100, 0, 0, "", 223},          // between 0 and 159 nothing changes
        {191, 0.5, 0.5, "Beijing", 223},
        {300, 1, 1, "Beijing", 223},   // the title's alpha is clamped at 1
        {150, 1, 1, "Beijing", 223},   // back into the gap: kept
        {0, 0, 1, "", 223},
        {-50, 0, 1, "", 273},
    };
    for (const auto& s : steps) {
        // The fade starts at 159, so 191 is 32 points into it and gives 0.5. A straight fade is
        // then complete 64 points in, at 223, and 300 tests the clamp beyond it. Going back to 150
        // changes nothing, because that gap keeps whatever state the page arrived with.
        scrollTo(page, s.y);
        EXPECT_DOUBLE_EQ(bar->alpha(), s.barAlpha) << s.y;
        EXPECT_DOUBLE_EQ(title->alpha(), s.titleAlpha) << s.y;
        EXPECT_EQ(title->text(), s.title) << s.y;
        EXPECT_DOUBLE_EQ(page->coverViewHeightConstraint->constant(), s.cover) << s.y;
        // The constant is what the page sets and the frame is what layout makes of it. Checking
        // both catches a changed constraint that never reached the view.
        EXPECT_DOUBLE_EQ(page->coverView.lock()->frame().height(), s.cover) << s.y;
    }
}

// A page too short to scroll through the whole fade, pushed up by a finger to its end: the bar and
// its title show whole, never half see-through over the cover photo.
TEST_F(PlacePageTest, AShortPageScrolledToItsEndShowsTheWholeBar) {
    Json answer = placePageJson();
    // With no hot places and a single tool, the content is only a little taller than the screen,
    // which is what this test depends on.
    answer["hottest_sites"] = Json::array();
    answer["tools"] = Json::array({Json{{"type", 1}, {"url", "/pages/essentials/"}}});
    auto page = open(answer);
    ASSERT_TRUE(page);
    auto grid = page->collection();
    auto bar = page->bgToolbar.lock();
    auto title = page->lblTitle.lock();
    // The content size is only right after layout, and the end computed next is built on it.
    window->layoutIfNeeded();
    // The furthest offset the grid can rest at. For example, content of 700 points with no bottom
    // inset in a grid 568 high ends at 132.
    const double end = grid->contentSize().height + grid->contentInset().bottom - grid->bounds().height();
    ASSERT_GT(end, 0) << "the page scrolls";
    // Both bounds are preconditions. Without scrolling there would be no fade to test, and a
    // longer page would finish the normal fade and never need the shortened one.
    ASSERT_LT(end, Page::kTitleFadeStart + Page::kTitleFadeLength) << "the page ends inside the fade";
    const auto middle = grid->bounds().center();
    // The finger travels 300 points upwards, further than the page can scroll, so the grid has to
    // come to rest exactly at its end.
    ASSERT_TRUE(ui::sim::pan(grid, {middle.x, middle.y + 150}, {middle.x, middle.y - 150}));
    // The momentum must run out before the offset and the alphas are read, otherwise they would be
    // values from the middle of the movement.
    grid->finishDecelerating();
    rltest::drain();
    EXPECT_DOUBLE_EQ(grid->contentOffset().y, end) << "at the page's end";
    EXPECT_DOUBLE_EQ(bar->alpha(), 1) << "the bar is half see-through at the page's end";
    EXPECT_DOUBLE_EQ(title->alpha(), 1);
    EXPECT_EQ(title->text(), "Beijing");
    // Half way up the shortened fade, half faded; back at the top, gone.
    const double fadeStart = std::max(0.0, end - Page::kTitleFadeLength);
    scrollTo(page, (fadeStart + end) / 2);
    EXPECT_DOUBLE_EQ(bar->alpha(), 0.5);
    // The same drag in the other direction. It must undo both the alpha and the title's text, so
    // the shortened fade can't leave the bar stuck.
    ASSERT_TRUE(ui::sim::pan(grid, {middle.x, middle.y - 150}, {middle.x, middle.y + 150}));
    grid->finishDecelerating();
    rltest::drain();
    EXPECT_DOUBLE_EQ(grid->contentOffset().y, 0);
    EXPECT_DOUBLE_EQ(bar->alpha(), 0);
    EXPECT_EQ(title->text(), "");
}

TEST_F(PlacePageTest, ScrolledUpTheHeadersTextsFadeBeforeTheyReachTheToolbar) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    auto grid = page->collection();
    auto header = page->visibleHeader();
    ASSERT_TRUE(header);
    // This is in the coordinates of the bar's parent, while the text positions below are in those
    // of the window. The two compare only because that parent starts at the top of the window.
    const double barBottom = page->bgToolbar.lock()->frame().maxY();
    const std::vector<std::shared_ptr<ui::View>> texts = {header->nameLabel, header->beenLabel, header->wantLabel,
                                                          header->photoCountLabel};
    // A finger drags the page up from its top to each offset, and back down at the end.
    for (double y : {60.0, 95.0, 110.0, 150.0, 191.0, 215.0, 0.0}) {
        SCOPED_TRACE(y);
        // A drag moves the content with the finger, so the distance is the current offset minus
        // the wanted one. From 0 to 60 it is -60, from 60 to 95 it is -35, and from 215 back to 0
        // it is +215.
        grid->drag(ui::Point(0, grid->contentOffset().y - y));
        grid->finishDecelerating();
        ASSERT_DOUBLE_EQ(grid->contentOffset().y, y);
        for (const auto& text : texts) {
            // Converting to no particular view gives window coordinates, which take the current
            // scroll offset into account. The label's own frame wouldn't change while scrolling.
            const double top = text->convertRectToView(text->bounds(), nullptr).minY();
            // There are three zones. A text whose top is above the bar's lower edge must be
            // invisible, and one at least kBarFade below that edge must be whole. In between it is
            // partly faded, and no value is demanded.
            if (top < barBottom) {
                EXPECT_LE(text->alpha(), 0.01) << text->accessibilityLabel << " at " << top << " is drawn under the bar";
            } else if (top >= barBottom + RLDestinationPlaceHeaderCell::kBarFade) {
                EXPECT_DOUBLE_EQ(text->alpha(), 1) << "well below the bar it shows whole";
            }
        }
    }
    for (const auto& text : texts) EXPECT_DOUBLE_EQ(text->alpha(), 1) << "back at the top every text shows";
}

TEST_F(PlacePageTest, PullingDownPastEightyPointsOpensThePhotoWall) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    // The limit is exclusive: exactly 80 points leaves the page alone, and 81 opens the wall.
    scrollTo(page, -80, true);
    EXPECT_EQ(topName(), Page::kClassName) << "80 points is not enough";
    scrollTo(page, -81, true);
    EXPECT_EQ(topName(), "RLDestinationPlaceExplorePhotoViewController");
    // The wall is presented over the page inside a navigation controller of its own, not pushed,
    // so it is reached through the page's presented controller.
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(page->presentedViewController());
    ASSERT_TRUE(presented);
    auto wall = std::dynamic_pointer_cast<KeptScreen>(presented->topViewController());
    ASSERT_TRUE(wall);
    // The pointers are compared: the wall works on the page's own place object.
    EXPECT_EQ(wall->object<OstraPlace>("place"), page->place);
}

TEST_F(PlacePageTest, ToolsOpenTheirScreensAndPagesWithAnAddressOnly) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    auto grid = page->collection();
    // Four a row; the short second row keeps to the columns of the first.
    std::vector<ui::Rect> frames;
    for (int i = 0; i < 6; ++i) {
        auto attributes = grid->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(i, 1));
        ASSERT_TRUE(attributes) << i;
        frames.push_back(attributes->frame);
        // No tool may stick out past the right edge, which would happen if the four columns and
        // their gaps were wider than the grid.
        EXPECT_LE(attributes->frame.maxX(), grid->bounds().width()) << i;
    }
    // Items 0 to 3 share the first row, and 4 and 5 start the second under items 0 and 1. A layout
    // that centred or spread out the short row would fail on the x positions.
    EXPECT_EQ(frames[3].y(), frames[0].y());
    EXPECT_GT(frames[4].y(), frames[0].y());
    EXPECT_EQ(frames[4].x(), frames[0].x());
    EXPECT_EQ(frames[5].x(), frames[1].x());
    struct Case {
        // The position on screen is not the tool's type: item 4 is type 7 and item 5 is type 6.
        // The labels expected below follow the type, with the numbering that trackPlaceLabel uses.
        int item;  // in the order kept: 1, 2, 3, 4 (no address), 7, 6
        const char* screen;  // nullptr: nothing opens
        const char* label;
    };
    const Case cases[] = {
        {0, "RLWebViewController", "实用须知"},
        {1, "RLPhoneDestinationPOITabListViewController", "旅行地点"},
        {2, "RLPhoneDestinationTripViewController", "精品游记"},
        {3, nullptr, "主题榜单"},
        {4, "RLWebViewController", "不可错过"},
        {5, "RLRouteListViewController", "推荐路线"},
    };
    for (const auto& c : cases) {
        const size_t depth = nav->viewControllers().size();
        // Events pile up during the test, so each tap is measured against the count just before
        // it.
        const size_t events = outside::Analytics::events("目的地 - 国家/城市页面点击").size();
        tapItem(grid, ui::IndexPath::forItem(c.item, 1));
        auto top = settledTop();
        const auto sent = outside::Analytics::events("目的地 - 国家/城市页面点击");
        // Exactly one event per tap, also for the tool that opens nothing: the tap is counted
        // whether or not there is an address to go to.
        ASSERT_EQ(sent.size(), events + 1) << c.item;
        EXPECT_EQ(sent.back().label, c.label);
        // Nothing was pushed here, so the loop must go on without the pop below, which would take
        // the place page itself away.
        if (!c.screen) {
            EXPECT_EQ(nav->viewControllers().size(), depth) << "a tool without an address opens nothing";
            continue;
        }
        EXPECT_EQ(shell::classNameOf(top), c.screen) << c.item;
        auto kept = std::dynamic_pointer_cast<KeptScreen>(top);
        ASSERT_TRUE(kept) << c.item;
        // The screen is wrapped in a string because comparing two char pointers would compare
        // addresses, not text. The branches differ because the screens take their parameters under
        // different keys: the browser and the route list read "data", the others "place".
        if (std::string(c.screen) == "RLWebViewController") {
            EXPECT_TRUE(kept->number<std::string>("data")) << "the browser gets the tool's address";
        } else if (std::string(c.screen) == "RLPhoneDestinationPOITabListViewController") {
            EXPECT_EQ(kept->object<OstraPlace>("place"), page->place);
            EXPECT_EQ(kept->number<int>("selectedSubItemIndex"), 0);
        } else if (std::string(c.screen) == "RLRouteListViewController") {
            EXPECT_EQ(kept->object<OstraPlace>("data"), page->place);
        } else {
            EXPECT_EQ(kept->object<OstraPlace>("place"), page->place);
        }
        pop();
        // Back on it, the page reads its place again: the next finger meets the place it took.
        settle("/destination/place/", 0);
    }
}

TEST_F(PlacePageTest, HotPlacesOpenAsPointsOfInterestOrPlaces) {
    Json answer = placePageJson();
    // Item 1 becomes a country and item 2 an entry of type 800 with a text id, so the list mixes
    // kinds of entries and a tapped position must still lead to the right one.
    answer["hottest_sites"][1] = placeJson(1, 7, "Country");
    answer["hottest_sites"][2] = {{"type", 800}, {"id", "R9"}, {"name", "Route"}};
    auto page = open(answer);
    ASSERT_TRUE(page);
    auto grid = page->collection();
    const std::pair<int, const char*> cases[] = {
        {0, "RLDestinationPOIViewController"},
        {1, "RLDestinationPlaceViewController"},  // a country has no address for the browser
        {3, "RLDestinationPlaceViewController"},
    };
    for (const auto& [item, screen] : cases) {
        ASSERT_TRUE(rltest::tapItem(grid, ui::IndexPath::forItem(item, 2)));
        auto top = settledTop();
        EXPECT_EQ(shell::classNameOf(top), screen) << item;
        if (auto next = std::dynamic_pointer_cast<Page>(top)) {
            // The new page must receive the very object stored at the tapped position, which also
            // shows that the grid's items and the section's data are in the same order.
            EXPECT_EQ(next->place, page->placeArray[2].data[static_cast<size_t>(item)].object<OstraPlace>());
            // The new page asks for its own details; let it end before going back.
            settle("/destination/place/", 0);
        }
        pop();
        // Back on it, the page reads its place again: the next finger meets the items it redrew.
        settle("/destination/place/", 0);
    }
}

TEST_F(PlacePageTest, TheMoreFooterOpensPointsOfInterestOrCities) {
    // The kind of the hot places decides where "more" leads: points of interest open the tabbed
    // list on its first tab, other places open the list of cities.
    for (bool poiFirst : {true, false}) {
        auto page = open(placePageJson(1234, poiFirst), nullptr, poiFirst ? 1 : 2);
        ASSERT_TRUE(page);
        // The flag is optional, and a missing one counts as no more to show. Without it there
        // would be no footer to tap.
        ASSERT_TRUE(page->placeArray[2].more.value_or(false));
        // A finger on the section's "more" footer, scrolled into view.
        auto grid = page->collection();
        const auto path = ui::IndexPath::forItem(0, 2);
        auto attributes = grid->layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionFooter, path);
        ASSERT_TRUE(attributes);
        // The footer's view exists only while it is on screen. Scrolling alone moves the offset,
        // and the layout after it creates the view that is fetched next.
        grid->scrollRectToVisible(attributes->frame, false);
        grid->layoutIfNeeded();
        auto footer = std::dynamic_pointer_cast<RLDestinationPlaceSectionFooter>(
            grid->visibleSupplementaryViewOfKind(ui::CollectionElementKindSectionFooter, path));
        ASSERT_TRUE(footer);
        ASSERT_TRUE(ui::sim::tap(footer->titleButton));
        auto top = settledTop();
        if (poiFirst) {
            EXPECT_EQ(shell::classNameOf(top), "RLPhoneDestinationPOITabListViewController");
            auto kept = std::dynamic_pointer_cast<KeptScreen>(top);
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->number<int>("selectedSubItemIndex"), 0);
        } else {
            auto cities = std::dynamic_pointer_cast<RLDestinationCitysViewController>(top);
            ASSERT_TRUE(cities);
            EXPECT_EQ(cities->citiesTitle, "Beijing");
            EXPECT_EQ(cities->parentPlace, page->place);
            EXPECT_EQ(outside::Analytics::events("目的地 - 国家/城市页面点击").back().label, "全部热门地点");
            // The city list sends its own request. Waiting for it keeps a late answer from
            // arriving after the screen was popped.
            settle("/destination/place/3/1234/cities/", 1);
        }
        // One pop leaves the list and the other leaves the page, so the second round starts from
        // the root again.
        pop();
        pop();
    }
}

TEST_F(PlacePageTest, WantToGoAsksASignedOutUserToSignIn) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    // Without a path this counts requests to every address, so a request of any kind sent by the
    // tap would show.
    const size_t sent = api.requestCount();
    ASSERT_TRUE(ui::sim::tap(page->btnBookmark.lock()));
    rltest::drain();
    EXPECT_EQ(api.requestCount(), sent) << "nothing is sent";
    // The sign-in screen may be presented by the page or by the navigation controller around it.
    // Either is accepted.
    auto login = page->presentedViewController() ? page->presentedViewController() : nav->presentedViewController();
    ASSERT_TRUE(login);
    EXPECT_EQ(shell::classNameOf(login), "OstraUserLoginController");
}

TEST_F(PlacePageTest, WantToGoMarksAndUnmarksForASignedInUser) {
    signIn();
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    auto button = page->btnBookmark.lock();
    // Adding succeeds and removing fails, so one test covers both outcomes of the same button.
    api.on("POST", "/tinysites/v2/sites/3/1234/wish_to_go/add/", Reply::json({{"ok", true}}));
    api.on("POST", "/tinysites/v2/sites/3/1234/wish_to_go/remove/", Reply::withStatus(500));
    ASSERT_TRUE(ui::sim::tap(page->btnBookmark.lock()));
    auto header = page->visibleHeader();
    ASSERT_TRUE(header);
    // Read straight after the tap, before the answer is handled: the count must still be 99. It
    // becomes 99 + 1 = 100 only when the service has agreed.
    EXPECT_NE(header->wantLabel->text().find("99"), std::string::npos) << header->wantLabel->text();
    ASSERT_TRUE(rltest::runUntil([&] { return button->isSelected(); }));
    EXPECT_EQ(page->place->wishCount, 100);
    EXPECT_NE(header->wantLabel->text().find("100"), std::string::npos) << "the header's count moves with the mark";
    // Read as what it counts, as its list's tab names it: no likes.
    EXPECT_EQ(header->wantLabel->text(), "100 want to go");
    EXPECT_EQ(outside::Analytics::events("我想去").back().label, "打开");
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_NE(ui::Toast::history().back()->text().find("Beijing"), std::string::npos);
    // A failed removal keeps the mark.
    ASSERT_TRUE(ui::sim::tap(page->btnBookmark.lock()));
    // The place's request stays listed until its failure was handed over.
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            // Both conditions are needed. The count shows that the request went out, and the empty
            // list shows that its failure came back. With the count alone, the checks below could
            // pass simply because the failure had not been handled yet.
            return api.requestCount("/tinysites/v2/sites/3/1234/wish_to_go/remove/") == 1 &&
                   page->place->accessor()->transportRequests().empty();
        },
        10, "the failed removal"));
    rltest::drain();
    EXPECT_TRUE(button->isSelected());
    // The mark and the count belong together: a failed removal must not leave a selected button
    // beside a count of 99.
    EXPECT_EQ(page->place->wishCount, 100);
}

// Marked as been here in the page's users list, then back: the header
// counts the mark at once, and the hot places show what the service counts
// now (a review written meanwhile), while the page stays on screen.
TEST_F(PlacePageTest, BackOnThePageItsCountsAreThoseTheUserJustChanged) {
    signIn();
    // This test needs the real users list, because its button has to change the count that the
    // page shows afterwards.
    RLPlaceWishesListViewController::registerClass();
    Json before = placePageJson();
    // Starting at 0 makes the user's own mark visible as exactly 1.
    before["visited_count"] = 0;
    auto page = open(before);
    ASSERT_TRUE(page);
    auto header = page->visibleHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->beenLabel->text(), "0 been here");
    auto tile = std::dynamic_pointer_cast<RLDestinationPOICell>(
        page->collection()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 2)));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->reviewLabel->text(), Ostra::localizedCount("N_REVIEWS_PLURAL", 3));

    api.on("GET", "/tinysites/v2/sites/3/1234/have_been_to/list/", Reply::json({{"items", Json::array()}, {"more", false}}));
    api.on("POST", "/tinysites/v2/sites/3/1234/have_been_to/", Reply::json({{"ok", true}}));
    ASSERT_TRUE(ui::sim::tap(header->beenLabel));
    auto list = std::dynamic_pointer_cast<RLPlaceWishesListViewController>(settledTop());
    ASSERT_TRUE(list) << "the users who have been here";
    ASSERT_TRUE(rltest::tapBarButton(list, rltest::BarSide::Right)) << "been here";
    // The wait ends when the list has counted the mark. Going back earlier could show the page
    // before there was any change to pick up.
    ASSERT_TRUE(rltest::runUntil([&] { return list->beenToNumLabel->text() == "(1)"; }, 10, "the list's count"));

    // Meanwhile the service counts the mark and a fourth review of the sight.
    Json after = placePageJson();
    after["visited_count"] = 1;
    after["hottest_sites"][0]["tips_count"] = 4;
    after["hottest_sites"][0]["rating"] = 4.5;
    // The new answer has to be registered before going back, as the return itself triggers the
    // read.
    api.on("GET", "/destination/place/3/1234/", Reply::json(after));
    const size_t reads = api.requestCount("/destination/place/3/1234/");
    ASSERT_TRUE(rltest::tapBarButton(list, rltest::BarSide::Left)) << "back";
    EXPECT_EQ(settledTop(), page);
    // The header is fetched again, since the cell held from before may no longer be the one on
    // screen.
    header = page->visibleHeader();
    ASSERT_TRUE(header);
    // Checked before waiting for the new read, so the 1 must come from the mark made in the list
    // and not from the service's answer.
    EXPECT_EQ(header->beenLabel->text(), "1 been here") << "at once";
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/destination/place/3/1234/") > reads; }, 10,
                                 "the page read again"));
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            // The cell is looked up on each pass because a reload can replace it, and a pointer
            // kept from before the loop could go on showing the old 3 reviews.
            auto shown = std::dynamic_pointer_cast<RLDestinationPOICell>(
                page->collection()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 2)));
            return shown && shown->reviewLabel->text() == Ostra::localizedCount("N_REVIEWS_PLURAL", 4);
        },
        10, "the sight's reviews"));
    // Still 1 and not 2: the service's count already includes the user's mark, so the answer
    // replaces the local count and is not added to it.
    EXPECT_EQ(page->visibleHeader()->beenLabel->text(), "1 been here");
}

TEST_F(PlacePageTest, AnalyticsLabelsByNumber) {
    const char* labels[] = {"实用须知", "旅行地点", "精品游记", "主题榜单", "漫光特价",
                            "推荐路线", "不可错过", "小组话题", "图片",     "全部热门地点"};
    // The numbers start at 1 and the array at 0, hence n - 1. The numbers on either side, 0 and
    // 11, have no label and give a null pointer.
    for (int n = 1; n <= 10; ++n) EXPECT_STREQ(Page::trackPlaceLabel(n), labels[n - 1]) << n;
    EXPECT_EQ(Page::trackPlaceLabel(0), nullptr);
    EXPECT_EQ(Page::trackPlaceLabel(11), nullptr);
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    const size_t before = outside::Analytics::events("目的地 - 国家/城市页面点击").size();
    // Toolbar types and label numbers are not interchangeable: 9 has a label, yet as a toolbar
    // type it sends nothing. The event below it fails for another reason, as 11 has no label.
    page->trackPlaceToolbarButtonType(9);
    page->trackEvent(11, ui::Value());
    EXPECT_EQ(outside::Analytics::events("目的地 - 国家/城市页面点击").size(), before) << "other numbers send nothing";
    ASSERT_TRUE(rltest::tapItem(page->collection(), ui::IndexPath::forItem(0, 0)));
    const auto events = outside::Analytics::events("目的地 - 国家/城市页面点击");
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().label, "图片");
    EXPECT_TRUE(events.back().parameters.empty()) << "no parameters";
}

TEST_F(PlacePageTest, BadAnswersAreSkippedAndKeepThePage) {
    auto page = open(placePageJson());
    ASSERT_TRUE(page);
    const std::string path = "/destination/place/3/1234/";
    // Opening the page made the first request for this path, and each loadData adds one. Raising
    // the number before each wait makes sure it waits for the new answer and not an old one.
    size_t sent = 1;
    struct Case {
        const char* what;
        Json answer;
        // The number stays 3 throughout: an answer that can't be used must not take away sections
        // already shown. The cases share one page, so each starts from what the one before it
        // left.
        int sections;  // after the answer
    };
    Json notArrays = placePageJson();
    notArrays["tools"] = "none";
    notArrays["hottest_sites"] = Json::object({{"a", 1}});
    Json untyped = placePageJson();
    // Of these four entries only the last is kept. The first two have an address but no type, and
    // the third isn't an object.
    untyped["tools"] = Json::array({Json{{"url", ""}}, Json{{"url", "<null>"}}, 5, Json{{"type", 2}}});
    // Counts out of their range are missing: never "-1 been here".
    Json wrongCounts = placePageJson();
    wrongCounts["visited_count"] = -1;
    // The largest unsigned 64-bit number, which doesn't fit a signed one. Turned into a
    // floating-point number it would read 1.8e19, which is why "1.8e" is among the texts searched
    // for below.
    wrongCounts["wish_to_go_count"] = 18446744073709551615ull;
    wrongCounts["photo_count"] = "many";
    const Case cases[] = {
        {"not arrays", notArrays, 3},
        {"tools without a type", untyped, 3},
        {"not an object", Json::array({1, 2}), 3},
        {"a place of no known type", Json{{"type", 42}}, 3},
        {"counts out of their range", wrongCounts, 3},
    };
    for (const auto& c : cases) {
        api.on("GET", path, Reply::json(c.answer));
        page->loadData();
        settle(path, ++sent);
        EXPECT_EQ(page->collection()->numberOfSections(), c.sections) << c.what;
        EXPECT_TRUE(page->loaded()) << c.what;
        auto header = page->collection()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
        ASSERT_TRUE(header) << c.what;
        // The search returns the text that holds the fragment, so an empty result means the header
        // shows none of it, and a failure prints the offending text.
        for (const char* wrong : {"-", "18446744073709551615", "1.8e", "many"})
            EXPECT_EQ(rltest::textHolding(header, wrong), "") << c.what;
    }
    // The page with tools without a type: only the kept ones and the route maps.
    api.on("GET", path, Reply::json(untyped));
    page->loadData();
    settle(path, ++sent);
    EXPECT_EQ(page->collection()->numberOfItemsInSection(1), 2) << "type 2 and the route maps";
    EXPECT_EQ(page->collection()->numberOfItemsInSection(2), 6);
}

TEST_F(PlacePageTest, ShowWithPlaceOpensThePageThatFitsThePlace) {
    struct Case {
        Json place;
        const char* screen;
    };
    const Case cases[] = {
        {placeJson(5, 3, "Temple"), "RLDestinationPOIViewController"},
        {placeJson(4, 4, "Sight"), "RLDestinationPOIViewController"},
        {placeJson(3, 1234, "Beijing"), "RLDestinationPlaceViewController"},
    };
    api.on("GET", "/destination/place/3/1234/", Reply::json(placePageJson()));
    for (const auto& c : cases) {
        auto place = OstraPlace::placeFromDict(c.place);
        auto shown = Page::showWithPlace(place, root);
        ASSERT_TRUE(shown) << c.screen;
        EXPECT_EQ(settledTop(), shown);
        EXPECT_EQ(shell::classNameOf(shown), c.screen);
        if (auto page = std::dynamic_pointer_cast<Page>(shown)) {
            // Compared before the wait below, because the detailed place from the answer takes
            // over from the one handed in.
            EXPECT_EQ(page->place, place) << "handed over under \"data\"";
            settle("/destination/place/3/1234/", 1);
        } else {
            EXPECT_EQ(std::dynamic_pointer_cast<KeptScreen>(shown)->object<OstraPlace>("data"), place);
        }
        pop();
    }
    // No place means no screen, and the caller gets a null pointer back.
    EXPECT_EQ(Page::showWithPlace(nullptr, root), nullptr);
}

TEST_F(PlacePageTest, RendersInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        // The language setting and the model's flag are separate, and both must be set before the
        // page is built, or its texts could be made in the previous round's language.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        Json json = placePageJson();
        json["visited_count"] = 25;
        json["wish_to_go_count"] = 3;
        auto page = open(json);
        ASSERT_TRUE(page);
        // Both counts join their number the same way in each language.
        auto header = page->visibleHeader();
        ASSERT_TRUE(header);
        const bool chinese = std::string(language) == "zh-Hans";
        EXPECT_EQ(header->beenLabel->text(), chinese ? "25人去过" : "25 been here");
        EXPECT_EQ(header->wantLabel->text(), chinese ? "3人想去" : "3 want to go");
        auto grid = page->collection();
        // The tools: four a row, 74 x 82, inside 5-point insets.
        auto tool = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 1));
        ASSERT_TRUE(tool);
        // Four tools take 4 x 74 = 296 points and the insets another 10. On a page 320 wide that
        // leaves 14 points for the three gaps, too little for a fifth tool.
        EXPECT_EQ(tool->frame().size, ui::Size(74, 82));
        EXPECT_GE(tool->frame().x(), 5);
        auto fifth = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(4, 1));
        ASSERT_TRUE(fifth);
        EXPECT_GT(fifth->frame().y(), tool->frame().maxY()) << "four a row";
        const auto path = home.root() / (std::string("place-") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, path.string()).ok()) << language;
        EXPECT_GT(std::filesystem::file_size(path), 0u);
        // 260 is past the end of the fade, so the second picture shows the bar and its title in
        // full, where the first shows the page at its top.
        scrollTo(page, 260);
        window->layoutIfNeeded();
        const auto scrolled = home.root() / (std::string("place-scrolled-") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, scrolled.string()).ok()) << language;
        EXPECT_GT(std::filesystem::file_size(scrolled), 0u);
        pop();
    }
}

}  // namespace
}  // namespace desttest
