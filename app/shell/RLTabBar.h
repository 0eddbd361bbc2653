#pragma once
// A row of tab buttons (the paged screens' tabs). Its buttons are its
// button subviews in order, collected by awakeFromNib (call it after the
// buttons were added, as a nib's loader does). Touching a button down
// selects it: the delegate may refuse, and only a change of tab is reported
// (tabBarDidSelectIndex); touching the selected tab does nothing.
// switchToIndex selects in code and tells nobody. An index outside the
// buttons is ignored.
//
// Main loop only. The delegate is not kept.
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
}  // namespace ui
class RLTabBar;

class RLTabBarDelegate {
public:
    virtual ~RLTabBarDelegate() = default;
    // Asked before a touched tab is selected (default: yes).
    virtual bool tabBarShouldSelectIndex(RLTabBar& tabBar, int index) {
        (void)tabBar, (void)index;
        return true;
    }
    virtual void tabBarDidSelectIndex(RLTabBar& tabBar, int index) = 0;
};

class RLTabBar : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "RLTabBar"; }

    std::vector<std::shared_ptr<ui::Button>> items;
    int selectedIndex = -1;
    void setDelegate(const std::shared_ptr<RLTabBarDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<RLTabBarDelegate> delegate() const { return delegate_.lock(); }
    int itemCount() const { return static_cast<int>(items.size()); }
    // nullptr while no tab is selected.
    std::shared_ptr<ui::Button> selectedItem() const;

    // Unselected, no items; then every button subview, in order, becomes an
    // item with its touch actions.
    virtual void awakeFromNib();
    // The touch-down action: see the file comment.
    virtual void doSetSelectedItem(const std::shared_ptr<ui::Control>& sender);
    // The touch-up action: the button's highlight goes.
    void itemTouchUp(const std::shared_ptr<ui::Control>& sender);
    // Selects in code (nobody is told); updateUI shows it. Subclasses change
    // how a switch looks (the sliding tab bar).
    virtual void switchToIndex(int index);
    virtual void updateUI();
    void setSelectedItem(const std::shared_ptr<ui::Button>& item);
    void onSelectedItemAtIndex(int index);
    // For subclasses: logs "do nothing" and changes nothing.
    virtual void removeItem(const std::shared_ptr<ui::Button>& item);

    bool isValidIndex(int index) const { return index >= 0 && index < itemCount(); }

private:
    std::weak_ptr<RLTabBarDelegate> delegate_;
};
