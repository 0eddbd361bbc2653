// The featured tab against the fixture server: sections in the server's
// order with their headers, metrics and product separators, item and
// header taps by type, banners, analytics, a failed load, a cached and a
// fresh answer, the user sections redrawn on return, and the PNG.
#include <chrono>
#include <filesystem>
#include <future>
#include <set>

#include "app/feed/RLFeaturedCollectionViewLayout.h"
#include "app/model/OstraTrip.h"
#include "app/people/ProfileClasses.h"
#include "app/people/RLHotUserViewController.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/shell/RLViewControllerRouter.h"
#include "app/shell/RLWebViewController.h"
#include "platform/core/Settings.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/feed/FeaturedTestSupport.h"
#include "tests/support/Fingers.h"
#include "tests/support/TwoStepAnswers.h"

namespace feedtest {
namespace {

// Adds ways to look at the grid without repeating the lookup in each test. The helpers take the
// screen as a parameter and keep nothing between calls, so they can be used again after a pop and
// a fresh open().
class FeaturedTab : public FeaturedTabTest {
protected:
    std::string headerText(const std::shared_ptr<RLFeaturedViewController>& screen, int section) {
        auto grid = screen->collection();
        auto header = std::dynamic_pointer_cast<RLFeaturedSectionHeader>(screen->viewForSupplementaryElementOfKind(
            *grid, ui::CollectionElementKindSectionHeader, ui::IndexPath::forItem(0, section)));
        return header ? header->titleLabel->text() : "<none>";
    }
    // A finger on a section's header: the grid scrolls it into view, then the
    // tap at its centre goes through the window's hit testing.
    [[nodiscard]] static ::testing::AssertionResult tapHeader(const std::shared_ptr<RLFeaturedViewController>& screen,
                                                              int section) {
        auto grid = screen->collection();
        const auto path = ui::IndexPath::forItem(0, section);
        // The layout knows the header's place even while no view exists for it. An empty frame is
        // refused here because it leaves nothing to touch: section 7 of the full answer has a
        // heading of height 0.
        auto place = grid->layoutAttributesForSupplementaryElementOfKind(ui::CollectionElementKindSectionHeader, path);
        if (!place || place->frame.isEmpty())
            return ::testing::AssertionFailure() << "section " << section << " has no header to tap";
        // The scroll is not animated, and the layout pass must follow it: the header's view is
        // looked up among the visible ones right after, and has to have been put in place by then.
        grid->scrollRectToVisible(place->frame, false);
        grid->layoutIfNeeded();
        auto header = grid->visibleSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader, path);
        if (!header) return ::testing::AssertionFailure() << "the header of section " << section << " is not on screen";
        if (!ui::sim::tap(header))
            return ::testing::AssertionFailure() << "another view takes the tap on the header of section " << section;
        // Lets the work queued by the tap run before the caller looks at its effects.
        rltest::drain();
        return ::testing::AssertionSuccess();
    }
    // Collects the separators over the whole content, not just the part on screen, by asking the
    // layout for everything in a rectangle of the content's size. The result is in the order the
    // layout returns its attributes, so callers should not rely on a position in it.
    std::vector<ui::LayoutAttributesPtr> separators(const std::shared_ptr<RLFeaturedViewController>& screen) {
        auto grid = screen->collection();
        auto layout = grid->collectionViewLayout();
        std::vector<ui::LayoutAttributesPtr> out;
        const ui::Rect all(0, 0, grid->contentSize().width, grid->contentSize().height);
        for (const auto& a : layout->layoutAttributesForElementsInRect(all))
            if (a->representedElementKind() == RLFeaturedProductSeparator::kind()) out.push_back(a);
        return out;
    }
};

TEST_F(FeaturedTab, SectionsFollowTheServerWithTheirHeadersAndMetrics) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    auto grid = screen->collection();
    ASSERT_EQ(grid->numberOfSections(), 8);
    // By index: one banner, two trips, three photos, three products, two users, two sections of
    // one item that opens a web page, and one section with nothing in it. Other tests address
    // sections by these same numbers, so a change to fullFeaturedAnswer() has to be carried
    // through to them.
    const std::vector<int> items = {1, 2, 3, 3, 2, 1, 1, 0};
    for (int s = 0; s < 8; ++s) EXPECT_EQ(grid->numberOfItemsInSection(s), items[static_cast<size_t>(s)]) << s;
    EXPECT_EQ(headerText(screen, 1), "Trips");
    auto layout = grid->collectionViewLayout();
    struct Metric {
        int section;
        double header;
        double left;
    } metrics[] = {{0, 0, 0}, {1, 56, 10}, {2, 64, 10}, {3, 64, 10}, {7, 0, 0}};  // 7: no heading over nothing
    for (const auto& m : metrics) {
        auto header = layout->layoutAttributesForSupplementaryViewOfKind(ui::CollectionElementKindSectionHeader,
                                                                         ui::IndexPath::forItem(0, m.section));
        // A header without attributes counts as height 0, so the table's zeros hold both for a
        // layout that leaves the header out and for one that gives it an empty frame.
        EXPECT_DOUBLE_EQ(header ? header->frame.height() : 0, m.header) << m.section;
    }
    // The banner fills the width; the first trip sits 10 in, 56 under its header.
    auto banner = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->frame, ui::Rect(0, 0, 320, 170));
    auto trip = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 1));
    ASSERT_TRUE(trip);
    EXPECT_DOUBLE_EQ(trip->frame.x(), 10);
    // The banner section has no header, so the trips' header starts at 170, right under the
    // banner, and the first trip at 226. Any inset slipped in between would show here.
    EXPECT_DOUBLE_EQ(trip->frame.y(), 170 + 56);
    EXPECT_EQ(trip->frame.size, ui::Size(300, 165));
    // Line spacings: trips 10, photos 6, products 21.
    auto secondTrip = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(1, 1));
    // With the first trip from 226 to 391, the second has to start at 401.
    EXPECT_DOUBLE_EQ(secondTrip->frame.y() - trip->frame.maxY(), 10);
    auto photo0 = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 2));
    auto photo2 = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(2, 2));
    // Item 2 is the one measured because it begins the row below photo 0, while photo 1 shares the
    // first row.
    EXPECT_DOUBLE_EQ(photo2->frame.y() - photo0->frame.maxY(), 6);
    auto product0 = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(0, 3));
    auto product1 = layout->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(1, 3));
    EXPECT_DOUBLE_EQ(product1->frame.y() - product0->frame.maxY(), 21);
    // The ranks are kept exactly as the server sent them. The search overlay is later handed the
    // same data.
    EXPECT_EQ(screen->ranks, fullFeaturedAnswer()["search_data"]);
}

