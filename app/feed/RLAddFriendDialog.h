#pragma once
// The small dialog a profile page shows right after the signed-in user
// followed someone: make that user a friend as well ("FOLLOW_SUCCEED_FRIEND"),
// or stay a follower ("FOLLOW_SUCCEED_FOLLOW"). The page positions the panel
// (`dialogView`), sets the confirm action to its befriend request and shows
// the dialog over its view.
//
// Either button runs its action (when set) with the dialog, then the dialog
// fades out; the action therefore runs before the fade. Neither button
// sends anything by itself. Made from its nib with create() (or as part of
// another interface file, whose loader calls awakeFromNib). Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "app/widgets/RLBaseDialog.h"

namespace ui {
class Button;
}

class RLAddFriendDialog : public RLBaseDialog {
public:
    static constexpr const char* kClassName = "RLAddFriendDialog";
    static constexpr double kPanelHeight = 104;
    using Action = std::function<void(RLAddFriendDialog& dialog)>;

    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    // The nib's dialog, initialised; registers the nib on first use.
    static std::shared_ptr<RLAddFriendDialog> create();
    // The nib "RLAddFriendDialog" (once per process).
    static void registerNib();

    std::shared_ptr<ui::Button> confirmButton;
    std::shared_ptr<ui::Button> cancelButton;
    Action confirmAction;
    Action cancelAction;
    void setConfirmAction(Action action) { confirmAction = std::move(action); }
    void setCancelAction(Action action) { cancelAction = std::move(action); }

    // The base's set-up, then the localised button titles.
    void initialize() override;
    void onConfirm();
    void onCancel();
};
