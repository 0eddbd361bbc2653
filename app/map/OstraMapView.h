#pragma once
// The older map with a locate button: a callout trip map without an end
// mark whose button restarts the own position marker, or, while the map
// view's own location display is updating, zooms to 1000 m around it.
// Fixes go to the view's delegate when it also answers OstraMapDelegate;
// a failure shows "mapFail.png" on the button. New pins drop in as on
// OstraGMap. It does not answer the map protocol and has no owner.
//
// Main thread only. Make it with create().
#include <memory>

#include "app/map/OstraCustomAnnotationMapWithCallout.h"

namespace ui {
class Button;
}

class OstraMapView : public OstraCustomAnnotationMapWithCallout {
public:
    static constexpr double kLocateSide = 1000;

    explicit OstraMapView(const gfx::Rect& frame) : OstraCustomAnnotationMapWithCallout(frame) {}
    static std::shared_ptr<OstraMapView> create(const gfx::Rect& frame) { return make<OstraMapView>(frame); }
    std::string className() const override { return "OstraMapView"; }

    void vload() override;
    const std::shared_ptr<ui::Button>& locateBtn() const { return locateBtn_; }

    // On the map view's own user location.
    void locateUserWithSameZoomLevel(bool sameZoomLevel);
    void moveToUser();
    // Both animated; a refused region or centre leaves the map as it was.
    void moveToCenter(geo::Coordinate center, int lengthInMeters);
    // Restarts the own marker (when it may show) and takes progress
    // overlays off the map.
    void showUserLocation();

    void mapViewDidUpdateUserLocation(geo::MapView& mapView,
                                      const std::shared_ptr<geo::UserLocation>& userLocation) override;
    void mapViewDidFailToLocateUserWithError(geo::MapView& mapView, const core::Error& error) override;
    void mapViewDidAddAnnotationViews(geo::MapView& mapView,
                                      const std::vector<std::shared_ptr<geo::AnnotationView>>& views) override;

private:
    std::shared_ptr<ui::Button> locateBtn_;
};
