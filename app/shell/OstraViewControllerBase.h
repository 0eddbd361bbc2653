#pragma once
// The base of every older screen (the phone root screen, the trip page, the
// editors, the in-app browser, the paged tab container, ...). Its view tree
// comes from a registered nib (ui::Nib) named after the screen, and it gives
// each screen one way to be made and shown, a model-load cycle on every
// appearance, a request executor with three callbacks, overlays, the common
// bar chrome, keyboard tracking and page reporting.
//
// Making a screen: a subclass offers
//     static std::shared_ptr<MyScreen> initWithDefaultView() {
//         return initWithNibName<MyScreen>("MyScreenView");
//     }
// and registers the nib (its loader builds the view tree and fills the
// outlets of nibOwner<MyScreen>(owner)) and the class under its class name, so the class
// registry (and the runner) can make it. A nib that is not registered gives
// a plain view and a console line, never a crash.
//
// The view is laid out below the navigation bar, also under a translucent one.
//
// Hook order, each after the platform's own step:
//   viewDidLoad       showNavigationBar = true; cream background (251, 247,
//                     237); home button (right) then back button (left);
//                     the title, or the "featured_logo" picture as title view
//                     when there is none; light status bar (7.0 and later).
//   viewWillAppear    teal bar tint (7.0+), black bar style; then the load
//                     cycle: isModelLoaded ? modelDidLoad()
//                                          : showWVProgressHUD(), loadModel();
//                     then the bar shown or hidden as showNavigationBar says
//                     (not for the window's root screen or its tab screens);
//                     then keyboard tracking starts.
//   viewDidAppear     RLNavigationController::finishTransiting; crash key
//                     "current_view_controller"; analytics page begins.
//   viewWillDisappear the view ends editing (the keyboard goes).
//   viewDidDisappear  back button shown again; every notification
//                     registration dropped; overlays hidden; every request of
//                     the accessor abandoned (no callback at all, not even
//                     cancelCallback); crash key "last_view_controller";
//                     analytics page ends.
// So a covered screen loses its running requests, and one whose
// isModelLoaded still answers false loads again when it reappears.
// "RootViewController" reports no analytics pages.
//
// Requests: requestWithUrl makes a JSON request with this screen as its
// delegate; startAsyncRequest runs it on the screen's own accessor. A
// success calls succeedCallback, then, when isModelLoaded now answers true,
// hides the overlays and calls modelDidLoad. A failure hides the overlays,
// toasts the request's network message (centred, 2000 ms) when it was a
// network problem and the application is active, then calls failCallback.
// A cancel hides the overlays and calls cancelCallback. A screen with
// several requests tells them apart by their tags.
//
// Lifetime: made with std::make_shared (through initWithNibName). It never
// keeps its navigation controller. Its destructor abandons the accessor's
// requests and stops the business requests it is the delegate of.
//
// Main thread only.
#include <memory>
#include <string>

#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"

namespace core {
struct Notification;
}
namespace ui {
class AlertView;
}
namespace shell {
enum class PageReport;
}
class OstraHTTPAccessor;
class OstraJsonRequest;
class RLActivityIndicatorView;
class RLContext;

// Posted (object nil) when a screen's home button takes the user back to the root.
inline constexpr const char* VNOTIFICATION_BACK_FROM_HOME_BUTTON = "VNOTIFICATION_BACK_FROM_HOME_BUTTON";

class OstraViewControllerBase : public ui::ViewController, public OstraRequestDelegate {
public:
    OstraViewControllerBase();
    ~OstraViewControllerBase() override;
    std::string className() const override { return "OstraViewControllerBase"; }

    // ---- Making and showing ----
    // The base makes no screen (nullptr); every subclass offers its own.
    static std::shared_ptr<OstraViewControllerBase> initWithDefaultView() { return nullptr; }
    // A new T (made with `args`) whose view comes from the nib `nibName`,
    // with a fresh context (prepareSetting).
    template <class T, class... Args>
    static std::shared_ptr<T> initWithNibName(const std::string& nibName, Args&&... args) {
        auto screen = std::make_shared<T>(std::forward<Args>(args)...);
        screen->nibName_ = nibName;
        screen->prepareSetting();
        return screen;
    }
    const std::string& nibName() const { return nibName_; }
    // The screen a nib's loader is given as owner, as a T (nullptr when it
    // is none): loaders fill their outlets through it.
    template <class T>
    static std::shared_ptr<T> nibOwner(const ui::Value& owner) {
        return std::dynamic_pointer_cast<T>(owner.object<OstraViewControllerBase>());
    }
    // A fresh, empty context when the screen has none.
    virtual void prepareSetting();
    // switchToController with this screen.
    void showInNavigationStackAnimated(bool animated);
    // Pushes `controller` on the navigation controller of the app state's
    // visible screen, so a push from inside a modally presented navigation
    // stack lands in that stack. Without an app state showing anything it
    // is logged and dropped.
    void switchToController(const std::shared_ptr<ui::ViewController>& controller, bool animated);
    // The app state's sign-in prompt over the visible screen.
    void showLoginPrompt();
    // The controller one below this one in its navigation stack; nullptr
    // without a navigation controller, at index 0 or 1, or outside the stack.
    std::shared_ptr<ui::ViewController> parentController() const;
    // For a screen presented in a navigation stack of its own: the screen
    // that presented it (else parentController(), as older systems had it)
    // takes it away, animated; without either the screen dismisses itself.
    void dismissPresentedStack();

