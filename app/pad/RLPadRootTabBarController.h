#pragma once
// The tablet's root: the tab frame at the bottom of the outer navigation
// stack, with the root bar along the left edge (trips, products, user,
// local trip, settings) and the sign-in side panel sliding out from under
// it.
//
// Tab policy: signed in, tabs 0 to 2 open; the local-trip tab (3) opens the
// trip editor (or the new-trip panel without a current trip) and the
// settings tab (4) the sign-out sheet, both leaving the shown tab and its
// highlight as they were. Signed out, tabs 2 to 4 open the sign-in panel
// and stay highlighted while it is open; touching that tab again closes it
// and restores the shown tab's highlight; tabs 0 and 1 close it and open.
// A sign-in from the panel a tab opened lands on that tab: the user page,
// the trip editor or new-trip panel (once the offer of the server's
// unfinished trip is answered), the settings tab's sheet.
//
// Notifications (system centre): VNOTIFICATION_AUTH_SHOW shows the sign-out
// sheet (signed in) or the sign-in panel; VNOTIFICATION_AUTH_DID_SIGNOUT
// pops to the root and selects tab 0 after 0.25 s, and when the session
// ended (not the sheet's sign-out) while the user tab showed, opens the
// sign-in panel with that tab highlighted, as a touch on it signed out does. Push payloads come in
// through setNotification (fetched by RLPushNotificationService, then the
// user tab or the notification's segue); own links as segues with a
// notification sender. The root prepares the pushes of its tab contents
// too: a web address, a user and a trip target reach their pages.
//
// Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/pad/RLPadAuthHost.h"
#include "app/pad/RLPadTabBarController.h"
#include "platform/core/Json.h"
#include "platform/ui/ActionSheet.h"

class OstraNotificationInfo;

class RLPadRootTabBarController : public RLPadTabBarController,
                                  public RLPadTabBarControllerDelegate,
                                  public RLPadAuthHost,
                                  public ui::ActionSheetDelegate {
public:
    static constexpr const char* kClassName = "RLPadRootTabBarController";
    std::string className() const override { return kClassName; }

    enum Tab : int { kTripsTab = 0, kProductsTab = 1, kUserTab = 2, kLocalTripTab = 3, kSettingsTab = 4 };
    static constexpr double kShowTabDelay = 0.25;
    static constexpr const char* kSyncTripNameKey = "DEFAULTS_SYNC_TRIP_NAME";

    std::weak_ptr<ui::Button> settingsButton;
    // The sign-out sheet while shown.
    std::shared_ptr<ui::ActionSheet> signOutSheet;

    void loadView() override;
    void viewDidLoad() override;
    // The outer stack's bar stays hidden under the frame (the bases leave the bar to the root).
    void viewWillAppear(bool animated) override;

    // Bar and container delegates.
    bool tabBarShouldSelectIndex(RLTabBar& bar, int index) override;
    bool tabBarControllerShouldSelectIndex(RLPadTabBarController& controller, int index) override;

    void showAuthView() override;
    void hideAuthView() override;
    void onDismissCoverView() override { hideAuthView(); }

    void showTrips();
    void showUser();
    void showLocalTrip();
    void showSetings();
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) override;
    void onSignOut();
    void didSignOut();

    // A push payload (the router hands it over by the key "notification").
    void setNotification(const Json& payload);
    // What a fetched notification opens (its segue, or the user tab).
    void openNotification(const std::shared_ptr<OstraNotificationInfo>& notification);
    void prepareForSegue(const std::shared_ptr<ui::StoryboardSegue>& segue, const ui::Value& sender) override;

    // Opens the signed-in user's own pages in the system browser.
    void onExternalEdit();
    // The sign-in link with "next=/u/<id>/" added as a further query item
    // (or as the first one when the link has none).
    static std::string externalEditAddress(const std::string& signInLink, uint64_t userId);

private:
    enum class SignOutCause { SessionEnded, Chosen };
    // What the next VNOTIFICATION_AUTH_DID_SIGNOUT comes from.
    SignOutCause nextSignOut_ = SignOutCause::SessionEnded;
    // The tab whose tap opened the sign-in panel (-1: none).
    int tabAwaitingSignIn_ = -1;

    // `then` runs once the tab is selected.
    void selectTabLater(int index, std::function<void(RLPadRootTabBarController&)> then = {});
    static bool isSignedIn();
};
