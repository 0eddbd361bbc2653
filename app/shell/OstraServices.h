#pragma once
// The app-services hub: the one long-lived object that runs the app-wide
// services no screen owns. It owns the GPS track recorder, the sync service
// and one older-stack accessor for its own requests (a trip removal gets an
// accessor of its own, so two removals never cancel each other), and it offers:
//
//  - the 60-s unread-count and social-link check (nothing while signed out),
//    the read mark, one push setting, the version check, trip removal, the
//    trip cover, the device identifier and the device and push-token
//    registration, and the one-time prompts (rating, sign-up, share the app);
//  - social sign-on (Sina Weibo, Tencent Weibo, QQ) in OstraServices+SignOn;
//  - the sharing operations (mail, WeChat, the share-text screen, server-side
//    posts, share reports) in OstraServices+Sharing;
//  - the splash ad in OstraServices+Splash.
//
// Where it lives: it drives the app delegate (status-bar text, the name
// view), the root screen's tabs, the tutorials' install flag and the share
// and browser screens, so it sits with the shell; screen folders include
// this header as they include the shell's bases. The folders below the
// screens (net, model) reach it only through OstraServicesHooks and
// OstraModelServices, which shell::wireApp() fills (wireServices()).
//
// Social sign-on, for the sign-in screens:
//
//   auto hub = OstraServices::sharedInstance();
//   hub->setLoggedInAction([] { ... signed in or linked ... });
//   hub->setCancelledAction([] { ... the service refused or failed ... });
//   hub->setChangeNameAction([] { ... tablet: a user name is needed ... });
//   hub->sinaweibo()->logIn();   // or hub->tcweibo()->logIn(), hub->qqLogin()
//
// The token comes back through the app delegate's URL dispatch; the hub then
// posts it to "accounts/sso/<net>/" (nobody signed in: login) or ".../connect/"
// (a user signed in: link). Exactly one of the three actions runs per
// finished sign-on, and all three are cleared at every end (success, failure,
// name needed), so a later sign-on never runs stale blocks. A phone that needs
// a new name shows the app delegate's name view instead; nothing is stored,
// and loggedInAction alone stays for the name view, which takes it
// (takeLoggedInAction) and runs it once the new name has signed the user in.
//
// Request tags (older stack): 1 unread count, 2 read mark, 4 trip removal,
// 5 version check, 6 cover, 8 push setting, 12 passports share, 13 mileage
// share, 14 share the app, 25 Sina Weibo, 26 Tencent Weibo, 27 QQ sign-on.
// Alert tags: 5 new version, 9 rating, 11 sign-up, 12/13 share retry, 14 share
// the app (its second other button, "Later", puts it off).
//
// Threads: main loop only (sharedInstance may be called from any thread; the
// first call must be on the main loop, where its timer runs). Lives until the
// process state is reset.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/outside/MailComposer.h"
#include "platform/outside/QQ.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/ui/AlertView.h"

class OstraHTTPAccessor;
class OstraLocationService;
class OstraNotificationInfo;
class OstraPassportInfo;
class OstraSyncService;
class OstraTrip;
class OstraWaypoint;
namespace core {
class Timer;
}
namespace ui {
class Button;
class View;
}  // namespace ui

// Posted (object nil, no user info) when the destination data on the server
// is newer than the stored date.
inline constexpr const char* VNOTIFICATION_DESTINATION_UPDATE = "VNOTIFICATION_DESTINATION_UPDATE";
// Posted (object nil) by the sign-up prompt on the tablet.
inline constexpr const char* VNOTIFICATION_AUTH_SHOW = "VNOTIFICATION_AUTH_SHOW";

// Social networks of the sign-on.
enum class OstraSocialNetwork { SinaWeibo, TencentWeibo, QQ };

