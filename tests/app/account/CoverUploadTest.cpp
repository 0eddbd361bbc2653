// The profile-picture uploads held by OstraLogic: the cover's sizes and
// request, success, failure and cancel (also of an upload still being
// prepared), the outcome a delegate hears, one upload at a time; and the
// holder's date reader.
#include "app/account/OstraLogic.h"
#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/model/OstraUserInfo.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/Toast.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using rltest::ApiFixture;

constexpr const char* kPath = "/accounts/upload_usercover/";
constexpr const char* kOldCover = "http://127.0.0.1/old_cover.jpg";

// Both sides are multiplied by 640 over the longer side and rounded, and small pictures are
// enlarged: 300x200 gives 640 by 426.67, so 427. An empty 0x0 size stays 0x0 instead of being
// divided by zero.
TEST(CoverSize, TheLongerSideBecomes640AndTheShapeIsKept) {
    struct Case {
        gfx::Size photo;
        gfx::Size sent;
    };
    for (const Case& c : {Case{{1000, 1000}, {640, 640}}, Case{{2000, 1000}, {640, 320}},
                          Case{{1000, 2000}, {320, 640}}, Case{{300, 200}, {640, 427}}, Case{{0, 0}, {0, 0}}}) {
        EXPECT_EQ(OstraNewcoverOperation::slicedSize(c.photo), c.sent) << c.photo.width << "x" << c.photo.height;
    }
}

// Hears what an operation tells its delegate, and the status it had then.
class RecordingDelegate : public OstraOperationProtocol {
public:
    // The status is read during the call, so an entry also shows whether the operation had already
    // taken its final status when it told the delegate.
    void operationSucceed(OstraOperationBase& op) override { heard.push_back({"succeed", op.status()}); }
    void operationFailed(OstraOperationBase& op) override { heard.push_back({"failed", op.status()}); }
    void operationCancelled(OstraOperationBase& op) override { heard.push_back({"cancelled", op.status()}); }
    std::vector<std::pair<std::string, OstraOperationStatus>> heard;
};

// Drives the shared cover operation directly. Its results are watched from three sides: the user's
// cover, the change notification and the delegate's calls.
class CoverUpload : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        user = std::make_shared<OstraUserInfo>();
        user->userId = 77;
        user->cover = core::Url::fromString(kOldCover);
        OstraModel::sharedInstance()->setCurrentUserInfo(user);
        op = OstraLogic::sharedInstance()->uploadCoverOp();
        // The recorder is created with the fixture, before SetUp runs, and the fixture holds it
        // for the whole test, so it is there for each outcome.
        op->delegate = delegate;
        changed = core::NotificationCenter::defaultCenter()->addObserverForName(
            V_NOTIFICATION_COVER_CHANGED, nullptr, [this](const core::Notification&) {
                // What a user page reads when it hears the change.
                auto current = OstraModel::sharedInstance()->currentUserInfo();
                // Records the cover as the model has it during the notification, which proves that
                // the user is updated before the change is announced.
                seenCovers.push_back(current && current->cover ? current->cover->absoluteString() : "");
            });
    }
    void TearDown() override {
        // The observer captures this fixture, so it must not outlive it.
        core::NotificationCenter::defaultCenter()->removeObserver(changed);
        AccountStage::TearDown();
    }
    // Drains after the operation turns idle so that anything it queued on the run loop has
    // happened before the checks. A timeout leaves this helper but does not stop the calling test.
    void waitUntilIdle() {
        ASSERT_TRUE(rltest::runUntil([&] { return !op->isWorking(); }));
        rltest::drain();
    }
    std::string cover() const { return user->cover ? user->cover->absoluteString() : ""; }
    std::string lastToast() const {
        return ui::Toast::history().empty() ? std::string() : ui::Toast::history().back()->text();
    }
    // Counts the progress overlays that are direct subviews of the window; one nested deeper would
    // not be found.
    size_t overlays() const {
        size_t n = 0;
        for (const auto& v : window->subviews())
            if (std::dynamic_pointer_cast<OstraProgressHUD>(v)) ++n;
        return n;
    }

    std::shared_ptr<OstraUserInfo> user;
    std::shared_ptr<OstraNewcoverOperation> op;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    core::ObserverToken changed;
    std::vector<std::string> seenCovers;
};

