/*
 * Wraps the platform's push and pop in a guard on system 7.0 and later. A push sets transiting_
 * and turns off the back recognisers and the new view's touches;
 * navigationControllerDidShowViewController undoes all of this. A pop sets only the flag. The
 * gesture callbacks read the same flag, and a finished full-width swipe goes through
 * popViewControllerAnimated like other pops. A guarded push relies on viewDidLoad having made this
 * object the navigation delegate.
 */
#include "app/shell/RLNavigationController.h"

#include <cmath>

#include "app/category/UINavigationController+iOS6OrientationFix.h"
#include "app/shell/RLNavigationBar.h"
#include "app/shell/ShellSupport.h"
#include "app/widgets/RLLeaveQuestion.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Device.h"
#include "platform/ui/ScrollView.h"

RLNavigationController::RLNavigationController(BarFactory barFactory)
    : ui::NavigationController(std::move(barFactory)) {
    iOS6OrientationFix::install();
}

std::shared_ptr<RLNavigationController> RLNavigationController::create(const std::shared_ptr<ui::ViewController>& root,
                                                                       BarFactory barFactory) {
    auto nav = std::make_shared<RLNavigationController>(std::move(barFactory));
    if (root) (void)nav->setViewControllers({root}, false);
    return nav;
}

bool RLNavigationController::guardsTransitions() const { return core::Device::compareSystemVersion("7.0") >= 0; }

bool RLNavigationController::isInteractivePopGR(const ui::GestureRecognizer& recognizer) const {
    return interactivePopGR && &recognizer == interactivePopGR.get();
}

void RLNavigationController::setBackRecognizersEnabled(bool enabled) {
    interactivePopGestureRecognizer()->enabled = enabled;
    if (interactivePopGR) interactivePopGR->enabled = enabled;
}

void RLNavigationController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    if (!guardsTransitions()) return;
    // Saved before anything here replaces it: the did-show callback puts this controller in its
    // place on deeper screens and needs the first delegate again for the root.
    interactivePopGestureRecognizerDelegate = interactivePopGestureRecognizer()->delegate;
    delegate = weakAs<RLNavigationController>();
}

void RLNavigationController::installInteractivePopGR() {
    RL_ASSERT_MAIN_THREAD();
    if (interactivePopGR) return;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    // The controller owns the recogniser and the recogniser owns this closure, so a strong pointer
    // here would keep all of them alive for good.
    std::weak_ptr<RLNavigationController> weak = weakAs<RLNavigationController>();
    pan->addTarget([weak](ui::GestureRecognizer& g) {
        auto nav = weak.lock();
        if (!nav || g.state() != ui::GestureRecognizerState::Ended) return;
        auto& recognizer = static_cast<ui::PanGestureRecognizer&>(g);
        // On a view 320 wide the release has to be more than about 106.7 points to the right; a
        // drag to the left gives a negative x and never pops.
        if (recognizer.translationInView(nav->view()).x > nav->view()->bounds().width() / 3 &&
            nav->viewControllers().size() > 1)
            nav->popViewControllerAnimated(true);
    });
    pan->delegate = weakAs<RLNavigationController>();
    pan->enabled = viewControllers().size() != 1;
    interactivePopGR = pan;
    view()->addGestureRecognizer(pan);
}

bool RLNavigationController::pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    if (!guardsTransitions()) return ui::NavigationController::pushViewController(controller, animated);
    if (transiting_) return false;  // dropped, not queued
    // A null controller goes straight to the base, before the guard is set and before its view
    // would be touched.
    if (!controller) return ui::NavigationController::pushViewController(controller, animated);
    // Set before the base call, because a push that finishes at once reports the shown screen from
    // inside it; setting the flag afterwards would leave it on with nothing left to clear it.
    transiting_ = true;
    setBackRecognizersEnabled(false);
    // Touches wait until the screen is shown (navigationControllerDidShow).
    controller->view()->userInteractionEnabled = false;
    if (ui::NavigationController::pushViewController(controller, animated)) return true;
    // Refused by the stack: nothing is moving, so nothing may stay blocked.
    transiting_ = false;
    setBackRecognizersEnabled(true);
    // The call above also enabled the full-width swipe, which has to stay off while the root is
    // the only screen.
    if (interactivePopGR) interactivePopGR->enabled = viewControllers().size() != 1;
    controller->view()->userInteractionEnabled = true;
    return false;
}

