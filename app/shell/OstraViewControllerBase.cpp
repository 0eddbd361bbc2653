/*
 * Runs the common life of a screen: the view comes from a nib, every appearance goes through the
 * load cycle, and request results come back through hooks that subclasses override. The class
 * keeps no loaded flag of its own; viewWillAppear and requestDidSucceed both ask isModelLoaded and
 * act on the answer. What an appearance sets up, viewDidDisappear takes down again: notification
 * registrations, overlays and running requests. accessor_ is made by the first request, emptied at
 * each disappearance and released in the destructor.
 */
#include "app/shell/OstraViewControllerBase.h"

#include "app/model/OstraModel.h"
#include "app/net/OstraBusinessAccessor.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLContext.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellSupport.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Bundle.h"
#include "platform/core/Calendar.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"

OstraViewControllerBase::OstraViewControllerBase() {
    // Nib layouts start below the bar, also under a translucent one.
    edgesForExtendedLayout = ui::RectEdgeNone;
}

OstraViewControllerBase::~OstraViewControllerBase() {
    // accessor_ is null for a screen that never started a request. Pending requests are cleared
    // before the release, so none can report to a screen that is going away.
    if (accessor_) accessor_->clearAllRequests();
    accessor_.reset();
    // The business accessor knows its delegates by address.
    OstraBusinessAccessor::sharedInstance()->removeDelegate(static_cast<const OstraRequestDelegate*>(this));
    // With two base classes the delegate part and the object itself can start at different
    // addresses, so both are removed. No shared pointer to this object can be obtained during
    // destruction, which leaves raw addresses as the key.
    OstraBusinessAccessor::sharedInstance()->removeDelegate(dynamic_cast<const void*>(this));
    core::NotificationCenter::defaultCenter()->removeObserver(this);
}

// ---- Making and showing ----

void OstraViewControllerBase::prepareSetting() {
    // A context that is already set is kept, so a subclass constructor may supply its own before
    // initWithNibName gets here.
    if (!context) context = RLContext::create();
}

void OstraViewControllerBase::showInNavigationStackAnimated(bool animated) {
    switchToController(sharedAs<OstraViewControllerBase>(), animated);
}

void OstraViewControllerBase::switchToController(const std::shared_ptr<ui::ViewController>& controller, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    auto visible = OstraModel::sharedInstance()->visibleViewController();
    // A navigation stack presented over the window's one is itself the visible controller.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(visible);
    // Reached when the visible controller is an ordinary screen, whose own stack then takes the
    // push. With nothing visible, nav stays null and the push ends in the warning below.
    if (!nav && visible) nav = visible->navigationController();
    if (!nav) {
        core::logWarning("shell", "no visible navigation stack to show " + shell::classNameOf(controller) + " in");
        return;
    }
    nav->pushViewController(controller, animated);
}

void OstraViewControllerBase::showLoginPrompt() { OstraModel::sharedInstance()->showLoginPrompt(); }

std::shared_ptr<ui::ViewController> OstraViewControllerBase::parentController() const {
    auto nav = navigationController();
    if (!nav) return nullptr;
    const auto& stack = nav->viewControllers();
    for (size_t i = 0; i < stack.size(); ++i) {
        // In a stack A, B, C this gives B for C, but nullptr for both B and A. The comparison is
        // by address, so a screen outside the stack runs through to the final nullptr.
        if (stack[i].get() != this) continue;
        // The second screen of a stack has no parent screen either.
        return i >= 2 ? stack[i - 1] : nullptr;
    }
    return nullptr;
}

