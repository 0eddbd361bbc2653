/*
 * Builds the flight dialog's views in code, under a nib name, and connects them. create()
 * registers that nib before it asks the base class for the dialog. The nib's builder assigns the
 * fields and buttons, and initialize() relies on them when it sets titles, targets and delegates.
 * After that the dialog is driven by its two buttons and by the return key.
 */
#include "app/itineraryscreen/RLFlightInputDialog.h"

#include "app/category/UIButton+Localization.h"
#include "app/category/UIFont+Gotham.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<ui::TextField> flightInputField(const ui::Rect& frame, const std::string& placeholderKey) {
    auto field = ui::TextField::create(frame);
    field->setBackgroundColor(gfx::RGB(245, 245, 245));
    field->setFont(Gotham::defaultWithSize(16));
    field->placeholder = core::localized(placeholderKey);
    return field;
}

}  // namespace

// The builder is registered by the initializer of a local static, so it runs on the first call and
// later calls do nothing.
void RLFlightInputDialog::registerNib() {
    static const bool done = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            const ui::Rect screen = ui::Screen::mainScreen().bounds();
            auto dialog = std::make_shared<RLFlightInputDialog>(ui::Rect(0, 0, screen.size.width, screen.size.height));
            dialog->setBackgroundColor(gfx::Color(0, 0, 0, 0.4));
            // The frames below are relative to this box. Fields and buttons span 15 to 265 of its
            // 280 points, which leaves 15 on either side.
            dialog->dialogView = ui::View::create({20, 120, 280, 190});
            dialog->dialogView->setBackgroundColor(gfx::Color::white());
            auto title = ui::Label::create({15, 12, 250, 22});
            title->setFont(Gotham::defaultBoldWithSize(16));
            title->setText(core::localized("EDIT_TRIP_ADD_FLIGHT_INFO"));
            dialog->dialogView->addSubview(title);
            dialog->departureField = flightInputField({15, 46, 250, 36}, "FLIGHT_DEPARTURE_CITY");
            dialog->arrivalField = flightInputField({15, 92, 250, 36}, "FLIGHT_ARRIVAL_CITY");
            dialog->cancelButton = ui::Button::create({15, 142, 120, 36});
            dialog->confirmButton = ui::Button::create({145, 142, 120, 36});
            for (const auto& button : {dialog->cancelButton, dialog->confirmButton}) {
                button->setBackgroundColor(gfx::RGB(74, 189, 204));
                button->setTitleColor(gfx::Color::white());
            }
            for (const auto& view : std::vector<std::shared_ptr<ui::View>>{
                     dialog->departureField, dialog->arrivalField, dialog->cancelButton, dialog->confirmButton})
                dialog->dialogView->addSubview(view);
            dialog->addSubview(dialog->dialogView);
            return {ui::Value(dialog)};
        });
        return true;
    }();
    (void)done;
}

std::shared_ptr<RLFlightInputDialog> RLFlightInputDialog::create() {
    registerNib();
    return RLBaseDialog::create<RLFlightInputDialog>();
}

void RLFlightInputDialog::initialize() {
    RLBaseDialog::initialize();
    Localization::setTitle(*confirmButton, "CONFIRM");
    Localization::setTitle(*cancelButton, "CANCEL");
    auto me = std::static_pointer_cast<RLFlightInputDialog>(shared_from_this());
    // Earlier targets go first: were initialize() to run again, one tap would otherwise call the
    // handler twice.
    confirmButton->removeTarget(me.get());
    cancelButton->removeTarget(me.get());
    confirmButton->addTarget(me, &RLFlightInputDialog::onConfirm, ui::ControlEventTouchUpInside);
    cancelButton->addTarget(me, &RLFlightInputDialog::onCancel, ui::ControlEventTouchUpInside);
    departureField->setDelegate(me);
    arrivalField->setDelegate(me);
}

void RLFlightInputDialog::didShown() {
    RLBaseDialog::didShown();
    departureField->becomeFirstResponder();
}

void RLFlightInputDialog::onConfirm() {
    // The callback or dismiss() may let go of the last outside reference; this one keeps the
    // dialog alive until the method ends. The callback comes before dismiss() and may find either
    // field empty.
    auto keep = shared_from_this();
    if (confirmAction) confirmAction(*this);
    dismiss();
}

void RLFlightInputDialog::onCancel() {
    auto keep = shared_from_this();
    if (cancelAction) cancelAction(*this);
    dismiss();
}

// Return in an empty field does nothing. With both fields filled it puts the keyboard away.
// Otherwise it moves to the field still empty: with a departure typed and no arrival, return goes
// to the arrival field and the answer is false.
bool RLFlightInputDialog::textFieldShouldReturn(ui::TextField& field) {
    if (field.text().empty()) return false;
    if (!departureField->text().empty() && !arrivalField->text().empty()) {
        field.resignFirstResponder();
        return true;
    }
    (departureField->text().empty() ? departureField : arrivalField)->becomeFirstResponder();
    return false;
}
