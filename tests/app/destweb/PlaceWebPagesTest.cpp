// The place's web pages on the real web engine: the overview page with its
// carousel, counters, marks and the two commands of its introduction, and
// the experience page's address.
#include <tuple>

#include "app/destination/DestinationClasses.h"
#include "app/destination/RLDestinationExperiencePages.h"
#include "app/destination/RLDestinationPlaceExploreViewController.h"
#include "app/destination/RLPhoneDestinationPlaceOverViewViewController.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebView.h"
#include "app/shell/ScreenOpening.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/RunLoopHelpers.h"

namespace shelltest {
namespace {

using Reply = rltest::ApiFixture::Reply;
// The path carries the place's type and id, 3 and 1234, so it matches the place that city() and
// openTabs() build.
const char* const kIntroPath = "/mobile/destination/3/1234/intro/";

// The page defines go(), which sets the location and so lets a test start a navigation as a link
// would. Its presence also tells loaded() that this document, and not the blank one, is in the
// view.
std::string introPage(const std::string& script = "") {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>function go(u) { location.href = u; }" + script +
           "</script></head><body><p>Tokyo</p></body></html>";
}

// A page's host that records the segues its pages ask for.
class SegueHost : public SampleNewerScreen {
public:
    std::vector<std::string> segues;
    // Records the identifier in place of performing the segue, so a test can check what was asked
    // without the target screen being built.
    void performSegueWithIdentifier(const std::string& identifier, const ui::Value&) override {
        segues.push_back(identifier);
    }
};

// Serves the introduction from the test's own server and offers two ways to reach the overview
// page: host() puts it alone under a recording host, openTabs() opens it inside its real
// container.
class PlaceWebPages : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fakescreens::registerFakeScreens();
        // Points the app's web pages at the test server. This is why page->url() can be compared
        // with api.url() of the same path.
        setOstraWebBase(api.baseUrl());
        registerDestinationClasses();
        // A default answer with an introduction. Tests that need a missing or a taller page
        // register another for the same path before opening anything.
        api.on("GET", kIntroPath, Reply::text(introPage(), "text/html; charset=utf-8"));
    }
    // A city with its details present from the start, so no details request is needed to show the
    // page. Keys in extra replace the defaults or add to them: {"visited_count", 25} overrides the
    // 12.
    std::shared_ptr<OstraPlace> city(Json extra = Json::object()) {
        Json dict = {{"type", 3}, {"id", 1234}, {"name", "东京"}, {"name_en", "Tokyo"}, {"has_introduction", true},
                     {"visited_count", 12}, {"wish_to_go_count", 3}};
        for (auto& [key, value] : extra.items()) dict[key] = value;
        return OstraPlace::placeDetailFromDict(dict);
    }
    // The overview page as a child of a host that records segues, its page loaded.
    std::shared_ptr<RLPhoneDestinationPlaceOverViewViewController> host(const std::shared_ptr<OstraPlace>& place) {
        segueHost = std::make_shared<SegueHost>();
        push(segueHost);
        auto page = RLPhoneDestinationPlaceOverViewViewController::create();
        // The place is set before view() is first asked for, so the page has its address when its
        // view is built.
        page->setPlace(place);
        segueHost->addChildViewController(page);
        page->didMoveToParentViewController(segueHost);
        segueHost->view()->addSubview(page->view());
        // The host is already on screen when the child is added, so the child's appearance is
        // brought up to date explicitly.
        segueHost->updateChildAppearance();
        rltest::drain();
        // An EXPECT, because the function returns a value: a page that fails to load is reported,
        // and the test goes on with it.
        EXPECT_TRUE(loaded(page));
        return page;
    }
    // Waits until the introduction itself is in the web view, then drains the run loop so that
    // work queued by the load is done before a test looks at the page. Returns false on timeout.
    bool loaded(const std::shared_ptr<RLPhoneDestinationPlaceOverViewViewController>& page) {
        bool done = rltest::runUntil(
            [&] {
                // The page's own script must be there: the blank document the
                // view starts with is "complete" too, before the load begins.
                return page->webView && !page->webView->isLoading() &&
                       page->webView->stringByEvaluatingJavaScriptFromString(
                           "document.readyState == 'complete' && typeof go == 'function'") == "true";
            },
            rltest::kWebEngineWait, "the introduction");
        rltest::drain();
        return done;
    }
    // Runs a script that must start a navigation and waits for it to be noted. Commands such as
    // app:ready:... count as navigations too, even though they don't replace the document, so the
    // same wait serves for them.
    void run(const std::shared_ptr<RLPhoneDestinationPlaceOverViewViewController>& page, const std::string& script) {
        // Taken before the script runs; read afterwards, a navigation noted at once would be
        // missed and the wait would time out.
        const size_t before = page->webView->navigations().size();
        page->webView->stringByEvaluatingJavaScriptFromString(script);
        ASSERT_TRUE(rltest::runUntil([&] { return page->webView->navigations().size() > before; },
                                     rltest::kWebEngineWait, script));
        rltest::drain();
    }
    // Tokyo's tab container pushed (the other tabs stand-ins), its details
    // answered with or without an introduction; its overview page.
    struct Tabs {
        std::shared_ptr<OstraPlace> place;
        std::shared_ptr<RLDestinationPlaceExploreViewController> container;
        std::shared_ptr<RLPhoneDestinationPlaceOverViewViewController> page;
    };
    Tabs openTabs(bool introduced) {
        for (const char* name : {"RLPhoneDestinationAroundViewController", "RLDestinationPlaceExploreTripViewController",
                                 "RLDestinationPlaceExploreFeedViewController"})
            fakescreens::registerStandIn<fakescreens::FakeScreen<90>>(name);
        api.on("GET", "/destination/place/3/1234/",
               Reply::json({{"type", 3}, {"id", 1234}, {"name", "东京"}, {"has_introduction", introduced},
                            {"abstract", Json::array()}}));
        Tabs tabs;
        // This place knows just its type, id and name. Whether it has an introduction comes with
        // the details answer, which lets a test watch the page before and after.
        tabs.place = OstraPlace::placeFromDict(Json{{"type", 3}, {"id", 1234}, {"name", "东京"}});
        tabs.container = std::dynamic_pointer_cast<RLDestinationPlaceExploreViewController>(
            shell::makeScreen(RLDestinationPlaceExploreViewController::kClassName, {{"place", ui::Value(tabs.place)}}));
        if (!tabs.container) return tabs;
        push(tabs.container);
        // The overview is the container's first child. The cast gives null if another class stands
        // there.
        tabs.page = std::dynamic_pointer_cast<RLPhoneDestinationPlaceOverViewViewController>(
            tabs.container->childViewControllers().at(0));
        return tabs;
    }
    std::shared_ptr<SegueHost> segueHost;
};

