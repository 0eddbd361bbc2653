// The profile page's actions: the toolbar and entry buttons, the relation
// and block sheets of another user's page, the friending dialog after a
// follow, the avatar and cover change of the own page, the segues and the
// analytics codes.
#include "app/feed/RLAddFriendDialog.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/RLProfileActions.h"
#include "app/people/RLUserViewController.h"
#include "app/photo/RLPhotoGallery.h"
#include "app/photo/PhotoPick.h"
#include "app/photo/RLPhotoTaker.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/ScreenOpening.h"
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

void RLUserViewController::onBack() { shell::leaveScreen(sharedAs<ui::ViewController>()); }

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
    // Another user's page: block, or unblock a blocked user.
    RLProfileActions::blockSheet(actionContext());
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
    RLProfileActions::relation(actionContext());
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

void RLUserViewController::makeFriend() { RLProfileActions::makeFriend(actionContext()); }

void RLUserViewController::unfollow() { RLProfileActions::unfollow(actionContext()); }

RLProfileActionContext RLUserViewController::actionContext() {
    auto self = sharedAs<RLUserViewController>();
    RLProfileActionContext context;
    context.user = userInfo;
    context.view = view();
    context.showIndicator = [self] { self->showBlockingIndicator(); };
    context.hideIndicator = [self] { self->hideLoadingIndicator(); };
    // The counts are the server's: a follow or an unfollow moves them, so
    // the page loads the user again rather than count for itself.
    context.relationChanged = [self] {
        self->updateAvatarRightBtn();
        self->loadModel();
    };
    context.offerFriendship = [self] { self->offerFriendship(); };
    context.alert = [self](const std::string& message) { self->showAlert("", message); };
    std::weak_ptr<RLUserViewController> weak = self;
    context.keepPhotoTaker = [weak](std::shared_ptr<RLPhotoTaker> taker) {
        if (auto page = weak.lock()) page->photoTaker = std::move(taker);
    };
    context.photoPicked = [weak](bool avatar, ui::ImagePtr image, bool camera) {
        auto page = weak.lock();
        if (!page) return;
        (avatar ? page->imgAvatar : page->imgCoverView)->setImage(image);
        page->trackEvent(avatar ? kEventAvatar : kEventCover, ui::Value(std::string(camera ? "拍照" : "相册")));
    };
    return context;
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
    // The sheet keeps only a weak hold of the page.
    auto context = actionContext();
    context.showIndicator = context.hideIndicator = context.relationChanged = context.offerFriendship = nullptr;
    context.alert = nullptr;
    RLProfileActions::photoSheet(context, avatar);
}

// ---- The page's own picker ----

std::shared_ptr<ui::ViewController> RLUserViewController::properController() {
    return PhotoPick::properController(sharedAs<RLUserViewController>());
}

void RLUserViewController::photo_dotake() {
    RL_ASSERT_MAIN_THREAD();
    if (PhotoPick::presentOwnPicker(imagePickerController, sharedAs<RLUserViewController>(),
                                    ui::ImagePickerControllerSourceType::Camera,
                                    properController()) == PhotoPick::OwnPickerStart::NoCamera) {
        showAlert(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_NO_CAMERA"));
        photo_dotake_failed();
    }
}

void RLUserViewController::photo_dochoose() {
    RL_ASSERT_MAIN_THREAD();
    (void)PhotoPick::presentOwnPicker(imagePickerController, sharedAs<RLUserViewController>(),
                                      ui::ImagePickerControllerSourceType::PhotoLibrary, properController());
}

void RLUserViewController::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    if (auto presenter = properController()) presenter->dismissViewControllerAnimated(false);
}

void RLUserViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                         const ui::ImagePickerMediaInfo& info) {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<RLUserViewController> weak = sharedAs<RLUserViewController>();
    PhotoPick::resolve(picker, info, PhotoPick::exifOrAssetDate, [weak](PhotoPick::Picked p) {
        if (auto self = weak.lock()) self->photo_taken(p.image, p.date, p.location, p.fromExif, p.metadata);
    });
}

void RLUserViewController::photo_taken(ui::ImagePtr, std::optional<core::Date>, geo::Coordinate, bool,
                                       const std::optional<Json>&) {
    if (auto presenter = properController()) presenter->dismissViewControllerAnimated(false);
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
