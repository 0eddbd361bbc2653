/*
 * Keeps the tab bar, the stored index and the visible child in step. A touch arrives through
 * tabBarDidSelectIndex, may be refused by the delegate, and otherwise runs through
 * setSelectedIndex, which code can also call directly. Children are found by position, so the
 * embed segues must run in bar order.
 */
#include "app/pad/RLPadTabBarController.h"

#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadTabBar.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ShellSupport.h"
#include "platform/core/ThreadCheck.h"

std::string RLPadTabBarController::storyboardName() { return pad::kMainStoryboard; }

std::shared_ptr<ui::ViewController> RLPadTabBarController::childAt(int index) const {
    const auto& children = childViewControllers();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[static_cast<size_t>(index)];
}

std::shared_ptr<ui::ViewController> RLPadTabBarController::selectedViewController() const {
    return childAt(selectedIndex);
}

void RLPadTabBarController::viewDidLoad() {
    RLViewController::viewDidLoad();
    auto bar = tabBar.lock();
    auto self = sharedAs<RLPadTabBarController>();
    for (int i = 0; bar && i < bar->itemCount(); ++i) performSegueWithIdentifier(pad::tabEmbedSegue(i), ui::Value(self));
    if (bar) bar->setDelegate(self);
    // With -1 the call below finds no outgoing child and cannot take the branch for an unchanged
    // index, so the first tab is simply added.
    selectedIndex = -1;
    setSelectedIndex(defaultSelectedIndex());
}

void RLPadTabBarController::tabBarDidSelectIndex(RLTabBar& bar, int index) {
    (void)bar;
    auto keep = delegate.lock();
    if (keep && !keep->tabBarControllerShouldSelectIndex(*this, index)) return;
    setSelectedIndex(index);
    if (keep) keep->tabBarControllerDidSelectIndex(*this, index);
}

void RLPadTabBarController::setSelectedIndex(int index) {
    RL_ASSERT_MAIN_THREAD();
    auto from = childAt(selectedIndex);
    auto to = childAt(index);
    // Runs before the check for an unchanged index. After a refused touch the bar is on another
    // tab, and setting the shown index again moves it back.
    if (auto bar = tabBar.lock(); bar && bar->selectedIndex != index) bar->switchToIndex(index);
    if (index == selectedIndex) {
        shell::tellViewDidShown(to);
        return;
    }
    selectedIndex = index;
    switchFromViewController(from, to);
}

void RLPadTabBarController::switchFromViewController(const std::shared_ptr<ui::ViewController>& from,
                                                     const std::shared_ptr<ui::ViewController>& to) {
    auto container = tabContainerView.lock();
    // The new index is already stored here, even when there is nothing to show.
    if (!to || !container) return;
    if (!from)
        container->addSubview(to->view());
    else
        transitionFromViewController(
            from, to, 0.25, ui::AnimationOptionTransitionCrossDissolve | ui::AnimationOptionBeginFromCurrentState,
            [] {});
    to->view()->setFrame(container->bounds());
}
