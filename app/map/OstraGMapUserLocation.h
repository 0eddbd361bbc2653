#pragma once
// The own position marker of the trip maps, used instead of the map view's
// own user-location display: fixes come from the shared location source
// (RoamlightLocationManager), are converted to the offset datum off the main
// loop and move the marker on its map view, whose delegate then hears
// mapViewDidUpdateUserLocation with this annotation.
//
// Conversion. At most one fix is converted at a time, on the marker's own
// serial queue; while one is, the newest fix that arrives waits and replaces
// any fix already waiting, so fixes arriving faster than they are converted
// collapse to the newest. The offset datum is used on the street map type,
// and on every type from system 6.0 on; the map type is read when the fix is
// queued. A fix converted while the map has no delegate is not applied.
//
// Until the first converted fix the marker is not located: gotLocation() is
// false and coordinate() answers (0, 0) (the stored coordinate is the app's
// invalid marker). A failure of the location source greys the marker, tells
// the map's delegate mapViewDidFailToLocateUserWithError (code
// kLocationErrorLocationUnknown) and keeps the marker registered and its
// last position, so a later fix recovers it.
//
// Ownership: the shared location source keeps the marker while it is
// registered (startLocate until stopLocate); the map view is not kept.
// Main thread only, except the conversion on the queue.
#include <memory>
#include <optional>

#include "app/map/RoamlightLocationManager.h"
#include "platform/geo/Annotation.h"

namespace core {
class SerialQueue;
}
namespace geo {
class MapView;
}

class OstraGMapUserLocation : public geo::UserLocation, public RoamlightLocationManagerListener {
public:
    // Marker images while fixes arrive and after a failure.
    static constexpr const char* kUpdatingImage = "map_blue_cycle.png";
    static constexpr const char* kFailedImage = "map_blue_cycle_gray.png";

    OstraGMapUserLocation();
    ~OstraGMapUserLocation() override;

    // The stored coordinate when it is valid, else (0, 0).
    geo::Coordinate coordinate() const override;
    // Whether the stored coordinate is valid (a fix was applied).
    bool gotLocation() const;

    // Registers with / unregisters from the shared location source.
    void startLocate();
    void stopLocate();

    std::shared_ptr<geo::MapView> mapreference() const { return mapreference_.lock(); }
    void setMapreference(const std::shared_ptr<geo::MapView>& map) { mapreference_ = map; }

    // RoamlightLocationManagerListener.
    void locationManager(RoamlightLocationManager& manager, const geo::Location& updateLocation) override;
    void locationManagerUpdateFailed(RoamlightLocationManager& manager) override;

    // The fix being converted and the one waiting (for tests).
    const std::optional<geo::Location>& calculatingLocation() const { return calculatingLocation_; }
    const std::optional<geo::Location>& pendingLocation() const { return pendingLocation_; }

private:
    std::shared_ptr<OstraGMapUserLocation> self();
    void setMarkerImage(const char* name);
    void doCheckLocationList();
    // On the queue: `fix` converted when `toOffsetDatum`.
    static geo::Location doCalculateWithCoordinate(const geo::Location& fix, bool toOffsetDatum);
    void invokeSetCoordinate(const geo::Location& location);

    std::weak_ptr<geo::MapView> mapreference_;
    std::unique_ptr<core::SerialQueue> queue_;
    std::optional<geo::Location> calculatingLocation_;
    std::optional<geo::Location> pendingLocation_;
};
