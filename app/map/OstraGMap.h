#pragma once
// The map of the trip editors and location pickers: a callout trip map that
// answers the map protocol (IOstraMap), with a locate button in its top left
// corner. The first press shows the own position marker (a spinner on the
// button until the first fix or a failure); a press once the marker is
// located zooms to 500 m around it. Every fix redraws the accuracy circle and
// tells the owner; a failure shows "mapFail.png" on the button until the next
// fix and tells the owner. New pins whose waypoint asked for it drop in one
// after another. It shows no end mark.
//
// Main thread only. Make it with create(); the owner is not kept.
#include <memory>

#include "app/map/IOstraMap.h"
#include "app/map/OstraCustomAnnotationMapWithCallout.h"

class OstraGMap : public OstraCustomAnnotationMapWithCallout, public IOstraMap {
public:
    using WaypointList = IOstraMap::WaypointList;
    // Side of the 500 m square the locate button zooms to.
    static constexpr double kLocateSide = 500;

    explicit OstraGMap(const gfx::Rect& frame) : OstraCustomAnnotationMapWithCallout(frame) {}
    // The view with a flexible height.
    static std::shared_ptr<OstraGMap> create(const gfx::Rect& frame);
    std::string className() const override { return "OstraGMap"; }

    void vload() override;

    // The locate button's newer look: one picture at (266, 40, 39, 39).
    void setNewMapUI(bool newMapUI);
    bool isNewMapUI() const { return isNewMapUI_; }
    // The spinner on the locate button (not while the button is hidden).
    void showActivity(bool show);
    // Zooms to 500 m around the located marker, or only centres on it; an
    // unlocated marker moves nothing.
    void locateUserWithSameZoomLevel(bool sameZoomLevel);
    // The locate button's action.
    void moveToUser();

    // ---- IOstraMap ----
    void showWaypoints(const std::shared_ptr<const WaypointList>& waypoints) override;
    // Every pin, the route and the accuracy circle go; the own marker stays.
    void removeAllWaypoints() override;
    void addPOIs(const std::vector<std::shared_ptr<OstraPOI>>&) override {}
    void removeAllPOIs() override {}
    void removePOIsWithType(int) override {}
    // With `show`, nothing at all unless showUserLocationOnMap.
    void showUserLocation(bool show) override;
    // An invalid centre is ignored; a refused region leaves the map as it was.
    void moveToCenter(geo::Coordinate center, int lengthInMeters) override;
    void relocateLogo() override;
    void restoreLogo() override;
    std::shared_ptr<geo::MapView> realMapView() const override { return map_; }
    void updateMapType(int mapType) override;
    void setOwner(const std::shared_ptr<OstraMapDelegate>& owner) override { owner_ = owner; }
    std::shared_ptr<OstraGMapUserLocation> userLocation() const override { return userLocation_; }
    std::shared_ptr<ui::Button> locateBtn() const override { return locateBtn_; }

    // ---- Map view delegate ----
    void mapViewDidUpdateUserLocation(geo::MapView& mapView,
                                      const std::shared_ptr<geo::UserLocation>& userLocation) override;
    void mapViewDidFailToLocateUserWithError(geo::MapView& mapView, const core::Error& error) override;
    void mapViewDidAddAnnotationViews(geo::MapView& mapView,
                                      const std::vector<std::shared_ptr<geo::AnnotationView>>& views) override;

private:
    std::weak_ptr<OstraMapDelegate> owner_;
    std::shared_ptr<ui::Button> locateBtn_;
    bool isNewMapUI_ = false;
};
