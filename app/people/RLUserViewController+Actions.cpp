// The profile page's actions: the toolbar and entry buttons, the relation
// and block sheets of another user's page, the friending dialog after a
// follow, the avatar and cover change of the own page, the segues and the
// analytics codes.
#include "app/account/OstraLogic.h"
#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/feed/RLAddFriendDialog.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/RLUserViewController.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/photo/RLPhotoTaker.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kProfileEventButton = "按钮点击-我的页面";

bool profileSignedIn() {
    auto model = OstraModel::existingInstance();
    return model && model->currentUserInfo();
}

void profileLoginPrompt() { OstraModel::sharedInstance()->showLoginPrompt(); }

// The view sheets are shown in: the app state's visible screen's.
std::shared_ptr<ui::View> profileSheetHost(const std::shared_ptr<ui::View>& fallback) {
    auto model = OstraModel::existingInstance();
    auto visible = model ? model->visibleViewController() : nullptr;
    return visible && visible->isViewLoaded() ? visible->view() : fallback;
}

}  // namespace

void RLUserViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    auto nav = navigationController();
    if (!screen || !nav) return;
    nav->pushViewController(screen, true);
}

void RLUserViewController::openSegue(const std::string& identifier, const ui::Value& sender, const std::string& screen,
                                     const std::string& title) {
    if (ui::ClassRegistry::shared().isRegistered(screen)) {
        if (auto status = ui::Storyboard::performSegue(sharedAs<RLUserViewController>(), identifier, sender); status)
            return;
        else
            core::logWarning(kClassName, status.error().description());
    }
    // Not there yet: its placeholder, handed the user as the segue would.
    pushScreen(RLPlaceholderViewController::forClass(screen, title));
}

// ---- Toolbar and entries ----

void RLUserViewController::onBack() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void RLUserViewController::onSearch() {
    trackEvent(kEventFindFriends, ui::Value());
    pushScreen(RLPlaceholderViewController::screenOrPlaceholder(
        "RLUserAddViewController", {}, core::localized("USERINFO_ADD_FRIENDS_TITLE"), kClassName));
}

void RLUserViewController::onMessage() {
    if (!profileSignedIn()) {
        profileLoginPrompt();
        return;
    }
    trackEvent(kEventMessages, ui::Value());
    if (isOwnPage()) {
        const bool unread = OstraModel::sharedInstance()->notification_count() != 0;
        pushScreen(RLPlaceholderViewController::screenOrPlaceholder(
            unread ? "RLUnreadNotificationViewController" : "RLHistoryNotificationViewController", {},
            core::localized(unread ? "PROFILE_INBOX" : "PROFILE_HISTORY"), kClassName));
        return;
    }
    pushScreen(RLPlaceholderViewController::screenOrPlaceholder(
        "OstraUserFeedViewController", {{"user", ui::Value(userInfo)}, {"privateMessageAsDefault", ui::Value(true)}},
        userInfo ? userInfo->userName : std::string(), kClassName));
}

void RLUserViewController::onFollowing() {
    pushScreen(RLPlaceholderViewController::screenOrPlaceholder(
        "OstraUserListController", {{"userinfo", ui::Value(userInfo)}, {"type", ui::Value(1)}},
        core::localized("PAD_USER_DETAILS_FOLLOW_TILE_FOLLOW"), kClassName));
    trackEvent(kEventFollowings, ui::Value());
}

void RLUserViewController::onFollowers() {
    pushScreen(RLPlaceholderViewController::screenOrPlaceholder(
        "OstraUserListController", {{"userinfo", ui::Value(userInfo)}, {"type", ui::Value(0)}},
        core::localized("PAD_USER_DETAILS_FOLLOW_TILE_FOLLOWER"), kClassName));
    trackEvent(kEventFollowers, ui::Value());
}

void RLUserViewController::onReviews() {
    openSegue("RLPushSegueUserToReviews", ui::Value(userInfo), "RLUserReviewListViewController",
              core::localized("PROFILE_REVIEWS"));
    trackEvent(kEventReviews, ui::Value());
}

void RLUserViewController::onLike() {
    openSegue("RLSegueLike", ui::Value(sharedAs<RLUserViewController>()), "RLUserLikesTabViewController",
              core::localized("PROFILE_LIKES"));
    trackEvent(kEventLikes, ui::Value());
}

void RLUserViewController::onOffline() {
    trackEvent(kEventOffline, ui::Value());
    pushScreen(RLPlaceholderViewController::screenOrPlaceholder("RLOfflineContentViewController", {},
                                                                core::localized("PROFILE_OFFLINE"), kClassName));
}

void RLUserViewController::onAchievements() {
    openSegue("RLModalSegueAchievement", ui::Value(), "RLUserAchievementViewController",
              core::localized("PROFILE_ACHIEVEMENTS"));
}

