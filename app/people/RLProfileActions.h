#pragma once
// The relation, block, avatar and cover actions of a profile page, shared by
// both profile layouts. The page hands a context of its own callbacks; each
// request's blocks keep that context (and so the page) until the request
// ends. A failed request changes neither relation nor count. Callers check
// that a user is signed in first where the action needs one. Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"

namespace ui {
class View;
using ImagePtr = std::shared_ptr<const gfx::Image>;
}  // namespace ui
class OstraUserInfo;
class RLPhotoTaker;

struct RLProfileActionContext {
    std::shared_ptr<OstraUserInfo> user;
    // Where sheets show when the app state has no visible screen.
    std::shared_ptr<ui::View> view;
    std::function<void()> showIndicator, hideIndicator;
    // The relation changed: redraw the relation button.
    std::function<void()> relationChanged;
    // After a follow: the friending dialog.
    std::function<void()> offerFriendship;
    // An alert without title.
    std::function<void(const std::string& message)> alert;
    // The picked avatar or cover, before (avatar) or while it uploads.
    std::function<void(bool avatar, ui::ImagePtr image, bool camera)> photoPicked;
    // Keeps the picker's taker while it is shown.
    std::function<void(std::shared_ptr<RLPhotoTaker> taker)> keepPhotoTaker;
};

namespace RLProfileActions {

// The view sheets show in: the app state's visible screen's, else `fallback`.
std::shared_ptr<ui::View> sheetHost(const std::shared_ptr<ui::View>& fallback);
// By relation: 1 follows at once (then offerFriendship), 2 the following
// sheet ("ADD_FRIEND", destructive "CANCEL_FOLLOW"), 4 the friend sheet
// ("DEFRIEND", "DEFRIEND_UNFOLLOW"); others nothing.
void relation(const RLProfileActionContext& context);
// Befriend (relation 4) and unfollow (relation 1).
void makeFriend(const RLProfileActionContext& context);
void unfollow(const RLProfileActionContext& context);
// Another user's block sheet, or the unblock sheet of a blocked user. The
// block chosen while signed out asks for the sign-in and blocks after it.
void blockSheet(const RLProfileActionContext& context);
// The own page's change sheet of the avatar or the cover: camera or
// library, then the upload through OstraLogic's operations.
void photoSheet(const RLProfileActionContext& context, bool avatar);

}  // namespace RLProfileActions
