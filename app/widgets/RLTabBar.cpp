/*
 * Collects the buttons and moves the selection between them. Touch-down, setSelectedItem and
 * onSelectedItemAtIndex all lead to doSetSelectedItem, which asks the delegate, switches and then
 * reports. Calling switchToIndex directly skips the delegate.
 */
#include "app/widgets/RLTabBar.h"

#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"

RLTabBar::~RLTabBar() { delegate.reset(); }

std::shared_ptr<ui::Button> RLTabBar::itemAt(int index) const {
    return index >= 0 && index < itemCount() ? items[size_t(index)] : nullptr;
}

int RLTabBar::indexOfItem(const ui::Button& button) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == &button) return int(i);
    return -1;
}

void RLTabBar::addItemActions(const std::shared_ptr<ui::Button>& button) {
    // The target is a shared pointer to this bar, so the bar must already be shared-owned here.
    auto self = sharedAs<RLTabBar>();
    button->addTarget(self, &RLTabBar::doSetSelectedItem, ui::ControlEventTouchDown);
    button->addTarget(self, &RLTabBar::itemTouchUp, ui::ControlEventTouchUpInside);
}

void RLTabBar::awakeFromNib() {
    selectedIndex = -1;
    items.clear();
    for (const auto& sub : subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(sub);
        if (!button) continue;
        items.push_back(button);
        addItemActions(button);
    }
}

void RLTabBar::doSetSelectedItem(const std::shared_ptr<ui::Button>& button) {
    RL_ASSERT_MAIN_THREAD();
    if (!button) return;
    button->setHighlighted(false);
    const int i = indexOfItem(*button);
    if (i < 0) return;
    auto d = delegate.lock();
    // Only an explicit false refuses: nullopt does not compare equal to false. The question is
    // also put for the tab already selected.
    if (d && d->tabBarShouldSelectIndex(*this, i) == false) return;
    if (i == selectedIndex) return;
    switchToIndex(i);
    // The delegate is locked again because the calls above may have replaced or cleared it.
    if (auto after = delegate.lock()) after->tabBarDidSelectIndex(*this, i);
}

void RLTabBar::itemTouchUp(const std::shared_ptr<ui::Button>& button) {
    if (button) button->setHighlighted(false);
}

void RLTabBar::switchToIndex(int index) {
    RL_ASSERT_MAIN_THREAD();
    selectedIndex = index;
    updateUI();
}

void RLTabBar::updateUI() {
    for (const auto& item : items) item->setSelected(false);
    // With selectedIndex -1 this finds no button, so the whole row stays unselected.
    if (auto selected = selectedItem()) selected->setSelected(true);
}

void RLTabBar::onSelectedItemAtIndex(int index) {
    if (auto item = itemAt(index)) setSelectedItem(item);
}

void RLTabBar::removeItem(const std::shared_ptr<ui::Button>& button) {
    (void)button;
    core::log(core::LogLevel::kInfo, "RLTabBar", "do nothing");
}
