// The in-app browser over the real web engine: pages served by the fixture
// server set the title and bar buttons through their variables, drive the
// app through commands (obeyed only from the service's own main frame),
// raise alerts, ask before leaving, and hand over club and product lists.
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/shell/AppNotifications.h"
#include "app/shell/RLViewControllerRouter.h"
#include "app/shell/RLWebViewController.h"
#include "app/shell/ShellHooks.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLCompositeButton.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Toast.h"
#include "tests/app/shell/FakeScreens.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/LogCapture.h"

namespace shelltest {
namespace {

using fakescreens::FakeScreenBase;
using Reply = rltest::ApiFixture::Reply;

constexpr double kWait = rltest::kWebEngineWait;

std::string html(const std::string& head, const std::string& body = "") {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>function go(u) { location.href = u; }" + head +
           "</script></head><body>" + body + "</body></html>";
}

class Browser : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        fakescreens::registerFakeScreens();
        RLWebViewController::registerClass();
    }
    void page(const std::string& path, const std::string& content, rltest::ApiFixture* server = nullptr) {
        (server ? server : &api)->on("GET", path, Reply::text(content, "text/html; charset=utf-8"));
    }
    // A browser on `url`, pushed, its first load ended.
    std::shared_ptr<RLWebViewController> open(const std::string& url) {
        auto browser = RLWebViewController::initWithDefaultView();
        EXPECT_TRUE(browser->setUrl(url));
        push(browser);
        EXPECT_TRUE(shows(browser, url));
        return browser;
    }
    // The page at `url` has loaded and the browser has heard of it.
    ::testing::AssertionResult shows(const std::shared_ptr<RLWebViewController>& browser, const std::string& url) {
        auto result = rltest::runUntil(
            [&] {
                auto web = browser->webView;
                return web && !web->isLoading() &&
                       web->stringByEvaluatingJavaScriptFromString("document.readyState + ' ' + location.href") ==
                           "complete " + url;
            },
            kWait, "the page " + url);
        rltest::drain();
        return result;
    }
    // Runs `script` in the page and lets what it asked for happen.
    void run(const std::shared_ptr<RLWebViewController>& browser, const std::string& script) {
        size_t before = browser->webView->navigations().size();
        browser->webView->stringByEvaluatingJavaScriptFromString(script);
        ASSERT_TRUE(rltest::runUntil([&] { return browser->webView->navigations().size() > before; }, kWait,
                                     "the page's navigation"));
        rltest::drain();
        rltest::advance(ui::kNavigationTransitionDuration);
    }
    std::shared_ptr<FakeScreenBase> topFake() {
        return std::dynamic_pointer_cast<FakeScreenBase>(nav->topViewController());
    }
    std::string className(const char* registered) {
        auto made = ui::ClassRegistry::shared().make<ui::ViewController>(registered);
        return made ? made->className() : std::string();
    }
    std::vector<int> rightTags(const std::shared_ptr<RLWebViewController>& browser) {
        std::vector<int> tags;
        for (const auto& item : browser->navigationItem()->rightBarButtonItems()) tags.push_back(item->tag);
        return tags;
    }
    std::shared_ptr<ui::AlertView> alert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
    std::string titleLabel(const std::shared_ptr<RLWebViewController>& browser) {
        auto label =
            std::dynamic_pointer_cast<ui::Label>(browser->titleView->viewWithTag(RLWebViewController::kTitleLabelTag));
        return label ? label->text() : std::string();
    }
};

// ---- Variables and chrome ----

TEST_F(Browser, VariablesSetTitleAndBarButtons) {
    page("/first", html("var roamlight_banner_title = 'Summer deals'; var shr_flag = '1'; var cnl_webview = '1';"));
    page("/second", html("var bookmark_flag = 'YES';"));
    auto browser = open(api.url("/first"));
    EXPECT_EQ(browser->ostraTitle(), "Summer deals");
    // Share wins over cancel: the share button only.
    EXPECT_EQ(rightTags(browser), (std::vector<int>{RLWebViewController::kShareItemTag}));
    EXPECT_FALSE(browser->showCancelButton);

    // The drawn screen: the web view fills the width below the bar.
    EXPECT_EQ(browser->webView->frame(), ui::Rect(0, 0, 320, ui::Screen::mainScreen().bounds().height() - 64));
    auto png =
        ui::Application::sharedApplication()->renderScreenToPng((home.root() / "browser_variables.png").string());
    EXPECT_TRUE(png.ok());

    // A page without a title keeps the old one; its buttons replace the old ones.
    browser->webView->loadRequest(ui::WebRequest::requestWithURL(api.url("/second")));
    ASSERT_TRUE(
        rltest::runUntil([&] { return rightTags(browser) == std::vector<int>{RLWebViewController::kFavoritesItemTag}; },
                         kWait, "the second page's buttons"));
    EXPECT_EQ(browser->ostraTitle(), "Summer deals");
}

