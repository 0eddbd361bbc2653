// The tablet's web pages on the real web engine: the link commands a page
// gives, the page variables the screens read, the inbox pane, the products
// tab.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/pad/RLPadUserDetailsTitleView.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/pad/RLPadNavigationController.h"
#include "app/pad/RLPadShareViewControllers.h"
#include "app/pad/RLPadSignInViewControllers.h"
#include "app/pad/RLPadWebViewController.h"
#include "app/people/RLViewController+RLRelation.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "app/widgets/RLLoadFailureView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Label.h"
#include "tests/app/pad/PadControls.h"
#include "tests/app/pad/PadTestSupport.h"

namespace {

using padtest::PadTest;
using padtest::Reply;

// Passed as the limit to every runUntil in these tests, so a page that doesn't come fails its test
// after this long instead of hanging it.
constexpr double kWait = rltest::kWebEngineWait;

// The given script runs in the head, before the body exists, so it can set variables and define
// functions but can't yet look up elements. Its var declarations become globals of the page, which
// is where the screens find them. go(u) lets a test ask for a navigation from inside the page, and
// the products test expects the fixed title in its back bar.
std::string html(const std::string& script, const std::string& body = "") {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>Page title</title><script>function go(u) { location.href = u; }" +
           script + "</script></head><body>" + body + "</body></html>";
}

// Adds page serving, loading and link helpers to the pad fixture. The helpers that use ASSERT
// return void, as gtest requires, and a failed ASSERT there leaves only the helper: the test that
// called it carries on with its next line.
class PadWebTest : public PadTest {
protected:
    // With no server given the page goes on the fixture's own api. The inbox tests register the
    // same path again for each case and rely on the latest content being the one served.
    void page(const std::string& path, const std::string& content, rltest::ApiFixture* server = nullptr) {
        (server ? server : &api)->on("GET", path, Reply::text(content, "text/html; charset=utf-8"));
    }
    // The address must match exactly, query included, so a page still showing from before doesn't
    // pass for the new one. A caller that can't go on without the page has to assert on the
    // result.
    bool loadedAt(const std::shared_ptr<RLPadWebViewController>& screen, const std::string& url) {
        auto ok = rltest::runUntil(
            [&] {
                auto web = screen->webView.lock();
                return web && !web->isLoading() &&
                       web->stringByEvaluatingJavaScriptFromString("document.readyState + ' ' + location.href") ==
                           "complete " + url;
            },
            kWait, "the page " + url);
        rltest::drain();
        return static_cast<bool>(ok);
    }
    // The full-screen page on `path`, pushed over the root, loaded.
    std::shared_ptr<RLPadWebPageViewController> openPage(const std::string& path) {
        // A test that has already started the root keeps it; starting it again would replace the
        // navigation stack it works on.
        if (!root) startRoot();
        auto screen = pad::makeScreen<RLPadWebPageViewController>();
        // The address is set before the push, so that it is there when the screen comes up and
        // loads.
        screen->setUrl(api.url(path));
        push(screen);
        // An EXPECT, because a fatal assertion can't be used in a function that returns a value.
        // The screen comes back even when the load failed, with the failure already recorded.
        EXPECT_TRUE(loadedAt(screen, api.url(path)));
        return screen;
    }
    // A finger on the element `id` of the page shown by `screen`.
    void tapElement(const std::shared_ptr<RLPadWebViewController>& screen, const std::string& id) {
        auto web = screen->webView.lock();
        // Asks the page for the middle of the element. A box at left 8, top 20, 100 wide and 18
        // high gives "58,29". The numbers are used as view points without conversion, which holds
        // because html() sets the viewport to the device width.
        const std::string at = web->stringByEvaluatingJavaScriptFromString(
            "(function(){var r=document.getElementById('" + id +
            "').getBoundingClientRect();return (r.left+r.width/2)+','+(r.top+r.height/2);})()");
        double x = -1, y = -1;
        // Both numbers must be read, or the finger would land at a meaningless point. On failure
        // the text the page gave is printed.
        ASSERT_EQ(std::sscanf(at.c_str(), "%lf,%lf", &x, &y), 2) << at;
        // Counted before the tap, so that only a navigation caused by this tap ends the wait.
        const size_t before = web->navigations().size();
        ASSERT_TRUE(ui::sim::tap(web, ui::Point(x, y)));
        // A refused navigation is listed too, with allowed false, so this waits for the decision
        // on the link and not for a page to load. Commands such as app:follow:2 load no page of
        // their own.
        ASSERT_TRUE(rltest::runUntil([&] { return web->navigations().size() > before; }, kWait, "the link's navigation"));
        rltest::drain();
        settle(1);
    }
    // Runs `script` in the page and lets the navigation it asks for be decided.
    void run(const std::shared_ptr<RLPadWebViewController>& screen, const std::string& script) {
        auto web = screen->webView.lock();
        // As in tapElement, the count is taken first: the script may ask for its navigation at
        // once, and a count taken afterwards could already include it.
        const size_t before = web->navigations().size();
        web->stringByEvaluatingJavaScriptFromString(script);
        ASSERT_TRUE(rltest::runUntil([&] { return web->navigations().size() > before; }, kWait, "the navigation"));
        rltest::drain();
        settle(1);
    }
};

TEST_F(PadWebTest, TripLinksOpenTheTripPageAtItsComments) {
    page("/p/", html(""));
    auto screen = openPage("/p/");
    // What the trip page should receive for each link; waypoint 0 means that none is handed over.
    struct Case {
        const char* link;
        uint64_t waypoint;
        bool tripComment;
        bool waypointComment;
    };
    // The word comment belongs to whatever stands just before it. After trip:12 it asks for the
    // trip's comments, after waypoint:34 for the waypoint's, and the last link has neither, so
    // both flags must be false.
    for (const auto& c : {Case{"app:jump:trip:12:comment", 0, true, false},
                          Case{"app:jump:trip:12:waypoint:34:comment", 34, false, true},
                          Case{"app:jump:trip:12", 0, false, false}}) {
        SCOPED_TRACE(c.link);
        run(screen, std::string("go('") + c.link + "')");
        auto trip = std::dynamic_pointer_cast<padtest::TripPageStandIn>(nav->topViewController());
        ASSERT_TRUE(trip);
        ASSERT_TRUE(trip->object<OstraTrip>("trip"));
        EXPECT_EQ(trip->object<OstraTrip>("trip")->travelId, 12u);
        auto waypoint = trip->object<OstraWaypoint>("waypoint");
        // A missing waypoint is read as 0 so that one comparison serves both kinds of link: 34 for
        // the second case, 0 for the other two.
        EXPECT_EQ(waypoint ? waypoint->remoteId : 0u, c.waypoint);
        EXPECT_EQ(trip->number<bool>("showTripComment"), c.tripComment);
        EXPECT_EQ(trip->number<bool>("showWaypointComment"), c.waypointComment);
        // Back to the web page before the next case; otherwise the next trip page would go on top
        // of this one and the stack would no longer start from the link's own screen.
        nav->popToViewController(screen, false);
        settle(1);
    }
    // The ending share is not one the waypoint link knows. Nothing may be pushed, and the
    // navigation must still be refused so that the web engine doesn't try to open an app: address
    // itself.
    run(screen, "go('app:jump:trip:12:waypoint:34:share')");
    EXPECT_EQ(nav->topViewController(), screen) << "no such command";
    auto web = screen->webView.lock();
    EXPECT_FALSE(web->navigations().back().allowed) << "refused all the same";
}

TEST_F(PadWebTest, TheFollowingCountLinkCountsOnlyForTheSignedInUser) {
    page("/p/", html(""));
    // Signed in first: a sign-in loads a shown page of the service again.
    auto me = signIn(7);
    auto screen = openPage("/p/");
    // Set after the page is up, so loading can't disturb the starting number. The link carries a
    // change and not a total: 5 with -1 gives 4.
    me->followingCount = 5;
    int posted = 0;
    core::NotificationCenter::defaultCenter()->addObserverForName(VNOTIFICATION_FOLLOWING_COUNT_CHANGED, nullptr,
                                                                  [&](const core::Notification&) { ++posted; });
    run(screen, "go('app:refresh:user:7:following:-1')");
    EXPECT_EQ(me->followingCount, 4);
    EXPECT_EQ(posted, 1);
    // The same change for user 8 while 7 is signed in. Both the count and the number of
    // notifications must stay as the first link left them, 4 and 1.
    run(screen, "go('app:refresh:user:8:following:-1')");
    EXPECT_EQ(me->followingCount, 4);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(PadWebTest, WebLinksWithAPortOpenOnlyThroughTheWebviewForm) {
    page("/p/", html(""));
    page("/q/", html(""));
    auto screen = openPage("/p/");
    const std::string target = api.url("/q/");  // http://127.0.0.1:<port>/q/
    run(screen, "go('app:web:" + target + "')");
    EXPECT_EQ(nav->topViewController(), screen) << "the port splits the address once too often";
    // This form takes everything after webview: as one address, so the port survives and the new
    // screen's url equals the target to the letter.
    run(screen, "go('app:jump:webview:" + target + "')");
    auto pushed = std::dynamic_pointer_cast<RLPadWebPageViewController>(nav->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->url, target);
}

TEST_F(PadWebTest, LinksFromAnotherSiteAreRefusedAndNotObeyed) {
    // A second server has its own port and so counts as another site. openPage can't be used here
    // because it builds its address from the fixture's api.
    rltest::ApiFixture other;
    page("/evil/", html(""), &other);
    startRoot();
    auto screen = pad::makeScreen<RLPadWebPageViewController>();
    screen->setUrl(other.url("/evil/"));
    push(screen);
    ASSERT_TRUE(loadedAt(screen, other.url("/evil/")));
    // The trip link that a page of the service may use in the trip test. Coming from the other
    // server it must push nothing, and the navigation must be refused as well.
    run(screen, "go('app:jump:trip:12')");
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(screen->webView.lock()->navigations().back().allowed);
}

TEST_F(PadWebTest, ThePageGivesTheTitleTheShareTextsAndTheShareButton) {
    // Each variable has a different value except where one feeds several entries, so a mix-up
    // between the friend, circle and QQ texts shows in the comparison below.
    page("/share/", html("var roamlight_banner_title = 'Spring sale'; var activity_name = 'Spring'; var shr_flag = '1';"
                         "var shr_photo = 'p.jpg'; var shr_text = 'Text'; var shr_title = 'QQ title'; var shr_image = 'q.jpg';"
                         "var shr_summary = 'QQ summary'; var shr_wechat_title_friend = 'WF'; var shr_wechat_summary_friend = 'WFS';"
                         "var shr_wechat_title_circle = 'WC'; var shr_wechat_summary_circle = 'WCS'; var shr_wechat_image = 'w.jpg';"));
    auto screen = openPage("/share/");
    EXPECT_TRUE(screen->showShareButton);
    EXPECT_FALSE(screen->shareButton.lock()->isHidden());
    EXPECT_EQ(screen->titleLabel.lock()->text(), "Spring sale");
    // The whole map is compared, so an extra or missing entry fails too. Several entries share a
    // source: the banner title fills share_title, shr_text fills both share_text and sns_text, and
    // share_url is the page's own address.
    const std::map<std::string, std::string> expected = {
        {"share_title", "Spring sale"}, {"share_text", "Text"}, {"share_url", api.url("/share/")},
        {"campaign_title", "Spring"}, {"sns_text", "Text"}, {"sns_image", "p.jpg"}, {"qq_title", "QQ title"},
        {"qq_image", "q.jpg"}, {"qq_summary", "QQ summary"}, {"wx_friend_title", "WF"},
        {"wx_friend_summary", "WFS"}, {"wx_timeline_title", "WC"}, {"wx_timeline_summary", "WCS"},
        {"wx_image", "w.jpg"}};
    EXPECT_EQ(screen->shareData(), expected);

    // Signed out the share link asks for sign-in; signed in it opens the share panel with the data.
    run(screen, "go('app:share')");
    auto content = screen->leftPanelContentViewController.lock();
    ASSERT_TRUE(content);
    // The panel's content carries the name of the segue that brought it, which tells the sign-in
    // from the share panel without knowing the class of its first screen.
    EXPECT_EQ(content->title(), pad::kSegueAuth);
    ASSERT_TRUE(padtest::tapButton(pad::topOf(content)->view(), "close")) << "the sign-in's close button";
    settle();
    EXPECT_FALSE(screen->isLeftPanelShown());
    signIn();
    ASSERT_TRUE(padtest::tapControl(screen->shareButton.lock(), "share button"));
    settle();
    auto share =
        std::dynamic_pointer_cast<RLPadShareSelectViewController>(pad::topOf(screen->leftPanelContentViewController.lock()));
    ASSERT_TRUE(share) << "the page's share choice";
    EXPECT_EQ(share->shareData.size(), 14u);
    EXPECT_EQ(core::stringValue(share->shareData, "wx_image"), "w.jpg");
    // The heading takes the campaign title, from activity_name, and not the banner title: "Spring"
    // and not "Spring sale".
    EXPECT_EQ(share->titleLabel.lock()->text(), core::localized("SHARE") + " Spring");
    // On to the composer, which closes the page's panel.
    ASSERT_TRUE(padtest::tapButton(share->view(), core::localized("SHARE_SINA_WEIBO")));
    settle(0.5);
    // The composer is on the same panel's navigation stack, above the share choice, so it is found
    // as the top of that stack.
    auto composer = std::dynamic_pointer_cast<RLPadShareComposeViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(screen->leftPanelContentViewController.lock())
            ->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->inputView.lock()->text(), "Text");
    ASSERT_TRUE(padtest::tapButton(composer->view(), "close"));
    settle();
    // Closing the composer closes the panel itself and doesn't go back to the share choice beneath
    // it.
    EXPECT_FALSE(screen->isLeftPanelShown());
}

// A page's follow link signed out brings the sign-in and follows nobody yet;
// closing the sign-in drops the follow. Signed in there, the page loads again
// with the session, the user is followed and the page is told so; signed in,
// the link follows at once.
TEST_F(PadWebTest, AFollowLinkSignedOutSignsInFirstThenFollows) {
    // The screen calls this function in the page after a follow, and the paragraph makes the call
    // visible to the test. A fresh load starts again at none, so text from before a reload can't
    // be taken for a later answer.
    page("/campaign/", html("function changeFriendshipCallback(kind, relation) {"
                            "  document.getElementById('state').textContent = 'relation ' + relation; }",
                            "<p id=\"state\">none</p><a id=\"follow\" href=\"app:follow:2\">Follow the guide</a>"));
    api.on("POST", "/accounts/followings/", Reply::json({{"status", "ok"}}));
    api.on("POST", "/accounts/login/", Reply::json(padtest::userJson(9, "demo", 5)));
    auto screen = openPage("/campaign/");
    ASSERT_TRUE(screen);
    auto web = screen->webView.lock();
    auto state = [&] { return web->stringByEvaluatingJavaScriptFromString("document.getElementById('state').textContent"); };
    // Gives null when the panel is hidden, whatever controller it may still hold, so a sign-in
    // that was closed isn't counted as showing.
    auto signInPanel = [&]() -> std::shared_ptr<RLPadSignInViewController> {
        if (!screen->isLeftPanelShown()) return nullptr;
        return std::dynamic_pointer_cast<RLPadSignInViewController>(pad::topOf(screen->leftPanelContentViewController.lock()));
    };

    tapElement(screen, "follow");
    ASSERT_TRUE(signInPanel()) << "the sign-in comes";
    ASSERT_TRUE(padtest::tapButton(signInPanel()->view(), "close"));
    settle();
    EXPECT_FALSE(screen->isLeftPanelShown());

    // The first tap's follow was dropped when the sign-in closed. This second one is the follow
    // that the sign-in must carry out.
    tapElement(screen, "follow");
    auto signIn = signInPanel();
    ASSERT_TRUE(signIn) << "the sign-in comes again";
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 0u) << "nobody followed while signed out";
    // Taken just before signing in, so that any further request for the page must come from the
    // reload that follows it.
    const size_t loads = api.requestCount("/campaign/");
    for (const auto& [field, text] : {std::pair{signIn->usernameTextField.lock(), "demo"},
                                      std::pair{signIn->passwordTextField.lock(), "roamlight"}}) {
        // The tap comes first because the field has to be the one being edited before text goes
        // in.
        ASSERT_TRUE(ui::sim::tap(field));
        ASSERT_TRUE(field->insertText(text));
    }
    ASSERT_TRUE(padtest::tapButton(signIn->view(), core::localized("SIGN_IN")));
    ASSERT_TRUE(rltest::runUntil([&] { return state() == "relation 2"; }, kWait, "the page told of the follow"));
    EXPECT_FALSE(screen->isLeftPanelShown());
    EXPECT_GT(api.requestCount("/campaign/"), loads) << "the page loaded again with the session";
    // Two taps were made while signed out, but one request is right. Two would mean that the
    // follow dropped with the closed sign-in had been kept and sent after all.
    ASSERT_EQ(api.requestCount("/accounts/followings/"), 1u) << "only the follow asked for after closing";
    EXPECT_EQ(api.requestsTo("/accounts/followings/").back().formValue("user_id"), "2");

