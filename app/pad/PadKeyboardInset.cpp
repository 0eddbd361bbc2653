/*
 * Watches keyboard frame changes and adjusts a list's bottom inset by the difference from its own
 * last adjustment. The amount added lives in the observer's closure, and the list is held weakly
 * there.
 */
#include "app/pad/PadKeyboardInset.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"

namespace padlayout {

void keepLastRowAboveKeyboard(const std::shared_ptr<ui::ScrollView>& list) {
    RL_ASSERT_MAIN_THREAD();
    if (!list) return;
    // What this keeper added, so that an inset the screen set stays its own.
    auto added = std::make_shared<double>(0);
    std::weak_ptr<ui::ScrollView> weak = list;
    core::NotificationCenter::defaultCenter()->addObserver(
        list,
        [weak, added](const core::Notification& notification) {
            auto shown = weak.lock();
            if (!shown) return;
            ui::Rect keyboard;
            // Without a frame in the notification the rectangle stays empty, which counts as no
            // keyboard and takes the added inset back.
            if (const Json* end = notification.userInfo.value(core::UIKeyboardFrameEndUserInfoKey))
                keyboard = ui::Keyboard::rectFromJson(*end);
            double covered = 0;
            if (auto window = shown->window()) {
                const ui::Rect place = shown->convertRectToView(shown->bounds(), window);
                const ui::Rect over = place.intersection(keyboard);
                if (!keyboard.isEmpty() && !over.isEmpty()) covered = place.maxY() - over.minY();
            }
            auto inset = shown->contentInset();
            // Only the change is applied: a list ending at 1000 under a keyboard starting at 700
            // gains 300; if the keyboard then rises to 650, covered is 350 and 50 more is added.
            inset.bottom += covered - *added;
            *added = covered;
            shown->setContentInset(inset);
        },
        core::UIKeyboardWillChangeFrameNotification);
}

}  // namespace padlayout
