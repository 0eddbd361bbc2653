/*
 * Runs a screen controller's life: loading its view on demand, nesting children, telling
 * controllers when they appear or disappear, and presenting or dismissing others over the window.
 * Appearance is a four-state machine driven by paired begin and end calls, which pass from parent
 * to the children whose views sit inside the parent's view. Presentation links belong to the top
 * controller of a containment tree, so calls on a nested child are routed there first. Presenting
 * and dismissing each have a start half and a finish half, joined by a timer when animated, and a
 * busy flag on the presenter refuses overlapping ones.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Raw pointers, so the registry does not keep controllers alive. The constructor inserts and the
// destructor erases, which keeps dangling entries out.
std::set<ViewController*>& live() {
    static std::set<ViewController*> s;
    return s;
}

void refuse(const ViewController& vc, const std::string& what) { core::logWarning("ui", vc.className() + ": " + what); }

// Tells whether the presenter's view leaves the window and the presenter hears disappear
// callbacks. Sheets answer by device: on a phone they cover everything and count as full screen,
// on the tablet the presenter stays visible around them. OverFullScreen answers false, so the
// presenter stays in place beneath it.
bool presentsFullScreen(const ViewController& vc) {
    switch (vc.modalPresentationStyle) {
        case ModalPresentationStyle::FullScreen:
            return true;
        case ModalPresentationStyle::PageSheet:
        case ModalPresentationStyle::FormSheet:
            return !Screen::mainScreen().isPad();
        case ModalPresentationStyle::CurrentContext:
            return true;
        case ModalPresentationStyle::OverFullScreen:
            return false;
    }
    // Reached by a style value that matches no case above; it is treated as full screen.
    return true;
}

// Laid over the whole window under a sheet on the tablet: it dims what the
// sheet leaves in view and holds the finger there, as a sheet is modal.
class SheetDimmingView : public View {
public:
    // The 0.4 is in the colour, not in the view's alpha. The view keeps its default user
    // interaction, so touches that miss the sheet land here and not on what lies behind.
    explicit SheetDimmingView(const Rect& frame) : View(frame) { setBackgroundColor(Color::black().withAlpha(0.4)); }
    std::string className() const override { return "SheetDimmingView"; }
};

// Must be true only for styles where presentsFullScreen is false on the tablet, since dimming
// makes sense only while the presenter remains in the window.
bool dimsBehind(const ViewController& vc) {
    return Screen::mainScreen().isPad() && (vc.modalPresentationStyle == ModalPresentationStyle::FormSheet ||
                                            vc.modalPresentationStyle == ModalPresentationStyle::PageSheet);
}

// The dimming view laid under a sheet's view goes with it.
void removeDimmingUnder(const std::shared_ptr<View>& sheet) {
    // Needs the sheet to be still in its superview, because the dimming view is found by its place
    // next to the sheet. Call this before removing the sheet itself.
    auto super = sheet ? sheet->superview() : nullptr;
    if (!super) return;
    const auto& subs = super->subviews();
    auto it = std::find(subs.begin(), subs.end(), sheet);
    // With nothing below the sheet there is no previous sibling to read, and stepping back from
    // begin() would be undefined.
    if (it == subs.begin() || it == subs.end()) return;
    // The cast leaves an ordinary view below the sheet alone. The shared pointer keeps the dimming
    // view alive while the superview drops it, and the iterator is not used after the removal.
    if (auto dim = std::dynamic_pointer_cast<SheetDimmingView>(*(it - 1))) dim->removeFromSuperview();
}

// Runs `fn` at once, or after `seconds` on the loop clock when animated.
void afterTransition(bool animated, double seconds, std::function<void()> fn) {
    // When any of these tests fails, the function runs before the caller returns. An unanimated
    // present or dismiss has therefore already finished, completion included, by the time it
    // returns true.
    if (animated && View::areAnimationsEnabled() && seconds > 0) {
        core::RunLoop::main().postAfter(seconds, std::move(fn));
    } else {
        fn();
    }
}

}  // namespace

ViewController::ViewController() { live().insert(this); }

ViewController::~ViewController() {
    live().erase(this);
    // The view may be held elsewhere and outlive its controller, so its back-link is cleared here.
    // The layout hook needs no clearing, as it holds only a weak pointer.
    if (view_) view_->setViewController({});
}

std::vector<std::shared_ptr<ViewController>> ViewController::liveControllers() {
    std::vector<std::shared_ptr<ViewController>> out;
    for (auto* vc : live()) {
        // Locking fails for a controller still being constructed, already being destroyed or not
        // owned by a shared_ptr, so such entries are skipped. The order of the result follows
        // pointer addresses and means nothing.
        auto w = vc->weak_from_this();
        if (auto s = w.lock()) out.push_back(std::static_pointer_cast<ViewController>(s));
    }
    return out;
}

// ---- View ----

std::shared_ptr<View> ViewController::view() {
    // The flag stops recursion: if loadView() asks for view(), it gets whatever is set so far,
    // possibly nullptr, and does not start a second load.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // Covers an override of loadView() that sets no view, so viewDidLoad() starts with one.
        if (!view_) setView(View::create(Screen::mainScreen().bounds()));
        // Cleared before viewDidLoad(), which can call view() freely because view_ is already set
        // and no new load starts.
        loadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(const std::shared_ptr<View>& view) {
    if (view_ == view) return;
    if (view_) {
        // The old view may live on in the tree, so it must stop reporting layout and pointing to
        // this controller.
        view_->setViewController({});
        view_->onDidLayoutSubviews = nullptr;
    }
    view_ = view;
    if (view_) {
        view_->setViewController(weak_from_this());
        // The controller holds the view and the view holds this closure. A strong capture would
        // close a cycle and neither would be freed.
        std::weak_ptr<Responder> weak = weak_from_this();
        view_->onDidLayoutSubviews = [weak] {
            if (auto self = weak.lock()) std::static_pointer_cast<ViewController>(self)->viewDidLayoutSubviews();
        };
    }
}

void ViewController::loadView() { setView(View::create(Screen::mainScreen().bounds())); }

// ---- Title and items ----

void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem()->setTitle(title);
    tabBarItem()->title = title;
    // Uses the field directly because the tabBarItem() call on the line before has created it.
    if (tabBarItem_->onChange) tabBarItem_->onChange();
    // The root of a navigation stack also titles the stack's tab.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(parentViewController())) {
        // Only the bottom controller names the tab. In a stack of A then B, setting A's title
        // changes the tab and setting B's does not.
        if (!nav->viewControllers().empty() && nav->viewControllers().front().get() == this) {
            auto item = nav->tabBarItem();
            item->title = title;
            if (item->onChange) item->onChange();
        }
    }
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    // Made on first use with the title held at that moment; later titles reach it through
    // setTitle().
    if (!navigationItem_) navigationItem_ = NavigationItem::create(title_);
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = TabBarItem::create(title_);
    return tabBarItem_;
}

// ---- Containment ----

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not find itself, and the nearest
    // enclosing one wins. The walk follows containment only: a presented controller without a
    // parent gets nullptr even if its presenter is in a stack.
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::rootAncestor() {
    auto self = sharedAs<ViewController>();
    size_t guard = 0;
    while (auto p = self->parentViewController()) {
        self = p;
        // Parent links should form no loop, as addChildViewController() refuses ancestors; the
        // limit keeps a loop from hanging the caller.
        if (++guard > 10000) break;
    }
    return self;
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    // Adding an existing child again changes nothing: no callbacks run and its place among the
    // children stays.
    if (child->parentViewController().get() == this) return;
    // A controller cannot become a child of its own descendant.
    for (auto p = parentViewController(); p; p = p->parentViewController()) {
        if (p == child) {
            refuse(*this, "refused to add an ancestor as a child");
            return;
        }
    }
    // Leaving the old parent first means a controller is in one children_ list at a time. That
    // removal also posts a catch-up, which does nothing once the new parent is set below.
    if (child->parentViewController()) child->removeFromParentViewController();
    auto self = sharedAs<ViewController>();
    child->willMoveToParentViewController(self);
    child->parent_ = self;
    child->movingToParent_ = true;
    children_.push_back(child);
    // The child's view is often added after this call. Deferring to the next loop turn lets the
    // update see the final view tree.
    scheduleChildAppearanceUpdate();
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // Holds a strong reference, since erasing from the parent's list may drop the last other one
    // while this method is still running.
    auto self = sharedAs<ViewController>();
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    parent_.reset();
    movingToParent_ = false;
    didMoveToParentViewController(nullptr);
    // Its view may have been taken out of the window by hand: catch up on
    // the next turn, as the platform does when the view leaves the window.
    std::weak_ptr<ViewController> weak = self;
    core::RunLoop::main().post([weak] {
        auto vc = weak.lock();
        // By the next turn the controller may be gone or have a new parent. In the second case the
        // new parent's own update looks after its appearance.
        if (!vc || vc->parentViewController()) return;
        bool inWindow = vc->view_ && vc->view_->window();
        if (!inWindow && vc->appearance_ == AppearanceState::Appeared) {
            // Set before the callbacks so they can tell why the view goes;
            // endAppearanceTransition() clears it afterwards.
            vc->movingFromParent_ = true;
            vc->beginAppearanceTransition(false, false);
            vc->endAppearanceTransition();
        }
    });
}

bool ViewController::transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                                  const std::shared_ptr<ViewController>& to, double duration,
                                                  unsigned options, const std::function<void()>& animations,
                                                  std::function<void(bool)> completion) {
    (void)options;
    if (!from || !to || from == to || from->parentViewController().get() != this ||
        to->parentViewController().get() != this) {
        refuse(*this, "transition needs two children of the same parent");
        return false;
    }
    auto fromView = from->view();
    // The new view goes into the same superview as the old one, just above it, so the old view has
    // to be in a view tree already.
    auto container = fromView->superview();
    if (!container) {
        refuse(*this, "transition from a child whose view is not shown");
        return false;
    }
    auto toView = to->view();
    container->insertSubviewAbove(toView, fromView);
    // Remembered for the closure so that begin and end stay paired even if this controller's state
    // changes meanwhile. When this controller is not on screen, the views are swapped without
    // appearance callbacks.
    bool visible = appearance_ == AppearanceState::Appeared;
    bool animated = duration > 0;
    if (visible) {
        from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    if (animations) animations();
    std::weak_ptr<ViewController> wf = from, wt = to;
    // Children are captured weakly: one that is freed during the wait is skipped, and the
    // completion still runs.
    afterTransition(animated, duration, [wf, wt, visible, completion = std::move(completion)] {
        auto f = wf.lock();
        auto t = wt.lock();
        if (f && f->view_) f->view_->removeFromSuperview();
        if (visible) {
            if (f) f->endAppearanceTransition();
            if (t) t->endAppearanceTransition();
        }
        if (completion) completion(true);
    });
    return true;
}

// ---- Appearance ----

std::vector<std::shared_ptr<ViewController>> ViewController::childrenForAppearance() const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!view_) return out;
    for (auto& c : children_) {
        // Reads view_ directly so that a child whose view was never needed is not loaded by the
        // question. A child whose view sits outside this view gets no forwarded callbacks.
        if (c->view_ && c->view_->isDescendantOfView(view_)) out.push_back(c);
    }
    return out;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        // A repeat in the same direction is ignored, also for the children. A reversal is
        // accepted: Appearing may go straight to Disappearing, and viewDidAppear() is then not
        // called for the interrupted half.
        if (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared) return;
        // Forces the load, so viewDidLoad() has run before viewWillAppear().
        view();
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared) return;
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    if (shouldAutomaticallyForwardAppearanceMethods()) {
        for (auto& c : childrenForAppearance()) c->beginAppearanceTransition(isAppearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    // Read before the callbacks, so what they do cannot change whether this transition is
    // forwarded.
    bool forward = shouldAutomaticallyForwardAppearanceMethods();
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(appearanceAnimated_);
        // The reason flags are cleared after the callback, so viewDidAppear() can still read them.
        movingToParent_ = false;
        beingPresented_ = false;
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
        movingFromParent_ = false;
        beingDismissed_ = false;
    } else {
        // An end without a begin does nothing and does not reach the children, so callers may end
        // a controller that did not take part.
        return;
    }
    if (forward) {
        for (auto& c : childrenForAppearance()) c->endAppearanceTransition();
    }
}

void ViewController::updateChildAppearance() {
    // Cleared first, so that a child added from a callback below can schedule another update.
    childUpdatePending_ = false;
    if (appearance_ != AppearanceState::Appeared || !view_) return;
    bool inWindow = view_->window() != nullptr;
    auto shown = childrenForAppearance();
    for (auto& c : children_) {
        bool isShown = inWindow && std::find(shown.begin(), shown.end(), c) != shown.end();
        // Only settled states are acted on. A child in Appearing or Disappearing is left to
        // whoever began that transition and will end it.
        if (isShown && c->appearance_ == AppearanceState::Disappeared) {
            c->beginAppearanceTransition(true, false);
            c->endAppearanceTransition();
        } else if (!isShown && c->appearance_ == AppearanceState::Appeared) {
            c->beginAppearanceTransition(false, false);
            c->endAppearanceTransition();
        }
        c->updateChildAppearance();
    }
}

void ViewController::scheduleChildAppearanceUpdate() {
    // Several children added in one turn share a single posted update.
    if (childUpdatePending_) return;
    childUpdatePending_ = true;
    std::weak_ptr<ViewController> weak = sharedAs<ViewController>();
    core::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) self->updateChildAppearance();
    });
}

// ---- Presentation ----

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    // Presentation links are kept on the root of the containment tree, so a controller deep in a
    // stack gives the same answer as the stack. The cast is needed because rootAncestor() is not
    // const.
    auto self = const_cast<ViewController*>(this)->rootAncestor();
    return self->presenting_.lock();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    auto self = const_cast<ViewController*>(this)->rootAncestor();
    return self->presented_;
}

bool ViewController::isInPresentationTransition() const {
    auto root = const_cast<ViewController*>(this)->rootAncestor();
    if (root->presentationBusy_) return true;
    // The busy flag is set on the presenter alone, so a controller being presented or dismissed
    // has to ask its presenter.
    if (auto p = root->presenting_.lock()) return p->presentationBusy_;
    return false;
}

Rect ViewController::frameForPresentation(const Rect& windowBounds) const {
    if (!Screen::mainScreen().isPad()) return windowBounds;
    auto centred = [&](Size s) {
        return Rect(windowBounds.midX() - s.width / 2, windowBounds.midY() - s.height / 2, s.width, s.height);
    };
    switch (modalPresentationStyle) {
        case ModalPresentationStyle::FormSheet:
            // An empty preferred size falls back to the default form sheet size.
            return centred(preferredContentSize.empty() ? kFormSheetSize : preferredContentSize);
        case ModalPresentationStyle::PageSheet:
            // 384 is half of 768, which centres the sheet across at full height: in a window 1024
            // wide and starting at 0, x is 512 - 384 = 128.
            return Rect(windowBounds.midX() - 384, windowBounds.y(), 768, windowBounds.height());
        default:
            return windowBounds;
    }
}

bool ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    RL_ASSERT_MAIN_THREAD();
    if (!controller) {
        refuse(*this, "asked to present nothing");
        return false;
    }
    // The whole containment tree presents as one, so a child of a navigation stack hands the work
    // to the stack's outermost parent.
    auto presenter = rootAncestor();
    if (controller == presenter || controller.get() == this) {
        refuse(*this, "cannot present itself");
        return false;
    }
    if (presenter->presented_) {
        refuse(*this, "refused to present " + controller->className() + ": already presenting " +
                          presenter->presented_->className());
        return false;
    }
    if (isInPresentationTransition()) {
        refuse(*this, "refused to present " + controller->className() + " while a presentation is in progress");
        return false;
    }
    // Follows the presenters downwards. If A presents B and B presents C, then C may not present
    // A.
    bool inChain = false;  // presenting one of our own presenters would make a loop
    for (auto p = presenter->presenting_.lock(); p && !inChain; p = p->rootAncestor()->presenting_.lock())
        inChain = p == controller;
    if (inChain || controller->parentViewController() || controller->presenting_.lock() || controller->presented_ ||
        (controller->view_ && controller->view_->window())) {
        refuse(*this, "refused to present " + controller->className() + ": it is already shown");
        return false;
    }
    auto presenterView = presenter->view();
    auto window = presenterView->window();
    if (!window) {
        refuse(*this, "refused to present " + controller->className() + ": the presenting view is not in a window");
        return false;
    }
    // The presenter owns what it presents and the link back is weak, which avoids a cycle.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    controller->beingPresented_ = true;
    // Links and flag are set before the view loads. A present call made from viewDidLoad() of the
    // new controller is then refused as overlapping.
    presenter->presentationBusy_ = true;

    auto view = controller->view();
    view->setFrame(controller->frameForPresentation(window->bounds()));
    // Added directly before the sheet's view so the two are neighbours, which removeDimmingUnder()
    // relies on.
    if (dimsBehind(*controller)) window->addSubview(std::make_shared<SheetDimmingView>(window->bounds()));
    window->addSubview(view);
    view->layoutIfNeeded();

    bool fullScreen = presentsFullScreen(*controller);
    bool visible = presenter->appearance_ == AppearanceState::Appeared ||
                   presenter->appearance_ == AppearanceState::Appearing;
    if (visible) {
        // Under a sheet or an over-full-screen style the presenter remains in view and hears
        // nothing.
        if (fullScreen) presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    std::weak_ptr<ViewController> weakPresenter = presenter;
    std::weak_ptr<ViewController> weakPresented = controller;
    afterTransition(animated, kPresentationDuration,
                    [weakPresenter, weakPresented, fullScreen, completion = std::move(completion)]() mutable {
                        auto p = weakPresenter.lock();
                        auto c = weakPresented.lock();
                        if (!p || !c) return;
                        p->finishPresentation(c, fullScreen, std::move(completion));
                    });
    return true;
}

void ViewController::finishPresentation(const std::shared_ptr<ViewController>& presented, bool fullScreen,
                                        std::function<void()> completion) {
    // A full-screen presentation takes the presenting view out of the
    // window until it is dismissed.
    if (fullScreen && view_ && view_->window()) view_->removeFromSuperview();
    // Cleared before the callbacks, so viewDidAppear() or the completion can present or dismiss
    // again.
    presentationBusy_ = false;
    endAppearanceTransition();
    presented->endAppearanceTransition();
    presented->beingPresented_ = false;
    Application::sharedApplication()->updateStatusBarFromControllers();
    if (completion) completion();
}

bool ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    RL_ASSERT_MAIN_THREAD();
    auto root = rootAncestor();
    std::shared_ptr<ViewController> presenter, target;
    // What is presented goes before the controller itself. With A presenting B and B presenting C,
    // a call on A removes B and C, and a call on B or C removes just C.
    if (root->presented_) {
        presenter = root;
        target = root->presented_;
    } else if (auto p = root->presenting_.lock()) {
        presenter = p;
        target = root;
    } else {
        return false;
    }
    if (presenter->presentationBusy_ || target->presentationBusy_) {
        refuse(*this, "refused to dismiss while a presentation is in progress");
        return false;
    }
    // The whole chain above the target goes; the ones shown hear disappear.
    std::vector<std::shared_ptr<ViewController>> chain;
    // Ordered from the target upwards; the reverse loops below therefore handle the topmost
    // controller first.
    for (auto c = target; c; c = c->presented_) chain.push_back(c);
    presenter->presentationBusy_ = true;
    target->beingDismissed_ = true;

    // The window of the chain: the lowest presented view still in one.
    std::shared_ptr<View> window, lowestShown;
    // Full-screen layers have taken lower views out of the window. If A, B and C are stacked full
    // screen, only C's view is still there.
    for (auto& c : chain) {
        if (c->view_ && c->view_->window()) {
            window = c->view_->window();
            lowestShown = c->view_;
            break;
        }
    }
    bool fullScreen = presentsFullScreen(*target);
    size_t restoreIndex = 0;
    if (window) {
        auto& subs = window->subviews();
        auto it = std::find(subs.begin(), subs.end(), lowestShown);
        restoreIndex = static_cast<size_t>(it - subs.begin());
    }
    // The presenting view comes back under the presented one.
    auto presenterView = presenter->view();
    // Inserting at the index of the lowest shown view puts the presenter just beneath it. With C's
    // view at 0, A's view takes 0 and C's moves to 1, so A is uncovered when C goes.
    if (window && !presenterView->window()) window->insertSubview(presenterView, restoreIndex);
    bool presenterShown = presenterView->window() != nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& c = *it;
        // Controllers hidden by a full-screen layer above them have already heard disappear and
        // are skipped.
        if (c->appearance_ == AppearanceState::Appeared || c->appearance_ == AppearanceState::Appearing)
            c->beginAppearanceTransition(false, animated);
    }
    // A presenter that stayed visible under a sheet is still Appeared and hears no second
    // appearance.
    if (presenterShown && presenter->appearance_ != AppearanceState::Appeared)
        presenter->beginAppearanceTransition(true, animated);

    std::weak_ptr<ViewController> weakPresenter = presenter;
    std::weak_ptr<ViewController> weakTarget = target;
    afterTransition(animated, kPresentationDuration,
                    [weakPresenter, weakTarget, fullScreen, restoreIndex, completion = std::move(completion)]() mutable {
                        auto p = weakPresenter.lock();
                        auto t = weakTarget.lock();
                        if (!p || !t) return;
                        p->finishDismissal(t, fullScreen, restoreIndex, std::move(completion));
                    });
    return true;
}

void ViewController::finishDismissal(const std::shared_ptr<ViewController>& presented, bool fullScreen,
                                     size_t restoreIndex, std::function<void()> completion) {
    (void)fullScreen, (void)restoreIndex;
    // Rebuilt as strong references: the loop resets the presented_ links, which could otherwise
    // free controllers still to be handled.
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = presented; c; c = c->presented_) chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& c = *it;
        if (c->view_) {
            // Comes before the view's removal, because the dimming view is located through the
            // sheet's superview.
            removeDimmingUnder(c->view_);
            c->view_->removeFromSuperview();
        }
        c->endAppearanceTransition();
        c->beingDismissed_ = false;
        c->presenting_.reset();
        c->presented_.reset();
    }
    presented_.reset();
    // Links and flag are clear before the presenter's callbacks and the completion run, so either
    // may present a new controller at once.
    presentationBusy_ = false;
    endAppearanceTransition();
    Application::sharedApplication()->updateStatusBarFromControllers();
    if (completion) completion();
}

// ---- Status bar, rotation ----

void ViewController::setNeedsStatusBarAppearanceUpdate() {
    Application::sharedApplication()->updateStatusBarFromControllers();
}

unsigned ViewController::supportedInterfaceOrientations() const {
    return Screen::mainScreen().isPad() ? InterfaceOrientationMaskAll : InterfaceOrientationMaskAllButUpsideDown;
}

InterfaceOrientation ViewController::preferredInterfaceOrientationForPresentation() const {
    return Screen::mainScreen().isPad() ? InterfaceOrientation::LandscapeLeft : InterfaceOrientation::Portrait;
}

// ---- Segues ----

void ViewController::performSegueWithIdentifier(const std::string& identifier, const Value& sender) {
    RL_ASSERT_MAIN_THREAD();
    // A failure is logged and kept in Storyboard::reports(); the caller of a
    // segue by name has nothing to decide.
    Storyboard::performSegue(sharedAs<ViewController>(), identifier, sender).ignore();
}

// ---- Responder ----

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) {
        // Events go outward from the view's superview. The parent is asked only when the view is
        // missing or detached, and the presenter only when there is no parent either.
        if (auto s = view_->superview()) return s;
    }
    if (auto p = parentViewController()) return p;
    return presenting_.lock();
}

}  // namespace ui