    tapElement(screen, "follow");
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/followings/") == 2; }, kWait, "the follow"));
    EXPECT_FALSE(screen->isLeftPanelShown()) << "signed in, no sign-in";
}

TEST_F(PadWebTest, APageWithoutTheShareFlagHasNoShareButton) {
    // A title alone isn't enough: the page in the sharing test differs by setting shr_flag to 1,
    // and without it the button stays hidden.
    page("/plain/", html("var roamlight_banner_title = 'Plain';"));
    auto screen = openPage("/plain/");
    EXPECT_FALSE(screen->showShareButton);
    EXPECT_TRUE(screen->shareButton.lock()->isHidden());
}

TEST_F(PadWebTest, TheInboxShowsItsCountOrItsEmptyState) {
    signIn();
    struct Case {
        const char* count;
        bool shown;
    };
    // Each case serves a new page and opens a new inbox. The case that hides the web view comes
    // first, so the second also shows that nothing of the empty state carries over.
    for (const auto& c : {Case{"0", false}, Case{"3", true}}) {
        SCOPED_TRACE(c.count);
        page("/message/ipad/", html(std::string("var roamlight_notification_count = '") + c.count + "';"));
        auto inbox = pad::makeScreen<RLPadUserInboxViewController>();
        push(inbox);
        ASSERT_TRUE(loadedAt(inbox, api.url("/message/ipad/")));
        // Called directly so the checks follow a reading of the page that has certainly loaded.
        inbox->updateUI();
        auto title = inbox->titleView.lock();
        ASSERT_TRUE(title);
        EXPECT_FALSE(title->isHidden());
        EXPECT_EQ(OstraModel::sharedInstance()->notification_count(), std::stoul(c.count));
        // The literal 3 is right because "3" is the only case that shows the count; with 0 the
        // title falls back to the plain word for messages.
        EXPECT_EQ(title->titleLabel->text(), c.shown ? core::format(core::localized("PAD_USER_DETAILS_NOTIFICATION_TITLE"), 3)
                                                     : core::localized("MESSAGE"));
        EXPECT_EQ(inbox->webView.lock()->isHidden(), !c.shown);
        EXPECT_EQ(inbox->footerView.lock()->isHidden(), !c.shown);
    }
}