TEST_F(Browser, CancelOnlyAndNothing) {
    page("/cancel", html("var cnl_webview = 'true';"));
    auto browser = open(api.url("/cancel"));
    auto items = browser->navigationItem()->rightBarButtonItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0]->tag, RLWebViewController::kShareItemTag + 100);  // an item is there
    EXPECT_FALSE(browser->showCancelButton);  // set back once shown
    EXPECT_TRUE(items[0]->customView);

    page("/plain", html(""));
    auto plain = open(api.url("/plain"));
    EXPECT_TRUE(plain->navigationItem()->rightBarButtonItems().empty());
    EXPECT_FALSE(plain->clubDictionary);
    EXPECT_FALSE(plain->productArray);
}

TEST_F(Browser, LoadFinishRereadsTheVariablesAndHidesOverlays) {
    page("/late", html(""));
    auto browser = open(api.url("/late"));
    EXPECT_EQ(browser->ostraTitle(), "");
    OstraProgressHUD::showProgressHUD(browser->webView);
    run(browser, "window.roamlight_banner_title = 'Loaded later'; go('x:load:finish');");
    EXPECT_EQ(browser->ostraTitle(), "Loaded later");
    for (const auto& sub : browser->webView->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<OstraProgressHUD>(sub) && !sub->isHidden());
}

// ---- Commands ----

TEST_F(Browser, JumpCommandsOpenTripsWaypointsAndComments) {
    page("/service", html(""));
    api.on("GET", "/trips/42/waypoints/7/", Reply::json({{"id", 7}, {"trip_id", 42}, {"type", 2}, {"note", "lake"}}));
    auto browser = open(api.url("/service"));

    run(browser, "go('app:jump:trip:42')");
    ASSERT_EQ(topFake() ? topFake()->className() : "", className("OstraTripViewController"));
    EXPECT_EQ(topFake()->number<uint64_t>("tripId"), 42u);
    EXPECT_FALSE(topFake()->has("waypointScrollTo"));
    pop();

    run(browser, "go('app:jump:trip:42:waypoint:7')");
    ASSERT_TRUE(topFake());
    auto waypoint = topFake()->object<OstraWaypoint>("waypointScrollTo");
    ASSERT_TRUE(waypoint);
    EXPECT_EQ(waypoint->remoteId, 7u);
    pop();

    run(browser, "go('app:jump:trip:42:waypoint:7:comment')");
    ASSERT_TRUE(rltest::runUntil(
        [&] { return topFake() && topFake()->className() == className("OstraRootCommentsViewController"); }));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(api.requestCount("/trips/42/waypoints/7/"), 1u);
    EXPECT_EQ(topFake()->object<OstraWaypoint>("waypoint")->remoteId, 7u);
    pop();

    // Not numbers: nothing opens, nothing is asked.
    run(browser, "go('app:jump:trip:0')");
    run(browser, "go('app:jump:trip:42abc:waypoint:7:comment')");
    EXPECT_EQ(nav->topViewController(), browser);
    EXPECT_EQ(api.requestCount("/trips/42abc/waypoints/7/"), 0u);
}

TEST_F(Browser, UnknownAppAddressesAreRefusedAndWebAddressesLoad) {
    page("/service", html(""));
    page("/next", html("var roamlight_banner_title = 'Next';"));
    auto browser = open(api.url("/service"));
    run(browser, "go('app:open:x')");
    const auto& refused = browser->webView->navigations().back();
    EXPECT_EQ(refused.request.url, "app:open:x");
    EXPECT_FALSE(refused.allowed);
    EXPECT_EQ(nav->topViewController(), browser);

    EXPECT_TRUE(browser->webViewShouldStartLoadWithRequest(
        *browser->webView, ui::WebRequest::requestWithURL("https://example.com/a"),
        ui::WebViewNavigationType::LinkClicked, {ui::WebFrame::Main, api.baseUrl()}));
    browser->webView->stringByEvaluatingJavaScriptFromString("go('" + api.url("/next") + "')");
    ASSERT_TRUE(rltest::runUntil([&] { return browser->ostraTitle() == "Next"; }, kWait, "the next page"));
}

