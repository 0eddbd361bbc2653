// The phone share sheet: the privacy rule, private and plain links, the
// e-mail link, the WeChat and QZone cuts and links, the browser's share type,
// which buttons show, thumbnails, and the Weibo buttons' composers.
#include "app/notification/OstraShareTextViewController.h"
#include "app/notification/OstraShareTripViewController.h"
#include "app/notification/RLShareCustomUIActionSheetViewController.h"
#include "app/category/NSString+WeiXin.h"
#include "app/notification/RLShareService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Image.h"
#include "platform/outside/MailComposer.h"
#include "platform/outside/QQ.h"
#include "tests/app/notification/SharingStage.h"
#include "tests/support/ImageSamples.h"

namespace sharingtest {
namespace {

using Sheet = RLShareCustomUIActionSheetViewController;

// The tests slide the sheet up over a navigation controller, tap its buttons and check what
// follows: messages in the app logs, web requests, toasts, alerts or a new screen. show() sets the
// subject before the sheet appears and lets the slide finish. press() then finds a button by its
// localized label and taps it the way a finger would. WeChat messages arrive later, so the tests
// wait for them before reading the log. Most tests put up a new sheet for each share.
class ShareSheet : public SharingStage {
protected:
    // The callback fills in the subject between creation and showing, so the sheet already knows
    // what it shares when it appears. The half second covers the slide, and the layout pass gives
    // the buttons the frames that a tap needs.
    std::shared_ptr<Sheet> show(std::function<void(Sheet&)> subject) {
        auto sheet = Sheet::create();
        subject(*sheet);
        sheet->showInViewController(nav);
        rltest::advance(0.5);
        window->layoutIfNeeded();
        return sheet;
    }
    // The host takes the sheet as a child while it is up, so a missing parent means that it was
    // closed.
    static bool isShown(const std::shared_ptr<Sheet>& sheet) { return sheet->parentViewController() != nullptr; }
    // A finger on the sheet's button of that title.
    [[nodiscard]] static ::testing::AssertionResult press(const std::shared_ptr<Sheet>& sheet, const char* titleKey) {
        const std::string label = core::localized(titleKey);
        if (sheet && sheet->actionSheetView)
            for (const auto& sub : sheet->actionSheetView->subviews())
                if (auto button = std::dynamic_pointer_cast<ui::Button>(sub); button && button->accessibilityLabel == label) {
                    // The tap fails when another view lies over the button, so a button that is
                    // present but covered does not count as pressed.
                    if (ui::sim::tap(button)) return ::testing::AssertionSuccess();
                    return ::testing::AssertionFailure() << label << ": another view takes the tap";
                }
        return ::testing::AssertionFailure() << "no button " << label;
    }
    // Counts all messages since the log began: a test's third share waits for 3 and reads sent[2].
    std::vector<outside::SendMessageToWXReq> waitForWeixin(size_t n = 1) {
        EXPECT_TRUE(rltest::runUntil([&] { return outside::WeChatApp::sentMessages().size() >= n; }));
        return outside::WeChatApp::sentMessages();
    }
    static std::string repeat(const char* piece, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += piece;
        return text;
    }
    Json owner(uint64_t id) { return Json{{"id", id}, {"username", "owner"}}; }
};

TEST_F(ShareSheet, APrivateTripIsRefusedByEveryButtonButSave) {
    signIn();
    // Privacy 2 is refused outright. Privacy 1, used in TripLinks, can still be shared.
    auto sheet = show([&](Sheet& s) { s.sharedTrip = trip(31, Json{{"privacy", 2}, {"user", owner(7)}}); });
    renderWindow("share-sheet.png");
    for (const char* button : {"WEIXIN_TIMELINE", "WEIXIN_FRIEND", "SHARE_SINA_WEIBO", "SHARE_TENCENT_WEIBO",
                               "SHARE_QZONE", "EMAIL"}) {
        SCOPED_TRACE(button);
        // Each button shows the same text, so looking at the last toast alone could match the one
        // before. The count has to grow by exactly one for each press.
        const size_t before = ui::Toast::history().size();
        ASSERT_TRUE(press(sheet, button));
        rltest::drain();
        ASSERT_EQ(ui::Toast::history().size(), before + 1);
        EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("SHARE_PRIVACY_LIMITED"));
        // The refusal leaves the sheet open, which is also what lets one sheet serve all six
        // presses.
        EXPECT_TRUE(isShown(sheet));
    }
    EXPECT_TRUE(outside::WeChatApp::sentMessages().empty());
    EXPECT_TRUE(outside::QQApp::qzoneShares().empty());
    // No composer opened.
    for (const auto& screen : nav->viewControllers())
        EXPECT_FALSE(std::dynamic_pointer_cast<OstraViewControllerBase>(screen)) << screen->className();
}

// One row: who owns the trip, its privacy, whether the server hands out a private link, and the
// link expected in the end. The signed-in user is 7 in each row.
struct LinkCase {
    const char* name;
    uint64_t owner;
    int privacy;
    bool privateLinkAnswers;
    const char* expected;  // "private", or a path of the web base
};

class TripLinks : public ShareSheet, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(TripLinks, WeChatAndQZoneGetTheRightLink) {
    const auto& c = GetParam();
    signIn(Json::object(), 7);
    const std::string privateUrl = api.baseUrl() + "/trips/31/?user=7&key=abc";
    // The refusing row answers 403, and the share must then fall back to the plain trip link
    // instead of failing.
    api.on("GET", "/trips/31/private_url/",
           c.privateLinkAnswers ? Reply::json({{"url", privateUrl}}) : Reply::json({{"prompt", "no"}}, 403));
    auto t = trip(31, Json{{"privacy", c.privacy}, {"user", owner(c.owner)}});
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = t; }), "WEIXIN_FRIEND"));
    auto sent = waitForWeixin();
    // The private link contains the server's base address, known only at run time, so the row says
    // "private" and the address is filled in here.
    const std::string expected =
        std::string(c.expected) == "private" ? privateUrl : api.baseUrl() + c.expected;
    // WeChat gets the link with a query added, QZone below gets the same link without it.
    EXPECT_EQ(sent[0].message.mediaObject->webpageUrl, WeiXin::stringByAppendingWeiXinQuery(expected));
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = t; }), "SHARE_QZONE"));
    // Waits here because the QZone share of a trip may first have to fetch the private link.
    ASSERT_TRUE(rltest::runUntil([] { return !outside::QQApp::qzoneShares().empty(); }));
    EXPECT_EQ(outside::QQApp::qzoneShares()[0].url, expected);
    // The link is asked without the cached step: each share asks once.
    EXPECT_EQ(api.requestCount("/trips/31/private_url/"), std::string(c.name) == "OwnFriendsOnly" ||
                                                                  std::string(c.name) == "PrivateLinkFails"
                                                              ? 2u
                                                              : 0u);
}

