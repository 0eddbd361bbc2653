/*
 * Runs the tablet's root screen: a column of tab buttons, the area where the tabs' pages stand and
 * a panel that slides out from under the column for signing in. A touch on a tab passes through
 * the two should-select methods, which let the page change, run an action instead or open the
 * sign-in panel. While that panel is open, tabAwaitingSignIn_ holds the tab that asked for it, and
 * hideAuthView uses it up. Signing out, links and notifications change tabs through
 * selectTabLater, and nextSignOut_ tells didSignOut whether the user chose to leave.
 */
#include "app/pad/RLPadRootTabBarController.h"

#include <utility>

#include "app/category/UIButton+RoamlightLayout.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraResumeOffer.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/pad/PadLayout.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPushTargets.h"
#include "app/pad/RLPadTripCreateViewController.h"
#include "app/pad/RLPadTabBar.h"
#include "app/pad/RLPadUserPageViewController.h"
#include "app/shell/OstraServices.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLPushNotificationService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

struct RootTab {
    const char* label;  // what the runner and tests tap
    const char* titleKey;
    const char* image;
};

// The buttons are made and added in this order, and the tab constants have to match it: loadView
// picks the settings button out of the bar's items by kSettingsTab.
constexpr RootTab kRootTabs[] = {
    {"trips", "PAD_TAB_TRIPS", "tabbar_trips_button_image"},
    {"products", "PAD_TAB_PRODUCTS", "tabbar_products_button_image"},
    {"user", "PAD_TAB_USER", "tabbar_user_button_image"},
    {"local trip", "PAD_TAB_LOCAL_TRIP", RLPadRootTabBar::kEditImage},
    {"settings", "PAD_TAB_SETTINGS", "tabbar_settings_button_image"},
};

std::shared_ptr<RLPadTabbarButton> makeRootTabButton(const RootTab& tab, double y) {
    auto button = std::make_shared<RLPadTabbarButton>(
        ui::Rect(0, y, padlayout::kTabBarWidth, padlayout::kTabButtonHeight));
    // The label is fixed text and not the localised title, so a tap by label finds the button
    // whatever the language.
    button->accessibilityLabel = tab.label;
    button->setImage(ui::imageNamed(tab.image));
    button->setTitle(core::localized(tab.titleKey));
    button->setTitleColor(gfx::Color::fromBytes(190, 196, 204));
    button->setTitleColor(padlayout::kAccent, ui::ControlStateSelected);
    button->titleLabel()->setFont(gfx::Font::systemFontOfSize(13));
    // The picture over its title: side by side, a longer title ("Products")
    // ran to the bar's edge.
    RoamlightLayout::setVerticalAlignmentWithPadding(button, RLPadRootTabBar::kImageTitleGap);
    return button;
}

}  // namespace

void RLPadRootTabBarController::loadView() {
    RLPadTabBarController::loadView();
    auto root = view();
    const auto bounds = root->bounds();
    root->setBackgroundColor(padlayout::kPageBackground);

    // The tabs' pages start below the status bar: nothing of theirs (a grid
    // scrolled up) passes under the clock, which stands on the page's ground.
    const double top = padlayout::kStatusBarHeight;
    auto container = ui::View::create(ui::Rect(padlayout::kTabBarWidth, top, bounds.width() - padlayout::kTabBarWidth,
                                               bounds.height() - top));
    container->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    container->accessibilityIdentifier = "tabContainer";
    root->addSubview(container);
    tabContainerView = container;

    // The panel slides out from under the bar: added before it.
    leftPanelEmbedView = padlayout::addLeftPanelContainer(root, padlayout::kTabBarWidth);

    auto bar = std::make_shared<RLPadRootTabBar>(ui::Rect(0, 0, padlayout::kTabBarWidth, bounds.height()));
    bar->setBackgroundColor(padlayout::kTabBarBackground);
    bar->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    bar->accessibilityIdentifier = "tabBar";
    // The first button stands at 40 and each next one a button height lower, so with a height of h
    // the fifth stands at 40 + 4h.
    double y = 40;
    for (const auto& tab : kRootTabs) {
        bar->addSubview(makeRootTabButton(tab, y));
        y += padlayout::kTabButtonHeight;
    }
    root->addSubview(bar);
    // The bar is made in code, so no nib loader calls this. It has to come after the buttons are
    // added and before items is read below.
    bar->awakeFromNib();
    tabBar = bar;
    settingsButton = bar->items[kSettingsTab];
}

