/*
 * Builds a dimmed full-size dialog with a two-button panel in code and registers it as a nib under
 * the class name. Each button runs the action its owner set, if there is one, and then dismisses
 * the dialog.
 */
#include "app/feed/RLAddFriendDialog.h"

#include "platform/core/Bundle.h"
#include "platform/core/ThreadCheck.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"

namespace {

constexpr double kAddFriendWidth = 320, kAddFriendHeight = 568;

std::shared_ptr<ui::Button> addFriendButton(const ui::Rect& frame, gfx::Color background, gfx::Color text) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundColor(background);
    button->setTitleColor(text, ui::ControlStateNormal);
    button->titleLabel()->setFont(gfx::Font::boldSystemFontOfSize(14));
    button->layer()->cornerRadius = 4;
    return button;
}

}  // namespace

// The static local runs its initializer once, so create() can call this every time and the builder
// is still registered a single time.
void RLAddFriendDialog::registerNib() {
    static const bool done = [] {
        ui::Nib::registerNib(kClassName, [](const ui::Value&) -> std::vector<ui::Value> {
            auto dialog = std::make_shared<RLAddFriendDialog>(ui::Rect(0, 0, kAddFriendWidth, kAddFriendHeight));
            dialog->setBackgroundColor(gfx::Color(0, 0, 0, 0.3));
            // A bubble under the relation button that named the follow.
            auto panel = ui::View::create(ui::Rect(20, 0, kAddFriendWidth - 40, kPanelHeight));
            panel->setBackgroundColor(gfx::Color::white());
            panel->layer()->cornerRadius = 6;
            dialog->dialogView = panel;
            // The panel is 280 wide, which makes both buttons 250. They span 14 to 48 and 56 to
            // 90, with 8 points between them.
            dialog->confirmButton =
                addFriendButton(ui::Rect(15, 14, panel->bounds().width() - 30, 34), gfx::RGB(77, 201, 213),
                                gfx::Color::white());
            dialog->cancelButton = addFriendButton(ui::Rect(15, 56, panel->bounds().width() - 30, 34),
                                                   gfx::RGB(238, 238, 238), gfx::RGB(102, 102, 102));
            panel->addSubview(dialog->confirmButton);
            panel->addSubview(dialog->cancelButton);
            dialog->addSubview(panel);
            // The dialog owns the buttons that hold these actions, so they keep only a weak
            // pointer and no cycle forms.
            std::weak_ptr<RLAddFriendDialog> weak = dialog;
            dialog->confirmButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto self = weak.lock()) self->onConfirm(); },
                                             ui::ControlEventTouchUpInside);
            dialog->cancelButton->addAction([weak](const std::shared_ptr<ui::Control>&, const ui::Event*) { if (auto self = weak.lock()) self->onCancel(); },
                                            ui::ControlEventTouchUpInside);
            return {ui::Value(dialog)};
        });
        return true;
    }();
    (void)done;
}

// The builder has to be registered before the base class makes the dialog.
std::shared_ptr<RLAddFriendDialog> RLAddFriendDialog::create() {
    registerNib();
    return RLBaseDialog::create<RLAddFriendDialog>();
}

// The titles are set here and not in the builder; a missing button is skipped.
void RLAddFriendDialog::initialize() {
    RLBaseDialog::initialize();
    if (confirmButton) confirmButton->setTitle(core::localized("FOLLOW_SUCCEED_FRIEND"), ui::ControlStateNormal);
    if (cancelButton) cancelButton->setTitle(core::localized("FOLLOW_SUCCEED_FOLLOW"), ui::ControlStateNormal);
}

// The action runs before dismiss, so it still finds the dialog open. With no action set, the tap
// only dismisses.
void RLAddFriendDialog::onConfirm() {
    RL_ASSERT_MAIN_THREAD();
    // Kept alive through the action, which may drop the owner's reference.
    auto self = sharedAs<RLAddFriendDialog>();
    if (confirmAction) confirmAction(*this);
    dismiss();
}

// More than a plain close: this button has its own title and its own action, run in the same order
// as in onConfirm and with the same hold on the dialog.
void RLAddFriendDialog::onCancel() {
    RL_ASSERT_MAIN_THREAD();
    auto self = sharedAs<RLAddFriendDialog>();
    if (cancelAction) cancelAction(*this);
    dismiss();
}
