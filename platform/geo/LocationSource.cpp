/*
 * Holds the device's position, permission and service switches and spreads changes to the
 * registered managers. Managers register when created and report each real start; what a start
 * brings is posted to the main loop, while pushed fixes, pushed errors and permission changes
 * reach delegates before the call returns. Scheduled and replayed fixes end in pushLocation, so
 * they follow the same rules as a direct push. Posted work holds weak references and looks at the
 * state again when it runs.
 */
#include "platform/geo/LocationSource.h"

#include <algorithm>

#include "platform/core/Date.h"
#include "platform/core/Device.h"
#include "platform/core/SharedInstance.h"
#include "platform/geo/LocationManager.h"

namespace geo {

namespace {
bool refuses(AuthorizationStatus s) {
    return s == AuthorizationStatus::Denied || s == AuthorizationStatus::Restricted;
}
}  // namespace

std::shared_ptr<LocationSource> LocationSource::shared() {
    static core::SharedInstance<LocationSource> instance;
    return instance.get([] { return std::make_shared<LocationSource>(); });
}

// Returns strong references in a list of its own, so a delegate may create or release managers
// during a delivery without disturbing the loop over them. A manager stopped halfway through is
// still in the list, and its own updating check turns the delivery away.
std::vector<std::shared_ptr<LocationManager>> LocationSource::liveManagers(bool updatingOnly) const {
    std::vector<std::shared_ptr<LocationManager>> out;
    for (const auto& weak : managers_) {
        auto m = weak.lock();
        if (m && (!updatingOnly || m->isUpdatingLocation())) out.push_back(std::move(m));
    }
    return out;
}

size_t LocationSource::updatingManagerCount() const { return liveManagers(true).size(); }

void LocationSource::managerCreated(const std::shared_ptr<LocationManager>& manager) {
    // Managers do not sign off when destroyed, so dead entries are swept out here to keep the list
    // from growing.
    std::erase_if(managers_, [](const std::weak_ptr<LocationManager>& w) { return w.expired(); });
    managers_.push_back(manager);
}

void LocationSource::managerStarted(const std::shared_ptr<LocationManager>& manager) {
    std::weak_ptr<LocationManager> weak = manager;
    // The order of these checks decides what a start reports: a refusal comes before an open
    // permission question, and that before a missing position.
    if (!servicesEnabled_ || refuses(status_)) {
        core::dispatchMain([weak] {
            if (auto m = weak.lock()) m->deliverError(kLocationErrorDenied);
        });
        return;
    }
    if (status_ == AuthorizationStatus::NotDetermined) {
        // Before system 8 starting is what prompts the user; later systems
        // wait for an explicit request.
        if (core::Device::compareSystemVersion("8.0") < 0) requestAuthorization(RequestKind::Always);
        // The manager stays marked as updating, so setAuthorizationStatus can serve it once the
        // user has answered.
        return;
    }
    if (!current_) {
        reportNoFixLater(manager);
        return;
    }
    if (deliverOnStart_) {
        std::weak_ptr<LocationSource> self = weak_from_this();
        core::dispatchMain([self, weak] {
            auto source = self.lock();
            auto m = weak.lock();
            // The position may have been cleared or the permission withdrawn since the start.
            // Whether the manager still updates is left to deliverLocation.
            if (!source || !m || !source->current_ || !isAuthorized(source->status_)) return;
            Location fresh = *source->current_;
            fresh.timestamp = core::Date::now();
            m->deliverLocation(fresh);
        });
    }
}

void LocationSource::reportNoFixLater(const std::shared_ptr<LocationManager>& manager) {
    if (!noFixAfter_) return;
    std::weak_ptr<LocationSource> self = weak_from_this();
    std::weak_ptr<LocationManager> weak = manager;
    // The fix count is captured as well because current_ alone can mislead: if the count was 3, a
    // push makes it 4, and a clear then empties current_ again, the mismatch still cancels the
    // report.
    core::dispatchAfter(*noFixAfter_, [self, weak, fixes = fixesPushed_] {
        auto source = self.lock();
        auto m = weak.lock();
        if (!source || !m || source->fixesPushed_ != fixes || source->current_ || !m->isUpdatingLocation()) return;
        if (!source->servicesEnabled_ || !isAuthorized(source->status_)) return;
        m->deliverError(kLocationErrorLocationUnknown);
    });
}

void LocationSource::pushLocation(Location fix) {
    if (fix.timestamp == core::Date()) fix.timestamp = core::Date::now();
    // Recorded even when nobody may receive it, so a later start or grant can deliver it, and set
    // before the deliveries so that a delegate asking for the current location gets this fix.
    current_ = fix;
    ++fixesPushed_;
    if (!servicesEnabled_ || !isAuthorized(status_)) return;
    for (const auto& m : liveManagers(true)) m->deliverLocation(fix);
}

void LocationSource::pushLocation(Coordinate coordinate, double horizontalAccuracy) {
    pushLocation(Location(coordinate, horizontalAccuracy, core::Date::now()));
}

void LocationSource::pushError(int code) {
    for (const auto& m : liveManagers(true)) m->deliverError(code);
}

// A fix without a timestamp is dated when it is pushed, not when it is scheduled.
core::RunLoop::TaskId LocationSource::scheduleLocation(double seconds, Location fix) {
    std::weak_ptr<LocationSource> self = weak_from_this();
    return core::dispatchAfter(seconds, [self, fix] {
        if (auto s = self.lock()) s->pushLocation(fix);
    });
}

core::RunLoop::TaskId LocationSource::scheduleError(double seconds, int code) {
    std::weak_ptr<LocationSource> self = weak_from_this();
    return core::dispatchAfter(seconds, [self, code] {
        if (auto s = self.lock()) s->pushError(code);
    });
}

void LocationSource::setAuthorizationStatus(AuthorizationStatus status) {
    if (status == status_) return;
    // Set before the delegates are told, so one that reads the status in its callback sees the new
    // value.
    status_ = status;
    for (const auto& m : liveManagers(false)) m->deliverAuthorizationStatus(status);
    if (refuses(status)) {
        // Listed afresh after the callbacks above, which may have started or stopped managers.
        for (const auto& m : liveManagers(true)) m->deliverError(kLocationErrorDenied);
    } else if (isAuthorized(status) && servicesEnabled_ && !current_) {
        for (const auto& m : liveManagers(true)) reportNoFixLater(m);
    } else if (isAuthorized(status) && servicesEnabled_ && deliverOnStart_) {
        // current_ holds a value here, because the branch above takes the case where it is empty.
        // The copy gets a new date and the stored fix keeps its own.
        Location fresh = *current_;
        fresh.timestamp = core::Date::now();
        for (const auto& m : liveManagers(true)) m->deliverLocation(fresh);
    }
}

void LocationSource::requestAuthorization(RequestKind kind) {
    // Logged even when the status is already settled and no prompt follows.
    requests_.push_back(kind);
    if (status_ != AuthorizationStatus::NotDetermined) return;
    // The answer is fixed at the time of the request; changing answer_ before the posted block
    // runs does not alter it.
    const AuthorizationStatus granted =
        answer_ ? *answer_
                : (kind == RequestKind::Always ? AuthorizationStatus::AuthorizedAlways
                                               : AuthorizationStatus::AuthorizedWhenInUse);
    // The user answers the prompt on a later turn, never inside the call.
    std::weak_ptr<LocationSource> self = weak_from_this();
    core::dispatchMain([self, granted] {
        auto s = self.lock();
        // With two requests pending, the first block to run settles the status and the other does
        // nothing.
        if (s && s->status_ == AuthorizationStatus::NotDetermined) s->setAuthorizationStatus(granted);
    });
}

core::Result<std::shared_ptr<GpxReplay>> LocationSource::replayGpx(const std::filesystem::path& path,
                                                                    GpxReplayOptions options) {
    auto track = GpxTrack::load(path);
    if (!track) return track.error();
    return replayTrack(std::move(*track), options);
}

std::shared_ptr<GpxReplay> LocationSource::replayTrack(GpxTrack track, GpxReplayOptions options) {
    auto replay = std::make_shared<GpxReplay>(std::move(track), options);
    std::weak_ptr<LocationSource> self = weak_from_this();
    // The weak reference keeps a running replay from holding the source alive; once the source is
    // gone, the remaining points go nowhere.
    replay->start([self](const Location& fix) {
        if (auto s = self.lock()) s->pushLocation(fix);
    });
    return replay;
}

}  // namespace geo
