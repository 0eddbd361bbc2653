#pragma once
// A stack of controllers under a navigation bar. Pushing and popping run
// the appearance callbacks of the leaving and arriving controllers in the
// platform's order (leaving will-disappear, arriving will-appear, leaving
// did-disappear, arriving did-appear) when the navigation controller is
// shown; animated changes end after kNavigationTransitionDuration on the
// loop's clock.
//
// Refusals never crash: pushing while a transition runs, pushing nothing, a
// controller already in the stack or a navigation controller, popping the
// root or an empty stack, popping to a controller not in the stack.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;
class PanGestureRecognizer;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController& nav,
                                                            const std::shared_ptr<ViewController>& vc,
                                                            bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
    virtual void navigationControllerDidShowViewController(NavigationController& nav,
                                                           const std::shared_ptr<ViewController>& vc, bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
};

class NavigationController : public ViewController {
public:
    using BarFactory = std::function<std::shared_ptr<NavigationBar>()>;

    explicit NavigationController(BarFactory barFactory = nullptr);
    // The root controller becomes the stack's only entry.
    static std::shared_ptr<NavigationController> create(const std::shared_ptr<ViewController>& root = nullptr);
    // With a custom bar (a NavigationBar subclass).
    static std::shared_ptr<NavigationController> createWithNavigationBarClass(
        BarFactory barFactory, const std::shared_ptr<ViewController>& root = nullptr);
    // The bar class by its registered name; an unknown name gives the plain bar.
    static std::shared_ptr<NavigationController> createWithNavigationBarClassName(
        const std::string& className, const std::shared_ptr<ViewController>& root = nullptr);
    std::string className() const override { return "NavigationController"; }

    // ---- The stack ----
    // Bottom (root) first.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    virtual bool setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    virtual bool pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The popped controller, or nullptr when refused.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The popped controllers (top last), empty when refused.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& controller, bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    // The top controller's presented controller when it has one, else the top.
    std::shared_ptr<ViewController> visibleViewController() const;
    bool isTransitioning() const { return transitioning_; }

    // ---- Bars ----
    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false) {
        (void)animated;
        toolbarHidden_ = hidden;
    }

    std::weak_ptr<NavigationControllerDelegate> delegate;
    // The left-edge pan that pops (enabled by default).
    std::shared_ptr<PanGestureRecognizer> interactivePopGestureRecognizer();

    // The frame the controller's view gets in this controller's view.
    Rect contentFrameFor(const std::shared_ptr<ViewController>& controller);
    // Places the bar and the top view (after bar or status bar changes).
    void layoutNavigation();

    void loadView() override;
    void viewDidLayoutSubviews() override { layoutNavigation(); }
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override { return topViewController(); }
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override {
        return topViewController();
    }
    unsigned supportedInterfaceOrientations() const override;
    // Whether the stack rotates: the hook's answer when one is installed
    // (the app lets the top controller decide), else true.
    bool shouldAutorotate() const override;
    static inline std::function<bool(const NavigationController&)> shouldAutorotateHook;

private:
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    bool animated, bool pushing, std::vector<std::shared_ptr<ViewController>> removed);
    void tabBarNeedsUpdate();
    bool canChange(const char* what);

    BarFactory barFactory_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<PanGestureRecognizer> popGesture_;
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
    bool transitioning_ = false;
};

using NavigationControllerPtr = std::shared_ptr<NavigationController>;

}  // namespace ui
