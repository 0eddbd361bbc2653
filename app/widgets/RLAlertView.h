#pragma once
// Alerts that take callbacks instead of a delegate (the alert is its own
// delegate), and the one-time alert whose "don't show again" is kept in the
// user defaults under a key the caller chooses. Button texts are keys of
// the default string table ("CANCEL", "CONFIRM", "GOT_IT", "NO_MORE_PROMPT").
//
// The callbacks run after the alert has gone (did-dismiss). A shown alert
// keeps itself, and so its callbacks, alive until then. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertView.h"

class RLAlertView : public ui::AlertView, public ui::AlertViewDelegate {
public:
    // The tapped button's index and the index of the first button that is
    // not the cancel button.
    using DismissBlock = std::function<void(int buttonIndex, int firstOtherButtonIndex)>;
    using CancelBlock = std::function<void()>;

    // Buttons: the cancel title (when given), then the other titles in order.
    static void showWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                              const std::optional<std::string>& cancelButtonTitle,
                              const std::vector<std::string>& otherButtonTitles, DismissBlock onDismiss,
                              CancelBlock onCancel);
    // "CANCEL" and "CONFIRM".
    static void showWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                              DismissBlock onDismiss, CancelBlock onCancel);
    // When the defaults hold true under `defaultsKey`, runs onDone at once and
    // shows nothing. Otherwise "GOT_IT" runs onDone, and "NO_MORE_PROMPT"
    // first stores true under the key, then runs onDone.
    static void showOnceWithTitle(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                  const std::string& defaultsKey, std::function<void()> onDone);

    DismissBlock dismissBlock;
    CancelBlock cancelBlock;

    // The cancel button runs cancelBlock; any other runs dismissBlock.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;
};