TEST_F(Browser, CommandsFromOtherPagesOrInnerFramesDriveNothing) {
    rltest::ApiFixture other;
    std::string body = "<script>addEventListener('message', function (e) { location.href = e.data; });</script>";
    page("/elsewhere", html("", body), &other);
    page("/host", html("", "<iframe id=\"inner\" src=\"" + other.url("/elsewhere") + "\"></iframe>"));
    page("/own", html("", body));
    page("/host-own", html("", "<iframe id=\"inner\" src=\"/own\"></iframe>"));

    // The same page from a second port.
    auto foreign = open(other.url("/elsewhere"));
    run(foreign, "go('app:jump:trip:42')");
    EXPECT_FALSE(foreign->webView->navigations().back().allowed);
    run(foreign, "go('x:load:finish')");
    EXPECT_EQ(nav->topViewController(), foreign);

    // An inner frame of a service page, from elsewhere and from the service itself.
    for (const char* host : {"/host", "/host-own"}) {
        SCOPED_TRACE(host);
        auto browser = open(api.url(host));
        browser->webView->stringByEvaluatingJavaScriptFromString(
            "setTimeout(function () { document.getElementById('inner').contentWindow.postMessage('app:jump:trip:42', "
            "'*'); }, 50);");
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                for (const auto& n : browser->webView->navigations())
                    if (n.request.url == "app:jump:trip:42") return true;
                return false;
            },
            kWait, "the inner frame's command"));
        rltest::drain();
        rltest::advance(ui::kNavigationTransitionDuration);
        EXPECT_EQ(nav->topViewController(), browser);
    }
}

TEST_F(Browser, BookmarkStateAndWebviewCommands) {
    page("/fav", html("var bookmark_flag = '1';"));
    page("/other", html(""));
    auto browser = open(api.url("/fav"));
    ASSERT_TRUE(browser->favoritesButton);
    run(browser, "go('app:bookmark:state:1')");
    EXPECT_TRUE(browser->isFavorite);
    EXPECT_TRUE(browser->favoritesButton->isSelected());
    run(browser, "go('app:bookmark:state:maybe')");
    EXPECT_TRUE(browser->isFavorite);
    run(browser, "go('app:bookmark:state:0')");
    EXPECT_FALSE(browser->favoritesButton->isSelected());

    // Five parts give the address back whole; four put "http://" in front.
    // (Nothing listens on localhost's port 80: the new pages fail at once.)
    run(browser, "go('app:jump:webview:http://localhost/other')");
    auto second = std::dynamic_pointer_cast<RLWebViewController>(nav->topViewController());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->url(), "http://localhost/other");
    run(browser, "go('app:jump:webview:localhost/more')");
    auto third = std::dynamic_pointer_cast<RLWebViewController>(nav->topViewController());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->url(), "http://localhost/more");
}

TEST_F(Browser, SafariOpensOnlyWebAddressesOutside) {
    page("/service", html(""));
    auto browser = open(api.url("/service"));
    auto app = ui::Application::sharedApplication();
    size_t before = app->openedURLs().size();
    run(browser, "go('safari:https://example.com:8443/a')");
    ASSERT_EQ(app->openedURLs().size(), before + 1);
    EXPECT_EQ(app->openedURLs().back(), "https://example.com:8443/a");
    run(browser, "go('safari:javascript:alert(1)')");
    EXPECT_EQ(app->openedURLs().size(), before + 1);
}

// ---- Page alerts ----

class PageAlert : public Browser {
protected:
    void SetUp() override {
        Browser::SetUp();
        page("/alert", html("var answers = []; function done(v) { answers.push(String(v)); }"));
        browser = open(api.url("/alert"));
    }
    void raise(const Json& json) {
        std::string text = core::toCompactJson(json);
        run(browser, "go('app:alert:' + encodeURIComponent(" + core::toCompactJson(Json(text)) + "))");
    }
    std::string answers() { return browser->webView->stringByEvaluatingJavaScriptFromString("answers.join(',')"); }
    std::shared_ptr<RLWebViewController> browser;
};

TEST_F(PageAlert, EmptyCancelGivesOneButtonAndConfirmCallsBack) {
    raise({{"en",
            {{"title", "Order"},
             {"message", "Paid?"},
             {"cancel", ""},
             {"confirm", "Yes"},
             {"callback_method", "done"}}}});
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->numberOfButtons(), 1);
    EXPECT_EQ(shown->title, "Order");
    EXPECT_EQ(shown->message, "Paid?");
    ASSERT_TRUE(shown->tapButtonWithTitle("Yes"));
    rltest::drain();
    EXPECT_EQ(answers(), "true");
}

TEST_F(PageAlert, CancelCallsBackFalseAndEnglishFallsBackToChinese) {
    raise({{"zhcn",
            {{"title", "订单"},
             {"message", "付款？"},
             {"cancel", "No"},
             {"confirm", "Yes"},
             {"callback_method", "done"}}}});
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->numberOfButtons(), 2);
    // The block it chose gives the texts.
    EXPECT_EQ(shown->title, "订单");
    ASSERT_TRUE(shown->tapButtonWithTitle("No"));
    rltest::drain();
    EXPECT_EQ(answers(), "false");
}

