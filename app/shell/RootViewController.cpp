/*
 * Hosts five tab screens in one container above a custom tab bar and routes the user to trips,
 * sign-in and notifications from there. The screens are kept in a list indexed by tab, and one of
 * them is current: shouldSelectIndex decides whether a tab may open, setSelectedIndex prepares its
 * screen, and switchToController swaps the views and mirrors the navigation item. The trip editor
 * is held in the same list but is presented in a stack of its own by showCurrentTrip.
 * Notifications are fetched by id and then opened according to their type. The bar must have its
 * delegate, and the list must be filled, before the first tab is selected, which viewDidLoad sees
 * to.
 */
#include "app/shell/RootViewController.h"

#include <algorithm>

#include "app/model/OstraModel.h"
#include "app/model/OstraResumeOffer.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/net/OstraServicesHooks.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/OstraUserFeedScreen.h"
#include "app/shell/RLNavigationBar.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPlaceholderViewController.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/RLUpdateIndicatorService.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/shell/ShellSupport.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kLoginScreen = "OstraUserLoginController";
constexpr const char* kRootUserScreen = "RLUserViewController";
constexpr const char* kInboxScreen = "RLUnreadNotificationViewController";
constexpr const char* kRootUserFeedScreen = "OstraUserFeedViewController";
// These positions must agree with the order in tabClassNames and kTabTitleKeys, and with the
// literal 0, 1 and 4 in shouldSelectIndex and updateNavigationBar. Moving a tab means changing all
// of them together.
constexpr int kDestinationTab = 1;
constexpr int kTripTab = 2;
constexpr double kBadgeHeight = 17;

// The localized titles of the tabs (placeholders and their accessibility).
constexpr const char* kTabTitleKeys[] = {"TAB_FEATURED", "TAB_DESTINATIONS", "TAB_TRIP", "TAB_ME", "TAB_DEALS"};

// The newer screens' loadData, the older ones' loadModel.
void reload(const std::shared_ptr<ui::ViewController>& screen) {
    // The newer type is tried first. A null screen, or one of neither type, fails both casts and
    // is left alone, so callers can pass the result of tabScreen unchecked.
    if (auto newer = std::dynamic_pointer_cast<RLViewController>(screen))
        newer->loadData();
    else if (auto older = std::dynamic_pointer_cast<OstraViewControllerBase>(screen))
        older->loadModel();
}

// Starts hidden; showBadgetWithCount reveals it together with its background. The flexible top
// margin keeps it at the bottom edge when the view grows taller than the nib's size.
std::shared_ptr<ui::Label> badgeLabel(const ui::Rect& frame) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::boldSystemFontOfSize(11));
    label->textColor = ui::Color::white();
    label->textAlignment = gfx::TextAlignment::Center;
    label->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    label->setHidden(true);
    return label;
}

std::shared_ptr<ui::View> badgeBackground(const ui::Rect& frame) {
    auto view = ui::View::create(frame);
    view->setBackgroundColor(gfx::RGB(232, 66, 56));
    // Half the badge height gives a radius of 8.5, so the 17 by 17 badge is a full circle and the
    // 30 by 17 one a pill.
    view->layer()->cornerRadius = kBadgeHeight / 2;
    view->layer()->borderWidth = 1;
    view->layer()->borderColor = ui::Color::white();
    view->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    // The badge lies over a tab button, so it must let touches through to the bar.
    view->userInteractionEnabled = false;
    view->setHidden(true);
    return view;
}

