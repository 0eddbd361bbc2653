// The in-app browser's page reaching past the page: sharing (its answer, the
// share sheet, a product to WeChat), club and product pickers, follows, place
// pages, sign-in and payments; and going home and scrolling to the end.
#include "app/destination/DestinationClasses.h"
#include "app/destination/RLPhoneDestinationTripViewController.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraUserInfo.h"
#include "app/shell/AppNotifications.h"
#include "app/shell/WebBookmarks.h"
#include "app/shell/ShellHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Toast.h"
#include "app/shell/WebBookmarks.h"
#include "tests/app/shellweb/BrowserTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Fingers.h"

namespace shelltest {
namespace {

using namespace browsertest;

// ---- Sharing's answer, sign-in ----

TEST_F(Browser, ShareResultsReachABrowserThatWasCovered) {
    // The page collects what its callback is given, so the order and the arguments of the calls
    // can be read back as one string.
    page("/share", html("var results = []; function shareResultCallback(a, b) { results.push(a + '/' + b); }"));
    auto browser = open(api.url("/share"));
    // The browser is covered and uncovered before any result is posted. It must still be listening
    // afterwards, or the page would hear nothing.
    push(std::make_shared<SampleNewerScreen>());
    pop();
    auto response = std::make_shared<outside::SendMessageToWXResp>();
    // The first response keeps its default error code and reaches the page as 1/1. The cancelled
    // one, sent with shareType 4, arrives as 0/0.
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
    // Encoded twice on purpose: the inner call makes the JSON text and the outer one turns that
    // text into a quoted script string. The page's function thus returns a string to be parsed,
    // not an object.
    page("/clubs", html("var rlAppSchema = { getClubActivityList: function () { return " +
                        core::toCompactJson(Json(core::toCompactJson(clubs))) + "; } };"));
    page("/club/1", html("var roamlight_banner_title = 'Club one';"));
    auto browser = open(api.url("/clubs"));
    ASSERT_TRUE(browser->clubDictionary);
    EXPECT_EQ(browser->navigationItem()->titleView(), browser->titleView);
    // The title comes from the label of "current", since the page gives no choice yet made by the
    // user.
    EXPECT_EQ(titleLabel(browser), "Hiking");
    // A placeholder keeps the title centred.
    ASSERT_EQ(browser->navigationItem()->rightBarButtonItems().size(), 1u);
    // The item only balances the bar and is disabled, so a finger on it does nothing.
    EXPECT_FALSE(browser->navigationItem()->rightBarButtonItem()->enabled);

    ASSERT_TRUE(ui::sim::tap(browser->titleView));
    auto dialog = std::dynamic_pointer_cast<RLClubSelectionDialog>(browser->currentDialog);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(browser->titleView->isSelected());
    EXPECT_EQ(dialog->placeIndexSelected, 0);  // the current place matches none: the first
    // The club table lists the activities of the selected place, so row 0 is Beijing's only one
    // and leads to /club/1.
    ASSERT_TRUE(rltest::tapRow(dialog->clubTable, ui::IndexPath::forRow(0, 0)));
    // After a choice the title joins the place's label and the activity's label, "Beijing" and
    // "Hiking", where the first title had the activity alone.
    EXPECT_EQ(titleLabel(browser), "BeijingHiking");
    ASSERT_TRUE(shows(browser, api.url("/club/1")));
    // The title stays selected as long as the dialog is up, so the check waits until the closing
    // transition is over.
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
    // The product marked is_current names the title and wins over the page's banner title "Tours".
    EXPECT_EQ(titleLabel(browser), "5 days");
    ASSERT_TRUE(ui::sim::tap(browser->titleView));
    auto dialog = std::dynamic_pointer_cast<RLTravelProductSelectionDialog>(browser->currentDialog);
    ASSERT_TRUE(dialog);
    // Row 0 is the product that is not current. Its return_value is the address to load.
    ASSERT_TRUE(rltest::tapRow(dialog->table, ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(shows(browser, api.url("/p3")));

    // Two different kinds of bad data: the product list is broken JSON, while the club list parses
    // but is an array of numbers where an object is expected. Both must leave their members empty
    // and fall back to the banner title.
    page("/bad", html("var roamlight_banner_title = 'Plain'; var _roamlight_header_list = '[{broken';"
                      "var rlAppSchema = { getClubActivityList: function () { return '[1,2]'; } };"));
    auto bad = open(api.url("/bad"));
    EXPECT_FALSE(bad->clubDictionary);
    EXPECT_FALSE(bad->productArray);
    // The tappable view exists but is not installed in the bar, which is why the tap below goes to
    // the navigation bar itself.
    EXPECT_NE(bad->navigationItem()->titleView(), bad->titleView);
    EXPECT_EQ(bad->ostraTitle(), "Plain");
    // A finger on the plain title opens nothing.
    ASSERT_TRUE(ui::sim::tap(nav->navigationBar()));
    rltest::drain();
    EXPECT_FALSE(bad->currentDialog);
}

// A campaign page names its other lengths by their path on the service, as
// its links do: the choice loads that page of the same host. A choice that
// would lead elsewhere by any other means loads nothing and says so.
TEST_F(Browser, AProductGivenAsAPathLoadsThatPageOfTheHostAndNothingElse) {
    // The second member is the path expected on the fixture's host, or null where the choice must
    // be refused.
    struct Case {
        const char* value;
        const char* loads;  // nullptr: refused
    };
    // Values are resolved against the open page /tours/: "?days=8" keeps the path and sets the
    // query, and "lakes" is added below the folder. The last four carry another scheme or name
    // another host, the backslash counting as a slash, so they must not load.
    const Case cases[] = {
        {"/tours/?days=5", "/tours/?days=5"},
        {"?days=8", "/tours/?days=8"},
        {"lakes", "/tours/lakes"},
        {"javascript:alert(1)", nullptr},
        {"//evil.example/tours/", nullptr},
        {"/\\evil.example/", nullptr},
        {"mailto:tours@evil.example", nullptr},
    };
    page("/tours/lakes", html(""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The first product is the page on view and the second carries the value of the case, so
        // the tap goes to row 1.
        Json products = {{{"title", "3 days by the lakes"}, {"is_current", true}, {"return_value", "/tours/"}},
                         {{"title", "5 days by the lakes"}, {"is_current", false}, {"return_value", c.value}}};
        // Served anew for each case, because the list is part of the page. The double encoding
        // again yields a script string.
        page("/tours/", html("var _roamlight_header_list = " + core::toCompactJson(Json(core::toCompactJson(products))) +
                             ";"));
        auto browser = open(api.url("/tours/"));
        ASSERT_TRUE(browser->productArray);
        ASSERT_TRUE(ui::sim::tap(browser->titleView));
        auto dialog = std::dynamic_pointer_cast<RLTravelProductSelectionDialog>(browser->currentDialog);
        ASSERT_TRUE(dialog);
        // Both histories keep growing, so they are measured just before the choice and compared
        // with that afterwards.
        const size_t loads = browser->webView->loadedRequests().size();
        const size_t toasts = ui::Toast::history().size();
        ASSERT_TRUE(rltest::tapRow(dialog->table, ui::IndexPath::forRow(1, 0)));
        if (c.loads) {
            EXPECT_TRUE(shows(browser, api.url(c.loads)));
        } else {
            // Waits out the dialog's closing before looking for a load, since one started late
            // would otherwise be missed.
            rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
            EXPECT_EQ(browser->webView->loadedRequests().size(), loads) << "something was loaded";
            EXPECT_EQ(browser->webView->currentUrl(), api.url("/tours/"));
            ASSERT_EQ(ui::Toast::history().size(), toasts + 1) << "the choice says nothing";
            EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("PAGE_LOAD_FAILED"));
        }
        // Takes this case's browser off the stack, so the next case opens from the root again.
        nav->popToRootViewControllerAnimated(false);
        rltest::drain();
    }
}

// ---- Commands that reach the server or other services ----

TEST_F(Browser, FollowPostsAndTellsThePage) {
    page("/people",
         html("var relations = []; function changeFriendshipCallback(kind, r) { relations.push(kind + ':' + r); }"));
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    auto browser = open(api.url("/people"));
    run(browser, "go('app:follow:77')");
    // The page is told the kind and the new relation. A success gives 1:2.
    ASSERT_TRUE(rltest::runUntil(
        [&] { return browser->webView->stringByEvaluatingJavaScriptFromString("relations.join(',')") == "1:2"; }, kWait,
        "the page to hear of the follow"));
    auto sent = api.requestsTo("/accounts/followings/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("user_id"), "77");

    // The second answer replaces the first for the same address. The failure is reported to the
    // page too, as 1:1, behind the earlier entry, because the page was not loaded again in
    // between.
    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "no"}}, 500));
    run(browser, "go('app:follow:78')");
    ASSERT_TRUE(rltest::runUntil(
        [&] { return browser->webView->stringByEvaluatingJavaScriptFromString("relations.join(',')") == "1:2,1:1"; },
        kWait, "the page to hear of the failed follow"));
    // Not a user id: nothing is sent.
    run(browser, "go('app:follow:0')");
    // Two is the success and the failure above. The id 0 is turned down before a request is made.
    EXPECT_EQ(api.requestCount("/accounts/followings/"), 2u);
}

// A topic's page names its topic: a finger on the favourites button sends
// the bookmark to the service and the button shows the answer; a failed
// request says so in an alert and leaves the bookmark as it was.
TEST_F(Browser, ATopicsBookmarkGoesToTheServiceAndAFailureKeepsItsState) {
    // The page has a toggleBookmark function of its own that counts its calls, so the test can
    // show that a page naming a topic id does not get it called.
    page("/topic", html("var bookmark_flag = '1'; var bookmark_topic_id = '3'; var toggled = 0;"
                        "var rlAppSchema = { toggleBookmark: function () { toggled++; } };"));
    api.on("POST", "/topics/bookmarks/add/", Reply::json({{"id", 3}, {"bookmarked", true}, {"bookmarks", 4}}));
    api.on("POST", "/topics/bookmarks/delete/", Reply::json({{"prompt", "The topic is closed."}}, 500));
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 5;
    // The bookmark belongs to an account, so a user is signed in before the page opens. The last
    // line of the test signs out again, because the model is shared with the other tests.
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    auto browser = open(api.url("/topic"));
    ASSERT_TRUE(browser->favoritesButton);
    // The counter is not reset between tests, so only its difference to this value says anything.
    const unsigned changes = webbookmarks::topicChanges();

    ASSERT_TRUE(tapBarButton(browser, true));
    ASSERT_TRUE(rltest::runUntil([&] { return browser->isFavorite; }, kWait, "the bookmark's answer"));
    // isFavorite may be set before the other effects of the answer have run. Draining lets the
    // button, the counter and the toast catch up before they are checked.
    rltest::drain();
    auto added = api.requestsTo("/topics/bookmarks/add/");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].formValue("id"), "3");
    EXPECT_TRUE(browser->favoritesButton->isSelected());
    EXPECT_TRUE(browser->favoritesButton->isEnabled());
    EXPECT_EQ(webbookmarks::topicChanges(), changes + 1) << "the lists of bookmarks read again";
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("INFO_BOOKMARK_TOPIC"));
    EXPECT_EQ(browser->webView->stringByEvaluatingJavaScriptFromString("String(toggled)"), "0")
        << "the service keeps the bookmark, not the page";

    // Let go, refused: the alert names what failed and the service's reason; still bookmarked.
    ASSERT_TRUE(tapBarButton(browser, true));
    // The same button now sends the delete request, because isFavorite is set. The wait is for the
    // alert, since on failure no flag changes that could be waited for.
    ASSERT_TRUE(rltest::runUntil([&] { return alert() != nullptr; }, kWait, "the failure's alert"));
    EXPECT_EQ(api.requestCount("/topics/bookmarks/delete/"), 1u);
    EXPECT_EQ(alert()->title, std::optional<std::string>(core::localized("ERROR_CANCEL_BOOKMARK_TOPIC_FAIL")));
    EXPECT_EQ(alert()->message, std::optional<std::string>("The topic is closed."));
    EXPECT_TRUE(browser->isFavorite);
    EXPECT_TRUE(browser->favoritesButton->isSelected());
    EXPECT_TRUE(browser->favoritesButton->isEnabled()) << "the button answers again";
    // A refused change leaves the counter alone, so lists of bookmarks are not read again for
    // nothing.
    EXPECT_EQ(webbookmarks::topicChanges(), changes + 1);
    OstraModel::sharedInstance()->setCurrentUserInfo(nullptr);
}

