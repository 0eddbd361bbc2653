#include "app/widgets/KeyboardInset.h"

#include "app/category/AttachedValues.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"

namespace {

struct KeyboardKeptList {
    // What the keyboard added to the inset last time, so that what the
    // screen set stays its own.
    double added = 0;
    KeyboardInset::Fitted fitted;
};

AttachedValues<KeyboardKeptList>& keyboardKeptLists() {
    static AttachedValues<KeyboardKeptList> lists;
    return lists;
}

// How far up from the list's bottom the keyboard reaches (`keyboard` in
// screen coordinates; empty when there is none).
double keyboardCoveredPart(const ui::ScrollView& list, const ui::Rect& keyboard) {
    if (keyboard.isEmpty()) return 0;
    auto window = list.window();
    if (!window) return 0;
    ui::Rect place = list.convertRectToView(list.bounds(), window);
    place.origin = place.origin + window->frame().origin;
    const ui::Rect over = place.intersection(keyboard);
    return over.isEmpty() ? 0 : place.maxY() - over.minY();
}

void fitToKeyboard(const std::shared_ptr<ui::ScrollView>& list, const ui::Rect& keyboard) {
    auto* kept = keyboardKeptLists().get(list.get());
    if (!kept) return;
    const double covered = keyboardCoveredPart(*list, keyboard);
    const double change = covered - kept->added;
    kept->added = covered;
    const KeyboardInset::Fitted fitted = kept->fitted;  // the call may keep lists anew
    if (change != 0) {
        auto inset = list->contentInset();
        inset.bottom += change;
        list->setContentInset(inset);
        list->scrollIndicatorInsets.bottom += change;
    }
    // A list scrolled to its end while the keyboard was up would otherwise
    // show an empty band where the keyboard was.
    if (change < 0) {
        const ui::Point offset = list->contentOffset();
        const double end = list->maximumContentOffset().y;
        if (offset.y > end) list->setContentOffset({offset.x, end});
    }
    if (fitted) fitted(covered);
}

}  // namespace

namespace KeyboardInset {

void keepLastRowAboveKeyboard(const std::shared_ptr<ui::ScrollView>& list, Fitted fitted) {
    RL_ASSERT_MAIN_THREAD();
    if (!list) return;
    if (auto* kept = keyboardKeptLists().get(list.get())) {
        kept->fitted = std::move(fitted);
        return;
    }
    keyboardKeptLists().set(list, KeyboardKeptList{0, std::move(fitted)});
    std::weak_ptr<ui::ScrollView> weak = list;
    // A change of frame comes with every show and hide, and with a keyboard
    // that changes its height while up.
    (void)core::NotificationCenter::defaultCenter()->addObserver(
        list,
        [weak](const core::Notification& notification) {
            auto shown = weak.lock();
            if (!shown) return;
            ui::Rect keyboard;
            if (const Json* end = notification.userInfo.value(core::UIKeyboardFrameEndUserInfoKey))
                keyboard = ui::Keyboard::rectFromJson(*end);
            fitToKeyboard(shown, keyboard);
        },
        core::UIKeyboardWillChangeFrameNotification);
}

void fitNow(const std::shared_ptr<ui::ScrollView>& list) {
    RL_ASSERT_MAIN_THREAD();
    if (!list) return;
    auto& keyboard = ui::Keyboard::shared();
    fitToKeyboard(list, keyboard.isVisible() ? keyboard.frame() : ui::Rect());
}

}  // namespace KeyboardInset
