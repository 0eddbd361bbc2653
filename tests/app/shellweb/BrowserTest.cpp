// The in-app browser over the real web engine: pages served by the fixture
// server set the title and bar buttons through their variables, drive the
// app through commands (obeyed only from the service's own main frame),
// raise alerts and ask before leaving; a push opens the browser, and the
// service's addresses become the app's own links.
#include "app/model/OstraWaypoint.h"
#include "app/shell/RLViewControllerRouter.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Button.h"
#include "tests/app/shellweb/BrowserTestSupport.h"

namespace shelltest {
namespace {

using namespace browsertest;

// ---- Variables and chrome ----

TEST_F(Browser, VariablesSetTitleAndBarButtons) {
    // The script variables are what the browser reads from a page. Here a title comes with the
    // share and cancel flags both on, while the second page has a bookmark flag and no title. The
    // flags are spelled '1', 'YES' and 'true' in different tests, and each spelling has to count
    // as on.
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
    // The wait is on the buttons because the title is expected to stay as it was, so it could not
    // show that the second page has arrived.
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

    // A page that sets no variables must leave the bar empty and the page-supplied objects unset.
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
    // A HUD is put over the web view first, so that the loop below has something to find if the
    // command fails to clear it.
    OstraProgressHUD::showProgressHUD(browser->webView);
    // The title is assigned after the page has already loaded and been read as empty, so it can
    // reach the bar only if the command makes the browser read the variables again.
    run(browser, "window.roamlight_banner_title = 'Loaded later'; go('x:load:finish');");
    EXPECT_EQ(browser->ostraTitle(), "Loaded later");
    // The overlay may be taken out of the view tree or merely hidden; either passes. Subviews of
    // other types give a null cast and are skipped.
    for (const auto& sub : browser->webView->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<OstraProgressHUD>(sub) && !sub->isHidden());
}

// ---- Commands ----

TEST_F(Browser, JumpCommandsOpenTripsWaypointsAndComments) {
    page("/service", html(""));
    api.on("GET", "/trips/42/waypoints/7/", Reply::json({{"id", 7}, {"trip_id", 42}, {"type", 2}, {"note", "lake"}}));
    auto browser = open(api.url("/service"));

    run(browser, "go('app:jump:trip:42')");
    // topFake() can be null when no such screen is on top; the empty name then makes the assertion
    // fail instead of dereferencing null.
    ASSERT_EQ(topFake() ? topFake()->className() : "", className("OstraTripViewController"));
    EXPECT_EQ(topFake()->number<uint64_t>("tripId"), 42u);
    // The plain trip form must leave the key out altogether, since its presence is what asks the
    // trip screen to scroll.
    EXPECT_FALSE(topFake()->has("waypointScrollTo"));
    pop();

    run(browser, "go('app:jump:trip:42:waypoint:7')");
    ASSERT_TRUE(topFake());
    auto waypoint = topFake()->object<OstraWaypoint>("waypointScrollTo");
    ASSERT_TRUE(waypoint);
    EXPECT_EQ(waypoint->remoteId, 7u);
    pop();

    run(browser, "go('app:jump:trip:42:waypoint:7:comment')");
    // The comments screen is waited for, unlike the two jumps above, which are checked as soon as
    // the command has run.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return topFake() && topFake()->className() == className("OstraRootCommentsViewController"); }));
    // The push is given its whole transition time before the pop below starts another one.
    rltest::advance(ui::kNavigationTransitionDuration);
    // The count runs over the whole test, so the waypoint jump above and this comment jump made
    // one request between them.
    EXPECT_EQ(api.requestCount("/trips/42/waypoints/7/"), 1u);
    EXPECT_EQ(topFake()->object<OstraWaypoint>("waypoint")->remoteId, 7u);
    pop();

    // Not numbers: nothing opens, nothing is asked.
    run(browser, "go('app:jump:trip:0')");
    // "42abc" begins with a valid number, so a parser that stops at the first other character
    // would read it as trip 42. The whole part has to be digits. Zero, in the line above, is a
    // number but not a usable id.
    run(browser, "go('app:jump:trip:42abc:waypoint:7:comment')");
    EXPECT_EQ(nav->topViewController(), browser);
    // The unchanged top screen alone would not show a request sent for the bad id, so the
    // fixture's count is checked as well.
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

    // The decision method is called directly, so the answer for an outside address is tested
    // without the web view loading it. The last argument says the request comes from the main
    // frame of a service page.
    EXPECT_TRUE(browser->webViewShouldStartLoadWithRequest(
        *browser->webView, ui::WebRequest::requestWithURL("https://example.com/a"),
        ui::WebViewNavigationType::LinkClicked, {ui::WebFrame::Main, api.baseUrl()}));
    browser->webView->stringByEvaluatingJavaScriptFromString("go('" + api.url("/next") + "')");
    ASSERT_TRUE(rltest::runUntil([&] { return browser->ostraTitle() == "Next"; }, kWait, "the next page"));
}

// A link of the page that could not be loaded: the note stands under the
// screen's own title, none of the page before (its title, its share
// button), and its Retry asks for that link's address again, not for the
// page the link was on.
TEST_F(Browser, RetryAfterAFailedLinkLoadsTheAddressThatFailed) {
    page("/start", html("var roamlight_banner_title = 'Summer deals'; var shr_flag = '1';",
                        "<a href=\"/next?from=start\">Next</a>"));
    // The first answer is not valid HTTP, so the link's load fails; the second one serves the
    // retry. The link carries a query, "?from=start", so the later check also shows that the retry
    // keeps the full address and not just the path.
    api.onSequence("GET", "/next", {Reply::raw("this is no answer\r\n\r\n"),
                                    Reply::text(html("", "<p>Arrived</p>"), "text/html; charset=utf-8")});
    auto browser = open(api.url("/start"));
    ASSERT_EQ(browser->ostraTitle(), "Summer deals");
    ASSERT_EQ(browser->webView->clickElementWithText("Next"), ui::WebView::Clicked::Link);
    ASSERT_TRUE(rltest::runUntil([&] { return browser->loadFailed(); }, kWait, "the link's failed load"));
    rltest::drain();
    // The note is kept in a local variable so that its superview can still be checked after the
    // retry has taken it off the screen.
    auto note = browser->loadFailureView;
    ASSERT_TRUE(note && note->superview());
    EXPECT_EQ(browser->ostraTitle(), core::localized("PAGE_NOT_LOADED_TITLE")) << "the page before's title";
    EXPECT_TRUE(rightTags(browser).empty()) << "the page before's share button";
    // The count is taken just before the retry; any rise after it would mean that Retry reloaded
    // the page holding the link.
    const size_t pageAsked = api.requestCount("/start");
    ASSERT_TRUE(ui::sim::tap(note->retryButton)) << "the retry takes the finger";
    ASSERT_TRUE(shows(browser, api.url("/next?from=start")));
    EXPECT_EQ(api.requestCount("/start"), pageAsked) << "the page before was asked for again";
    // One request is the failed load and the other is the retry.
    EXPECT_EQ(api.requestCount("/next"), 2u);
    EXPECT_EQ(browser->webView->stringByEvaluatingJavaScriptFromString("document.body.textContent"), "Arrived");
    EXPECT_FALSE(browser->loadFailed());
    EXPECT_FALSE(note->superview()) << "the note goes with the page";
}

TEST_F(Browser, CommandsFromOtherPagesOrInnerFramesDriveNothing) {
    // A second fixture serves from another port. The port is part of an origin, so its pages do
    // not count as the service's own even though the host is the same.
    rltest::ApiFixture other;
    // This page turns any message it receives into a navigation of its own frame. That lets the
    // test choose the command while the navigation still starts inside the inner frame.
    std::string body = "<script>addEventListener('message', function (e) { location.href = e.data; });</script>";
    page("/elsewhere", html("", body), &other);
    page("/host", html("", "<iframe id=\"inner\" src=\"" + other.url("/elsewhere") + "\"></iframe>"));
    page("/own", html("", body));
    // The relative src gives the inner page the service's own origin, so here the frame is the
    // sole reason to refuse the command.
    page("/host-own", html("", "<iframe id=\"inner\" src=\"/own\"></iframe>"));

    // The same page from a second port.
    auto foreign = open(other.url("/elsewhere"));
    // This is the opposite case to the frames below: the command comes from a main frame, but of a
    // page from the wrong origin.
    run(foreign, "go('app:jump:trip:42')");
    EXPECT_FALSE(foreign->webView->navigations().back().allowed);
    run(foreign, "go('x:load:finish')");
    EXPECT_EQ(nav->topViewController(), foreign);

    // An inner frame of a service page, from elsewhere and from the service itself.
    for (const char* host : {"/host", "/host-own"}) {
        SCOPED_TRACE(host);
        auto browser = open(api.url(host));
        // The target origin '*' lets the same script reach both inner pages, whose origins differ.
        browser->webView->stringByEvaluatingJavaScriptFromString(
            "setTimeout(function () { document.getElementById('inner').contentWindow.postMessage('app:jump:trip:42', "
            "'*'); }, 50);");
        // The test waits until the navigation is on record, allowed or not. Without this, the
        // check on the top screen could pass simply because the command had not arrived yet.
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                for (const auto& n : browser->webView->navigations())
                    if (n.request.url == "app:jump:trip:42") return true;
                return false;
            },
            kWait, "the inner frame's command"));
        // Pending work and a full transition are run through, so a screen opened by mistake would
        // be on top by the time of the check.
        rltest::drain();
        rltest::advance(ui::kNavigationTransitionDuration);
        EXPECT_EQ(nav->topViewController(), browser);
    }
}