// The first-run overlay: a dimmed screen, a bubble (tag 100) pointing at the
// centre tab with its text, and the button that opens the trip editor.
std::shared_ptr<ui::View> makeTutorialOverlay(const std::shared_ptr<RootViewController>& owner) {
    ui::Rect screen = ui::Screen::mainScreen().bounds();
    auto overlay = ui::View::create(screen);
    overlay->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    // The bubble is 140 high and starts 150 above the bar, which leaves a gap of 10 between its
    // lower edge and the bar. The text takes 16 to 76 below the bubble's top and the button 80 to
    // 114, so both stay inside it.
    double bubbleTop = screen.height() - OstraCustomTabbar::kHeight - 150;
    auto bubble = ui::ImageView::withImage(ui::imageNamed("root_tutorial_bubble"));
    // createTutorialView finds the bubble by this tag; the two values must match.
    bubble->tag = 100;
    bubble->setFrame(ui::Rect(30, bubbleTop, screen.width() - 60, 140));
    bubble->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
    overlay->addSubview(bubble);
    auto text = ui::Label::create(ui::Rect(50, bubbleTop + 16, screen.width() - 100, 60));
    text->setFont(gfx::Font::systemFontOfSize(16));
    text->textColor = gfx::RGB(70, 70, 70);
    text->textAlignment = gfx::TextAlignment::Center;
    text->numberOfLines = 0;
    text->setText(core::localized("ROOT_TUTORIAL_TEXT"));
    overlay->addSubview(text);
    auto button = ui::Button::create(ui::Rect(screen.width() / 2 - 60, bubbleTop + 80, 120, 34));
    button->setBackgroundColor(gfx::RGB(74, 189, 204));
    button->layer()->cornerRadius = 17;
    button->setTitle(core::localized("ROOT_TUTORIAL_START"));
    button->setTitleColor(ui::Color::white());
    button->accessibilityLabel = core::localized("ROOT_TUTORIAL_START");
    button->addTarget(owner, &RootViewController::onTutorialConfirm, ui::ControlEventTouchUpInside);
    overlay->addSubview(button);
    return overlay;
}

}  // namespace

// The position of a name is its tab index. The list is built once and used by
// createViewControllers, which pairs each name with the title key at the same position.
const std::vector<std::string>& RootViewController::tabClassNames() {
    static const std::vector<std::string> names = {"RLFeaturedViewController", "RLDestinationViewController",
                                                   "RLPhoneTripEditViewController", kRootUserScreen,
                                                   "RLFeedVacationViewController"};
    return names;
}

std::shared_ptr<RootViewController> RootViewController::initWithDefaultView() {
    return initWithNibName<RootViewController>(kNibName);
}

// Builds the view in code for a 320 by 548 layout and leaves the resizing masks to fit it to the
// real screen. The outlets are filled when the owner is a RootViewController; the view itself is
// returned either way. The tutorial overlay is made here but not added to the view, as
// displayTutorialView picks its host later.
void RootViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        double width = 320, height = 548;
        auto view = ui::View::create(ui::Rect(0, 0, width, height));
        auto bar = OstraCustomTabbar::create(
            ui::Rect(0, height - OstraCustomTabbar::kHeight, width, OstraCustomTabbar::kHeight));
        bar->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleWidth;
        view->addSubview(bar);
        // Over the "me" button (the fifth place).
        double badgeY = height - OstraCustomTabbar::kHeight + 3;
        auto wide = badgeBackground(ui::Rect(284, badgeY, 30, kBadgeHeight));
        auto wideText = badgeLabel(ui::Rect(284, badgeY, 30, kBadgeHeight));
        auto small = badgeBackground(ui::Rect(291, badgeY, kBadgeHeight, kBadgeHeight));
        auto smallText = badgeLabel(ui::Rect(291, badgeY, kBadgeHeight, kBadgeHeight));
        // Over the destinations button.
        // In the interface's language, as the tab pictures are.
        auto mark = ui::ImageView::withImage(
            ui::imageNamed(OstraModel::sharedInstance()->chinese ? "root_tabbar_new" : "root_tabbar_new_en"));
        // Counting the 320 points as five places of 64, the second place runs from 64 to 128 and
        // the mark covers 100 to 124, towards its right side.
        mark->setFrame(ui::Rect(64 + 36, badgeY, 24, 12));
        mark->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin;
        mark->userInteractionEnabled = false;
        mark->accessibilityLabel = core::localized("TAB_NEW");
        mark->setHidden(true);
        // The order matters: each count text is added after its background, so that with equal
        // zPosition it is drawn on top of it.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>{wide, wideText, small, smallText, mark})
            view->addSubview(v);
        if (auto screen = nibOwner<RootViewController>(owner)) {
            screen->bar = bar;
            screen->badget = wide;
            screen->badgetCount = wideText;
            screen->badget2 = small;
            screen->badgetCount2 = smallText;
            screen->destinationUpdateImageView = mark;
            screen->tutorialView = makeTutorialOverlay(screen);
        }
        return {ui::Value(view)};
    });
}

