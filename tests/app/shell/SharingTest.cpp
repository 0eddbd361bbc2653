// The hub's sharing: the new-passport prompt and its share text, WeChat
// shares of a trip (scene, report type, thumbnail or none, the time-out) and
// of the app, the description cut, server-side posts and their retry prompt.
#include <functional>
#include <set>

#include "app/net/OstraAppKeys.h"
#include "app/people/OstraPassportInfo.h"
#include "app/shell/DialogTurn.h"
#include "app/shell/RLTutorialManager.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/MailComposer.h"
#include "platform/outside/WeChat.h"
#include "platform/ui/ActionSheet.h"
#include "tests/app/shell/HubTestSupport.h"
#include "tests/support/ImageSamples.h"

namespace hubtest {
namespace {

// Drives the hub's share calls and checks what reaches the user, WeChat, the mail composer or the
// fixture server. The Sharing fixture registers a bare share-text screen under the class name the
// hub opens, so the texts and numbers handed to that screen can be read back from its fields. A
// typical test signs in, calls the hub, taps through an alert or sheet, and then looks at the
// screen on top, the sent messages or the recorded requests. Much of this happens on the run loop,
// so the order of draining, advancing the clock and reading results matters. The description cut
// is tested by itself, without the fixture.
class ShareTextScreen : public ui::ViewController {
public:
    std::string defaultText;
    std::string postUrl;
    int shareType = 0;
    Json shareData;
};

class Sharing : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // The registry ties the class name and the property names, both strings, to this class and
        // its fields. The names must match what the hub sets, or the screen would not be found or
        // its fields would keep their defaults.
        ui::ClassRegistry::shared()
            .registerClass<ShareTextScreen>("OstraShareTextViewController")
            .property("defaultText", &ShareTextScreen::defaultText)
            .property("postUrl", &ShareTextScreen::postUrl)
            .property("shareType", &ShareTextScreen::shareType)
            .property("shareData", &ShareTextScreen::shareData);
        outside::WXApi::registerApp(kOstraWeChatAppId);
        // Both reporting endpoints answer ok from the start, so a test can share and then count or
        // read the reports without setting up replies of its own.
        api.on("POST", "/accounts/shared_to_wechat/", Reply::json({{"status", "ok"}}));
        api.on("POST", "/analytics/activities/", Reply::json({{"status", "ok"}}));
    }
    // Gives null when the top screen is of another class, so callers assert on the result before
    // reading its fields. The second of run loop time lets the opening of the screen finish first.
    std::shared_ptr<ShareTextScreen> shownShareText() {
        rltest::advance(1);
        return std::dynamic_pointer_cast<ShareTextScreen>(nav->topViewController());
    }
    // Taps the first button that is not cancel, which is the accepting answer, and drains so that
    // its handler has run on return. The alert is handed back even though it has been tapped; null
    // means there was none to tap.
    std::shared_ptr<ui::AlertView> tapShareNow() {
        auto alert = ui::AlertView::frontAlert();
        if (alert) alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
        rltest::drain();
        return alert;
    }
};

// One passport code with the localization key of the question it should raise and the word that
// should stand for it in the share text.
struct PassportCase {
    const char* code;
    const char* promptKey;
    const char* kind;
};

class PassportShare : public Sharing, public ::testing::WithParamInterface<PassportCase> {};

TEST_P(PassportShare, AreasAndCountriesGetTheirOwnTexts) {
    const auto& c = GetParam();
    auto user = signIn({}, 42);
    // The name is the same in each case, so the code alone decides between the area and the
    // country wording.
    auto passport = OstraPassportInfo::passportInfoFromDict(Json{{"name", "Somewhere"}, {"code", c.code}});
    hub->shareNewPassport(passport);
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, std::optional<std::string>(core::format(core::localized(c.promptKey), "Somewhere")));
    tapShareNow();
    auto screen = shownShareText();
    ASSERT_TRUE(screen);
    // The arguments go in the order kind, place name, user id. For HK that is "area", "Somewhere"
    // and the signed-in user's id.
    EXPECT_EQ(screen->defaultText,
              core::format(core::localized("SHARE_NEW_PASSPORT_TEXT"), std::string(c.kind), "Somewhere", user->userId));
    EXPECT_EQ(screen->postUrl, "accounts/share_to_sns/new_passport/");
    EXPECT_EQ(screen->shareType, 3);
    EXPECT_EQ(screen->shareData, (Json{{"code", c.code}}));
}