TEST_F(PageAlert, UnsafeCallbacksAndBadJsonRunNothing) {
    auto app = ui::Application::sharedApplication();
    size_t opened = app->openedURLs().size();
    raise({{"en",
            {{"cancel", ""},
             {"confirm", "Go"},
             {"callback_method", "done(1);done"},
             {"callback_url", "javascript:done(2)"}}}});
    auto shown = alert();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->tapButtonWithTitle("Go"));
    rltest::drain();
    EXPECT_EQ(answers(), "");
    EXPECT_EQ(app->openedURLs().size(), opened);

    run(browser, "go('app:alert:%7Bnot json')");
    run(browser, "go('app:alert:%5B1%2C2%5D')");
    EXPECT_FALSE(alert());
    EXPECT_EQ(nav->topViewController(), browser);
}

TEST_F(PageAlert, ConfirmOpensAWebCallbackOutside) {
    auto app = ui::Application::sharedApplication();
    size_t opened = app->openedURLs().size();
    raise({{"en", {{"confirm", "Go"}, {"callback_url", "https://example.com/paid"}}}});
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapButtonWithTitle("Go"));
    rltest::drain();
    ASSERT_EQ(app->openedURLs().size(), opened + 1);
    EXPECT_EQ(app->openedURLs().back(), "https://example.com/paid");
}

// ---- Leaving ----

TEST_F(Browser, BackAsksThePageFirst) {
    page("/ask", html("function roamlight_back(lang) { return lang == 'en' ? 'Leave the order?' : '离开？'; }"));
    auto browser = open(api.url("/ask"));
    browser->vBack();
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, "Leave the order?");
    EXPECT_EQ(nav->topViewController(), browser);
    // Cancel stays; confirm on the first page leaves.
    ASSERT_TRUE(shown->tapButtonWithTitle(core::localized("CANCEL")));
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), browser);
    browser->vBack();
    ASSERT_TRUE(alert()->tapButtonWithTitle(core::localized("CONFIRM")));
    rltest::drain();
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Browser, BackGoesThroughHistoryUnlessDisabled) {
    page("/a", html(""));
    page("/b", html(""));
    page("/c", html("var disable_back = 'true';"));
    auto browser = open(api.url("/a"));
    run(browser, "go('" + api.url("/b") + "')");
    ASSERT_TRUE(shows(browser, api.url("/b")));
    browser->vBack();
    ASSERT_TRUE(shows(browser, api.url("/a")));
    EXPECT_EQ(nav->topViewController(), browser);

    run(browser, "go('" + api.url("/c") + "')");
    ASSERT_TRUE(rltest::runUntil([&] { return browser->popupASAP; }, kWait, "the page that disables back"));
    browser->vBack();
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Browser, PresentedIsDismissedAndBackActionRunsOnce) {
    page("/p", html(""));
    auto browser = RLWebViewController::initWithDefaultView();
    ASSERT_TRUE(browser->setUrl(api.url("/p")));
    auto modal = RLNavigationController::create(browser);
    root->presentViewController(modal, false);
    rltest::drain();
    ASSERT_TRUE(shows(browser, api.url("/p")));

    int actions = 0;
    browser->backAction = [&] { ++actions; };
    browser->vBack();
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(root->presentedViewController(), modal);
    browser->vBack();
    rltest::advance(1);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(root->presentedViewController());

    // Pushed: popped.
    auto pushed = open(api.url("/p"));
    pushed->popupOrDissmiss();
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

// ---- Sharing's answer, sign-in ----

TEST_F(Browser, ShareResultsReachABrowserThatWasCovered) {
    page("/share", html("var results = []; function shareResultCallback(a, b) { results.push(a + '/' + b); }"));
    auto browser = open(api.url("/share"));
    push(std::make_shared<SampleNewerScreen>());
    pop();
    auto response = std::make_shared<outside::SendMessageToWXResp>();
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_SHARE_RESULT, response);
    response = std::make_shared<outside::SendMessageToWXResp>();
    response->errCode = outside::WXErrCodeUserCancel;
    browser->shareType = 4;
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_SHARE_RESULT, response);
    EXPECT_EQ(browser->webView->stringByEvaluatingJavaScriptFromString("results.join(',')"), "1/1,0/0");
}

// ---- Pickers in the page ----

