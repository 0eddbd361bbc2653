// The Weibo text composer (kinds and their fields, analytics, toggles that
// follow the link settings, Return sends, failures keep the text) and the
// map screenshot share (names of the chosen networks, the uploaded size, the
// sign-in screen when nobody is signed in, the OK button).
#include <filesystem>
#include <set>

#include "app/account/OstraOauthLoginViewController.h"
#include "app/notification/OstraShareScreenViewController.h"
#include "app/notification/OstraShareTextViewController.h"
#include "platform/core/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TextView.h"
#include "tests/app/notification/SharingStage.h"
#include "tests/support/ImageSamples.h"

namespace sharingtest {
namespace {

// Adds to the shared stage the steps for opening a composer and a way to read the names of the
// posted form fields.
class ShareComposers : public SharingStage {
protected:
    // The fields are filled in before the push, so the screen has its text, path and kind by the
    // time it appears. The path is given without a leading slash.
    std::shared_ptr<OstraShareTextViewController> openText(int kind, const std::string& path, Json data = Json::object()) {
        auto screen = OstraShareTextViewController::initWithDefaultView();
        screen->defaultText = "Look at this";
        screen->postUrl = path;
        screen->shareType = kind;
        screen->shareData = std::move(data);
        push(screen);
        return screen;
    }
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        EXPECT_TRUE(nav->pushViewController(screen, false));
        // Lets time pass and then forces a layout, so the controls have their frames before a test
        // taps or renders them.
        rltest::advance(0.5);
        window->layoutIfNeeded();
    }
    // Only the names are gathered. Comparing them as a set catches a field that should not have
    // been sent, which checks on single values would miss.
    std::set<std::string> formKeys(const rltest::RecordedRequest& request) {
        std::set<std::string> keys;
        for (const auto& [key, value] : request.formFields) keys.insert(key);
        return keys;
    }
};

// One kind of share with what it should produce. The path is written as the server sees it, with
// the leading slash, and extras holds the fields expected beyond share_to and text.
struct KindCase {
    const char* name;
    int kind;
    const char* path;
    Json data;
    std::map<std::string, std::string> extras;
    const char* event;
};

class TextKinds : public ShareComposers, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TextKinds, EachKindSendsItsFieldsAndRecordsItsEvent) {
    const auto& c = GetParam();
    // Both networks are linked, so both toggles start on and the OK button is enabled without a
    // tap.
    signIn(Json{{"sina", true}, {"tencent", true}});
    api.on("POST", c.path, Reply::json({{"ok", true}}));
    // Cuts the leading slash: "/accounts/share_to_sns/" is handed to the screen as
    // "accounts/share_to_sns/".
    auto screen = openText(c.kind, std::string(c.path).substr(1), c.data);
    ASSERT_TRUE(screen->toggles.okButton->isEnabled());
    ASSERT_TRUE(ui::sim::tap(screen->toggles.okButton));
    ASSERT_TRUE(waitForRequests(c.path));
    // A successful post takes the screen off the stack, which leaves the root on top.
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() == root; }));
    auto sent = api.requestsTo(c.path)[0];
    std::set<std::string> expected = {"share_to", "text"};
    for (const auto& [key, value] : c.extras) {
        expected.insert(key);
        EXPECT_EQ(sent.formValue(key), std::optional<std::string>(value)) << key;
    }
    // An exact match, so stray data fails too. In the campaign case campaign_title is part of the
    // input but must not appear in the form.
    EXPECT_EQ(formKeys(sent), expected);
    EXPECT_EQ(sent.formValue("share_to"), std::optional<std::string>("sina,tencent"));
    EXPECT_EQ(sent.formValue("text"), std::optional<std::string>("Look at this"));
    EXPECT_TRUE(toastShown(core::localized("SHARE_SUCCEED")));
    auto events = outside::Analytics::events(c.event);
    // One post to two networks records the event twice.
    ASSERT_EQ(events.size(), 2u);
    if (c.kind == 5) {
        for (const auto& e : events) EXPECT_EQ(core::stringValue(e.parameters, "分享来源"), "iPhone");
    }
}

