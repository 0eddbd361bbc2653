#pragma once
// The stand-by implementation of the map protocol: a plain view that shows
// nothing, does nothing and answers nil. No screen uses it.
#include "app/map/IOstraMap.h"
#include "platform/ui/View.h"

class OstraRMMap : public ui::View, public IOstraMap {
public:
    explicit OstraRMMap(const gfx::Rect& frame = {}) : ui::View(frame) {}
    std::string className() const override { return "OstraRMMap"; }

    void showWaypoints(const std::shared_ptr<const WaypointList>&) override {}
    void removeAllWaypoints() override {}
    void addPOIs(const std::vector<std::shared_ptr<OstraPOI>>&) override {}
    void removeAllPOIs() override {}
    void removePOIsWithType(int) override {}
    void showUserLocation(bool) override {}
    void moveToCenter(geo::Coordinate, int) override {}
    void relocateLogo() override {}
    void restoreLogo() override {}
    std::shared_ptr<geo::MapView> realMapView() const override { return nullptr; }
    void updateMapType(int) override {}
    void setOwner(const std::shared_ptr<OstraMapDelegate>&) override {}
    std::shared_ptr<OstraGMapUserLocation> userLocation() const override { return nullptr; }
    std::shared_ptr<ui::Button> locateBtn() const override { return nullptr; }
};