    // ---- The load cycle and request hooks (in the order the base runs them) ----
    // Asked at every appearance and after every successful request.
    virtual bool isModelLoaded() { return true; }
    // Called at an appearance while isModelLoaded answers false, right after
    // showWVProgressHUD; builds and starts the screen's requests.
    virtual void loadModel() {}
    // Called at an appearance once loaded, and after the success that made
    // isModelLoaded true. The base hides the overlays: overrides call it.
    virtual void modelDidLoad();
    virtual void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) {
        (void)request, (void)response;
    }
    // `error` is what the stack passes (always nullptr: the transport's
    // error is the request's own `error`).
    virtual void failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                              std::shared_ptr<OstraResponse> response) {
        (void)request, (void)error, (void)response;
    }
    virtual void cancelCallback(std::shared_ptr<OstraRequest> request) { (void)request; }
    // The keyboard's height (0 when it goes) and the animation's seconds.
    // One keyboard movement may arrive more than once (frame change and
    // show or hide); the base never moves its own views.
    virtual void keyboardHeightChanged(double height, double duration) { (void)height, (void)duration; }
    // The tab or page that already shows this screen was chosen again.
    virtual void viewDidShown() {}
    // Stops the business requests this screen is the delegate of. Called by
    // the destructor; subclasses that override it call the base.
    virtual void unload_and_dealoc();
    // Never asked by this base (the newer base asks its own).
    virtual bool shouldShowLoadingIndicator() { return true; }

    // ---- Requests ----
    // A JSON request for the full URL with this screen as its delegate (a
    // URL that does not parse fails when started).
    std::shared_ptr<OstraJsonRequest> requestWithUrl(const std::string& url);
    // Runs the request on the screen's accessor (made on first use).
    void startAsyncRequest(std::shared_ptr<OstraRequest> request);
    // nullptr until the first startAsyncRequest.
    const std::shared_ptr<OstraHTTPAccessor>& accessor() const { return accessor_; }

    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

    // ---- Overlays and messages ----
    // Hides what showed before, then the shared loading indicator (style 2)
    // on top of the view.
    void showWVProgressHUD();
    // The shared indicator, tagged, on top of the view; hides nothing first.
    void showWVProgressHUDWithTag(int tag);
    // Replaces the untagged progress overlays with one showing `text`.
    void showWVProgressHUDWithText(const std::string& text);
    // A blocking progress overlay without text.
    void showWVProgressHUD0();
    // The shared indicators when they sit in this view, and the untagged
    // progress overlays of the view.
    void hideWVProgressHUD();
    // The overlays with this tag; the shared indicator when it sits in this
    // view with this tag (its tag goes back to 0).
    void hideWVProgressHUDWithTag(int tag);
    std::shared_ptr<RLActivityIndicatorView> showLoadingIndicator();
    // The shared indicators, wherever they are shown.
    void hideLoadingIndicator();
    // A system alert with one "GOT_IT" button and no delegate.
    std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message);

    // ---- Navigation chrome ----
    // The standard back button (vBack) as the left item.
    void configBackButton();
    // The standard home button (vHome) as the right item.
    void configHomeButton();
    // Pops, animated.
    virtual void vBack();
    // Posts VNOTIFICATION_BACK_FROM_HOME_BUTTON, pops to the root (animated)
    // and reports the event "返回主页面" with the class name and the stack's
    // depth once the pop has started.
    virtual void vHome();
    // The navigation item changed while the screen is on view: the parent
    // that shows its child's item as its own (the phone's root screen with
    // its tabs) takes it again.
    void navigationItemDidChange();
    virtual void childNavigationItemDidChange(const ui::ViewController& child) { (void)child; }
    const std::string& ostraTitle() const { return ostraTitle_; }
    // Stores and shows the title; a non-empty one also removes the title view (the logo).
    void setOstraTitle(const std::string& title);

    // ---- Other ----
    // An analytics event with a label and parameters.
    void trackEvent(const std::string& event, const std::string& label, const Json& info);
    // Whole days from `start` to `date` in a Gregorian calendar of the device's zone.
    static int dayIndexOf(core::Date date, core::Date start);
    // The name pages and crash keys use: the registered class name, else className().
    std::string screenClassName() const;

    // ---- Fields ----
    std::shared_ptr<RLContext> context;
    // What the screen shows; free for subclasses.
    ui::Value data;
    // Whether the bar shows while this screen is on top (true from viewDidLoad).
    bool showNavigationBar = false;
    // A plain view (z-position 10) the size of the screen's view, made on
    // first use; its frame follows the view on every access.
    std::shared_ptr<ui::View> progressHUDBedView();

    // ---- Platform steps ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override { unload_and_dealoc(); }
    // Portrait only.
    virtual bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
        return orientation == ui::InterfaceOrientation::Portrait;
    }
    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    ui::StatusBarStyle preferredStatusBarStyle() const override;

    // Keyboard notifications (show and frame change; hide).
    void keyboardWillAppear(const core::Notification& notification);
    void keyboardWillDisappear(const core::Notification& notification);

private:
    void startKeyboardTracking();
    void stopObserving();
    std::shared_ptr<OstraRequestDelegate> asRequestDelegate();
    shell::PageReport pageReport() const;

    std::string nibName_;
    std::string ostraTitle_;
    std::shared_ptr<OstraHTTPAccessor> accessor_;
    std::shared_ptr<ui::View> progressHUDBedView_;
};
