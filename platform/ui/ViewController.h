#pragma once
// The screen controller: loads its view on first use, hears the appearance
// callbacks as its view comes and goes, holds child controllers and presents
// other controllers modally.
//
// Appearance follows the platform's order. Presenting B over A (full
// screen): A will-disappear, B will-appear, A did-disappear, B did-appear;
// dismissing is the mirror. A container's callbacks run before those of the
// children it shows (the top of a navigation stack, the selected tab, the
// embedded children whose views are in its view). Animated transitions end
// (did-callbacks, completions) when the loop's clock has advanced by their
// duration; unanimated ones end before the call returns.
//
// Refusals never crash: presenting while already presenting (or while a
// presentation is running), presenting a controller that is already shown
// somewhere or from a controller whose view is in no window is logged and
// ignored, and the completion does not run.
//
// Main thread only. Controllers are reference types (std::make_shared).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class NavigationItem;
class PopoverController;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class TabBarItem;

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
// Form and page sheets are centred boxes on the tablet and full screen on the phone.
enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen };
enum class StatusBarStyle { Default, LightContent, BlackTranslucent, BlackOpaque };
enum class InterfaceOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1 << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    InterfaceOrientationMaskLandscapeRight = 1 << 3,
    InterfaceOrientationMaskLandscapeLeft = 1 << 4,
    InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};