// The code becomes the test's name suffix. GoogleTest wants such suffixes unique and made of
// letters, digits or underscores, so a second row with the same code would need another naming
// rule.
INSTANTIATE_TEST_SUITE_P(Codes, PassportShare,
                         ::testing::Values(PassportCase{"HK", "SHARE_NEW_PASSPORT_PROMPT_AREA", "area"},
                                           PassportCase{"MO", "SHARE_NEW_PASSPORT_PROMPT_AREA", "area"},
                                           PassportCase{"FR", "SHARE_NEW_PASSPORT_PROMPT_COUNTRY", "country"}),
                         [](const auto& info) { return std::string(info.param.code); });

// A stamp is earned by an upload in the background, whatever is on screen:
// its question waits for the dialog or hint that is up, then comes alone.
TEST_F(Sharing, AStampsQuestionWaitsForTheDialogOnScreen) {
    signIn({}, 42);
    // Looks through the visible alerts, not just the front one, and compares the full French
    // question, so the "Saved" alert or a question about another country doesn't count.
    auto stampAsked = [] {
        for (const auto& a : ui::AlertView::visibleAlerts())
            if (a->message == core::format(core::localized("SHARE_NEW_PASSPORT_PROMPT_COUNTRY"), "France")) return true;
        return false;
    };
    struct Case {
        const char* what;
        std::function<std::function<void()>()> show;  // shows the dialog, answers how it goes
    };
    // Each entry puts up its dialog and returns a closure that closes it. The closure holds the
    // dialog by shared pointer, and closing differs by kind: a button tap for the alert, the
    // cancel button for the sheet, and the manager's dismissal for the hint.
    const std::vector<Case> cases = {
        {"an alert",
         [] {
             auto alert = ui::AlertView::create(std::nullopt, std::string("Saved"), nullptr, std::string("OK"));
             alert->show();
             return std::function<void()>([alert] { alert->tapButtonAtIndex(0); });
         }},
        {"an action sheet",
         [this] {
             auto sheet = ui::ActionSheet::create(std::nullopt, nullptr, std::string("Cancel"), std::nullopt, {"Share"});
             EXPECT_TRUE(sheet->showInView(root->view()));
             return std::function<void()>([sheet] { sheet->tapButtonAtIndex(sheet->cancelButtonIndex); });
         }},
        {"a hint",
         [] {
             auto hint = ui::View::create({0, 0, 320, 480});
             RLTutorialManager::shared()->displayTutorialView(hint, nullptr);
             return std::function<void()>([hint] { RLTutorialManager::shared()->dismissTutorialView(hint); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto close = c.show();
        rltest::drain();
        // Checks that this kind of dialog is recognised as being on screen before the wait is
        // tested; without that, the rest of the case would say nothing about waiting.
        ASSERT_TRUE(DialogTurn::dialogOnScreen());
        hub->shareNewPassport(OstraPassportInfo::passportInfoFromDict(Json{{"name", "France"}, {"code", "FR"}}));
        // The clock moves on well after the call, so a question that was merely delayed, rather
        // than held back by the dialog, would show up here.
        rltest::advance(3);
        EXPECT_FALSE(stampAsked()) << "not over " << c.what;
        close();
        rltest::advance(2);
        ASSERT_TRUE(stampAsked()) << "once it has gone";
        EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
        // Declining clears the screen for the next case, and after the last case for the two
        // stamps below.
        ui::AlertView::frontAlert()->tapButtonAtIndex(ui::AlertView::frontAlert()->cancelButtonIndex);
        rltest::drain();
    }
    // Two stamps at once: one question, then the other.
    hub->shareNewPassport(OstraPassportInfo::passportInfoFromDict(Json{{"name", "France"}, {"code", "FR"}}));
    // Asked while the French question is still unanswered, so it has to queue. Cancelling the
    // first question must let the second through, not drop it.
    hub->shareNewPassport(OstraPassportInfo::passportInfoFromDict(Json{{"name", "Japan"}, {"code", "JP"}}));
    rltest::advance(3);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(stampAsked());
    ui::AlertView::frontAlert()->tapButtonAtIndex(ui::AlertView::frontAlert()->cancelButtonIndex);
    rltest::advance(2);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::frontAlert()->message,
              core::format(core::localized("SHARE_NEW_PASSPORT_PROMPT_COUNTRY"), "Japan"));
}

// The trip's end and its mileage come back from the server too: each waits
// its turn behind what is on screen, in the order they came.
TEST_F(Sharing, TheTripsEndQuestionAndTheMileageSheetWaitTheirTurn) {
    signIn();
    auto saved = ui::AlertView::create(std::nullopt, std::string("Saved"), nullptr, std::string("OK"));
    saved->show();
    // With "Saved" still up, both calls have to queue. Closing it brings the trip question alone,
    // and answering that brings the mileage sheet.
    hub->shareFinishedTrip(trip(70, true, Json{{"name", "Alps"}}));
    hub->shareNewMilageWithTrip(trip(71, true, Json{{"name", "Alps"}}));
    rltest::advance(3);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty());
    saved->tapButtonAtIndex(0);
    rltest::advance(2);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::frontAlert()->message, core::format(core::localized("SHARE_TRIP_%@"), "Alps"));
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty()) << "one at a time";
    // Cancel is tapped because accepting would open the trip's own share sheet, and the sheet
    // counted below must be the mileage one.
    ui::AlertView::frontAlert()->tapButtonAtIndex(ui::AlertView::frontAlert()->cancelButtonIndex);
    rltest::advance(2);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
}