TEST_F(Browser, PlaceJumpsOpenThePageOfTheirSection) {
    page("/places", html(""));
    // The place carries one tool with an address of its own. The experience section further down
    // opens that address, while the overview uses the place object itself.
    api.on("GET", "/destination/places/12/",
           Reply::json(
               {{"id", 12}, {"type", 3}, {"name", "Hangzhou"}, {"tools", {{{"type", 5}, {"url", api.url("/exp")}}}}}));
    api.on("GET", "/destination/pois/8/", Reply::json({{"id", 8}, {"type", 5}, {"name", "Lingyin Temple"}}));
    page("/exp", html(""));
    auto browser = open(api.url("/places"));

    run(browser, "go('app:jump:place:destination/places/12/:overview')");
    // The screen opens only after the place has been fetched, so the test waits for it to appear
    // instead of expecting it right after the command.
    ASSERT_TRUE(rltest::runUntil([&] { return topFake() != nullptr; }, kWait, "the place page"));
    rltest::advance(ui::kNavigationTransitionDuration);
    EXPECT_EQ(topFake()->className(), className("RLDestinationPlaceViewController"));
    // The fetched place is handed over whole under the key "data", so the place page starts with
    // its name already known.
    auto place = topFake()->object<OstraPlace>("data");
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, "Hangzhou");
    pop();

    // The experience section: the browser on the place's tool address.
    run(browser, "go('app:jump:place:destination/places/12/:experience')");
    // Waits for any new top controller, because this section opens another real browser and not
    // one of the fake screens that topFake() finds.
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
    // The escapes keep the slashes out of sight until the path is decoded to ../../secret, which
    // climbs out of the API's folder. The check therefore has to look at the decoded path.
    run(browser, "go('app:jump:place:..%2F..%2Fsecret:overview')");
    browser->jumpToDestinationViewName("overview", "http://elsewhere/x");
    rltest::drain();
    size_t refused = 0;
    for (const auto& record : log.records())
        if (record.message.find("not a place path") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 2u);
    EXPECT_EQ(nav->topViewController(), browser);
    // The one extra request is the fetch of place 8. Neither refused path adds another.
    EXPECT_EQ(api.requestCount(), asked + 1);
}

