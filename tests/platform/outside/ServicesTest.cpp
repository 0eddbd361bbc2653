// Composers, analytics, crash reporter, push service and photo editor: each
// records what it was asked and answers as the test tells it.
#include <gtest/gtest.h>

#include "platform/outside/Analytics.h"
#include "platform/outside/CrashReporter.h"
#include "platform/outside/MailComposer.h"
#include "platform/outside/PhotoEditor.h"
#include "platform/outside/PushService.h"
#include "platform/outside/SmsComposer.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace outside;

namespace {
// Notes each result and closes the composer from inside the callback, except after a failure. The
// mail test relies on that exception to finish the same composer twice.
struct MailListener : MailComposeDelegate {
    std::vector<MailComposeResult> results;
    void mailComposeControllerDidFinish(MailComposer& c, MailComposeResult r, const std::optional<core::Error>&) override {
        results.push_back(r);
        if (r != MailComposeResult::Failed) c.dismiss();
    }
};
// Only notes the results; the test has to dismiss the composer itself.
struct SmsListener : MessageComposeDelegate {
    std::vector<MessageComposeResult> results;
    void messageComposeViewControllerDidFinish(SmsComposer&, MessageComposeResult r) override { results.push_back(r); }
};
}  // namespace

TEST(MailComposer, RecordsTheMailAndReportsTheUsersChoice) {
    rltest::TempHome home;
    EXPECT_TRUE(MailComposer::canSendMail());
    auto listener = std::make_shared<MailListener>();
    auto mail = MailComposer::create();
    mail->mailComposeDelegate = listener;
    mail->setSubject("我的旅程");
    mail->setMessageBody("<a href=\"http://example.test/trips/1/\">看看</a>", true);
    mail->addAttachmentData({0x89, 'P', 'N', 'G'}, "image/png", "track.png");
    mail->tag = 1;
    mail->present();
    // Compares the shared pointers, so it has to be the very object that was presented.
    ASSERT_EQ(MailComposer::lastPresented(), mail);
    EXPECT_EQ(mail->attachments().at(0).fileName, "track.png");
    EXPECT_TRUE(mail->isHTML());

    mail->finish(MailComposeResult::Failed, core::Error("MFMailComposeErrorDomain", 1, "no network"));
    // Nothing has been reported yet when finish() returns; the delegate hears of it once the run
    // loop turns.
    EXPECT_TRUE(listener->results.empty());
    ASSERT_TRUE(rltest::runUntil([&] { return listener->results.size() == 1; }));
    EXPECT_TRUE(mail->isPresented());  // a failure leaves it on screen
    mail->finish(MailComposeResult::Sent);
    ASSERT_TRUE(rltest::runUntil([&] { return listener->results.size() == 2; }));
    EXPECT_FALSE(mail->isPresented());
    // The listener dismissed the composer in its callback, so it must also have left the list of
    // presented ones.
    EXPECT_TRUE(MailComposer::presentedComposers().empty());

    MailComposer::setCanSendMail(false);
    EXPECT_FALSE(MailComposer::canSendMail());
}

TEST(SmsComposer, RecordsTheTextAndReportsTheResult) {
    rltest::TempHome home;
    auto listener = std::make_shared<SmsListener>();
    auto sms = SmsComposer::create();
    sms->messageComposeDelegate = listener;
    sms->body = "来漫光旅行找我";
    sms->recipients = {"13800000000"};
    sms->present();
    EXPECT_EQ(SmsComposer::presentedComposers().size(), 1u);
    // Finishes through the static accessor, the way a test reaches a composer that the app created
    // for itself.
    SmsComposer::lastPresented()->finish(MessageComposeResult::Cancelled);
    ASSERT_TRUE(rltest::runUntil([&] { return !listener->results.empty(); }));
    EXPECT_EQ(listener->results[0], MessageComposeResult::Cancelled);
    sms->dismiss();
    EXPECT_TRUE(SmsComposer::presentedComposers().empty());
    // The delegate is not kept alive by the composer.
    listener.reset();
    // The test held the only strong reference to the listener, so the delegate is gone by now.
    // Finishing and then running the queue has to cope with that and call nobody.
    sms->finish(MessageComposeResult::Sent);
    rltest::drain();
    SmsComposer::setCanSendText(false);
    EXPECT_FALSE(SmsComposer::canSendText());
}

