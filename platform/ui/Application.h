#pragma once
// The application: its life cycle (driven by the runner and by tests), its
// windows, the status bar, the icon badge, opened URLs, remote
// notifications, background tasks and the idle timer. Everything it is
// asked to do to the outside (open a URL, register for push, play a sound)
// is recorded and answered as configured.
//
// Idle timer: while it is allowed, the device locks after autoLockDelay()
// seconds of the loop's clock without a touch (a touch is any event a
// window is sent); locking resigns the app active and sends it to the
// background, as the sleep button does, and unlockDevice() brings it back.
// The delay is 0 (never lock) unless the runner or a test sets one, so a
// device that sits still in a test never locks by surprise.
//
// Life cycle: launch() calls did-finish-launching (state inactive), then
// becomes active. resignActive / enterBackground / enterForeground /
// becomeActive / terminate move between the states the platform has, calling
// the delegate and posting the system notifications in its order; a step
// that does not apply to the current state is ignored.
//
// Main thread only. Reset between tests.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

class Application;

enum class ApplicationState { Active, Inactive, Background };
enum class StatusBarAnimation { None, Fade, Slide };

// Remote-notification kinds (before and after the 8.0 settings).
enum RemoteNotificationType : unsigned {
    RemoteNotificationTypeNone = 0,
    RemoteNotificationTypeBadge = 1 << 0,
    RemoteNotificationTypeSound = 1 << 1,
    RemoteNotificationTypeAlert = 1 << 2,
    RemoteNotificationTypeNewsstandContentAvailability = 1 << 3,
};
struct UserNotificationSettings {
    unsigned types = 0;  // RemoteNotificationType bits
    std::vector<std::string> categories;
    bool operator==(const UserNotificationSettings&) const = default;
};

using BackgroundTaskIdentifier = uint64_t;
inline constexpr BackgroundTaskIdentifier BackgroundTaskInvalid = 0;
// The system sound of the camera's shutter.
inline constexpr unsigned kSystemSoundCameraShutter = 1108;
// How long a background app may run its tasks before they expire.
inline constexpr double kBackgroundTimeAllowed = 180;

// Launch option keys.
inline constexpr const char* UIApplicationLaunchOptionsRemoteNotificationKey =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* UIApplicationLaunchOptionsSourceApplicationKey =
    "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr const char* UIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationDidChangeStatusBarFrameNotification =
    "UIApplicationDidChangeStatusBarFrameNotification";

// The application delegate. Every method has an empty default.
class ApplicationDelegate : public Responder {
public:
    virtual bool applicationDidFinishLaunchingWithOptions(Application& app, const Json& options) {
        (void)app, (void)options;
        return true;
    }
    virtual void applicationWillResignActive(Application& app) { (void)app; }
    virtual void applicationDidEnterBackground(Application& app) { (void)app; }
    virtual void applicationWillEnterForeground(Application& app) { (void)app; }
    virtual void applicationDidBecomeActive(Application& app) { (void)app; }
    virtual void applicationWillTerminate(Application& app) { (void)app; }
    virtual void applicationDidReceiveMemoryWarning(Application& app) { (void)app; }
    // A URL opened by another app (or by this one) for this app's schemes.
    virtual bool applicationOpenURL(Application& app, const std::string& url, const std::string& sourceApplication,
                                    const Value& annotation) {
        (void)app, (void)url, (void)sourceApplication, (void)annotation;
        return false;
    }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& app,
                                                                              const core::Data& deviceToken) {
        (void)app, (void)deviceToken;
    }
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& app,
                                                                             const core::Error& error) {
        (void)app, (void)error;
    }
    virtual void applicationDidReceiveRemoteNotification(Application& app, const Json& userInfo) {
        (void)app, (void)userInfo;
    }
    virtual void applicationDidRegisterUserNotificationSettings(Application& app,
                                                                const UserNotificationSettings& settings) {
        (void)app, (void)settings;
    }
    virtual void applicationDidChangeStatusBarFrame(Application& app, const Rect& oldFrame) {
        (void)app, (void)oldFrame;
    }
    virtual void applicationDidChangeStatusBarOrientation(Application& app, InterfaceOrientation old) {
        (void)app, (void)old;
    }
    // The app's main window (the delegate's `window`).
    virtual std::shared_ptr<Window> window() const { return window_; }
    virtual void setWindow(const std::shared_ptr<Window>& window) { window_ = window; }

private:
    std::shared_ptr<Window> window_;
};

class Application : public Responder {
public:
    // The one application; a process reset gives a fresh one.
    static std::shared_ptr<Application> sharedApplication();

    // The delegate is kept (as the platform keeps the app delegate).
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { delegate_ = delegate; }

    // ---- Life cycle (runner and tests) ----
    // did-finish-launching with `options` (may carry a push under
    // UIApplicationLaunchOptionsRemoteNotificationKey), then active.
    // Returns the delegate's answer; a second launch is ignored (false).
    bool launch(const Json& options = Json::object());
    bool isLaunched() const { return launched_; }
    void resignActive();     // active -> inactive
    void becomeActive();     // inactive -> active
    void enterBackground();  // (resigns first) -> background; tasks expire after kBackgroundTimeAllowed
    void enterForeground();  // background -> inactive -> active
    void terminate();        // will-terminate (from any state)
    // Delegate, notification, then every live controller.
    void simulateMemoryWarning();
    ApplicationState applicationState() const { return state_; }

