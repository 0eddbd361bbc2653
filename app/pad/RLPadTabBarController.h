#pragma once
// The tablet's tab container: a custom bar (tabBar) and an area that shows
// one tab at a time (tabContainerView). At load it performs
// "RLTabBarEmbedSegue_<i>" for every bar item, in order, so each tab's
// content is a child made once; then it shows defaultSelectedIndex (0)
// without a transition. Selecting another tab cross-fades (0.25 s);
// selecting the shown tab again calls viewDidShown on its content. The
// delegate may refuse a touched tab before anything changes (the bar then
// keeps its highlight; the delegate resets it when it must).
//
// Main loop only. The delegate is not kept.
#include <memory>

#include "app/shell/RLTabBar.h"
#include "app/shell/RLViewController.h"

class RLPadTabBar;
class RLPadTabBarController;

class RLPadTabBarControllerDelegate {
public:
    virtual ~RLPadTabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectIndex(RLPadTabBarController& controller, int index) {
        (void)controller, (void)index;
        return true;
    }
    virtual void tabBarControllerDidSelectIndex(RLPadTabBarController& controller, int index) {
        (void)controller, (void)index;
    }
};

class RLPadTabBarController : public RLViewController, public RLTabBarDelegate {
public:
    static constexpr const char* kClassName = "RLPadTabBarController";
    std::string className() const override { return kClassName; }
    static std::string storyboardName();

    std::weak_ptr<RLPadTabBar> tabBar;
    std::weak_ptr<ui::View> tabContainerView;
    std::weak_ptr<RLPadTabBarControllerDelegate> delegate;
    // The tab shown; -1 before the first selection.
    int selectedIndex = -1;
    virtual int defaultSelectedIndex() const { return 0; }
    // The child at selectedIndex, or nullptr out of range.
    std::shared_ptr<ui::ViewController> selectedViewController() const;

    void viewDidLoad() override;
    void tabBarDidSelectIndex(RLTabBar& bar, int index) override;
    void setSelectedIndex(int index);
    void switchFromViewController(const std::shared_ptr<ui::ViewController>& from,
                                  const std::shared_ptr<ui::ViewController>& to);

private:
    std::shared_ptr<ui::ViewController> childAt(int index) const;
};