// Answers null for an index outside the list, which includes every index before
// createViewControllers has run.
std::shared_ptr<ui::ViewController> RootViewController::tabScreen(int index) const {
    if (index < 0 || index >= static_cast<int>(controllers.size())) return nullptr;
    return controllers[static_cast<size_t>(index)];
}

// ---- Loading ----

void RootViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    configViewBar();
    // The view can load more than once while the tab screens live on, so they are made just the
    // first time. On a later load a current screen already exists and is put back instead of
    // starting at the first tab.
    if (controllers.empty()) createViewControllers();
    if (currentController)
        restoreLastViewController();
    else
        setInitialViewController();
    checkDestinationUpdate();
}

void RootViewController::configViewBar() {
    if (!bar) return;
    bar->setDelegate(sharedAs<RootViewController>());
    // Tab contents are swapped in and out of the same view, so these are raised above the default
    // level of 0 to stay visible over them.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{badget, badget2, destinationUpdateImageView})
        if (v) v->layer()->zPosition = 5;
}

// Fills the list with exactly one entry per tab, so that list positions stay equal to tab indexes.
// A class that is not registered, or that yields no screen, gets a placeholder under the tab's
// title rather than a gap.
void RootViewController::createViewControllers() {
    auto self = sharedAs<RootViewController>();
    controllers.clear();
    const auto& names = tabClassNames();
    for (int i = 0; i < kTabCount; ++i) {
        const std::string& name = names[static_cast<size_t>(i)];
        std::shared_ptr<ui::ViewController> screen;
        if (ui::ClassRegistry::shared().isRegistered(name)) screen = shell::makeScreen(name);
        if (!screen) screen = RLPlaceholderViewController::forClass(name, core::localized(kTabTitleKeys[i]));
        controllers.push_back(screen);
        // The trip editor becomes the root of a separate navigation stack in showCurrentTrip, so
        // it must not also be a child of this controller.
        if (i == kTripTab) continue;
        addChildViewController(screen);
        screen->didMoveToParentViewController(self);
    }
}

// Puts the current screen into a freshly loaded view. The index is read first, because the reset
// loses the screen it is derived from. The reset is needed because switchToController returns
// early for the screen that is already current, and the new view would stay empty.
void RootViewController::restoreLastViewController() {
    int index = indexOfController(shell::classNameOf(currentController));
    currentController.reset();
    if (bar && index != kNotFound) (void)bar->setSelectedIndex(index, true);
}

void RootViewController::setInitialViewController() {
    if (bar) (void)bar->setSelectedIndex(0, true);
}

void RootViewController::viewWillAppear(bool animated) {
    if (bar) bar->changeTabimage();
    if (currentController) updateNavigationBar(animated);
    if (auto nav = navigationController()) {
        nav->navigationBar()->barStyle = ui::BarStyle::Black;
        nav->navigationBar()->rebuild();
    }
    // The light status bar style is asked for from system version 7.0 on.
    if (core::Device::compareSystemVersion("7.0") >= 0)
        ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::LightContent, false);
    OstraViewControllerBase::viewWillAppear(animated);
}

void RootViewController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    // This runs at each appearance, not just the first, so whether the overlay shows again is left
    // to the tutorial manager's answer in displayTutorial.
    loadViewControllers();
    // After the launch has finished (the first-run tutorial, if any, is up by then).
    std::weak_ptr<RootViewController> weak = sharedAs<RootViewController>();
    core::dispatchMain([weak] {
        if (auto self = weak.lock()) self->startTutorial();
    });
}

// ---- Tabs ----

