/*
 * Adds one reusable callout to the base map, itself an annotation that moves from pin to pin.
 * Selecting a photo or text pin puts the callout on the map; the callback for added views then
 * pops it up and marks it selected. Selecting the callout leads to calloutSelected, which posts a
 * notification on a pad and pushes a screen elsewhere. During playback, calloutFilled and
 * calloutFailed schedule the avatar's next movement. vload has to run first, since it builds the
 * callout annotation and view that the other methods share.
 */
#include "app/map/OstraCustomAnnotationMapWithCallout.h"

#include <algorithm>

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kArea = "OstraCustomAnnotationMapWithCallout";

void logLine(const std::string& text) { core::logWarning(kArea, text); }

bool isPad() { return core::Device::idiom() == core::Idiom::Pad; }

// As the screen base's showInNavigationStackAnimated does: on the visible
// screen's navigation stack (itself, when it is one that was presented).
void pushOnVisibleStack(const std::shared_ptr<ui::ViewController>& screen) {
    auto visible = OstraModel::sharedInstance()->visibleViewController();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(visible);
    if (!nav && visible) nav = visible->navigationController();
    // Without a navigation stack the screen is dropped with only a log line; the caller is not
    // told.
    if (!nav) {
        logLine("no visible navigation stack to show " + ui::ClassRegistry::shared().classNameOf(screen) + " in");
        return;
    }
    nav->pushViewController(screen, true);
}

}  // namespace

// The base call comes first because it creates map_. The delegate is wired here rather than in a
// constructor: make<T>() calls vload once a shared pointer owns the view.
void OstraCustomAnnotationMapWithCallout::vload() {
    OstraCustomAnnotationMap::vload();
    calloutAnnotation_ = std::make_shared<OstraCalloutAnnotation>();
    calloutAnnotationView_ = OstraCalloutAnnotationView::initWithAnnotation(calloutAnnotation_, kCalloutIdentifier);
    calloutAnnotationView_->delegate =
        std::static_pointer_cast<OstraCalloutAnnotationViewDelegate>(sharedAs<OstraCustomAnnotationMapWithCallout>());
}

// Shown means being among the map's annotations, compared by pointer; whether the callout is
// selected or has popped up plays no part.
bool OstraCustomAnnotationMapWithCallout::isCalloutShown() const {
    const auto all = map_->annotations();
    return std::find(all.begin(), all.end(), calloutAnnotation_) != all.end();
}

std::shared_ptr<geo::AnnotationView> OstraCustomAnnotationMapWithCallout::mapViewViewForAnnotation(
    geo::MapView& mapView, const geo::AnnotationPtr& annotation) {
    if (annotation != calloutAnnotation_)
        return OstraCustomAnnotationMap::mapViewViewForAnnotation(mapView, annotation);
    // Lifted above the pin; the avatar stands on the pin's point, lower than its top.
    const double h = calloutAnnotationView_->bounds().height();
    // Half the height puts the callout's bottom edge on the coordinate, and the constant then
    // lifts it clear of the pin. A callout 100 high on a pad gets -50 - 34 = -84, so its bottom
    // edge is 34 above the point.
    if (isPad())
        calloutAnnotationView_->setCenterOffset({0, -h / 2 - 34});
    else
        calloutAnnotationView_->setCenterOffset({2, -h / 2 - 36});
    return calloutAnnotationView_;
}

void OstraCustomAnnotationMapWithCallout::mapViewDidAddAnnotationViews(
    geo::MapView& mapView, const std::vector<std::shared_ptr<geo::AnnotationView>>& views) {
    OstraCustomAnnotationMap::mapViewDidAddAnnotationViews(mapView, views);
    // Pins and other markers arrive through this callback too, so the pop-up runs only when the
    // callout's own view is in the batch.
    if (std::find(views.begin(), views.end(), calloutAnnotationView_) == views.end()) return;
    popupCalloutAnnotationView();
    calloutAnnotationView_->setSelected(true, false);
}

void OstraCustomAnnotationMapWithCallout::mapViewDidSelectAnnotationView(
    geo::MapView&, const std::shared_ptr<geo::AnnotationView>& view) {
    const auto annotation = view->annotation();
    if (std::dynamic_pointer_cast<geo::UserLocation>(annotation)) return;
    if (avatarAnnotation_ && annotation == avatarAnnotation_) return;
    if (view == calloutAnnotationView_) {
        // Remembered before the screen changes, so that recoverCallout can put the callout back at
        // this waypoint.
        waypointForRecoveringCallout_ = calloutAnnotation_->selectedWaypoint();
        calloutSelected();
        return;
    }
    // The callout is removed and added again rather than just moved, because its pop-up starts
    // from the callback for added views.
    if (isCalloutShown() && calloutAnnotation_->selectedAnnotation()) map_->removeAnnotation(calloutAnnotation_);
    auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(annotation);
    auto waypoint = pin ? pin->waypoint() : nullptr;
    if (!waypoint) return;
    const OstraWaypointType type = waypoint->type();
    if (!waypoint->isTrackpoint() && (type == OstraWaypointType::Photo || type == OstraWaypointType::Text)) {
        calloutAnnotation_->setCoordinate(waypoint->properCoordinate());
        calloutAnnotation_->setSelectedAnnotation(annotation);
        map_->addAnnotation(calloutAnnotation_);
    }
    // Selecting a pin moves the avatar there, whatever it shows.
    showAvatarAtWaypoint(waypoint);
}