TEST_F(Browser, ClubListBecomesATappableTitle) {
    Json clubs = {{"current", {{"label", "Hiking"}, {"place", "Nowhere"}}},
                  {"history",
                   {{{"label", "Beijing"},
                     {"activities", {{{"label", "Hiking"}, {"title", "Great Wall"}, {"link", api.url("/club/1")}}}}},
                    {{"label", "Hangzhou"},
                     {"activities", {{{"label", "Tea"}, {"title", "Longjing"}, {"link", api.url("/club/2")}}}}}}}};
    page("/clubs", html("var rlAppSchema = { getClubActivityList: function () { return " +
                        core::toCompactJson(Json(core::toCompactJson(clubs))) + "; } };"));
    page("/club/1", html("var roamlight_banner_title = 'Club one';"));
    auto browser = open(api.url("/clubs"));
    ASSERT_TRUE(browser->clubDictionary);
    EXPECT_EQ(browser->navigationItem()->titleView(), browser->titleView);
    EXPECT_EQ(titleLabel(browser), "Hiking");
    // A placeholder keeps the title centred.
    ASSERT_EQ(browser->navigationItem()->rightBarButtonItems().size(), 1u);
    EXPECT_FALSE(browser->navigationItem()->rightBarButtonItem()->enabled);

    browser->onTapTitle();
    auto dialog = std::dynamic_pointer_cast<RLClubSelectionDialog>(browser->currentDialog);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(browser->titleView->isSelected());
    EXPECT_EQ(dialog->placeIndexSelected, 0);  // the current place matches none: the first
    dialog->didSelectRowAtIndexPath(*dialog->clubTable, ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(titleLabel(browser), "BeijingHiking");
    ASSERT_TRUE(shows(browser, api.url("/club/1")));
    rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
    EXPECT_FALSE(browser->titleView->isSelected());
}

TEST_F(Browser, ProductListAndBadListsKeepAPlainTitle) {
    Json products = {{{"title", "3 days"}, {"is_current", false}, {"return_value", api.url("/p3")}},
                     {{"title", "5 days"}, {"is_current", true}, {"return_value", api.url("/p5")}}};
    page("/products", html("var roamlight_banner_title = 'Tours'; var _roamlight_header_list = " +
                           core::toCompactJson(Json(core::toCompactJson(products))) + ";"));
    page("/p3", html(""));
    auto browser = open(api.url("/products"));
    ASSERT_TRUE(browser->productArray);
    EXPECT_EQ(titleLabel(browser), "5 days");
    browser->onTapTitle();
    auto dialog = std::dynamic_pointer_cast<RLTravelProductSelectionDialog>(browser->currentDialog);
    ASSERT_TRUE(dialog);
    dialog->didSelectRowAtIndexPath(*dialog->table, ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(shows(browser, api.url("/p3")));

    page("/bad", html("var roamlight_banner_title = 'Plain'; var _roamlight_header_list = '[{broken';"
                      "var rlAppSchema = { getClubActivityList: function () { return '[1,2]'; } };"));
    auto bad = open(api.url("/bad"));
    EXPECT_FALSE(bad->clubDictionary);
    EXPECT_FALSE(bad->productArray);
    EXPECT_NE(bad->navigationItem()->titleView(), bad->titleView);
    EXPECT_EQ(bad->ostraTitle(), "Plain");
    bad->onTapTitle();
    EXPECT_FALSE(bad->currentDialog);
}

// ---- Commands that reach the server or other services ----

TEST_F(Browser, FollowPostsAndTellsThePage) {
    page("/people",
         html("var relations = []; function changeFriendshipCallback(kind, r) { relations.push(kind + ':' + r); }"));
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    auto browser = open(api.url("/people"));
    run(browser, "go('app:follow:77')");
    ASSERT_TRUE(rltest::runUntil(
        [&] { return browser->webView->stringByEvaluatingJavaScriptFromString("relations.join(',')") == "1:2"; }, kWait,
        "the page to hear of the follow"));
    auto sent = api.requestsTo("/accounts/followings/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("user_id"), "77");

    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "no"}}, 500));
    run(browser, "go('app:follow:78')");
    ASSERT_TRUE(rltest::runUntil(
        [&] { return browser->webView->stringByEvaluatingJavaScriptFromString("relations.join(',')") == "1:2,1:1"; },
        kWait, "the page to hear of the failed follow"));
    // Not a user id: nothing is sent.
    run(browser, "go('app:follow:0')");
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 2u);
}