TEST(Analytics, RecordsSessionPagesAndEventsInOrder) {
    rltest::TempHome home;
    Analytics::setCrashReportEnabled(false);
    Analytics::setLogEnabled(false);
    Analytics::startWithAppkey("7DE804CDEBE882115901BE4CCD4A430C", "AppStore_iphone");
    Analytics::beginLogPageView("RootViewController");
    Analytics::beginLogPageView("OstraTripViewController");
    Analytics::event("分享旅程", "微信好友");
    Analytics::event("SNS绑定", Json{{"方式", "SSO"}});
    Analytics::event("打开");
    // An array is not a valid set of parameters. The event is still recorded, but further down its
    // parameters have to be an object.
    Analytics::event("bad parameters", Json::array({1, 2}));
    Analytics::endLogPageView("RootViewController");
    Analytics::setGlobalValue("city", "北京");

    EXPECT_TRUE(Analytics::isStarted());
    EXPECT_EQ(Analytics::channelId(), "AppStore_iphone");
    EXPECT_FALSE(Analytics::crashReportEnabled());
    EXPECT_FALSE(Analytics::logEnabled());
    EXPECT_EQ(Analytics::globalValues()["city"], "北京");
    // Seven records: two pages begun, four events and one page ended. Starting, the switches and
    // the global value are not recorded.
    EXPECT_EQ(Analytics::records().size(), 7u);
    auto share = Analytics::events("分享旅程");
    ASSERT_EQ(share.size(), 1u);
    EXPECT_EQ(share[0].label, "微信好友");
    // Spells the name out as UTF-8 bytes, so the check does not depend on how the compiler reads
    // the characters in this file.
    EXPECT_EQ(share[0].name, "\xe5\x88\x86\xe4\xba\xab\xe6\x97\x85\xe7\xa8\x8b");  // byte for byte
    auto bind = Analytics::events("SNS绑定");
    EXPECT_EQ(bind.at(0).parameters, (Json{{"方式", "SSO"}}));
    // An event given parameters and no label has its label unset.
    EXPECT_FALSE(bind.at(0).label);
    EXPECT_TRUE(Analytics::events("bad parameters").at(0).parameters.is_object());
    EXPECT_EQ(Analytics::events().size(), 4u);
    // The page that was opened first is the one that was closed, so pages are matched by name and
    // not simply taken off the end.
    EXPECT_EQ(Analytics::openPages(), std::vector<std::string>{"OstraTripViewController"});
}

TEST(CrashReporter, KeepsUserAndLatestCustomValues) {
    rltest::TempHome home;
    EXPECT_FALSE(CrashReporter::isStarted());
    CrashReporter::startWithAPIKey("5ec5e3d3d17ed1e9e5975def3b67b16950b77772");
    CrashReporter::setUserIdentifier("1024");
    CrashReporter::setUserName("旅行者");
    CrashReporter::setObjectValue("RootViewController", "screen");
    // The value comes first and the key second. Setting "screen" again replaces the earlier value,
    // so one entry remains for it below.
    CrashReporter::setObjectValue("OstraTripViewController", "screen");
    CrashReporter::setIntValue(3, "trips");
    EXPECT_TRUE(CrashReporter::isStarted());
    EXPECT_EQ(CrashReporter::apiKey(), "5ec5e3d3d17ed1e9e5975def3b67b16950b77772");
    EXPECT_EQ(CrashReporter::userIdentifier(), "1024");
    EXPECT_EQ(CrashReporter::userName(), "旅行者");
    EXPECT_EQ(CrashReporter::customKeys(), (Json{{"screen", "OstraTripViewController"}, {"trips", 3}}));
}

