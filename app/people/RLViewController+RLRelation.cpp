/*
 * Turns a tap on a relation button into a sheet or a request, chosen by the relation value the
 * target holds at that moment. For a friend or a followed user, a sheet comes first, and its
 * dismiss block compares the tapped index with the sheet's own button indices to pick the request;
 * for a user not yet followed, the request comes first and the sheet follows its success. Nothing
 * is stored here between calls: the blocks carry the screen, the target and the row from step to
 * step, and the shared target object holds the outcome. Where a success block changes the counts,
 * it does so before the redraw that follows.
 */
#include "app/people/RLViewController+RLRelation.h"

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/shell/RLViewController.h"
#include "app/widgets/RLActionSheet.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"

namespace RLRelation {

namespace {

using ScreenPtr = std::shared_ptr<RLViewController>;

void refresh(const ScreenPtr& screen) { screen->updateUI(); }

// A null row is accepted and skipped. Change the relation and the counts before calling this, as
// the success blocks do, since nothing draws the row again afterwards.
void redraw(const std::shared_ptr<RLRelationView>& row) {
    if (!row) return;
    row->updateUIRelationButton();
    row->updateUIRelationMarkView();
    row->updateUIRelationCounts();
}

// A sheet asks the user something: typing ends first (a search being typed
// on the same screen), so the keyboard covers neither the box nor what it
// points at, and the list has settled where the keyboard left it.
void endTypingBeforeSheet(const std::shared_ptr<ui::View>& anchorView) {
    // An anchor that is null or in no window has no typing to end, and the call does nothing.
    if (auto window = anchorView ? anchorView->window() : nullptr) window->endEditing(true);
}

// The button's bounds converted into anchorView's coordinates, which is how the sheets take their
// rectangle. Without a row or a button the result is an empty rectangle at the origin.
ui::Rect relationAnchor(const std::shared_ptr<RLRelationView>& row, const std::shared_ptr<ui::View>& anchorView) {
    auto button = row ? row->relationButton() : nullptr;
    if (!button) return {};
    return button->convertRectToView(button->bounds(), anchorView);
}

// One signed step for both sides of a follow: with `by` 1, a followingCount of 12 and a fanCount
// of 30 become 13 and 31; with -1 they go back. Both counts are changed before either notification
// is posted, so an observer of the first one already reads both new values. With no model or no
// signed-in user only the target's count moves, and the first notification carries a null user.
void changeFanCounts(const std::shared_ptr<OstraUserInfo>& target, int by) {
    auto model = OstraModel::existingInstance();
    auto me = model ? model->currentUserInfo() : nullptr;
    if (me) me->followingCount += by;
    if (target) target->fanCount += by;
    auto center = core::NotificationCenter::defaultCenter();
    center->post(VNOTIFICATION_FOLLOWING_COUNT_CHANGED, me);
    center->post(VNOTIFICATION_FOLLOWERS_COUNT_CHANGED, target);
}

}  // namespace

void updateCountAfterFo(const std::shared_ptr<OstraUserInfo>& target) { changeFanCounts(target, 1); }

void updateCountAfterUnfo(const std::shared_ptr<OstraUserInfo>& target) { changeFanCounts(target, -1); }

// ---- Sheets ----

std::shared_ptr<RLActionSheet> showFollowActionSheet(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                                     DismissBlock dismiss) {
    // The two empty arguments are the cancel and the destructive title, so this sheet has just its
    // two other buttons. The follow has already succeeded when it appears, and there is nothing
    // left to cancel.
    return RLActionSheet::showWithTitle(core::localized("FOLLOW_SUCCEED"), rect, view, std::nullopt, std::nullopt,
                                        {core::localized("FOLLOW_SUCCEED_FRIEND"), core::localized("FOLLOW_SUCCEED_FOLLOW")},
                                        std::move(dismiss), nullptr);
}

std::shared_ptr<RLActionSheet> showFollowingActionSheet(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                                        DismissBlock dismiss) {
    // "CANCEL_FOLLOW" goes in as the destructive title, not among the other buttons, so callers
    // must recognise it by destructiveButtonIndex and "ADD_FRIEND" by firstOtherButtonIndex.
    return RLActionSheet::showWithTitle(std::nullopt, rect, view, core::localized("CANCEL"),
                                        core::localized("CANCEL_FOLLOW"), {core::localized("ADD_FRIEND")},
                                        std::move(dismiss), nullptr);
}

std::shared_ptr<RLActionSheet> showFriendActionSheet(const ui::Rect& rect, const std::shared_ptr<ui::View>& view,
                                                     DismissBlock dismiss) {
    // The order of the two other titles is a contract with the callers: "DEFRIEND" is
    // firstOtherButtonIndex and "DEFRIEND_UNFOLLOW" the index after it. Swapping them here would
    // swap the requests sent.
    return RLActionSheet::showWithTitle(std::nullopt, rect, view, core::localized("CANCEL"), std::nullopt,
                                        {core::localized("DEFRIEND"), core::localized("DEFRIEND_UNFOLLOW")},
                                        std::move(dismiss), nullptr);
}

void showActionsheetWithCoverView(RLViewController& screen, const std::shared_ptr<RLRelationView>& row,
                                  const std::shared_ptr<OstraUserInfo>& target,
                                  const std::shared_ptr<ui::View>& inView) {
    showActionsheetWithCoverView(screen, row, target, inView, relationAnchor(row, inView));
}

void showActionsheetWithCoverView(RLViewController& screen, const std::shared_ptr<RLRelationView>& row,
                                  const std::shared_ptr<OstraUserInfo>& target,
                                  const std::shared_ptr<ui::View>& inView, const ui::Rect& anchor) {
    // The sheet is answered after this call has returned, so the block needs an owning pointer;
    // the `screen` reference alone would not keep the screen alive until then.
    ScreenPtr self = screen.sharedAs<RLViewController>();
    showFollowActionSheet(anchor, inView, [self, row, target](int index, RLActionSheet& sheet) {
        if (index == sheet.firstOtherButtonIndex()) makeFriend(*self, target, row);
    });
}

// ---- Requests ----

void followWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target, Block success,
                    Block failure) {
    RL_ASSERT_MAIN_THREAD();
    ScreenPtr self = screen.sharedAs<RLViewController>();
    screen.showLoadingIndicator();
    // `self` is captured without being used, only to hold the screen until the answer. The
    // wrappers also let callers pass a null block. The target is used unchecked, so it must not be
    // null; both entry points return before this for a null one. The unfollow and friend requests
    // below work the same way.
    target->followWithBlock([self, success] { if (success) success(); }, [self, failure] { if (failure) failure(); });
}

void unfollowWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target, Block success,
                      Block failure) {
    RL_ASSERT_MAIN_THREAD();
    ScreenPtr self = screen.sharedAs<RLViewController>();
    screen.showLoadingIndicator();
    target->unFollowWithBlock([self, success] { if (success) success(); }, [self, failure] { if (failure) failure(); });
}

void makeFriendWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target, Block success,
                        Block failure) {
    RL_ASSERT_MAIN_THREAD();
    ScreenPtr self = screen.sharedAs<RLViewController>();
    screen.showLoadingIndicator();
    target->friendWithBlock([self, success] { if (success) success(); }, [self, failure] { if (failure) failure(); });
}

void makeFriend(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target,
                const std::shared_ptr<RLRelationView>& row) {
    ScreenPtr self = screen.sharedAs<RLViewController>();
    makeFriendWithData(
        screen, target,
        [self, target, row] {
            // The screen is refreshed while the target still has its old relation; the row shows
            // the new one because redraw comes after setRelation. On failure the screen is
            // refreshed and the relation stays as it was.
            refresh(self);
            target->setRelation(4);
            redraw(row);
        },
        [self] { refresh(self); });
}

void unfollow(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target,
              const std::shared_ptr<RLRelationView>& row) {
    ScreenPtr self = screen.sharedAs<RLViewController>();
    unfollowWithData(
        screen, target,
        [self, target, row] {
            // The counts drop before the refresh, so updateUI already finds the new numbers. The
            // relation goes back to 1, from which the next tap follows again.
            updateCountAfterUnfo(target);
            refresh(self);
            target->setRelation(1);
            redraw(row);
        },
        [self] { refresh(self); });
}

// ---- Entry points ----