TEST_F(Browser, APageWhoseInnerFrameIsAnAppAddressLoadsAndTheFrameDrivesNothing) {
    // The second case hides the app address behind a 302: the frame's src is an ordinary path, and
    // the command appears only when the redirect is followed. Trip 43 instead of 42 keeps the two
    // cases' commands apart.
    Reply hop = Reply::withStatus(302);
    hop.headers = {{"Location", "app:jump:trip:43"}};
    api.on("GET", "/hop", hop);
    struct Case {
        const char* name;
        std::string path, frame, command;
    };
    const Case cases[] = {
        {"directly", "/framed", "app:jump:trip:42", "app:jump:trip:42"},
        {"by a redirect", "/framed-hop", "/hop", "app:jump:trip:43"},
    };
    // The spinner is one shared view that is moved between screens, so its superview tells whether
    // this browser is still showing it.
    auto spinner = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page(c.path, html("", "<p>Around a frame</p><iframe src=\"" + c.frame + "\"></iframe>"));
        // The page finishes loading, on the engine's own time, without a time-out.
        auto browser = open(api.url(c.path));
        // The first matching navigation decides the result. If it was recorded as allowed, the
        // condition stays false and the wait runs out, so a pass means the command was seen and
        // refused.
        ASSERT_TRUE(rltest::runUntil(
            [&] {
                for (const auto& n : browser->webView->navigations())
                    if (n.request.url == c.command) return !n.allowed;
                return false;
            },
            kWait, "the frame's command, refused"));
        rltest::drain();
        rltest::advance(ui::kNavigationTransitionDuration);
        EXPECT_EQ(nav->topViewController(), browser) << "an inner frame's command opens nothing";
        EXPECT_NE(spinner->superview(), browser->view()) << "the spinner stopped";
        EXPECT_FALSE(browser->webView->isLoading());
        // The browser is popped so that the second case starts from the same navigation stack as
        // the first.
        pop();
    }
}