// Each later row changes one thing from the first: the owner, the privacy or the server's answer.
// Any of these changes alone brings back the plain link.
INSTANTIATE_TEST_SUITE_P(
    Trips, TripLinks,
    ::testing::Values(LinkCase{"OwnFriendsOnly", 7, 1, true, "private"},
                      LinkCase{"AnotherUsersFriendsOnly", 8, 1, true, "/trips/31/"},
                      LinkCase{"OwnPublic", 7, 0, true, "/trips/31/"},
                      LinkCase{"PrivateLinkFails", 7, 1, false, "/trips/31/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareSheet, EmailLinks) {
    auto own = trip(31, Json{{"privacy", 1}, {"user", owner(7)}});
    // Worked out before anyone signs in: the link depends on the trip and the user id passed in,
    // and no request is prepared for it.
    const std::string key = Sheet::emailLink(*own, 7);
    const std::string prefix = api.baseUrl() + "/trips/31/?user=7&key=";
    // Searching backwards from position 0 can match only at the start, so this tests that the link
    // begins with the prefix. It is fatal because substr below relies on it.
    ASSERT_EQ(key.rfind(prefix, 0), 0u) << key;
    const std::string hex = key.substr(prefix.size());
    // An MD5 digest has 128 bits, which makes 32 hex digits.
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(hex, OstraModel::md5("731h3#w!Zq&m"));
    // The plain e-mail link ends without a slash, unlike the "/trips/31/" that WeChat and QZone
    // get. A public trip and another user's trip both give this form.
    EXPECT_EQ(Sheet::emailLink(*trip(31, Json{{"privacy", 0}, {"user", owner(7)}}), 7), api.baseUrl() + "/trips/31");
    EXPECT_EQ(Sheet::emailLink(*trip(31, Json{{"privacy", 1}, {"user", owner(8)}}), 7), api.baseUrl() + "/trips/31");

    // Signs in as the same user 7, so that the sheet has to produce the very link computed above.
    signIn(Json::object(), 7);
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = own; }), "EMAIL"));
    auto composers = outside::MailComposer::presentedComposers();
    ASSERT_EQ(composers.size(), 1u);
    // The variable holds the whole link, so the body must contain the address and the key
    // unbroken.
    EXPECT_NE(composers[0]->messageBody().find(key), std::string::npos);
}