TEST_F(Sharing, NoPassportPromptWhileSignedOut) {
    auto passport = OstraPassportInfo::passportInfoFromDict(Json{{"name", "France"}, {"code", "FR"}});
    // Nobody has signed in here. PassportShare finds its alert straight after the same call, so
    // the absence can be checked without moving the clock.
    hub->shareNewPassport(passport);
    EXPECT_FALSE(ui::AlertView::frontAlert());
}

TEST_F(Sharing, ChatReportsTypeOneMomentsTypeTwoAndNoCoverMeansNoThumbnail) {
    // The trip has no cover image, so there is nothing to download and both messages can be read
    // right after the calls.
    auto t = trip(61, true, Json{{"name", "Coast"}, {"cities", {"Nice", "Cannes"}}, {"day_count", 3}});
    // One share at a time: two reports in flight may reach the server in either order.
    hub->shareToWeixin(t, outside::WXSceneSession);
    ASSERT_TRUE(waitForRequests("/accounts/shared_to_wechat/", 1));
    hub->shareToWeixin(t, outside::WXSceneTimeline);
    auto sent = outside::WeChatApp::sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].scene, outside::WXSceneSession);
    EXPECT_EQ(sent[1].scene, outside::WXSceneTimeline);
    EXPECT_TRUE(sent[0].message.thumbData.empty());
    EXPECT_EQ(sent[0].message.title, "Coast");
    // The city names are joined with a bullet into the description.
    EXPECT_NE(sent[0].message.description.find("Nice • Cannes"), std::string::npos);
    ASSERT_TRUE(sent[0].message.mediaObject);
    const auto& link = sent[0].message.mediaObject->webpageUrl;
    EXPECT_NE(link.find("/trips/61/"), std::string::npos) << link;
    EXPECT_NE(link.find("?d="), std::string::npos) << link;
    ASSERT_TRUE(waitForRequests("/accounts/shared_to_wechat/", 2));
    auto reports = api.requestsTo("/accounts/shared_to_wechat/");
    EXPECT_EQ(reports[0].formValue("type"), std::optional<std::string>("1"));
    EXPECT_EQ(reports[1].formValue("type"), std::optional<std::string>("2"));
    EXPECT_EQ(reports[0].formValue("trip_id"), std::optional<std::string>("61"));
}

TEST_F(Sharing, ACoverBecomesTheThumbnailAndASilentOneTimesOut) {
    // The cover is 320 by 200, which scaled evenly to a width of 80 would be 80 by 50. The 80 by
    // 80 checked below shows that the thumbnail is made square.
    api.on("GET", "/covers/61.jpg", Reply::text(rltest::sampleJpeg(320, 200), "image/jpeg"));
    api.on("GET", "/covers/62.jpg", Reply::neverAnswers());
    hub->shareToWeixin(trip(61, true, Json{{"cover_image", api.url("/covers/61.jpg")}}), outside::WXSceneSession);
    ASSERT_TRUE(rltest::runUntil([] { return outside::WeChatApp::sentMessages().size() == 1; }));
    auto thumb = gfx::Image::decode(outside::WeChatApp::sentMessages()[0].message.thumbData);
    ASSERT_TRUE(thumb.ok());
    EXPECT_EQ(thumb->width(), 80);
    EXPECT_EQ(thumb->height(), 80);

    hub->shareToWeixin(trip(62, true, Json{{"cover_image", api.url("/covers/62.jpg")}}), outside::WXSceneSession);
    // Once the request has arrived, the share is known to be waiting on a cover that won't come.
    // The count of one is still the message for trip 61.
    ASSERT_TRUE(waitForRequests("/covers/62.jpg"));
    EXPECT_EQ(outside::WeChatApp::sentMessages().size(), 1u) << "waits for the cover first";
    // Goes just past the limit. The share is then sent without a thumbnail instead of being
    // dropped.
    rltest::advance(OstraServices::kThumbnailTimeout + 0.1);
    ASSERT_EQ(outside::WeChatApp::sentMessages().size(), 2u);
    EXPECT_TRUE(outside::WeChatApp::sentMessages()[1].message.thumbData.empty());
}

