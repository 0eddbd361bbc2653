#pragma once
// The map protocol of the trip editors and location pickers: they hold a
// view that answers IOstraMap and hear its location news through
// OstraMapDelegate. OstraGMap is the working implementation, OstraRMMap an
// empty stand-by one.
//
// Main thread only; the owner is not kept.
#include <memory>
#include <vector>

#include "platform/geo/Coordinate.h"

namespace geo {
class MapView;
}
namespace ui {
class Button;
}
class OstraGMapUserLocation;
class OstraPOI;
class OstraWaypoint;

// The owner of a map; both operations are optional.
class OstraMapDelegate {
public:
    virtual ~OstraMapDelegate() = default;
    // A converted fix: the marker's coordinate is the offset one, its
    // location() the converted fix.
    virtual void updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) {
        (void)userLocation;
    }
    virtual void updateMapFailed() {}
};

class IOstraMap {
public:
    using WaypointList = std::vector<std::shared_ptr<OstraWaypoint>>;

    virtual ~IOstraMap() = default;
    virtual void showWaypoints(const std::shared_ptr<const WaypointList>& waypoints) = 0;
    virtual void removeAllWaypoints() = 0;
    // Points of interest: part of the protocol, shown by no implementation.
    virtual void addPOIs(const std::vector<std::shared_ptr<OstraPOI>>& pois) = 0;
    virtual void removeAllPOIs() = 0;
    virtual void removePOIsWithType(int type) = 0;
    virtual void showUserLocation(bool show) = 0;
    // A square of `lengthInMeters` around `center` (0: only centre it).
    virtual void moveToCenter(geo::Coordinate center, int lengthInMeters) = 0;
    virtual void relocateLogo() = 0;
    virtual void restoreLogo() = 0;
    virtual std::shared_ptr<geo::MapView> realMapView() const = 0;
    // 0 street, 1 satellite; other values are ignored.
    virtual void updateMapType(int mapType) = 0;
    virtual void setOwner(const std::shared_ptr<OstraMapDelegate>& owner) = 0;
    virtual std::shared_ptr<OstraGMapUserLocation> userLocation() const = 0;
    virtual std::shared_ptr<ui::Button> locateBtn() const = 0;
};