TEST_F(ShareSheet, WeChatCutKeeps1024AndCuts1025To1023) {
    // The character counts as one UTF-16 unit, so the lengths here are exact. 1024 units pass
    // untouched, but one more brings the result down to 1023, not 1024.
    EXPECT_EQ(core::utf16Length(Sheet::weixinCut(repeat("山", 1024))), 1024u);
    EXPECT_EQ(core::utf16Length(Sheet::weixinCut(repeat("山", 1025))), 1023u);
    EXPECT_TRUE(core::isValidUtf8(Sheet::weixinCut(repeat("山", 1025))));
}

TEST_F(ShareSheet, QZoneTripSummaryOf501KeepsFiveHundred) {
    signIn();
    std::vector<std::string> cities(60, "Nice");
    auto t = trip(31, Json{{"cities", cities}});
    // The last city grows until the summary is 501 characters long.
    const size_t shortBy = 501 - core::utf16Length(RLShareService::tripSummary(*t));
    // Each x adds one unit, which works only while the last city appears in the summary in full.
    // The length check that follows confirms it.
    t->cities.back() += std::string(shortBy, 'x');
    const std::string summary = RLShareService::tripSummary(*t);
    ASSERT_EQ(core::utf16Length(summary), 501u);
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = t; }), "SHARE_QZONE"));
    ASSERT_TRUE(rltest::runUntil([] { return !outside::QQApp::qzoneShares().empty(); }));
    // One unit over the limit loses just that unit: the result is the plain first 500, with no
    // dots added.
    EXPECT_EQ(outside::QQApp::qzoneShares()[0].description, core::utf16Prefix(summary, 500));
}

TEST_F(ShareSheet, AWaypointGoesToTheTripPageOnQZoneAndToItsAnchorOnWeChat) {
    signIn();
    auto w = waypoint(31, 502, "", rltest::kNoServer + std::string("/s.jpg"));
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedWaypoint = w; }), "SHARE_QZONE"));
    ASSERT_EQ(outside::QQApp::qzoneShares().size(), 1u);
    // QZone gets the trip's page without the anchor. Calling RLShareService directly gives WeChat
    // the anchor too, and so does this sheet further down.
    EXPECT_EQ(outside::QQApp::qzoneShares()[0].url, api.baseUrl() + "/trips/31/");
    EXPECT_EQ(outside::QQApp::qzoneShares()[0].description, "127.0.0.1");
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedWaypoint = w; }), "WEIXIN_TIMELINE"));
    auto sent = waitForWeixin();
    // The expected value goes through the same helper as the sheet's, so the test stays right if
    // the added query changes.
    EXPECT_EQ(sent[0].message.mediaObject->webpageUrl,
              WeiXin::stringByAppendingWeiXinQuery(api.baseUrl() + "/trips/31/#wp502"));
    EXPECT_EQ(sent[0].scene, 1);
    // The small photo does not load: no thumbnail.
    EXPECT_TRUE(sent[0].message.thumbData.empty());
    // One event for each of the two shares, whichever app they went to.
    EXPECT_EQ(outside::Analytics::events("分享足迹").size(), 2u);
}

TEST_F(ShareSheet, TripThumbnailsFallBackAsTheyShould) {
    signIn();
    // The cover is 300 pixels wide, so a thumbnail of 80 shows that it was loaded and scaled down.
    api.on("GET", "/cover.jpg", Reply::text(rltest::sampleJpeg(300, 200), "image/jpeg"));
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = trip(31, Json{{"cover_image", api.url("/cover.jpg")}}); }),
                      "WEIXIN_FRIEND"));
    auto sent = waitForWeixin(1);
    auto thumb = gfx::Image::decode(sent[0].message.thumbData);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb->pixelWidth(), 80);
    // No cover: the icon. A cover that does not load: nothing.
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = trip(32); }), "WEIXIN_FRIEND"));
    // Waits for the total of 2 and reads the second entry. Waiting after every press keeps the log
    // in the order of the presses.
    sent = waitForWeixin(2);
    EXPECT_FALSE(sent[1].message.thumbData.empty());
    ASSERT_TRUE(press(show([&](Sheet& s) {
                          s.sharedTrip = trip(33, Json{{"cover_image", rltest::kNoServer + std::string("/c.jpg")}});
                      }),
                      "WEIXIN_FRIEND"));
    sent = waitForWeixin(3);
    EXPECT_TRUE(sent[2].message.thumbData.empty());
    // The server is told about each hand-over, with or without a thumbnail: three shares, three
    // requests.
    ASSERT_TRUE(waitForRequests("/accounts/shared_to_wechat/", 3));
}