    // ---- Windows ----
    // Shown windows, back to front (by level, then by order of showing).
    std::vector<std::shared_ptr<Window>> windows() const;
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    // The front controller of the key window.
    std::shared_ptr<ViewController> frontViewController() const;
    // The screen as the user sees it: every shown window, back to front,
    // laid out first. Written whole or not at all.
    gfx::Image renderScreen(double scale = 2.0) const;
    core::Status renderScreenToPng(const core::fs::path& path, double scale = 2.0) const;

    // ---- Icon badge, network indicator ----
    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int n) { badge_ = n < 0 ? 0 : n; }
    bool networkActivityIndicatorVisible = false;

    // ---- Idle timer and auto-lock (see the top of this file) ----
    // Disabled: the device stays awake. Every change is kept in
    // idleTimerChanges (a setting to the value it has is no change); a
    // change restarts the countdown.
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled);
    const std::vector<bool>& idleTimerChanges() const { return idleTimerChanges_; }
    // Seconds without a touch before the device locks; 0 (the default) or
    // less never locks.
    double autoLockDelay() const { return autoLockDelay_; }
    void setAutoLockDelay(double seconds);
    bool isDeviceLocked() const { return locked_; }
    // The user unlocks: back to the foreground and active; the countdown
    // starts again.
    void unlockDevice();
    // A touch reached a window: the countdown starts again.
    void userActivity();

    // ---- Status bar ----
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    // 20 points high across the screen; empty while hidden.
    Rect statusBarFrame() const;
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientation(InterfaceOrientation o);
    // The device turned: when the front controller supports `o` and agrees
    // to autorotate, it and the children it shows hear will-rotate and
    // will-animate now and did-rotate after `duration` on the loop's clock,
    // and the status bar turns. Returns whether the interface rotated.
    bool rotateInterface(InterfaceOrientation o, double duration = 0.4);
    // When on, the front controller's status-bar preferences are applied
    // whenever it asks or changes; off (the default, as the app's settings
    // have it), only the setters above count.
    bool viewControllerBasedStatusBarAppearance = false;
    void updateStatusBarFromControllers();
    // A tap on the status bar: delivered to the delegate as a touch.
    void tapStatusBar();

    // ---- Opening URLs ----
    // Records the URL; answers whether some app takes it: this app's own
    // schemes go to the delegate (after this call returns), other schemes
    // answer as configured (http, https, tel, mailto, sms open by default).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    void setCanOpenScheme(const std::string& scheme, bool canOpen);
    void addOwnURLScheme(const std::string& scheme);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    // Another app opens `url` in this app (as the system would deliver it).
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication = "",
                        const Value& annotation = {});

    // ---- Remote notifications ----
    void registerForRemoteNotificationTypes(unsigned types);  // before 8.0
    void registerUserNotificationSettings(const UserNotificationSettings& settings);
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return registered_; }
    unsigned enabledRemoteNotificationTypes() const { return registered_ ? requestedTypes_ : 0; }
    const UserNotificationSettings& currentUserNotificationSettings() const { return settings_; }
    // How registration answers (on the next loop turn): a token, or an error.
    void setRemoteNotificationToken(const core::Data& token);
    void setRemoteNotificationRegistrationError(const core::Error& error);
    int registrationRequests() const { return registrationRequests_; }
    // A push arriving while the app runs.
    void deliverRemoteNotification(const Json& userInfo);

    // ---- Background tasks ----
    // Returns a new id (never BackgroundTaskInvalid). The handler runs if
    // the task is still open when background time runs out.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    size_t openBackgroundTasks() const { return tasks_.size(); }
    // Seconds left in the background; very large while active.
    double backgroundTimeRemaining() const;
    // Runs the expiry handlers of every open task now.
    void expireBackgroundTasks();

    // ---- Sounds ----
    // Plays (records, and logs at debug level) a system sound by its id,
    // such as kSystemSoundCameraShutter. Sounds play whatever the app's state.
    void playSystemSound(unsigned soundId);
    const std::vector<unsigned>& playedSounds() const { return playedSounds_; }

    // Used by Window.
    void windowDidShow(const std::shared_ptr<Window>& window);
    void windowDidHide(const std::shared_ptr<Window>& window);
    void makeKey(const std::shared_ptr<Window>& window);

    Application();

private:
    void setState(ApplicationState s) { state_ = s; }
    void scheduleBackgroundExpiry();
    // (Re)starts or stops the auto-lock countdown as the settings say.
    void restartAutoLock();
    void lockDevice();
    std::string schemeOf(const std::string& url) const;

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
    std::vector<std::weak_ptr<Window>> shown_;
    std::vector<std::shared_ptr<Window>> keep_;  // shown windows stay alive
    std::weak_ptr<Window> keyWindow_;
    int badge_ = 0;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    std::vector<std::string> openedURLs_;
    std::map<std::string, bool> schemeAnswers_;
    std::set<std::string> ownSchemes_;
    bool registered_ = false;
    unsigned requestedTypes_ = 0;
    UserNotificationSettings settings_;
    std::optional<core::Data> token_;
    std::optional<core::Error> registrationError_;
    int registrationRequests_ = 0;
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    double backgroundSince_ = 0;
    uint64_t expiryTimer_ = 0;
    std::vector<unsigned> playedSounds_;
    bool idleTimerDisabled_ = false;
    std::vector<bool> idleTimerChanges_;
    double autoLockDelay_ = 0;
    uint64_t autoLockTimer_ = 0;
    bool locked_ = false;
};

}  // namespace ui
