#pragma once
// The location updates a map view runs for its user location: a location
// manager of its own whose fixes and failures go to two callbacks (on the
// main loop, as the manager delivers them). Stopping or destroying the feed
// stops the manager; callbacks never run after that.
//
// Main thread only.
#include <functional>
#include <memory>

#include "platform/core/Error.h"
#include "platform/geo/Location.h"

namespace geo {

class LocationManager;

class UserLocationFeed {
public:
    UserLocationFeed(std::function<void(const Location&)> onFix, std::function<void(const core::Error&)> onError);
    ~UserLocationFeed();
    UserLocationFeed(const UserLocationFeed&) = delete;
    UserLocationFeed& operator=(const UserLocationFeed&) = delete;

    void start();
    void stop();
    bool isRunning() const;

private:
    class Delegate;
    std::shared_ptr<Delegate> delegate_;
    std::shared_ptr<LocationManager> manager_;
};

}  // namespace geo