// One row: the kind of subject, and whether the e-mail and save buttons are to be seen for it.
struct ButtonsCase {
    const char* name;
    int subject;  // 0 trip, 1 photo waypoint, 2 text waypoint, 3 page, 4 app
    bool email, save;
};

class SheetButtons : public ShareSheet, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(SheetButtons, EmailOnlyForTripsSaveOnlyForPhotos) {
    const auto& c = GetParam();
    // Exactly one subject is set for each row, so what shows depends on that subject alone.
    auto sheet = show([&](Sheet& s) {
        if (c.subject == 0) s.sharedTrip = trip(31);
        if (c.subject == 1) s.sharedWaypoint = waypoint(31, 1, "", "http://img.example/p.jpg");
        if (c.subject == 2) s.sharedWaypoint = waypoint(31, 1, "note");
        if (c.subject == 3) s.sharedWebPage = Json{{"wx_friend_title", "T"}};
        if (c.subject == 4) s.sharedFriends = true;
    });
    // Both buttons exist for every subject and are only hidden, so the flag is compared and not
    // the pointer.
    EXPECT_EQ(!sheet->emailBtn->isHidden(), c.email);
    EXPECT_EQ(!sheet->savePhotoBtn->isHidden(), c.save);
}

INSTANTIATE_TEST_SUITE_P(Subjects, SheetButtons,
                         ::testing::Values(ButtonsCase{"Trip", 0, true, false},
                                           ButtonsCase{"PhotoWaypoint", 1, false, true},
                                           ButtonsCase{"TextWaypoint", 2, false, false},
                                           ButtonsCase{"Page", 3, false, false}, ButtonsCase{"App", 4, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareSheet, APageSetsTheBrowsersShareTypeBySceneAndUsesItsTexts) {
    auto browser = RLWebViewController::initWithDefaultView();
    auto host = std::make_shared<ui::ViewController>();
    // The sheet is shown over this host, and the browser has to be among the host's children for
    // its shareType to be set.
    host->addChildViewController(browser);
    nav->pushViewController(host, false);  // the browser's host, where the app shows it
    rltest::advance(1);
    Json page = {{"share_url", "http://pages.example/summer"},
                 {"wx_friend_title", "Friend"},
                 {"wx_friend_summary", "Friend summary"},
                 {"wx_timeline_title", "Moments"},
                 {"wx_timeline_summary", "Moments summary"},
                 {"wx_image", rltest::kNoServer + std::string("/i.jpg")},
                 {"campaign_title", "summer"}};
    for (int scene : {1, 0}) {
        // Built by hand because show() always uses the navigation controller, while this sheet has
        // to go up over the browser's host.
        auto sheet = Sheet::create();
        sheet->setSharedWebPage(page);
        sheet->showInViewController(host);
        rltest::advance(0.5);
        window->layoutIfNeeded();
        ASSERT_TRUE(press(sheet, scene == 1 ? "WEIXIN_TIMELINE" : "WEIXIN_FRIEND"));
        // Scene 1 gives type 4 and scene 0 gives type 3. The value is read right after the tap, so
        // it must be set before the message has been built.
        EXPECT_EQ(browser->shareType, scene == 1 ? 4 : 3);
    }
    auto sent = waitForWeixin(2);
    // The hand-overs are built off the main loop: they may arrive in either order.
    if (sent.size() == 2 && sent[0].message.title == "Friend") std::swap(sent[0], sent[1]);
    EXPECT_EQ(sent[0].message.title, "Moments");
    EXPECT_EQ(sent[1].message.title, "Friend");
    EXPECT_EQ(sent[0].message.mediaObject->webpageUrl, "http://pages.example/summer");  // no marker
    EXPECT_FALSE(sent[0].message.thumbData.empty());  // the icon stands in
    EXPECT_EQ(outside::Analytics::events("网页专题分享").size(), 2u);
}

TEST_F(ShareSheet, TheWeiboButtonsOpenTheComposers) {
    signIn();
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = trip(31, Json{{"name", "Coast"}}); }), "SHARE_SINA_WEIBO"));
    rltest::advance(1);
    auto tripScreen = std::dynamic_pointer_cast<OstraShareTripViewController>(nav->topViewController());
    ASSERT_TRUE(tripScreen);
    // The composer has to carry the same trip that the sheet was given.
    EXPECT_EQ(tripScreen->trip->travelId, 31u);
    // Goes back first, so that the next top screen can only be the one opened by the second press.
    nav->popViewControllerAnimated(false);
    rltest::advance(1);
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedFriends = true; }), "SHARE_SINA_WEIBO"));
    rltest::advance(1);
    auto composer = std::dynamic_pointer_cast<OstraShareTextViewController>(nav->topViewController());
    ASSERT_TRUE(composer);
    // An app recommendation opens the text composer, not the trip one, with its own type, address
    // and ready-made text.
    EXPECT_EQ(composer->shareType, 4);
    EXPECT_EQ(composer->postUrl, "accounts/share_to_sns/");
    EXPECT_EQ(composer->defaultText, core::localized("SHARE_APP"));
}

