/*
 * Connects a locate button, a location marker and the map's location callbacks. A tap on the
 * button runs moveToUser, which either zooms to the map view's own user location or restarts the
 * custom marker. Fixes and failures come back through the map view callbacks, which set the
 * button's images to match and pass each fix on to a delegate that can take it.
 */
#include "app/map/OstraMapView.h"

#include "app/map/IOstraMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/OstraLocateButton.h"
#include "app/widgets/OstraProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/core/ThreadCheck.h"

// The base's vload runs first, so that the showEndpoint value set here is the one that stands and
// the button is added after whatever the base has built.
void OstraMapView::vload() {
    OstraCustomAnnotationMapWithCallout::vload();
    showEndpoint = false;
    locateBtn_ = OstraLocateButton::make();
    locateBtn_->addTarget(sharedAs<OstraMapView>(), &OstraMapView::moveToUser, ui::ControlEventTouchUpInside);
    addSubview(locateBtn_);
}

void OstraMapView::moveToUser() {
    RL_ASSERT_MAIN_THREAD();
    if (map_->userLocation()->isUpdating())
        locateUserWithSameZoomLevel(true);
    else
        showUserLocation();
}

// Stopping before starting makes this a restart even when the marker is already running. With
// showUserLocationOnMap false only the stop takes effect, so the marker stays off.
void OstraMapView::showUserLocation() {
    stopCustomLocate();
    OstraProgressHUD::hideProgresssHUD(map_);
    if (showUserLocationOnMap) startCustomLocate();
}

// With true the map shows a square of kLocateSide around the user, whatever the zoom was before;
// with false only the centre moves and the zoom stays.
void OstraMapView::locateUserWithSameZoomLevel(bool sameZoomLevel) {
    const geo::Coordinate at = map_->userLocation()->coordinate();
    // A refused region or centre leaves the map as it was.
    if (sameZoomLevel) {
        map_->setRegion(squareRegion(at, kLocateSide), true).ignore();
    } else {
        map_->setCenterCoordinate(at, true).ignore();
    }
}

// A length of 0 means "keep the zoom" and moves only the centre; a length of 500 asks for a 500 m
// square around it.
void OstraMapView::moveToCenter(geo::Coordinate center, int lengthInMeters) {
    RL_ASSERT_MAIN_THREAD();
    // No test of the centre here: the map refuses what it cannot show.
    if (lengthInMeters == 0) {
        map_->setCenterCoordinate(center, true).ignore();
        return;
    }
    map_->setRegion(squareRegion(center, lengthInMeters), true).ignore();
}

void OstraMapView::mapViewDidUpdateUserLocation(geo::MapView& mapView,
                                                const std::shared_ptr<geo::UserLocation>& userLocation) {
    OstraLocateButton::setImages(*locateBtn_, false);
    OstraCustomAnnotationMapWithCallout::mapViewDidUpdateUserLocation(mapView, userLocation);
    // A delegate that is gone or does not implement OstraMapDelegate is passed over. The location
    // is cast too, so the owner gets nullptr when the fix is not an OstraGMapUserLocation.
    if (auto owner = std::dynamic_pointer_cast<OstraMapDelegate>(delegateIfAny()))
        owner->updateMapWithLocation(std::dynamic_pointer_cast<OstraGMapUserLocation>(userLocation));
}

void OstraMapView::mapViewDidFailToLocateUserWithError(geo::MapView& mapView, const core::Error& error) {
    OstraCustomAnnotationMapWithCallout::mapViewDidFailToLocateUserWithError(mapView, error);
    locateBtn_->setImage(ui::imageNamed(OstraLocateButton::kFailedImage), ui::ControlStateNormal);
    // The highlighted state needs the image as well, or a press would show a different picture
    // from the one at rest.
    locateBtn_->setImage(ui::imageNamed(OstraLocateButton::kFailedImage), ui::ControlStateHighlighted);
}

void OstraMapView::mapViewDidAddAnnotationViews(geo::MapView&,
                                                const std::vector<std::shared_ptr<geo::AnnotationView>>& views) {
    OstraLocateButton::dropInPinViews(*this, views);
}
