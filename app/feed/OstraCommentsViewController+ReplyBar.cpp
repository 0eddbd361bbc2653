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
    std::weak_ptr<OstraCommentsViewController> weak = self();
    keyboard_.start(
        self(),
        [weak](const core::Notification& n) {
            if (auto screen = weak.lock()) screen->keyboardWillShow(n);
        },
        [weak](const core::Notification& n) {
            if (auto screen = weak.lock()) screen->keyboardWillHide(n);
        });
}

void OstraCommentsViewController::unregisterKeyboardNotifications() { keyboard_.stop(); }

void OstraCommentsViewController::keyboardWillShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    CommentBar::showTypingBar(likeBtn.get(), returnBtn.get(), inputView.get());
    reply_ = {};
    CommentBar::shrinkAboveKeyboard(view(), restingFrame_, notification);
}

void OstraCommentsViewController::keyboardWillHide(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    std::weak_ptr<OstraCommentsViewController> weak = self();
    CommentBar::restoreBelowKeyboard(view(), restingFrame_, notification, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        CommentBar::showRestingBar(screen->likeBtn.get(), screen->returnBtn.get(), screen->inputView.get());
        screen->reply_ = {};
    });
}

void OstraCommentsViewController::growingTextViewWillChangeHeight(RLGrowingTextView& input, double height) {
    CommentBar::inputWillChangeHeight(input, height, table.get());
}