TEST_F(CoverUpload, ASuccessSendsTheScaledPictureAndGivesTheUserTheNewCover) {
    // The delay holds the upload open long enough to check the working state and the status-bar
    // text.
    api.on("POST", kPath, ApiFixture::Reply::json({{"url", "http://127.0.0.1/new_cover.jpg"}}).after(0.3));
    EXPECT_EQ(op->status(), OstraOperationStatus::Idle);
    // The test puts up the overlay itself, and the upload's end is expected to take it down, which
    // the overlay count of 0 checks later.
    OstraProgressHUD::showProgressHUD(window);
    op->uploadNewCover(gfx::Image(2000, 1000));
    EXPECT_TRUE(op->isWorking());
    EXPECT_TRUE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(ui::StatusBarTextWindow::shared().text(), "Uploading your cover picture...");
    waitUntilIdle();
    auto sent = api.requestsTo(kPath);
    ASSERT_EQ(sent.size(), 1u);
    const auto* part = sent[0].part("cover");
    ASSERT_TRUE(part);
    auto image = gfx::Image::decode(core::Data(part->bytes.begin(), part->bytes.end()));
    ASSERT_TRUE(image.ok());
    // 2000x1000 is scaled by 0.32, which gives 640x320.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 320);
    EXPECT_EQ(op->status(), OstraOperationStatus::Succeeded);
    EXPECT_EQ(cover(), "http://127.0.0.1/new_cover.jpg");
    EXPECT_EQ(seenCovers, std::vector<std::string>{"http://127.0.0.1/new_cover.jpg"});
    EXPECT_EQ(lastToast(), "Your cover picture is changed.");
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(overlays(), 0u);
    using Heard = std::vector<std::pair<std::string, OstraOperationStatus>>;
    // One call in all, made when the status was already Succeeded.
    EXPECT_EQ(delegate->heard, (Heard{{"succeed", OstraOperationStatus::Succeeded}}));
}

// An accepted upload counts as a success even if its answer has no usable address. The old cover
// then stays, and the change is still announced, so listeners read the old address again.
TEST_F(CoverUpload, AnAnswerWithoutAUsableUrlKeepsTheOldCover) {
    const std::vector<std::pair<const char*, Json>> answers = {
        {"no url", Json::object()},       {"null", {{"url", nullptr}}},
        {"empty", {{"url", ""}}},         {"a list", {{"url", Json::array({"http://127.0.0.1/x.jpg"})}}},
        {"not an object", Json::array()},
    };
    for (const auto& [what, answer] : answers) {
        SCOPED_TRACE(what);
        // Cleared for each answer so that the comparison below proves exactly one announcement per
        // upload.
        seenCovers.clear();
        api.on("POST", kPath, ApiFixture::Reply::json(answer));
        op->uploadNewCover(gfx::Image(300, 300));
        waitUntilIdle();
        EXPECT_EQ(op->status(), OstraOperationStatus::Succeeded);
        EXPECT_EQ(cover(), kOldCover);
        EXPECT_EQ(seenCovers, std::vector<std::string>{kOldCover});
        EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    }
}

TEST_F(CoverUpload, AFailureSaysSoWithoutTheServersPromptAndAllowsTheNextUpload) {
    // The replies are used in order: the first upload is refused and the second accepted, both on
    // the same operation object.
    api.onSequence("POST", kPath,
                   {ApiFixture::Reply::json({{"error_code", 40000}, {"prompt", "Too big"}}, 400),
                    ApiFixture::Reply::json({{"url", "http://127.0.0.1/second.jpg"}})});
    // Alerts are compared with an earlier count, because the list may already hold some.
    const size_t alertsBefore = ui::AlertView::shownAlerts().size();
    OstraProgressHUD::showProgressHUD(window);
    op->uploadNewCover(gfx::Image(300, 200));
    waitUntilIdle();
    EXPECT_EQ(op->status(), OstraOperationStatus::Failed);
    EXPECT_EQ(lastToast(), "Your cover picture could not be uploaded.");
    EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore) << "no alert with the server's prompt";
    EXPECT_EQ(cover(), kOldCover);
    EXPECT_TRUE(seenCovers.empty());
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(overlays(), 0u);

    // A failed status must not block the operation: the next call starts working at once and sends
    // a second request.
    op->uploadNewCover(gfx::Image(300, 200));
    EXPECT_TRUE(op->isWorking());
    waitUntilIdle();
    EXPECT_EQ(api.requestCount(kPath), 2u);
    EXPECT_EQ(cover(), "http://127.0.0.1/second.jpg");
    // The size is asserted first because the two entries are then read by index. Each upload
    // reports one outcome, in the order they were made.
    ASSERT_EQ(delegate->heard.size(), 2u);
    EXPECT_EQ(delegate->heard[0].first, "failed");
    EXPECT_EQ(delegate->heard[1].first, "succeed");
}

