/*
 * Shares one location manager among all registered listeners and keeps the last fix for those who
 * join later. addListener and the app becoming active start the updates; an empty listener list,
 * the app resigning active or a denied permission stops them. Each fix is stored first and then
 * passed to every listener, while a failure clears the stored fix before the listeners hear of it.
 * The listener list survives a pause, and that is how updates resume without anyone registering
 * again.
 */
#include "app/map/RoamlightLocationManager.h"

#include <algorithm>

#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/AlertView.h"

namespace {
// Looked up with core::localized when the alert is shown, so the user sees the translated text and
// not this key.
constexpr const char* kLocationDeniedMessage = "LOCATION_ACCESS_SUGGESTION";  // a key
}  // namespace

std::shared_ptr<RoamlightLocationManager> RoamlightLocationManager::sharedInstance() {
    static core::SharedInstance<RoamlightLocationManager> instance;
    return instance.get([] { return create(); });
}

// Made in two steps because init uses weak_from_this and shared_from_this, which work only once a
// shared_ptr owns the object. In the constructor the first would be empty and the second would
// throw.
std::shared_ptr<RoamlightLocationManager> RoamlightLocationManager::create() {
    std::shared_ptr<RoamlightLocationManager> source(new RoamlightLocationManager());
    source->init();
    return source;
}

void RoamlightLocationManager::init() {
    locationManager_ = geo::LocationManager::create();
    // With a distance filter a device at rest may report nothing new for a long time. addListener
    // therefore cannot just wait for the next fix and restarts the updates when it has none to
    // hand out.
    locationManager_->distanceFilter = 5.0;
    locationManager_->desiredAccuracy = geo::kLocationAccuracyBest;
    locationManager_->delegate = weak_from_this();

    // The hub keeps its listeners alive; a weak capture lets a process reset
    // (tests) release the source together with the hub.
    std::weak_ptr<RoamlightLocationManager> weak = weak_from_this();
    auto hub = OstraNotificationCenter::sharedInstance();
    hub->addListener(shared_from_this(), core::UIApplicationDidBecomeActiveNotification,
                     [weak](const core::Notification&) {
                         if (auto self = weak.lock()) self->appBecomeActive();
                     });
    hub->addListener(shared_from_this(), core::UIApplicationWillResignActiveNotification,
                     [weak](const core::Notification&) {
                         if (auto self = weak.lock()) self->appEnterBackground();
                     });
}

// The location manager goes with the source, and its updates with it.
RoamlightLocationManager::~RoamlightLocationManager() = default;

// May be called while updates are already running, as addListener does for each further listener.
// The permission request waits for a later turn of the main loop, so startUpdatingLocation runs
// before it. The block holds the manager weakly and does nothing if the manager has gone by then.
void RoamlightLocationManager::startUpdating() {
    RL_ASSERT_MAIN_THREAD();
    if (locationManager_->respondsToRequestAuthorization()) {
        std::weak_ptr<geo::LocationManager> manager = locationManager_;
        core::dispatchMain([manager] {
            if (auto m = manager.lock()) m->requestWhenInUseAuthorization();
        });
    }
    locationManager_->startUpdatingLocation();
}

// Both values go together: addListener tests only latestLocation_ before it reads
// latestUpdateDate_.
void RoamlightLocationManager::dropCachedFix() {
    RL_ASSERT_MAIN_THREAD();
    latestLocation_.reset();
    latestUpdateDate_.reset();
}

void RoamlightLocationManager::addListener(const std::shared_ptr<RoamlightLocationManagerListener>& listener) {
    RL_ASSERT_MAIN_THREAD();
    if (!listener) return;
    // A second registration ends here, so it neither repeats the cached fix nor restarts the
    // updates for the others.
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
    listeners_.push_back(listener);
    // An age of exactly 30 s still counts as fresh; at 30.5 s the fix is dropped and the branch
    // below restarts the updates.
    if (latestLocation_ && core::Date::now().timeIntervalSinceDate(*latestUpdateDate_) > kCachedFixMaxAge)
        dropCachedFix();
    if (latestLocation_) {
        // Copied because the listener may remove itself inside the call. If it was the last one,
        // removeListener clears latestLocation_, and a reference into it would no longer be valid.
        geo::Location cached = *latestLocation_;
        listener->locationManager(*this, cached);
    } else {
        // A restart makes the service deliver a fresh first fix.
        locationManager_->stopUpdatingLocation();
    }
    startUpdating();
}

void RoamlightLocationManager::removeListener(const std::shared_ptr<RoamlightLocationManagerListener>& listener) {
    RL_ASSERT_MAIN_THREAD();
    std::erase(listeners_, listener);
    if (listeners_.empty()) {
        dropCachedFix();
        locationManager_->stopUpdatingLocation();
    }
}

// Without listeners the source stays stopped when the app returns. After a denied permission this
// also tries again, since the listeners are still registered.
void RoamlightLocationManager::appBecomeActive() {
    if (!listeners_.empty()) startUpdating();
}

// Runs on the resign-active notification, so a short interruption stops the updates too. The
// listeners stay in the list for appBecomeActive, and the dropped fix keeps an old position from
// reaching a screen that registers after the pause.
void RoamlightLocationManager::appEnterBackground() {
    dropCachedFix();
    locationManager_->stopUpdatingLocation();
}

void RoamlightLocationManager::locationManagerDidUpdateToLocation(geo::LocationManager& manager,
                                                                  const geo::Location& newLocation,
                                                                  const std::optional<geo::Location>& oldLocation) {
    RL_ASSERT_MAIN_THREAD();
    (void)manager, (void)oldLocation;
    latestLocation_ = newLocation;
    latestUpdateDate_ = core::Date::now();
    // An update can still arrive after the last listener has left; it stops the manager and
    // reaches nobody.
    if (listeners_.empty()) {
        locationManager_->stopUpdatingLocation();
        return;
    }
    // A copy: listeners may add or remove themselves from inside the call.
    auto listeners = listeners_;
    // The copied list holds strong references, so a listener that is removed during the round
    // stays alive and is still called in it. One added during the round waits for the next fix.
    for (const auto& listener : listeners) listener->locationManager(*this, newLocation);
}

void RoamlightLocationManager::locationManagerDidFailWithError(geo::LocationManager& manager,
                                                               const core::Error& error) {
    RL_ASSERT_MAIN_THREAD();
    (void)manager;
    // Cleared before the listeners are told, so none of them can read an outdated fix from
    // latestLocation() while handling the failure.
    dropCachedFix();
    auto listeners = listeners_;
    for (const auto& listener : listeners) listener->locationManagerUpdateFailed(*this);
    // Other errors leave the updates running, so a later fix can still arrive. Only a denied
    // permission stops them and tells the user.
    if (error.code == geo::kLocationErrorDenied) {
        locationManager_->stopUpdatingLocation();
        ui::AlertView::create(std::nullopt, core::localized(kLocationDeniedMessage), nullptr, core::localized("GOT_IT"))
            ->show();
    }
}

void RoamlightLocationManager::locationManagerDidChangeAuthorizationStatus(geo::LocationManager& manager,
                                                                           geo::AuthorizationStatus status) {
    RL_ASSERT_MAIN_THREAD();
    (void)manager;
    if (status == geo::AuthorizationStatus::AuthorizedAlways && !listeners_.empty()) startUpdating();
}