TEST_F(Browser, BookmarkStateAndWebviewCommands) {
    page("/fav", html("var bookmark_flag = '1';"));
    page("/other", html(""));
    auto browser = open(api.url("/fav"));
    ASSERT_TRUE(browser->favoritesButton);
    // State 1 selects the button and 0 clears it. "maybe" is sent while the state is on, so
    // reading an unknown value as off would show.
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
    // Split at its colons, the command gives app, jump, webview, http and //localhost/other: five
    // parts. The last two have to be joined with the colon again to restore the address.
    EXPECT_EQ(second->url(), "http://localhost/other");
    // Here the parts are app, jump, webview and localhost/more: four, so the scheme is added. The
    // command is sent from the first browser, although the second one now covers it.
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
    // The address has two colons of its own, after the scheme and before the port. Both must
    // survive the splitting of the command, or the address opened outside would be cut short.
    run(browser, "go('safari:https://example.com:8443/a')");
    ASSERT_EQ(app->openedURLs().size(), before + 1);
    EXPECT_EQ(app->openedURLs().back(), "https://example.com:8443/a");
    // The count stays at one more than at the start: the javascript: address adds nothing to the
    // list of opened addresses.
    run(browser, "go('safari:javascript:alert(1)')");
    EXPECT_EQ(app->openedURLs().size(), before + 1);
}

// ---- Page alerts ----