TEST_F(Browser, PlaceJumpsOpenThePageOfTheirSection) {
    page("/places", html(""));
    api.on("GET", "/destination/places/12/",
           Reply::json(
               {{"id", 12}, {"type", 3}, {"name", "Hangzhou"}, {"tools", {{{"type", 5}, {"url", api.url("/exp")}}}}}));
    api.on("GET", "/destination/pois/8/", Reply::json({{"id", 8}, {"type", 5}, {"name", "Lingyin Temple"}}));
    page("/exp", html(""));
    auto browser = open(api.url("/places"));

    run(browser, "go('app:jump:place:destination/places/12/:overview')");
    ASSERT_TRUE(rltest::runUntil([&] { return topFake() != nullptr; }, kWait, "the place page"));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(topFake()->className(), className("RLDestinationPlaceViewController"));
    auto place = topFake()->object<OstraPlace>("data");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, "Hangzhou");
    pop();

    // The experience section: the browser on the place's tool address.
    run(browser, "go('app:jump:place:destination/places/12/:experience')");
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() != browser; }, kWait, "the experience page"));
    rltest::advance(ui::kNavigationTransitionDuration);
    auto experience = std::dynamic_pointer_cast<RLWebViewController>(nav->topViewController());
    ASSERT_TRUE(experience);
    EXPECT_EQ(experience->url(), api.url("/exp"));
    ASSERT_TRUE(shows(experience, api.url("/exp")));
    pop();

    // A section without a screen: the place is asked for, nothing opens.
    size_t asked = api.requestCount();
    run(browser, "go('app:jump:place:destination/pois/8/:trips')");
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/destination/pois/8/") == 1; }, kWait));
    rltest::drain();
    // Paths that leave the API's folder or host are refused before anything
    // is sent. (A path without "://", such as "http//elsewhere/x", is an API
    // path like any other and is asked for.) The command splits at colons, so
    // a whole address only comes through a direct call.
    rltest::LogCapture log(core::LogLevel::kWarning);
    run(browser, "go('app:jump:place:..%2F..%2Fsecret:overview')");
    browser->jumpToDestinationViewName("overview", "http://elsewhere/x");
    rltest::drain();
    size_t refused = 0;
    for (const auto& record : log.records())
        if (record.message.find("not a place path") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 2u);
    EXPECT_EQ(nav->topViewController(), browser);
    EXPECT_EQ(api.requestCount(), asked + 1);
}

TEST_F(Browser, LoginAsksAndReloadsOnceSignedIn) {
    page("/orders", html("var loads = (window.name = String(Number(window.name || 0) + 1));"));
    auto browser = open(api.url("/orders"));
    run(browser, "go('app:login')");
    EXPECT_TRUE(browser->checkIfUserLogin);
    auto login = std::dynamic_pointer_cast<FakeScreenBase>(browser->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->className(), className("OstraUserLoginController"));
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 5;
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    login->dismissViewControllerAnimated(false);
    rltest::drain();
    EXPECT_FALSE(browser->checkIfUserLogin);
    ASSERT_TRUE(
        rltest::runUntil([&] { return browser->webView->stringByEvaluatingJavaScriptFromString("window.name") == "2"; },
                         kWait, "the page to load again"));
}

TEST_F(Browser, ToastsAndPayments) {
    page("/pay", html(""));
    auto browser = open(api.url("/pay"));
    run(browser, "go('app:notification:CONFIRM')");
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("CONFIRM"));

    std::vector<std::pair<std::string, std::string>> orders;
    std::function<void()> paid;
    ShellHooks::shared().beginTransaction = [&](const std::string& order, const std::string& method,
                                                std::function<void()> ok, std::function<void()>) {
        orders.emplace_back(order, method);
        paid = ok;
    };
    run(browser, "go('app:transaction:wxpay:A100')");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0], (std::pair<std::string, std::string>{"A100", "wxpay"}));
    EXPECT_TRUE(browser->navigationItem()->rightBarButtonItems().empty());
    paid();
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItems().size(), 1u);
    EXPECT_TRUE(browser->showCancelButton);
}

// ---- A travel product to WeChat ----

class ProductShare : public Browser {
protected:
    void SetUp() override {
        Browser::SetUp();
        outside::WeChatApp::setInstalled(true);
        outside::WeChatApp::setApiSupported(true);
        // As the launch registers the app with WeChat.
        ASSERT_TRUE(outside::WXApi::registerApp("wxroamlighttest"));
        auto png = gfx::Image::fromColor(gfx::RGBA{0.8, 0.15, 0.15, 1}, 160, 120).pngData();
        ASSERT_TRUE(png.ok());
        api.on("GET", "/thumb.png", Reply::text(std::string(png.value().begin(), png.value().end()), "image/png"));
        api.on("GET", "/gone.png", Reply::withStatus(404));
    }
    // A page whose product has a description of `length` characters.
    std::shared_ptr<RLWebViewController> productPage(size_t length, const std::string& image) {
        Json product = {{"title", "Five days by the lakes"},
                        {"content", std::string(length, 'x')},
                        {"image_url", image},
                        {"product_url", "http://www.roamlight.com/pages/tours/?days=5"}};
        page("/product", html("var rlProduct = " + core::toCompactJson(Json(core::toCompactJson(product))) +
                              "; function makeProduct() { return rlProduct; }"));
        return open(api.url("/product"));
    }
    size_t sent() { return outside::WeChatApp::sentMessages().size(); }
};

