// The avatar upload: the sizes it sends, the request, the status-bar text
// and what success, failure and cancel leave behind; one upload at a time.
#include "app/account/OstraLogic.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/Toast.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using rltest::ApiFixture;

TEST(AvatarSize, PhoneSquaresAndTabletFillsWithoutCropping) {
    struct Case {
        gfx::Size photo;
        bool pad;
        gfx::Size sent;
    };
    for (const Case& c :
         {Case{{3000, 2000}, false, {120, 120}}, Case{{3000, 2000}, true, {180, 120}},
          Case{{2000, 3000}, true, {120, 180}}, Case{{60, 60}, true, {120, 120}}, Case{{100, 50}, false, {120, 120}}}) {
        EXPECT_EQ(OstraUploadAvatarOperation::scaledSize(c.photo, c.pad), c.sent)
            << c.photo.width << "x" << c.photo.height << (c.pad ? " tablet" : " phone");
    }
    // The table above checks the computed size; this checks that the picture produced really has
    // it.
    gfx::Image photo(3000, 2000);
    auto phone = OstraUploadAvatarOperation::scaledAvatar(photo, false);
    EXPECT_EQ(phone.pixelWidth(), 120);
    EXPECT_EQ(phone.pixelHeight(), 120);
    auto pad = OstraUploadAvatarOperation::scaledAvatar(photo, true);
    EXPECT_EQ(pad.pixelWidth(), 180);
    EXPECT_EQ(pad.pixelHeight(), 120);
}

// Drives the shared avatar operation directly, without a screen, and records the two notifications
// it can end with. The user starts with a large avatar address and nothing set for the small and
// medium ones.
class AvatarUpload : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        user = std::make_shared<OstraUserInfo>();
        user->userId = 77;
        user->avatar_l = core::Url::fromString("http://127.0.0.1/old_l.jpg");
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
        op = OstraLogic::sharedInstance()->uploadAvatarOp();
        auto center = core::NotificationCenter::defaultCenter();
        changed = center->addObserverForName(V_NOTIFICATION_AVATAR_CHANGED, nullptr, [this](const core::Notification&) {
            // What a profile screen reads when it hears the change.
            auto current = OstraModel::sharedInstance()->currentUserInfo();
            // Reads the address while the notification is being delivered, so an entry shows what
            // the model held at that moment. A new address here proves that the user was updated
            // before the change was announced.
            seenLarge.push_back(current && current->avatar_l ? current->avatar_l->absoluteString() : "");
        });
        failed = center->addObserverForName(V_NOTIFICATION_AVATAR_UPLOAD_FAILED, nullptr,
                                            [this](const core::Notification&) { ++failures; });
    }
    void TearDown() override {
        // The observers capture this fixture, so they have to be gone before it is destroyed.
        core::NotificationCenter::defaultCenter()->removeObserver(changed);
        core::NotificationCenter::defaultCenter()->removeObserver(failed);
        AccountStage::TearDown();
    }
    // Waits for the operation to end, then drains the run loop so that work queued by the ending
    // is done too. A timeout ends this helper but not the calling test, which goes on to its own
    // checks.
    void waitUntilIdle() {
        ASSERT_TRUE(rltest::runUntil([&] { return !op->isWorking(); }));
        rltest::drain();
    }
    static const Json kUrls;
    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<OstraUploadAvatarOperation> op;
    core::ObserverToken changed, failed;
    // One entry per change notification, in order; an empty string stands for a user or address
    // that was absent.
    std::vector<std::string> seenLarge;
    int failures = 0;
};

const Json AvatarUpload::kUrls = {{"avatar_s", "http://127.0.0.1/new_s.jpg"},
                                  {"avatar_m", "http://127.0.0.1/new_m.jpg"},
                                  {"avatar_l", "http://127.0.0.1/new_l.jpg"}};

