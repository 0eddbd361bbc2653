/*
 * Keeps child controllers in step with a tab bar and shows the selected child's view behind it.
 * Taps arrive through the bar's onTap in tapTab(), which consults the delegate; code selects by
 * index or controller without asking it. Each of these, and a new list of tabs, changes the
 * selection through show(), which updates the index, bar, view tree and appearance calls. The bar
 * is created on first use, so bar_ may be null before that.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace ui {

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!bar_) {
        bar_ = TabBar::create();
        std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(shared_from_this());
        // The controller owns the bar and the bar owns this closure, so a strong capture would
        // form a cycle and neither would be freed.
        bar_->onTap = [weak](size_t index) {
            if (auto self = weak.lock()) self->tapTab(index);
        };
        // Tabs set before the bar existed were not passed to it, so it catches up with the current
        // list and selection here.
        std::vector<TabBarItemPtr> items;
        for (auto& vc : viewControllers()) items.push_back(vc->tabBarItem());
        bar_->setItems(items);
        if (auto s = selectedViewController()) bar_->setSelectedItem(s->tabBarItem());
    }
    return bar_;
}

void TabBarController::loadView() {
    auto v = View::create(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::white());
    // Has to come before layoutTabs(), which returns at once while no view is loaded.
    setView(v);
    v->addSubview(tabBar());
    if (auto s = selectedViewController()) v->insertSubview(s->view(), 0);
    layoutTabs();
}

bool TabBarController::isTabBarHidden() const {
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    if (!nav) return false;
    auto& stack = nav->viewControllers();
    // Starts at 1 because the root was not pushed, so its flag is ignored. A flagged controller
    // hides the bar even when it is not on top: in {root, A, B} a flag on A still counts while B
    // shows.
    for (size_t i = 1; i < stack.size(); ++i)
        if (stack[i]->hidesBottomBarWhenPushed) return true;
    return false;
}

void TabBarController::layoutTabs() {
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    bool hidden = isTabBarHidden();
    auto bar = tabBar();
    bar->setFrame(Rect(b.x(), b.maxY() - TabBar::kHeight, b.width(), TabBar::kHeight));
    bar->setHidden(hidden);
    view()->bringSubviewToFront(bar);
    if (auto s = selectedViewController()) {
        if (s->isViewLoaded() && s->view()->superview() == view()) {
            // In a view 480 high the content gets 431 above the bar, or all 480 when the bar is
            // hidden. A navigation controller is then laid out again to match its new frame.
            s->view()->setFrame(hidden ? b : Rect(b.x(), b.y(), b.width(), b.height() - TabBar::kHeight));
            if (auto nav = std::dynamic_pointer_cast<NavigationController>(s)) nav->layoutNavigation();
        }
    }
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    auto& vcs = viewControllers();
    if (selected_ < 0 || static_cast<size_t>(selected_) >= vcs.size()) return nullptr;
    return vcs[static_cast<size_t>(selected_)];
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
    auto s = selectedViewController();
    if (s && s->isViewLoaded() && isViewLoaded() && s->view_->isDescendantOfView(view_)) return {s};
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    (void)animated;
    std::vector<std::shared_ptr<ViewController>> clean;
    // Drops nulls and repeats, keeping the first: {A, null, B, A} becomes {A, B}.
    for (auto& vc : list)
        if (vc && std::find(clean.begin(), clean.end(), vc) == clean.end()) clean.push_back(vc);
    auto old = selectedViewController();
    bool visible = appearance_ == AppearanceState::Appeared;
    // Walks a copy, since removing a controller can change children_ during the loop.
    for (auto vc : std::vector<std::shared_ptr<ViewController>>(children_)) {
        if (std::find(clean.begin(), clean.end(), vc) != clean.end()) continue;
        vc->willMoveToParentViewController(nullptr);
        if (vc == old && visible) vc->beginAppearanceTransition(false, false);
        if (vc->view_ && vc->view_->superview() == view_) vc->view_->removeFromSuperview();
        if (vc == old && visible) vc->endAppearanceTransition();
        vc->removeFromParentViewController();
    }
    for (auto& vc : clean) {
        if (vc->parentViewController().get() != this) {
            addChildViewController(vc);
            vc->didMoveToParentViewController(std::static_pointer_cast<ViewController>(shared_from_this()));
        }
    }
    // Sets the caller's order, which the bar items and selected_ both index into.
    children_ = clean;
    if (bar_) {
        std::vector<TabBarItemPtr> items;
        for (auto& vc : clean) items.push_back(vc->tabBarItem());
        bar_->setItems(items);
    }
    int index = -1;
    if (old) {
        // The selected controller stays selected wherever it moved: with B selected, going from
        // {A, B, C} to {B, C} gives index 0. If it was removed, its old position is reused when
        // still in range, else the first tab.
        auto it = std::find(clean.begin(), clean.end(), old);
        if (it != clean.end()) index = static_cast<int>(it - clean.begin());
    }
    if (index < 0 && !clean.empty()) index = selected_ >= 0 && selected_ < static_cast<int>(clean.size()) ? selected_ : 0;
    // Makes show() run in full even when the index number is the same as before, since it then
    // finds no old controller to compare with.
    selected_ = -1;
    if (index >= 0) show(index);
}

void TabBarController::setSelectedIndex(int index) {
    RL_ASSERT_MAIN_THREAD();
    if (index < 0 || static_cast<size_t>(index) >= viewControllers().size()) {
        core::logWarning("ui", "TabBarController: ignored tab index " + std::to_string(index) + " of " +
                                   std::to_string(viewControllers().size()));
        return;
    }
    // Choosing the current tab from code does nothing; only a tap pops its navigation stack, in
    // tapTab().
    if (index == selected_) return;
    show(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& vc) {
    RL_ASSERT_MAIN_THREAD();
    auto& vcs = viewControllers();
    auto it = std::find(vcs.begin(), vcs.end(), vc);
    if (it == vcs.end()) {
        core::logWarning("ui", "TabBarController: ignored a controller that is not a tab");
        return;
    }
    setSelectedIndex(static_cast<int>(it - vcs.begin()));
}

void TabBarController::show(int index) {
    // Must be read before selected_ changes, because the lookup depends on it.
    auto old = selectedViewController();
    selected_ = index;
    auto now = selectedViewController();
    if (bar_ && now) bar_->setSelectedItem(now->tabBarItem());
    if (old == now) return;
    bool visible = appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing;
    if (isViewLoaded()) {
        if (now) view_->insertSubview(now->view(), 0);
        layoutTabs();
    }
    // The new view is already inserted here and the old one is removed between the begin and end
    // calls, so both transitions enclose the removal. The old controller goes first in each pair.
    if (visible) {
        if (old) old->beginAppearanceTransition(false, false);
        if (now) now->beginAppearanceTransition(true, false);
    }
    if (old && old->view_ && old->view_->superview() == view_) old->view_->removeFromSuperview();
    if (visible) {
        if (old) old->endAppearanceTransition();
        if (now) now->endAppearanceTransition();
    }
    Application::sharedApplication()->updateStatusBarFromControllers();
}

bool TabBarController::tapTab(size_t index) {
    auto& vcs = viewControllers();
    if (index >= vcs.size()) return false;
    // A copy of the pointer, so the controller stays alive even if a delegate call replaces the
    // tabs.
    auto vc = vcs[index];
    if (auto d = delegate.lock()) {
        // A refusal stops the pop to root as well as the selection, and the second delegate call
        // is not made.
        if (!d->tabBarControllerShouldSelectViewController(*this, vc)) return false;
    }
    if (static_cast<int>(index) == selected_) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(static_cast<int>(index));
    }
    // Locked again because the delegate may have gone away during the selection.
    if (auto d = delegate.lock()) d->tabBarControllerDidSelectViewController(*this, vc);
    return true;
}

}  // namespace ui