// Each case builds a page of one trip section followed by its product sections, opens it and looks
// at the separators found. The numbers show two rules: n products have n - 1 separators, and with
// two product sections the first has none, so {4, 3} gives 2 and not 5.
TEST_F(FeaturedTab, ProductSeparatorsSitBetweenTheLaterSectionsProducts) {
    struct Case {
        const char* what;
        std::vector<int> productsPerSection;  // one product section per entry
        size_t expected;
    } cases[] = {{"one product", {1}, 0}, {"three products", {3}, 2}, {"two sections", {4, 3}, 2}, {"none", {}, 0}};
    for (const auto& c : cases) {
        // The trip section takes index 0, so the product sections are numbered from 1.
        Json elements = Json::array({featuredElement(2, "Trips", {featuredTrip(1, true, false)})});
        for (int count : c.productsPerSection) {
            Json products = Json::array();
            for (int i = 0; i < count; ++i) products.push_back(featuredProduct("P" + std::to_string(i)));
            elements.push_back(featuredElement(4, "Deals", products));
        }
        auto screen = open({{"elements", elements}});
        ASSERT_TRUE(screen) << c.what;
        const auto found = separators(screen);
        EXPECT_EQ(found.size(), c.expected) << c.what;
        // Because of the trip section in front, the number of product sections is also the index
        // of the last one: for {4, 3} the products are in sections 1 and 2, and the separators
        // must be in 2. With no product section the loop below has nothing to go through.
        const int last = static_cast<int>(c.productsPerSection.size());
        for (const auto& s : found) {
            EXPECT_EQ(s->indexPath.section, last) << c.what << ": only the later section";
            auto item = screen->collection()->collectionViewLayout()->layoutAttributesForItemAtIndexPath(s->indexPath);
            // A separator carries the index path of the product above it. It starts 10 below that
            // product and is 1 high, which leaves 10 more before the next product in the line
            // spacing of 21.
            EXPECT_EQ(s->frame, ui::Rect(item->frame.minX(), item->frame.maxY() + 10, item->frame.width(), 1)) << c.what;
            EXPECT_EQ(s->zIndex, 1);
        }
        // The next case opens a screen of its own, so this one leaves the stack first.
        pop();
    }
}