void RLUserViewController::onSetting() {
    if (isOwnPage()) {
        openSegue("RLSegueSettings", ui::Value(), "RLSettingsViewController", core::localized("PROFILE_SETTINGS"));
        return;
    }
    if (!userInfo) return;
    // Another user's page: block, or unblock a blocked user.
    auto self = sharedAs<RLUserViewController>();
    const bool blocked = userInfo->relation() == 0;
    RLActionSheet::showWithTitle(
        std::nullopt, profileSheetHost(view()), core::localized("CANCEL"),
        core::localized(blocked ? "CANCEL_BLOCK_USER" : "BLOCK_USER"), {},
        [self, blocked](int index, RLActionSheet& sheet) {
            if (index != sheet.destructiveButtonIndex) return;
            auto user = self->userInfo;
            if (!blocked) {
                user->blockUserWithBlock(
                    [self, user] {
                        user->setRelation(0);
                        self->updateAvatarRightBtn();
                        self->showAlert("", core::localized("SUCCEED_BLOCK_USER"));
                    },
                    [] {});
            } else {
                user->cancelBlockUserWithBlock(
                    [self, user] {
                        user->setRelation(1);
                        self->showAlert("", core::localized("SUCCEED_CANCEL_BLOCK_USER"));
                        self->updateAvatarRightBtn();
                    },
                    [] {});
            }
        },
        nullptr);
}

void RLUserViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) {
    RLViewController::prepareForSegue(segue, sender);
    auto destination = segue->destinationViewController();
    const std::string& identifier = segue->identifier();
    std::string key;
    if (identifier == "RLSegueSettings" || identifier == "RLPushSegueUserToReviews")
        key = "userInfo";
    else if (identifier == "RLSegueLike")
        key = "data";
    else if (identifier == "RLModalSegueAchievement") {
        trackEvent(kEventAchievements, ui::Value());
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(destination);
            nav && !nav->viewControllers().empty())
            destination = nav->viewControllers().front();
        key = "user";
    }
    if (key.empty() || !destination) return;
    core::logIfFailed(ui::setValueForKey(destination, key, ui::Value(userInfo)), kClassName, "handing over the user");
}

// ---- Relation on another user's page ----

void RLUserViewController::onRelation() {
    if (!profileSignedIn()) {
        profileLoginPrompt();
        return;
    }
    auto user = userInfo;
    if (!user) return;
    auto self = sharedAs<RLUserViewController>();
    switch (user->relation()) {
        case 1:
            showBlockingIndicator();
            user->followWithBlock(
                [self, user] {
                    self->hideLoadingIndicator();
                    user->setRelation(2);
                    self->updateAvatarRightBtn();
                    self->offerFriendship();
                },
                [self] { self->hideLoadingIndicator(); });
            break;
        case 2:
            RLActionSheet::showWithTitle(std::nullopt, profileSheetHost(view()), core::localized("CANCEL"),
                                         core::localized("CANCEL_FOLLOW"), {core::localized("ADD_FRIEND")},
                                         [self](int index, RLActionSheet& sheet) {
                                             if (index == sheet.firstOtherButtonIndex())
                                                 self->makeFriend();
                                             else if (index == sheet.destructiveButtonIndex)
                                                 self->unfollow();
                                         },
                                         nullptr);
            break;
        case 4:
            RLActionSheet::showWithTitle(
                std::nullopt, profileSheetHost(view()), core::localized("CANCEL"), std::nullopt,
                {core::localized("DEFRIEND"), core::localized("DEFRIEND_UNFOLLOW")},
                [self, user](int index, RLActionSheet& sheet) {
                    const int first = sheet.firstOtherButtonIndex();
                    if (index != first && index != first + 1) return;
                    self->showBlockingIndicator();
                    auto done = [self, user, relation = index == first ? 2 : 1] {
                        self->hideLoadingIndicator();
                        user->setRelation(relation);
                        self->updateAvatarRightBtn();
                    };
                    auto failed = [self] { self->hideLoadingIndicator(); };
                    if (index == first)
                        user->defriendWithBlock(done, failed);
                    else
                        user->unFollowWithBlock(done, failed);
                },
                nullptr);
            break;
        default: break;  // blocked, no relation in the answer, or a value the page does not know
    }
}

void RLUserViewController::offerFriendship() {
    if (!friendingDialog || !btnRelation) return;
    auto host = view();
    const ui::Rect anchor = btnRelation->superview()
                                ? btnRelation->superview()->convertRectToView(btnRelation->frame(), host)
                                : btnRelation->frame();
    if (friendingDialog->dialogView) {
        const ui::Rect panel = friendingDialog->dialogView->frame();
        friendingDialog->dialogView->setFrame(ui::Rect(panel.x(), anchor.maxY() - 5, panel.width(), panel.height()));
    }
    std::weak_ptr<RLUserViewController> weak = sharedAs<RLUserViewController>();
    friendingDialog->setConfirmAction([weak](RLAddFriendDialog&) {
        if (auto self = weak.lock()) self->makeFriend();
    });
    friendingDialog->showInView(host);
}