TEST_F(Browser, LoginAsksAndReloadsOnceSignedIn) {
    // window.name outlives a reload while the script's variables do not, so it can count the
    // loads: empty becomes 1 on the first and 2 on the second.
    page("/orders", html("var loads = (window.name = String(Number(window.name || 0) + 1));"));
    auto browser = open(api.url("/orders"));
    run(browser, "go('app:login')");
    // Remembers that the page asked for a sign-in, so that the browser knows to look for a user
    // once the login screen has gone.
    EXPECT_TRUE(browser->checkIfUserLogin);
    auto login = std::dynamic_pointer_cast<FakeScreenBase>(browser->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->className(), className("OstraUserLoginController"));
    auto user = std::make_shared<OstraUserInfo>();
    user->userId = 5;
    // The user is set before the screen is dismissed, the order of a real sign-in. The browser
    // looks for the user when it comes back into view, and finding one clears the flag and loads
    // the page again.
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
    // The hook takes the place of the payment service. It records the order and keeps the success
    // callback, so the test decides when the payment is complete. The failure callback is not
    // used.
    ShellHooks::shared().beginTransaction = [&](const std::string& order, const std::string& method,
                                                std::function<void()> ok, std::function<void()>) {
        orders.emplace_back(order, method);
        paid = ok;
    };
    run(browser, "go('app:transaction:wxpay:A100')");
    ASSERT_EQ(orders.size(), 1u);
    // The command names the method before the order, wxpay and then A100, while the hook receives
    // the order first.
    EXPECT_EQ(orders[0], (std::pair<std::string, std::string>{"A100", "wxpay"}));
    // Starting a payment changes nothing in the bar. The button appears only when the success
    // callback runs.
    EXPECT_TRUE(browser->navigationItem()->rightBarButtonItems().empty());
    paid();
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItems().size(), 1u);
    EXPECT_TRUE(browser->showCancelButton);
}

