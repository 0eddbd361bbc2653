// The profile page's own actions on another user (follow with the friending
// dialog, the following and friend sheets, block and unblock) and on the own
// page (the avatar and cover sheets through the camera and the uploads),
// plus the friending dialog itself.
#include "app/account/OstraLogic.h"
#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/photo/RLPhotoTaker.h"
#include "platform/graphics/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "tests/app/people/ProfileTestSupport.h"

namespace profiletest {
namespace {

class ProfileActions : public ProfileTest {
protected:
    std::shared_ptr<RLUserViewController> other(int relation) {
        signIn(99);
        return openUser(2, {{"user_info", userJson(2, "Mika", relation)}, {"trips", Json::array()}});
    }
    void tap(const std::string& key) {
        auto sheet = lastSheet();
        ASSERT_TRUE(sheet) << key;
        ASSERT_TRUE(sheet->tapButtonWithTitle(core::localized(key)));
        rltest::advance(1);
        rltest::drain();
    }
    void settle(size_t requests) {
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() >= requests && !indicatorShown(); }));
        rltest::advance(1);
        rltest::drain();
    }
    static bool dialogShown(const std::shared_ptr<RLUserViewController>& page) {
        return RLBaseDialog::dialogInView(page->view()) == page->friendingDialog;
    }
};

TEST_F(ProfileActions, FollowingShowsTheFriendingDialogJustBelowTheRelationButton) {
    api.on("POST", "/accounts/followings/", Reply::json({{"ok", true}}));
    api.on("POST", "/accounts/friends/", Reply::json({{"ok", true}}));
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        auto page = other(1);
        ASSERT_TRUE(page);
        api.clearRequests();
        page->onRelation();
        settle(1);
        EXPECT_EQ(api.requestCount("/accounts/followings/"), 1u);
        EXPECT_EQ(page->userInfo->relation(), 2);
        EXPECT_EQ(page->btnRelation->accessibilityLabel, "profile_following");
        ASSERT_TRUE(dialogShown(page));
        const auto button = page->btnRelation->superview()->convertRectToView(page->btnRelation->frame(), page->view());
        EXPECT_DOUBLE_EQ(page->friendingDialog->dialogView->frame().y(), button.maxY() - 5);
        auto dialog = page->friendingDialog;
        EXPECT_EQ(dialog->confirmButton->titleForState(ui::ControlStateNormal), core::localized("FOLLOW_SUCCEED_FRIEND"));
        if (accept)
            dialog->onConfirm();
        else
            dialog->onCancel();
        settle(accept ? 2 : 1);
        EXPECT_FALSE(dialogShown(page));
        EXPECT_EQ(api.requestCount("/accounts/friends/"), accept ? 1u : 0u);
        EXPECT_EQ(page->userInfo->relation(), accept ? 4 : 2);
        pop();
    }
}

TEST_F(ProfileActions, TheFollowingAndFriendSheetsChangeTheRelationOnly) {
    api.on("POST", "/accounts/friends/", Reply::json({{"ok", true}}));
    api.on("DELETE", "/accounts/followings/2/", Reply::json({{"ok", true}}));
    api.on("DELETE", "/accounts/friends/2/", Reply::json({{"ok", true}}));
    struct Case {
        int relation;
        const char* button;
        const char* path;
        int after;
    };
    const Case cases[] = {{2, "ADD_FRIEND", "/accounts/friends/", 4},
                          {2, "CANCEL_FOLLOW", "/accounts/followings/2/", 1},
                          {4, "DEFRIEND", "/accounts/friends/2/", 2},
                          {4, "DEFRIEND_UNFOLLOW", "/accounts/followings/2/", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto page = other(c.relation);
        ASSERT_TRUE(page);
        const int fans = page->userInfo->fanCount;
        api.clearRequests();
        page->onRelation();
        tap(c.button);
        settle(1);
        EXPECT_EQ(api.requestCount(c.path), 1u);
        EXPECT_EQ(page->userInfo->relation(), c.after);
        EXPECT_EQ(page->userInfo->fanCount, fans) << "the page leaves counts to the next load";
        EXPECT_FALSE(dialogShown(page));
        pop();
    }
}

TEST_F(ProfileActions, FailedRelationRequestsChangeNothing) {
    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "No"}}, 500));
    api.on("DELETE", "/accounts/followings/2/", Reply::json({{"prompt", "No"}}, 500));
    for (auto [relation, button] : std::vector<std::pair<int, const char*>>{{1, nullptr}, {2, "CANCEL_FOLLOW"}}) {
        auto page = other(relation);
        ASSERT_TRUE(page);
        api.clearRequests();
        page->onRelation();
        if (button) tap(button);
        settle(1);
        EXPECT_EQ(page->userInfo->relation(), relation);
        EXPECT_FALSE(dialogShown(page));
        EXPECT_FALSE(indicatorShown());
        pop();
    }
}

TEST_F(ProfileActions, BlockingAndUnblockingAnotherUser) {
    api.on("POST", "/accounts/blacklist/", Reply::json({{"ok", true}}));
    api.on("DELETE", "/accounts/blacklist/2/", Reply::json({{"ok", true}}));
    struct Case {
        int relation;
        const char* button;
        const char* path;
        int after;
        const char* message;
    };
    const Case cases[] = {{2, "BLOCK_USER", "/accounts/blacklist/", 0, "SUCCEED_BLOCK_USER"},
                          {0, "CANCEL_BLOCK_USER", "/accounts/blacklist/2/", 1, "SUCCEED_CANCEL_BLOCK_USER"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto page = other(c.relation);
        ASSERT_TRUE(page);
        api.clearRequests();
        page->onSetting();
        tap(c.button);
        // No indicator here: the relation tells when the answer is in.
        ASSERT_TRUE(rltest::runUntil([&] { return page->userInfo->relation() == c.after; }));
        rltest::drain();
        EXPECT_EQ(api.requestCount(c.path), 1u);
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.back()->message, core::localized(c.message));
        alerts.back()->tapButtonAtIndex(0);
        rltest::drain();
        pop();
    }
}