TEST_F(PadWebTest, TheInboxTakesItsCountOnlyFromTheSignedInUsersOwnPage) {
    auto model = OstraModel::sharedInstance();
    // The badge starts at 47, a number no page here gives. A result of 47 therefore means the page
    // was not believed, while 5 or 0 can only come from the page.
    const struct {
        const char* what;
        bool signedIn;
        std::string script;  // the page's
        unsigned count;      // the badge's afterwards, from 47
        bool pageShown;
    } cases[] = {
        {"signed out: the page asks for the sign-in and tells nothing", false, "", 47, true},
        {"signed out, whatever the page says", false, "var roamlight_notification_count = '0';", 47, true},
        {"signed in, a page without the count", true, "", 47, true},
        {"signed in, a count that is no number", true, "var roamlight_notification_count = 'many';", 47, true},
        {"signed in, the page's count", true, "var roamlight_notification_count = '5';", 5, true},
        {"signed in, nothing unread", true, "var roamlight_notification_count = '0';", 0, false},
    };
    startRoot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.signedIn)
            signIn();
        else
            model->setCurrentUserInfo(nullptr);
        // Set after signing in or out, so that whatever those do to the count is overwritten and
        // each case starts alike.
        model->setNotification_count(47);
        page("/message/ipad/", html(c.script));
        auto inbox = pad::makeScreen<RLPadUserInboxViewController>();
        push(inbox);
        ASSERT_TRUE(loadedAt(inbox, api.url("/message/ipad/")));
        settle();
        EXPECT_EQ(model->notification_count(), c.count);
        // Hidden only where a signed-in user's own page says 0. Signed out, the same 0 must leave
        // the page showing, since the page is what asks for the sign-in.
        EXPECT_EQ(inbox->webView.lock()->isHidden(), !c.pageShown);
        // Leaving reads the page once more, by the same rule.
        nav->popViewControllerAnimated(false);
        settle(1);
        EXPECT_EQ(model->notification_count(), c.count);
    }
}