TEST(PushService, RegistrationAnswersWithATokenOrAFailure) {
    rltest::TempHome home;
    std::vector<core::Data> tokens;
    std::vector<std::string> failures;
    std::vector<Json> payloads;
    // The three handlers take the token, the failure and the payload. They are set once and serve
    // every registration in this test, so the lists keep growing.
    PushService::setHandlers([&](const core::Data& t) { tokens.push_back(t); },
                             [&](const core::Error& e) { failures.push_back(e.message); },
                             [&](const Json& p) { payloads.push_back(p); });
    // The flags combine to 1 + 2 + 4 = 7, the value checked below.
    PushService::registerForRemoteNotifications(1 | 2 | 4);
    EXPECT_TRUE(tokens.empty());
    ASSERT_TRUE(rltest::runUntil([&] { return tokens.size() == 1; }));
    // This is the token used when the test has not chosen one: 32 bytes long.
    EXPECT_EQ(tokens[0].size(), 32u);
    EXPECT_EQ(PushService::requestedTypes(), 7u);

    // Six bytes are not a multiple of four, so the description must show one full group and a
    // shorter one, "<0a1b2c3d 4e5f>".
    PushService::setDeviceToken({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f});
    PushService::registerForRemoteNotifications(7);
    ASSERT_TRUE(rltest::runUntil([&] { return tokens.size() == 2; }));
    EXPECT_EQ(PushService::tokenDescription(tokens[1]), "<0a1b2c3d 4e5f>");
    // The device token set above is still in place, so a configured error has to win over it.
    PushService::setRegistrationError(core::Error("NSCocoaErrorDomain", 3010, "no push on this device"));
    PushService::registerForRemoteNotifications(7);
    ASSERT_TRUE(rltest::runUntil([&] { return failures.size() == 1; }));
    // The failed registration counts as well.
    EXPECT_EQ(PushService::registrations(), 3);

    Json payload = {{"aps", {{"alert", "新评论"}, {"badge", 1}}}, {"trip_id", 42}, {"html_url", "http://example.test/x"}};
    PushService::deliver(payload);
    ASSERT_TRUE(rltest::runUntil([&] { return payloads.size() == 1; }));
    EXPECT_EQ(payloads[0], payload);
    // A payload delivered while the app runs does not become the one it was launched with; that
    // has to be set separately.
    EXPECT_FALSE(PushService::launchPayload());
    PushService::setLaunchPayload(payload);
    EXPECT_EQ(PushService::launchPayload(), payload);
}

namespace {
// Finished and cancelled edits go into one list, so their order can be checked. A cancel leaves
// the last picture as it was.
struct EditorListener : PhotoEditorDelegate {
    std::vector<std::string> events;
    gfx::Image last;
    void photoEditorFinishedWithImage(PhotoEditor&, const gfx::Image& image) override {
        events.push_back("done");
        last = image;
    }
    void photoEditorCanceled(PhotoEditor&) override { events.push_back("cancel"); }
};
}  // namespace

TEST(PhotoEditor, AnswersWithAnEditedPictureOrACancel) {
    rltest::TempHome home;
    PhotoEditor::beginLoadingResources();
    PhotoEditor::setToolOrder({"stickers", "orientation", "crop"});
    EXPECT_TRUE(PhotoEditor::resourcesLoading());
    EXPECT_EQ(PhotoEditor::toolOrder().size(), 3u);

    auto listener = std::make_shared<EditorListener>();
    auto editor = PhotoEditor::create(gfx::Image(40, 30), "effects");
    editor->delegate = listener;
    editor->present();
    EXPECT_EQ(PhotoEditor::lastPresented(), editor);
    EXPECT_EQ(editor->startingTool(), "effects");
    // The editor can be told to answer with a picture other than the one it was opened with; the
    // smaller size makes the two easy to tell apart.
    editor->finishWith(gfx::Image(20, 15));
    ASSERT_TRUE(rltest::runUntil([&] { return listener->events.size() == 1; }));
    EXPECT_EQ(listener->last.pixelWidth(), 20);
    // The same editor is answered a second time, so finishing once does not prevent a later
    // cancel.
    editor->cancel();
    ASSERT_TRUE(rltest::runUntil([&] { return listener->events.size() == 2; }));
    EXPECT_EQ(listener->events[1], "cancel");
    editor->dismiss();
    EXPECT_TRUE(PhotoEditor::presentedEditors().empty());

    // The runner's automatic answers.
    PhotoEditor::setAutoAnswer(PhotoEditor::AutoAnswer::Unchanged);
    auto second = PhotoEditor::create(gfx::Image(8, 8), "effects");
    second->delegate = listener;
    second->present();
    ASSERT_TRUE(rltest::runUntil([&] { return listener->events.size() == 3; }));
    // The unchanged answer is the picture the editor was created with, 8 pixels wide, and not the
    // 20 left from the first editor.
    EXPECT_EQ(listener->last.pixelWidth(), 8);
    PhotoEditor::setAutoAnswer(PhotoEditor::AutoAnswer::Cancel);
    // Presenting again is enough to get another answer, and it follows the setting in force now,
    // not the one from when the editor was created.
    second->present();
    ASSERT_TRUE(rltest::runUntil([&] { return listener->events.size() == 4; }));
    EXPECT_EQ(listener->events.back(), "cancel");
}