TEST_F(ProductShare, DescriptionIsCutAndThePictureGoesAlong) {
    auto browser = productPage(1024, api.url("/thumb.png"));
    run(browser, "go('app:share_product_via_weixin:rlProduct')");
    ASSERT_TRUE(rltest::runUntil([&] { return sent() == 1; }, kWait, "the message"));
    auto message = outside::WeChatApp::sentMessages().back();
    EXPECT_EQ(message.message.description.size(), 1024u);
    EXPECT_EQ(message.scene, outside::WXSceneSession);
    EXPECT_FALSE(message.bText);
    ASSERT_TRUE(message.message.mediaObject);
    EXPECT_EQ(message.message.mediaObject->webpageUrl, "http://www.roamlight.com/pages/tours/?days=5");
    auto thumb = gfx::Image::decode(message.message.thumbData);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb.value().pixelWidth(), 80);
    EXPECT_EQ(thumb.value().pixelHeight(), 80);
    auto events = outside::Analytics::events("分享旅行产品");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "微信好友");

    auto longer = productPage(1025, api.url("/gone.png"));
    run(longer, "go('app:share_product_via_weixin:rlProduct')");
    ASSERT_TRUE(rltest::runUntil([&] { return sent() == 2; }, kWait, "the second message"));
    message = outside::WeChatApp::sentMessages().back();
    EXPECT_EQ(message.message.description.size(), 1023u);
    // The picture could not be fetched: the share goes without it.
    EXPECT_TRUE(message.message.thumbData.empty());
}

TEST_F(ProductShare, CallsAndMissingWeChatSendNothing) {
    auto browser = productPage(10, "");
    run(browser, "go('app:share_product_via_weixin:makeProduct()')");
    run(browser, "go('app:share_product_via_weixin:noSuchProduct')");
    rltest::drain();
    EXPECT_EQ(sent(), 0u);

    outside::WeChatApp::setInstalled(false);
    run(browser, "go('app:share_product_via_weixin:rlProduct')");
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, core::localized("NO_WEIXIN_INSTALLED"));
    EXPECT_EQ(sent(), 0u);
}

// ---- Share sheet, find friends, home, scrolling ----

class RecordingShareSheet : public SampleNewerScreen, public RLWebPageShareSheet {
public:
    static inline std::vector<Json> pages;
    static inline int shown = 0;
    void setSharedWebPage(const Json& page) override { pages.push_back(page); }
    void showInViewController(const std::shared_ptr<ui::ViewController>& host) override { shown += host ? 1 : 0; }
};

TEST_F(Browser, ShareHandsThePageToTheShareSheet) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        ui::ClassRegistry::shared().registerClass<RecordingShareSheet, ui::ViewController>(
            RLWebViewController::kShareSheetClass);
        ui::ClassRegistry::shared().registerClass<fakescreens::FakeScreen<43>, RLViewController>(
            "RLUserAddViewController");
    }
    RecordingShareSheet::pages.clear();
    page("/share", html("var roamlight_banner_title = 'Lakes'; var shr_flag = '1'; var shr_text = 'Come along';"
                        "var shr_title = 'QQ lakes'; var shr_wechat_title_circle = 'Moments lakes';"));
    auto browser = open(api.url("/share"));
    auto item = browser->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item && item->customView);
    ui::sim::tap(item->customView);
    ASSERT_EQ(RecordingShareSheet::pages.size(), 1u);
    const Json& shared = RecordingShareSheet::pages[0];
    EXPECT_EQ(shared["share_title"], "Lakes");
    EXPECT_EQ(shared["share_url"], api.url("/share"));
    EXPECT_EQ(shared["share_sns_text"], "Come along");
    EXPECT_EQ(shared["share_sns_data"]["qq_title"], "QQ lakes");
    EXPECT_EQ(shared["wx_timeline_title"], "Moments lakes");
    EXPECT_FALSE(shared.contains("wx_image"));  // absent values leave their keys out
    EXPECT_EQ(RecordingShareSheet::shown, 1);

    // "shr_url" replaces the page's own address; the page's share command does the same.
    browser->webView->stringByEvaluatingJavaScriptFromString("window.shr_url = 'http://www.roamlight.com/s/1';");
    run(browser, "go('x:load:finish')");
    run(browser, "go('app:share')");
    ASSERT_EQ(RecordingShareSheet::pages.size(), 2u);
    EXPECT_EQ(RecordingShareSheet::pages[1]["share_url"], "http://www.roamlight.com/s/1");

    run(browser, "go('app:jump:adduser')");
    ASSERT_TRUE(topFake());
    EXPECT_EQ(topFake()->className(), className("RLUserAddViewController"));
    EXPECT_EQ(topFake()->number<bool>("showWeixinActionSheet"), true);
}