TEST_F(FeaturedTab, NoElementsShowNothingAndAnEmptySectionKeepsItsHeader) {
    // The answer has no "elements" key at all and a null in place of the ranks. Both must pass as
    // an empty page.
    auto empty = open({{"search_data", nullptr}});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->collection()->numberOfSections(), 0);
    pop();
    // The first section has an empty list and the second a string where the list belongs. Neither
    // may cost the section its place or its title.
    auto screen = open({{"elements", {featuredElement(7, "Clubs", Json::array()), featuredElement(2, "Trips", "oops")}}});
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->collection()->numberOfSections(), 2);
    EXPECT_EQ(screen->collection()->numberOfItemsInSection(0), 0);
    EXPECT_EQ(headerText(screen, 0), "Clubs") << "a club section sent first is drawn first";
    EXPECT_EQ(headerText(screen, 1), "Trips");
}

TEST_F(FeaturedTab, AFailedLoadKeepsTheSectionsAndToasts) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    // Replaces the route's answer after the first load has succeeded, so just the reload fails and
    // there are sections on screen to lose.
    api.on("GET", "/featured/", Reply::json({{"prompt", "Try later"}}, 503));
    // The history is shared by the whole process and may already hold toasts, so the test compares
    // with the count from before the pull.
    const size_t toasts = ui::Toast::history().size();
    // A pull reloads, from the network only: its failure ends the pull's
    // mark, and the operation leaves the client's list.
    auto grid = screen->collection();
    // The drag counts as a pull when it starts from the top of the content.
    grid->setContentOffset({0, 0});
    grid->drag({0, 80});
    ASSERT_TRUE(screen->isReloading) << "the pull asks again";
    // The first request came from open(), the second from the pull. Waiting for the count alone
    // would be too early, since a request is counted before its answer has been dealt with; the
    // empty operation list marks the end.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return api.requestCount("/featured/") == 2 && RLInterfaceManager::shared()->operations().empty(); }, 10,
        "the failed reload"));
    rltest::drain();
    EXPECT_FALSE(screen->isReloading);
    EXPECT_EQ(screen->collection()->numberOfSections(), 8);
    ASSERT_EQ(ui::Toast::history().size(), toasts + 1);
    // The toast shows the prompt from the body of the failed answer, not a text made from the
    // status 503.
    EXPECT_EQ(ui::Toast::history().back()->text(), "Try later");
}

TEST_F(FeaturedTab, APullReloadsUntilTheFreshPageNotTheStoredOne) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    // The server holds the reload's answer until the test lets it go.
    std::promise<void> letGo;
    // The handler's lambda keeps its own copy of the gate. A plain std::future can only be moved,
    // and its result can be taken just once, while copies of a shared one can be waited on again.
    std::shared_future<void> gate = letGo.get_future().share();
    api.on("GET", "/featured/", [gate](const rltest::RecordedRequest&) {
        gate.wait_for(std::chrono::seconds(30));  // a bound for a failing test only
        return Reply::json(fullFeaturedAnswer());
    });
    auto grid = screen->collection();
    grid->setContentOffset({0, 0});
    grid->drag({0, 80});
    // The request is counted while its handler is still waiting at the gate, so from here until
    // letGo is set the reload is known to be under way and unanswered.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/featured/") == 2; }, 10, "the reload's request"));
    // Gives a stored page the chance to arrive and wrongly end the pull before the checks below.
    rltest::drain();
    EXPECT_TRUE(screen->isReloading) << "the stored page ended the pull";
    EXPECT_EQ(screen->refreshView->state(), PULRefreshState::Loading);
    // Must come after the two checks above: once the gate opens, the reload may finish at any
    // moment.
    letGo.set_value();
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->isReloading; }, 10, "the fresh page"));
    EXPECT_EQ(screen->refreshView->state(), PULRefreshState::Normal);
}