TEST(StandIns, ComposersAndTheEditorAnswerByThemselvesAMomentAfterTheyShow) {
    rltest::TempHome home;
    auto mailListener = std::make_shared<MailListener>();
    auto smsListener = std::make_shared<SmsListener>();
    auto editorListener = std::make_shared<EditorListener>();
    // All three answer half a second after being presented. That delay runs on the clock the test
    // moves, so nothing here really waits for it.
    MailComposer::setAutoResult(MailComposeResult::Sent, 0.5);
    SmsComposer::setAutoResult(MessageComposeResult::Sent, 0.5);
    PhotoEditor::setAutoAnswer(PhotoEditor::AutoAnswer::Unchanged, 0.5);
    auto mail = MailComposer::create();
    mail->mailComposeDelegate = mailListener;
    auto sms = SmsComposer::create();
    sms->messageComposeDelegate = smsListener;
    auto editor = PhotoEditor::create(gfx::Image(12, 9), "effects");
    editor->delegate = editorListener;
    mail->present();
    sms->present();
    editor->present();
    // On screen for a moment, as a person would see them.
    rltest::drain();
    EXPECT_TRUE(mailListener->results.empty());
    EXPECT_TRUE(smsListener->results.empty());
    EXPECT_TRUE(editorListener->events.empty());
    // One second is past the half-second delay, so all three answers become due.
    rltest::advance(1);
    ASSERT_TRUE(rltest::runUntil([&] {
        return !mailListener->results.empty() && !smsListener->results.empty() && !editorListener->events.empty();
    }));
    // Comparing whole lists also shows that each one answered exactly once.
    EXPECT_EQ(mailListener->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_EQ(smsListener->results, std::vector<MessageComposeResult>{MessageComposeResult::Sent});
    EXPECT_EQ(editorListener->events, std::vector<std::string>{"done"});
    EXPECT_EQ(editorListener->last.pixelWidth(), 12);

    // One the app took away before the moment passed is not answered.
    auto gone = MailComposer::create();
    gone->mailComposeDelegate = mailListener;
    gone->present();
    // The automatic result is still switched on here, so an answer was on its way when the
    // composer was dismissed.
    gone->dismiss();
    // Switched off before the next composer is shown, so that one stays up until somebody answers
    // it.
    MailComposer::setAutoResult(std::nullopt);
    auto waiting = MailComposer::create();
    waiting->mailComposeDelegate = mailListener;
    waiting->present();
    // Two seconds are well past the delay, so an answer to either composer would have arrived by
    // now.
    rltest::advance(2);
    rltest::drain();
    // The one result is the Sent from the first composer; the same listener serves all three, so
    // any extra answer would be counted here.
    EXPECT_EQ(mailListener->results.size(), 1u);
    EXPECT_TRUE(waiting->isPresented());
}

TEST(StandIns, ForgetEverythingBetweenTests) {
    {
        // Changes one thing in each of five services and then lets the home go. The second home
        // has to find all of them back at their defaults, which is what allows the other tests to
        // run in any order.
        rltest::TempHome home;
        Analytics::event("x");
        CrashReporter::startWithAPIKey("k");
        MailComposer::setCanSendMail(false);
        PushService::setLaunchPayload(Json::object());
        PhotoEditor::setToolOrder({"crop"});
    }
    rltest::TempHome home;
    EXPECT_TRUE(Analytics::records().empty());
    EXPECT_FALSE(CrashReporter::isStarted());
    EXPECT_TRUE(MailComposer::canSendMail());
    EXPECT_FALSE(PushService::launchPayload());
    EXPECT_TRUE(PhotoEditor::toolOrder().empty());
}
