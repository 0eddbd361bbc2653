/*
 * Runs a stack of child controllers, bottom first, and keeps the bar's items and the shown view in
 * step with it. Push, pop and replace first check that the change is allowed, then change the
 * child list and the bar, and leave the rest to transition(), which swaps the views, sends the
 * appearance calls and tells the delegate. An animated transition ends later on the main run loop,
 * and stack changes are refused until then; others end before the call returns. Bar and view are
 * made on first need, so the stack can be filled before either exists. The object must be owned by
 * a shared_ptr, as its callbacks hold it weakly.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
constexpr double kStatusBarHeight = 20;
}

NavigationController::NavigationController(BarFactory barFactory) : barFactory_(std::move(barFactory)) {}

std::shared_ptr<NavigationController> NavigationController::create(const std::shared_ptr<ViewController>& root) {
    return createWithNavigationBarClass(nullptr, root);
}

// The root is set after make_shared because setting the stack uses shared_from_this(), which a
// constructor cannot.
std::shared_ptr<NavigationController> NavigationController::createWithNavigationBarClass(
    BarFactory barFactory, const std::shared_ptr<ViewController>& root) {
    auto nav = std::make_shared<NavigationController>(std::move(barFactory));
    if (root) nav->setViewControllers({root}, false);
    return nav;
}

std::shared_ptr<NavigationController> NavigationController::createWithNavigationBarClassName(
    const std::string& className, const std::shared_ptr<ViewController>& root) {
    // The class name is looked up when the bar is first needed, not here. If the factory gives
    // nothing, navigationBar() makes a plain bar.
    BarFactory factory = [className]() -> std::shared_ptr<NavigationBar> {
        return ClassRegistry::shared().make<NavigationBar>(className);
    };
    return createWithNavigationBarClass(factory, root);
}

// The gate for stack changes. A refused change is logged and dropped, not queued, so callers have
// to look at the push, pop or set result.
bool NavigationController::canChange(const char* what) {
    if (!transitioning_) return true;
    core::logWarning("ui", std::string("NavigationController: refused to ") + what + " during a transition");
    return false;
}

// ---- Bars ----

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    // The bar is made once. Controllers may be on the stack already, so their items are copied at
    // the end; from then on each stack change updates bar_ itself. That is why those methods test
    // bar_ and don't call this.
    if (!bar_) {
        if (barFactory_) bar_ = barFactory_();
        if (!bar_) bar_ = NavigationBar::create();
        bar_->setContainerClassName(className());
        // The controller owns the bar, so a strong reference in onBack would be a cycle.
        std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
        bar_->onBack = [weak] {
            auto nav = weak.lock();
            return nav && nav->popViewControllerAnimated(true) != nullptr;
        };
        std::vector<NavigationItemPtr> items;
        for (auto& vc : viewControllers()) items.push_back(vc->navigationItem());
        bar_->setItems(items);
    }
    return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;  // the bar moves at once; nothing waits for it
    // The content frame depends on whether the bar shows, so a real change has to lay out again.
    if (barHidden_ == hidden) return;
    barHidden_ = hidden;
    layoutNavigation();
}

std::shared_ptr<PanGestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
    if (!popGesture_) {
        auto edge = std::make_shared<ScreenEdgePanGestureRecognizer>();
        std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(shared_from_this());
        // Nothing follows the finger: the drag is judged once, when it ends. In a 320 wide view it
        // must have gone more than about 106.7 points to the right, and the root is never popped.
        edge->addTarget([weak](GestureRecognizer& g) {
            auto nav = weak.lock();
            if (!nav || g.state() != GestureRecognizerState::Ended) return;
            auto& pan = static_cast<PanGestureRecognizer&>(g);
            double width = nav->view()->bounds().width();
            if (pan.translationInView(nav->view()).x > width / 3 && nav->viewControllers().size() > 1)
                nav->popViewControllerAnimated(true);
        });
        popGesture_ = edge;
    }
    return popGesture_;
}

void NavigationController::loadView() {
    auto v = View::create(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::white());
    // Set before the rest because contentFrameFor() reads view(). The bar's frame comes next for
    // the same reason: content below the bar starts at its lower edge, here 20 + 44 = 64.
    setView(v);
    auto bar = navigationBar();
    bar->setFrame(Rect(0, kStatusBarHeight, v->bounds().width(), NavigationBar::kHeight));
    v->addSubview(bar);
    v->addGestureRecognizer(interactivePopGestureRecognizer());
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(contentFrameFor(top));
        // Index 0 puts the content behind the bar.
        v->insertSubview(tv, 0);
    }
    layoutNavigation();
}

// Content fills the whole view when the bar is hidden, or when it is translucent and the
// controller extends under the top edge. Otherwise it starts below the bar: in a 320 by 480 view
// with the bar ending at 64, it is 416 high. The result is only as current as the bar's frame, so
// place the bar first.
Rect NavigationController::contentFrameFor(const std::shared_ptr<ViewController>& vc) {
    Rect b = view()->bounds();
    if (barHidden_ || !bar_) return b;
    bool under = bar_->translucent && vc && (vc->edgesForExtendedLayout & RectEdgeTop);
    if (under) return b;
    double top = bar_->frame().maxY();
    return Rect(b.x(), b.y() + top, b.width(), std::max(0.0, b.height() - top));
}

void NavigationController::layoutNavigation() {
    if (!isViewLoaded()) return;
    auto v = view();
    auto bar = navigationBar();
    // The bar sits under the status bar when this view starts at the top
    // of the screen.
    double top = 0;
    auto app = Application::sharedApplication();
    if (!app->isStatusBarHidden()) {
        // A view starting at 0, or not yet in a window, puts its bar at 20; one starting at 5 puts
        // it at 15; from 20 down the bar is at the view's own top. A negative start counts as 0.
        double y = v->window() ? v->convertPointToView({0, 0}, nullptr).y : 0;
        if (y < kStatusBarHeight) top = kStatusBarHeight - std::max(0.0, y);
    }
    bar->setFrame(Rect(0, top, v->bounds().width(), NavigationBar::kHeight));
    bar->setHidden(barHidden_);
    if (bar->superview() != v) v->addSubview(bar);
    v->bringSubviewToFront(bar);
    if (auto topVC = topViewController()) {
        // Only a view already placed here is moved; a controller whose view is not loaded is not
        // made to load it. This follows the bar's new frame, which the content frame is worked out
        // from.
        if (topVC->isViewLoaded() && topVC->view()->superview() == v) topVC->view()->setFrame(contentFrameFor(topVC));
    }
}

// The top controller decides the orientations, while shouldAutorotate() below does not ask it:
// there the hook decides if it is set, else the base class.
unsigned NavigationController::supportedInterfaceOrientations() const {
    if (auto top = topViewController()) return top->supportedInterfaceOrientations();
    return ViewController::supportedInterfaceOrientations();
}

bool NavigationController::shouldAutorotate() const {
    if (shouldAutorotateHook) return shouldAutorotateHook(*this);
    return ViewController::shouldAutorotate();
}

// ---- The stack ----

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    // A popped controller leaves this list at once, so during a pop's transition the top is
    // already the one being returned to.
    auto& s = childViewControllers();
    return s.empty() ? nullptr : s.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    auto self = std::const_pointer_cast<NavigationController>(
        std::static_pointer_cast<const NavigationController>(shared_from_this()));
    // A presented controller counts as the visible one, ahead of the top of the stack.
    if (auto presented = self->presentedViewController()) return presented;
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
    auto top = topViewController();
    // Names the top controller only once its view really is inside this one; the controllers below
    // it are not listed.
    if (top && top->isViewLoaded() && isViewLoaded() && top->view_->isDescendantOfView(view_)) return {top};
    return {};
}

void NavigationController::tabBarNeedsUpdate() {
    if (auto tab = tabBarController()) tab->layoutTabs();
}

// All refusals come before the first change, so a refused push leaves stack, bar and views as they
// were. A controller that already has a parent or is being presented must leave there first.
bool NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    if (!vc) {
        core::logWarning("ui", "NavigationController: refused to push nothing");
        return false;
    }
    if (!canChange("push")) return false;
    if (std::dynamic_pointer_cast<NavigationController>(vc)) {
        core::logWarning("ui", "NavigationController: pushing a navigation controller is not supported");
        return false;
    }
    auto& stack = childViewControllers();
    if (std::find(stack.begin(), stack.end(), vc) != stack.end() || vc->parentViewController() ||
        vc->presentingViewController()) {
        core::logWarning("ui", "NavigationController: refused to push " + vc->className() + ": it is already shown");
        return false;
    }
    // Read before the child is added, since afterwards the top is the new controller.
    auto from = topViewController();
    addChildViewController(vc);
    if (bar_) bar_->pushNavigationItem(vc->navigationItem(), animated);
    transition(from, vc, animated, true, {});
    return true;
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    auto& stack = childViewControllers();
    // The root cannot be popped. This comes before canChange(), so trying it gives nullptr without
    // a warning.
    if (stack.size() < 2) return nullptr;
    if (!canChange("pop")) return nullptr;
    // Both are copied out because stack refers to the live child list, which is shortened below.
    auto from = stack.back();
    auto to = stack[stack.size() - 2];
    from->willMoveToParentViewController(nullptr);
    from->movingFromParent_ = true;
    // Out of the stack now; still a child until the transition ends.
    children_.pop_back();
    if (bar_) bar_->popNavigationItemAnimated(animated);
    transition(from, to, animated, false, {from});
    return from;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& target, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    // A copy, unlike in the single pop: the iterator and the loops below go on using it after
    // children_ has been cut.
    auto stack = childViewControllers();
    auto it = std::find(stack.begin(), stack.end(), target);
    if (!target || it == stack.end()) {
        core::logWarning("ui", "NavigationController: refused to pop to a controller not in the stack");
        return {};
    }
    // Popping to the controller already on top is not an error; it gives an empty list and no
    // warning.
    if (it + 1 == stack.end()) return {};
    if (!canChange("pop")) return {};
    // With A, B, C, D and target B, this holds C and D, bottom first, and the child list is cut
    // from index 2. There is a single transition, from D to B; C is let go with it without being
    // shown.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack.end());
    for (auto& vc : popped) {
        vc->willMoveToParentViewController(nullptr);
        vc->movingFromParent_ = true;
    }
    children_.erase(children_.begin() + (it - stack.begin()) + 1, children_.end());
    if (bar_) {
        std::vector<NavigationItemPtr> items;
        for (auto i = stack.begin(); i <= it; ++i) items.push_back((*i)->navigationItem());
        bar_->setItems(items, animated);
    }
    transition(stack.back(), target, animated, false, popped);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    auto& stack = childViewControllers();
    if (stack.empty()) return {};
    return popToViewController(stack.front(), animated);
}

bool NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> list, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    if (!canChange("set the stack")) return false;
    std::vector<std::shared_ptr<ViewController>> clean;
    // Nulls, navigation controllers and repeats are dropped silently, the first of a repeated
    // controller staying. The result is still true.
    for (auto& vc : list) {
        if (!vc || std::dynamic_pointer_cast<NavigationController>(vc) ||
            std::find(clean.begin(), clean.end(), vc) != clean.end())
            continue;
        clean.push_back(vc);
    }
    auto old = childViewControllers();
    auto from = topViewController();
    auto to = clean.empty() ? nullptr : clean.back();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto& vc : old) {
        if (std::find(clean.begin(), clean.end(), vc) == clean.end()) {
            vc->willMoveToParentViewController(nullptr);
            vc->movingFromParent_ = true;
            removed.push_back(vc);
        }
    }
    for (auto& vc : clean) {
        // A controller from elsewhere leaves its old parent first, so it is never the child of
        // two. Those already here are not added again.
        if (vc->parentViewController().get() != this) {
            if (vc->parentViewController()) vc->removeFromParentViewController();
            addChildViewController(vc);
        }
    }
    // The stack takes the given order; removed controllers keep their
    // parent until the transition ends.
    children_ = clean;
    if (bar_) {
        std::vector<NavigationItemPtr> items;
        for (auto& vc : clean) items.push_back(vc->navigationItem());
        bar_->setItems(items, animated);
    }
    // The same controller stays on top, so no transition runs and the delegate is not told. The
    // removed controllers are therefore taken out here and not when a transition ends.
    if (from == to) {
        for (auto& r : removed) {
            if (r->view_) r->view_->removeFromSuperview();
            r->removeFromParentViewController();
        }
        tabBarNeedsUpdate();
        return true;
    }
    // The direction depends on whether the new top was in the old stack. From A, B to A, C is a
    // push; from A, B to A is a pop.
    bool pushing = !from || std::find(old.begin(), old.end(), to) == old.end();
    transition(from, to, animated, pushing, removed);
    return true;
}

// The common end of push, pop and replace, called once the child list and the bar are in their new
// state. The removed controllers are out of the list but still have this parent, and finish cuts
// that link.
void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated, bool pushing,
                                      std::vector<std::shared_ptr<ViewController>> removed) {
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    bool loaded = isViewLoaded();
    bool visible = appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing;
    // Animation is dropped when this controller is not on screen or animations are off. The
    // delegate and the appearance calls get this final value, not the caller's wish.
    animated = animated && visible && View::areAnimationsEnabled();
    if (auto d = delegate.lock()) {
        if (to) d->navigationControllerWillShowViewController(*this, to, animated);
    }
    // If the view is not loaded yet nothing is placed here; loadView() puts in whatever controller
    // is on top by then.
    if (loaded && to) {
        auto tv = to->view();
        tv->setFrame(contentFrameFor(to));
        if (from && from->isViewLoaded() && from->view_->superview() == view_) {
            // A pushed view goes over the old one and a returning view under it, so both are in
            // place until finish. layoutNavigation() then brings the bar back in front.
            if (pushing) view_->insertSubviewAbove(tv, from->view_);
            else view_->insertSubviewBelow(tv, from->view_);
        } else {
            view_->insertSubview(tv, 0);
        }
        layoutNavigation();
        tv->layoutIfNeeded();
    }
    // These begin calls are paired with the end calls in finish. Both use the captured visible, so
    // the pairs match even if this controller's own state changes in between.
    if (visible) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    // Stack changes are refused from here until finish clears the flag; a transition without
    // animation never sets it.
    transitioning_ = animated;
    tabBarNeedsUpdate();
    std::weak_ptr<NavigationController> weak = self;
    std::weak_ptr<ViewController> weakFrom = from, weakTo = to;
    // The removed controllers are captured strongly, so they live until their last calls are made
    // even if the caller ignores the returned pointers. The others are weak, and if the navigation
    // controller is gone by then nothing is done.
    auto finish = [weak, weakFrom, weakTo, visible, animated, pushing, removed = std::move(removed)] {
        auto nav = weak.lock();
        if (!nav) return;
        auto f = weakFrom.lock();
        auto t = weakTo.lock();
        // Cleared first, so the callbacks below can change the stack again without being refused.
        nav->transitioning_ = false;
        // The superview is checked because the view may have been put somewhere else while the
        // transition ran; then it is left alone.
        if (f && f != t && f->view_ && f->view_->superview() == nav->view_) f->view_->removeFromSuperview();
        for (auto& r : removed) {
            if (r->view_ && r->view_->superview() == nav->view_) r->view_->removeFromSuperview();
        }
        if (visible) {
            if (f) f->endAppearanceTransition();
            if (t) t->endAppearanceTransition();
        }
        // Comes after the appearance calls, so during them a popped controller still has its
        // parent and is marked as leaving it. One that has another parent by now keeps it.
        for (auto& r : removed) {
            if (r->parentViewController() == nav) r->removeFromParentViewController();
            r->movingFromParent_ = false;
        }
        if (pushing && t && t->parentViewController() == nav) t->didMoveToParentViewController(nav);
        if (auto d = nav->delegate.lock()) {
            if (t) d->navigationControllerDidShowViewController(*nav, t, animated);
        }
        nav->tabBarNeedsUpdate();
        Application::sharedApplication()->updateStatusBarFromControllers();
    };
    // Without animation finish runs right here, so the delegate's did-show call arrives before
    // push or pop returns.
    if (animated) core::RunLoop::main().postAfter(kNavigationTransitionDuration, finish);
    else finish();
}

}  // namespace ui