// The two answers differ in both things that are checked: the cached one has a single section
// titled "Old", the fresh one eight sections with "Trips" at index 1. A screen that stayed on the
// first answer, or joined the two, would fail the count.
TEST_F(FeaturedTab, ACachedThenAFreshAnswerDrawsTheFreshOne) {
    rltest::TwoStepAnswers answers(api);
    answers.cachedThenFresh("featured/", nullptr, {{"elements", {featuredElement(2, "Old", {featuredTrip(1, true, false)})}}},
                            fullFeaturedAnswer());
    // Made by name and pushed by hand, because open() takes one answer and this test has already
    // set up two.
    auto screen = std::dynamic_pointer_cast<RLFeaturedViewController>(shell::makeScreen(RLFeaturedViewController::kClassName));
    ASSERT_TRUE(screen);
    push(screen);
    ASSERT_TRUE(answers.runUntilAnswered());
    rltest::drain();
    EXPECT_EQ(screen->collection()->numberOfSections(), 8);
    EXPECT_EQ(headerText(screen, 1), "Trips");
}

TEST_F(FeaturedTab, ItemTapsOpenTheScreenOfTheirType) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    auto grid = screen->collection();
    // Section 0 is left out because the banner has its own tap test below, and section 7 because
    // it has no item. A null url marks a screen that is not the browser, for which no address is
    // checked.
    struct Case {
        int section;
        const char* screenClass;
        const char* url;  // the browser's address, for web pages
    } cases[] = {{1, "OstraTripViewController", nullptr},
                 {2, "RLFeaturedWaypointViewController", nullptr},
                 {3, "RLWebViewController", "http://tours.example/5"},
                 {4, "RLUserViewController", nullptr},
                 {5, "RLWebViewController", "http://topic.example/"},
                 {6, "RLWebViewController", "http://club.example/"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(rltest::tapItem(grid, ui::IndexPath::forItem(0, c.section)));
        auto top = settledTop();
        ASSERT_TRUE(top) << c.section;
        EXPECT_EQ(shell::classNameOf(top), c.screenClass) << c.section;
        if (c.url) {
            auto browser = std::dynamic_pointer_cast<RLWebViewController>(top);
            ASSERT_TRUE(browser);
            EXPECT_EQ(browser->url(), c.url) << c.section;
        }
        if (c.section == 1) {
            // The trip's screen must be given the id of the trip that was tapped, not just be of
            // the right class.
            EXPECT_EQ(std::dynamic_pointer_cast<KeptScreen>(top)->number<uint64_t>("tripId"), 1u);
        }
        // Back to the featured tab, whose grid the next case taps.
        pop();
    }
}

TEST_F(FeaturedTab, HeaderTapsOpenListsOrTheHeadersPage) {
    Json answer = fullFeaturedAnswer();
    // The trips section gets a url that must be ignored, since its header opens the list of trips.
    // The products section gets one that must be followed. Together they show that the section's
    // type decides first and its url after that.
    answer["elements"][1]["url"] = "http://not.for.lists/";
    answer["elements"][3]["url"] = "http://deals.example/";
    auto screen = open(answer);
    ASSERT_TRUE(screen);
    // The users section is missing here because its header depends on being signed in, which the
    // next test covers. nullopt stands for a list screen, where no address is compared.
    struct Case {
        int section;
        const char* screenClass;
        std::optional<std::string> url;
    } cases[] = {{1, "RLFeaturedTripsViewController", std::nullopt},
                 {2, "RLFeaturedPhotosViewController", std::nullopt},
                 {3, "RLWebViewController", "http://deals.example/"},
                 {6, "RLWebViewController", ""},
                 {7, "RLWebViewController", ""}};
    for (const auto& c : cases) {
        // Events pile up over the loop, so each case counts from where the one before it ended.
        const size_t before = outside::Analytics::events("按钮点击-推荐页面").size();
        if (c.section == 7) {
            // An empty section's heading has no height: no finger reaches it.
            screen->onSectionHeader(ui::IndexPath::forItem(0, c.section));
        } else {
            ASSERT_TRUE(tapHeader(screen, c.section));
        }
        auto top = settledTop();
        EXPECT_EQ(shell::classNameOf(top), c.screenClass) << c.section;
        if (c.url) {
            EXPECT_EQ(std::dynamic_pointer_cast<RLWebViewController>(top)->url(), *c.url) << c.section;
        }
        const auto events = outside::Analytics::events("按钮点击-推荐页面");
        ASSERT_EQ(events.size(), before + 1) << c.section;
        // The event is labelled with the section's title as the server sent it, so the analytics
        // follow the content and not the section's number.
        EXPECT_EQ(events.back().label, answer["elements"][c.section]["title"].get<std::string>());
        pop();
    }
}