void foOrUnfoFriendInView(RLViewController& screen, const std::shared_ptr<ui::View>& anchorView,
                          const std::shared_ptr<RLRelationView>& row) {
    RL_ASSERT_MAIN_THREAD();
    // The user is read once, at the tap, and captured by the blocks below. If the row is given to
    // another user meanwhile, the request still goes to the one that was tapped.
    auto target = row ? row->relationUser() : nullptr;
    if (!target) return;
    ScreenPtr self = screen.sharedAs<RLViewController>();
    endTypingBeforeSheet(anchorView);
    // Measured after typing has ended, since the end of typing can move the list and the button
    // with it.
    const ui::Rect rect = relationAnchor(row, anchorView);
    switch (target->relation()) {
        case 4:
            showFriendActionSheet(rect, anchorView, [self, target, row](int index, RLActionSheet& sheet) {
                // Indices are compared relative to the sheet's first other button, not to fixed
                // numbers, because the cancel button has an index too. If first were 1, then 1
                // would unfriend and 2 would unfollow; another index does nothing.
                const int first = sheet.firstOtherButtonIndex();
                if (index == first) {
                    self->showLoadingIndicator();
                    target->defriendWithBlock(
                        [self, target, row] {
                            refresh(self);
                            // Unfriending leaves the follow in place, so the relation falls from 4
                            // to 2 and not to 1, and no count changes.
                            target->setRelation(2);
                            redraw(row);
                        },
                        [self] { refresh(self); });
                } else if (index == first + 1) {
                    // This choice sends the unfollow request alone; defriendWithBlock is not
                    // called for it.
                    unfollow(*self, target, row);
                }
            });
            break;
        case 2:
            showFollowingActionSheet(rect, anchorView, [self, target, row](int index, RLActionSheet& sheet) {
                if (index == sheet.firstOtherButtonIndex())
                    makeFriend(*self, target, row);
                else if (index == sheet.destructiveButtonIndex)
                    unfollow(*self, target, row);
            });
            break;
        case 1: {
            // The button's place at the tap: by the answer the list may
            // have laid its rows out again and given the row to another user.
            std::weak_ptr<ui::View> anchor = anchorView;
            followWithData(
                screen, target,
                [self, target, row, anchor, rect] {
                    self->hideLoadingIndicator();
                    updateCountAfterFo(target);
                    target->setRelation(2);
                    redraw(row);
                    // The anchor is held weakly: if the view has gone by the time the answer
                    // comes, the follow stands and just the sheet is left out.
                    if (auto view = anchor.lock()) showActionsheetWithCoverView(*self, row, target, view, rect);
                },
                [self] { self->hideLoadingIndicator(); });
            break;
        }
        default: break;  // blocked, or no relation in the answer
    }
}

void foOrUnfoFriendWithData(RLViewController& screen, const std::shared_ptr<OstraUserInfo>& target,
                            const ui::Rect& rect, const std::shared_ptr<ui::View>& inView) {
    RL_ASSERT_MAIN_THREAD();
    // The rectangle is used as given, in inView's coordinates. Unlike the row path, this one
    // neither ends typing nor measures a button.
    if (!target) return;
    ScreenPtr self = screen.sharedAs<RLViewController>();
    switch (target->relation()) {
        case 4:
            showFriendActionSheet(rect, inView, [self, target](int index, RLActionSheet& sheet) {
                const int first = sheet.firstOtherButtonIndex();
                if (index == first) {
                    self->showLoadingIndicator();
                    target->defriendWithBlock(
                        [self, target] {
                            // The relation is set before the refresh, the reverse of the row path:
                            // there is no row to redraw afterwards, so updateUI is the one redraw
                            // that can show the new value.
                            target->setRelation(2);
                            refresh(self);
                        },
                        [self] { refresh(self); });
                } else if (index == first + 1) {
                    unfollowWithData(
                        *self, target,
                        [self, target] {
                            // Counts, then relation, then refresh: updateUI must come last to see
                            // both changes.
                            updateCountAfterUnfo(target);
                            target->setRelation(1);
                            refresh(self);
                        },
                        [self] { refresh(self); });
                }
            });
            break;
        case 2:
            showFollowingActionSheet(rect, inView, [self, target](int index, RLActionSheet& sheet) {
                if (index == sheet.firstOtherButtonIndex()) {
                    makeFriendWithData(*self, target, [self] { refresh(self); }, [self] { refresh(self); });
                } else if (index == sheet.destructiveButtonIndex) {
                    unfollowWithData(
                        *self, target,
                        [self, target] {
                            updateCountAfterUnfo(target);
                            refresh(self);
                        },
                        [self] { refresh(self); });
                }
            });
            break;
        case 1: {
            std::weak_ptr<ui::View> anchor = inView;
            followWithData(
                screen, target,
                [self, target, rect, anchor] {
                    // The indicator goes before the sheet comes up. The model and the screen are
                    // updated even if the view is gone, as the return below skips the sheet alone.
                    self->hideLoadingIndicator();
                    updateCountAfterFo(target);
                    target->setRelation(2);
                    refresh(self);
                    auto view = anchor.lock();
                    if (!view) return;
                    showFollowActionSheet(rect, view, [self, target](int index, RLActionSheet& sheet) {
                        // Runs whichever button closed the sheet, so the screen is redrawn even
                        // when no friend request follows.
                        refresh(self);
                        if (index == sheet.firstOtherButtonIndex())
                            makeFriendWithData(*self, target, [self] { refresh(self); }, [self] { refresh(self); });
                    });
                },
                [self] { self->hideLoadingIndicator(); });
            break;
        }
        default: break;
    }
}

}  // namespace RLRelation