void RLPadRootTabBarController::viewDidLoad() {
    RLPadTabBarController::viewDidLoad();
    delegate = sharedAs<RLPadRootTabBarController>();
    auto center = core::NotificationCenter::defaultCenter();
    // The observers hold the controller weakly, so a registered block does not keep it alive, and
    // a notification that comes after it is gone does nothing.
    std::weak_ptr<RLPadRootTabBarController> weak = sharedAs<RLPadRootTabBarController>();
    center->addObserver(
        sharedAs<RLPadRootTabBarController>(),
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->showSetings();
        },
        VNOTIFICATION_AUTH_SHOW);
    center->addObserver(
        sharedAs<RLPadRootTabBarController>(),
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->didSignOut();
        },
        VNOTIFICATION_AUTH_DID_SIGNOUT);
}

void RLPadRootTabBarController::viewWillAppear(bool animated) {
    RLPadTabBarController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

bool RLPadRootTabBarController::isSignedIn() { return RLAuthService::shared()->isSignedIn(); }

// Lets a second touch on the highlighted tab close the sign-in panel. The index is compared with
// the bar's own selection, which can differ from the controller's selectedIndex while the panel is
// open, as didSignOut arranges. Refusing the selection keeps the same touch from going on to open
// the panel again.
bool RLPadRootTabBarController::tabBarShouldSelectIndex(RLTabBar& bar, int index) {
    if (!isSignedIn() && isLeftPanelShown() && index == bar.selectedIndex) {
        hideAuthView();
        return false;
    }
    return true;
}

// Decides what a touch on a tab does. Signed in, the settings and local trip tabs are actions and
// not pages, so they run and the selection is refused. Signed out, the tabs from kUserTab to
// kSettingsTab open the sign-in panel, and the others show their page.
bool RLPadRootTabBarController::tabBarControllerShouldSelectIndex(RLPadTabBarController& controller, int index) {
    (void)controller;
    if (isSignedIn()) {
        if (index != kSettingsTab && index != kLocalTripTab) return true;
        if (index == kSettingsTab)
            showSetings();
        else
            showLocalTrip();
        // The page has not changed, so the highlight goes back to the tab whose page is shown.
        if (auto bar = tabBar.lock()) bar->switchToIndex(selectedIndex);
        return false;
    }
    // The range test relies on the user, local trip and settings tabs having adjacent indices; a
    // tab put between them would ask for a sign-in too.
    if (index < kUserTab || index > kSettingsTab) {
        hideAuthView();
        return true;
    }
    showAuthView();
    // Kept for hideAuthView, which opens this tab if the user has signed in by the time the panel
    // closes.
    tabAwaitingSignIn_ = index;
    return false;
}

void RLPadRootTabBarController::showAuthView() { showLeftPanel(pad::kSegueAuth); }

void RLPadRootTabBarController::hideAuthView() {
    hideLeftPanel();
    // Signing in from the panel a tab opened lands on that tab, not the one
    // behind the panel: the user page, or what the trip and settings tabs
    // open for a signed-in user.
    const int asked = std::exchange(tabAwaitingSignIn_, -1);
    if (asked == kUserTab && isSignedIn()) {
        setSelectedIndex(asked);
        return;
    }
    // With the trips page shown and the local trip tab touched, the highlight returns to trips
    // here, and the trip action then runs over that page if the sign-in succeeded. Closed without
    // signing in, only the highlight is put back.
    if (auto bar = tabBar.lock()) bar->switchToIndex(selectedIndex);
    if (!isSignedIn()) return;
    if (asked == kLocalTripTab) showLocalTrip();
    if (asked == kSettingsTab) showSetings();
}

// Returns to the root of the navigation stack, then selects the tab after kShowTabDelay. The
// controller, its bar and the index are checked when the delay ends, not when it starts; if one of
// them fails, neither the selection nor `then` happens.
void RLPadRootTabBarController::selectTabLater(int index, std::function<void(RLPadRootTabBarController&)> then) {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    std::weak_ptr<RLPadRootTabBarController> weak = sharedAs<RLPadRootTabBarController>();
    core::dispatchAfter(kShowTabDelay, [weak, index, then = std::move(then)] {
        auto self = weak.lock();
        auto bar = self ? self->tabBar.lock() : nullptr;
        if (!bar || !bar->isValidIndex(index)) return;
        bar->setSelectedItem(bar->items[static_cast<size_t>(index)]);
        // `then` runs after the selection, so it can change what the selection set up. It may be
        // empty, and calling an empty std::function would throw.
        if (then) then(*self);
    });
}

void RLPadRootTabBarController::showTrips() { selectTabLater(kTripsTab); }

void RLPadRootTabBarController::showUser() { selectTabLater(kUserTab); }

// Opens the trip being written, or the start of a new one. The checks run in order: a resume
// offer, a sync still under way, a current trip for the editor, and last the create screen.
void RLPadRootTabBarController::showLocalTrip() {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    // The server's unfinished trip is offered before a new one starts (a
    // sign-in from this tab asks at once).
    std::weak_ptr<RLPadRootTabBarController> weak = sharedAs<RLPadRootTabBarController>();
    if (ostraTryAgainAfterResumeOffer([weak] {
            // The offer is answered later, so the sign-in is checked again before the whole
            // sequence starts over.
            auto self = weak.lock();
            if (self && isSignedIn()) self->showLocalTrip();
        }))
        return;
    if (model->isSyncingCurrentTrip()) {
        auto name = core::UserDefaults::standardUserDefaults()->stringForKey(kSyncTripNameKey).value_or("");
        showToastWithMessage(core::format(core::localized("SYNC_TRIP_INPROGRESS"), name));
        return;
    }
    auto storyboard = ui::Storyboard::storyboardWithName(pad::kTripEditStoryboard);
    if (!storyboard) return;
    if (auto trip = model->currentTripInfo()) {
        auto editor = storyboard->instantiateInitialViewController();
        if (!editor) return;
        // The trip goes to the top screen inside the editor's container, and does so before the
        // editor is presented.
        pad::handOver(pad::topOf(editor), "trip", ui::Value(trip));
        presentViewController(editor, true);
        return;
    }
    auto create = storyboard->instantiateViewControllerWithIdentifier(pad::kTripCreateScene);
    if (auto panel = std::dynamic_pointer_cast<RLPadTripCreateViewController>(create)) {
        panel->addToViewController(sharedAs<ui::ViewController>());
        return;
    }
    // A stand-in is presented in its own stack, with a button that closes it.
    if (create) presentViewController(RLNavigationController::create(create), true);
}

// Asks a signed-in user whether to sign out. Without a user it selects the settings button
// instead, and for a signed-out user tabBarControllerShouldSelectIndex answers that tab with the
// sign-in panel.
void RLPadRootTabBarController::showSetings() {
    RL_ASSERT_MAIN_THREAD();
    auto button = settingsButton.lock();
    auto me = OstraModel::sharedInstance()->currentUserInfo();
    if (!me) {
        if (auto bar = tabBar.lock(); bar && button) bar->setSelectedItem(button);
        return;
    }
    auto sheet = ui::ActionSheet::create(core::format(core::localized("AUTH_SIGNOUT_PROMPT"), me->userName),
                                         sharedAs<RLPadRootTabBarController>(), std::nullopt,
                                         core::localized("AUTH_SIGNOUT_TITLE"), {core::localized("CANCEL")});
    // These follow the order of the titles given above: sign-out is button 0 and cancel is button
    // 1. The dismissal handler compares with the first of them.
    sheet->destructiveButtonIndex = 0;
    sheet->cancelButtonIndex = 1;
    signOutSheet = sheet;
    if (button) (void)sheet->showFromRect(button->convertRectToView(button->bounds(), view()), view(), true);
}

void RLPadRootTabBarController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) {
    // Only the sheet that is being dismissed is let go; a newer one held here stays.
    if (signOutSheet.get() == &sheet) signOutSheet.reset();
    if (index == sheet.destructiveButtonIndex) onSignOut();
}