bool RootViewController::shouldSelectIndex(int index) {
    RL_ASSERT_MAIN_THREAD();
    if (index == 0 || index == 1 || index == 4) return true;
    if (OstraModel::hasSignedInUser()) return true;
    auto login = shell::makeScreen(kLoginScreen);
    if (!login) return false;
    std::weak_ptr<RootViewController> weak = sharedAs<RootViewController>();
    // The block is handed over before the screen is presented and reloads the first tab, whose
    // content was loaded for nobody. It holds this controller weakly, so a waiting sign-in screen
    // does not keep it alive.
    std::function<void()> onLogin = [weak] {
        if (auto self = weak.lock()) reload(self->tabScreen(0));
    };
    core::logIfFailed(ui::setValueForKey(login, "loginOnRootBlock", ui::Value(onLogin)), "RootViewController",
                      "handing the sign-in screen its login-on-root block");
    presentViewController(login, true);
    return false;
}

void RootViewController::setSelectedIndex(int index) {
    RL_ASSERT_MAIN_THREAD();
    if (index < 0 || index >= kTabCount) return;
    if (index == kDestinationTab) {
        // The mark's visibility is the record that something new is waiting, so it has to be read
        // before hideDestinationUpdate clears it. Opening the tab with the mark showing reloads
        // the list and records the update as seen; without the mark neither happens.
        if (isShowingDestinationUpdate()) {
            reload(tabScreen(kDestinationTab));
            RLUpdateIndicatorService::setIndicatorForDestination();
        }
        hideDestinationUpdate();
    }
    sIndex = index;
    auto screen = tabScreen(index);
    if (!screen) return;
    // Choosing the tab that is already on screen changes no views; the screen is just told that it
    // was shown.
    if (screen == currentController && screen->isViewLoaded() && screen->view()->superview()) {
        shell::tellViewDidShown(screen);
        return;
    }
    if (shell::classNameOf(screen) == kRootUserScreen) {
        auto model = OstraModel::existingInstance();
        auto me = model ? model->currentUserInfo() : nullptr;
        auto shown = ui::ClassRegistry::shared().valueForKey(screen, "userInfo");
        auto shownUser = shown ? shown->object<OstraUserInfo>() : nullptr;
        // Objects are compared, not user ids, so a new object for the same user is handed over
        // too, and a sign-out hands over null. This comes before the switch so that the profile
        // has its user by the time its view is placed.
        if (shownUser != me)
            core::logIfFailed(ui::setValueForKey(screen, "userInfo", ui::Value(me)), "RootViewController",
                              "handing the profile the signed-in user");
    }
    switchToController(screen);
}

// Swaps the tab content. currentController changes before anything else because
// updateNavigationBar reads it, and because childNavigationItemDidChange accepts changes from the
// current screen alone, including those made while the new view loads.
void RootViewController::switchToController(const std::shared_ptr<ui::ViewController>& controller) {
    RL_ASSERT_MAIN_THREAD();
    if (!controller || controller == currentController) return;
    auto previous = currentController;
    currentController = controller;
    updateNavigationBar(false);
    auto content = controller->view();
    content->setFrame(contentFrame());
    content->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    // A transition needs the old view in place. At the first selection, or after the view was
    // loaded anew, there is none, and the content is inserted directly, below the bar so that the
    // bar stays visible and can be tapped.
    if (previous && previous->isViewLoaded() && previous->view()->superview()) {
        unsigned options = ui::AnimationOptionBeginFromCurrentState;
        if (core::Device::compareSystemVersion("7.0") >= 0) options |= ui::AnimationOptionTransitionCrossDissolve;
        transitionFromViewController(previous, controller, 0.1, options, nullptr);
    } else if (bar && bar->superview() == view()) {
        view()->insertSubviewBelow(content, bar);
    } else {
        view()->addSubview(content);
    }
    updateNavigationItem();
}

// The bounds less the bar's height at the bottom, or the whole bounds when there is no bar.
ui::Rect RootViewController::contentFrame() {
    ui::Rect b = view()->bounds();
    double barHeight = bar ? bar->frame().height() : 0;
    return ui::Rect(b.x(), b.y(), b.width(), b.height() - barHeight);
}

// A placeholder is also found under the name of the class it stands in for, so a lookup by tab
// class works whether or not that class is registered. The first match wins.
int RootViewController::indexOfController(const std::string& className) const {
    for (size_t i = 0; i < controllers.size(); ++i) {
        const auto& screen = controllers[i];
        auto placeholder = std::dynamic_pointer_cast<RLPlaceholderViewController>(screen);
        if (shell::classNameOf(screen) == className || (placeholder && placeholder->standsInFor() == className))
            return static_cast<int>(i);
    }
    return kNotFound;
}