// Chinese switches to units of 万 (ten thousand) at 100000, so 99999 is still written out and
// 100000 reads 10万. Otherwise the switch to k comes at 10000, with 12345 as 12k. The leading space
// is there just in the second form, where the number follows the words.
TEST(PlaceOverviewCounters, ReadShortInTheInterfaceLanguage) {
    struct Case {
        int count;
        bool chinese;
        const char* text;
    };
    for (const Case& c : {Case{99999, true, "99999"}, Case{100000, true, "10万"}, Case{9999, false, " 9999"},
                          Case{10000, false, " 10k"}, Case{12345, false, " 12k"}, Case{0, false, " 0"}})
        EXPECT_EQ(RLPhoneDestinationPlaceOverViewViewController::countText(c.count, c.chinese), c.text) << c.count;
}

// Drives the page through the commands its document sends by navigating to app: addresses. Height
// commands change the layout, the map command reaches the host as a segue, and the document stays
// in place throughout.
TEST_F(PlaceWebPages, TheIntroductionSetsItsHeightAndOpensTheMap) {
    auto page = host(city());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), api.url(kIntroPath));
    EXPECT_FALSE(page->containerView->isHidden()) << "details present, with an introduction";
    // Each button with its counter right after it, in its own half: no counter over a title.
    const double half = page->containerView->bounds().width() / 2;
    // The last value is the left edge of the half that the pair belongs to: 0 for the first, half
    // the width for the second.
    const std::tuple<std::shared_ptr<ui::Button>, std::shared_ptr<ui::Label>, double> counters[] = {
        {page->beenButton, page->beenLabel, 0}, {page->wishButton, page->wishLabel, half}};
    for (const auto& [button, label, left] : counters) {
        SCOPED_TRACE(label->text());
        EXPECT_GE(button->frame().x(), left);
        EXPECT_GE(button->frame().width(), button->sizeThatFits({0, 0}).width) << "the title reads whole";
        EXPECT_GE(label->frame().x(), button->frame().maxX());
        EXPECT_GE(label->frame().width(), label->sizeThatFits({0, 0}).width);
        // Closes the chain of checks: half's edge, button, counter, end of the half. A long count
        // can then not run into the neighbouring pair.
        EXPECT_LE(label->frame().maxX(), left + half);
    }
    struct Case {
        const char* height;
        double expected;
    };
    // The order of the cases matters, as they share one page. 80 is raised to the minimum of 138,
    // 1200 is taken as it is, and "soon" is no number, so the 1200 from the case before stays.
    for (const Case& c : {Case{"80", 138}, Case{"1200", 1200}, Case{"soon", 1200}}) {
        run(page, std::string("go('app:ready:resetheight:") + c.height + "')");
        EXPECT_DOUBLE_EQ(page->webHeight, c.expected) << c.height;
        EXPECT_DOUBLE_EQ(page->webView->frame().height(), c.expected) << c.height;
        // The web view is the last thing in the scrolling container, so the content must end where
        // the web view ends: its top plus the new height.
        EXPECT_DOUBLE_EQ(page->containerView->contentSize().height, page->webView->frame().y() + c.expected);
        // Once a height has been told, the progress indicator is out of the view tree, not just
        // hidden.
        EXPECT_FALSE(page->progressIndicator->superview());
    }
    EXPECT_EQ(page->webView->stringByEvaluatingJavaScriptFromString("location.href"), api.url(kIntroPath))
        << "commands are never loaded";

    // The map command opens the container's map, whatever the id; another fifth part is the bridge's.
    run(page, "go('app:jump:place:999:map')");
    EXPECT_EQ(segueHost->segues, std::vector<std::string>{"ToPlaceMapView"});
    run(page, "go('app:jump:place:999:list')");
    // Still the one segue from the command before: the fifth part "list" adds none.
    EXPECT_EQ(segueHost->segues.size(), 1u);
    EXPECT_EQ(page->webView->stringByEvaluatingJavaScriptFromString("location.href"), api.url(kIntroPath));
}

