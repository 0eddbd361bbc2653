#pragma once
// The inbox's filter menu: four buttons (tags 1 to 4: private messages,
// comments, requests, all), each with the filter's name (a label tagged 555)
// and its unread count (labels tagged 11 to 14). A filter without unread
// notifications cannot be chosen. A choice reports the filter once through
// onSelected, then the menu closes; a tap beside the buttons closes it too.
// Made from its nib ("RLNotificationSelectionDialog") with
// RLBaseDialog::create. Main loop only.
#include <functional>
#include <map>

#include "app/widgets/RLBaseDialog.h"
#include "platform/ui/GestureRecognizer.h"

class RLCompositeButton;

class RLNotificationSelectionDialog : public RLBaseDialog, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kClassName = "RLNotificationSelectionDialog";
    static constexpr int kNameTag = 555;
    static constexpr int kCountTagOffset = 10;
    static constexpr double kRowHeight = 44;

    using RLBaseDialog::RLBaseDialog;
    std::string className() const override { return kClassName; }
    static void registerNib();
    // RLBaseDialog::create after registering the nib.
    static std::shared_ptr<RLNotificationSelectionDialog> make();
    void initialize() override;

    // Filter -> count: the count label shows "", the number or "999+", and
    // the button is enabled exactly when the count is not 0. Filters the
    // map does not hold keep what they showed.
    void setSelectionTypeCounts(const std::map<int, int>& counts);
    void onPress(RLCompositeButton& button);
    // False for a touch on a control, so the buttons keep their taps.
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    std::function<void(int filter)> onSelected;
    std::shared_ptr<RLCompositeButton> buttonForFilter(int filter);

private:
    bool initialized_ = false;
};