void OstraCustomAnnotationMapWithCallout::mapViewDidDeselectAnnotationView(
    geo::MapView&, const std::shared_ptr<geo::AnnotationView>& view) {
    // Two cases keep the callout: the selection has passed from the pin to the callout itself, or
    // the deselected view is not the pin the callout belongs to, as when it already stands at
    // another one.
    const auto selected = map_->selectedAnnotations();
    if (std::find(selected.begin(), selected.end(), calloutAnnotation_) != selected.end()) return;
    if (calloutAnnotation_->selectedAnnotation() != view->annotation()) return;
    if (isCalloutShown() && view->isSelected()) {
        calloutAnnotation_->setSelectedAnnotation(nullptr);
        map_->removeAnnotation(calloutAnnotation_);
    }
}

void OstraCustomAnnotationMapWithCallout::mapViewRegionWillChangeAnimated(geo::MapView&, bool) {
    spanBeforeRegionChanged_ = map_->region().span;
}

void OstraCustomAnnotationMapWithCallout::mapViewRegionDidChangeAnimated(geo::MapView&, bool) {
    const auto& overlays = map_->overlays();
    // Only a zoom redraws, and only when the map has a single overlay. A pan that leaves the
    // longitude span at 0.02 does nothing; a change from 0.02 to 0.01 goes on. With the accuracy
    // circle beside the route there are two overlays, so nothing is redrawn.
    if (overlays.size() != 1 || map_->region().span.longitudeDelta == spanBeforeRegionChanged_.longitudeDelta) return;
    // Drawn afresh at the new zoom.
    const geo::OverlayPtr line = overlays.front();
    // `line` holds its own reference, which keeps the overlay alive between removal and adding.
    map_->removeOverlay(line);
    map_->addOverlay(line);
}

void OstraCustomAnnotationMapWithCallout::calloutSelected() {
    RL_ASSERT_MAIN_THREAD();
    if (!isCalloutShown()) return;
    auto waypoint = calloutAnnotation_->selectedWaypoint();
    if (!waypoint) return;
    // On a pad no screen is pushed here: observers of the notification receive the waypoint, with
    // this map as the sender.
    if (isPad()) {
        core::UserInfo info;
        info.setObject("waypoint", core::AnyObject(waypoint));
        core::NotificationCenter::defaultCenter()->post(
            VNOTIFICATION_TRIP_MAP_ANNOTATION_SELECTED,
            core::AnyObject(sharedAs<OstraCustomAnnotationMapWithCallout>()), info);
        return;
    }
    auto trip = OstraModel::sharedInstance()->currentTripInfo();
    // Compared with isEqual, not by pointer, so an equal waypoint held as another object still
    // counts as part of the current trip. Without a current trip the result is false and the trip
    // page is chosen.
    const bool ofCurrentTrip = trip && std::any_of(trip->points.begin(), trip->points.end(), [&](const auto& point) {
                                   return point && point->isEqual(waypoint.get());
                               });
    std::shared_ptr<ui::ViewController> screen;
    if (ofCurrentTrip) {
        screen = ScreenByName::make("OstraWaypointEditingViewController",
                                    {{"editWaypointWithTrip", ui::Value(OstraWaypointEditing{waypoint, trip})}}, kArea);
    } else {
        screen = tripPageAtWaypoint(waypoint);
    }
    if (screen) pushOnVisibleStack(screen);
}

std::shared_ptr<ui::ViewController> OstraCustomAnnotationMapWithCallout::tripPageAtWaypoint(
    const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint) return nullptr;
    return ScreenByName::make("OstraTripViewController",
                              {{"waypointScrollTo", ui::Value(waypoint)}, {"tripId", ui::Value(waypoint->travelId)}},
                              kArea);
}

void OstraCustomAnnotationMapWithCallout::popupCalloutAnnotationView() { calloutAnnotationView_->popupCallout(); }

// Works once per remembered selection: the reset at the end makes a second call return early. The
// waypoint is held weakly, so nothing happens if it has gone meanwhile.
void OstraCustomAnnotationMapWithCallout::recoverCallout() {
    RL_ASSERT_MAIN_THREAD();
    auto waypoint = waypointForRecoveringCallout_.lock();
    if (!waypoint) return;
    calloutAnnotation_->setCoordinate(waypoint->properCoordinate());
    calloutAnnotation_->setSelectedAnnotation(waypoint->annotation());
    map_->addAnnotation(calloutAnnotation_);
    waypointForRecoveringCallout_.reset();
}

// Leaves the callout's selected annotation and the remembered waypoint as they are, so
// recoverCallout can still follow.
void OstraCustomAnnotationMapWithCallout::hideCallout() {
    RL_ASSERT_MAIN_THREAD();
    map_->removeAnnotation(calloutAnnotation_);
}

// Outside playback a filled callout has no effect. At the last waypoint playback stops at once,
// without the pause.
void OstraCustomAnnotationMapWithCallout::calloutFilled() {
    RL_ASSERT_MAIN_THREAD();
    if (!playing) return;
    if (!hasNextPoint()) return stop();
    // The target is fixed now, not when the pause ends. It is the very next waypoint, which may be
    // a track point: from index 4 the avatar heads for index 5.
    auto next = pointAfterStop();
    performAfterDelay(kPhotoPause, [next](OstraCustomAnnotationMap& view) { view.moveAvatarTo(next); });
}

void OstraCustomAnnotationMapWithCallout::calloutFailed() {
    RL_ASSERT_MAIN_THREAD();
    // Only the photo that playback waits at moves it on; any other callout's failure changes nothing.
    if (!playing || !avatarAnnotation_) return;
    auto at = avatarAnnotation_->waypointStopAt();
    // Compared by pointer; an avatar without a stop is ignored as well.
    if (!at || at != calloutAnnotation_->selectedWaypoint()) return;
    if (!hasNextPoint()) return stop();
    auto next = pointAfterStop();
    performAfterDelay(kFailedPhotoPause, [next](OstraCustomAnnotationMap& view) { view.moveAvatarTo(next); });
}