TEST_F(ProfileActions, AnotherUsersAvatarOpensThePopupAndTheCoverIsInert) {
    auto page = other(2);
    ASSERT_TRUE(page);
    page->onChangeCover();
    rltest::drain();
    EXPECT_FALSE(lastSheet());
    page->onAvatar();
    rltest::drain();
    EXPECT_FALSE(lastSheet()) << "no change sheet for another user";
    bool popup = false;
    for (const auto& view : window->subviews()) popup = popup || std::dynamic_pointer_cast<KKImagePopup>(view);
    EXPECT_TRUE(popup);
}

TEST_F(ProfileActions, TheOwnAvatarAndCoverAreShownAtOnceAndUploaded) {
    auto me = signIn(99);
    serve(99, {{"user_info", userJson(99, "Me", 5)}, {"trips", Json::array()}});
    // The answers wait, so that a second pick arrives during the upload
    // however slowly the machine runs the picks.
    api.on("POST", "/accounts/upload_avatar/", Reply::json({{"avatar_l", "http://127.0.0.1:9/l.png"}}).after(3));
    api.on("POST", "/accounts/upload_usercover/", Reply::json({{"url", "http://127.0.0.1:9/c.png"}}).after(3));
    auto page = open(me);
    ASSERT_TRUE(page);
    media::Camera::setAvailable(true);
    struct Case {
        bool avatar;
        const char* sheetTitle;
        const char* path;
        const char* event;
    };
    for (const auto& c : {Case{true, "PROFILE_UPLOAD_AVATAR", "/accounts/upload_avatar/", "更新个人头像"},
                          Case{false, "PROFILE_UPLOAD_COVER", "/accounts/upload_usercover/", "更新个人封面"}}) {
        SCOPED_TRACE(c.sheetTitle);
        const size_t events = outside::Analytics::events(c.event).size();
        for (int pick = 0; pick < 2; ++pick) {
            // Told apart by their height: the avatar's crop keeps the shorter side.
            media::Camera::setNextPhoto(gfx::Image::fromColor({0.2, 0.4, 0.6, 1}, 80, 40 + pick), Json::object());
            if (c.avatar)
                page->onAvatar();
            else
                page->onChangeCover();
            rltest::drain();
            auto sheet = lastSheet();
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->title, core::localized(c.sheetTitle));
            tap("TAKE_PHOTO");
            ASSERT_TRUE(page->photoTaker);
            EXPECT_EQ(page->photoTaker->pickerController()->allowsEditing, c.avatar) << "only the avatar is cropped";
            ASSERT_TRUE(page->photoTaker->pickerController()->takePicture());
            auto shown = c.avatar ? page->imgAvatar : page->imgCoverView;
            ASSERT_TRUE(rltest::runUntil([&] { return shown->image() && shown->image()->height() == 40 + pick; }))
                << "shown at once";
        }
        rltest::advance(5);
        ASSERT_TRUE(rltest::runUntil([&] { return !OstraLogic::sharedInstance()->uploadCoverOp()->isWorking() &&
                                                  !OstraLogic::sharedInstance()->uploadAvatarOp()->isWorking(); }));
        EXPECT_EQ(api.requestCount(c.path), 1u) << "the pick during the upload is not sent";
        auto recorded = outside::Analytics::events(c.event);
        ASSERT_EQ(recorded.size(), events + 2);
        EXPECT_EQ(recorded.back().label, "拍照");
    }
    EXPECT_EQ(outside::Analytics::events("更新个人头像").back().parameters,
              (Json{{"view_controller", "RLUserViewController"}}));
}

TEST_F(ProfileActions, TheFriendingDialogRunsEitherActionBeforeTheFadeAndThenCloses) {
    auto host = ui::View::create({0, 0, 320, 568});
    for (bool confirm : {true, false})
        for (bool withActions : {true, false}) {
            SCOPED_TRACE(std::string(confirm ? "confirm" : "cancel") + (withActions ? " with actions" : " alone"));
            auto dialog = RLAddFriendDialog::create();
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->tag, RLBaseDialog::kDialogTag);
            EXPECT_EQ(dialog->cancelButton->titleForState(ui::ControlStateNormal),
                      core::localized("FOLLOW_SUCCEED_FOLLOW"));
            std::vector<std::string> ran;
            if (withActions) {
                dialog->setConfirmAction([&](RLAddFriendDialog& d) {
                    ran.push_back(RLBaseDialog::dialogInView(host) == d.sharedAs<RLBaseDialog>() ? "confirm while shown"
                                                                                                 : "confirm");
                });
                dialog->setCancelAction([&](RLAddFriendDialog&) { ran.push_back("cancel"); });
            }
            dialog->showInView(host);
            rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
            EXPECT_EQ(dialog->frame(), host->bounds());
            if (confirm)
                dialog->onConfirm();
            else
                dialog->onCancel();
            rltest::advance(RLBaseDialog::kTransitionDuration + 0.1);
            EXPECT_FALSE(RLBaseDialog::dialogInView(host));
            const std::vector<std::string> expected =
                !withActions ? std::vector<std::string>{}
                             : std::vector<std::string>{confirm ? "confirm while shown" : "cancel"};
            EXPECT_EQ(ran, expected);
        }
}

}  // namespace
}  // namespace profiletest
