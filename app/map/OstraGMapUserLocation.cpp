/*
 * Takes raw fixes from the shared location source, converts them on a serial queue and applies
 * them to the marker on the main thread. A fix enters through locationManager, waits in
 * pendingLocation_, moves to calculatingLocation_ for the conversion and ends in
 * invokeSetCoordinate, which tells the map's delegate and starts the next one. The two optionals
 * are touched on the main thread only, so they need no lock; the queue works on copies.
 */
#include "app/map/OstraGMapUserLocation.h"

#include "app/map/MarsCoordinate.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Device.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/MapView.h"
#include "platform/ui/NamedImages.h"
#include "platform/core/ThreadCheck.h"

OstraGMapUserLocation::OstraGMapUserLocation() { geo::Annotation::setCoordinate(kOstraInvalidCoordinate); }

OstraGMapUserLocation::~OstraGMapUserLocation() = default;

std::shared_ptr<OstraGMapUserLocation> OstraGMapUserLocation::self() {
    return std::static_pointer_cast<OstraGMapUserLocation>(shared_from_this());
}

geo::Coordinate OstraGMapUserLocation::coordinate() const {
    return gotLocation() ? geo::Annotation::coordinate() : geo::Coordinate{0, 0};
}

// Reads the base class's coordinate by its qualified name: the override calls gotLocation()
// itself, so going through it would recurse without end.
bool OstraGMapUserLocation::gotLocation() const { return geo::CoordinateIsValid(geo::Annotation::coordinate()); }

void OstraGMapUserLocation::startLocate() {
    RL_ASSERT_MAIN_THREAD(); RoamlightLocationManager::sharedInstance()->addListener(self()); }

void OstraGMapUserLocation::stopLocate() {
    RL_ASSERT_MAIN_THREAD(); RoamlightLocationManager::sharedInstance()->removeListener(self()); }

void OstraGMapUserLocation::setMarkerImage(const char* name) {
    auto map = mapreference();
    if (!map) return;
    if (auto view = map->viewForAnnotation(shared_from_this())) view->setImage(ui::imageNamed(name));
}

void OstraGMapUserLocation::locationManager(RoamlightLocationManager&, const geo::Location& updateLocation) {
    RL_ASSERT_MAIN_THREAD();
    // The image changes only on the first fix after a start or a failure, not at every fix.
    if (!isUpdating()) {
        setUpdating(true);
        setMarkerImage(kUpdatingImage);
    }
    // Overwrites a fix still waiting: with A in conversion and B waiting, an arriving C replaces
    // B, and C is converted after A.
    pendingLocation_ = updateLocation;
    doCheckLocationList();
}

void OstraGMapUserLocation::doCheckLocationList() {
    if (!queue_) queue_ = std::make_unique<core::SerialQueue>("OstraGMapUserLocation");
    // calculatingLocation_ doubles as the busy flag; invokeSetCoordinate clears it and calls back
    // here.
    if (calculatingLocation_ || !pendingLocation_) return;
    calculatingLocation_ = std::move(pendingLocation_);
    // A moved-from optional still counts as filled, so without this reset the same fix would be
    // converted again.
    pendingLocation_.reset();
    // The map type is read here, on the main loop, not on the queue.
    auto map = mapreference();
    // For example, a satellite map on system 5.1 keeps the fix as it came, while on 6.0 the same
    // map gets it converted.
    const bool toOffsetDatum =
        (map && map->mapType() == geo::MapType::Standard) || core::Device::compareSystemVersion("6.0") >= 0;
    // Held weakly so that a queued conversion does not keep the marker alive; if the marker is
    // gone, the result is dropped.
    std::weak_ptr<OstraGMapUserLocation> weak = self();
    geo::Location fix = *calculatingLocation_;
    queue_->async([weak, fix, toOffsetDatum] {
        geo::Location converted = doCalculateWithCoordinate(fix, toOffsetDatum);
        core::dispatchMain([weak, converted] {
            if (auto marker = weak.lock()) marker->invokeSetCoordinate(converted);
        });
    });
}

// Static and without access to members, as it runs off the main thread. Only the coordinate
// changes; the fix's other values, such as its accuracy, are carried over.
geo::Location OstraGMapUserLocation::doCalculateWithCoordinate(const geo::Location& fix, bool toOffsetDatum) {
    geo::Location converted = fix;
    if (toOffsetDatum) converted.coordinate = MarsCoordinateFromWGS84(fix.coordinate);
    return converted;
}

void OstraGMapUserLocation::invokeSetCoordinate(const geo::Location& location) {
    auto map = mapreference();
    if (map) {
        if (auto delegate = map->delegate.lock()) {
            // setLocation moves the marker to the fix and keeps it as location().
            setLocation(location);
            delegate->mapViewDidUpdateUserLocation(*map, self());
        }
    }
    // Done even when the fix was not applied, and before the next check; otherwise the busy flag
    // would stay set and no later fix would be converted.
    calculatingLocation_.reset();
    doCheckLocationList();
}

void OstraGMapUserLocation::locationManagerUpdateFailed(RoamlightLocationManager&) {
    RL_ASSERT_MAIN_THREAD();
    // Tested before the flag is cleared, so a run of failures greys the image once, though the
    // delegate hears of each.
    if (isUpdating()) setMarkerImage(kFailedImage);
    setUpdating(false);
    // The map re-places (and so redraws) the marker where it was.
    coordinateDidChange();
    auto map = mapreference();
    if (!map) return;
    if (auto delegate = map->delegate.lock())
        delegate->mapViewDidFailToLocateUserWithError(*map, geo::locationError(geo::kLocationErrorLocationUnknown));
}