void RootViewController::updateNavigationBar(bool animated) {
    auto nav = navigationController();
    if (!nav) return;
    int index = currentController ? indexOfController(shell::classNameOf(currentController)) : kNotFound;
    // Identity overrides the lookup by name, since several placeholders may share one class name.
    // The bar shows for tabs 0 and 4 and is hidden for 1, 2 and 3.
    if (auto it = std::find(controllers.begin(), controllers.end(), currentController); it != controllers.end())
        index = static_cast<int>(it - controllers.begin());
    nav->setNavigationBarHidden(!(index == 0 || index == 4), animated);
}

// The navigation controller displays this controller's item, not those of its children, so the
// current child's titles and buttons are copied across. The copy is not live;
// childNavigationItemDidChange repeats it.
void RootViewController::updateNavigationItem() {
    if (!currentController) return;
    auto from = currentController->navigationItem();
    auto to = navigationItem();
    to->setTitle(from->title());
    to->setTitleView(from->titleView());
    to->setLeftBarButtonItem(from->leftBarButtonItem());
    to->setRightBarButtonItem(from->rightBarButtonItem());
    to->backBarButtonItem = from->backBarButtonItem;
}

void RootViewController::childNavigationItemDidChange(const ui::ViewController& child) {
    // Changes made by a tab in the background are ignored here and picked up when
    // switchToController makes it current.
    if (currentController.get() == &child) updateNavigationItem();
}

// Opens the trip editor after a chain of checks: a signed-in user, no pending resume offer, no
// trip still syncing. After the offer is settled the whole method runs again from the top, because
// the user, the sync state or the current trip may have changed meanwhile.
void RootViewController::showCurrentTrip() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    if (!model->currentUserInfo()) {
        (void)model->showLoginPrompt();
        return;
    }
    // The server's unfinished trip is offered before a new one starts.
    std::weak_ptr<RootViewController> weak = sharedAs<RootViewController>();
    if (ostraTryAgainAfterResumeOffer([weak] {
            if (auto self = weak.lock()) self->showCurrentTrip();
        }))
        return;
    if (model->isSyncingCurrentTrip()) {
        auto name = core::UserDefaults::standardUserDefaults()->stringForKey(DEFAULTS_SYNC_TRIP_NAME).value_or("");
        auto alert = ui::AlertView::create(std::nullopt, core::format(core::localized("SYNC_TRIP_INPROGRESS"), name),
                                           nullptr, core::localized("GOT_IT"), {});
        alert->show();
        return;
    }
    auto trip = model->currentTripInfo();
    // Tracked before a missing trip is replaced below, so the label tells continuing a created
    // trip from adding one by the state the user found.
    trackEvent("Tab点击", trip && trip->hasCreated() ? "继续编辑" : "添加旅程", Json::object());
    if (!trip) {
        trip = std::make_shared<OstraTrip>();
        // The new trip is made the model's current one before the editor opens, so the next call
        // finds it and does not start another.
        model->setCurrentTripInfo(trip);
    }
    auto editor = tabScreen(kTripTab);
    if (!editor) return;
    if (!std::dynamic_pointer_cast<RLPlaceholderViewController>(editor))
        core::logIfFailed(ui::setValueForKey(editor, "trip", ui::Value(trip)), "RootViewController",
                          "handing the trip editor its trip");
    // The same editor screen is reused on every call, wrapped each time in a new stack.
    auto stack = RLNavigationController::create(editor, [] { return RLNavigationBar::create(); });
    stack->navigationBar()->translucent = false;
    presentViewController(stack, true);
}

// ---- Badge and mark ----

void RootViewController::showBadgetWithCount(int count) {
    RL_ASSERT_MAIN_THREAD();
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>{badget, badgetCount, badget2, badgetCount2}) {
        if (!v) continue;
        v->setHidden(true);
        // Back at level 0 the four views are drawn in the order they were added, which puts each
        // text above its background.
        v->layer()->zPosition = 0;
    }
    if (count <= 0 || !badget || !badget2) return;
    if (count < 10) {
        badget2->setHidden(false);
        badgetCount2->setHidden(false);
        badgetCount2->setText(core::format("%d", count));
        return;
    }
    badget->setHidden(false);
    badgetCount->setHidden(false);
    badgetCount->setText(count >= 100 ? std::string("...") : core::format("%d", count));
}