TEST_F(Browser, HomeDismissesAPresentedBrowser) {
    page("/home", html("var cnl_webview = '1';"));
    auto browser = RLWebViewController::initWithDefaultView();
    ASSERT_TRUE(browser->setUrl(api.url("/home")));
    auto modal = RLNavigationController::create(browser);
    root->presentViewController(modal, false);
    rltest::drain();
    ASSERT_TRUE(shows(browser, api.url("/home")));
    int homes = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_BACK_FROM_HOME_BUTTON, nullptr, [&](const core::Notification&) { ++homes; });
    browser->vHome();
    rltest::advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(homes, 1);
    auto events = outside::Analytics::events("返回主页面");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().parameters["current_view_controller"], RLWebViewController::kClassName);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(Browser, ScrollsToTheEndWhenAsked) {
    page("/long", html("", "<div style=\"height:3000px\">long</div><p>end</p>"));
    auto browser = open(api.url("/long"));
    browser->scrollsToBottom = true;
    browser->loadData();
    rltest::advance(1);
    auto scroll = browser->webView->scrollView();
    EXPECT_FALSE(browser->scrollsToBottom);
    EXPECT_GT(scroll->contentOffset().y, 2000);
}

// ---- Opened from a push ----

TEST_F(Browser, PushWithAWebAddressOpensIt) {
    page("/campaign", html("var roamlight_banner_title = 'Sale';"));
    std::string campaign = api.url("/campaign");
    ui::Application::sharedApplication()->resignActive();
    RLViewControllerRouter::applicationHandleNotification(nullptr,
                                                          {{"html_url", campaign}, {"aps", {{"alert", "sale"}}}});
    rltest::drain();
    rltest::advance(ui::kNavigationTransitionDuration);
    auto browser = std::dynamic_pointer_cast<RLWebViewController>(nav->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->url(), campaign);
    ASSERT_TRUE(shows(browser, campaign));
    EXPECT_EQ(browser->ostraTitle(), "Sale");
    auto events = outside::Analytics::events(RLViewControllerRouter::kPushEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "html_url");
    EXPECT_EQ(events[0].parameters, (Json{{"html_url", "html_url_iphone:" + campaign + " 具体信息:sale"}}));
}

// ---- Addresses of the service ----

TEST(BrowserAddresses, ServiceAddressesBecomeOwnLinks) {
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://www.roamlight.com/trips/123", "roamlight://browsetrip/?tripid=123"},
        {"http://www.roamlight.com/trips/123/", "roamlight://browsetrip/?tripid=123"},
        {"http://www.roamlight.com/u/5", "roamlight://userinfo/?userid=5"},
        {"http://www.roamlight.com/scenic/3/77", "roamlight://destination/?name=&type=3&id=77"},
        // Whole components and ids only.
        {"http://www.roamlight.com/uploads/5", "http://www.roamlight.com/uploads/5"},
        {"http://www.roamlight.com/user/5", "http://www.roamlight.com/user/5"},
        {"http://www.roamlight.com/trips/", "http://www.roamlight.com/trips/"},
        {"http://www.roamlight.com/trips/abc", "http://www.roamlight.com/trips/abc"},
        {"http://www.roamlight.com/scenic/3", "http://www.roamlight.com/scenic/3"},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) EXPECT_EQ(RLWebViewController::toNativeURL(c.url), c.expected) << c.url;
}

TEST(BrowserAddresses, PlainScriptNames) {
    for (const char* ok : {"done", "rlApp.done", "_a1.$b", "a.b.c"})
        EXPECT_TRUE(RLWebViewController::isPlainScriptName(ok)) << ok;
    for (const char* bad : {"", "done()", "a;b", "1a", "a..b", ".a", "a.", "a b", "done(1);done", "a['b']"})
        EXPECT_FALSE(RLWebViewController::isPlainScriptName(bad)) << bad;
}

TEST(BrowserAddresses, SectionNamesGivePageTypes) {
    struct Case {
        const char* view;
        int type;
    } cases[] = {{"overview", 1}, {"experience", 5}, {"photos", 1001}, {"places", 2}, {"trips", 3},
                 {"tips", 1002},  {"offlinemap", 6}, {"feed", 0},      {"poi", 1003}, {"Overview", 0}};
    for (const auto& c : cases) EXPECT_EQ(RLWebViewController::pageTypeForViewName(c.view), c.type) << c.view;
}

}  // namespace
}  // namespace shelltest