TEST_F(AvatarUpload, ASuccessSendsA120SquareAndGivesTheUserTheNewUrls) {
    // The delay keeps the upload running while the status-bar text is checked; the text must be
    // there as soon as uploadAvatar returns.
    api.on("POST", "/accounts/upload_avatar/", ApiFixture::Reply::json(kUrls).after(0.3));
    op->uploadAvatar(gfx::Image(3000, 2000));
    EXPECT_TRUE(op->isWorking());
    EXPECT_TRUE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(ui::StatusBarTextWindow::shared().text(), "Uploading your photo...");
    waitUntilIdle();
    auto sent = api.requestsTo("/accounts/upload_avatar/");
    ASSERT_EQ(sent.size(), 1u);
    const auto* part = sent[0].part("avatar");
    ASSERT_TRUE(part);
    // Decodes the bytes the server received, so the check covers the picture actually sent and not
    // just the computed size.
    auto image = gfx::Image::decode(core::Data(part->bytes.begin(), part->bytes.end()));
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(image->pixelWidth(), 120);
    EXPECT_EQ(image->pixelHeight(), 120);
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(user->avatar_s->absoluteString(), "http://127.0.0.1/new_s.jpg");
    EXPECT_EQ(user->avatar_m->absoluteString(), "http://127.0.0.1/new_m.jpg");
    // Comparing the whole list also proves that the change was announced exactly once.
    EXPECT_EQ(seenLarge, std::vector<std::string>{"http://127.0.0.1/new_l.jpg"});
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), "Your photo is changed.");
    EXPECT_EQ(failures, 0);
}

// Each address is taken from the answer on its own: a missing, null, empty or non-text value
// leaves that field alone, while a usable one beside it is still applied.
TEST_F(AvatarUpload, AnAnswerWithoutAnAddressKeepsTheOldOne) {
    user->avatar_s = core::Url::fromString("http://127.0.0.1/old_s.jpg");
    user->avatar_m = core::Url::fromString("http://127.0.0.1/old_m.jpg");
    struct Case {
        const char* what;
        Json answer;
        const char* small;  // the user's avatar_s afterwards
        const char* large;  // and avatar_l
    };
    const Case cases[] = {
        {"no avatar fields", Json{{"status", "ok"}}, "http://127.0.0.1/old_s.jpg", "http://127.0.0.1/old_l.jpg"},
        {"null and empty", Json{{"avatar_s", nullptr}, {"avatar_m", ""}, {"avatar_l", Json::array()}},
         "http://127.0.0.1/old_s.jpg", "http://127.0.0.1/old_l.jpg"},
        {"only the large one", Json{{"avatar_l", "http://127.0.0.1/new_l.jpg"}}, "http://127.0.0.1/old_s.jpg",
         "http://127.0.0.1/new_l.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The large address is put back for each round because a round may replace it; the small
        // and medium ones are expected to stay the same throughout.
        user->avatar_l = core::Url::fromString("http://127.0.0.1/old_l.jpg");
        api.on("POST", "/accounts/upload_avatar/", ApiFixture::Reply::json(c.answer));
        op->uploadAvatar(gfx::Image(300, 200));
        waitUntilIdle();
        // Stops the test before a null address would be dereferenced below.
        ASSERT_TRUE(user->avatar_s && user->avatar_m && user->avatar_l);
        EXPECT_EQ(user->avatar_s->absoluteString(), c.small);
        EXPECT_EQ(user->avatar_m->absoluteString(), "http://127.0.0.1/old_m.jpg");
        EXPECT_EQ(user->avatar_l->absoluteString(), c.large);
    }
    // The change is announced after every successful upload, even when no address changed: three
    // uploads give three entries, and the first two still carry the old address.
    EXPECT_EQ(seenLarge, (std::vector<std::string>{"http://127.0.0.1/old_l.jpg", "http://127.0.0.1/old_l.jpg",
                                                   "http://127.0.0.1/new_l.jpg"}));
}

TEST_F(AvatarUpload, OnTheTabletTheShorterSideBecomes120) {
    // The idiom is shared by the whole process. It is set before the upload so that the scaling
    // sees the tablet, and put back before the first assertion that could end this test early, so
    // later tests do not run as a tablet.
    core::Device::setIdiom(core::Idiom::Pad);
    api.on("POST", "/accounts/upload_avatar/", ApiFixture::Reply::json(kUrls));
    op->uploadAvatar(gfx::Image(3000, 2000));
    waitUntilIdle();
    core::Device::setIdiom(core::Idiom::Phone);
    ASSERT_EQ(api.requestCount("/accounts/upload_avatar/"), 1u);
    const auto sent = api.lastRequest();
    const auto* part = sent.part("avatar");
    ASSERT_TRUE(part);
    auto image = gfx::Image::decode(core::Data(part->bytes.begin(), part->bytes.end()));
    ASSERT_TRUE(image.ok());
    // The shorter side, 2000, becomes 120, and 3000 shrinks by the same factor to 180.
    EXPECT_EQ(image->pixelWidth(), 180);
    EXPECT_EQ(image->pixelHeight(), 120);
}

TEST_F(AvatarUpload, AFailureKeepsTheOldUrlsHidesTheTextAndSaysSo) {
    api.on("POST", "/accounts/upload_avatar/", ApiFixture::Reply::json({{"error_code", 40000}, {"prompt", "No"}}, 400));
    op->uploadAvatar(gfx::Image(300, 200));
    waitUntilIdle();
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(user->avatar_l->absoluteString(), "http://127.0.0.1/old_l.jpg");
    // A failure posts the failure notification once and no change notification, so listeners have
    // no reason to reload the avatar. The toast has its own wording and not the server's prompt
    // "No".
    EXPECT_TRUE(seenLarge.empty());
    EXPECT_EQ(failures, 1);
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), "Your photo could not be uploaded.");
}