// Two refusals of the same button, in order: signed out it brings up the sign-in, signed in it
// shows an alert because the user has a waypoint at the place. Neither may change the mark or
// reach the server.
TEST_F(PlaceWebPages, BeenHereNeedsASignInAndStaysWhereTheUserHasAWaypoint) {
    auto page = host(city({{"have_been_to", 1}}));
    ASSERT_TRUE(page);
    page->clickBeenHereButton();
    rltest::advance(1);
    rltest::drain();
    // The sign-in is presented over the top screen, not pushed, so it is looked for there.
    auto login = nav->topViewController() ? nav->topViewController()->presentedViewController() : nullptr;
    EXPECT_EQ(shell::classNameOf(login), "OstraUserLoginController") << "signed out: the sign-in";
    // Taken away again so that the second half starts with the page uncovered.
    if (login) (void)login->dismissViewControllerAnimated(false);
    rltest::advance(1);

    // Signs in by setting the user directly, without the sign-in screen.
    OstraModel::sharedInstance()->setCurrentUserInfo(OstraUserInfo::userInfoFromDict({{"id", 9}, {"username", "me"}}));
    // Both flags come from the single have_been_to value. They are checked first because the alert
    // below is about a visit that rests on a waypoint; without one the button would be tested on
    // another path.
    ASSERT_TRUE(page->place->beenHere && page->place->hasWaypointHere);
    page->clickBeenHereButton();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message, std::optional<std::string>(core::localized("CANNOT_CANCEL_BEEN_HERE")));
    // Drained before counting, so that a request still waiting in the run loop would show up in
    // the count.
    rltest::drain();
    EXPECT_EQ(api.requestCount("/tinysites/v2/sites/3/1234/have_been_to/"), 0u) << "nothing is sent";
    EXPECT_TRUE(page->place->beenHere);
}

