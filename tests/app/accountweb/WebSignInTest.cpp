// Binding a social network and signing in with one through the service's
// web pages, on the real web engine: the fixture's pages move on by
// themselves to the success or failure address the screens watch for.
#include "app/account/OstraOAuthController.h"
#include "app/account/OstraOauthLoginViewController.h"
#include "app/account/OstraUserLoginController.h"
#include "app/account/RLUpdateNameViewController.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraHTTPAccessor.h"
#include "platform/core/Bundle.h"
#include "platform/core/Digest.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/TextField.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using rltest::ApiFixture;

// A page that goes on to `next` at once, as the service's pages do.
ApiFixture::Reply movingPage(const std::string& next) {
    // The delay of 0 makes the engine leave the page as soon as it has parsed it. `next` goes into
    // the markup unescaped, so it must hold no quotes; callers pass rooted paths such as
    // /accounts/oauth2_qq/statuses/failure/, which resolve against the fixture's own host.
    return ApiFixture::Reply::text("<!DOCTYPE html><html><head><meta http-equiv=\"refresh\" content=\"0;url=" + next +
                                       "\"></head>"
                                       "<body>One moment</body></html>",
                                   "text/html");
}

// Each test opens a binding screen through open(), waits until closed() turns true, then reads the
// three counters to see which blocks ran and how often.
class Binding : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        // Sina's page ends in success and QQ's in failure. Tencent gets no page here, so a test
        // that needs one adds its own route.
        api.on("GET", "/accounts/oauth2_sina/connect/", movingPage("/accounts/oauth2_sina/statuses/success/"));
        api.on("GET", "/accounts/oauth2_qq/connect/", movingPage("/accounts/oauth2_qq/statuses/failure/"));
    }
    void signIn() {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 77;
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
    }
    // Pushes a binding screen for `network` that counts its blocks.
    std::shared_ptr<OstraOAuthController> open(const std::string& network, bool showHotUsers) {
        // The network name and the blocks are set before the push, since showing the screen starts
        // the load of that network's connect page. The blocks write to the fixture, so the counts
        // add up over all screens one test opens.
        auto screen = OstraOAuthController::initWithDefaultView();
        screen->setSnsName(network);
        screen->showHotUsers = showHotUsers;
        screen->loggedInAction = [this] { ++bound; };
        screen->cancelledAction = [this] { ++cancelled; };
        screen->addFinishHook([this] { ++finished; });
        EXPECT_TRUE(nav->pushViewController(screen, false));
        rltest::drain();
        return screen;
    }
    // The counters are never reset, so this tells only the first close of a test; after that it
    // stays true.
    bool closed() { return bound + cancelled > 0; }
    int bound = 0, cancelled = 0, finished = 0;
};

TEST_F(Binding, ASuccessWhileSignedInBindsTheNetworkAndRunsLoggedInOnce) {
    signIn();
    auto screen = open("sina", false);
    EXPECT_EQ(screen->ostraTitle(), core::localized("SINA") + core::localized("WEIBO"));
    ASSERT_TRUE(rltest::runUntil([&] { return closed(); }, rltest::kWebEngineWait, "the binding's end"));
    // The wait ends at the first block. The extra second lets the pop finish and would let a wrong
    // second call show in the counts.
    rltest::advance(1);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(OstraModel::sharedInstance()->currentUserInfo()->connectedTo("sina"));
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(screen->webView->loadedRequests().front().url, api.url("/accounts/oauth2_sina/connect/"));
    // The last event is this binding's; the emptiness check must stop the test before back() is
    // read.
    auto events = outside::Analytics::events("SNS绑定");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().label.value_or(""), "sina");
    EXPECT_EQ(core::stringValue(events.back().parameters, "方式"), "Web");
    // The success address itself is never loaded.
    for (const auto& loaded : screen->webView->loadedRequests())
        EXPECT_EQ(loaded.url.find("/statuses/"), std::string::npos) << loaded.url;
}

TEST_F(Binding, ASuccessWhileSignedOutChangesNothingAndRunsCancelledOnce) {
    // The page reaches the same success address as in the test above. Only the missing user turns
    // the result into a cancel.
    auto screen = open("sina", true);
    ASSERT_TRUE(rltest::runUntil([&] { return closed(); }, rltest::kWebEngineWait, "the binding's end"));
    rltest::advance(2);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo());
    EXPECT_EQ(nav->topViewController(), root);
}