TEST_F(FeaturedTab, TheUsersHeaderNeedsASignedInUser) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    // First signed out: the tap must lead to the login prompt, presented over the stack and not
    // pushed onto it, and leave no analytics event behind.
    ASSERT_TRUE(tapHeader(screen, 4));
    rltest::drain();
    EXPECT_TRUE(outside::Analytics::events("按钮点击-推荐页面").empty()) << "no event signed out";
    EXPECT_EQ(nav->topViewController(), screen) << "nothing pushed: the prompt is presented";
    auto prompt = nav->presentedViewController();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(shell::classNameOf(prompt), "OstraUserLoginController");
    rltest::advance(1);  // the prompt's presentation ends
    // The prompt has to be gone before the second tap, which goes through the window's hit testing
    // and would otherwise meet the prompt and not the header.
    nav->dismissViewControllerAnimated(false);
    rltest::drain();
    signIn();
    ASSERT_TRUE(tapHeader(screen, 4));
    EXPECT_EQ(shell::classNameOf(settledTop()), "RLHotUserViewController");
    // One event in total over both taps: the one made after signing in.
    EXPECT_EQ(outside::Analytics::events("按钮点击-推荐页面").size(), 1u);
}

TEST_F(FeaturedTab, TheUsersHeaderOpensTheRecommendedTravellersNotTheSinaFriends) {
    // The real screen, made by name as the header makes it.
    registerProfileClasses();
    api.on("GET", "/accounts/recommended_users/guide/",
           Reply::json({{"items", {{{"user", {{"id", 31}, {"username", "Wanderer"}}}, {"latest_trip", nullptr}}}}}));
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    signIn();
    ASSERT_TRUE(tapHeader(screen, 4));
    auto hot = std::dynamic_pointer_cast<RLHotUserViewController>(settledTop());
    ASSERT_TRUE(hot) << shell::classNameOf(settledTop());
    EXPECT_EQ(hot->type, 3);
    // The list stays without a value until the answer is in, so this wait tells "not loaded yet"
    // from "loaded and empty". The request counts below are read after it for the same reason.
    ASSERT_TRUE(rltest::runUntil([&] { return hot->userlist.has_value(); }, 10, "the travellers"));
    EXPECT_EQ(api.requestCount("/accounts/recommended_users/guide/"), 1u);
    EXPECT_EQ(api.requestCount("/accounts/recommended_friends/sina/"), 0u);
    EXPECT_EQ(hot->navigationItem()->title(), core::localized("FOLLOW_TRAVELLERS"));
    EXPECT_EQ(hot->userlist->size(), 1u);
}

TEST_F(FeaturedTab, CellsAndBannersReportTheirEvents) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    // Bringing the second trip into view configures its cell, and it is this that reports the
    // event looked for below.
    ASSERT_TRUE(itemAt(screen, 1, 1));
    bool found = false;
    // The other cells configured on the way report under the same event name, so the test searches
    // for the label instead of counting on a position.
    for (const auto& e : outside::Analytics::events("推荐页滑动"))
        if (e.label == "(section:1,row:1)") {
            found = true;
            EXPECT_EQ(e.parameters, Json({{"title", "Trips"}}));
        }
    EXPECT_TRUE(found);
    auto banner = std::dynamic_pointer_cast<RLFeaturedBannerCell>(itemAt(screen, 0, 0));
    ASSERT_TRUE(banner);
    // The button under the pages spans them all: the finger lands on the part that shows.
    auto gallery = banner->photoGallery;
    ASSERT_TRUE(ui::sim::tap(gallery->backgroundBtn(),
                             gallery->convertPointToView(gallery->bounds().center(), gallery->backgroundBtn())));
    rltest::drain();
    const auto taps = outside::Analytics::events("点击顶部广告");
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].label, "0");
    auto browser = std::dynamic_pointer_cast<RLWebViewController>(settledTop());
    ASSERT_TRUE(browser) << "the banner's link opens in the browser";
    EXPECT_EQ(browser->url(), "http://banner.example/1");
}