TEST_F(PadWebTest, TheProductsTabKeepsAWayBackToItsFirstPage) {
    page("/tp/list/", html("", "<a id=\"tour\" href=\"/pages/tour/\">A tour</a>"));
    page("/pages/tour/", html("", "<a id=\"more\" href=\"/pages/more/\">More</a>"));
    page("/pages/more/", html("", "<p>More</p>"));
    startRoot();
    // The root's child at index 1 belongs to the tab at index 1, the one touched below.
    auto products = std::dynamic_pointer_cast<RLPadProductsViewController>(root->childViewControllers()[1]);
    ASSERT_TRUE(products);
    auto fingerOnTab = [&] {
        // Here bar() is the fixture's tab bar. The local named bar further down is the products
        // screen's back bar and would hide this one if it were declared above the lambda.
        ASSERT_TRUE(ui::sim::tap(bar()->items[1]));
        settle();
    };
    // Finds the middle of the link as tapElement does, but doesn't wait for the navigation; each
    // use is followed by loadedAt, which waits for the new page.
    auto fingerOnLink = [&](const std::string& id) {
        auto web = products->webView.lock();
        const std::string at = web->stringByEvaluatingJavaScriptFromString(
            "(function(){var r=document.getElementById('" + id +
            "').getBoundingClientRect();return (r.left+r.width/2)+','+(r.top+r.height/2);})()");
        double x = -1, y = -1;
        ASSERT_EQ(std::sscanf(at.c_str(), "%lf,%lf", &x, &y), 2) << at;
        ASSERT_TRUE(ui::sim::tap(web, ui::Point(x, y)));
    };
    fingerOnTab();
    ASSERT_TRUE(loadedAt(products, api.url("/tp/list/")));
    auto back = products->backButton.lock();
    auto bar = products->backBar.lock();
    ASSERT_TRUE(back && bar);
    EXPECT_TRUE(bar->isHidden()) << "none on the first page";

    fingerOnLink("tour");
    ASSERT_TRUE(loadedAt(products, api.url("/pages/tour/")));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(products->backBarTitle.lock()->text(), "Page title");
    // The bar takes room from the page instead of covering it: the web view starts where the bar
    // ends, and goes back to 0 once the bar is hidden again.
    EXPECT_EQ(products->webView.lock()->frame().y(), bar->frame().maxY()) << "the page below the bar";
    ASSERT_TRUE(ui::sim::tap(back));
    ASSERT_TRUE(loadedAt(products, api.url("/tp/list/")));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(products->webView.lock()->frame().y(), 0);

    // Two links deep this time. Touching the tab must go straight to the list, where a single step
    // back would stop at the tour page.
    fingerOnLink("tour");
    ASSERT_TRUE(loadedAt(products, api.url("/pages/tour/")));
    fingerOnLink("more");
    ASSERT_TRUE(loadedAt(products, api.url("/pages/more/")));
    fingerOnTab();
    ASSERT_TRUE(loadedAt(products, api.url("/tp/list/")));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(root->selectedIndex, 1);
}