// The counts run on through both closes: the failure brings cancelled to 1, the back button to 2,
// and finished follows with one call per screen.
TEST_F(Binding, EveryCloseRunsTheBlocksOnce) {
    signIn();
    // The failure address.
    auto failed = open("qq", true);
    ASSERT_TRUE(rltest::runUntil([&] { return closed(); }, rltest::kWebEngineWait, "the failure"));
    rltest::advance(1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo()->connectedTo("qq"));
    // Back, pressed twice before the pop ends.
    auto backed = open("tencent", true);
    backed->vBack();
    backed->vBack();
    // No time passes between the two presses, so the second meets a screen that is still leaving.
    // Had it counted, cancelled would be 3 here. The wait is a fixed time because closed() is
    // already true from the first screen.
    rltest::advance(1);
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(bound, 0);
}

TEST_F(Binding, ShowingTheScreenAgainReloadsTheStartPage) {
    signIn();
    // This page has no refresh, so the screen stays open and can be covered and shown again.
    api.on("GET", "/accounts/oauth2_tencent/connect/", ApiFixture::Reply::text("<p>Sign in</p>", "text/html"));
    auto screen = open("tencent", true);
    // loadRef is also 0 before the first load starts, so the list of loaded requests must be
    // filled as well.
    ASSERT_TRUE(rltest::runUntil([&] { return screen->loadRef == 0 && !screen->webView->loadedRequests().empty(); },
                                 rltest::kWebEngineWait));
    // An empty screen covers the binding screen and is popped again, which makes the binding
    // screen appear a second time.
    ASSERT_TRUE(nav->pushViewController(std::make_shared<ui::ViewController>(), false));
    rltest::drain();
    nav->popViewControllerAnimated(false);
    rltest::advance(0.5);
    // One load from the first showing and one from the second; a third would mean that a showing
    // loads twice.
    ASSERT_EQ(screen->webView->loadedRequests().size(), 2u);
    EXPECT_EQ(screen->webView->loadedRequests().back().url, api.url("/accounts/oauth2_tencent/connect/"));
}

class WebSignIn : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        // Kept to compare with the id that the page request and the status request carry.
        uuid = OstraModel::sharedInstance()->uuid();
        login = OstraUserLoginController::initWithDefaultView();
        present(login);
    }
    // The QQ button: the web sign-in over the sign-in screen, the real one,
    // its page moving on to `end`.
    void start(const std::string& end = "success") {
        // The route must be there before the tap, because the tap opens the web sign-in that asks
        // for this page. With the default `end` the page moves on to
        // /accounts/oauth2_qq/statuses/success/.
        api.on("GET", "/accounts/oauth2_qq/login/", movingPage("/accounts/oauth2_qq/statuses/" + end + "/"));
        tap(login->qqBtn);
        rltest::advance(0.5);
    }
    std::string uuid;
    std::shared_ptr<OstraUserLoginController> login;
};

TEST_F(WebSignIn, TheStatusCallCarriesThePagesIdAndItsChecksumAndSignsIn) {
    const Json user = {{"id", 505}, {"name", "qqtraveller"}};
    api.on("GET", "/accounts/oauth2_qq/login/status/",
           ApiFixture::Reply::json({{"need_change_name", false}, {"user", user}})
               .cookie("sessionid=web1; Path=/; Max-Age=2000000"));
    start();
    // The stored user is the last link of the chain: tap, login page, success address, status
    // call, user.
    ASSERT_TRUE(rltest::runUntil([&] { return static_cast<bool>(OstraModel::sharedInstance()->currentUserInfo()); },
                                 rltest::kWebEngineWait, "the web sign-in"));
    rltest::advance(1);
    auto page = api.requestsTo("/accounts/oauth2_qq/login/");
    // The status path begins with this path, so a count of one also relies on requestsTo matching
    // the whole path.
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].queryValue("id").value_or(""), uuid);
    auto status = api.requestsTo("/accounts/oauth2_qq/login/status/");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].queryValue("id").value_or(""), uuid);
    // The checksum is the hex MD5 of the id with a fixed suffix joined directly to it, so a
    // different id in either call breaks the match.
    EXPECT_EQ(status[0].queryValue("checksum").value_or(""), core::md5Hex(uuid + "k7Rq!%+m9Tz4-Hb"));
    EXPECT_EQ(OstraModel::sharedInstance()->currentUserInfo()->userId, 505u);
    // The cookie set by the status reply is kept in the user defaults as a dictionary, with the
    // cookie's content under "Value".
    EXPECT_EQ(core::stringValue(core::UserDefaults::standardUserDefaults()->objectForKey("sessionid"), "Value"),
              "web1");
    // Both the web sign-in and the sign-in screen under it are gone.
    EXPECT_FALSE(presented());
}