// Changes a user's relation behind the screen's back, covers the tab with another screen and
// returns. The analytics events sent while cells are configured serve as a record of which cells
// were redrawn, and they are compared with the user cells that were visible before leaving.
TEST_F(FeaturedTab, ReappearingReloadsOnlyVisibleUserSections) {
    Json answer = fullFeaturedAnswer();
    // A second users section at the end, out of sight while the first is shown.
    answer["elements"].push_back(
        featuredElement(5, "More people", {{{"user", userJson(23, "U23")}, {"description", "Rides"}}}));
    auto screen = open(answer);
    ASSERT_TRUE(screen);
    auto user = std::dynamic_pointer_cast<RLFeaturedUserCell>(itemAt(screen, 4, 0));
    ASSERT_TRUE(user);
    auto grid = screen->collection();
    const auto visible = grid->indexPathsForVisibleItems();
    std::set<int> visibleSections;
    for (const auto& path : visible) visibleSections.insert(path.section);
    // Without these two conditions the test would prove nothing: one users section must be in
    // sight to be redrawn, and the other out of sight to be left alone.
    ASSERT_TRUE(visibleSections.count(4));
    ASSERT_FALSE(visibleSections.count(8)) << "the second users section is out of sight";
    // Any visible item outside section 4 will do. Its cell is kept by pointer, so that a redraw
    // that replaces it can be noticed afterwards.
    std::optional<ui::IndexPath> neighbourPath;
    for (const auto& path : visible)
        if (path.section != 4) neighbourPath = path;
    ASSERT_TRUE(neighbourPath) << "another section is in sight too";
    auto neighbour = grid->cellForItemAtIndexPath(*neighbourPath);
    ASSERT_TRUE(neighbour);
    // The labels the cells are expected to report, in the same form as the events: the first user
    // gives "(section:4,row:0)".
    std::set<std::string> expected;
    for (const auto& path : visible)
        if (path.section == 4) expected.insert(core::format("(section:%ld,row:%ld)", 4L, static_cast<long>(path.item())));

    // Followed elsewhere: the shown button is stale until the tab redraws it.
    signIn();
    // Changes the model object the cell is showing and nothing else, so the button's title can
    // only catch up when the cell is configured again.
    user->data.object<OstraUserInfo>()->setRelation(2);
    // The events before this point come from the first drawing and from scrolling. Only those
    // after it belong to the return.
    const size_t configured = outside::Analytics::events("推荐页滑动").size();
    push(std::make_shared<FakeScreen<51>>());
    pop();
    rltest::drain();
    // The reload on return takes effect in a layout pass, which has to be done before events and
    // cells are read.
    window->layoutIfNeeded();

    // Every cell configured again is one of the visible users section's.
    const auto events = outside::Analytics::events("推荐页滑动");
    std::set<std::string> redrawn;
    // A set, so a cell configured twice counts once. A label from another section, or a missing
    // one, makes the sets differ.
    for (size_t i = configured; i < events.size(); ++i) redrawn.insert(events[i].label.value_or(""));
    EXPECT_EQ(redrawn, expected);
    EXPECT_EQ(grid->cellForItemAtIndexPath(*neighbourPath), neighbour) << "other sections keep their cells";
    // Looked up afresh, because the reload may have put another cell in the place of the one held
    // in user.
    auto again = std::dynamic_pointer_cast<RLFeaturedUserCell>(grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 4)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->userBtn->titleForState(ui::ControlStateNormal), core::localized("FOLLOWED"));
    EXPECT_EQ(screen->sectionsForType(5), (std::vector<int>{4, 8}));
}

TEST_F(FeaturedTab, RendersInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        // The language is held in two places, the preferred languages for localized texts and the
        // model's chinese flag. Both are set before open(), so the screen is built with them in
        // agreement.
        core::setPreferredLanguages({language});
        OstraModel::sharedInstance()->chinese = std::string(language) == "zh-Hans";
        auto screen = open(fullFeaturedAnswer());
        ASSERT_TRUE(screen);
        const auto path = home.root() / (std::string("featured-") + language + ".png");
        ASSERT_TRUE(ui::renderToPng(window, path.string()).ok()) << language;
        // Checks that a picture was written, not what it looks like. The name contains the
        // language, so the second picture does not replace the first.
        EXPECT_GT(std::filesystem::file_size(path), 0u);
        pop();
    }
}

// ---- Search and rank overlay ----

