#pragma once
// The small dialog in which the trip's owner types the departure and arrival
// city of a flight whose route the service did not work out. Return moves
// between the fields; confirm and cancel run their callbacks (either may be
// unset) with the dialog, then dismiss it. Main loop only.
#include <functional>
#include <memory>
#include <string>

#include "app/widgets/RLBaseDialog.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
}

class RLFlightInputDialog : public RLBaseDialog, public ui::TextFieldDelegate {
public:
    static constexpr const char* kClassName = "RLFlightInputDialog";
    using Action = std::function<void(RLFlightInputDialog&)>;

    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    static void registerNib();
    // The dialog from its nib (registered on first use).
    static std::shared_ptr<RLFlightInputDialog> create();

    void initialize() override;
    // The departure field takes the keyboard.
    void didShown() override;
    void onConfirm();
    void onCancel();
    bool textFieldShouldReturn(ui::TextField& field) override;

    std::shared_ptr<ui::TextField> departureField, arrivalField;
    std::shared_ptr<ui::Button> confirmButton, cancelButton;
    Action confirmAction, cancelAction;
};
