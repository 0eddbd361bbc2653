/*
 * Builds and hands out the app's single state object, connects it to the network, trip, waypoint
 * and place code, and runs the sign-in and sign-out steps. sharedInstance creates the object and
 * runs build, which sets up the members, installs the hooks, and finally restores the saved state,
 * so restoring already finds everything connected. The outside code reaches the model through
 * callbacks holding weak pointers, and the model reaches the screens and services through the
 * OstraModelServices slots. The current user and trip are the shared state: their setters must run
 * on the main thread, and sign-in and sign-out load, save and clear them in a fixed order. The
 * last part picks the page the user sees and keeps one-time and timed flags in the defaults.
 */
#include "app/model/OstraModel.h"

#include <algorithm>
#include <mutex>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel+Internal.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraResumedTripReader.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/OstraWebSession.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "app/photo/OstraImageCache.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Reachability.h"
#include "platform/outside/CrashReporter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using modeldetail::defaults;
using modeldetail::savedTrips;

namespace {

// The class lock: recursive, so the restore at the end of the build may
// call sharedInstance on the building thread.
std::recursive_mutex& classLock() {
    static std::recursive_mutex m;
    return m;
}
// Never destroyed at exit, like every shared instance (core::SharedInstance).
std::shared_ptr<OstraModel>& instanceSlot() {
    static auto& instance = *new std::shared_ptr<OstraModel>();
    return instance;
}
// Holds the model while build() runs, apart from instanceSlot, so a nested sharedInstance call
// gets the object under construction instead of starting a second build.
std::shared_ptr<OstraModel>& buildingSlot() {
    static auto& building = *new std::shared_ptr<OstraModel>();
    return building;
}

// Registers the reset hook once per process, however many callers come through here. The hook
// itself survives a reset, so the next instance is covered without registering again.
void registerModelReset() {
    static std::once_flag once;
    std::call_once(once, [] {
        core::registerResetHook([] {
            std::shared_ptr<OstraModel> old;
            {
                std::lock_guard lock(classLock());
                // Moved to a local so the model's destructor, which cancels requests and timers,
                // runs after the class lock is released if this was the last reference.
                old = std::move(instanceSlot());
                buildingSlot().reset();
            }
            if (old && old->reachability) old->reachability->stopNotifier();
            // Assigned in place: references obtained earlier from shared() stay valid and see the
            // default slots.
            OstraModelServices::shared() = OstraModelServices::defaults();
            savedTrips().reset();
        });
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Services slots

OstraModelServices OstraModelServices::defaults() {
    // Every slot gets a callable, because callers in this class invoke them without testing for
    // empty; an empty std::function would throw std::bad_function_call. A slot added to the struct
    // needs a default here too.
    OstraModelServices s;
    s.registerForDeviceToken = [] {};
    s.checkNotificationAndSNSConnection = [] {};
    s.checkSNSConnection = [] {};
    s.logoutSelfForPushnotification = [] {};
    s.shareNewPassport = [](std::shared_ptr<OstraPassportInfo>) {};
    s.syncTimeToCheck = [] {};
    s.stopTrack = [] {};
    s.tutorialIsPlaying = [] { return false; };
    s.showBadgetWithCount = [](const std::shared_ptr<ui::ViewController>&, unsigned) {};
    s.startTutorial = [](const std::shared_ptr<ui::ViewController>&) {};
    s.selectFirstTab = [](const std::shared_ptr<ui::ViewController>&) {};
    s.setSyncingProgress = [](const std::shared_ptr<ui::ViewController>&, unsigned) {};
    s.changeTabimage = [](const std::shared_ptr<ui::ViewController>&) {};
    return s;
}

OstraModelServices& OstraModelServices::shared() {
    // Slots may be installed before the model is first asked for, so the hook is registered here
    // as well; otherwise a reset could leave them installed.
    registerModelReset();
    static OstraModelServices services = OstraModelServices::defaults();
    return services;
}

// ---------------------------------------------------------------------------
// Singleton

std::shared_ptr<OstraModel> OstraModel::sharedInstance() {
    registerModelReset();
    // Held for the whole build: another thread's first call waits here and then gets the finished
    // model, while the building thread passes again because the lock is recursive.
    std::lock_guard lock(classLock());
    if (instanceSlot()) return instanceSlot();
    if (buildingSlot()) return buildingSlot();
    auto model = std::make_shared<OstraModel>();
    buildingSlot() = model;
    // Separate from the constructor because build takes weak_from_this, which yields an empty
    // pointer until a shared_ptr owns the object.
    model->build();
    // Published before the building slot is cleared, so the model is in at least one slot from
    // here on.
    instanceSlot() = model;
    buildingSlot().reset();
    return model;
}

std::shared_ptr<OstraModel> OstraModel::existingInstance() {
    // During a build on another thread this waits, then sees the finished instance; on the
    // building thread it returns the one being built.
    std::lock_guard lock(classLock());
    return instanceSlot() ? instanceSlot() : buildingSlot();
}

bool OstraModel::hasSignedInUser() {
    // Goes through existingInstance, so a mere question about the user never sets off the build
    // and its restore.
    auto model = existingInstance();
    return model && model->currentUserInfo();
}

uint64_t OstraModel::signedInUserId() {
    auto model = existingInstance();
    auto user = model ? model->currentUserInfo() : nullptr;
    return user ? user->userId : 0;
}

OstraModel::OstraModel() = default;

// Stops the work that may outlive the model: the resume timer, the reader of a downloaded trip and
// the accessor's requests. Each pointer is tested because a model can go away before any of them
// was made.
OstraModel::~OstraModel() {
    if (resumeTimer_) resumeTimer_->invalidate();
    if (resumedTripReader_) resumedTripReader_->cancel();
    if (accessor) accessor->clearAllRequests();
}

void OstraModel::build() {
    // 1. Nobody signed in, no trip.
    setCurrentUserInfo(nullptr);
    setCurrentTripInfo(nullptr);
    // 2. The page model.
    currentTripModel = std::make_shared<OstraCurrentTripPageModel>();
    // 3. The app delegate's navigation controller, when the window is built.
    if (auto app = ui::Application::sharedApplication(); app && app->delegate()) {
        if (auto window = app->delegate()->window())
            rootNavigationController = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    }
    // 4. Reachability of the API host and the parse queue.
    reachability = http::Reachability::reachabilityForURL(ostraAPIBase());
    // Must exist before installHooks, which hands this queue to the older request stack.
    operationQueue = std::make_shared<core::SerialQueue>(kOstraParseQueueName);
    if (reachability) {
        // The model owns the reachability object, so a strong capture in its block would form a
        // cycle and keep both alive.
        std::weak_ptr<OstraModel> weak = weak_from_this();
        reachability->setStatusChangedBlock([weak](http::NetworkStatus) {
            auto self = weak.lock();
            if (!self) return;
            core::NotificationCenter::defaultCenter()->post(
                kReachabilityChangedNotification, core::AnyObject(self),
                core::UserInfo(Json{{"status", static_cast<int>(self->networkStatus())}}));
        });
        // Started after the block is set, so a change reported right at the start finds its
        // handler.
        reachability->startNotifier();
    }
    // 5. The store and the image loader. Writes of an earlier process that
    // was killed mid-write left their temporary files behind; nobody else
    // ever removes them.
    localCache = std::make_shared<OstraLocalCache>();
    OstraLocalCache::saveAtProcessExit(localCache);
    imageCache = std::make_shared<OstraImageCache>();
    for (const auto& folder : {core::AppHome::documents(), localCache->documentRoot(), localCache->imageRoot(),
                               core::AppHome::library(), core::AppHome::preferences()})
        core::removeLeftoverTemporaryFiles(folder);
    {
        // Weak for the same reason as above: the store belongs to the model and keeps these
        // callbacks.
        std::weak_ptr<OstraModel> weak = weak_from_this();
        localCache->currentTripSource = [weak]() -> std::shared_ptr<OstraTrip> {
            auto self = weak.lock();
            return self ? self->currentTripInfo() : nullptr;
        };
        // While a damaged app.data is kept aside, the trips it held are not
        // known: the store must delete none of their files.
        localCache->storedTrips = []() -> core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>> {
            // Tested before app.data is read, so a newer, readable app.data does not lift the
            // protection while the damaged copy is still there.
            if (auto aside = OstraModel::keptAsideTripsArchive())
                return core::Error(core::kArchiveErrorDomain, int(core::ArchiveError::Damaged),
                                   "a damaged app.data is kept as " + aside->filename().string() +
                                       ": the trips it held are not known");
            return OstraModel::storedTrips();
        };
        localCache->dumpTripsInfoToDisk = [weak] {
            if (auto self = weak.lock()) self->dumpTripsInfoToDisk();
        };
    }
    // 6.
    feedType = 1;
    accessor = std::make_shared<OstraHTTPAccessor>();
    deviceToken.reset();
    addingWaypointAnimated = false;
    jumpToNotificationPageAfterLogin = false;
    // 7.
    auto languages = core::preferredLanguages();
    // An empty language list counts as not Chinese, and just the first entry matters: "en"
    // followed by "zh-Hans" gives false.
    chinese = !languages.empty() && languages.front() == "zh-Hans";

    // Has to precede the restore below, which can sign the user in and so set off code that asks
    // for the current user and trip through these hooks.
    installHooks();
    reportDamagedPreferences();
    // 8.
    loadDataForOfflineMode();
}

void OstraModel::installHooks() {
    // The hooks live in process-wide objects, so they hold the model weakly. Once it is gone they
    // do nothing or answer with null, 0, false or the device's language, and a newly built model
    // replaces them with its own.
    std::weak_ptr<OstraModel> weak = weak_from_this();
    webSession::install();

    auto& net = OstraNetHooks::shared();
    net.userDidLogout = [weak] {
        if (auto self = weak.lock()) self->userDidLogout();
    };
    net.signedIn = [weak] {
        auto self = weak.lock();
        return self && self->currentUserInfo() != nullptr;
    };
    net.userDidLogin = [weak] {
        if (auto self = weak.lock()) self->userDidLogin();
    };
    // Read from the accessor's queue: only the flag, never the class lock.
    net.chinese = [weak] {
        auto self = weak.lock();
        return self ? self->chinese : core::prefersChinese();
    };
    // Uses the queue made in build; this call is why installHooks cannot run earlier.
    setOstraParseQueue(operationQueue);

    auto& model = OstraModelHooks::shared();
    model.currentUserInfo = [weak]() -> std::shared_ptr<OstraUserInfo> {
        auto self = weak.lock();
        return self ? self->currentUserInfo() : nullptr;
    };
    model.setCurrentUserInfo = [weak](std::shared_ptr<OstraUserInfo> user) {
        if (auto self = weak.lock()) self->setCurrentUserInfo(std::move(user));
    };
    model.chinese = [weak] {
        auto self = weak.lock();
        return self ? self->chinese : core::currentLanguage() == "zh-Hans";
    };
    // 0 stands for no current trip, so callers need no separate test for null.
    model.currentTripLocalId = [weak]() -> uint64_t {
        auto self = weak.lock();
        auto trip = self ? self->currentTripInfo() : nullptr;
        return trip ? trip->localId : 0;
    };

    auto& trip = OstraTripHooks::shared();
    trip.currentTrip = [weak]() -> std::shared_ptr<OstraTrip> {
        auto self = weak.lock();
        return self ? self->currentTripInfo() : nullptr;
    };
    trip.currentTripDidSync = [weak] {
        if (auto self = weak.lock()) self->currentTripDidSync();
    };
    trip.setProgressForData = [weak](float progress, bool forData) {
        if (auto self = weak.lock()) self->setProgress(progress, forData);
    };
    trip.saveCurrentTripWaypointImage = [weak](const std::shared_ptr<OstraWaypoint>& waypoint) {
        auto self = weak.lock();
        if (self && self->localCache) self->localCache->saveCurrentTripWaypointImage(waypoint);
    };

    OstraWaypoint::setCurrentTripProvider([weak]() -> std::shared_ptr<OstraWaypointTrip> {
        auto self = weak.lock();
        return self ? self->currentTripInfo() : nullptr;
    });
    OstraWaypoint::setWiFiProvider([weak] {
        auto self = weak.lock();
        return self && self->networkStatus() == OstraNetworkStatus::WiFi;
    });
    // Needs no model: the passport goes to the service slot first and is then posted for
    // listeners. A null passport is dropped before either.
    OstraPlace::setNewPassportHandler([](std::shared_ptr<OstraPassportInfo> passport) {
        if (!passport) return;
        OstraModelServices::shared().shareNewPassport(passport);
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_NEW_PASSPORT_EARNED, core::AnyObject(passport));
    });
}

// ---------------------------------------------------------------------------
// Fields with effects

void OstraModel::setCurrentUserInfo(std::shared_ptr<OstraUserInfo> user) {
    RL_ASSERT_MAIN_THREAD();
    // Read before the new user is stored, since the comparison below needs the old state.
    const uint64_t before = currentUserInfo_ ? currentUserInfo_->userId : 0;
    // The id alone is not enough, because 0 also means nobody: going from nobody to a user with id
    // 0 leaves the id unchanged, but this flag turns the change into a notification. Storing a
    // fresh object for the same user, say 42 over 42, posts nothing.
    const bool wasSignedIn = currentUserInfo_ != nullptr;
    currentUserInfo_ = std::move(user);
    uint64_t id = currentUserInfo_ ? currentUserInfo_->userId : 0;
    // Pages loaded from now on carry the new session (or none).
    webSession::changed();
    if (id != before || wasSignedIn != (currentUserInfo_ != nullptr))
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_SIGNED_IN_USER_CHANGED);
    // Signing out overwrites the earlier values with "0", an empty name and a null object, so
    // later crash reports do not carry the previous user.
    outside::CrashReporter::setUserIdentifier(core::format("%llu", static_cast<unsigned long long>(id)));
    outside::CrashReporter::setUserName(currentUserInfo_ ? currentUserInfo_->userName : std::string());
    outside::CrashReporter::setObjectValue(
        currentUserInfo_ ? Json{{"userId", currentUserInfo_->userId}, {"userName", currentUserInfo_->userName}} : Json(),
        "current_user");
}

void OstraModel::setCurrentTripInfo(std::shared_ptr<OstraTrip> trip) {
    RL_ASSERT_MAIN_THREAD();
    if (trip == currentTripInfo_) return;
    currentTripInfo_ = std::move(trip);
    // Copied just when the trip changes, so the user should be set before the trip; setting a user
    // later does not touch the trip already stored.
    if (currentTripInfo_) currentTripInfo_->userInfo = currentUserInfo_;
}

void OstraModel::setNotification_count(unsigned count) {
    RL_ASSERT_MAIN_THREAD();
    // Stored before the badges and the notification, so an observer reading notification_count
    // gets the new value.
    notificationCount_ = count;
    if (auto app = ui::Application::sharedApplication()) app->setApplicationIconBadgeNumber(static_cast<int>(count));
    if (rootNavigationController && !rootNavigationController->viewControllers().empty())
        OstraModelServices::shared().showBadgetWithCount(rootNavigationController->viewControllers().front(), count);
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_UNREAD_COUNT_CHANGED, core::AnyObject(shared_from_this()));
}

std::string OstraModel::uuid() {
    // Made on first use and then reused. The usual 36-character form loses its four dashes and
    // becomes 32 characters.
    if (!uuid_) uuid_ = core::replaceAll(core::uuidString(), "-", "");
    return *uuid_;
}

// ---------------------------------------------------------------------------
// Sign-in and sign-out

void OstraModel::userDidLogin() {
    RL_ASSERT_MAIN_THREAD();
    auto& services = OstraModelServices::shared();
    outside::CrashReporter::setBoolValue(true, "signed_in");
    // Must come before the save: saving writes the trip in memory under the user's id, and without
    // loading first that would replace the stored trip with whatever is there, possibly nothing.
    loadTripFromDisk();
    saveForOfflineMode();
    services.registerForDeviceToken();
    // Runs after the trip is loaded, because whether to fetch one from the server depends on the
    // content of the device's current trip.
    syncCurrentTrip();
    // Tablets stop here, so the notification check and the tutorial below are for phones.
    if (core::Device::isPad()) {
        services.checkSNSConnection();
        return;
    }
    services.checkNotificationAndSNSConnection();
    auto visible = visibleViewController();
    // The tutorial starts only if the root screen itself is in view; with another page on top or
    // presented over it, nothing happens.
    if (visible && ui::ClassRegistry::shared().classNameOf(visible) == "RootViewController")
        services.startTutorial(visible);
}

void OstraModel::userDidLogout() {
    RL_ASSERT_MAIN_THREAD();
    // Nothing is offered to a user who left; whoever waited goes on.
    modeldetail::resumeOfferUserLeft();
    cancelResumedTripReading();
    outside::CrashReporter::setBoolValue(false, "signed_in");
    // The first of two saves: the user is still set, so their trip reaches app.data before memory
    // is cleared.
    saveForOfflineMode();
    // A step of its upload may still be on its way: a sign-in again takes this
    // very object back, so the answer is not applied to a copy that is lost.
    if (currentUserInfo_ && currentTripInfo_) signedOutTrips_[currentUserInfo_->userId] = currentTripInfo_;
    // Clears user and trip, so it must follow the save and the signedOutTrips_ entry, which both
    // need them.
    resetAppStatus();
    // The second save finds no user and therefore removes the stored one; without it the next
    // launch could restore the account just left.
    saveForOfflineMode();
    if (rootNavigationController) rootNavigationController->popToRootViewControllerAnimated(false);
    std::weak_ptr<OstraModel> weak = weak_from_this();
    // Deferred to a later turn of the main loop, after the pop above has been carried out, so the
    // model and its root stack are tested again when it runs.
    core::dispatchMain([weak] {
        auto self = weak.lock();
        if (!self || !self->rootNavigationController || self->rootNavigationController->viewControllers().empty()) return;
        OstraModelServices::shared().selectFirstTab(self->rootNavigationController->viewControllers().front());
    });
    auto d = defaults();
    d->removeObjectForKey(kOstraSessionIdKey);
    d->synchronizeOrLog();
    setNotification_count(0);
    // The older stack's session: its session-only cookies and the stored
    // authorization.
    auto cookies = http::CookieStorage::shared();
    // Cookies with an expiry date are left alone by this loop.
    for (const auto& cookie : cookies->cookies())
        if (cookie.isSessionOnly()) cookies->deleteCookie(cookie);
    OstraJsonRequest::cleanAuthorization();
    RLInterfaceManager::shared()->get("check_version/", Json{{"version", core::Bundle::shortVersion()}}, false, nullptr,
                                      nullptr);
}

// ---------------------------------------------------------------------------
// Screens and one-time flags

std::shared_ptr<ui::ViewController> OstraModel::visibleViewController() const {
    auto visible = rootNavigationController ? rootNavigationController->visibleViewController() : nullptr;
    // A page presented over a presented one (a stack opened over the first-run
    // guide) is what the user sees.
    for (int depth = 0; visible && depth < 16; ++depth) {
        // Follows the chain of presented pages to its end. The limit of 16 steps and the test for
        // a page presenting itself keep a circular chain from looping forever.
        auto presented = visible->presentedViewController();
        if (!presented || presented == visible) break;
        visible = presented;
    }
    return visible;
}

// Looks at the stack alone; unlike visibleViewController it does not follow presented pages.
std::shared_ptr<ui::ViewController> OstraModel::topViewController() const {
    return rootNavigationController ? rootNavigationController->topViewController() : nullptr;
}

std::shared_ptr<ui::ViewController> OstraModel::showLoginPrompt() {
    RL_ASSERT_MAIN_THREAD();
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered("OstraUserLoginController")) {
        core::logWarning("OstraModel", "no sign-in screen (OstraUserLoginController) is registered");
        return nullptr;
    }
    auto login = registry.make<ui::ViewController>("OstraUserLoginController");
    if (!login) return nullptr;
    // With no page in view the screen is still returned but not presented, so a non-null result
    // does not prove that it is showing.
    if (auto visible = visibleViewController()) visible->presentViewController(login, true);
    return login;
}

