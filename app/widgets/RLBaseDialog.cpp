/*
 * Fades a dialog in and out of a host view and keeps its panel centred around the keyboard.
 * initialize subscribes to the keyboard notifications and the destructor unsubscribes; in between,
 * both keyboard handlers work out a top edge and hand it to movePanelTo. Showing and dismissing
 * run as cross-dissolves whose completions call didShown and didDismiss.
 */
#include "app/widgets/RLBaseDialog.h"

#include "app/category/UIView+RLPosition.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"

RLBaseDialog::~RLBaseDialog() { unregisterForKeyboardNotifications(); }

void RLBaseDialog::initialize() {
    registerForKeyboardNotifications();
    tag = kDialogTag;
}

std::shared_ptr<RLBaseDialog> RLBaseDialog::dialogInView(const std::shared_ptr<ui::View>& host) {
    if (!host) return nullptr;
    // The cast gives nullptr when the view found under the tag is not a dialog.
    return std::dynamic_pointer_cast<RLBaseDialog>(host->viewWithTag(kDialogTag));
}

void RLBaseDialog::showInView(const std::shared_ptr<ui::View>& host) {
    RL_ASSERT_MAIN_THREAD();
    if (!host) return;
    // The host's bounds, not its frame: the dialog becomes a subview, so it is placed in the
    // host's own coordinates.
    setFrame(host->bounds());
    auto self = sharedAs<RLBaseDialog>();
    ui::Animation::transitionWithView(
        host, kTransitionDuration, ui::AnimationOptionTransitionCrossDissolve, [host, self] { host->addSubview(self); },
        [self](bool) { self->didShown(); });
}

void RLBaseDialog::dismiss() {
    RL_ASSERT_MAIN_THREAD();
    // Both blocks below hold this pointer, so the dialog outlives its removal from the host and
    // can still report the dismissal.
    auto self = sharedAs<RLBaseDialog>();
    auto host = superview();
    // A dialog without a host has nothing to fade, but its owner is still told, here before
    // dismiss returns.
    if (!host) {
        didDismiss();
        return;
    }
    ui::Animation::transitionWithView(
        host, kTransitionDuration, ui::AnimationOptionTransitionCrossDissolve, [self] { self->removeFromSuperview(); },
        [self](bool) { self->didDismiss(); });
}

void RLBaseDialog::didShown() {
    if (onShown) onShown();
}

void RLBaseDialog::didDismiss() {
    if (onDismiss) onDismiss();
}

void RLBaseDialog::registerForKeyboardNotifications() {
    // Initialising again must not add a second pair of observers.
    unregisterForKeyboardNotifications();
    auto center = core::NotificationCenter::defaultCenter();
    auto self = sharedAs<RLBaseDialog>();
    center->addObserver(self, &RLBaseDialog::keyboardWillShow, core::UIKeyboardWillShowNotification);
    center->addObserver(self, &RLBaseDialog::keyboardWillHide, core::UIKeyboardWillHideNotification);
}

void RLBaseDialog::unregisterForKeyboardNotifications() {
    core::NotificationCenter::defaultCenter()->removeObserver(this);
}

void RLBaseDialog::keyboardWillShow(const core::Notification& notification) {
    // Stays 0 when the notification carries no end frame, which centres the panel in the full
    // height.
    double k = 0;
    if (const Json* end = notification.userInfo.value(core::UIKeyboardFrameEndUserInfoKey))
        k = ui::Keyboard::rectFromJson(*end).height();
    if (!dialogView) return;
    // A dialog 800 high with a keyboard of 300 and a panel of 200 gives (500 - 200) / 2 = 150;
    // once the keyboard hides, the same panel goes to 300.
    movePanelTo(((frame().height() - k) - dialogView->frame().height()) / 2);
}

void RLBaseDialog::keyboardWillHide(const core::Notification&) {
    if (!dialogView) return;
    movePanelTo((frame().height() - dialogView->frame().height()) / 2);
}

void RLBaseDialog::movePanelTo(double y) {
    auto panel = dialogView;
    ui::View::animate(kKeyboardAnimationDuration, [panel, y] { RLPosition::setFrameY(panel, y); });
}