std::shared_ptr<ui::ViewController> RLNavigationController::popViewControllerAnimated(bool animated) {
    RL_ASSERT_MAIN_THREAD();
    (void)animated;
    // A finished back swipe pops through here: a screen holding unsaved
    // typing is left only through its own question.
    auto ended = [](const std::shared_ptr<ui::GestureRecognizer>& g) {
        return g && g->state() == ui::GestureRecognizerState::Ended;
    };
    if (ended(interactivePopGestureRecognizer()) || ended(interactivePopGR))
        if (auto asking = std::dynamic_pointer_cast<RLLeaveQuestion>(topViewController());
            asking && asking->hasUnsavedInput()) {
            // The pop ends here with nullptr and the stack unchanged; leaving is now up to the
            // screen's own question.
            asking->leaveAsking();
            return nullptr;
        }
    if (!guardsTransitions()) return ui::NavigationController::popViewControllerAnimated(true);
    // Set before the pop: an unshown stack finishes (and clears it) at once.
    bool was = transiting_;
    transiting_ = true;
    auto popped = ui::NavigationController::popViewControllerAnimated(true);
    // A pop that does not start (a stack of one) must not block later pushes.
    if (!popped) transiting_ = was;
    return popped;
}

// Clears the flag alone. The recognisers and the view's touches come back in
// navigationControllerDidShowViewController.
void RLNavigationController::finishTransiting() {
    RL_ASSERT_MAIN_THREAD();
    if (guardsTransitions()) transiting_ = false;
}

void RLNavigationController::navigationControllerDidShowViewController(ui::NavigationController& nav,
                                                                       const std::shared_ptr<ui::ViewController>& shown,
                                                                       bool animated) {
    (void)nav, (void)animated;
    if (guardsTransitions()) {
        transiting_ = false;
        bool alone = viewControllers().size() == 1;
        auto edge = interactivePopGestureRecognizer();
        edge->enabled = true;
        if (interactivePopGR) interactivePopGR->enabled = !alone;
        // The stack is counted after the transition, so popping from two screens to one already
        // counts as alone and hands the edge swipe back to its first delegate.
        if (alone)
            edge->delegate = interactivePopGestureRecognizerDelegate;
        else
            edge->delegate = weakAs<RLNavigationController>();
        if (shown) shown->view()->userInteractionEnabled = true;
    }
    if (auto bar = std::dynamic_pointer_cast<RLNavigationBar>(navigationBar())) {
        bool placePage = shown && shell::classNameOf(shown) == kPlacePageClassName;
        bar->setClipsTouchesToBounds(placePage);
    }
}

bool RLNavigationController::isRatingView(const std::shared_ptr<ui::View>& view,
                                          const std::shared_ptr<ui::View>& stop) {
    // The walk stops before testing `stop` itself; with a null `stop` it climbs to the topmost
    // view. A null `view` answers false.
    for (auto v = view; v && v != stop; v = v->superview())
        if (v->className() == kRatingViewClassName) return true;
    return false;
}

bool RLNavigationController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    if (!isInteractivePopGR(recognizer)) return true;
    if (transiting_) return false;
    auto host = recognizer.view();
    if (host && host->className() == kRatingViewClassName) return false;
    auto& pan = static_cast<ui::PanGestureRecognizer&>(recognizer);
    ui::Point translation = pan.translationInView(host);
    ui::Point velocity = pan.velocityInView(host);
    // A drag of (5, 2) begins even at rest: 5 is over 3 and over 2. A drag of (5, 9) at velocity
    // (40, 60) does not, since neither pair is mainly horizontal. Distance and speed are
    // alternatives in both tests, so a quick flick can begin before it has travelled 3 points.
    // Leftward movement has negative x and fails the first test.
    bool moving = translation.x > 3 || velocity.x > 30;
    bool horizontal = translation.x > std::fabs(translation.y) || velocity.x > std::fabs(velocity.y);
    return moving && horizontal;
}

bool RLNavigationController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                                 const ui::Touch& touch) {
    // A finger on the stars sets the stars: neither back swipe takes it (the
    // edge swipe from the first star cleared them and left).
    const bool edge = &recognizer == interactivePopGestureRecognizer().get();
    if (!isInteractivePopGR(recognizer) && !edge) return true;
    // Only the full-width swipe is refused by the flag here. A touch whose view is already gone
    // passes the star test below, as there is nothing to climb from.
    if (transiting_ && !edge) return false;
    return !isRatingView(touch.view.lock(), recognizer.view());
}

bool RLNavigationController::gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(
    ui::GestureRecognizer& recognizer, ui::GestureRecognizer& other) {
    if (!isInteractivePopGR(recognizer)) return true;
    // The platform's scroll views scroll without a recogniser of their own:
    // a pan attached to the scroll view stands for its scrolling.
    auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(other.view());
    if (!scroll || !dynamic_cast<ui::PanGestureRecognizer*>(&other)) return false;
    bool wider = scroll->contentSize().width > scroll->bounds().width();
    // The inset shifts the resting position: with a left inset of 10, fully left is an offset of
    // -10, and the sum is 0. Being pulled past the edge gives a negative sum and counts too.
    bool atLeftEdge = scroll->contentOffset().x + scroll->contentInset().left <= 0;
    return wider && atLeftEdge;
}