void OstraViewControllerBase::dismissPresentedStack() {
    std::shared_ptr<ui::ViewController> presenter = presentingViewController();
    if (!presenter) presenter = parentController();
    if (presenter)
        presenter->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

// ---- Hooks ----

void OstraViewControllerBase::modelDidLoad() { hideWVProgressHUD(); }

// viewDidUnload calls this while the object is whole, so the dynamic_cast yields the address of
// the complete subclass object. The destructor makes the same two calls itself; a virtual call
// from there would not reach a subclass override.
void OstraViewControllerBase::unload_and_dealoc() {
    OstraBusinessAccessor::sharedInstance()->removeDelegate(static_cast<const OstraRequestDelegate*>(this));
    OstraBusinessAccessor::sharedInstance()->removeDelegate(dynamic_cast<const void*>(this));
}

// ---- Requests ----

std::shared_ptr<OstraRequestDelegate> OstraViewControllerBase::asRequestDelegate() {
    return sharedAs<OstraViewControllerBase>();
}

// Nothing is sent yet: the caller can still set up the request before handing it to
// startAsyncRequest.
std::shared_ptr<OstraJsonRequest> OstraViewControllerBase::requestWithUrl(const std::string& url) {
    auto request = OstraJsonRequest::requestWithURL(core::Url::fromString(url));
    request->delegate = asRequestDelegate();
    return request;
}

void OstraViewControllerBase::startAsyncRequest(std::shared_ptr<OstraRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    // Made on demand and kept across disappearances, so a screen that comes back uses the same
    // accessor again.
    if (!accessor_) accessor_ = std::make_shared<OstraHTTPAccessor>();
    accessor_->startAsyncRequest(std::move(request));
}

void OstraViewControllerBase::requestDidSucceed(std::shared_ptr<OstraRequest> request,
                                                std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    // The callback runs first because it is where a subclass stores the response, and
    // isModelLoaded is asked only afterwards. If a screen needs two responses, the first success
    // leaves isModelLoaded false and the overlay up; the second one hides it and calls
    // modelDidLoad. Any later success while loaded calls modelDidLoad again.
    succeedCallback(request, response);
    if (isModelLoaded()) {
        hideWVProgressHUD();
        modelDidLoad();
    }
}

void OstraViewControllerBase::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                             std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    // Hidden before failCallback, so an overlay that the callback puts up, for instance for a
    // retry, stays visible.
    hideWVProgressHUD();
    // Only a user who looks at the app is told; the screen hears it anyway.
    if (request && ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active)
        (void)request->showNetworkErrorIfNeeded();
    failCallback(request, error, response);
}

void OstraViewControllerBase::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    hideWVProgressHUD();
    cancelCallback(request);
}

// ---- Messages ----

std::shared_ptr<ui::AlertView> OstraViewControllerBase::showAlert(const std::string& title,
                                                                  const std::string& message) {
    auto alert = ui::AlertView::create(title, message, nullptr, core::localized("GOT_IT"));
    alert->show();
    return alert;
}

// ---- Navigation chrome ----