void RLPadRootTabBarController::onSignOut() {
    // Set before the notification is posted, since didSignOut reads it there and puts it back to
    // SessionEnded. A sign-out that does not come through here therefore counts as an ended
    // session.
    nextSignOut_ = SignOutCause::Chosen;
    OstraModel::sharedInstance()->userDidLogout();
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_AUTH_DID_SIGNOUT);
}

void RLPadRootTabBarController::didSignOut() {
    const SignOutCause cause = std::exchange(nextSignOut_, SignOutCause::SessionEnded);
    if (cause == SignOutCause::Chosen || selectedIndex != kUserTab) {
        showTrips();
        return;
    }
    // The session ended under the user tab (most often its own reads, refused
    // on the touch that showed it): that touch shows the signed-out tab, the
    // sign-in panel, not the trips with the panel a second touch away.
    selectTabLater(kTripsTab, [](RLPadRootTabBarController& self) {
        // These steps must follow the selection of the trips tab: when signed out, selecting it
        // runs hideAuthView, which would close the panel and clear tabAwaitingSignIn_.
        self.showAuthView();
        self.tabAwaitingSignIn_ = kUserTab;
        // Moves only the highlight; the page behind the panel is still trips. Another touch on the
        // user tab then closes the panel through tabBarShouldSelectIndex.
        if (auto bar = self.tabBar.lock()) bar->switchToIndex(kUserTab);
    });
}