TEST_F(WebSignIn, ANewNameIsNeededBeforeAnyUserIsStored) {
    api.on("GET", "/accounts/oauth2_qq/login/status/", ApiFixture::Reply::json({{"need_change_name", true}}));
    // The replies are used in order: the first name is refused with status 400, the second is
    // accepted and brings the user.
    api.onSequence("POST", "/accounts/change_username/",
                   {ApiFixture::Reply::json({{"error_code", 40022}, {"prompt", "That user name is taken."}}, 400),
                    ApiFixture::Reply::json({{"user", {{"id", 506}, {"name", "wanderer"}}}})});
    start();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/oauth2_qq/login/status/") == 1; },
                                 rltest::kWebEngineWait));
    // Both sign-in screens close although no user exists yet; the name step below is what brings
    // one.
    ASSERT_TRUE(rltest::runUntil([&] { return !presented(); }, 10, "the screens closing"));
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo());

    // A step to finish or close: no finger reaches what lies under it, the
    // status bar's strip and the corners included.
    auto under = ui::Button::create(window->bounds());
    window->addSubview(under);
    // Added after `under`, so it lies above that window-sized button and has to take the touches
    // itself.
    auto nameView = RLUpdateNameViewController::initWithDefaultView();
    window->addSubview(nameView->view());
    // The points are given in window coordinates and converted to the button's before the hit
    // test.
    for (const ui::Point at : {ui::Point{160, 10}, ui::Point{2, 2}, ui::Point{318, 566}, ui::Point{160, 450}})
        EXPECT_FALSE(ui::sim::isHittable(under, under->convertPointFromView(at, window))) << at.x << ", " << at.y;
    renderWindow("update_name.png");
    nameView->name->setText("demo");
    ASSERT_TRUE(ui::sim::tap(nameView->updateNameBtn));
    // The screen's request stays listed until its refusal was handed over.
    ASSERT_TRUE(rltest::runUntil([&] {
        return api.requestCount("/accounts/change_username/") == 1 && nameView->accessor() &&
               nameView->accessor()->transportRequests().empty();
    }));
    rltest::advance(1);
    EXPECT_EQ(api.lastRequest().formValue("username").value_or(""), "demo");
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo());
    // A refusal leaves the view in the window, so the same field and button serve for the second
    // try.
    EXPECT_EQ(nameView->view()->superview(), window);
    nameView->name->setText("wanderer");
    ASSERT_TRUE(ui::sim::tap(nameView->updateNameBtn));
    ASSERT_TRUE(rltest::runUntil([&] { return static_cast<bool>(OstraModel::sharedInstance()->currentUserInfo()); }));
    rltest::advance(1);
    EXPECT_EQ(OstraModel::sharedInstance()->currentUserInfo()->userId, 506u);
    // The accepted name stores the user and takes the view off the window.
    EXPECT_FALSE(nameView->view()->superview());
}

TEST_F(WebSignIn, TheFailureAddressClosesOnlyTheWebSignIn) {
    start("failure");
    // The web sign-in is presented inside a navigation controller of its own, so the screen is
    // reached as the first one of that stack.
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(login->presentedViewController());
    ASSERT_TRUE(stack);
    auto web = std::dynamic_pointer_cast<OstraOauthLoginViewController>(stack->viewControllers().front());
    ASSERT_TRUE(web);
    // The failure address is refused, never loaded.
    auto refused = [&] {
        // A refused navigation is still recorded, with `allowed` false, and that record is the
        // only trace of the failure address.
        for (const auto& n : web->webView->navigations())
            if (!n.allowed && n.request.url.find("/statuses/failure/") != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(rltest::runUntil(refused, 20, "the failure address"));
    rltest::advance(1);
    EXPECT_FALSE(login->presentedViewController());
    // Only the upper screen went; the sign-in screen stays presented for another try, and no
    // status call was made.
    EXPECT_EQ(presented(), login);
    EXPECT_EQ(api.requestCount("/accounts/oauth2_qq/login/status/"), 0u);
    EXPECT_FALSE(OstraModel::sharedInstance()->currentUserInfo());
}

}  // namespace