// Follows the timing after the details say there is no introduction: nothing moves at first, after
// kSwitchDelay the container slides to tab 1, and at kShowDelay the overview's content appears. A
// second load of the model must not slide again.
TEST_F(PlaceWebPages, APlaceWithoutIntroductionSlidesToTheSecondTabOnlyTheFirstTime) {
    // The host has no introduction of it, as the details say.
    api.on("GET", kIntroPath, Reply::json({{"error_code", 40400}, {"prompt", "No such place"}}, 404));
    auto [place, container, page] = openTabs(false);
    ASSERT_TRUE(container && page);
    ASSERT_TRUE(rltest::runUntil([&] { return place->detailsLoaded(); }, 10, "the details"));
    rltest::drain();
    // The moment between the details and the switch: the first tab is still selected and the
    // content is kept hidden.
    EXPECT_EQ(container->selectedIndex, 0);
    EXPECT_TRUE(page->containerView->isHidden());
    rltest::advance(RLPhoneDestinationPlaceOverViewViewController::kSwitchDelay);
    EXPECT_EQ(container->selectedIndex, 1) << "slid to the second tab";
    // Both delays count from the same start, so just the remainder is advanced here.
    rltest::advance(RLPhoneDestinationPlaceOverViewViewController::kShowDelay - RLPhoneDestinationPlaceOverViewViewController::kSwitchDelay);
    EXPECT_FALSE(page->containerView->isHidden());
    // Where the introduction would be, the page says there is none: never the host's error.
    EXPECT_TRUE(page->webView->isHidden());
    ASSERT_TRUE(page->noIntroductionLabel);
    EXPECT_FALSE(page->noIntroductionLabel->isHidden());
    EXPECT_EQ(page->noIntroductionLabel->text(), core::localized("PLACE_NO_INTRODUCTION"));
    // The label has to lie within the scrollable content, or the user could not reach its end.
    EXPECT_LE(page->noIntroductionLabel->frame().maxY(), page->containerView->contentSize().height);

    // Goes back to the first tab as a tap on the bar would, then reports the details as loaded
    // once more. The selection must survive this.
    container->tabBarDidSelectIndex(*container->tabBar, 0);
    page->modelDidLoad();
    rltest::advance(2);
    EXPECT_EQ(container->selectedIndex, 0) << "only the first time";
}

// Checks the chain of heights in the real container: the web view is as tall as its document, the
// overview scrolls it, and the overview's view is no taller than the pager that shows it.
TEST_F(PlaceWebPages, InItsContainerTheOverviewIsThePagersHeightAndItsEndScrollsIntoView) {
    // A page taller than the pager that tells its height once loaded.
    std::string body;
    // Thirty paragraphs make the document taller than the pager, so there is something to scroll.
    for (int i = 0; i < 30; ++i) body += "<p>Note " + std::to_string(i) + "</p>";
    api.on("GET", kIntroPath,
           Reply::text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>window.onload = function () {"
                       " location.href = 'app:ready:resetheight:' + document.body.scrollHeight; };</script></head>"
                       "<body style=\"margin:0\">" + body + "<a id=\"map\" href=\"app:jump:place:1234:map\">Map</a></body></html>",
                       "text/html; charset=utf-8"));
    // The place page under it hides the navigation bar, as it draws its own.
    nav->setNavigationBarHidden(true, false);
    auto [place, container, page] = openTabs(true);
    ASSERT_TRUE(container && page);
    // Waits for both, as the content may show before the document has told its height. More than
    // 600 also rules out the 138 that a short page is given.
    ASSERT_TRUE(rltest::runUntil([&] { return !page->containerView->isHidden() && page->webHeight > 600; },
                                 rltest::kWebEngineWait, "the introduction's height"));
    rltest::drain();
    window->layoutIfNeeded();
    const auto pager = container->scrollView;
    // Were the page taller than the pager, its scroll view would reach its end while the last
    // lines were still below the visible area.
    EXPECT_DOUBLE_EQ(page->view()->frame().height(), pager->bounds().height()) << "the page is the pager's height";
    // A finger drags the overview to its end: the page's last line shows inside the pager.
    auto scroller = page->containerView;
    // Dragged much further than the content goes, then settled, so the scroller rests at its end
    // whatever the exact height.
    scroller->drag(ui::Point(0, -5000));
    scroller->finishDecelerating();
    rltest::drain();
    // The two rectangles belong to different views, so both are converted to window coordinates
    // before they are compared.
    const ui::Rect seen = pager->convertRectToView(pager->bounds(), nullptr);
    const ui::Rect web = page->webView->convertRectToView(page->webView->bounds(), nullptr);
    EXPECT_LE(web.maxY(), seen.maxY() + 0.5) << "the introduction's end is out of reach";
    // With the check above this pins the end from both sides: the document ends at the pager's
    // lower edge, within half a point, leaving no empty space after it.
    EXPECT_GE(web.maxY(), seen.maxY() - 0.5) << "and the overview ends there";
}

