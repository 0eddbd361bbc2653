/*
 * Builds action sheets that act as their own delegate and turn the sheet's delegate calls into two
 * stored callbacks. The public factories go through make(), which adds the buttons and fixes their
 * indexes; the callback variants then store their blocks, and showing the sheet comes last. On
 * dismissal the button index is compared with cancelButtonIndex to pick which block runs.
 */
#include "app/widgets/RLActionSheet.h"

#include "app/widgets/WidgetStyle.h"
#include "platform/core/Device.h"

std::shared_ptr<RLActionSheet> RLActionSheet::make(const std::optional<std::string>& title,
                                                   const std::optional<std::string>& cancelButtonTitle,
                                                   const std::optional<std::string>& destructiveButtonTitle,
                                                   const std::vector<std::string>& otherButtonTitles) {
    // Buttons are numbered in the order they are added, so this order is what keeps
    // firstOtherButtonIndex() at 0. With two other titles, a destructive and a cancel title, the
    // indexes are 0 and 1, 2, and 3. A missing title adds no button and leaves its index member
    // untouched.
    auto sheet = std::make_shared<RLActionSheet>();
    sheet->title = title;
    sheet->delegate = sheet;  // weak: the shown sheet keeps itself
    for (const auto& other : otherButtonTitles) sheet->addButtonWithTitle(other);
    if (destructiveButtonTitle) sheet->destructiveButtonIndex = sheet->addButtonWithTitle(*destructiveButtonTitle);
    if (cancelButtonTitle) sheet->cancelButtonIndex = sheet->addButtonWithTitle(*cancelButtonTitle);
    return sheet;
}

std::shared_ptr<RLActionSheet> RLActionSheet::showRLActionSheetWithTitle(
    const std::optional<std::string>& title, const std::shared_ptr<ui::View>& view,
    const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& destructiveButtonTitle,
    const std::vector<std::string>& otherButtonTitles) {
    auto sheet = make(title, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
    sheet->showInView(view);
    return sheet;
}

std::shared_ptr<RLActionSheet> RLActionSheet::showWithTitle(const std::optional<std::string>& title,
                                                            const std::shared_ptr<ui::View>& view,
                                                            const std::optional<std::string>& cancelButtonTitle,
                                                            const std::optional<std::string>& destructiveButtonTitle,
                                                            const std::vector<std::string>& otherButtonTitles,
                                                            DismissBlock onDismiss, CancelBlock onCancel) {
    auto sheet = make(title, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
    sheet->dismissBlock = std::move(onDismiss);
    sheet->cancelBlock = std::move(onCancel);
    sheet->showInView(view);
    return sheet;
}

std::shared_ptr<RLActionSheet> RLActionSheet::showWithTitle(
    const std::optional<std::string>& title, const ui::Rect& fromRect, const std::shared_ptr<ui::View>& view,
    const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& destructiveButtonTitle,
    const std::vector<std::string>& otherButtonTitles, DismissBlock onDismiss, CancelBlock onCancel) {
    auto sheet = make(title, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
    sheet->dismissBlock = std::move(onDismiss);
    sheet->cancelBlock = std::move(onCancel);
    // Must run after make() and before the sheet is shown: the blank button then takes the last
    // index, for example 2 after two other titles and no destructive one.
    if (!cancelButtonTitle && core::Device::idiom() == core::Idiom::Pad)
        sheet->cancelButtonIndex = sheet->addButtonWithTitle(" ");
    sheet->showFromRect(fromRect, view, true);
    return sheet;
}

void RLActionSheet::willPresentActionSheet(ui::ActionSheet&) {
    // Off the tablet the sheet keeps its stock look.
    if (core::Device::idiom() != core::Idiom::Pad) return;
    for (const auto& button : buttons()) {
        if (!button) continue;  // the cancel button is not drawn in a box
        button->font = gfx::Font::systemFontOfSize(16);
        button->textColor = RLWidgetStyle::promptColor();
        button->highlightedTextColor = gfx::RGB(26, 133, 147);
        button->backgroundImage = nullptr;
    }
    if (auto panel = view()) panel->setBackgroundColor(RLWidgetStyle::cream());
}

void RLActionSheet::actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int index) {
    // The destructive button also ends up in dismissBlock, so a handler must not use the index on
    // its list of other titles without checking it against destructiveButtonIndex.
    if (index == cancelButtonIndex) {
        if (cancelBlock) cancelBlock();
        return;
    }
    // Either block may be left unset, as in showRLActionSheetWithTitle(); calling an empty
    // std::function would throw.
    if (dismissBlock) dismissBlock(index, *this);
}