void RLUserViewController::makeFriend() {
    auto user = userInfo;
    if (!user) return;
    auto self = sharedAs<RLUserViewController>();
    showBlockingIndicator();
    user->friendWithBlock(
        [self, user] {
            self->hideLoadingIndicator();
            user->setRelation(4);
            self->updateAvatarRightBtn();
        },
        [self] { self->hideLoadingIndicator(); });
}

void RLUserViewController::unfollow() {
    auto user = userInfo;
    if (!user) return;
    auto self = sharedAs<RLUserViewController>();
    showBlockingIndicator();
    user->unFollowWithBlock(
        [self, user] {
            self->hideLoadingIndicator();
            user->setRelation(1);
            self->updateAvatarRightBtn();
        },
        [self] { self->hideLoadingIndicator(); });
}

// ---- Avatar and cover ----

void RLUserViewController::onAvatar() {
    if (isOwnPage()) {
        showPhotoSheet(true);
        return;
    }
    if (userInfo && userInfo->avatar_l) KKImagePopup::popupImageWithUrl(userInfo->avatar_l->absoluteString());
}

void RLUserViewController::onChangeCover() {
    if (isOwnPage()) showPhotoSheet(false);
}

void RLUserViewController::showPhotoSheet(bool avatar) {
    std::weak_ptr<RLUserViewController> weak = sharedAs<RLUserViewController>();
    RLActionSheet::showWithTitle(
        core::localized(avatar ? "PROFILE_UPLOAD_AVATAR" : "PROFILE_UPLOAD_COVER"), profileSheetHost(view()),
        core::localized("CANCEL"), std::nullopt,
        {core::localized("TAKE_PHOTO"), core::localized("CHOOSE_PHOTO_FROM_LIBRARY")},
        [weak, avatar](int index, RLActionSheet& sheet) {
            auto self = weak.lock();
            if (!self) return;
            const int first = sheet.firstOtherButtonIndex();
            if (index != first && index != first + 1) return;
            const bool camera = index == first;
            self->photoTaker = RLPhotoTaker::create();
            // Only the avatar is cropped square by the user.
            if (avatar) self->photoTaker->pickerController()->allowsEditing = true;
            self->photoTaker->setPhotoTakenBlock([weak, avatar, camera](ui::ImagePtr image, auto, auto, auto,
                                                                        const auto&) {
                auto page = weak.lock();
                if (!page || !image) return;
                auto logic = OstraLogic::sharedInstance();
                if (avatar) {
                    // A pick while an upload runs is shown, not sent: the
                    // server keeps the first, and the next load shows it.
                    if (!logic->uploadAvatarOp()->isWorking()) logic->uploadAvatarOp()->uploadAvatar(*image);
                    page->imgAvatar->setImage(image);
                } else {
                    logic->uploadCoverOp()->uploadNewCover(*image);
                    page->imgCoverView->setImage(image);
                }
                page->trackEvent(avatar ? kEventAvatar : kEventCover, ui::Value(std::string(camera ? "拍照" : "相册")));
            });
            if (camera)
                self->photoTaker->takePhoto();
            else
                self->photoTaker->choosePhoto();
        },
        nullptr);
}

void RLUserViewController::showAlert(const std::string& title, const std::string& message) {
    showAlertTitle(title, message);
}

// ---- Analytics ----

void RLUserViewController::trackEvent(int event, const ui::Value& data) {
    const std::string label = data.get<std::string>().value_or("");
    switch (event) {
        case kEventAchievements: RLViewController::trackEvent(kProfileEventButton, "成就", Json()); break;
        case kEventReviews: RLViewController::trackEvent(kProfileEventButton, "点评(4.1)", Json()); break;
        case kEventLikes: RLViewController::trackEvent(kProfileEventButton, "喜欢(4.1)", Json()); break;
        case kEventOffline: RLViewController::trackEvent(kProfileEventButton, "离线", Json()); break;
        case kEventFindFriends: RLViewController::trackEvent(kProfileEventButton, "找朋友", Json()); break;
        case kEventMessages: RLViewController::trackEvent(kProfileEventButton, "消息中心", Json()); break;
        case kEventAvatar:
            RLViewController::trackEvent("更新个人头像", label, Json{{"view_controller", kClassName}});
            break;
        case kEventFollowings: RLViewController::trackEvent(kProfileEventButton, "关注", Json()); break;
        case kEventFollowers: RLViewController::trackEvent(kProfileEventButton, "粉丝", Json()); break;
        case kEventCover: RLViewController::trackEvent("更新个人封面", label, Json()); break;
        default: break;
    }
}