// ---- A travel product to WeChat ----

class ProductShare : public Browser {
protected:
    void SetUp() override {
        // The browser fixture has to be ready first, since its server is what the picture
        // addresses below are registered on.
        Browser::SetUp();
        outside::WeChatApp::setInstalled(true);
        outside::WeChatApp::setApiSupported(true);
        // As the launch registers the app with WeChat.
        ASSERT_TRUE(outside::WXApi::registerApp("wxroamlighttest"));
        // The picture is 160 by 120 and so not square, which lets the first test see that the
        // thumbnail is brought to 80 by 80 instead of being passed on as it came.
        auto png = gfx::Image::fromColor(gfx::RGBA{0.8, 0.15, 0.15, 1}, 160, 120).pngData();
        ASSERT_TRUE(png.ok());
        api.on("GET", "/thumb.png", Reply::text(std::string(png.value().begin(), png.value().end()), "image/png"));
        api.on("GET", "/gone.png", Reply::withStatus(404));
    }
    // A page whose product has a description of `length` characters.
    std::shared_ptr<RLWebViewController> productPage(size_t length, const std::string& image) {
        // The product's address already has a query, so the marker added for WeChat has to be
        // joined with "&" and not with a second "?".
        Json product = {{"title", "Five days by the lakes"},
                        {"content", std::string(length, 'x')},
                        {"image_url", image},
                        {"product_url", "http://www.roamlight.com/pages/tours/?days=5"}};
        // rlProduct holds the product as JSON text. makeProduct() returns the same text, so a
        // command that ran it would have a valid product to send.
        page("/product", html("var rlProduct = " + core::toCompactJson(Json(core::toCompactJson(product))) +
                              "; function makeProduct() { return rlProduct; }"));
        return open(api.url("/product"));
    }
    // Counts over the whole test, so later shares wait for 2 and not for another 1.
    size_t sent() { return outside::WeChatApp::sentMessages().size(); }
};

