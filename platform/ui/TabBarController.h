#pragma once
// Tabs of controllers with a tab bar. Selecting a tab swaps the shown
// controller (the old one disappears, the new one appears, in that order,
// when the tab bar controller is shown). A tap on a tab asks the delegate
// first; selecting by index or controller from code does not. An index out
// of range or a controller that is not one of the tabs is ignored.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController& tab,
                                                           const std::shared_ptr<ViewController>& vc) {
        (void)tab, (void)vc;
        return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController& tab,
                                                         const std::shared_ptr<ViewController>& vc) {
        (void)tab, (void)vc;
    }
};

class TabBarController : public ViewController {
public:
    static std::shared_ptr<TabBarController> create() { return std::make_shared<TabBarController>(); }
    std::string className() const override { return "TabBarController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    // -1 when there are no tabs.
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& vc);

    std::shared_ptr<TabBar> tabBar();
    std::weak_ptr<TabBarControllerDelegate> delegate;

    // What a tap on tab `index` does: asks the delegate, selects (a tap on
    // the selected navigation tab pops it to its root), tells the delegate.
    // Returns whether the tab was selected.
    bool tapTab(size_t index);

    // Places the tab bar and the selected view; hides the bar while the
    // selected navigation stack holds a controller that hides it.
    void layoutTabs();
    bool isTabBarHidden() const;

    void loadView() override;
    void viewDidLayoutSubviews() override { layoutTabs(); }
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override {
        return selectedViewController();
    }
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override {
        return selectedViewController();
    }

private:
    void show(int index);
    std::shared_ptr<TabBar> bar_;
    int selected_ = -1;
};

using TabBarControllerPtr = std::shared_ptr<TabBarController>;

}  // namespace ui