// The order within a pair is turned round here: mark, number, words, where the other language has
// mark, words, number. The number therefore sits inside the button's area, between its image and
// its title.
TEST_F(PlaceWebPages, InChineseTheCountersPutTheNumberBeforeTheWords) {
    core::setPreferredLanguages({"zh-Hans"});
    // The language picks the localized strings, while this flag is held by the model; the test
    // sets both so that they agree.
    OstraModel::sharedInstance()->chinese = true;
    auto page = host(city({{"visited_count", 25}, {"wish_to_go_count", 3}}));
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->containerView->isHidden());
    window->layoutIfNeeded();
    const std::pair<std::shared_ptr<ui::Button>, std::shared_ptr<ui::Label>> counters[] = {
        {page->beenButton, page->beenLabel}, {page->wishButton, page->wishLabel}};
    for (const auto& [button, label] : counters) {
        SCOPED_TRACE(label->text());
        // Mark and words are inside the button, the number is a label of its own, so all three are
        // converted to window coordinates.
        const ui::Rect mark = button->imageView()->convertRectToView(button->imageView()->bounds(), nullptr);
        const ui::Rect words = button->titleLabel()->convertRectToView(button->titleLabel()->bounds(), nullptr);
        const ui::Rect number = label->convertRectToView(label->bounds(), nullptr);
        EXPECT_GE(number.x(), mark.maxX()) << "after the mark";
        EXPECT_LE(number.maxX(), words.x()) << "before the words";
        EXPECT_GE(label->frame().width(), label->sizeThatFits({0, 0}).width) << "the number reads whole";
        EXPECT_GE(button->titleLabel()->frame().width(), button->titleLabel()->sizeThatFits({0, 0}).width);
    }
    // No leading space in this form, unlike the " 0" or " 9999" of the other language.
    EXPECT_EQ(page->beenLabel->text(), "25");
    // Language and flag are shared by the whole process, so they are set back for the tests that
    // follow.
    core::setPreferredLanguages({"en"});
    OstraModel::sharedInstance()->chinese = false;
}

// The address depends on what the page was given: a coordinate alone leads to the nearby products,
// a place to its own experience page.
TEST_F(PlaceWebPages, TheExperiencePageShowsAPlaceOrWhatIsNearAPosition) {
    api.on("GET", "/m/nearby/products", Reply::text(introPage(), "text/html; charset=utf-8"));
    api.on("GET", "/m/destination/3/1234/experience/", Reply::text(introPage(), "text/html; charset=utf-8"));
    struct Case {
        const char* what;
        std::function<void(RLPhoneDestinationExperienceViewController&)> give;
        std::string path;
    };
    // Coordinates are written with six decimals, so 35.5 becomes 35.500000. The values chosen are
    // exact in binary, which keeps rounding out of the comparison.
    const Case cases[] = {
        {"a position alone", [](auto& p) { p.setCoord({35.5, 139.25}); }, "/m/nearby/products?lat=35.500000&lng=139.250000"},
        {"a named city", [this](auto& p) { p.setPlace(city()); }, "/m/destination/3/1234/experience/"},
    };
    for (const auto& c : cases) {
        auto page = RLPhoneDestinationExperienceViewController::create();
        // Given before the push, since the address is built from it when the page loads.
        c.give(*page);
        push(page);
        EXPECT_EQ(page->url(), api.url(c.path)) << c.what;
        // Requests are counted by path, so the query is cut off at the question mark. Without one,
        // find returns npos and substr keeps the whole path.
        ASSERT_TRUE(rltest::runUntil([&] { return page->webView && !page->webView->isLoading() && api.requestCount(c.path.substr(0, c.path.find('?'))) > 0; },
                                     rltest::kWebEngineWait, c.what));
        // The web view becomes opaque some time after loading ends, hence a wait of its own.
        ASSERT_TRUE(rltest::runUntil([&] { return page->webView->opaque; }, rltest::kWebEngineWait, "coloured once loaded"));
        pop();
    }
}

}  // namespace
}  // namespace shelltest