TEST_F(ProductShare, DescriptionIsCutAndThePictureGoesAlong) {
    // Exactly 1024 characters is the longest description that goes through uncut.
    auto browser = productPage(1024, api.url("/thumb.png"));
    run(browser, "go('app:share_product_via_weixin:rlProduct')");
    ASSERT_TRUE(rltest::runUntil([&] { return sent() == 1; }, kWait, "the message"));
    auto message = outside::WeChatApp::sentMessages().back();
    EXPECT_EQ(message.message.description.size(), 1024u);
    EXPECT_EQ(message.scene, outside::WXSceneSession);
    EXPECT_FALSE(message.bText);
    ASSERT_TRUE(message.message.mediaObject);
    // The marker every WeChat share carries, after the page's own query.
    EXPECT_EQ(message.message.mediaObject->webpageUrl,
              "http://www.roamlight.com/pages/tours/?days=5&d=weixin.roamlight.com");
    auto thumb = gfx::Image::decode(message.message.thumbData);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb.value().pixelWidth(), 80);
    EXPECT_EQ(thumb.value().pixelHeight(), 80);
    auto events = outside::Analytics::events("分享旅行产品");
    // Checked before the second share, while there can be only one event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].label, "微信好友");

    auto longer = productPage(1025, api.url("/gone.png"));
    run(longer, "go('app:share_product_via_weixin:rlProduct')");
    ASSERT_TRUE(rltest::runUntil([&] { return sent() == 2; }, kWait, "the second message"));
    message = outside::WeChatApp::sentMessages().back();
    // One character over the limit: 1025 is cut to 1023 and not to 1024, so the two cases together
    // fix both the limit and the length after cutting.
    EXPECT_EQ(message.message.description.size(), 1023u);
    // The picture could not be fetched: the share goes without it.
    EXPECT_TRUE(message.message.thumbData.empty());
}

TEST_F(ProductShare, CallsAndMissingWeChatSendNothing) {
    auto browser = productPage(10, "");
    // Only the name of a variable is accepted. The call would yield a good product, so an empty
    // outbox shows that the command's text was not simply run as script. An unknown name on the
    // next line sends nothing either.
    run(browser, "go('app:share_product_via_weixin:makeProduct()')");
    run(browser, "go('app:share_product_via_weixin:noSuchProduct')");
    rltest::drain();
    EXPECT_EQ(sent(), 0u);

    // With WeChat absent even a valid product is stopped, this time with an alert that tells the
    // user why.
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
    // Static because the browser creates the sheet itself from its class name, so a test has no
    // instance to ask. The values outlive a single test for the same reason.
    static inline std::vector<Json> pages;
    static inline int shown = 0;
    void setSharedWebPage(const Json& page) override { pages.push_back(page); }
    // Counts only calls that bring a controller to show the sheet in.
    void showInViewController(const std::shared_ptr<ui::ViewController>& host) override { shown += host ? 1 : 0; }
};

