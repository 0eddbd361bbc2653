/*
 * Gives the newer screens their common life: setup, messages, a dimming cover, bar buttons,
 * keyboard handling and usage records. viewDidLoad picks the device strategy and then queues one
 * task that runs configUI, updateUI and loadData in that order, so these hooks run after the
 * loading call has returned. Appearing sets the navigation bar and renews the keyboard
 * registration, which disappearing takes away. Until a strategy exists, questions about the bar
 * and the orientation are answered from the device idiom. Tap handlers hold the screen weakly,
 * while the queued setup task holds it strongly.
 */
#include "app/shell/RLViewController.h"

#include <atomic>
#include <cstdint>

#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewControllerDeviceStrategy.h"
#include "app/shell/ScreenOpening.h"
#include "app/shell/ShellSupport.h"
#include "app/widgets/OstraViewFactory.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

// ---- Making ----

RLViewController::RLViewController() {
    // Shared by all screens of the process; the atomic step gives each one its own number, from
    // which coverViewTag derives its tag.
    static std::atomic<int> nextSerial{0};
    serial_ = nextSerial.fetch_add(1);
    // Scenes are laid out below the bar, also under a translucent one.
    edgesForExtendedLayout = ui::RectEdgeNone;
}

RLViewController::~RLViewController() {
    // Uses the raw pointer, because an object being destroyed can no longer hand out a shared
    // pointer to itself.
    core::NotificationCenter::defaultCenter()->removeObserver(this);
    if (dismissGR) {
        // The view may outlive the screen if something else holds it, so the recognizer is cut off
        // from its delegate and taken off the view.
        dismissGR->delegate.reset();
        if (auto v = dismissGR->view()) v->removeGestureRecognizer(dismissGR);
    }
}

std::shared_ptr<RLViewController> RLViewController::createScene(const std::string& storyboardName,
                                                                const std::string& className) {
    RL_ASSERT_MAIN_THREAD();
    auto storyboard = ui::Storyboard::storyboardWithName(storyboardName);
    if (!storyboard) return nullptr;
    auto scene = storyboard->instantiateViewControllerWithIdentifier(className);
    auto screen = std::dynamic_pointer_cast<RLViewController>(scene);
    // Only a scene of the wrong class is logged. A missing storyboard or a scene that was not made
    // gives nullptr without a message, so callers must test the result.
    if (scene && !screen) core::logWarning("shell", "scene " + className + " of " + storyboardName + " is not a newer screen");
    return screen;
}

// ---- Hooks ----

void RLViewController::configUI() {
    // A subclass that overrides this without calling the base leaves out the strategy's part of
    // the setup.
    if (deviceStrategy) deviceStrategy->configUI();
}

void RLViewController::updateUI() { hideLoadingIndicator(); }

void RLViewController::loadData() {
    if (shouldShowLoadingIndicator()) showLoadingIndicator();
}

void RLViewController::updateUIWithError(const core::Error* error, const std::string& message) {
    hideLoadingIndicator();
    showError(error, message);
}

void RLViewController::onBack() { shell::leaveScreen(sharedAs<ui::ViewController>()); }

// ---- Messages ----

std::shared_ptr<RLActivityIndicatorView> RLViewController::showLoadingIndicator() {
    return RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow)->displayInView(view());
}

void RLViewController::hideLoadingIndicator() { RLActivityIndicatorView::remove(); }

void RLViewController::showAlertTitle(const std::string& title, const std::string& message) {
    RLAlertView::showWithTitle(title, message, core::localized("GOT_IT"), {}, nullptr, nullptr);
}

// The given message wins over the error. An empty message with an error shows the
// ERROR_NETWORK_FAIL text; an empty message without an error gives an empty text, which
// showToastWithMessage drops.
void RLViewController::showError(const core::Error* error, const std::string& message) {
    // An error's own text (the transport's, the parser's) is for logs; the
    // user reads the localised network text.
    std::string text = !message.empty() ? message : (error ? core::localized("ERROR_NETWORK_FAIL") : std::string());
    showToastWithMessage(text);
}

void RLViewController::showToastWithMessage(const std::string& message) {
    RL_ASSERT_MAIN_THREAD();
    if (message.empty()) return;
    ui::Toast::show(message, ui::ToastPosition::Center /* the toast's default */, kToastMilliseconds);
}