// A picture without pixels still goes through the normal ending, with a failed status and the
// failure toast, but the server is never asked.
TEST_F(CoverUpload, AnEmptyPictureFailsWithoutSendingAnything) {
    // A reply is ready all the same, so a request sent by mistake would be counted and would also
    // change the cover.
    api.on("POST", kPath, ApiFixture::Reply::json({{"url", "http://127.0.0.1/never.jpg"}}));
    op->uploadNewCover(gfx::Image());
    waitUntilIdle();
    EXPECT_EQ(op->status(), OstraOperationStatus::Failed);
    EXPECT_EQ(api.requestCount(kPath), 0u);
    EXPECT_EQ(lastToast(), "Your cover picture could not be uploaded.");
    EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
    EXPECT_EQ(cover(), kOldCover);
}

// Unlike the avatar upload, which keeps the latest pick waiting, the cover upload drops a picture
// that comes while it is working.
TEST_F(CoverUpload, ASecondPictureWhileOneUploadsIsIgnored) {
    api.on("POST", kPath, ApiFixture::Reply::json({{"url", "http://127.0.0.1/first.jpg"}}).after(0.3));
    op->uploadNewCover(gfx::Image(2000, 1000));
    op->uploadNewCover(gfx::Image(1000, 2000));
    waitUntilIdle();
    // Leaves time for a late second request to appear before the requests are counted.
    rltest::advance(1);
    auto sent = api.requestsTo(kPath);
    ASSERT_EQ(sent.size(), 1u);
    auto image =
        gfx::Image::decode(core::Data(sent[0].part("cover")->bytes.begin(), sent[0].part("cover")->bytes.end()));
    ASSERT_TRUE(image.ok());
    // The width tells the pictures apart: 2000x1000 is sent 640 wide, while 1000x2000 would have
    // been 320 wide.
    EXPECT_EQ(image->pixelWidth(), 640) << "the first picture went";
    // The dropped picture gets no outcome of its own, so a caller hears nothing about it from the
    // delegate.
    EXPECT_EQ(delegate->heard.size(), 1u);
}

// Both uploads: a cancel ends the upload whether its request is on the way
// or still being prepared, and takes down what the upload showed.
TEST_F(CoverUpload, ACancelHidesTheTextAndOverlaysWhereverTheRequestIs) {
    // Neither path ever answers, so an upload cannot finish by itself before it is cancelled.
    api.on("POST", kPath, ApiFixture::Reply::neverAnswers());
    api.on("POST", "/accounts/upload_avatar/", ApiFixture::Reply::neverAnswers());
    auto avatar = OstraLogic::sharedInstance()->uploadAvatarOp();
    auto avatarDelegate = std::make_shared<RecordingDelegate>();
    avatar->delegate = avatarDelegate;
    struct Case {
        const char* what;
        std::shared_ptr<OstraOperationBase> operation;
        std::shared_ptr<RecordingDelegate> heard;
        // Wraps the call because the two operations start through differently named methods; the
        // rest of the loop uses their common base.
        std::function<void()> upload;
        const char* path;
        // False cancels right after the start, before the run loop has turned, while the request
        // is still being prepared. True first waits until the server has received it.
        bool waitForTheServer;
    };
    const std::vector<Case> cases = {
        {"cover, being prepared", op, delegate, [&] { op->uploadNewCover(gfx::Image(3000, 2000)); }, kPath, false},
        {"cover, on the way", op, delegate, [&] { op->uploadNewCover(gfx::Image(3000, 2000)); }, kPath, true},
        {"avatar, being prepared", avatar, avatarDelegate, [&] { avatar->uploadAvatar(gfx::Image(3000, 2000)); },
         "/accounts/upload_avatar/", false},
        {"avatar, on the way", avatar, avatarDelegate, [&] { avatar->uploadAvatar(gfx::Image(3000, 2000)); },
         "/accounts/upload_avatar/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each operation appears in two cases, so its recorded calls and the request log are
        // emptied before each one.
        c.heard->heard.clear();
        api.clearRequests();
        OstraProgressHUD::showProgressHUD(window);
        c.upload();
        // Being busy and showing the text are checked without turning the run loop, so both must
        // already hold when the upload call returns.
        ASSERT_TRUE(c.operation->isWorking());
        ASSERT_TRUE(ui::StatusBarTextWindow::shared().isShowing());
        if (c.waitForTheServer) {
            ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(c.path) == 1; }));
        }
        c.operation->cancelWork();
        // The status changes inside cancelWork itself; it is checked before the drain, so it may
        // not depend on a later run loop turn.
        EXPECT_EQ(c.operation->status(), OstraOperationStatus::Cancelled);
        EXPECT_FALSE(c.operation->isWorking());
        rltest::drain();
        EXPECT_FALSE(ui::StatusBarTextWindow::shared().isShowing());
        EXPECT_EQ(overlays(), 0u);
        using Heard = std::vector<std::pair<std::string, OstraOperationStatus>>;
        EXPECT_EQ(c.heard->heard, (Heard{{"cancelled", OstraOperationStatus::Cancelled}})) << "heard once";
        // The drain above has given the preparation a chance to finish, so a count of 0 shows that
        // its result was dropped.
        if (!c.waitForTheServer) {
            EXPECT_EQ(api.requestCount(c.path), 0u) << "a cancelled request is never sent";
        }
    }
    EXPECT_EQ(cover(), kOldCover);
}

