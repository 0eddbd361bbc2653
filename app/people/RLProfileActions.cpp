/*
 * Carries out the follow, friend, block and picture actions of a profile page, either at once or
 * from the block of a sheet the user answers. Relations are plain numbers here: 0 blocked, 1 not
 * followed, 2 followed, 4 friend. When a request succeeds, the shared user object gets its new
 * relation first, and only then is the page told through relationChanged, so a redraw reads the
 * new value. The blocks copy the context, since they run after the calling function has returned.
 * Each of the page's callbacks may be empty and is tested before it is called.
 */
#include "app/people/RLProfileActions.h"

#include "app/account/OstraLogic.h"
#include "app/account/OstraNewcoverOperation.h"
#include "app/account/OstraUploadAvatarOperation.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/photo/RLPhotoTaker.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImagePickerController.h"

namespace RLProfileActions {

// Asking isViewLoaded first keeps this from loading a screen's view merely to show a sheet in it.
// Without an app state, a visible screen or a loaded view, the fallback is returned, which may
// itself be null.
std::shared_ptr<ui::View> sheetHost(const std::shared_ptr<ui::View>& fallback) {
    auto model = OstraModel::existingInstance();
    auto visible = model ? model->visibleViewController() : nullptr;
    return visible && visible->isViewLoaded() ? visible->view() : fallback;
}

namespace {

// Runs `request` with the indicator up; success sets the relation.
void changeRelation(const RLProfileActionContext& context, int relation,
                    void (OstraUserInfo::*request)(OstraUserInfo::ActionBlock, OstraUserInfo::ActionBlock)) {
    // The user is tested before the indicator goes up, because without a request no block would
    // ever take it down again.
    auto user = context.user;
    if (!user) return;
    if (context.showIndicator) context.showIndicator();
    ((*user).*request)(
        [context, user, relation] {
            if (context.hideIndicator) context.hideIndicator();
            user->setRelation(relation);
            if (context.relationChanged) context.relationChanged();
        },
        [context] {
            // A failure only takes the indicator down; the relation stays as it was and
            // relationChanged is not called.
            if (context.hideIndicator) context.hideIndicator();
        });
}

}  // namespace

void makeFriend(const RLProfileActionContext& context) { changeRelation(context, 4, &OstraUserInfo::friendWithBlock); }

void unfollow(const RLProfileActionContext& context) { changeRelation(context, 1, &OstraUserInfo::unFollowWithBlock); }

// The relation is read at the moment of the tap and picks the branch. A sheet's choice then sends
// its request without reading the relation again.
void relation(const RLProfileActionContext& context) {
    auto user = context.user;
    if (!user) return;
    switch (user->relation()) {
        case 1:
            // Written out instead of going through changeRelation, because a successful follow has
            // one more step: offerFriendship, after the relation is 2 and the button has been
            // redrawn.
            if (context.showIndicator) context.showIndicator();
            user->followWithBlock(
                [context, user] {
                    if (context.hideIndicator) context.hideIndicator();
                    user->setRelation(2);
                    if (context.relationChanged) context.relationChanged();
                    if (context.offerFriendship) context.offerFriendship();
                },
                [context] {
                    if (context.hideIndicator) context.hideIndicator();
                });
            break;
        case 2:
            RLActionSheet::showWithTitle(std::nullopt, sheetHost(context.view), core::localized("CANCEL"),
                                         core::localized("CANCEL_FOLLOW"), {core::localized("ADD_FRIEND")},
                                         [context](int index, RLActionSheet& sheet) {
                                             // The sheet's own indices are compared rather than
                                             // fixed numbers, and cancelling matches neither
                                             // branch, so nothing is sent.
                                             if (index == sheet.firstOtherButtonIndex())
                                                 makeFriend(context);
                                             else if (index == sheet.destructiveButtonIndex)
                                                 unfollow(context);
                                         },
                                         nullptr);
            break;
        case 4:
            RLActionSheet::showWithTitle(std::nullopt, sheetHost(context.view), core::localized("CANCEL"), std::nullopt,
                                         {core::localized("DEFRIEND"), core::localized("DEFRIEND_UNFOLLOW")},
                                         [context](int index, RLActionSheet& sheet) {
                                             // The other buttons are numbered in the order they
                                             // were passed. If the first has index 1, then 1 is
                                             // "DEFRIEND" and leaves relation 2, still following,
                                             // while 2 is "DEFRIEND_UNFOLLOW" and leaves relation
                                             // 1.
                                             const int first = sheet.firstOtherButtonIndex();
                                             if (index == first)
                                                 changeRelation(context, 2, &OstraUserInfo::defriendWithBlock);
                                             else if (index == first + 1)
                                                 changeRelation(context, 1, &OstraUserInfo::unFollowWithBlock);
                                         },
                                         nullptr);
            break;
        default: break;  // blocked, no relation in the answer, or a value the page does not know
    }
}

void blockSheet(const RLProfileActionContext& context) {
    auto user = context.user;
    if (!user) return;
    // Fixed when the sheet opens, so that title, request and resulting relation agree even if the
    // relation changes meanwhile. Relation 0 gives the unblock sheet and ends at 1; relation 2
    // gives the block sheet and ends at 0. What the relation was before a block is not kept, so
    // unblocking never brings back 2 or 4.
    const bool blocked = user->relation() == 0;
    RLActionSheet::showWithTitle(
        std::nullopt, sheetHost(context.view), core::localized("CANCEL"),
        core::localized(blocked ? "CANCEL_BLOCK_USER" : "BLOCK_USER"), {},
        [context, user, blocked](int index, RLActionSheet& sheet) {
            if (index != sheet.destructiveButtonIndex) return;
            auto done = [context, user, blocked] {
                user->setRelation(blocked ? 1 : 0);
                if (blocked) {
                    if (context.alert) context.alert(core::localized("SUCCEED_CANCEL_BLOCK_USER"));
                    if (context.relationChanged) context.relationChanged();
                } else {
                    if (context.relationChanged) context.relationChanged();
                    if (context.alert) context.alert(core::localized("SUCCEED_BLOCK_USER"));
                }
            };
            // Shows no indicator. A failed request runs an empty block, so neither relation nor
            // button changes.
            auto send = [user, blocked, done] {
                if (blocked)
                    user->cancelBlockUserWithBlock(done, [] {});
                else
                    user->blockUserWithBlock(done, [] {});
            };
            if (OstraModel::hasSignedInUser()) {
                send();
                return;
            }
            // Signed out the service refuses: the sign-in first, as the
            // page's other actions ask, and the block once signed in (not of
            // oneself).
            auto login = OstraModel::sharedInstance()->showLoginPrompt();
            if (!login) return;
            // The signed-in user is looked up when this block runs, as there is none yet when it
            // is made. Nothing is sent if there still is none, or if the sheet's user turns out to
            // be the one who signed in.
            std::function<void()> after = [user, send] {
                auto me = OstraModel::sharedInstance()->currentUserInfo();
                if (me && me->userId != user->userId) send();
            };
            // The block is handed over by property name, so a mismatch shows up only at run time:
            // it is logged, and signing in then blocks nobody.
            core::logIfFailed(ui::setValueForKey(login, "loginBlock", ui::Value(std::move(after))), "RLProfileActions",
                              "the sign-in screen takes no block to block afterwards");
        },
        nullptr);
}

void photoSheet(const RLProfileActionContext& context, bool avatar) {
    RLActionSheet::showWithTitle(
        core::localized(avatar ? "PROFILE_UPLOAD_AVATAR" : "PROFILE_UPLOAD_COVER"), sheetHost(context.view),
        core::localized("CANCEL"), std::nullopt,
        {core::localized("TAKE_PHOTO"), core::localized("CHOOSE_PHOTO_FROM_LIBRARY")},
        [context, avatar](int index, RLActionSheet& sheet) {
            const int first = sheet.firstOtherButtonIndex();
            if (index != first && index != first + 1) return;
            const bool camera = index == first;
            auto taker = RLPhotoTaker::create();
            // The local pointer ends with this block, so the page has to take the taker before the
            // picker opens.
            if (context.keepPhotoTaker) context.keepPhotoTaker(taker);
            // Only the avatar is cropped square by the user.
            if (avatar) taker->pickerController()->allowsEditing = true;
            auto picked = context.photoPicked;
            // Set before the picker is started below. It holds only the photoPicked callback, not
            // the whole context.
            taker->setPhotoTakenBlock([picked, avatar, camera](ui::ImagePtr image, auto, auto, auto, const auto&) {
                if (!image) return;
                auto logic = OstraLogic::sharedInstance();
                if (avatar) {
                    // A pick while an upload runs is shown, not sent: the
                    // server keeps the first, and the next load shows it.
                    if (!logic->uploadAvatarOp()->isWorking()) logic->uploadAvatarOp()->uploadAvatar(*image);
                } else {
                    logic->uploadCoverOp()->uploadNewCover(*image);
                }
                if (picked) picked(avatar, image, camera);
            });
            if (camera)
                taker->takePhoto();
            else
                taker->choosePhoto();
        },
        nullptr);
}

}  // namespace RLProfileActions