TEST_F(Browser, TheTripsSectionOpensThePlacesTrips) {
    // The real destination screens are registered here, because the test looks for the actual
    // trips controller and the place set on it.
    registerDestinationClasses();
    page("/places", html(""));
    api.on("GET", "/destination/places/12/", Reply::json({{"id", 12}, {"type", 3}, {"name", "Hangzhou"}}));
    // The address is built from the place's type and id, 3 and 12, so both have to come from the
    // fetched place and not from the command, which carries the id alone.
    api.on("GET", "/destination/place/3/12/trips/", Reply::json({{"items", Json::array()}, {"next_start", nullptr}}));
    auto browser = open(api.url("/places"));
    run(browser, "go('app:jump:place:destination/places/12/:trips')");
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() != browser; }, kWait, "the place's trips"));
    rltest::advance(ui::kNavigationTransitionDuration);
    auto trips = std::dynamic_pointer_cast<RLPhoneDestinationTripViewController>(nav->topViewController());
    ASSERT_TRUE(trips);
    // The place is handed over before the list is asked for. Its trips request is checked last,
    // once the screen is up.
    ASSERT_TRUE(trips->place);
    EXPECT_EQ(trips->place->name, "Hangzhou");
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/destination/place/3/12/trips/") == 1; }, kWait));
}

TEST_F(Browser, ShareHandsThePageToTheShareSheet) {
    // The class registry lasts as long as the process, so the classes are swapped once only, even
    // if the test is repeated. The existing find-friends class is removed before the fake takes
    // its name.
    static bool registered = false;
    if (!registered) {
        registered = true;
        ui::ClassRegistry::shared().registerClass<RecordingShareSheet, ui::ViewController>(
            RLWebViewController::kShareSheetClass);
        // The app's own find-friends screen is registered with keys typed for it.
        ui::ClassRegistry::shared().unregisterClass("RLUserAddViewController");
        ui::ClassRegistry::shared().registerClass<fakescreens::FakeScreen<43>, RLViewController>(
            "RLUserAddViewController");
    }
    // Drops pages recorded by an earlier run, so the sizes checked below belong to this test.
    RecordingShareSheet::pages.clear();
    page("/share", html("var roamlight_banner_title = 'Lakes'; var shr_flag = '1'; var shr_text = 'Come along';"
                        "var shr_title = 'QQ lakes'; var shr_wechat_title_circle = 'Moments lakes';"));
    auto browser = open(api.url("/share"));
    auto item = browser->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item && item->customView);
    // The share button is a custom view inside the bar item, so the finger goes to that view.
    ui::sim::tap(item->customView);
    ASSERT_EQ(RecordingShareSheet::pages.size(), 1u);
    const Json& shared = RecordingShareSheet::pages[0];
    // The general title falls back on the page's banner title. The titles for single services go
    // under keys of their own, QQ's inside share_sns_data and the Moments title at the top level.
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
    // The screen is told through this property to offer its WeChat choices at once, which a plain
    // opening by class name would not do.
    EXPECT_EQ(topFake()->number<bool>("showWeixinActionSheet"), true);
}

TEST_F(Browser, HomeDismissesAPresentedBrowser) {
    page("/home", html("var cnl_webview = '1';"));
    auto browser = present(api.url("/home"));
    // Counts the notification, which must be posted exactly once for one tap. The observer refers
    // to this local variable and is therefore removed before the test ends.
    int homes = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_BACK_FROM_HOME_BUTTON, nullptr, [&](const core::Notification&) { ++homes; });
    ASSERT_TRUE(tapBarButton(browser, true));
    // Lets the dismissal run to its end, since the root keeps the presented controller until then.
    rltest::advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(homes, 1);
    auto events = outside::Analytics::events("返回主页面");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().parameters["current_view_controller"], RLWebViewController::kClassName);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(Browser, ScrollsToTheEndWhenAsked) {
    // The block of 3000 pixels is much taller than the screen, so the end can be reached only by
    // scrolling.
    page("/long", html("", "<div style=\"height:3000px\">long</div><p>end</p>"));
    auto browser = open(api.url("/long"));
    browser->scrollsToBottom = true;
    // The flag is set after the page was first opened, so the page is loaded again, and the jump
    // to the end belongs to that load.
    browser->loadData();
    rltest::advance(1);
    auto scroll = browser->webView->scrollView();
    // The request holds for one load only. If the flag stayed set, each later load would pull the
    // reader down again.
    EXPECT_FALSE(browser->scrollsToBottom);
    // The exact offset is the content's height less the visible height, so a lower bound is
    // checked that does not depend on the bars.
    EXPECT_GT(scroll->contentOffset().y, 2000);
}

}  // namespace
}  // namespace shelltest