class PageAlert : public Browser {
protected:
    // The base set-up runs first because page() and open() depend on it. The page's done() stores
    // each callback argument as a string, so a test can see both whether a callback ran and what
    // it was given.
    void SetUp() override {
        Browser::SetUp();
        page("/alert", html("var answers = []; function done(v) { answers.push(String(v)); }"));
        browser = open(api.url("/alert"));
    }
    // The JSON is encoded twice. The first pass gives the alert's text, and the second turns that
    // text into a quoted literal that can stand inside the script. The page then percent-encodes
    // it, so quotes, colons and Chinese text pass through the address intact.
    void raise(const Json& json) {
        std::string text = core::toCompactJson(json);
        run(browser, "go('app:alert:' + encodeURIComponent(" + core::toCompactJson(Json(text)) + "))");
    }
    // The result is an empty string when no callback has run, and "true,false" would mean two
    // calls in that order.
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
    // A cancel text that is present but empty means no cancel button, leaving "Yes" alone.
    EXPECT_EQ(shown->numberOfButtons(), 1);
    EXPECT_EQ(shown->title, "Order");
    EXPECT_EQ(shown->message, "Paid?");
    ASSERT_TRUE(shown->tapButtonWithTitle("Yes"));
    // The callback is given time to run in the page before its result is read.
    rltest::drain();
    EXPECT_EQ(answers(), "true");
}

TEST_F(PageAlert, CancelCallsBackFalseAndEnglishFallsBackToChinese) {
    // Only a Chinese block is sent, so the browser, which would look for "en" first, has to take
    // "zhcn". An alert must appear even though the English texts are absent.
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
    // Cancel calls the same function as confirm; the argument, false here and true there, is how
    // the page tells them apart.
    ASSERT_TRUE(shown->tapButtonWithTitle("No"));
    rltest::drain();
    EXPECT_EQ(answers(), "false");
}

TEST_F(PageAlert, UnsafeCallbacksAndBadJsonRunNothing) {
    auto app = ui::Application::sharedApplication();
    size_t opened = app->openedURLs().size();
    // Both callbacks carry script. If the method name were pasted in front of an argument list,
    // done(1);done(true) would run and the answers would read "1,true"; the javascript: address
    // would add a 2.
    raise({{"en",
            {{"cancel", ""},
             {"confirm", "Go"},
             {"callback_method", "done(1);done"},
             {"callback_url", "javascript:done(2)"}}}});
    auto shown = alert();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->tapButtonWithTitle("Go"));
    rltest::drain();
    // The alert itself is still shown and its button still works; just the callbacks are dropped.
    EXPECT_EQ(answers(), "");
    EXPECT_EQ(app->openedURLs().size(), opened);

    run(browser, "go('app:alert:%7Bnot json')");
    // The line above decodes to "{not json", which does not parse. This one decodes to "[1,2]",
    // which is valid JSON but an array, not an object keyed by language. Neither may raise an
    // alert.
    run(browser, "go('app:alert:%5B1%2C2%5D')");
    EXPECT_FALSE(alert());
    EXPECT_EQ(nav->topViewController(), browser);
}

TEST_F(PageAlert, ConfirmOpensAWebCallbackOutside) {
    auto app = ui::Application::sharedApplication();
    size_t opened = app->openedURLs().size();
    // No callback_method is given, so confirming has the address alone to act on. It opens outside
    // the app, hence the check on the application's list of opened addresses.
    raise({{"en", {{"confirm", "Go"}, {"callback_url", "https://example.com/paid"}}}});
    ASSERT_TRUE(alert());
    ASSERT_TRUE(alert()->tapButtonWithTitle("Go"));
    rltest::drain();
    ASSERT_EQ(app->openedURLs().size(), opened + 1);
    EXPECT_EQ(app->openedURLs().back(), "https://example.com/paid");
}

// ---- Leaving ----