void RLPadRootTabBarController::setNotification(const Json& payload) {
    RL_ASSERT_MAIN_THREAD();
    auto model = OstraModel::sharedInstance();
    if (auto visible = std::dynamic_pointer_cast<RLViewController>(model->visibleViewController()))
        visible->showLoadingIndicator();
    std::weak_ptr<RLPadRootTabBarController> weak = sharedAs<RLPadRootTabBarController>();
    RLPushNotificationService::handleNotification(payload, [weak](const RLPushNotificationService::Dispatch& result) {
        if (auto visible =
                std::dynamic_pointer_cast<RLViewController>(OstraModel::sharedInstance()->visibleViewController()))
            visible->hideLoadingIndicator();
        // Checked after the indicator is hidden, so that the indicator is hidden even if this
        // controller is gone.
        auto self = weak.lock();
        if (!self) return;
        if (result.notification) {
            self->openNotification(result.notification);
            return;
        }
        const std::string error = core::stringValue(result.failure, "error");
        const std::string message = core::stringValue(result.failure, "errorMessage");
        core::Error failure("pad", 0, error);
        // An empty error text is passed on as no error at all, leaving the message to stand alone.
        self->updateUIWithError(error.empty() ? nullptr : &failure, message);
    });
}

// Messages and web notices belong to the user tab's page, so they are handed to that page and no
// segue is performed. Other identifiers are performed only if they start with the push prefix; the
// rest are dropped.
void RLPadRootTabBarController::openNotification(const std::shared_ptr<OstraNotificationInfo>& notification) {
    auto segue = notification ? notification->presentedSegueIdentifier() : std::nullopt;
    if (!segue) return;
    if (*segue == OstraNotificationInfo::kSegueToUserPM || *segue == OstraNotificationInfo::kSegueToUserWeb) {
        showUser();
        // Signed out, the notification is not handed over, and selecting the user tab brings up
        // the sign-in panel.
        if (isSignedIn())
            if (auto page = childViewControllerWithTitle(pad::kUserTabTitle))
                pad::handOver(page, "notification", ui::Value(notification));
        return;
    }
    if (segue->rfind(pad::kSeguePushPrefix, 0) == 0) performSegueWithIdentifier(*segue, ui::Value(notification));
}

void RLPadRootTabBarController::prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue,
                                                const ui::Value& sender) {
    RLPadTabBarController::prepareForSegue(segue, sender);
    if (segue->identifier().rfind(pad::kSeguePushPrefix, 0) != 0) return;
    // A push segue's sender is either a notification or a link's target. The notification is tried
    // first because preparePushSegue does not know that type and would hand nothing over.
    if (auto notification = sender.object<OstraNotificationInfo>()) {
        auto destination = pad::topOf(segue->destinationViewController());
        if (auto holder = std::dynamic_pointer_cast<RLPadUserPageViewController>(destination))
            holder->setNotification(notification);
        else
            pad::handOver(destination, "notification", ui::Value(notification));
        return;
    }
    // The products tab hands its trip, user and web links up unchanged.
    pad::preparePushSegue(segue, sender);
}

std::string RLPadRootTabBarController::externalEditAddress(const std::string& signInLink, uint64_t userId) {
    // For user 7, a link ending in "login" becomes "login?next=/u/7/", and one ending in
    // "login?k=1" becomes "login?k=1&next=/u/7/".
    const char* separator = signInLink.find('?') == std::string::npos ? "?" : "&";
    return signInLink + separator + "next=/u/" + std::to_string(userId) + "/";
}

void RLPadRootTabBarController::onExternalEdit() {
    std::weak_ptr<RLPadRootTabBarController> weak = sharedAs<RLPadRootTabBarController>();
    OstraUserInfo::externalSignInURL(
        Json::object(),
        [weak](std::string url) {
            auto self = weak.lock();
            // The user is read when the link arrives and not when it was asked for; if nobody is
            // signed in by then, nothing opens.
            auto me = OstraModel::sharedInstance()->currentUserInfo();
            if (!self || !me) return;
            (void)ui::Application::sharedApplication()->openURL(externalEditAddress(url, me->userId));
        },
        [weak](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (auto self = weak.lock()) self->updateUIWithError(error ? &*error : nullptr, message.value_or(""));
        });
}