// The data keys are not always the field names. For the campaign, sns_image is posted as photo,
// qq_image as image, and qq_title and qq_summary lose their prefix. The app kind gets its title
// without any data, and the numeric trip id 31 travels as the text "31". The case names become
// part of the test names, so they have to stay unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TextKinds,
    ::testing::Values(
        KindCase{"Achievements", 0, "/accounts/share_to_sns/achievement/", Json::object(), {}, "分享旅行成就"},
        KindCase{"TravelMap", 1, "/accounts/share_to_sns/places/", Json::object(), {}, "分享旅行地图"},
        KindCase{"FinishedTrip", 2, "/accounts/share_to_sns/trip_end/", Json{{"trip_id", 31}}, {{"trip_id", "31"}},
                 "分享旅程"},
        KindCase{"NewPassport", 3, "/accounts/share_to_sns/new_passport/", Json{{"code", "FR"}}, {{"code", "FR"}},
                 "分享新增护照"},
        KindCase{"App", 4, "/accounts/share_to_sns/", Json::object(), {{"title", "Roamlight: your travel journal"}},
                 "推荐APP"},
        KindCase{"Campaign", 5, "/accounts/share_to_sns/",
                 Json{{"sns_image", "http://i/s.jpg"},
                      {"qq_image", "http://i/q.jpg"},
                      {"qq_title", "Summer"},
                      {"qq_summary", "Come along"},
                      {"campaign_title", "summer-2014"}},
                 {{"photo", "http://i/s.jpg"}, {"image", "http://i/q.jpg"}, {"title", "Summer"}, {"summary", "Come along"}},
                 "网页专题分享"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShareComposers, TogglesFollowTheLinksAndOneNetworkKeepsTheComma) {
    // With one link missing, the toggles must start in different states, which shows that they are
    // read per network.
    signIn(Json{{"sina", false}, {"tencent", true}});
    api.on("POST", "/accounts/share_to_sns/", Reply::json({{"prompt", "busy"}}, 500));
    auto screen = openText(4, "accounts/share_to_sns/");
    EXPECT_FALSE(screen->toggles.isSelected(RLWeiboToggles::Network::Sina));
    EXPECT_TRUE(screen->toggles.isSelected(RLWeiboToggles::Network::Tencent));
    // The text differs from the default, so the check after the failure can tell the user's words
    // from a refilled default.
    screen->textView->setText("My own words");
    // Return sends instead of breaking the line.
    EXPECT_FALSE(screen->shouldChangeTextInRange(*screen->textView, {0, 0}, "\n"));
    // No button is tapped in this test. The request comes from the Return key handled above, whose
    // false result also keeps the line break out of the text.
    ASSERT_TRUE(waitForRequests("/accounts/share_to_sns/"));
    // The server's message shows under the default title.
    ASSERT_TRUE(rltest::runUntil([] {
        // All shown alerts are searched by message, so the check does not depend on how many
        // alerts came before.
        for (const auto& alert : ui::AlertView::shownAlerts())
            if (alert->message == std::optional<std::string>("busy")) return true;
        return false;
    }));
    // The separator stays even when the first name is absent, so Tencent alone is sent as
    // ",tencent". The screenshot share below sends plain "tencent" in the same situation.
    EXPECT_EQ(api.requestsTo("/accounts/share_to_sns/")[0].formValue("share_to"),
              std::optional<std::string>(",tencent"));
    // The failure keeps the screen, the text and the toggle.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->textView->text(), "My own words");
    EXPECT_TRUE(screen->toggles.isSelected(RLWeiboToggles::Network::Tencent));
    renderWindow("share-text.png");
}

TEST_F(ShareComposers, WithNeitherToggleNothingIsSent) {
    // Signed in but without links, so both toggles start off and the OK button has nothing to send
    // to.
    signIn();
    auto screen = openText(0, "accounts/share_to_sns/achievement/");
    EXPECT_FALSE(screen->toggles.okButton->isEnabled());
    screen->send();  // the disabled button gives a finger nothing: the screen's own guard
    // Runs the pending work first. Otherwise a request that had been queued by mistake would not
    // be counted yet.
    rltest::drain();
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(ShareComposers, ATogglePressedSignedOutAsksToSignInAndStaysOff) {
    // There is no sign-in before this, which is the condition under test. The tap must neither
    // switch the toggle nor start a Weibo sign-on.
    auto screen = openText(0, "accounts/share_to_sns/achievement/");
    tap(screen->toggles.sinaButton);
    EXPECT_FALSE(screen->toggles.isSelected(RLWeiboToggles::Network::Sina));
    EXPECT_TRUE(outside::WeiboApp::logInRequests().empty());
}

TEST_F(ShareComposers, TurningOnAnUnlinkedNetworkSignsOnAndFollowsTheLink) {
    signIn();
    auto screen = openText(0, "accounts/share_to_sns/achievement/");
    tap(screen->toggles.sinaButton);
    EXPECT_EQ(outside::WeiboApp::logInRequests().size(), 1u);
    // The flag lives on the shared service object, so it outlasts this screen. A sign-on started
    // from the composer has to leave it off.
    EXPECT_FALSE(OstraServices::sharedInstance()->showHotUserAfterConnect);
    // The toggle goes on as soon as the sign-on starts, before any link exists. That is why a
    // failed sign-on has to undo it.
    EXPECT_TRUE(screen->toggles.isSelected(RLWeiboToggles::Network::Sina));
    // The sign-on ends without a link: the toggle goes back off.
    OstraServices::sharedInstance()->loginFailed(OstraSocialNetwork::SinaWeibo);
    EXPECT_FALSE(screen->toggles.isSelected(RLWeiboToggles::Network::Sina));
    // Sina was the only toggle on, so taking it back must disable the button as well.
    EXPECT_FALSE(screen->toggles.okButton->isEnabled());
}

// ---- The map screenshot ----

class ScreenshotShare : public ShareComposers {
protected:
    // Registers the answer to the link check before the push, because the screen asks for it on
    // its own. The default size has a 2:3 shape, which makes the scaled height easy to work out.
    std::shared_ptr<OstraShareScreenViewController> open(int width = 640, int height = 960) {
        api.on("GET", "/accounts/check_sync/", Reply::json({{"sina", false}, {"tencent", true}}));
        auto screen = OstraShareScreenViewController::initWithDefaultView();
        auto jpeg = rltest::sampleJpeg(width, height);
        auto image = gfx::Image::decode(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
        EXPECT_TRUE(image.ok());
        screen->screenshot = std::make_shared<const gfx::Image>(std::move(image).value());
        screen->tripName = "Coast";
        screen->tripId = 31;
        push(screen);
        return screen;
    }
    // Counts regular files only. The error code overloads keep a folder that does not exist yet
    // from throwing, and the count is then 0.
    static size_t photosInAlbum() {
        std::error_code error;
        size_t count = 0;
        for (auto it = std::filesystem::directory_iterator(media::PhotoLibrary::folder(), error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            count += it->is_regular_file();
        return count;
    }
};

TEST_F(ScreenshotShare, PostsTheChosenNetworksAndAPhoto320Wide) {
    // The sign-in data says both are linked while the link check in open() says Sina is not. The
    // later answer has to win.
    signIn(Json{{"sina", true}, {"tencent", true}});
    api.on("POST", "/accounts/share_to_sns/", Reply::json({{"ok", true}}));
    auto screen = open();
    EXPECT_EQ(screen->textView->text(), "Every step of the way, on the map: the route of “Coast”");
    // The link answer: Sina is no longer linked.
    ASSERT_TRUE(rltest::runUntil([&] { return !screen->toggles.isSelected(RLWeiboToggles::Network::Sina); }));
    renderWindow("share-screenshot.png");
    tap(screen->toggles.okButton);
    ASSERT_TRUE(waitForRequests("/accounts/share_to_sns/"));
    auto sent = api.requestsTo("/accounts/share_to_sns/")[0];
    // Just the chosen name, with no leading comma.
    EXPECT_EQ(sent.formValue("share_to"), std::optional<std::string>("tencent"));
    EXPECT_EQ(sent.formValue("trip_id"), std::optional<std::string>("31"));
    auto part = sent.part("photo");
    ASSERT_TRUE(part);
    auto photo = gfx::Image::decode(reinterpret_cast<const std::uint8_t*>(part->bytes.data()), part->bytes.size());
    ASSERT_TRUE(photo.ok());
    // 640 by 960 is halved to a width of 320, which gives a height of 480.
    EXPECT_EQ(photo->pixelWidth(), 320);
    EXPECT_EQ(photo->pixelHeight(), 480);
    ASSERT_TRUE(rltest::runUntil([&] { return nav->topViewController() == root; }));
    // One network was chosen, and one event is recorded.
    EXPECT_EQ(outside::Analytics::events("旅程轨迹截屏分享").size(), 1u);
}

TEST_F(ScreenshotShare, BothNetworksAreJoinedByAComma) {
    // Small pictures are scaled up as well: 100 by 50 grows by 3.2 to 320 wide, so the height
    // becomes 50 x 3.2 = 160.
    EXPECT_EQ(OstraShareScreenViewController::uploadedPhoto(gfx::Image(100, 50)).pixelHeight(), 160);
    signIn(Json{{"sina", true}, {"tencent", true}});
    // Here the link check agrees with the sign-in data, so both toggles stay on.
    api.on("GET", "/accounts/check_sync/", Reply::json({{"sina", true}, {"tencent", true}}));
    api.on("POST", "/accounts/share_to_sns/", Reply::json({{"prompt", "later"}}, 500));
    // No screenshot is set on this screen, and the post must still go out.
    auto screen = OstraShareScreenViewController::initWithDefaultView();
    screen->tripId = 31;
    push(screen);
    // Gives the link check time to be answered before the button is tapped.
    rltest::advance(1);
    screen->textView->setText("Mine");
    ASSERT_TRUE(ui::sim::tap(screen->toggles.okButton));
    ASSERT_TRUE(waitForRequests("/accounts/share_to_sns/"));
    // This screen reports a failed post with a toast, where the text composer shows an alert.
    ASSERT_TRUE(rltest::runUntil([] { return toastShown(core::localized("ERROR_SHARE_FAILED")); }));
    EXPECT_EQ(api.requestsTo("/accounts/share_to_sns/")[0].formValue("share_to"),
              std::optional<std::string>("sina,tencent"));
    // A failed post keeps the screen and its text.
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(screen->textView->text(), "Mine");
}

// The screenshot goes to the album on the way; its toast must not take the
// place of the failure: the user reads that the share failed, for its whole
// time, and that the photo was saved.
TEST_F(ScreenshotShare, AFailureWithoutANetworkIsToldOnceAndTheAlbumSaveDoesNotHideIt) {
    signIn(Json{{"sina", true}, {"tencent", true}});
    api.on("GET", "/accounts/check_sync/", Reply::json({{"sina", true}, {"tencent", true}}));
    auto screen = open();
    // The link check must be finished before the base URL changes, or it could go to the dead
    // address along with the post.
    ASSERT_TRUE(waitForRequests("/accounts/check_sync/"));
    rltest::drain();
    // Nothing listens there: the post cannot connect.
    setOstraAPIBase("http://127.0.0.1:9");
    // The toast history keeps growing, so the number of earlier toasts is noted and only those
    // from this index on are judged at the end.
    const size_t before = ui::Toast::history().size();
    const size_t albumBefore = photosInAlbum();
    ASSERT_TRUE(ui::sim::tap(screen->toggles.okButton));
    ASSERT_TRUE(rltest::runUntil([] { return toastShown(core::localized("ERROR_SHARE_FAILED")); }, 40));
    // Keeps hold of the toast itself, so its visibility can be followed while the album's toast is
    // waiting.
    std::shared_ptr<ui::Toast> failure;
    for (const auto& toast : ui::Toast::history())
        if (toast->text() == core::localized("ERROR_SHARE_FAILED")) failure = toast;
    ASSERT_TRUE(failure);
    // The album answers too, before or after the failure: its photo is written, then it tells.
    ASSERT_TRUE(rltest::runUntil([&] { return photosInAlbum() > albumBefore; }));
    rltest::drain();
    // Checked at 1.9 seconds, when the failure must still be up. Another 0.2 brings the total to
    // 2.1, after which the album's message may take its turn.
    rltest::advance(1.9);
    EXPECT_TRUE(failure->isVisible()) << "the failure keeps its place for its whole time";
    rltest::advance(0.2);
    ASSERT_TRUE(rltest::runUntil([] { return toastShown(core::localized("PHOTO_SAVED")); }));
    // A multiset keeps duplicates, so a failure told twice would not match. It ignores the order
    // of the two messages.
    std::multiset<std::string> shown;
    for (size_t i = before; i < ui::Toast::history().size(); ++i) shown.insert(ui::Toast::history()[i]->text());
    EXPECT_EQ(shown, (std::multiset<std::string>{core::localized("ERROR_SHARE_FAILED"), core::localized("PHOTO_SAVED")}))
        << "the screen's failure once, and the album's save";
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(ScreenshotShare, SignedOutOpensTheSignInScreenAndPostsNothing) {
    // Nobody is signed in, so the OK button is disabled even though the link check would report
    // Tencent as linked.
    auto screen = open();
    EXPECT_FALSE(screen->toggles.okButton->isEnabled());
    screen->send();  // the disabled button gives a finger nothing: the screen's own guard
    rltest::advance(1);
    // The cast gives null for another kind of screen, so this checks both that something was
    // pushed and what it is.
    EXPECT_TRUE(std::dynamic_pointer_cast<OstraOauthLoginViewController>(nav->topViewController()));
    // Counts the share path alone, because a link check made by the screen is not a post and
    // should not fail the test.
    EXPECT_EQ(api.requestCount("/accounts/share_to_sns/"), 0u);
}

}  // namespace
}  // namespace sharingtest