void RLViewController::showAlertWithError(const core::Error* error, const std::string& message) {
    (void)error;
    showAlertTitle(core::localized(kErrorAlertTitle), message, core::localized(kErrorAlertButton), std::nullopt);
}

// Makes a platform alert with this screen as its delegate, unlike the two-argument form, which
// goes through RLAlertView. The alert is returned so that a caller can recognise it when the
// delegate is called.
std::shared_ptr<ui::AlertView> RLViewController::showAlertTitle(const std::string& title, const std::string& message,
                                                                const std::string& cancelTitle,
                                                                const std::optional<std::string>& otherTitle) {
    std::vector<std::string> others;
    if (otherTitle) others.push_back(*otherTitle);
    auto alert = ui::AlertView::create(title, message, sharedAs<RLViewController>(), cancelTitle, others);
    alert->show();
    return alert;
}

// Serial 5 gives 13005, and so does serial 13005: a tag repeats only for screens created a
// multiple of 13000 apart.
int RLViewController::coverViewTag() const {
    // Every screen its own tag in 13000...25999. A serial number rather than
    // the address: two live screens' addresses can meet modulo 13000.
    return kCoverTagBase + serial_ % kCoverTagBase;
}

void RLViewController::showCoverView(bool dismissOnTap, int index) {
    RL_ASSERT_MAIN_THREAD();
    auto nav = navigationController();
    // With a visible navigation bar the cover goes into the navigation controller's view, so that
    // it dims the bar as well as the screen.
    bool overBar = nav && !nav->isNavigationBarHidden();
    auto host = overBar ? nav->view() : view();
    auto cover = ui::View::create(host->bounds());
    cover->setBackgroundColor(gfx::Color::black());
    cover->setAlpha(0);
    cover->tag = coverViewTag();
    // Only -1 means on top. Any other negative index is raised to 0, the very back, before the
    // cast to an unsigned type.
    if (index == -1)
        host->addSubview(cover);
    else
        host->insertSubview(cover, static_cast<size_t>(std::max(0, index)));
    // The tap does not remove the cover itself; it calls onDismissCoverView, which decides what
    // closes.
    if (dismissOnTap) {
        std::weak_ptr<RLViewController> weak = sharedAs<RLViewController>();
        cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->onDismissCoverView();
        }));
    }
    // One cover is tracked at a time, so hideCoverView has to come before the next showCoverView.
    coverView_ = cover;
    ui::View::animate(0.25, [cover] { cover->setAlpha(0.4); });
}

void RLViewController::hideCoverView() {
    RL_ASSERT_MAIN_THREAD();
    // The cover is kept, not looked up again: the bar may have been shown or
    // hidden since, which would send the search to the other view.
    auto cover = std::move(coverView_);
    // The move has already emptied the member, so a second call during the fade ends here, and a
    // new cover can be shown without the old fade touching it.
    if (!cover) return;
    ui::View::animate(
        0.25, [cover] { cover->setAlpha(0); }, [cover](bool) { cover->removeFromSuperview(); });
}

// ---- Navigation ----