TEST_F(PadWebTest, ClearingNotificationsReloadsTheInbox) {
    // Signed in, the page's unread count shows the footer with its button.
    signIn();
    // The count must not be 0: at 0 the inbox hides its footer, and the button that clears the
    // notifications with it.
    page("/message/ipad/", html("var roamlight_notification_count = '2';"));
    api.on("POST", "/accounts/clear_notifications/", Reply::json({{"status", "ok"}}));
    auto inbox = pad::makeScreen<RLPadUserInboxViewController>();
    push(inbox);
    ASSERT_TRUE(loadedAt(inbox, api.url("/message/ipad/")));
    // Taken after the first load has ended, so that only the reload can raise it.
    const size_t loads = api.requestCount("/message/ipad/");
    ASSERT_TRUE(padtest::tapButton(inbox->view(), core::localized("PAD_CLEAR_NOTIFICATIONS")));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/message/ipad/") > loads; }, kWait, "the reload"));
    EXPECT_EQ(api.requestCount("/accounts/clear_notifications/"), 1u);
}

TEST_F(PadWebTest, TheProductsTabOpensTripsAndUsersWithTheirIds) {
    page("/tp/list/", html(""));
    startRoot();
    auto products = std::dynamic_pointer_cast<RLPadProductsViewController>(root->childViewControllers()[1]);
    ASSERT_TRUE(products);
    touchTab(1);
    ASSERT_TRUE(loadedAt(products, api.url("/tp/list/")));
    run(products, "go('app:jump:trip:5')");
    auto trip = std::dynamic_pointer_cast<padtest::TripPageStandIn>(nav->topViewController());
    ASSERT_TRUE(trip) << "pushed by the root";
    ASSERT_TRUE(trip->object<OstraTrip>("trip")) << "the root hands the trip over";
    EXPECT_EQ(trip->object<OstraTrip>("trip")->travelId, 5u);
    // Back to the root before the next command, so that the user page is looked for on a stack
    // without the trip page.
    nav->popToRootViewControllerAnimated(false);
    settle(1);
    run(products, "go('app:jump:user:9')");
    auto holder = std::dynamic_pointer_cast<RLPadUserPageViewController>(nav->topViewController());
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->user);
    EXPECT_EQ(holder->user->userId, 9u);
    nav->popToRootViewControllerAnimated(false);
    settle(1);
    // The full-screen page answers a link that needs a user with its own sign-in panel. From the
    // products tab this command must open none on the root either.
    run(products, "go('app:login')");
    EXPECT_FALSE(root->isLeftPanelShown()) << "the products page hosts no sign-in";
}

