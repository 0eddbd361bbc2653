#pragma once
// A row of tab buttons: the buttons among its subviews (in subview order,
// collected by awakeFromNib once the tree is built) select on touch-down.
// The delegate may refuse a tab and hears every change of tab; a tap on the
// selected tab does nothing. selectedIndex is -1 until a tab is chosen.
// Indexes that name no button are ignored.
//
// Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"

class RLTabBar;

class RLTabBarDelegate {
public:
    virtual ~RLTabBarDelegate() = default;
    // nullopt: the delegate does not say (the tab may be chosen).
    virtual std::optional<bool> tabBarShouldSelectIndex(RLTabBar& tabBar, int index) {
        (void)tabBar, (void)index;
        return std::nullopt;
    }
    virtual void tabBarDidSelectIndex(RLTabBar& tabBar, int index) = 0;
};

class RLTabBar : public ui::View {
public:
    using ui::View::View;
    ~RLTabBar() override;
    std::string className() const override { return "RLTabBar"; }

    std::vector<std::shared_ptr<ui::Button>> items;
    int selectedIndex = -1;
    std::weak_ptr<RLTabBarDelegate> delegate;
    int itemCount() const { return int(items.size()); }
    // nullptr while no tab (or no such tab) is selected.
    std::shared_ptr<ui::Button> selectedItem() const { return itemAt(selectedIndex); }
    std::shared_ptr<ui::Button> itemAt(int index) const;
    int indexOfItem(const ui::Button& button) const;

    virtual void awakeFromNib();
    // A tab's touch-down: asks the delegate, switches, tells it.
    void doSetSelectedItem(const std::shared_ptr<ui::Button>& button);
    void itemTouchUp(const std::shared_ptr<ui::Button>& button);
    virtual void switchToIndex(int index);
    // Only the selected tab's button shows as selected.
    void updateUI();
    void setSelectedItem(const std::shared_ptr<ui::Button>& button) { doSetSelectedItem(button); }
    void onSelectedItemAtIndex(int index);
    // Subclasses take tabs away; this bar keeps its tabs.
    virtual void removeItem(const std::shared_ptr<ui::Button>& button);

protected:
    // The two tab actions on a button.
    void addItemActions(const std::shared_ptr<ui::Button>& button);
};