void RLViewController::configUINavBack() {
    auto button = OstraViewFactory::backButton();
    button->addTarget(sharedAs<RLViewController>(), &RLViewController::onBack, ui::ControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void RLViewController::configUINavHome() {
    auto button = OstraViewFactory::homeButton();
    button->addTarget(sharedAs<RLViewController>(), &RLViewController::onHome, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

// Fills the same right-hand slot as configUINavHome, so whichever of the two is called last is the
// one seen.
void RLViewController::configUINavDone() {
    auto button = OstraViewFactory::okButton();
    button->addTarget(sharedAs<RLViewController>(), &RLViewController::onDone, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

std::shared_ptr<ui::ViewController> RLViewController::nextViewController() const {
    auto nav = navigationController();
    if (!nav) return nullptr;
    const auto& stack = nav->viewControllers();
    // Writing i + 1 < size() rather than i < size() - 1 avoids unsigned wrap-around on an empty
    // stack. In a stack A, B, C the next of A is B, and C, being on top, gets nullptr.
    for (size_t i = 0; i + 1 < stack.size(); ++i)
        if (stack[i].get() == this) return stack[i + 1];
    return nullptr;
}

std::shared_ptr<ui::ViewController> RLViewController::backViewController() const {
    auto nav = navigationController();
    if (!nav) return nullptr;
    const auto& stack = nav->viewControllers();
    // Starts at 1 because the bottom screen has nothing beneath it. A screen embedded in another
    // one is not in the stack itself and gets nullptr too.
    for (size_t i = 1; i < stack.size(); ++i)
        if (stack[i].get() == this) return stack[i - 1];
    return nullptr;
}

// Titles need not be unique; the first child in the list wins.
std::shared_ptr<ui::ViewController> RLViewController::childViewControllerWithTitle(const std::string& title) const {
    for (const auto& child : childViewControllers())
        if (child->title() == title) return child;
    return nullptr;
}

// The first child whose title begins with the prefix wins, and an empty prefix matches the first
// child whatever its title.
std::shared_ptr<ui::ViewController> RLViewController::childViewControllerWithTitlePrefix(
    const std::string& prefix) const {
    for (const auto& child : childViewControllers())
        if (child->title().rfind(prefix, 0) == 0) return child;
    return nullptr;
}

bool RLViewController::prefersNavigationBarHidden() {
    // Can be asked before viewDidLoad has set the strategy; the bar is then hidden on the tablet
    // and shown on the phone.
    if (!deviceStrategy) return ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    return deviceStrategy->prefersNavigationBarHidden();
}

unsigned RLViewController::supportedInterfaceOrientations() const {
    if (!deviceStrategy)
        return ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? ui::InterfaceOrientationMaskLandscape
                                                                       : ui::InterfaceOrientationMaskPortrait;
    return deviceStrategy->supportedInterfaceOrientations();
}

void RLViewController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) {
    ui::ViewController::prepareForSegue(segue, sender);
    // The base class goes first and the strategy adds its part. A subclass that overrides this
    // must call it, or the strategy does not hear of the segue.
    if (deviceStrategy) deviceStrategy->prepareForSegue(segue, sender);
}

// ---- Keyboard ----

void RLViewController::registerKeyboard() {
    RL_ASSERT_MAIN_THREAD();
    registerKeyboardNotifications();
    registerKeyboardDismissGR();
}

void RLViewController::deregisterKeyboard() {
    unregisterKeyboardNotifications();
    unregisterKeyboardDismissGR();
}

void RLViewController::reRegisterKeyboard() {
    // The recognizer doubles as the memory that this screen asked for keyboard handling:
    // deregistering takes it off the view but keeps the object. A screen that called only
    // registerKeyboardNotifications is therefore not registered again on appearing.
    if (dismissGR) registerKeyboard();
}

void RLViewController::registerKeyboardNotifications() {
    if (keyboardObserved_) return;  // one registration per name, however often asked
    keyboardObserved_ = true;
    auto center = core::NotificationCenter::defaultCenter();
    auto self = sharedAs<RLViewController>();
    // Will-show goes straight to the hook. The other two pass through the underscore methods,
    // which first set the dismiss recognizer.
    center->addObserver(self, &RLViewController::keyboardWillShow, core::UIKeyboardWillShowNotification);
    center->addObserver(self, &RLViewController::_keyboardDidShow, core::UIKeyboardDidShowNotification);
    center->addObserver(self, &RLViewController::_keyboardWillHide, core::UIKeyboardWillHideNotification);
}

void RLViewController::unregisterKeyboardNotifications() {
    // Must be cleared, or the next registration would return early and the screen would stay deaf
    // to the keyboard.
    keyboardObserved_ = false;
    auto center = core::NotificationCenter::defaultCenter();
    // Removed name by name, so that notifications a subclass observes for itself stay registered.
    center->removeObserver(this, core::UIKeyboardWillShowNotification);
    center->removeObserver(this, core::UIKeyboardDidShowNotification);
    center->removeObserver(this, core::UIKeyboardWillHideNotification);
}

namespace {

// Whether the keyboard is up for a field of `root`: a tap beside that field
// ends its writing. A keyboard raised by a sheet's or popover's field over
// the screen is not the screen's to end, and a did-show that comes after
// the keyboard went down again finds it down.
bool keyboardUpForFieldIn(const std::shared_ptr<ui::View>& root) {
    if (!root || !ui::Keyboard::shared().isVisible()) return false;
    auto field = std::dynamic_pointer_cast<ui::View>(ui::Responder::currentFirstResponder());
    return field && field->isDescendantOfView(root);
}

}  // namespace

void RLViewController::_keyboardDidShow(const core::Notification& notification) {
    // Set before the hook runs, so a subclass's keyboardDidShow can still change it.
    if (dismissGR) dismissGR->enabled = keyboardUpForFieldIn(view());
    keyboardDidShow(notification);
}

void RLViewController::_keyboardWillHide(const core::Notification& notification) {
    // Switched off as soon as hiding begins, so that a tap during the slide does not ask for a
    // second dismissal.
    if (dismissGR) dismissGR->enabled = false;
    keyboardWillHide(notification);
}

void RLViewController::registerKeyboardDismissGR() {
    if (!dismissGR) {
        std::weak_ptr<RLViewController> weak = sharedAs<RLViewController>();
        dismissGR = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) self->dismissKeyboard();
        });
        // The delegate is needed so that gestureRecognizerShouldReceiveTouch can let
        // shouldDismissKeyboard refuse a touch.
        dismissGR->delegate = weakAs<RLViewController>();
        dismissGR->enabled = false;
    }
    // Taps on the view's buttons and fields still reach them.
    dismissGR->cancelsTouchesInView = false;
    // Back on screen: the keyboard may have gone (or come) while the screen
    // was away and did not hear it.
    dismissGR->enabled = keyboardUpForFieldIn(view());
    // Attached only when it is not on this view already, so repeated registration is harmless and
    // a newly loaded view gets it as well.
    if (dismissGR->view() != view()) view()->addGestureRecognizer(dismissGR);
}

void RLViewController::unregisterKeyboardDismissGR() {
    if (dismissGR && dismissGR->view()) dismissGR->view()->removeGestureRecognizer(dismissGR);
}

bool RLViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) {
    // Only the screen's own dismiss recognizer is filtered; other recognizers that use this screen
    // as delegate receive every touch.
    if (dismissGR && &recognizer == dismissGR.get()) return shouldDismissKeyboard(touch);
    return true;
}

// ---- Analytics ----

void RLViewController::trackEvent(const std::string& event, const std::string& label, const Json& info) {
    outside::Analytics::event(event, label, info);
}

void RLViewController::setGlobalKV(const std::string& key, const std::string& value) {
    outside::Analytics::setGlobalValue(key, value);
}

// ---- Platform steps ----

void RLViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Chosen before the task is queued, because configUI relies on it.
    deviceStrategy =
        RLViewControllerDeviceStrategyFactory::deviceStrategyWithViewController(sharedAs<RLViewController>());
    indicatorStyle = 0;
    // A view that is loaded again goes through the whole setup again, so the flag falls back until
    // the new task runs.
    started_ = false;
    // After this turn of the loop, once per loaded view; the task keeps the
    // screen alive until it has run.
    auto self = sharedAs<RLViewController>();
    core::dispatchMain([self] {
        self->started_ = true;
        self->configUI();
        // updateUI takes the loading indicator down and loadData puts it up. In the opposite order
        // the indicator would vanish as soon as it was shown.
        self->updateUI();
        self->loadData();
    });
}

void RLViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The root screen's tabs leave the bar to the root screen.
    if (auto nav = navigationController(); nav && !shell::isRootScreenOrItsTab(*this))
        nav->setNavigationBarHidden(prefersNavigationBarHidden(), animated);
    reRegisterKeyboard();
}

void RLViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Only an RLNavigationController has this step; under any other navigation controller, or
    // none, the cast gives null and it is skipped.
    if (auto nav = std::dynamic_pointer_cast<RLNavigationController>(navigationController())) nav->finishTransiting();
    shell::recordScreen(shell::classNameOf(*this), shell::ScreenEvent::Appeared, shell::PageReport::Report);
}

void RLViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // A screen out of sight must not react to a keyboard raised by another; viewWillAppear
    // registers it again.
    deregisterKeyboard();
}

void RLViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    shell::recordScreen(shell::classNameOf(*this), shell::ScreenEvent::Disappeared, shell::PageReport::Report);
}

void RLViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) {
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Touches stay off until didRotateFromInterfaceOrientation turns them on. A subclass that
    // overrides that method must call the base, or the view remains dead to touch after a
    // rotation.
    view()->userInteractionEnabled = false;
}

void RLViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
    ui::ViewController::didRotateFromInterfaceOrientation(from);
    view()->userInteractionEnabled = true;
}

void RLViewController::didReceiveMemoryWarning() {
    ui::ViewController::didReceiveMemoryWarning();
    // Both caches are shared, so a warning to one screen also drops images that other screens had
    // cached.
    XJImageCache::sharedImageCache()->clearMemory();
    ZQNetworking::clearCachedImages();
}
