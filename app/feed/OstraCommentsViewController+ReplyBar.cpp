// The comments screen's reply bar: the avatar, the growing input (one to
// three lines), the like button and the send button. At rest the input
// shows "ADD_COMMENT" in light grey beside the like button; while the
// keyboard is up it is empty (or holds a reply prefix) beside the send
// button, and the screen's view ends at the keyboard.
#include "app/category/UIFont+Gotham.h"
#include "app/category/UIView+RLPosition.h"
#include "app/feed/OstraCommentsViewController.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"

namespace {

const gfx::Color kRestingTextColor = gfx::Color::colorWithWhite(0.6);
const gfx::Color kEditingTextColor = gfx::Color::colorWithWhite(0.3608);

struct KeyboardMove {
    ui::Rect endFrame;
    double duration = 0;
    unsigned options = 0;
};

KeyboardMove keyboardMoveOf(const core::Notification& notification) {
    KeyboardMove move;
    const auto& info = notification.userInfo;
    if (const Json* end = info.value(core::UIKeyboardFrameEndUserInfoKey))
        move.endFrame = ui::Keyboard::rectFromJson(*end);
    if (const Json* d = info.value(core::UIKeyboardAnimationDurationUserInfoKey); d && d->is_number())
        move.duration = d->get<double>();
    // The keyboard's curve is a curve number; animation options carry it
    // from bit 16 on (as a number it would read as option bits: repeat,
    // autoreverse...).
    if (const Json* c = info.value(core::UIKeyboardAnimationCurveUserInfoKey); c && c->is_number_integer())
        move.options = (static_cast<unsigned>(c->get<int>()) & 0xF) << 16;
    return move;
}

}  // namespace

void OstraCommentsViewController::configInputView() {
    if (!inputView) return;
    inputView->setMinNumberOfLines(1);
    inputView->setMaxNumberOfLines(3);
    inputView->internalTextView()->returnKeyType = ui::ReturnKeyType::Default;
    inputView->setFont(Gotham::defaultWithSize(14));
    inputView->setTextColor(kRestingTextColor);
    inputView->setContentInset({9, 0, 9, 0});
    inputView->internalTextView()->setBackgroundColor(gfx::Color::white());
    inputView->setText(core::localized("ADD_COMMENT"));
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{inputView, inputView->internalTextView()}) {
        view->layer()->cornerRadius = 4;
        view->setClipsToBounds(true);
    }
    inputView->delegate = std::static_pointer_cast<RLGrowingTextViewDelegate>(self());
}

void OstraCommentsViewController::fitReplyBar() {
    if (!replyView || !inputView || !table || !isViewLoaded()) return;
    // The bar holds the input with 5.5 points above and below it, on the
    // view's bottom edge; the list ends where it begins.
    const double height = inputView->frame().height() + 2 * kBarMargin;
    const double bottom = view()->bounds().height();
    auto bar = replyView->frame();
    replyView->setFrame({bar.x(), bottom - height, bar.width(), height});
    auto input = inputView->frame();
    inputView->setFrame({input.x(), kBarMargin, input.width(), input.height()});
    RLPosition::setFrameHeight(table, bottom - height);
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
    if (inputView) {
        inputView->setTextColor(kEditingTextColor);
        inputView->setText("");
    }
    setReplyTarget(std::nullopt, 0);

    const KeyboardMove move = keyboardMoveOf(notification);
    auto v = view();
    const ui::Rect keyboard = v->convertRectFromView(move.endFrame, nullptr);
    if (!restingFrame_) restingFrame_ = v->frame();
    ui::Rect shrunk = *restingFrame_;
    shrunk.size.height = std::max(0.0, shrunk.size.height - keyboard.height());
    ui::View::animate(move.duration, 0, move.options, [v, shrunk] { v->setFrame(shrunk); });
}

void OstraCommentsViewController::keyboardWillHide(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    const KeyboardMove move = keyboardMoveOf(notification);
    auto v = view();
    const std::optional<ui::Rect> resting = restingFrame_;
    std::weak_ptr<OstraCommentsViewController> weak = self();
    ui::View::animate(
        move.duration, 0, move.options,
        [v, resting] {
            if (resting) v->setFrame(*resting);
        },
        [weak](bool) {
            auto screen = weak.lock();
            if (!screen) return;
            if (screen->returnBtn) screen->returnBtn->setHidden(true);
            if (screen->likeBtn) screen->likeBtn->setHidden(false);
            if (screen->inputView) {
                // What was typed and not sent is dropped.
                screen->inputView->setTextColor(kRestingTextColor);
                screen->inputView->setText(core::localized("ADD_COMMENT"));
            }
            screen->setReplyTarget(std::nullopt, 0);
        });
}

void OstraCommentsViewController::growingTextViewWillChangeHeight(RLGrowingTextView& input, double height) {
    const double d = height - input.frame().height();
    if (auto bar = input.superview()) {
        RLPosition::adjustFrameHeight(bar, d);
        RLPosition::adjustFrameY(bar, -d);
    }
    if (table) RLPosition::adjustFrameHeight(table, -d);
}