TEST_F(Browser, BackAsksThePageFirst) {
    // The page's function receives the language and returns the question to ask. Returning a
    // different text for anything but 'en' shows that the right language was passed.
    page("/ask", html("function roamlight_back(lang) { return lang == 'en' ? 'Leave the order?' : '离开？'; }"));
    auto browser = open(api.url("/ask"));
    ASSERT_TRUE(tapBarButton(browser));
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, "Leave the order?");
    EXPECT_EQ(nav->topViewController(), browser);
    // Cancel stays; confirm on the first page leaves.
    ASSERT_TRUE(shown->tapButtonWithTitle(core::localized("CANCEL")));
    rltest::drain();
    EXPECT_EQ(nav->topViewController(), browser);
    // Cancelling must not use up the question: a second tap asks again. The alert is fetched anew
    // because the first one has been answered.
    ASSERT_TRUE(tapBarButton(browser));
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
    // With /a behind /b, the back button moves within the web history and the browser stays on
    // top.
    ASSERT_TRUE(tapBarButton(browser));
    ASSERT_TRUE(shows(browser, api.url("/a")));
    EXPECT_EQ(nav->topViewController(), browser);

    run(browser, "go('" + api.url("/c") + "')");
    // The flag is waited for because the tap must come after the page's variables have been read.
    // Earlier, it would still step back in the history. Since /a is behind /c here too, landing on
    // the root shows that the flag overrides the history.
    ASSERT_TRUE(rltest::runUntil([&] { return browser->popupASAP; }, kWait, "the page that disables back"));
    ASSERT_TRUE(tapBarButton(browser));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(Browser, PresentedIsDismissedAndBackActionRunsOnce) {
    page("/p", html(""));
    auto browser = present(api.url("/p"));

    int actions = 0;
    // While a back action is set, the first tap runs it in place of dismissing, so the modal is
    // still presented afterwards. The action is then used up, and the second tap dismisses without
    // raising the count.
    browser->backAction = [&] { ++actions; };
    auto modal = browser->navigationController();
    ASSERT_TRUE(modal);
    ASSERT_TRUE(tapBarButton(browser));
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(root->presentedViewController(), modal);
    ASSERT_TRUE(tapBarButton(browser));
    rltest::advance(1);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(root->presentedViewController());

    // Pushed: popped.
    auto pushed = open(api.url("/p"));
    // The same method serves both ways of being shown: for a pushed browser it pops the navigation
    // stack, where a presented one is dismissed.
    pushed->popupOrDissmiss();
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(nav->topViewController(), root);
}

// ---- Opened from a push ----

TEST_F(Browser, PushWithAWebAddressOpensIt) {
    page("/campaign", html("var roamlight_banner_title = 'Sale';"));
    std::string campaign = api.url("/campaign");
    ui::Application::sharedApplication()->resignActive();
    // The payload's html_url is what opens the browser; the alert text under aps is not needed for
    // that but goes into the analytics event checked below.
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
    // The event's value joins the address and the push's alert text under fixed labels, so a
    // change to either label breaks the expected string.
    EXPECT_EQ(events[0].parameters, (Json{{"html_url", "html_url_iphone:" + campaign + " 具体信息:sale"}}));
}

// ---- Addresses of the service ----

TEST(BrowserAddresses, ServiceAddressesBecomeOwnLinks) {
    // Addresses that match a known form become links, with or without a closing slash; all the
    // others must come back unchanged. In /scenic/3/77 the first number becomes the type and the
    // second the id, so /scenic/3 lacks an id and stays as it is. /uploads/5 and /user/5 both
    // begin with "u", which guards against matching /u/ by its first letter.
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
    // Accepted names are one or more identifiers joined by single dots, each starting with a
    // letter, an underscore or a dollar sign.
    for (const char* ok : {"done", "rlApp.done", "_a1.$b", "a.b.c"})
        EXPECT_TRUE(RLWebViewController::isPlainScriptName(ok)) << ok;
    // Empty parts ("a..b", ".a", "a."), a leading digit, spaces, brackets and semicolons are all
    // refused. This includes "done(1);done", the callback name used in the alert test above.
    for (const char* bad : {"", "done()", "a;b", "1a", "a..b", ".a", "a.", "a b", "done(1);done", "a['b']"})
        EXPECT_FALSE(RLWebViewController::isPlainScriptName(bad)) << bad;
}

TEST(BrowserAddresses, SectionNamesGivePageTypes) {
    struct Case {
        const char* view;
        int type;
    } cases[] = {{"overview", 1}, {"experience", 5}, {"photos", 1001}, {"places", 2}, {"trips", 3},
                 {"tips", 1002},  {"offlinemap", 6}, {"feed", 0},      {"poi", 1003}, {"Overview", 0}};
    // The match is exact and case-sensitive: "Overview" gives 0 where "overview" gives 1. Zero is
    // also the result for a name without a page type, such as "feed".
    for (const auto& c : cases) EXPECT_EQ(RLWebViewController::pageTypeForViewName(c.view), c.type) << c.view;
}

}  // namespace
}  // namespace shelltest