TEST_F(AvatarUpload, ACancelHidesTheText) {
    // With no answer ever coming, the cancel is what ends this upload.
    api.on("POST", "/accounts/upload_avatar/", ApiFixture::Reply::neverAnswers());
    op->uploadAvatar(gfx::Image(300, 200));
    // Waits until the server has the request, so the cancel meets an upload that is really on its
    // way.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/accounts/upload_avatar/") == 1; }));
    EXPECT_TRUE(ui::StatusBarTextWindow::shared().isShowing());
    op->cancelWork();
    rltest::drain();
    EXPECT_FALSE(op->isWorking());
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_TRUE(seenLarge.empty());
}

// The operation keeps one waiting place. The first picture is sent, the second takes the place and
// the third pushes it out, so three picks lead to two requests.
TEST_F(AvatarUpload, APickDuringAnUploadIsSentAfterItAndOnlyTheLatestWaits) {
    api.on("POST", "/accounts/upload_avatar/", ApiFixture::Reply::json(kUrls).after(0.3));
    op->uploadAvatar(gfx::Image(300, 200));
    op->uploadAvatar(gfx::Image(200, 300));
    op->uploadAvatar(gfx::Image(400, 400));  // replaces the waiting one
    EXPECT_TRUE(op->hasWaitingPicture());
    // Both conditions are needed: a count of 2 alone is already true while the second upload still
    // runs, and being idle alone does not show that the waiting picture was sent.
    ASSERT_TRUE(
        rltest::runUntil([&] { return api.requestCount("/accounts/upload_avatar/") == 2 && !op->isWorking(); }));
    // Gives a third request time to show up before the count is checked again.
    rltest::advance(1);
    EXPECT_EQ(api.requestCount("/accounts/upload_avatar/"), 2u);
    EXPECT_FALSE(op->hasWaitingPicture());
    // Each of the two finished uploads announces its own change.
    EXPECT_EQ(seenLarge.size(), 2u);
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
}

}  // namespace
