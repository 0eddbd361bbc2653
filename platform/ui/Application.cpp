/*
 * Keeps the state of one simulated app and reports each change of it to the delegate and, for
 * life-cycle steps, to the notification center. Life-cycle calls move state_ through guarded
 * steps, and the auto-lock countdown drives the same steps through enterBackground and
 * enterForeground. Windows report being shown, hidden or made key; from those lists come the
 * drawing order, the front controller and the rendered screen. Answers that a device would give
 * later are posted to the main run loop with weak pointers, so a pending one neither keeps an old
 * application alive nor reaches a new one after a reset.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cfloat>
#include <cctype>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/StatusBarClock.h"

namespace ui {

namespace {

// The holder is allocated once and never destroyed, so the reset hook can keep its raw pointer. A
// reset empties the holder, and the next sharedApplication call fills it again.
std::shared_ptr<Application>& instance() {
    static std::shared_ptr<Application>* app = [] {
        auto* p = new std::shared_ptr<Application>();
        core::registerResetHook([p] {
            if (*p) {
                // Shown windows hold view trees that may point back at controllers.
                for (auto& w : (*p)->windows()) w->setRootViewController(nullptr);
            }
            p->reset();
        });
        return p;
    }();
    return *app;
}

void post(const char* name, const core::UserInfo& info = {}) {
    core::NotificationCenter::defaultCenter()->post(name, nullptr, info);
}

}  // namespace

using core::UserInfo;

// The instance is stored before the keyboard and the animation driver are set up, so a call back
// into this function during their setup gets the same application instead of building a second
// one.
std::shared_ptr<Application> Application::sharedApplication() {
    auto& app = instance();
    if (!app) {
        app = std::make_shared<Application>();
        Keyboard::shared();
        Animation::install();
    }
    return app;
}

// Keys are lower case because canOpenURL looks up what schemeOf has lowercased. A scheme with no
// entry here and not among ownSchemes_ is refused.
Application::Application() {
    for (const char* s : {"http", "https", "tel", "telprompt", "mailto", "sms", "itms", "itms-apps"})
        schemeAnswers_[s] = true;
}

// ---- Life cycle ----

bool Application::launch(const Json& options) {
    if (launched_) return false;
    // Set before the delegate is called, so a launch from inside did-finish-launching returns
    // false instead of running twice.
    launched_ = true;
    state_ = ApplicationState::Inactive;
    bool ok = true;
    // The local copy keeps the delegate alive through its own callback, even if that callback
    // calls setDelegate. The other methods that call the delegate do the same.
    auto keep = delegate_;
    if (keep) ok = keep->applicationDidFinishLaunchingWithOptions(*this, options.is_object() ? options : Json::object());
    core::NotificationCenter::defaultCenter()->post(UIApplicationDidFinishLaunchingNotification, nullptr,
                                                    UserInfo(options.is_object() ? options : Json::object()));
    // Activation follows even when the delegate answered false; that answer is just passed back.
    // If the delegate terminated the app during launch, becomeActive does nothing.
    becomeActive();
    return ok;
}

// The state stays Active while the delegate and the observers run and changes last. becomeActive
// does the reverse: its listeners already see the new state.
void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    auto keep = delegate_;
    if (keep) keep->applicationWillResignActive(*this);
    post(core::UIApplicationWillResignActiveNotification);
    state_ = ApplicationState::Inactive;
}

void Application::becomeActive() {
    if (state_ != ApplicationState::Inactive || !launched_ || terminated_) return;
    state_ = ApplicationState::Active;
    auto keep = delegate_;
    if (keep) keep->applicationDidBecomeActive(*this);
    post(core::UIApplicationDidBecomeActiveNotification);
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Active) resignActive();
    // The state starts as Inactive, so launched_ is what stops an app that never launched from
    // entering the background. A second call while in the background also ends here.
    if (state_ != ApplicationState::Inactive || !launched_) return;
    state_ = ApplicationState::Background;
    // Stamped before the delegate runs, so backgroundTimeRemaining already counts from this moment
    // inside did-enter-background.
    backgroundSince_ = core::RunLoop::main().now();
    auto keep = delegate_;
    if (keep) keep->applicationDidEnterBackground(*this);
    post(core::UIApplicationDidEnterBackgroundNotification);
    scheduleBackgroundExpiry();
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    // A timer id of 0 means that none is pending. Without the cancel, a timer from this stay could
    // fire during a later, shorter one and expire its tasks early.
    if (expiryTimer_) core::RunLoop::main().cancel(expiryTimer_), expiryTimer_ = 0;
    state_ = ApplicationState::Inactive;
    auto keep = delegate_;
    if (keep) keep->applicationWillEnterForeground(*this);
    post(core::UIApplicationWillEnterForegroundNotification);
    becomeActive();
}

// state_ is left as it was; terminated_ is what keeps becomeActive from activating the app again.
void Application::terminate() {
    if (terminated_) return;
    terminated_ = true;
    auto keep = delegate_;
    if (keep) keep->applicationWillTerminate(*this);
    post(core::UIApplicationWillTerminateNotification);
}

void Application::simulateMemoryWarning() {
    auto keep = delegate_;
    if (keep) keep->applicationDidReceiveMemoryWarning(*this);
    post(core::UIApplicationDidReceiveMemoryWarningNotification);
    for (auto& vc : ViewController::liveControllers()) vc->didReceiveMemoryWarning();
}

// ---- Windows ----

std::vector<std::shared_ptr<Window>> Application::windows() const {
    // Entries whose window is gone or not visible are skipped, not removed. The sort must be
    // stable to keep the showing order within a level: A (level 0), B (level 1), C (level 0) come
    // out as A, C, B.
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : shown_)
        if (auto s = w.lock())
            if (s->isVisible()) out.push_back(s);
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->windowLevel < b->windowLevel; });
    return out;
}

std::shared_ptr<ViewController> Application::frontViewController() const {
    auto key = keyWindow();
    return key ? key->frontViewController() : nullptr;
}

// Gives no clock while the bar is hidden. The text is fixed, so a rendered screen does not vary
// with the time of day. With the 20-point bar the text box runs from y 3 to y 19.
std::optional<StatusBarClock> statusBarClockOf(const Application& app) {
    if (app.isStatusBarHidden()) return std::nullopt;
    Rect f = app.statusBarFrame();
    bool light = app.statusBarStyle() == StatusBarStyle::LightContent ||
                 app.statusBarStyle() == StatusBarStyle::BlackTranslucent ||
                 app.statusBarStyle() == StatusBarStyle::BlackOpaque;
    return StatusBarClock{"9:41", Rect(f.x(), f.y() + 3, f.width(), 16), gfx::Font::boldSystemFontOfSize(12),
                          light ? Color::white() : Color::black()};
}

namespace {

// The system's own parts of the screen: the status bar's clock and the keyboard.
void drawStatusBar(const Application& app, gfx::Canvas& canvas) {
    auto clock = statusBarClockOf(app);
    if (!clock) return;
    gfx::TextStyle style;
    style.font = clock->font;
    style.color = clock->color;
    style.alignment = gfx::TextAlignment::Center;
    style.numberOfLines = 1;
    canvas.drawText(clock->text, clock->rect, style);
}

void drawKeyboard(gfx::Canvas& canvas) {
    auto& k = Keyboard::shared();
    if (!k.isVisible()) return;
    Rect f = k.frame();
    canvas.fillRect(f, Color::fromBytes(209, 213, 219));
    // Keys per row; each row is centred against the ten-unit top row. At a width of 320 a unit is
    // 31.4 and a key 25.4 wide, so the nine-key row starts its first unit at 3 + 15.7 = 18.7.
    const int rows[] = {10, 9, 7};
    // Four rows share what is left after 60 points of spacing: 10 above, three gaps of 12, and 14
    // below. A frame 216 high gives keys of 39, with rows at 10, 61, 112 and 163.
    double keyH = (f.height() - 60) / 4;
    double unit = (f.width() - 6) / 10;
    for (int r = 0; r < 3; ++r) {
        double x = f.x() + 3 + (10 - rows[r]) * unit / 2;
        for (int i = 0; i < rows[r]; ++i)
            canvas.fillRoundedRect(Rect(x + i * unit + 3, f.y() + 10 + r * (keyH + 12), unit - 6, keyH), 5, Color::white());
    }
    // The fourth row is one wide key, five units across and centred.
    canvas.fillRoundedRect(Rect(f.midX() - unit * 2.5, f.y() + 10 + 3 * (keyH + 12), unit * 5, keyH), 5, Color::white());
}

void drawScreen(const Application& app, gfx::Canvas& canvas) {
    canvas.clear(Color::black());
    // The keyboard and the clock are drawn once, just before the first window at status-bar level
    // or above, so such a window covers them. This relies on windows() being sorted by level; if
    // no window is that high, they go on top after the loop.
    bool systemDrawn = false;
    for (auto& w : app.windows()) {
        if (!systemDrawn && w->windowLevel >= WindowLevelStatusBar) {
            drawKeyboard(canvas);
            drawStatusBar(app, canvas);
            systemDrawn = true;
        }
        w->layoutIfNeeded();
        // Shifts the origin to the window's frame for its content; restoring keeps the shift from
        // adding up over the next windows.
        canvas.save();
        canvas.translate(w->frame().x(), w->frame().y());
        renderInContext(w, canvas);
        canvas.restore();
    }
    if (!systemDrawn) {
        drawKeyboard(canvas);
        drawStatusBar(app, canvas);
    }
}

}  // namespace

// Although const, rendering lays out the shown windows through drawScreen, so pending layout work
// runs here.
gfx::Image Application::renderScreen(double scale) const {
    gfx::Canvas canvas(Screen::mainScreen().bounds().size, scale, true);
    drawScreen(*this, canvas);
    return canvas.image();
}

core::Status Application::renderScreenToPng(const core::fs::path& path, double scale) const {
    gfx::Canvas canvas(Screen::mainScreen().bounds().size, scale, true);
    drawScreen(*this, canvas);
    return canvas.writePng(path);
}

void Application::windowDidShow(const std::shared_ptr<Window>& window) {
    // Dropping the window's earlier entry before appending makes a window shown again the front
    // one of its level. Dead entries are cleared on the way.
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [&](auto& w) { return w.expired() || w.lock() == window; }),
                 shown_.end());
    shown_.push_back(window);
    // shown_ holds the order weakly and keep_ holds ownership, once for each window, until
    // windowDidHide releases it.
    if (std::find(keep_.begin(), keep_.end(), window) == keep_.end()) keep_.push_back(window);
}

void Application::windowDidHide(const std::shared_ptr<Window>& window) {
    shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                [&](auto& w) { return w.expired() || w.lock() == window; }),
                 shown_.end());
    keep_.erase(std::remove(keep_.begin(), keep_.end(), window), keep_.end());
    if (keyWindow_.lock() == window) {
        window->resignKeyWindow();
        // Cleared before makeKey runs, so the window that goes is not told a second time that it
        // resigned.
        keyWindow_.reset();
        // The app's front window still shown (normal level: never a status
        // bar's overlay) takes the keys again when a tip's own window goes,
        // so what is opened next, a sheet in the key window, has one.
        std::shared_ptr<Window> front;
        // The last match wins, which is the normal-level window shown most recently. If there is
        // none, the app is left without a key window.
        for (const auto& weak : shown_)
            if (auto w = weak.lock(); w && w->windowLevel == WindowLevelNormal) front = w;
        if (front) makeKey(front);
    }
}

// The old window resigns before the new one is stored, and the new one is stored before it hears
// that it became key, so keyWindow() is already right in that callback. A null window just takes
// the key status away.
void Application::makeKey(const std::shared_ptr<Window>& window) {
    auto old = keyWindow_.lock();
    if (old == window) return;
    if (old) old->resignKeyWindow();
    keyWindow_ = window;
    if (window) window->becomeKeyWindow();
    updateStatusBarFromControllers();
}

// ---- Status bar ----

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
    (void)animation;
    if (hidden == statusBarHidden_) return;
    // Taken before the flag changes, because statusBarFrame depends on it. On hiding, the delegate
    // gets the 20-point frame as the old one while statusBarFrame() is already empty.
    Rect old = statusBarFrame();
    statusBarHidden_ = hidden;
    auto keep = delegate_;
    if (keep) keep->applicationDidChangeStatusBarFrame(*this, old);
    post(UIApplicationDidChangeStatusBarFrameNotification);
    // Navigation bars sit under the status bar.
    for (auto& vc : ViewController::liveControllers())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->layoutNavigation();
}

void Application::setStatusBarStyle(StatusBarStyle style, bool animated) {
    (void)animated;
    statusBarStyle_ = style;
}

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    return {0, 0, Screen::mainScreen().bounds().width(), 20};
}

void Application::setStatusBarOrientation(InterfaceOrientation o) {
    if (o == orientation_) return;
    auto old = orientation_;
    // The new orientation is stored first, so the delegate can read it from the application and
    // compare it with the old one it is passed.
    orientation_ = o;
    auto keep = delegate_;
    if (keep) keep->applicationDidChangeStatusBarOrientation(*this, old);
}

bool Application::rotateInterface(InterfaceOrientation o, double duration) {
    if (o == InterfaceOrientation::Unknown || o == orientation_) return false;
    auto front = frontViewController();
    if (front) {
        // The enum's number is the bit position in the controller's mask, so a value of 3 tests
        // bit 1 << 3 = 8. Without a front controller nobody is asked and the status bar just
        // turns.
        unsigned mask = 1u << static_cast<unsigned>(o);
        if (!(front->supportedInterfaceOrientations() & mask) || !front->shouldAutorotate()) return false;
    }
    std::vector<std::shared_ptr<ViewController>> all;
    // Collects each controller ahead of its children, so parents hear every rotation step first.
    // It is a std::function because the lambda has to call itself.
    std::function<void(const std::shared_ptr<ViewController>&)> collect = [&](const std::shared_ptr<ViewController>& vc) {
        all.push_back(vc);
        for (auto& c : vc->childrenForAppearance()) collect(c);
    };
    if (front) collect(front);
    auto from = orientation_;
    // All controllers hear will-rotate while the old orientation still stands, and will-animate
    // after it has changed. Merging the two loops would show some of them the wrong orientation.
    for (auto& vc : all) vc->willRotateToInterfaceOrientation(o, duration);
    setStatusBarOrientation(o);
    for (auto& vc : all) vc->willAnimateRotationToInterfaceOrientation(o, duration);
    // Weak pointers let controllers dismissed during the rotation go; those are skipped when
    // did-rotate is sent. A negative duration counts as 0.
    std::vector<std::weak_ptr<ViewController>> weak(all.begin(), all.end());
    core::RunLoop::main().postAfter(std::max(0.0, duration), [weak, from] {
        for (auto& w : weak)
            if (auto vc = w.lock()) vc->didRotateFromInterfaceOrientation(from);
    });
    return true;
}

void Application::updateStatusBarFromControllers() {
    if (!viewControllerBasedStatusBarAppearance) return;
    auto front = frontViewController();
    if (!front) return;
    auto styleSource = front;
    // Follows the chain of delegating children to the controller that decides. It stops at null or
    // at a controller that names itself, and the limit of 100 ends a chain that loops. Hiding is
    // resolved separately below, so style and visibility may come from different controllers.
    for (size_t i = 0; i < 100; ++i) {
        auto c = styleSource->childViewControllerForStatusBarStyle();
        if (!c || c == styleSource) break;
        styleSource = c;
    }
    auto hiddenSource = front;
    for (size_t i = 0; i < 100; ++i) {
        auto c = hiddenSource->childViewControllerForStatusBarHidden();
        if (!c || c == hiddenSource) break;
        hiddenSource = c;
    }
    setStatusBarStyle(styleSource->preferredStatusBarStyle());
    setStatusBarHidden(hiddenSource->prefersStatusBarHidden());
}

void Application::tapStatusBar() {
    auto keep = delegate_;
    if (!keep) return;
    Touch t;
    t.phase = TouchPhase::Began;
    // Halfway down the 20-point bar. The touch goes straight to the delegate and passes through no
    // window, so it does not restart the auto-lock countdown.
    t.windowLocation = {statusBarFrame().midX(), 10};
    t.previousWindowLocation = t.windowLocation;
    t.timestamp = core::RunLoop::main().now();
    Event e{t.timestamp, {t}};
    keep->touchesBegan({t}, &e);
    t.phase = TouchPhase::Ended;
    // The event holds its own copy of the touch, so it must be given the one with the ended phase.
    e.touches = {t};
    keep->touchesEnded({t}, &e);
}

// ---- Opening URLs ----

std::string Application::schemeOf(const std::string& url) const {
    // Returns the scheme in lower case, or an empty string if there is none: "Tel:555" gives
    // "tel", while ":x", "a/b:c" and "my_app:x" give "" because of the missing name, the slash and
    // the underscore.
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return "";
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return "";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool Application::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    // The app's own schemes come first, so setCanOpenScheme with false does not switch one of them
    // off.
    if (ownSchemes_.count(scheme)) return true;
    auto it = schemeAnswers_.find(scheme);
    return it != schemeAnswers_.end() && it->second;
}

// The URL is recorded even when it is refused. For an own scheme, true means that delivery was
// queued; what the delegate later answers is not reported to the caller.
bool Application::openURL(const std::string& url) {
    openedURLs_.push_back(url);
    if (!canOpenURL(url)) return false;
    if (ownSchemes_.count(schemeOf(url))) {
        std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
        core::RunLoop::main().post([weak, url] {
            if (auto app = weak.lock()) app->deliverOpenURL(url, "");
        });
    }
    return true;
}

void Application::setCanOpenScheme(const std::string& scheme, bool canOpen) {
    schemeAnswers_[core::asciiLowercase(scheme)] = canOpen;
}

void Application::addOwnURLScheme(const std::string& scheme) { ownSchemes_.insert(core::asciiLowercase(scheme)); }

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication, const Value& annotation) {
    auto keep = delegate_;
    if (!keep) return false;
    return keep->applicationOpenURL(*this, url, sourceApplication, annotation);
}

// ---- Remote notifications ----

void Application::registerForRemoteNotificationTypes(unsigned types) {
    // Stored before registering, because registerForRemoteNotifications takes the types from the
    // user settings when this is 0.
    requestedTypes_ = types;
    registerForRemoteNotifications();
}

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
    settings_ = settings;
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    // The settings are current at once, but the delegate hears on a later loop turn. The lambda
    // has its own copy, so each call reports the settings it was given even if another call
    // follows.
    core::RunLoop::main().post([weak, settings] {
        auto app = weak.lock();
        if (!app) return;
        auto keep = app->delegate_;
        if (keep) keep->applicationDidRegisterUserNotificationSettings(*app, settings);
    });
}

void Application::registerForRemoteNotifications() {
    if (requestedTypes_ == 0) requestedTypes_ = settings_.types;
    ++registrationRequests_;
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    core::RunLoop::main().post([weak] {
        auto app = weak.lock();
        if (!app) return;
        auto keep = app->delegate_;
        // Looked up when the turn runs, not when registration was asked for, so a token or error
        // set in between still decides the answer. registered_ is updated before the delegate is
        // called, so enabledRemoteNotificationTypes() is already right there.
        if (app->token_) {
            app->registered_ = true;
            if (keep) keep->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*app, *app->token_);
        } else {
            app->registered_ = false;
            // With neither a token nor an error configured, registration fails with this default
            // error.
            core::Error error = app->registrationError_
                                    ? *app->registrationError_
                                    : core::Error("NSCocoaErrorDomain", 3010, "remote notifications are not supported");
            if (keep) keep->applicationDidFailToRegisterForRemoteNotificationsWithError(*app, error);
        }
    });
}

// A token and an error exclude each other: setting one clears the other. registered_ changes only
// when a registration request is answered.
void Application::setRemoteNotificationToken(const core::Data& token) {
    token_ = token;
    registrationError_.reset();
}

void Application::setRemoteNotificationRegistrationError(const core::Error& error) {
    registrationError_ = error;
    token_.reset();
}

void Application::deliverRemoteNotification(const Json& userInfo) {
    auto keep = delegate_;
    if (keep) keep->applicationDidReceiveRemoteNotification(*this, userInfo.is_object() ? userInfo : Json::object());
}

// ---- Background tasks ----

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    // Ids count up from 1 and are not reused, so ending a task twice cannot end a newer one, and 0
    // stays free for BackgroundTaskInvalid.
    BackgroundTaskIdentifier id = nextTask_++;
    tasks_[id] = std::move(handler);
    return id;
}

// Ending a task drops its handler without running it; an unknown id is ignored.
void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) { tasks_.erase(identifier); }

double Application::backgroundTimeRemaining() const {
    if (state_ != ApplicationState::Background) return DBL_MAX;
    // After 50 s in the background 180 - 50 = 130 are left; after 200 s the result is held at 0.
    return std::max(0.0, kBackgroundTimeAllowed - (core::RunLoop::main().now() - backgroundSince_));
}

void Application::scheduleBackgroundExpiry() {
    if (expiryTimer_) core::RunLoop::main().cancel(expiryTimer_);
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    expiryTimer_ = core::RunLoop::main().postAfter(kBackgroundTimeAllowed, [weak] {
        if (auto app = weak.lock()) {
            app->expiryTimer_ = 0;
            // Tasks expire only if the app is still in the background when the timer fires.
            if (app->state_ == ApplicationState::Background) app->expireBackgroundTasks();
        }
    });
}

// ---- Idle timer and auto-lock ----

void Application::setIdleTimerDisabled(bool disabled) {
    RL_ASSERT_MAIN_THREAD();
    // Setting the same value again is neither recorded nor allowed to restart the countdown.
    if (disabled == idleTimerDisabled_) return;
    idleTimerDisabled_ = disabled;
    idleTimerChanges_.push_back(disabled);
    restartAutoLock();
}

void Application::setAutoLockDelay(double seconds) {
    RL_ASSERT_MAIN_THREAD();
    // The test is written so that NaN, like a negative number, becomes 0, which means never lock.
    autoLockDelay_ = seconds > 0 ? seconds : 0;
    restartAutoLock();
}

void Application::userActivity() {
    // Touches on a locked screen unlock nothing: unlockDevice does.
    if (!locked_) restartAutoLock();
}

void Application::unlockDevice() {
    RL_ASSERT_MAIN_THREAD();
    if (!locked_) return;
    // Must be cleared before the two calls below: restartAutoLock starts no timer while the device
    // is locked, and the delegate should find it unlocked when it comes to the foreground.
    locked_ = false;
    enterForeground();
    restartAutoLock();
}

void Application::restartAutoLock() {
    auto& loop = core::RunLoop::main();
    // The pending timer goes first, whatever the settings, so at most one countdown exists and
    // disabling the idle timer stops it.
    if (autoLockTimer_) loop.cancel(autoLockTimer_), autoLockTimer_ = 0;
    if (locked_ || idleTimerDisabled_ || autoLockDelay_ <= 0) return;
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    autoLockTimer_ = loop.postAfter(autoLockDelay_, [weak] {
        if (auto app = weak.lock()) {
            app->autoLockTimer_ = 0;
            app->lockDevice();
        }
    });
}

void Application::lockDevice() {
    if (locked_ || idleTimerDisabled_) return;
    // Set before entering the background, so the delegate sees a locked device and a touch
    // arriving meanwhile starts no countdown. If the app is already in the background, only this
    // flag changes.
    locked_ = true;
    core::logInfo("ui", "the device locked after " + std::to_string(autoLockDelay_) + " s without a touch");
    enterBackground();
}

// ---- Sounds ----

void Application::playSystemSound(unsigned soundId) {
    RL_ASSERT_MAIN_THREAD();
    playedSounds_.push_back(soundId);
    core::logDebug("ui", "system sound " + std::to_string(soundId));
}

void Application::expireBackgroundTasks() {
    // Handlers usually call endBackgroundTask, which erases from tasks_, so the loop walks a copy
    // and checks the live map. With tasks 1, 2 and 3, if the handler of 1 ends 2, only those of 1
    // and 3 run.
    auto tasks = tasks_;
    for (auto& [id, handler] : tasks) {
        if (!tasks_.count(id)) continue;  // ended by an earlier handler
        if (handler) handler();
    }
    // The system ends whatever the handlers left open.
    tasks_.clear();
}

}  // namespace ui