TEST_F(FeaturedTab, TheSearchFieldTakesTheBarByLanguage) {
    // Where CANCEL needs a button 42 wider, the field is 20 narrower. Both fields start at x 15,
    // so they end at 263 with the flag set and at 243 without it.
    struct Case {
        bool chinese;
        double field, button;
    } cases[] = {{true, 248, 40}, {false, 228, 82}};
    for (const auto& c : cases) {
        OstraModel::sharedInstance()->chinese = c.chinese;
        auto screen = open(fullFeaturedAnswer());
        ASSERT_TRUE(screen);
        auto button = screen->searchButton.lock();
        ASSERT_TRUE(button);
        // The right edge is noted before the search opens, since the button must grow to the left:
        // from 40 to 82 wide, its left edge moves by 42 and this one stays.
        const double right = button->frame().maxX();
        // Converted to window coordinates first, because the button's own frame is relative to its
        // superview and says nothing about the edge of the screen.
        EXPECT_LE(button->convertRectToView(button->bounds(), nullptr).maxX(), ui::Screen::mainScreen().bounds().width());
        ASSERT_TRUE(ui::sim::tap(screen->searchButton.lock()));
        // Lets the opening animation finish, so that the frames and the alpha below are final
        // values.
        rltest::advance(1);
        rltest::drain();
        EXPECT_TRUE(button->isSelected());
        EXPECT_DOUBLE_EQ(button->frame().maxX(), right) << "wider to the left, still on the screen";
        EXPECT_EQ(button->titleForState(ui::ControlStateSelected), core::localized("CANCEL"));
        EXPECT_EQ(screen->searchField->frame(), ui::Rect(15, 5, c.field, 30)) << c.chinese;
        EXPECT_DOUBLE_EQ(button->frame().width(), c.button) << c.chinese;
        EXPECT_EQ(screen->searchField->superview(), nav->navigationBar());
        EXPECT_TRUE(screen->searchField->isFirstResponder());
        EXPECT_DOUBLE_EQ(screen->logoView.lock()->alpha(), 0);
        ASSERT_TRUE(ui::sim::tap(screen->searchButton.lock()));
        rltest::advance(1);
        rltest::drain();
        EXPECT_FALSE(button->isSelected());
        EXPECT_DOUBLE_EQ(button->frame().width(), 40) << "back to the magnifier's width";
        EXPECT_DOUBLE_EQ(button->frame().maxX(), right);
        EXPECT_FALSE(screen->searchField->superview()) << "off the bar, still held by the screen";
        EXPECT_TRUE(button->imageForState(ui::ControlStateNormal));
        EXPECT_DOUBLE_EQ(screen->logoView.lock()->alpha(), 1);
        EXPECT_FALSE(screen->rankVC);
        pop();
    }
}

// Follows the overlay through its life: opened by the button with the ranks of the last answer,
// left by Return with a text, and still closed on the way back.
TEST_F(FeaturedTab, TheOverlayShowsTheLastRanksBelowTheBar) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui::sim::tap(screen->searchButton.lock()));
    rltest::advance(1);
    rltest::drain();
    auto rank = std::dynamic_pointer_cast<KeptScreen>(screen->rankVC);
    ASSERT_TRUE(rank);
    EXPECT_EQ(rank->values["data"].get<Json>(), fullFeaturedAnswer()["search_data"]);
    EXPECT_EQ(rank->number<bool>("showNavbar"), true);
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    EXPECT_EQ(screen->rankContainerView->frame(), ui::Rect(bounds.x(), 0, bounds.width(), bounds.height() - 64));
    EXPECT_EQ(screen->rankContainerView->layer()->zPosition, 6);
    EXPECT_EQ(screen->rankContainerView->superview(), screen->view());
    auto root = screen->featuredView();
    ASSERT_TRUE(root->rankViewVisible);
    // While the overlay is up, the root view must claim points below its own height, or touches on
    // the lower part of the overlay would miss it. The same point is tried again after closing,
    // when it must no longer belong to the root.
    EXPECT_TRUE(root->pointInside({10, root->bounds().height() + 40}, nullptr)) << "past its bounds while shown";
    // Return with a text opens the search and leaves field and overlay.
    screen->searchField->setText("Kyoto");
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->searchField));
    auto search = std::dynamic_pointer_cast<KeptScreen>(settledTop());
    ASSERT_TRUE(search);
    EXPECT_EQ(shell::classNameOf(search), "RLDestinationSearchViewController");
    EXPECT_EQ(search->values["search"].get<std::string>(), "Kyoto");
    // Leaving closed both at once; coming back shows the logo and the magnifier.
    EXPECT_FALSE(screen->rankVC);
    EXPECT_FALSE(screen->rankContainerView->superview());
    EXPECT_FALSE(root->rankViewVisible);
    EXPECT_FALSE(root->pointInside({10, root->bounds().height() + 40}, nullptr));
    EXPECT_FALSE(screen->searchField->superview());
    pop();
    // Unlike the return from a page opened by a link, the way back from the search results does
    // not open the search again, although a text had been entered.
    EXPECT_FALSE(screen->searchButton.lock()->isSelected());
    EXPECT_DOUBLE_EQ(screen->logoView.lock()->alpha(), 1);
}

