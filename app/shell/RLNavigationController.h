#pragma once
// The navigation controller of the window and of the app's modal stacks.
//
// Push guard (system 7.0 and later): from the start of a push or pop until
// the new top screen is shown, `transiting` is true and a further push is
// dropped without a word (not queued). While it is true the back
// recognisers are off and a pushed screen's view takes no touches. It ends
// when the controller is told that a screen was shown (it is its own
// navigation delegate: another delegate set in its place loses this step),
// or when the shown screen's base calls finishTransiting from viewDidAppear.
// A push or pop that the stack refuses (a stack of one, a screen already
// shown) leaves `transiting` as it was, so a refusal never blocks later pushes.
// Pops are always animated.
//
// Back gestures: the system's edge swipe has this controller as its
// delegate while the stack holds more than one screen (and its first
// delegate back on the root screen). installInteractivePopGR adds a
// full-width back swipe that begins only when the drag is horizontal
// enough (see gestureRecognizerShouldBegin), never on a star-rating
// control ("HXFloatRatingView") and never during a transition, and that
// wins over a sideways scroll view only once that is scrolled fully left.
//
// The bar: when it is an RLNavigationBar, touch clipping is on exactly
// while the place page ("RLDestinationPlaceViewController") is shown.
//
// Main thread only.
#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

// A screen that presents itself modally, alone in a navigation stack of its
// own, and closes by dismissal while so presented. Openers that make a
// screen by name ask for this before wrapping it themselves.
class RLModalPresentable {
public:
    virtual ~RLModalPresentable() = default;
    // The presenter shows the screen's new stack, animated.
    virtual void presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter) = 0;
};

class RLNavigationController : public ui::NavigationController,
                               public ui::NavigationControllerDelegate,
                               public ui::GestureRecognizerDelegate {
public:
    // Class names looked up at run time.
    static constexpr const char* kRatingViewClassName = "HXFloatRatingView";
    static constexpr const char* kPlacePageClassName = "RLDestinationPlaceViewController";

    explicit RLNavigationController(BarFactory barFactory = nullptr);
    // With the plain bar, or the bar the factory makes (an RLNavigationBar
    // for the clipping behaviour).
    static std::shared_ptr<RLNavigationController> create(const std::shared_ptr<ui::ViewController>& root = nullptr,
                                                          BarFactory barFactory = nullptr);
    std::string className() const override { return "RLNavigationController"; }

    bool transiting() const { return transiting_; }
    // Ends the push guard (called by both screen bases in viewDidAppear).
    void finishTransiting();

    // The extra full-width back swipe; nullptr until installed.
    std::shared_ptr<ui::PanGestureRecognizer> interactivePopGR;
    // Adds interactivePopGR to this controller's view, with this controller
    // as its delegate; it pops when released more than a third of the width
    // to the right. Installing twice keeps the first one.
    void installInteractivePopGR();
    // The delegate the system's edge swipe had when the view loaded.
    std::weak_ptr<ui::GestureRecognizerDelegate> interactivePopGestureRecognizerDelegate;

    void viewDidLoad() override;
    bool pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated) override;
    // Always animated; `animated` is not used.
    std::shared_ptr<ui::ViewController> popViewControllerAnimated(bool animated) override;

    // NavigationControllerDelegate: the end of every transition.
    void navigationControllerDidShowViewController(ui::NavigationController& nav,
                                                   const std::shared_ptr<ui::ViewController>& shown,
                                                   bool animated) override;

    // GestureRecognizerDelegate, for the edge swipe and interactivePopGR.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    // For interactivePopGR: true only for a pan recogniser on a scroll view
    // wider than its bounds and scrolled fully left (that pan then waits for
    // the back swipe to fail). True for every other recogniser.
    bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                    ui::GestureRecognizer& other) override;

    // Whether `view` (or a view it sits in, up to `stop`) is a star-rating control.
    static bool isRatingView(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& stop = nullptr);

private:
    bool guardsTransitions() const;
    void setBackRecognizersEnabled(bool enabled);
    bool isInteractivePopGR(const ui::GestureRecognizer& recognizer) const;

    bool transiting_ = false;
};
