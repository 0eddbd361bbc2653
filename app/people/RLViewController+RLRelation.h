#pragma once
// Follow, unfollow, befriend and unfriend offered by any newer screen for a
// user it shows: the same sheets, requests (OstraUserInfo's), relation
// updates and count arithmetic everywhere. Two entry points: a list row that
// shows a user with a relation button (RLRelationView), and a user with an
// anchor rectangle. Callers check that a user is signed in first.
//
// By the target's relation: 4 (friend) the friend sheet ("DEFRIEND",
// "DEFRIEND_UNFOLLOW"); 2 (followed) the following sheet ("ADD_FRIEND",
// destructive "CANCEL_FOLLOW"); 1 (not followed) follow at once, then the
// follow-succeeded sheet ("FOLLOW_SUCCEED_FRIEND" befriends,
// "FOLLOW_SUCCEED_FOLLOW" sends nothing); any other value (0 blocked, -1
// none in the answer) nothing at all.
//
// Counts: a follow raises the signed-in user's followingCount and the
// target's fanCount by one and posts VNOTIFICATION_FOLLOWING_COUNT_CHANGED
// (signed-in user) before VNOTIFICATION_FOLLOWERS_COUNT_CHANGED (target);
// an unfollow lowers both and posts the same two. Befriending and unfriending
// change no count. A failed request changes neither relation nor count.
//
// Each request's blocks keep the screen, the target and the row alive until
// the request ends. Main loop only.
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace ui {
using gfx::Rect;
class Button;
class View;
}  // namespace ui
class OstraUserInfo;
class RLActionSheet;
class RLViewController;

inline constexpr const char* VNOTIFICATION_FOLLOWING_COUNT_CHANGED = "VNOTIFICATION_FOLLOWING_COUNT_CHANGED";
inline constexpr const char* VNOTIFICATION_FOLLOWERS_COUNT_CHANGED = "VNOTIFICATION_FOLLOWERS_COUNT_CHANGED";

// A row that shows a user with a relation button.
class RLRelationView {
public:
    virtual ~RLRelationView() = default;
    // The user the row shows (its `data`).
    virtual std::shared_ptr<OstraUserInfo> relationUser() const = 0;
    virtual std::shared_ptr<ui::Button> relationButton() const = 0;
    virtual void updateUIRelationButton() = 0;
    virtual void updateUIRelationMarkView() = 0;
    // The user's follow counts as the row shows them (a follow moves them at once).
    virtual void updateUIRelationCounts() = 0;
};

namespace RLRelation {

using Block = std::function<void()>;
// The tapped button's index and the sheet.
using DismissBlock = std::function<void(int buttonIndex, RLActionSheet& sheet)>;

// Row entry point: anchored at the row's relation button, in `anchorView`,
// where it is at the tap; typing in the window ends first.
void foOrUnfoFriendInView(RLViewController& screen, const std::shared_ptr<ui::View>& anchorView,
                          const std::shared_ptr<RLRelationView>& row);
// Rectangle entry point.
void foOrUnfoFriendWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target,
                            const ui::Rect& rect, const std::shared_ptr<ui::View>& inView);

// The follow-succeeded sheet at the row's relation button (where it is now,
// or at `anchor` in `inView`: where it was when tapped); its
// "FOLLOW_SUCCEED_FRIEND" runs makeFriend.
void showActionsheetWithCoverView(RLViewController& screen, const std::shared_ptr<RLRelationView>& row,
                                  const std::shared_ptr<OstraUserInfo>& target,
                                  const std::shared_ptr<ui::View>& inView);
void showActionsheetWithCoverView(RLViewController& screen, const std::shared_ptr<RLRelationView>& row,
                                  const std::shared_ptr<OstraUserInfo>& target,
                                  const std::shared_ptr<ui::View>& inView, const ui::Rect& anchor);
std::shared_ptr<RLActionSheet> showFollowActionSheet(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                                     DismissBlock dismiss);
std::shared_ptr<RLActionSheet> showFollowingActionSheet(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                                        DismissBlock dismiss);
std::shared_ptr<RLActionSheet> showFriendActionSheet(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                                     DismissBlock dismiss);

// Befriend, then redraw the row; unfollow, adjust counts, redraw the row.
void makeFriend(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target,
                const std::shared_ptr<RLRelationView>& row);
void unfollow(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target,
              const std::shared_ptr<RLRelationView>& row);
// The loading indicator, then the request.
void followWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target, Block success, Block failure);
void unfollowWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target, Block success,
                      Block failure);
void makeFriendWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target, Block success,
                        Block failure);

void updateCountAfterFo(const std::shared_ptr<OstraUserInfo>& target);
void updateCountAfterUnfo(const std::shared_ptr<OstraUserInfo>& target);

}  // namespace RLRelation