void RootViewController::showDestinationUpdate() {
    if (destinationUpdateImageView) destinationUpdateImageView->setHidden(false);
}

void RootViewController::hideDestinationUpdate() {
    if (destinationUpdateImageView) destinationUpdateImageView->setHidden(true);
}

// The answer is false when the mark's view is absent, so setSelectedIndex then skips its reload.
bool RootViewController::isShowingDestinationUpdate() const {
    return destinationUpdateImageView && !destinationUpdateImageView->isHidden();
}

void RootViewController::checkDestinationUpdate() {
    sIndex = 0;
    std::weak_ptr<RootViewController> weak = sharedAs<RootViewController>();
    RLUpdateIndicatorService::updateIndicatorForDestination([weak] {
        auto self = weak.lock();
        if (!self) return;
        // The answer may arrive after the user has moved on. If the destinations tab is the
        // selected one, it reloads at once and the update counts as seen; otherwise the mark waits
        // over the tab until setSelectedIndex opens it.
        if (self->sIndex == kDestinationTab) {
            reload(self->tabScreen(kDestinationTab));
            RLUpdateIndicatorService::setIndicatorForDestination();
        } else {
            self->showDestinationUpdate();
        }
    });
}

// ---- Notifications ----

void RootViewController::jumpToNotification(uint64_t notificationId) {
    RL_ASSERT_MAIN_THREAD();
    (void)showLoadingIndicator();
    // An id of 42 gives "accounts/notifications/42/", joined to the API base by a slash. The cast
    // matches the argument to %llu on platforms where uint64_t is a different type.
    auto path = core::format("accounts/notifications/%llu/", static_cast<unsigned long long>(notificationId));
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), path));
    // succeedCallback recognises the answer by this tag and ignores answers to other requests.
    request->tag = kNotificationTag;
    startAsyncRequest(request);
}

void RootViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                         std::shared_ptr<OstraResponse> response) {
    if (!request || request->tag != kNotificationTag) return;
    // Done before the answer is examined, so an unusable one does not leave the indicator on
    // screen.
    hideLoadingIndicator();
    const Json* dict = response ? response->responseDictionary() : nullptr;
    if (!dict || !dict->is_object()) {
        core::logWarning("RootViewController", "the notification's answer is not an object");
        return;
    }
    openNotification(*dict);
}

void RootViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error* error,
                                      std::shared_ptr<OstraResponse> response) {
    (void)request, (void)error, (void)response;
    hideLoadingIndicator();
}

void RootViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    (void)request;
    hideLoadingIndicator();
}

// Routes by type: 3 opens the inbox, 16 a private conversation, and other known types the screen
// the notification makes for itself. Types above the last known one are dropped. The
// switchToController with two arguments used here is a different overload from the tab switch
// above.
void RootViewController::openNotification(const Json& dict) {
    auto notification = OstraNotificationInfo::notificationFromDict(dict);
    if (notification->type > OstraNotificationInfo::kLastKnownType) return;
    if (notification->type == 3) {
        if (auto inbox = shell::makeScreen(kInboxScreen)) switchToController(inbox, true);
        return;
    }
    if (notification->type == 16) {
        auto model = OstraModel::existingInstance();
        auto visible = model ? model->visibleViewController() : nullptr;
        auto conversation = std::dynamic_pointer_cast<OstraUserFeedScreen>(visible);
        auto from = notification->fromUser;
        // When the conversation with this very sender is already visible, it is refreshed in place
        // and turned to the private messages, instead of a second copy being opened over it.
        if (conversation && shell::classNameOf(visible) == kRootUserFeedScreen && from && conversation->feedUser() &&
            conversation->feedUser()->userId == from->userId) {
            conversation->fetchNewMessage();
            conversation->setFeedUser(from);
            conversation->switchToPrivateMessage();
            return;
        }
        // Without a sender, or with id 0, there is no conversation to open.
        if (!from || from->userId == 0) return;
        auto feed = shell::makeScreen(kRootUserFeedScreen);
        if (!feed) return;
        core::logIfFailed(ui::setValueForKey(feed, "user", ui::Value(from)), "RootViewController",
                          "handing over the user");
        core::logIfFailed(ui::setValueForKey(feed, "privateMessageAsDefault", ui::Value(true)), "RootViewController",
                          "asking for the private messages");
        switchToController(feed, true);
        return;
    }
    auto screen = notification->presentViewControler();
    if (!screen) return;
    // The hook may be unset, and it is called once a screen has been made, so a notification that
    // opens nothing is not reported as read.
    if (const auto& read = OstraServicesHooks::shared().readNotification) read(notification);
    switchToController(screen, false);
}