TEST_F(Sharing, WithoutWeChatNothingIsSentOrReported) {
    outside::WeChatApp::setInstalled(false);
    hub->shareToWeixin(trip(61, true), outside::WXSceneSession);
    ASSERT_TRUE(ui::AlertView::frontAlert());
    EXPECT_EQ(ui::AlertView::frontAlert()->message, std::optional<std::string>(core::localized("NO_WEIXIN_INSTALLED")));
    // Gives a stray message or report half a second to turn up before both are checked to be
    // absent.
    rltest::advance(0.5);
    EXPECT_TRUE(outside::WeChatApp::sentMessages().empty());
    EXPECT_EQ(api.requestCount("/accounts/shared_to_wechat/"), 0u);
}

TEST_F(Sharing, TheAppGoesToMomentsWithTheIconAndIsReported) {
    hub->shareToFriendsWeixin(outside::WXSceneTimeline);
    hub->shareToFriendsWeixin(outside::WXSceneSession);
    auto sent = outside::WeChatApp::sentMessages();
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_TRUE(sent[0].message.mediaObject);
    EXPECT_NE(sent[0].message.mediaObject->webpageUrl.find("/downloads/"), std::string::npos);
    EXPECT_FALSE(sent[0].message.thumbData.empty()) << "the app icon";
    EXPECT_TRUE(sent[1].message.thumbData.empty());
    ASSERT_TRUE(waitForRequests("/analytics/activities/", 2));
    // The two reports race each other to the server.
    std::set<std::string> channels;
    for (const auto& report : api.requestsTo("/analytics/activities/")) {
        // A report without the argument adds an empty string, which makes the comparison below
        // fail. Using a set leaves the order of arrival out of it.
        channels.insert(report.formValue("arg1").value_or(""));
        EXPECT_EQ(report.formValue("activity"), std::optional<std::string>("invite_friend"));
    }
    EXPECT_EQ(channels, (std::set<std::string>{"friends", "friends_circle"}));
}

TEST(WeixinCut, KeepsUpTo1024CharactersAndNeverSplitsOne) {
    const std::string han = "途";  // three bytes
    struct Case {
        std::string text;
        size_t characters;
    };
    auto repeat = [](const std::string& s, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    // The limit counts characters, not bytes: 1024 three-byte characters, 3072 bytes, stay whole.
    // One character over the limit brings the text down to 1023, not 1024.
    for (const auto& c : {Case{repeat("a", 1024), 1024}, Case{repeat("a", 1025), 1023}, Case{repeat(han, 1025), 1023},
                          Case{repeat(han, 1024), 1024}, Case{"", 0}}) {
        auto cut = OstraServices::cutForWeixin(c.text);
        size_t count = 0;
        // In UTF-8 the bytes after a character's first have 10 as their top bits, so skipping them
        // counts characters. The sample character is E9 80 94: E9 is counted, 80 and 94 are not.
        for (unsigned char ch : cut) count += (ch & 0xC0) != 0x80;
        EXPECT_EQ(count, c.characters);
        // The result must be a plain prefix of the input, with nothing such as an ellipsis added.
        EXPECT_EQ(c.text.compare(0, cut.size(), cut), 0);
    }
}

TEST_F(Sharing, FinishedTripSheetOpensTheShareTextWithoutData) {
    signIn();
    auto t = trip(70, true, Json{{"name", "Alps"}});
    hub->shareFinishedTrip(t);
    // Accepting the question doesn't share yet; it opens a sheet of channels, and the choice there
    // leads to the share-text screen.
    ASSERT_TRUE(tapShareNow());
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_TRUE(sheets[0]->tapButtonWithTitle(core::localized("SHARE_SNS_WEIBO_QQ")));
    rltest::drain();
    auto screen = shownShareText();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->postUrl, "accounts/share_to_sns/trip_end/");
    EXPECT_EQ(screen->shareType, 2);
    // A passport share passes its code here, while a finished trip passes nothing and carries its
    // link in the text instead.
    EXPECT_TRUE(screen->shareData.is_null());
    EXPECT_NE(screen->defaultText.find("/trips/70/"), std::string::npos);
}