// Repeated calls return the same holder and the same two operations, which is what lets every
// caller share one upload of each kind. Resetting the process state makes the next call create a
// new holder.
TEST(Logic, OneHolderWithOneUploadOfEachKindUntilTheProcessIsReset) {
    rltest::TempHome home;
    auto logic = OstraLogic::sharedInstance();
    ASSERT_TRUE(logic->uploadAvatarOp());
    ASSERT_TRUE(logic->uploadCoverOp());
    EXPECT_EQ(OstraLogic::sharedInstance(), logic);
    EXPECT_EQ(OstraLogic::sharedInstance()->uploadCoverOp(), logic->uploadCoverOp());
    EXPECT_EQ(OstraLogic::sharedInstance()->uploadAvatarOp(), logic->uploadAvatarOp());
    core::resetProcessState();
    EXPECT_NE(OstraLogic::sharedInstance(), logic);
}

TEST(Logic, DatesAreReadInTheDeviceTimeZone) {
    rltest::TempHome home;
    core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName("Asia/Shanghai"));
    // The text names no time zone, so the moment it means depends on the default zone set just
    // before each read.
    const Json text = "2014-05-01 08:30:00";
    auto date = OstraLogic::dateFromString(&text);
    ASSERT_TRUE(date);
    // 08:30 in Shanghai (UTC+8) is 00:30 UTC.
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 1398904200);
    core::TimeZone::setDefaultTimeZone(core::TimeZone::utc());
    auto utc = OstraLogic::dateFromString(&text);
    ASSERT_TRUE(utc);
    // The same text read as UTC is 28800 seconds, or 8 hours, later than when it is read in
    // Shanghai.
    EXPECT_DOUBLE_EQ(utc->timeIntervalSince1970(), 1398933000);
    // Clears the chosen zone, which is shared by the process, so later tests do not inherit it.
    core::TimeZone::setDefaultTimeZone(std::nullopt);

    // The reader wants text with both date and time in the one form used above. The number is
    // refused although it equals the Shanghai result, and 30 February is refused although its form
    // is right.
    const std::vector<std::pair<const char*, Json>> nothing = {
        {"empty", ""},
        {"null", nullptr},
        {"a number", 1398904200},
        {"day only", "2014-05-01"},
        {"no such day", "2014-02-30 08:00:00"},
        {"other form", "01/05/2014 08:30"},
    };
    for (const auto& [what, value] : nothing) EXPECT_FALSE(OstraLogic::dateFromString(&value)) << what;
    // A null pointer, meaning no value at all, is a separate case from the JSON null in the table,
    // and gives no date either.
    EXPECT_FALSE(OstraLogic::dateFromString(nullptr)) << "missing";
}

}  // namespace
