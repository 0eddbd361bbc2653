#pragma once
// A finger on a tablet pane's button found by what a user sees on it: its
// accessibility label or its title. The tap goes through the window's hit
// testing, so a button that is hidden, covered or outside its pane fails
// the test instead of being pressed in code.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/View.h"

namespace padtest {

// The first button under `root` (depth first, `root` included) whose
// accessibility label or title is `name`; nullptr when none.
inline std::shared_ptr<ui::Button> buttonNamed(const std::shared_ptr<ui::View>& root, const std::string& name) {
    std::function<std::shared_ptr<ui::Button>(const std::shared_ptr<ui::View>&)> walk =
        [&](const std::shared_ptr<ui::View>& view) -> std::shared_ptr<ui::Button> {
        if (!view) return nullptr;
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view);
            button && (button->accessibilityLabel == name || button->currentTitle().value_or("") == name))
            return button;
        for (const auto& child : view->subviews())
            if (auto found = walk(child)) return found;
        return nullptr;
    };
    return walk(root);
}

// Taps the button `name` under `root` at its centre (the loop does not run:
// what the tap started can be seen before its answers arrive).
[[nodiscard]] inline ::testing::AssertionResult tapButton(const std::shared_ptr<ui::View>& root,
                                                          const std::string& name) {
    auto button = buttonNamed(root, name);
    if (!button) return ::testing::AssertionFailure() << "no button \"" << name << "\"";
    if (!ui::sim::tap(button))
        return ::testing::AssertionFailure() << "another view takes the tap on \"" << name << "\"";
    return ::testing::AssertionSuccess();
}

// Taps `control` (a screen's own button) at its centre, as tapButton does.
[[nodiscard]] inline ::testing::AssertionResult tapControl(const std::shared_ptr<ui::View>& control,
                                                           const char* what) {
    if (!control) return ::testing::AssertionFailure() << "no " << what;
    if (!ui::sim::tap(control)) return ::testing::AssertionFailure() << "another view takes the tap on the " << what;
    return ::testing::AssertionSuccess();
}

// Taps the drawn button `index` of `alert` (0 the cancel button, as the
// alert counts them).
[[nodiscard]] inline ::testing::AssertionResult tapAlertButton(const std::shared_ptr<ui::AlertView>& alert, int index) {
    if (!alert) return ::testing::AssertionFailure() << "no alert";
    if (index < 0 || static_cast<size_t>(index) >= alert->buttons().size())
        return ::testing::AssertionFailure() << "the alert has no button " << index;
    if (!ui::sim::tap(alert->buttons()[static_cast<size_t>(index)]))
        return ::testing::AssertionFailure() << "another view takes the tap on the alert's button " << index;
    return ::testing::AssertionSuccess();
}

}  // namespace padtest