TEST_F(ShareSheet, WithoutQQAnAppRecommendationToastsAndATripAlerts) {
    outside::QQApp::setInstalled(false);
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedFriends = true; }), "SHARE_QZONE"));
    // The same missing app is reported in two ways: a passing toast for the recommendation, an
    // alert for the trip.
    EXPECT_TRUE(toastShown(core::localized("NO_QQ_INSTALLED")));
    ASSERT_TRUE(press(show([&](Sheet& s) { s.sharedTrip = trip(31); }), "SHARE_QZONE"));
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    // The key is itself the Chinese text, so the lookup has to be done here as well to match the
    // current language.
    EXPECT_EQ(alert->message, std::optional<std::string>(core::localized("没有安装QQ客户端")));
}

// The screens that slide the sheet up keep no reference to it: closing it
// must still take its dimmed cover away, or the screen under it takes no
// more taps.
TEST_F(ShareSheet, ClosingASheetNobodyHoldsTakesItsCoverAway) {
    // Weak pointers watch the sheet and its view without keeping either alive, which would spoil
    // the check at the end.
    std::weak_ptr<Sheet> weak;
    std::weak_ptr<ui::View> cover;
    {
        // The inner block ends the test's own hold on the sheet. From there on only the host can
        // keep it.
        auto sheet = show([&](Sheet& s) { s.sharedWaypoint = waypoint(31, 1, "note"); });
        weak = sheet;
        cover = sheet->view();
        ASSERT_EQ(cover.lock()->superview(), nav->view());
    }
    auto cancel = weak.lock();
    ASSERT_TRUE(cancel) << "shown, the sheet is held by its host";
    // A strong pointer is needed just to make this call and is dropped right after it. The closing
    // slide then has to finish with no help from the test.
    cancel->slideOut();
    cancel.reset();
    rltest::advance(1);
    auto left = cover.lock();
    // Either end is fine: the cover is gone altogether, or it still exists but is no longer inside
    // another view.
    EXPECT_TRUE(!left || !left->superview()) << "the cover still lies over the screen";
    EXPECT_TRUE(weak.expired()) << "closed, nothing keeps the sheet";
}

// The panel in both languages: the buttons that show are stacked without gaps
// or overlaps and the panel rests on the bottom edge.
TEST_F(ShareSheet, ThePanelInBothLanguages) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        // Set before the sheet is created, so that its titles are looked up in this language.
        core::setPreferredLanguages({language});
        auto sheet = show([&](Sheet& s) { s.sharedWaypoint = waypoint(31, 1, "note"); });
        // Lets the slide end completely, since the panel's resting place is measured below.
        rltest::advance(1);
        std::vector<std::shared_ptr<ui::Button>> shown;
        for (const auto& sub : sheet->actionSheetView->subviews())
            if (auto button = std::dynamic_pointer_cast<ui::Button>(sub); button && !button->isHidden())
                shown.push_back(button);
        ASSERT_EQ(shown.size(), 6u);  // no e-mail, no save for a text waypoint
        EXPECT_EQ(shown[0]->titleForState(ui::ControlStateNormal),
                  std::optional<std::string>(core::localized("WEIXIN_TIMELINE")));
        // Each button has to end at or above the top of the next one. This rules out overlaps and
        // fixes the order from top to bottom.
        for (size_t i = 1; i < shown.size(); ++i)
            EXPECT_LE(shown[i - 1]->frame().maxY(), shown[i]->frame().y());
        const auto panel = sheet->actionSheetView->frame();
        // The panel's lower edge has to meet the lower edge of the view that holds it.
        EXPECT_DOUBLE_EQ(panel.maxY(), sheet->view()->frame().height());
        // The buttons' frames are relative to the panel, so the last one is compared with the
        // panel's height and not with its lower edge.
        EXPECT_LE(shown.back()->frame().maxY(), panel.height());
        renderWindow(std::string("share-sheet-") + language + ".png");
        // Closes this sheet before the next language, so that two are never up together.
        sheet->slideOut();
        rltest::advance(1);
    }
    core::setPreferredLanguages({"en"});
}

}  // namespace
}  // namespace sharingtest