// ---- The overlay tutorial ----

void RootViewController::startTutorial() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::existingInstance();
    if (model && model->rootNavigationController) {
        auto presented = model->rootNavigationController->presentedViewController();
        // The full-screen tutorial takes precedence; the overlay gets another chance at the next
        // viewDidAppear.
        if (presented && shell::classNameOf(presented) == "RLTutorialViewController") return;
    }
    displayTutorial();
}

void RootViewController::displayTutorial() {
    auto manager = RLTutorialManager::shared();
    auto self = sharedAs<RootViewController>();
    // The manager decides whether page 0 is due. It is told that a tutorial is playing before the
    // overlay goes up, and that the page was displayed after, so a refused page changes nothing.
    if (!tutorialView || !manager->shouldDisplayPage(0, self, false)) return;
    manager->setIsPlaying(true);
    createTutorialView();
    displayTutorialView();
    manager->pageDisplayed(0, self);
}

void RootViewController::createTutorialView() {
    auto bubble = std::dynamic_pointer_cast<ui::ImageView>(tutorialView->viewWithTag(100));
    // Makes the bubble stretchable with caps of 0 and 10, so it can fill a width that depends on
    // the screen. A bubble without an image is left as it is.
    if (bubble && bubble->image())
        bubble->setImage(std::make_shared<gfx::Image>(bubble->image()->stretchableWithCaps(0, 10)));
}

void RootViewController::displayTutorialView() {
    bool before7 = core::Device::compareSystemVersion("7.0") < 0;
    // From 7.0 on the overlay covers the whole screen and is hosted by the key window, which lets
    // it dim the navigation bar too. Before that, or without a key window, this controller's own
    // view hosts it, where level 10 keeps it above the marks at 5.
    tutorialView->setFrame(before7 ? view()->bounds() : ui::Screen::mainScreen().bounds());
    tutorialView->layer()->zPosition = 10;
    std::shared_ptr<ui::View> host = view();
    if (!before7)
        if (auto key = ui::Application::sharedApplication()->keyWindow()) host = key;
    auto overlay = tutorialView;
    // Its zPosition keeps it under what is drawn above it (the splash ad at
    // launch), for the eye and the finger alike.
    ui::Animation::transitionWithView(view(), 0.5, ui::AnimationOptionTransitionCrossDissolve,
                                      [host, overlay] { host->addSubview(overlay); });
}

// Takes the overlay off its host but keeps the object, so it can be shown again.
void RootViewController::removeTutorialView() {
    auto overlay = tutorialView;
    if (!overlay) return;
    ui::Animation::transitionWithView(view(), 0.5, ui::AnimationOptionTransitionCrossDissolve,
                                      [overlay] { overlay->removeFromSuperview(); });
}

void RootViewController::onTutorialConfirm() {
    // Goes through the bar, as a choice of the centre tab does. The overlay is removed whatever
    // the bar answers, so it cannot stay over a screen presented as a result.
    if (bar) (void)bar->setSelectedIndex(kTripTab, false);
    removeTutorialView();
}

// Lets go of the views from the nib. The tab screens and the current one are not dropped here,
// which is what allows viewDidLoad to restore them.
void RootViewController::unload_and_dealoc() {
    bar.reset();
    badget.reset();
    badgetCount.reset();
    badget2.reset();
    badgetCount2.reset();
    tutorialView.reset();
    destinationUpdateImageView.reset();
    OstraViewControllerBase::unload_and_dealoc();
}