void OstraViewControllerBase::configBackButton() {
    auto button = OstraViewFactory::backButton();
    button->addTarget(sharedAs<OstraViewControllerBase>(), &OstraViewControllerBase::vBack,
                      ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void OstraViewControllerBase::configHomeButton() {
    auto button = OstraViewFactory::homeButton();
    button->addTarget(sharedAs<OstraViewControllerBase>(), &OstraViewControllerBase::vHome,
                      ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void OstraViewControllerBase::navigationItemDidChange() {
    // A parent of another class is skipped, and the base version of the hook does nothing, so this
    // matters only under a parent that overrides it.
    if (auto parent = std::dynamic_pointer_cast<OstraViewControllerBase>(parentViewController()))
        parent->childNavigationItemDidChange(*this);
}

void OstraViewControllerBase::vBack() { shell::leaveScreen(sharedAs<ui::ViewController>()); }

void OstraViewControllerBase::vHome() {
    RL_ASSERT_MAIN_THREAD();
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_BACK_FROM_HOME_BUTTON);
    // Fetched once and held, because after the pop this screen may no longer have a navigation
    // controller to ask for the depth. Without one nothing is popped, yet the event is still
    // reported with depth 0.
    auto nav = navigationController();
    if (nav) nav->popToRootViewControllerAnimated(true);
    // The depth as it is once the pop has started.
    size_t depth = nav ? nav->viewControllers().size() : 0;
    outside::Analytics::event("返回主页面",
                              Json{{"current_view_controller", screenClassName()}, {"navigation_stack_depth", depth}});
}

void OstraViewControllerBase::setOstraTitle(const std::string& title) {
    RL_ASSERT_MAIN_THREAD();
    // Stored as well as shown, so a title set before the view loads is found by viewDidLoad, which
    // then leaves out the logo. An empty title clears the text but does not bring back a logo that
    // was removed earlier.
    ostraTitle_ = title;
    navigationItem()->setTitle(title);
    if (!title.empty()) navigationItem()->setTitleView(nullptr);
}

// ---- Other ----

void OstraViewControllerBase::trackEvent(const std::string& event, const std::string& label, const Json& info) {
    outside::Analytics::event(event, label, info);
}

int OstraViewControllerBase::dayIndexOf(core::Date date, core::Date start) {
    // The arguments swap places here: the calendar counts from start to date, so the start day
    // itself has index 0.
    return core::Calendar::gregorian().daysFromDateToDate(start, date);
}

std::string OstraViewControllerBase::screenClassName() const { return shell::classNameOf(*this); }

shell::PageReport OstraViewControllerBase::pageReport() const {
    // The root screen reports its tabs' pages instead.
    return screenClassName() == "RootViewController" ? shell::PageReport::Skip : shell::PageReport::Report;
}

std::shared_ptr<ui::View> OstraViewControllerBase::progressHUDBedView() {
    if (!progressHUDBedView_) {
        progressHUDBedView_ = ui::View::create();
        progressHUDBedView_->layer()->zPosition = 10.0;
    }
    // Only the size is taken over, since the bed view is placed in the view's own coordinates: a
    // view at y 64 still gives a bed at 0, 0. The caller has to add it to a view; this method does
    // not.
    auto frame = view()->frame();
    progressHUDBedView_->setFrame(ui::Rect(0, 0, frame.width(), frame.height()));
    return progressHUDBedView_;
}

// ---- Platform steps ----

void OstraViewControllerBase::loadView() {
    if (!nibName_.empty() && ui::Nib::exists(nibName_)) {
        // The screen is passed as owner so that the loader can fill its outlets. The first object
        // that is a view becomes the screen's view and the rest are ignored.
        for (const auto& object : ui::Nib::loadNibNamed(nibName_, ui::Value(sharedAs<OstraViewControllerBase>()))) {
            if (auto v = object.object<ui::View>()) {
                setView(v);
                return;
            }
        }
    }
    // Reached both when the nib is not registered and when it holds no view. A screen with an
    // empty nib name gets the platform's view without a warning.
    if (!nibName_.empty()) core::logWarning("shell", "nib " + nibName_ + " gives no view for " + screenClassName());
    ui::ViewController::loadView();
}

void OstraViewControllerBase::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // These are defaults. A subclass that wants another bar state or background must set it after
    // calling this method, or it is overwritten here.
    showNavigationBar = true;
    view()->setBackgroundColor(gfx::RGB(251, 247, 237));
    configHomeButton();
    configBackButton();
    if (!ostraTitle_.empty()) {
        navigationItem()->setTitle(ostraTitle_);
    } else {
        auto logo = ui::ImageView::withImage(ui::imageNamed("featured_logo"));
        logo->sizeToFit();
        navigationItem()->setTitleView(logo);
    }
    if (core::Device::compareSystemVersion("7.0") >= 0) setNeedsStatusBarAppearanceUpdate();
}

ui::StatusBarStyle OstraViewControllerBase::preferredStatusBarStyle() const {
    if (core::Device::compareSystemVersion("7.0") >= 0) return ui::StatusBarStyle::LightContent;
    return ui::ViewController::preferredStatusBarStyle();
}

void OstraViewControllerBase::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto nav = navigationController();
    if (nav) {
        auto bar = nav->navigationBar();
        if (core::Device::compareSystemVersion("7.0") >= 0) bar->barTintColor = gfx::RGB(74, 189, 204);
        bar->barStyle = ui::BarStyle::Black;
        bar->rebuild();
    }

    // Runs at every appearance, not just the first, so modelDidLoad overrides must cope with being
    // called repeatedly. The bar set-up above is skipped without a navigation controller, but this
    // cycle is not.
    if (isModelLoaded()) {
        modelDidLoad();
    } else {
        // The overlay goes up before loading starts. The other way round, a request that ended at
        // once would hide it before it was shown and leave it standing.
        showWVProgressHUD();
        loadModel();
    }

    // The window's root screen and its tab screens leave the bar alone.
    if (nav && !shell::isRootScreenOrItsTab(*this)) nav->setNavigationBarHidden(!showNavigationBar, true);

    startKeyboardTracking();
}

void OstraViewControllerBase::startKeyboardTracking() {
    auto self = sharedAs<OstraViewControllerBase>();
    auto hub = OstraNotificationCenter::sharedInstance();
    // Registrations go to two centres, and stopObserving has to clear both. Showing and frame
    // changes share one handler, so a single rise of the keyboard can call keyboardHeightChanged
    // twice.
    hub->addListener(self, core::UIKeyboardWillShowNotification, &OstraViewControllerBase::keyboardWillAppear);
    hub->addListener(self, core::UIKeyboardWillHideNotification, &OstraViewControllerBase::keyboardWillDisappear);
    if (core::Device::compareSystemVersion("5.0") >= 0)
        core::NotificationCenter::defaultCenter()->addObserver(self, &OstraViewControllerBase::keyboardWillAppear,
                                                               core::UIKeyboardWillChangeFrameNotification);
}

void OstraViewControllerBase::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (auto nav = std::dynamic_pointer_cast<RLNavigationController>(navigationController())) nav->finishTransiting();
    shell::recordScreen(screenClassName(), shell::ScreenEvent::Appeared, pageReport());
}