class OstraServices : public OstraRequestDelegate,
                      public ui::AlertViewDelegate,
                      public outside::MailComposeDelegate,
                      public outside::SinaWeiboDelegate,
                      public outside::TencentWeiboDelegate,
                      public outside::TencentSessionDelegate,
                      public std::enable_shared_from_this<OstraServices> {
public:
    // Request and alert tags.
    enum Tag : int {
        kTagUnreadCount = 1,
        kTagReadNotification = 2,
        kTagRemoveTrip = 4,
        kTagCheckVersion = 5,
        kTagMarkCover = 6,
        kTagPushSetting = 8,
        kTagRating = 9,
        kTagSignUp = 11,
        kTagSharePassports = 12,
        kTagShareMileage = 13,
        kTagShareApp = 14,
        kTagSinaSignOn = 25,
        kTagTencentSignOn = 26,
        kTagQQSignOn = 27,
        kTagSplash = 28,
    };
    // Defaults keys.
    static constexpr const char* kCheckUpgradeDateKey = "OstraCheckUpgradeDate";
    static constexpr const char* kRateKey = "rate_1.0";
    static constexpr const char* kShareFriendsKey = "sharefriends_2.0";
    static constexpr double kCheckInterval = 60.0;
    // The hardware address newer systems report for every interface.
    static constexpr const char* kFixedHardwareAddress = "02:00:00:00:00:00";
    // The App Store page of the app (rating and update).
    static constexpr const char* kAppStoreURL = "itms-apps://itunes.apple.com/app/id723958414";

    // The hub, made on first call (see init for the order).
    static std::shared_ptr<OstraServices> sharedInstance();
    ~OstraServices() override;
    OstraServices(const OstraServices&) = delete;
    OstraServices& operator=(const OstraServices&) = delete;

    const std::shared_ptr<OstraLocationService>& locationService() const { return locationService_; }
    const std::shared_ptr<OstraSyncService>& syncService() const { return syncService_; }
    const std::shared_ptr<OstraHTTPAccessor>& accessor() const { return accessor_; }

    // --- Unread count, social links, read mark, push settings ------------------
    // When a user is signed in: checkNotification, then checkSNSConnection.
    void checkNotificationAndSNSConnection();
    // GET "accounts/notifications/v2/count/" (tag 1; failures show nothing).
    void checkNotification();
    // GET "accounts/check_sync/": the signed-in user's snsSetting becomes the
    // answer (a dictionary of network name -> flag); anything else is ignored.
    void checkSNSConnection();
    // POST "accounts/read_notification/" with "id" (tag 2).
    void readNotification(const std::shared_ptr<OstraNotificationInfo>& notification);
    // POST "/accounts/update_push_notifications/" with key = 0/1 (tag 8).
    void changeNotification(const std::string& key, bool status);

    // --- Version check -----------------------------------------------------------
    // GET "check_version/?version=<short version>" ("ipad/..." on the tablet), tag 5.
    void checkNewVersion();
    // One-shot receiver of the next successful check: true when the alert showed.
    std::function<void(bool shown)> checkUpdateAction;

    // --- Trips -------------------------------------------------------------------
    // A server trip: POST "trips/delete/" (tag 4), then V_REMOVE_TRAVEL_SUCCEED or
    // _FAILED with {"filterkey": id}, once for each removal asked. A local-only
    // trip: cleared when it is the current one, V_REMOVE_TRAVEL_SUCCEED without
    // user info, nothing sent.
    void removeTrip(const std::shared_ptr<OstraTrip>& trip);
    // Makes a photo waypoint its trip's cover (on the server when synced, and
    // in the current trip's points).
    void markPhotoAsCover(const std::shared_ptr<OstraWaypoint>& waypoint);

    // --- Device ------------------------------------------------------------------
    // advertisingIdentifier and MACAddress, once per process.
    void getDeviceID();
    // After 1 s: the analytics event of whether pushes are enabled.
    void trackAPNEnabled();
    // POST "add_device_token/" through the newer client (answer not read).
    void registerForDeviceID();
    // With a push token: POST "accounts/add_device_token/" (signed in) or
    // "add_device_token/"; without one nothing.
    void registerForDeviceToken();
    void logoutSelfForPushnotification() {}
    const std::string& MACAddress() const { return macAddress_; }
    const std::string& advertisingIdentifier() const { return advertisingIdentifier_; }
    // The hardware address by the rule of getDeviceID, from the device's
    // interface list (core::Device::networkInterfaces): interfaces that are
    // up with an IPv4 address, taken once per name in list order; of those
    // named "en*" with a hardware address other than 02:00:00:00:00:00 the
    // last one wins. 12 upper-case hex digits, or "" (also when the list
    // cannot be read, which is logged).
    static std::string macAddressFromInterfaces();

    // --- Prompts -------------------------------------------------------------------
    void askForSignUp();
    // Nothing once the user chose to rate.
    void askForRating();
    // Phone only, for a user linked to Sina Weibo, while the service is
    // reachable (RLInterfaceManager::isOnline; else nothing is asked yet).
    // "Don't show again" and "Share now" end it for good; "Later" puts it
    // off to a later launch.
    void askForSharingWithFriends();
    // Phone: compares the server's destination date with the stored one.
    void checkDestinationUpdates();

    // --- Social sign-on (OstraServices+SignOn.cpp) --------------------------------
    // The clients, made on first use.
    std::shared_ptr<outside::SinaWeibo> sinaweibo();
    std::shared_ptr<outside::TencentWeiboEngine> tcweibo();
    std::shared_ptr<outside::TencentOAuth> qq();
    // QQ authorisation with ["get_user_info"], not in Safari.
    void qqLogin();
    // The outcome hooks (see the header comment): each runs at most once.
    void setLoggedInAction(std::function<void()> action) { loggedInAction_ = std::move(action); }
    void setCancelledAction(std::function<void()> action) { cancelledAction_ = std::move(action); }
    void setChangeNameAction(std::function<void()> action) { changeNameAction_ = std::move(action); }
    bool hasLoggedInAction() const { return static_cast<bool>(loggedInAction_); }
    bool hasCancelledAction() const { return static_cast<bool>(cancelledAction_); }
    // The waiting loggedInAction (or none), cleared with the other two: the
    // name view's end of a sign-on that needed a new name.
    std::function<void()> takeLoggedInAction();
    // NO suppresses the recommended-users screen after the next connect.
    bool showHotUserAfterConnect = true;
    // The URLs the networks' apps answer with; true when handled.
    bool handleSinaWeiboURL(const std::string& url);
    bool handleTencentWeiboURL(const std::string& url);
    // Token posts: login (nobody signed in) or connect; "expire_at" in seconds.
    void sinaSSOLogin(const std::string& token, double expirationAt);
    void sinaSSOConnect(const std::string& token, double expirationAt);
    void tcSSOLogin(const std::string& token, double expirationAt);
    void tcSSOConnect(const std::string& token, double expirationAt);
    void qqSSOLogin(const std::string& token, double expirationAt);
    void qqSSOConnect(const std::string& token, double expirationAt);
    // Offers to follow the service's account on "sina" or "tencent".
    void askForFollowSNSAccount(const std::string& network);
    // The outcome paths (run by the reply dispatch).
    void loginSucceed(OstraSocialNetwork network, const Json& answer);
    void loginFailed(OstraSocialNetwork network);
    void loginNeedUpdateName(OstraSocialNetwork network);

    // Client delegates.
    void sinaweiboDidLogIn(outside::SinaWeibo& client) override;
    void onSuccessLogin() override;
    void onFailureLogin(const core::Error& error) override;
    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;

    // --- Sharing (OstraServices+Sharing.cpp) -----------------------------------
    // Mail of an image (target 1 only); isPath: the image is a route snapshot.
    void shareImage(const std::optional<gfx::Image>& image, const std::string& title, const std::string& url,
                    int target, bool isPath);
    void mailComposeControllerDidFinish(outside::MailComposer& composer, outside::MailComposeResult result,
                                        const std::optional<core::Error>& error) override;
    void doSharePassportsIfPossible();
    void doShareMileagesIfPossible();
    void askForSharePassports();
    void askForShareMileage();
    void shareNewPassport(const std::shared_ptr<OstraPassportInfo>& passport);
    void shareNewMilageWithTrip(const std::shared_ptr<OstraTrip>& trip);
    void doShareNewMilage(const std::shared_ptr<OstraTrip>& trip);
    void shareFinishedTrip(const std::shared_ptr<OstraTrip>& trip);
    // Scene 0 chat, 1 moments.
    void shareToWeixin(const std::shared_ptr<OstraTrip>& trip, int scene);
    void shareToWeixin(const std::shared_ptr<OstraTrip>& trip, int scene, const std::string& title,
                       const std::string& description);
    void shareToFriendsWeixin(int scene);
    void selectForSharingWithFriends();
    void doSharingWithFriendsOnWeibo();
    void reportShareToWeixin(uint64_t tripId, bool isSession);
    void reportShareToWeixinFriends(const std::string& channel);
    // "%@ %d天 途经：%@" of a trip (start "yyyy.MM.dd", days, cities joined by " • "),
    // cut to 1023 characters when longer than 1024.
    static std::string weixinDescription(OstraTrip& trip);
    // The first `limit` characters of a UTF-8 text when it has more than
    // `limit` + 1 of them (never splitting a character); the text otherwise.
    static std::string cutForWeixin(const std::string& text, size_t limit = 1023);
    // The trip's web page, and the app's download page, on the web host.
    static std::string tripWebPage(uint64_t tripId);
    static std::string downloadsWebPage();
    // How long a WeChat thumbnail may take before the share goes without one.
    static constexpr double kThumbnailTimeout = 3.0;

    // --- Splash ad (OstraServices+Splash.cpp) ------------------------------------
    static constexpr const char* kSplashPhotoURLKey = "SPLASH_PHOTO_URL";
    static constexpr const char* kSplashPhotoTimeKey = "SPLASH_PHOTO_TIME";
    static constexpr const char* kSplashJumpToKey = "SPLASH_JUMPTO";
    static constexpr const char* kSplashAdNameKey = "SPLASH_AD_NAME";
    static constexpr const char* kSavedSplashPhotoURLKey = "SAVED_SPLASH_PHOTO_URL";
    static constexpr const char* kSplashPhotoFile = "splash_photo";
    static constexpr int kSplashContainerTag = 4097;
    static constexpr int kSplashButtonTag = 4098;
    // GET "splash_screen/?size=<w>x<h>" and the picture for the next launch;
    // a fetch still under way is cancelled by a newer one (only the latest answer counts).
    void fetchSplashImage();
    // Shows the stored ad now, when there is one.
    void showSplashImage();
    // The tap: hides the ad and opens its link.
    void jumpHandler(const std::shared_ptr<ui::Button>& sender);

    // --- Older-stack replies and alert buttons ------------------------------------
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

private:
    OstraServices() = default;
    void init();
    // A request for "<API base>/<path>" with the hub as delegate and the tag,
    // started on the hub's accessor.
    std::shared_ptr<class OstraJsonRequest> makeRequest(const std::string& path, int tag);
    void start(const std::shared_ptr<OstraRequest>& request);
    void versionChecked(const Json& answer);
    void removeTripAnswered(const std::shared_ptr<OstraRequest>& request, bool succeeded);
    void signOnAnswered(const std::shared_ptr<OstraRequest>& request, const Json* answer);
    void ssoPost(const std::string& path, int tag, Json fields);
    // Clears the three outcome hooks and returns the one to run.
    std::function<void()> takeAction(std::function<void()>& action);
    void showAlert(int tag, const std::optional<std::string>& title, const std::optional<std::string>& message,
                   const std::string& cancel, const std::string& other);
    void showShareSheet(const std::shared_ptr<OstraTrip>& trip, bool finished);
    void openShareText(const std::string& text, const std::string& postUrl, int shareType, const Json& shareData);
    void sendWeixinMessage(const std::shared_ptr<OstraTrip>& trip, int scene, const std::string& title,
                           const std::string& description, std::optional<core::Data> thumbnail);
    void splashFadeInEnded(bool finished);
    void hideSplash(double duration);

    std::shared_ptr<OstraLocationService> locationService_;
    std::shared_ptr<OstraSyncService> syncService_;
    std::shared_ptr<OstraHTTPAccessor> accessor_;
    // One per trip removal under way (each reports its own outcome).
    std::vector<std::shared_ptr<OstraHTTPAccessor>> removals_;
    std::shared_ptr<core::Timer> timer_;
    std::shared_ptr<outside::SinaWeibo> sinaweibo_;
    std::shared_ptr<outside::TencentWeiboEngine> tcweibo_;
    std::shared_ptr<outside::TencentOAuth> qq_;
    std::function<void()> loggedInAction_, cancelledAction_, changeNameAction_;
    std::string macAddress_;
    std::string advertisingIdentifier_;
    bool deviceIdRead_ = false;
    // The share-the-app question was put off ("Later") in this run.
    bool shareAppPutOff_ = false;
    std::shared_ptr<outside::MailComposer> composer_;
    std::weak_ptr<ui::View> splashContainer_;
    std::weak_ptr<ui::Button> splashButton_;
    std::weak_ptr<ui::View> splashLaunchImage_;
};

// Fills OstraServicesHooks and the hub's OstraModelServices slots with the
// hub's operations (the hub is made on the first call of one). Called by
// shell::wireApp().
void wireServices();
