/*
 * Passes a location manager's fixes and failures on to two callbacks through a private delegate
 * that holds a running flag. start() and stop() set the flag before they touch the manager, and
 * both delegate methods check it, so whatever the manager still delivers after stop() is dropped.
 */
#include "platform/geo/UserLocationFeed.h"

#include "platform/geo/LocationManager.h"

namespace geo {

class UserLocationFeed::Delegate : public LocationManagerDelegate {
public:
    Delegate(std::function<void(const Location&)> onFix, std::function<void(const core::Error&)> onError)
        : onFix(std::move(onFix)), onError(std::move(onError)) {}
    void locationManagerDidUpdateToLocation(LocationManager&, const Location& fix,
                                            const std::optional<Location>&) override {
        if (running && onFix) onFix(fix);
    }
    void locationManagerDidFailWithError(LocationManager&, const core::Error& error) override {
        if (running && onError) onError(error);
    }
    std::function<void(const Location&)> onFix;
    std::function<void(const core::Error&)> onError;
    bool running = false;
};

UserLocationFeed::UserLocationFeed(std::function<void(const Location&)> onFix,
                                   std::function<void(const core::Error&)> onError)
    : delegate_(std::make_shared<Delegate>(std::move(onFix), std::move(onError))), manager_(LocationManager::create()) {
    manager_->delegate = delegate_;
}

// Clears the flag too, so a delegate that outlives the feed calls nothing.
UserLocationFeed::~UserLocationFeed() { stop(); }

void UserLocationFeed::start() {
    // Set first, so a fix delivered from inside startUpdatingLocation() already gets through.
    delegate_->running = true;
    manager_->startUpdatingLocation();
}

void UserLocationFeed::stop() {
    delegate_->running = false;
    manager_->stopUpdatingLocation();
}

bool UserLocationFeed::isRunning() const { return delegate_->running; }

}  // namespace geo