enum RectEdge : unsigned { RectEdgeNone = 0, RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4, RectEdgeRight = 8, RectEdgeAll = 15 };

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// Durations of the built-in transitions, in seconds of the loop's clock.
inline constexpr double kPresentationDuration = 0.3;
inline constexpr double kNavigationTransitionDuration = 0.35;
// The form sheet's size on the tablet when the controller prefers none.
inline constexpr Size kFormSheetSize{540, 620};

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;
    static std::shared_ptr<ViewController> create() { return std::make_shared<ViewController>(); }
    // Class name for the registry and for logs.
    virtual std::string className() const { return "ViewController"; }

    // ---- View ----
    // Loads the view on first use (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the view (nullptr unloads it; viewDidLoad runs again on next use).
    void setView(const std::shared_ptr<View>& view);
    // Makes the view; the default is a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    // Never called by the platform (views are not unloaded); kept as a hook.
    virtual void viewDidUnload() {}

    AppearanceState appearanceState() const { return appearance_; }
    // True between did-appear and will-disappear.
    bool isVisible() const { return appearance_ == AppearanceState::Appeared; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // ---- Title and bar items ----
    const std::string& title() const { return title_; }
    // Also titles the navigation item and the tab bar item.
    virtual void setTitle(const std::string& title);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(const std::shared_ptr<TabBarItem>& item) { tabBarItem_ = item; }

    // ---- Containment ----
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    // The nearest navigation / tab bar controller among the parents (a
    // presented controller outside any container has none).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;
    // Calls child->willMoveToParentViewController(this) first. A child that
    // has another parent is moved.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Calls didMoveToParentViewController(nullptr) afterwards.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    virtual void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) { (void)parent; }
    // Swaps two children of this controller: `to`'s view replaces `from`'s
    // in its superview; animations run at once, the completion after the
    // duration. Refused unless both are children of this controller.
    bool transitionFromViewController(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, double duration, unsigned options,
                                      const std::function<void()>& animations,
                                      std::function<void(bool)> completion = {});

    // ---- Presentation ----
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    Size preferredContentSize;
    bool definesPresentationContext = false;
    bool modalInPopover = false;
    // The controller that presented this one (or this one's top ancestor).
    std::shared_ptr<ViewController> presentingViewController() const;
    // The controller presented by this one (or by its top ancestor).
    std::shared_ptr<ViewController> presentedViewController() const;
    // Returns false when refused (see the class comment).
    bool presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presented, or else this controller
    // itself. Returns false when there is nothing to dismiss or a
    // transition is running.
    bool dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // The frame a presented controller's view gets in its window. On the
    // tablet a form or page sheet lies on a dimming view over the whole
    // window, which holds the finger beside the sheet and goes with it.
    Rect frameForPresentation(const Rect& windowBounds) const;

    // ---- Status bar ----
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    // Containers name the child whose preference counts (nullptr: their own).
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    // Asks the application to apply the preferences of the front controller.
    void setNeedsStatusBarAppearanceUpdate();

    // ---- Layout flags ----
    bool hidesBottomBarWhenPushed = false;
    bool automaticallyAdjustsScrollViewInsets = true;
    unsigned edgesForExtendedLayout = RectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars = false;
    bool wantsFullScreenLayout = false;

    // ---- Rotation ----
    virtual unsigned supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    virtual InterfaceOrientation preferredInterfaceOrientationForPresentation() const;
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation o, double duration) { (void)o, (void)duration; }
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double duration) {
        (void)o, (void)duration;
    }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) { (void)from; }

    // ---- Keyboard ----
    // Form sheets keep the keyboard up when a text input resigns.
    virtual bool disablesAutomaticKeyboardDismissal() const {
        return modalPresentationStyle == ModalPresentationStyle::FormSheet;
    }

    // ---- Storyboards and segues ----
    std::shared_ptr<Storyboard> storyboard() const { return storyboard_.lock(); }
    const std::string& sceneIdentifier() const { return sceneIdentifier_; }
    // Consulted before a segue fired by a control runs (not by performSegue).
    virtual bool shouldPerformSegueWithIdentifier(const std::string& identifier, const Value& sender) {
        (void)identifier, (void)sender;
        return true;
    }
    // Looks the segue up in this controller's scene and performs it; an
    // unknown identifier is reported and ignored (see Storyboard::performSegue).
    virtual void performSegueWithIdentifier(const std::string& identifier, const Value& sender);
    virtual void prepareForSegue(const std::shared_ptr<StoryboardSegue>& segue, const Value& sender) {
        (void)segue, (void)sender;
    }
    // Unwind segues stop at the first controller (up the presenting and
    // parent chain) that answers true.
    virtual bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<ViewController>& from,
                                             const Value& sender) {
        (void)action, (void)from, (void)sender;
        return false;
    }
    virtual void performUnwindSegueAction(const std::string& action, const std::shared_ptr<StoryboardSegue>& segue) {
        (void)action, (void)segue;
    }
    // The popover this controller's content is shown in, if any.
    std::shared_ptr<PopoverController> popoverController() const { return popover_.lock(); }

    // ---- Appearance driving (containers and the platform) ----
    // Runs will-appear / will-disappear now (and forwards to the shown
    // children); a second begin in the same direction is ignored.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    // Runs the matching did-callback (and forwards); ignored when no
    // transition is open.
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    // The children whose views are shown now and follow this controller's
    // appearance. Default: children whose views are inside this view.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const;
    // Brings each shown child's appearance in line with whether its view is
    // in this controller's visible view (after the app added or removed a
    // child's view by hand). Also runs on the next loop turn after
    // addChildViewController / removeFromParentViewController.
    void updateChildAppearance();

    // True while a presentation or dismissal of this controller's tree runs.
    bool isInPresentationTransition() const;

    // The responder chain: a controller answers its view's superview.
    std::shared_ptr<Responder> nextResponder() const override;

    // Every controller alive now (the application's memory warning reaches them).
    static std::vector<std::shared_ptr<ViewController>> liveControllers();
    // The top ancestor (through parents, not presenting controllers).
    std::shared_ptr<ViewController> rootAncestor();

protected:
    // Containers lay out a child's view when it is added (default: fill bounds).
    virtual void layoutChildView(const std::shared_ptr<ViewController>& child) { (void)child; }

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class Storyboard;
    friend class PopoverController;

    void finishPresentation(const std::shared_ptr<ViewController>& presented, bool fullScreen,
                            std::function<void()> completion);
    void finishDismissal(const std::shared_ptr<ViewController>& presented, bool fullScreen, size_t restoreIndex,
                         std::function<void()> completion);
    void scheduleChildAppearanceUpdate();

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool presentationBusy_ = false;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> presenting_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<Storyboard> storyboard_;
    std::shared_ptr<Storyboard> storyboardHold_;  // a scene keeps its storyboard alive
    std::string sceneIdentifier_;
    std::weak_ptr<PopoverController> popover_;
    bool childUpdatePending_ = false;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace ui