TEST_F(Sharing, MileageSheetSendsTheTripToMoments) {
    signIn();
    // Unlike the finished trip, mileage goes straight to the sheet with no question before it.
    hub->shareNewMilageWithTrip(trip(71, true, Json{{"name", "Alps"}}));
    auto sheets = ui::ActionSheet::visibleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_TRUE(sheets[0]->tapButtonWithTitle(core::localized("WEIXIN_TIMELINE")));
    rltest::drain();
    ASSERT_EQ(outside::WeChatApp::sentMessages().size(), 1u);
    EXPECT_EQ(outside::WeChatApp::sentMessages()[0].scene, outside::WXSceneTimeline);
}

TEST_F(Sharing, ServerPostsNeedALinkedUserAndOfferARetryOnFailure) {
    signIn();
    // Signed in but with no linked account, so the call must end without a request.
    hub->doSharePassportsIfPossible();
    rltest::advance(0.5);
    EXPECT_EQ(api.requestCount("/accounts/share_to_sns/passports/"), 0u);
    signIn(Json{{"sina", true}});
    api.on("POST", "/accounts/share_to_sns/passports/", Reply::withStatus(500));
    hub->doSharePassportsIfPossible();
    // The retry question comes after the failed reply, so the test waits for it and knows it by
    // its tag, not its wording.
    ASSERT_TRUE(rltest::runUntil([&] {
        auto alert = ui::AlertView::frontAlert();
        return alert && alert->tag == OstraServices::kTagSharePassports;
    }));
    EXPECT_EQ(api.lastRequest().formValue("share_to"), std::optional<std::string>("sina"));
    // The reply has to change before the retry is tapped, or the second post would fail like the
    // first.
    api.on("POST", "/accounts/share_to_sns/passports/", Reply::json({{"status", "ok"}}));
    tapShareNow();
    ASSERT_TRUE(rltest::runUntil([&] { return toastShown(core::localized("SHARE_SUCCEED")); }));
    // The failed post and its retry make two; the call by the unlinked user added none.
    EXPECT_EQ(api.requestCount("/accounts/share_to_sns/passports/"), 2u);
}

TEST_F(Sharing, MailOnlyForTargetOne) {
    // The target is 2, so neither a composer nor an alert about mail may appear.
    hub->shareImage(std::nullopt, "Trip", "http://example/trips/1/", 2, false);
    EXPECT_FALSE(ui::AlertView::frontAlert());
    EXPECT_TRUE(outside::MailComposer::presentedComposers().empty());
}

TEST_F(Sharing, MailOfARouteAttachesThePictureAndStaysOnAFailedSend) {
    gfx::Image route(40, 30);
    hub->shareImage(route, "Coast", "http://www.example.com/trips/5/", 1, true);
    auto composer = outside::MailComposer::lastPresented();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->subject(), "Coast");
    EXPECT_EQ(composer->tag, 1);
    ASSERT_EQ(composer->attachments().size(), 1u);
    EXPECT_EQ(composer->attachments()[0].fileName, "track.png");
    EXPECT_EQ(composer->attachments()[0].mimeType, "image/png");
    EXPECT_NE(composer->messageBody().find("http://www.example.com/trips/5/"), std::string::npos);
    EXPECT_NE(composer->messageBody().find("Coast"), std::string::npos);
    // A failed send leaves the composer up and records no event, so the same composer can finish a
    // second time below. The successful send then closes it and records the event once.
    composer->finish(outside::MailComposeResult::Failed);
    rltest::drain();
    EXPECT_TRUE(composer->isPresented());
    EXPECT_TRUE(outside::Analytics::events("旅程轨迹截屏分享").empty());
    composer->finish(outside::MailComposeResult::Sent);
    rltest::drain();
    EXPECT_FALSE(composer->isPresented());
    EXPECT_EQ(outside::Analytics::events("旅程轨迹截屏分享").size(), 1u);
}

TEST_F(Sharing, NoMailAccountOnlySaysSo) {
    outside::MailComposer::setCanSendMail(false);
    hub->shareImage(std::nullopt, "Coast", "http://www.example.com/trips/5/", 1, false);
    EXPECT_TRUE(outside::MailComposer::presentedComposers().empty());
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, std::optional<std::string>("No e-mail account is set up"));
}

}  // namespace
}  // namespace hubtest