// A link opens a trip over the open search: the field leaves the shared
// bar with the page, and back here what was typed shows again in it, with
// the overlay, being typed into as it was left; a search left empty stays
// closed.
TEST_F(FeaturedTab, ALinkOverTheSearchKeepsWhatWasTypedForTheWayBack) {
    // Both cases run on one screen, so the order matters: the first must end with the search
    // closed and its text gone for the second to start from an empty field.
    struct Case {
        const char* name;
        std::string typed;
    } cases[] = {{"typed", "Tokyo"}, {"nothing typed", ""}};
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ui::sim::tap(screen->searchButton.lock()));
        rltest::advance(1);
        rltest::drain();
        ASSERT_TRUE(screen->searchField->isFirstResponder());
        if (!c.typed.empty()) {
            ASSERT_TRUE(screen->searchField->insertText(c.typed));
        }

        ASSERT_TRUE(RLViewControllerRouter::applicationOpenURL(nullptr, "roamlight://browsetrip?tripid=7"));
        auto trip = settledTop();
        ASSERT_NE(trip, screen);
        // The navigation bar is shared by the pages of the stack, so a field left in it would lie
        // over the next page's bar.
        EXPECT_FALSE(screen->searchField->superview()) << "the field over the trip page's bar";

        ASSERT_TRUE(rltest::tapBarButton(trip, rltest::BarSide::Left));
        ASSERT_EQ(settledTop(), screen);
        auto root = screen->featuredView();
        if (c.typed.empty()) {
            EXPECT_FALSE(screen->searchField->superview());
            EXPECT_FALSE(screen->rankVC);
            EXPECT_FALSE(screen->searchButton.lock()->isSelected());
            // The search is already closed in this case, and the tap at the end of the loop would
            // open it again.
            continue;
        }
        EXPECT_EQ(screen->searchField->superview(), nav->navigationBar());
        EXPECT_EQ(screen->searchField->text(), c.typed);
        EXPECT_TRUE(screen->searchField->isFirstResponder()) << "typing does not go on";
        EXPECT_TRUE(screen->rankVC);
        EXPECT_TRUE(root->rankViewVisible);
        // Being in the bar is not enough: a finger must reach the field and not something lying
        // over it.
        EXPECT_TRUE(ui::sim::isHittable(screen->searchField));
        // Its button closes it as ever.
        ASSERT_TRUE(ui::sim::tap(screen->searchButton.lock()));
        rltest::advance(1);
        rltest::drain();
        EXPECT_FALSE(screen->searchField->superview());
        // Closing by the button drops the text, whereas leaving by a link kept it.
        EXPECT_EQ(screen->searchField->text(), "");
        EXPECT_FALSE(screen->rankVC);
    }
}

TEST_F(FeaturedTab, ReturnWithoutTextClosesTheSearch) {
    auto screen = open(fullFeaturedAnswer());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ui::sim::tap(screen->searchButton.lock()));
    rltest::advance(1);
    rltest::drain();
    ASSERT_TRUE(screen->rankVC);
    // Return is accepted with an empty field too, but here it only closes the search.
    EXPECT_TRUE(screen->textFieldShouldReturn(*screen->searchField));
    rltest::advance(1);
    rltest::drain();
    EXPECT_FALSE(screen->rankVC);
    EXPECT_FALSE(screen->featuredView()->rankViewVisible);
    EXPECT_FALSE(screen->searchField->superview());
    EXPECT_EQ(nav->topViewController(), screen) << "nothing opened";
    // Open again: the same field, the same container.
    auto container = screen->rankContainerView;
    ASSERT_TRUE(ui::sim::tap(screen->searchButton.lock()));
    rltest::advance(1);
    rltest::drain();
    EXPECT_EQ(screen->rankContainerView, container);
    EXPECT_TRUE(screen->featuredView()->rankViewVisible);
}

}  // namespace
}  // namespace feedtest