// A page the service does not answer says so where it would show, with a
// retry; once the service answers, the tab touched again or the retry brings
// the page, and the note goes.
TEST_F(PadWebTest, AFailedPageSaysSoAndComesBackByItsTabOrItsRetry) {
    struct Case {
        const char* what;
        bool products;  // the products tab, else a full-screen page
        bool byTab;     // the tab touched again, else the note's retry
    };
    const Case cases[] = {{"the products tab, touched again", true, true}, {"a full-screen page, its retry", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.products ? "/tp/list/" : "/pages/outage/";
        // The first answer has no HTTP status line, so the load fails at the connection and not
        // with an error page. The second request gets the real page, which is how the service
        // comes back within one test.
        api.onSequence("GET", path, {Reply::raw("this is no answer\r\n\r\n"), Reply::text(html("", "<p>Back</p>"), "text/html; charset=utf-8")});
        std::shared_ptr<RLPadWebViewController> screen;
        if (c.products) {
            if (!root) startRoot();
            screen = std::dynamic_pointer_cast<RLPadProductsViewController>(root->childViewControllers()[1]);
            ASSERT_TRUE(screen);
            touchTab(1);
        } else {
            auto pageScreen = pad::makeScreen<RLPadWebPageViewController>();
            pageScreen->setUrl(api.url(path));
            push(pageScreen);
            screen = pageScreen;
        }
        ASSERT_TRUE(rltest::runUntil([&] { return screen->loadFailed(); }, kWait, "the failed load"));
        settle(1);
        // Held by the test so that it can still be asked for its superview after the screen has
        // taken it away.
        auto note = screen->failureView;
        ASSERT_TRUE(note);
        auto web = screen->webView.lock();
        EXPECT_EQ(note->superview(), web->superview()) << "beside the page, in its place";
        EXPECT_EQ(note->frame(), web->frame());
        EXPECT_EQ(note->messageLabel->text(), core::localized("PAGE_LOAD_FAILED"));
        // The indicator is shared between screens, so a spinner left behind would show up here. It
        // may not exist at all, which is just as good as being out of sight.
        auto indicator = RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
        EXPECT_FALSE(indicator && indicator->superview()) << "nothing turns while nothing loads";
        const size_t asked = api.requestCount(path);
        if (c.byTab)
            touchTab(1);
        else
            ASSERT_TRUE(ui::sim::tap(note->retryButton)) << "the retry takes the finger";
        ASSERT_TRUE(loadedAt(screen, api.url(path)));
        EXPECT_GT(api.requestCount(path), asked);
        EXPECT_FALSE(screen->loadFailed());
        EXPECT_FALSE(note->superview()) << "the note goes with the page back";
        // The address is the same for the failed and the good load, so the text is what shows that
        // the second answer is on the screen.
        EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.textContent"), "Back");
        // Only the full-screen page was pushed. The products screen is part of the root and has
        // nothing to pop.
        if (!c.products) {
            nav->popToRootViewControllerAnimated(false);
            settle(1);
        }
    }
}

// A link of a full-screen page that could not be loaded: the note's Retry
// asks for that link's address again, not for the page it was on.
TEST_F(PadWebTest, RetryAfterAFailedLinkLoadsTheAddressThatFailed) {
    // The link carries a query while the server's answer is registered by path alone. The check
    // after the retry includes the query, so a retry that lost it would fail.
    page("/pages/start/", html("", "<a href=\"/pages/next/?from=start\">Next</a>"));
    api.onSequence("GET", "/pages/next/", {Reply::raw("this is no answer\r\n\r\n"),
                                          Reply::text(html("", "<p>Arrived</p>"), "text/html; charset=utf-8")});
    auto screen = openPage("/pages/start/");
    auto web = screen->webView.lock();
    ASSERT_EQ(web->clickElementWithText("Next"), ui::WebView::Clicked::Link);
    ASSERT_TRUE(rltest::runUntil([&] { return screen->loadFailed(); }, kWait, "the link's failed load"));
    settle(1);
    auto note = screen->failureView;
    ASSERT_TRUE(note && note->superview());
    // If the retry went back to the address the screen was given at first, this count would rise.
    const size_t pageAsked = api.requestCount("/pages/start/");
    ASSERT_TRUE(ui::sim::tap(note->retryButton)) << "the retry takes the finger";
    ASSERT_TRUE(loadedAt(screen, api.url("/pages/next/?from=start")));
    EXPECT_EQ(api.requestCount("/pages/start/"), pageAsked) << "the page before was asked for again";
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.textContent"), "Arrived");
    EXPECT_FALSE(note->superview()) << "the note goes with the page";
}

// ---- The panel's social web sign-in ----

// The network's page moves on by itself to the address the screen watches for.
Reply movingPage(const std::string& next) {
    return Reply::text("<!DOCTYPE html><html><head><meta http-equiv=\"refresh\" content=\"0;url=" + next +
                           "\"></head><body>One moment</body></html>",
                       "text/html");
}

// One way the web sign-in can end: where the network sends the page, what the service then
// answers, and what must be left in the app afterwards.
struct WebSignInCase {
    const char* what;
    // The last part of the path only: success becomes /accounts/oauth2_qq/statuses/success/.
    const char* end;  // the address the page moves to
    Reply status;     // the status call's answer
    uint64_t signedIn;  // the user afterwards (0: none)
    const char* sessionid;  // the kept session cookie ("": none)
    // Closed: the panel; SignIn: back to it; NewName: the name screen pushed;
    // Alert: the web sign-in stays, with an alert.
    enum class Top { Closed, SignIn, NewName, Alert } top;
};

// Joins the page helpers to gtest's parameters, so the body below runs once for each case listed
// at the end.
class PanelWebSignIn : public PadWebTest, public ::testing::WithParamInterface<WebSignInCase> {};

TEST_P(PanelWebSignIn, TheStatusAnswerDecidesWhatThePanelShowsAndKeepsTheSessionCookie) {
    const auto& c = GetParam();
    // Both answers must be in place before the QQ button is touched, because the page moves on by
    // itself as soon as it loads.
    api.on("GET", "/accounts/oauth2_qq/login/", movingPage(std::string("/accounts/oauth2_qq/statuses/") + c.end + "/"));
    api.on("GET", "/accounts/oauth2_qq/login/status/", c.status);
    startRoot();
    root->showAuthView();
    settle();
    auto panel = std::dynamic_pointer_cast<RLPadNavigationController>(root->leftPanelContentViewController.lock());
    ASSERT_TRUE(panel);
    auto signIn = std::dynamic_pointer_cast<RLPadSignInViewController>(pad::topOf(panel));
    ASSERT_TRUE(signIn);
    ASSERT_TRUE(padtest::tapButton(signIn->view(), "QQ"));
    settle(0.5);
    auto web = std::dynamic_pointer_cast<RLPadOAuthLoginViewController>(panel->topViewController());
    ASSERT_TRUE(web) << "the web sign-in on the panel's stack";
    // The status call is made only after the success address. For any other ending the test must
    // not wait for it, as it would run into the time limit.
    const bool reachesStatus = std::string(c.end) == "success";
    if (reachesStatus) {
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/oauth2_qq/login/status/") == 1; }, kWait,
                                     "the status call"));
    }
    // Waits for the screen this case expects, so a wrong ending shows as a timeout here before the
    // finer checks below are reached.
    ASSERT_TRUE(rltest::runUntil(
        [&] {
            switch (c.top) {
            case WebSignInCase::Top::Closed:
                return !root->isLeftPanelShown();
            case WebSignInCase::Top::SignIn:
                return panel->topViewController() == signIn;
            case WebSignInCase::Top::NewName:
                return std::dynamic_pointer_cast<RLPadSignUpChangeUsernameViewController>(panel->topViewController()) !=
                       nullptr;
            case WebSignInCase::Top::Alert:
                return !ui::AlertView::visibleAlerts().empty();
            }
            return false;
        },
        kWait, "the panel's next screen"));
    settle(1);
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    EXPECT_EQ(user ? user->userId : 0u, c.signedIn);
    // The cookie is kept in the defaults under sessionid as a dictionary whose Value is compared.
    // Without a cookie the text is empty, which is what the three cases that sign nobody in
    // expect.
    EXPECT_EQ(core::stringValue(core::UserDefaults::standardUserDefaults()->objectForKey("sessionid"), "Value"),
              c.sessionid);
    if (c.top != WebSignInCase::Top::Closed) {
        EXPECT_TRUE(root->isLeftPanelShown());
    }
    if (c.top == WebSignInCase::Top::Alert) {
        // With an answer that has no user, the alert appears over the web sign-in, which must
        // still be on top of the panel and not popped.
        EXPECT_EQ(panel->topViewController(), web);
    }
    if (!reachesStatus) {
        // Checked at the end, after the panel has settled, so that a late call would be counted
        // too.
        EXPECT_EQ(api.requestCount("/accounts/oauth2_qq/login/status/"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PanelWebSignIn,
    ::testing::Values(
        WebSignInCase{"signed in", "success",
                      Reply::json({{"need_change_name", false}, {"user", {{"id", 505}, {"name", "qqtraveller"}}}})
                          .cookie("sessionid=pad1; Path=/; Max-Age=2000000"),
                      505, "pad1", WebSignInCase::Top::Closed},
        WebSignInCase{"a new name first", "success", Reply::json({{"need_change_name", true}}), 0, "",
                      WebSignInCase::Top::NewName},
        WebSignInCase{"an answer without a user", "success", Reply::json({{"need_change_name", false}}), 0, "",
                      WebSignInCase::Top::Alert},
        WebSignInCase{"the failure address", "failure", Reply::json(Json::object()), 0, "", WebSignInCase::Top::SignIn}),
    [](const auto& info) {
        // gtest allows no spaces in the name of a parameterised test, so only letters and digits
        // are kept: "a new name first" becomes "anewnamefirst". Two cases must not come out the
        // same, as the names have to be unique.
        std::string name;
        for (char ch : std::string(info.param.what))
            if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        return name;
    });

}  // namespace