bool OstraModel::showHotTravellers() {
    // The flag is kept per user: id 42 gives the key "HOT_USER_TAG_IN_DEFAULTS1_42", and with
    // nobody signed in the key ends in 0.
    uint64_t id = currentUserInfo_ ? currentUserInfo_->userId : 0;
    return tagValid(core::format(kOstraHotUserTagFormat, std::to_string(id)));
}

void OstraModel::showHotUsers(const std::vector<int>& types) {
    RL_ASSERT_MAIN_THREAD();
    // Worked on as a copy, since type 2 may be added. Given {0, 1} and a due travellers step, it
    // becomes {0, 1, 2}: the screen opens with type 0 and gets [1, 2] as followingTypes. An empty
    // list becomes {2}, or opens nothing if the step is not due.
    std::vector<int> list = types;
    // The travellers step first joins the list: a new account, linked to no
    // network, is shown it alone.
    if (std::find(list.begin(), list.end(), 2) == list.end() && showHotTravellers()) list.push_back(2);
    if (list.empty()) return;
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered("RLHotUserViewController")) {
        core::logWarning("OstraModel", "no recommended-users screen (RLHotUserViewController) is registered");
        return;
    }
    auto screen = registry.make<ui::ViewController>("RLHotUserViewController");
    if (!screen) return;
    // A failure here is logged and the screen is still pushed, without that value.
    if (auto status = registry.setValueForKey(screen, "type", list.front()); !status)
        core::logWarning("OstraModel", status.error().description());
    if (list.size() > 1) {
        Json following = Json::array();
        for (size_t i = 1; i < list.size(); ++i) following.push_back(list[i]);
        if (auto status = registry.setValueForKey(screen, "followingTypes", following); !status)
            core::logWarning("OstraModel", status.error().description());
    }
    // Prefers the stack of the page in view, so the screen is not pushed underneath a presented
    // stack; the root stack is the fallback.
    auto visible = visibleViewController();
    auto nav = visible ? visible->navigationController() : nullptr;
    if (!nav) nav = rootNavigationController;
    if (nav) nav->pushViewController(screen, true);
}

