/*
 * Turns a row of button subviews into tabs of which at most one is selected. Touches go through
 * doSetSelectedItem, which asks the delegate, switches and then reports, while switchToIndex
 * changes the selection silently. Both end in updateUI, which shows the buttons according to
 * selectedIndex. awakeFromNib must run once the buttons are in place, because an index is a
 * position in items.
 */
#include "app/shell/RLTabBar.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Button.h"

std::shared_ptr<ui::Button> RLTabBar::selectedItem() const {
    return isValidIndex(selectedIndex) ? items[static_cast<size_t>(selectedIndex)] : nullptr;
}

void RLTabBar::awakeFromNib() {
    RL_ASSERT_MAIN_THREAD();
    selectedIndex = -1;
    items.clear();
    auto self = sharedAs<RLTabBar>();
    for (const auto& subview : subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(subview);
        if (!button) continue;
        items.push_back(button);
        button->addTarget(self, &RLTabBar::doSetSelectedItem, ui::ControlEventTouchDown);
        button->addTarget(self, &RLTabBar::itemTouchUp, ui::ControlEventTouchUpInside);
    }
}

// The delegate is asked before the comparison with selectedIndex, so it also hears of a touch on
// the tab already selected, though nothing is reported afterwards.
void RLTabBar::doSetSelectedItem(const std::shared_ptr<ui::Control>& sender) {
    RL_ASSERT_MAIN_THREAD();
    if (!sender) return;
    sender->setHighlighted(false);
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& b) { return b.get() == sender.get(); });
    if (it == items.end()) return;
    int index = static_cast<int>(it - items.begin());
    auto keep = delegate();
    if (keep && !keep->tabBarShouldSelectIndex(*this, index)) return;
    if (index == selectedIndex) return;
    switchToIndex(index);
    if (keep) keep->tabBarDidSelectIndex(*this, index);
}

void RLTabBar::itemTouchUp(const std::shared_ptr<ui::Control>& sender) {
    if (sender) sender->setHighlighted(false);
}

void RLTabBar::switchToIndex(int index) {
    RL_ASSERT_MAIN_THREAD();
    if (!isValidIndex(index)) return;
    selectedIndex = index;
    updateUI();
}

void RLTabBar::updateUI() {
    // Clearing every button first means an index of -1 leaves no tab selected.
    for (const auto& item : items) item->setSelected(false);
    if (auto item = selectedItem()) item->setSelected(true);
}

// Takes the touch path, so unlike switchToIndex it can be refused and is reported.
void RLTabBar::setSelectedItem(const std::shared_ptr<ui::Button>& item) { doSetSelectedItem(item); }

void RLTabBar::onSelectedItemAtIndex(int index) {
    if (isValidIndex(index)) setSelectedItem(items[static_cast<size_t>(index)]);
}

void RLTabBar::removeItem(const std::shared_ptr<ui::Button>& item) {
    (void)item;
    core::log(core::LogLevel::kInfo, "RLTabBar", "do nothing");
}
