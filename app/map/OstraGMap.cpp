/*
 * Drives the locate button and turns location events into button pictures, an accuracy circle and
 * calls to the owner. A press goes through moveToUser, which either starts locating by way of
 * showUserLocation or zooms to a marker already on the map. The fix or the failure comes back
 * later through the map delegate methods; both stop the spinner and then tell the owner if it
 * still exists. vload has to run first, because the button it makes is used without a null check.
 */
#include "app/map/OstraGMap.h"

#include <algorithm>

#include "app/category/MKMapView+GLogo.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/OstraLocateButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/core/ThreadCheck.h"

std::shared_ptr<OstraGMap> OstraGMap::create(const gfx::Rect& frame) {
    auto view = make<OstraGMap>(frame);
    view->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
    return view;
}

void OstraGMap::vload() {
    OstraCustomAnnotationMapWithCallout::vload();
    showEndpoint = false;
    locateBtn_ = OstraLocateButton::make();
    locateBtn_->addTarget(sharedAs<OstraGMap>(), &OstraGMap::moveToUser, ui::ControlEventTouchUpInside);
    addSubview(locateBtn_);
}

void OstraGMap::setNewMapUI(bool newMapUI) {
    OstraLocateButton::setImages(*locateBtn_, newMapUI);
    locateBtn_->setFrame(newMapUI ? gfx::Rect{266, 40, 39, 39} : gfx::Rect{12, 12, 30, 30});
    // Remembered because every fix sets the button's pictures again and has to pick the same look.
    isNewMapUI_ = newMapUI;
}

void OstraGMap::showActivity(bool show) {
    if (locateBtn_->isHidden()) return;
    OstraLocateButton::showActivity(*locateBtn_, show);
}

void OstraGMap::moveToUser() {
    RL_ASSERT_MAIN_THREAD();
    // A userLocation_ that exists need not be on the map, so the annotation list is searched too.
    // A marker on the map that still has no fix takes the zoom branch, which then does nothing.
    const auto all = map_->annotations();
    if (userLocation_ && std::find(all.begin(), all.end(), userLocation_) != all.end())
        locateUserWithSameZoomLevel(true);
    else
        showUserLocation(true);
}

void OstraGMap::locateUserWithSameZoomLevel(bool sameZoomLevel) {
    // Before its first fix the marker stands at (0, 0): no place to go.
    if (!userLocation_ || !userLocation_->gotLocation()) return;
    const geo::Coordinate at = userLocation_->coordinate();
    if (sameZoomLevel) {
        // A refused region leaves the map as it was.
        map_->setRegion(squareRegion(at, kLocateSide), true).ignore();
    } else {
        map_->setCenterCoordinate(at, true).ignore();
    }
}

void OstraGMap::showWaypoints(const std::shared_ptr<const WaypointList>& waypoints) { setWaypoints(waypoints); }

void OstraGMap::removeAllWaypoints() {
    RL_ASSERT_MAIN_THREAD();
    removeAnnotations();
    // The accuracy circle goes along with the route here; the next fix draws it again.
    map_->removeOverlays(map_->overlays());
    setWaypoints(std::shared_ptr<const WaypointList>());
}

void OstraGMap::showUserLocation(bool show) {
    RL_ASSERT_MAIN_THREAD();
    if (show) {
        // The flag holds back showing only; hiding works whatever its value.
        if (!showUserLocationOnMap) return;
        // The spinner starts before locating does, so a fix or failure reported during the start
        // can still stop it.
        showActivity(true);
        startCustomLocate();
    } else {
        showActivity(false);
        stopCustomLocate();
    }
}

void OstraGMap::moveToCenter(geo::Coordinate center, int lengthInMeters) {
    RL_ASSERT_MAIN_THREAD();
    if (!geo::CoordinateIsValid(center)) return;
    // A length of 0 keeps the current zoom and only moves the centre; 500, say, also sets the
    // zoom, to a square of that side.
    if (lengthInMeters == 0) {
        // A refused centre leaves the map as it was.
        map_->setCenterCoordinate(center, false).ignore();
        return;
    }
    map_->setRegion(squareRegion(center, lengthInMeters), false).ignore();
}

void OstraGMap::relocateLogo() { GLogo::relocateLogo(*map_); }

void OstraGMap::restoreLogo() { GLogo::restroeLogo(*map_); }

void OstraGMap::updateMapType(int mapType) {
    // Values other than 0 and 1 leave the map type unchanged.
    if (mapType == 0) updateMapWithMapType(geo::MapType::Standard);
    if (mapType == 1) updateMapWithMapType(geo::MapType::Satellite);
}

void OstraGMap::mapViewDidUpdateUserLocation(geo::MapView& mapView,
                                             const std::shared_ptr<geo::UserLocation>& userLocation) {
    if (userLocation) {
        // Redrawn at every fix (the base map draws it only with the marker's view).
        const auto fix = userLocation->location();
        replaceLocationCircle(userLocation->coordinate(), fix ? fix->horizontalAccuracy : 0);
    }
    // Replaces the failure picture that an earlier failed attempt may have left on the button.
    OstraLocateButton::setImages(*locateBtn_, isNewMapUI_);
    OstraCustomAnnotationMapWithCallout::mapViewDidUpdateUserLocation(mapView, userLocation);
    showActivity(false);
    // The owner gets a null pointer when the annotation is not an OstraGMapUserLocation.
    if (auto owner = owner_.lock())
        owner->updateMapWithLocation(std::dynamic_pointer_cast<OstraGMapUserLocation>(userLocation));
}

void OstraGMap::mapViewDidFailToLocateUserWithError(geo::MapView& mapView, const core::Error& error) {
    locateBtn_->setImage(ui::imageNamed(OstraLocateButton::kFailedImage), ui::ControlStateNormal);
    locateBtn_->setImage(nullptr, ui::ControlStateHighlighted);
    OstraCustomAnnotationMapWithCallout::mapViewDidFailToLocateUserWithError(mapView, error);
    showActivity(false);
    if (auto owner = owner_.lock()) owner->updateMapFailed();
}

void OstraGMap::mapViewDidAddAnnotationViews(geo::MapView&,
                                             const std::vector<std::shared_ptr<geo::AnnotationView>>& views) {
    OstraLocateButton::dropInPinViews(*this, views);
}