void OstraViewControllerBase::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The keyboard listeners are still registered here and go only in viewDidDisappear, so the
    // screen can still hear of the hiding this causes. The check keeps view() from being asked of
    // a screen that has none loaded.
    if (isViewLoaded()) view()->endEditing(true);
}

void OstraViewControllerBase::stopObserving() {
    // This drops the subclass's own registrations under this address too. Observers added once in
    // viewDidLoad would be gone after the first disappearance; add them at each appearance
    // instead.
    core::NotificationCenter::defaultCenter()->removeObserver(this);
    OstraNotificationCenter::sharedInstance()->removeListener(static_cast<const void*>(this));
}

void OstraViewControllerBase::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    navigationItem()->setHidesBackButton(false);
    stopObserving();
    // The overlays must go here, because the requests cleared below end without a callback that
    // could hide them.
    hideWVProgressHUD();
    // Requests end with the screen's visibility: nobody hears of them again.
    if (accessor_) accessor_->clearAllRequests();
    shell::recordScreen(screenClassName(), shell::ScreenEvent::Disappeared, pageReport());
}

void OstraViewControllerBase::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
    // The cache is shared, so a warning to one screen empties it for all of them.
    XJImageCache::sharedImageCache()->clearMemory();
}

void OstraViewControllerBase::keyboardWillAppear(const core::Notification& notification) {
    const auto& info = notification.userInfo;
    ui::Rect frame;
    // The end frame is read because it holds the size after the animation. An end height of 216
    // with a duration of 0.25 arrives as keyboardHeightChanged(216, 0.25); a missing or
    // non-numeric duration counts as 0.
    if (const Json* end = info.value(core::UIKeyboardFrameEndUserInfoKey)) frame = ui::Keyboard::rectFromJson(*end);
    double duration = 0;
    if (const Json* d = info.value(core::UIKeyboardAnimationDurationUserInfoKey); d && d->is_number())
        duration = d->get<double>();
    keyboardHeightChanged(frame.height(), duration);
}

void OstraViewControllerBase::keyboardWillDisappear(const core::Notification& notification) {
    double duration = 0;
    if (const Json* d = notification.userInfo.value(core::UIKeyboardAnimationDurationUserInfoKey); d && d->is_number())
        duration = d->get<double>();
    // The height is 0 whatever frame the notification carries; only the duration is taken from it.
    keyboardHeightChanged(0, duration);
}
