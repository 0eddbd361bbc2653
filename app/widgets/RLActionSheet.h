#pragma once
// Action sheets that take callbacks (the sheet is its own delegate). Buttons
// are added in this order: the other titles, the destructive title, the
// cancel title. On the tablet the sheets' buttons take the app's accent
// colours on a cream panel.
//
// The callbacks run after the sheet has gone. A shown sheet keeps itself
// alive until then. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"

class RLActionSheet : public ui::ActionSheet, public ui::ActionSheetDelegate {
public:
    using DismissBlock = std::function<void(int buttonIndex, RLActionSheet& sheet)>;
    using CancelBlock = std::function<void()>;

    // Shown in the view, without callbacks.
    static std::shared_ptr<RLActionSheet> showRLActionSheetWithTitle(
        const std::optional<std::string>& title, const std::shared_ptr<ui::View>& view,
        const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& destructiveButtonTitle,
        const std::vector<std::string>& otherButtonTitles);
    // Shown in the view.
    static std::shared_ptr<RLActionSheet> showWithTitle(const std::optional<std::string>& title,
                                                        const std::shared_ptr<ui::View>& view,
                                                        const std::optional<std::string>& cancelButtonTitle,
                                                        const std::optional<std::string>& destructiveButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles,
                                                        DismissBlock onDismiss, CancelBlock onCancel);
    // Shown from a rectangle of the view. On the tablet a sheet without a
    // cancel title gets a blank (" ") cancel button, so that dismissing the
    // box counts as cancel.
    static std::shared_ptr<RLActionSheet> showWithTitle(const std::optional<std::string>& title,
                                                        const ui::Rect& fromRect, const std::shared_ptr<ui::View>& view,
                                                        const std::optional<std::string>& cancelButtonTitle,
                                                        const std::optional<std::string>& destructiveButtonTitle,
                                                        const std::vector<std::string>& otherButtonTitles,
                                                        DismissBlock onDismiss, CancelBlock onCancel);

    DismissBlock dismissBlock;
    CancelBlock cancelBlock;

    // Always 0 (the other titles come first).
    int firstOtherButtonIndex() const override { return 0; }

    void willPresentActionSheet(ui::ActionSheet& sheet) override;
    // The cancel button runs cancelBlock; any other runs dismissBlock.
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) override;

private:
    static std::shared_ptr<RLActionSheet> make(const std::optional<std::string>& title,
                                               const std::optional<std::string>& cancelButtonTitle,
                                               const std::optional<std::string>& destructiveButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles);
};
