// The comments screen's reply bar (OstraCommentBar): at rest the input shows
// "ADD_COMMENT" beside the like button; while the keyboard is up it is empty
// (or holds a reply prefix) beside the send button, and the screen's view
// ends at the keyboard.
#include "app/feed/OstraCommentBar.h"
#include "app/feed/OstraCommentsViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"

void OstraCommentsViewController::configInputView() {
    if (inputView) CommentBar::configInput(*inputView, std::static_pointer_cast<RLGrowingTextViewDelegate>(self()));
}

void OstraCommentsViewController::fitReplyBar() {
    if (!replyView || !inputView || !table || !isViewLoaded()) return;
    CommentBar::fit(*view(), *replyView, *inputView, *table);
}

void OstraCommentsViewController::registerKeyboardNotifications() {
    unregisterKeyboardNotifications();
    auto center = core::NotificationCenter::defaultCenter();
    keyboardShowToken_ = center->addObserver(self(), &OstraCommentsViewController::keyboardWillShow,
                                             core::UIKeyboardWillShowNotification);
    keyboardHideToken_ = center->addObserver(self(), &OstraCommentsViewController::keyboardWillHide,
                                             core::UIKeyboardWillHideNotification);
}

void OstraCommentsViewController::unregisterKeyboardNotifications() {
    auto center = core::NotificationCenter::defaultCenter();
    if (keyboardShowToken_) center->removeObserver(keyboardShowToken_);
    if (keyboardHideToken_) center->removeObserver(keyboardHideToken_);
    keyboardShowToken_ = {};
    keyboardHideToken_ = {};
}

void OstraCommentsViewController::keyboardWillShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    if (returnBtn) returnBtn->setHidden(false);
    if (likeBtn) likeBtn->setHidden(true);
    if (inputView) CommentBar::showTyping(*inputView);
    setReplyTarget(std::nullopt, 0);
    CommentBar::shrinkAboveKeyboard(view(), restingFrame_, notification);
}

void OstraCommentsViewController::keyboardWillHide(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    std::weak_ptr<OstraCommentsViewController> weak = self();
    CommentBar::restoreBelowKeyboard(view(), restingFrame_, notification, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->returnBtn) screen->returnBtn->setHidden(true);
        if (screen->likeBtn) screen->likeBtn->setHidden(false);
        // What was typed and not sent is dropped.
        if (screen->inputView) CommentBar::showResting(*screen->inputView);
        screen->setReplyTarget(std::nullopt, 0);
    });
}

void OstraCommentsViewController::growingTextViewWillChangeHeight(RLGrowingTextView& input, double height) {
    CommentBar::inputWillChangeHeight(input, height, table.get());
}