// Not a plain query: the first call that returns true also stores the flag, so asking again for
// the same user gives false. Call it only when the screen will really be shown.
bool OstraModel::shouldShowHotUsersForOldUsers() {
    if (!currentUserInfo_) return false;
    bool linked = currentUserInfo_->connectedTo("sina") || currentUserInfo_->connectedTo("tencent");
    if (!linked && !showHotTravellers()) return false;
    const std::string key = core::format("%@_skip_hotusers", std::to_string(currentUserInfo_->userId));
    auto d = defaults();
    // Tests whether anything is stored, not its value, so even a stored false suppresses the
    // screen.
    if (!core::isMissing(d->objectForKey(key))) return false;
    d->setBool(true, key);
    d->synchronizeOrLog();
    return true;
}

// Type 0 goes with "sina" and 1 with "tencent". With neither linked the list is empty, and
// showHotUsers may still add the travellers step.
void OstraModel::showHotusersForOldUsers() {
    std::vector<int> types;
    if (currentUserInfo_ && currentUserInfo_->connectedTo("sina")) types.push_back(0);
    if (currentUserInfo_ && currentUserInfo_->connectedTo("tencent")) types.push_back(1);
    showHotUsers(types);
}

// The stored flag means "skip", hence the negation: the reminder shows until
// skipGeoTagReminderForever sets it.
bool OstraModel::showGeoTagReminder() { return !defaults()->boolForKey(kOstraGeoSkipKey); }

void OstraModel::skipGeoTagReminderForever() {
    defaults()->setBool(true, kOstraGeoSkipKey);
    defaults()->synchronizeOrLog();
}

bool OstraModel::showTutorial() { return !defaults()->boolForKey(kOstraTutorialReadKey); }

void OstraModel::skipTutorial() {
    defaults()->setBool(true, kOstraTutorialReadKey);
    defaults()->synchronizeOrLog();
}

// Starts a waiting period: set at 1000 with expireIn 60, it stores 1060, and tagValid answers
// false until the clock is past 1060. Calling it again replaces the earlier end time.
void OstraModel::setTag(const std::string& key, double expireIn) {
    defaults()->setDouble(core::Date::now().timeIntervalSince1970() + expireIn, key);
}

// True means the step is due, not that a tag is in force. The comparison is strict, so at exactly
// the stored second the answer is still false.
bool OstraModel::tagValid(const std::string& key) {
    Json stored = defaults()->objectForKey(key);
    if (core::isMissing(stored)) return true;
    return core::Date::now().timeIntervalSince1970() > core::toDouble(&stored);
}
