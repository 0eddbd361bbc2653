/*
 * Builds alerts that report their outcome through callbacks. The shorter showWithTitle and the
 * one-time alert both end in the first showWithTitle, which makes the alert its own delegate and
 * stores the callbacks before showing it. After dismissal, alertViewDidDismissWithButtonIndex
 * picks the callback that matches the tapped button.
 */
#include "app/widgets/RLAlertView.h"

#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"

void RLAlertView::showWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                const std::optional<std::string>& cancelButtonTitle,
                                const std::vector<std::string>& otherButtonTitles, DismissBlock onDismiss,
                                CancelBlock onCancel) {
    auto alert = std::make_shared<RLAlertView>();
    alert->initWithTitle(title, message, nullptr, cancelButtonTitle, {});
    alert->delegate = alert;  // weak: the shown alert keeps itself
    alert->dismissBlock = std::move(onDismiss);
    alert->cancelBlock = std::move(onCancel);
    for (const auto& other : otherButtonTitles) alert->addButtonWithTitle(other);
    alert->show();
}

void RLAlertView::showWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                DismissBlock onDismiss, CancelBlock onCancel) {
    showWithTitle(title, message, core::localized("CANCEL"), {core::localized("CONFIRM")}, std::move(onDismiss),
                  std::move(onCancel));
}

void RLAlertView::showOnceWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                    const std::string& defaultsKey, std::function<void()> onDone) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(defaultsKey)) {
        // On this path onDone runs before showOnceWithTitle returns; on the other it waits for the
        // dismissal, so callers must cope with both.
        if (onDone) onDone();
        return;
    }
    showWithTitle(
        title, message, core::localized("GOT_IT"), {core::localized("NO_MORE_PROMPT")},
        [defaultsKey, onDone](int, int) {
            // The key is captured by value because this runs long after the caller's string
            // reference may have died.
            core::UserDefaults::standardUserDefaults()->setBool(true, defaultsKey);
            if (onDone) onDone();
        },
        [onDone] {
            if (onDone) onDone();
        });
}

void RLAlertView::alertViewDidDismissWithButtonIndex(ui::AlertView&, int index) {
    if (index == cancelButtonIndex) {
        if (cancelBlock) cancelBlock();
        return;
    }
    if (!dismissBlock) return;
    int firstOther = firstOtherButtonIndex();
    // A reported -1 is replaced by the index after the cancel button: cancel at 0 gives 1, and a
    // cancel index of -1 gives 0.
    if (firstOther == -1) firstOther = cancelButtonIndex + 1;
    dismissBlock(index, firstOther);
}
