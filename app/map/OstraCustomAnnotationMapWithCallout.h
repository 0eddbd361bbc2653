#pragma once
// The trip map with callouts: selecting a photo or text pin pops up the
// callout with the waypoint's photo or note over it (and moves the avatar
// there); a photo in place moves playback on 3 s later, a photo that will
// not show (failed, or none at all) 4 s later, as a text does, so playback
// never stays at a photo for good; a tap on the callout
// opens the waypoint. On the tablet that tap only posts
// VNOTIFICATION_TRIP_MAP_ANNOTATION_SELECTED (object: this map, user info
// "waypoint": the waypoint); on the phone it opens the waypoint editor for
// a waypoint of the current trip and the trip page otherwise, pushed on the
// navigation stack of the visible screen. Those screens are made by name
// through the class registry ("OstraWaypointEditingViewController" with the
// key "editWaypointWithTrip", an OstraWaypointEditing value;
// "OstraTripViewController" with "waypointScrollTo" and "tripId"); while
// one is not registered the tap is logged and nothing opens.
//
// The map has one callout and one callout view for its life. The route line
// is re-added after each change of the longitude span, so it is drawn
// afresh at the new zoom.
//
// Main thread only.
#include <memory>

#include "app/map/OstraCalloutAnnotationView.h"
#include "app/map/OstraCustomAnnotationMap.h"

class OstraTrip;
namespace ui {
class ViewController;
}

inline constexpr const char* VNOTIFICATION_TRIP_MAP_ANNOTATION_SELECTED = "VNOTIFICATION_TRIP_MAP_ANNOTATION_SELECTED";

// What the waypoint editor is handed by name: editWaypoint:withTrip:.
struct OstraWaypointEditing {
    std::shared_ptr<OstraWaypoint> waypoint;
    std::shared_ptr<OstraTrip> trip;
};

class OstraCustomAnnotationMapWithCallout : public OstraCustomAnnotationMap, public OstraCalloutAnnotationViewDelegate {
public:
    // Reuse identifier of the callout view.
    static constexpr const char* kCalloutIdentifier = "sdfsf";
    // Playback moves on this long after a callout's photo shows, and this
    // long after it failed.
    static constexpr double kPhotoPause = 3.0;
    static constexpr double kFailedPhotoPause = 4.0;

    explicit OstraCustomAnnotationMapWithCallout(const gfx::Rect& frame) : OstraCustomAnnotationMap(frame) {}
    static std::shared_ptr<OstraCustomAnnotationMapWithCallout> create(const gfx::Rect& frame) {
        return make<OstraCustomAnnotationMapWithCallout>(frame);
    }
    std::string className() const override { return "OstraCustomAnnotationMapWithCallout"; }

    void vload() override;

    // The tap on the callout.
    void calloutSelected();
    // A new trip page of the waypoint's trip, to be scrolled to it (made by
    // name); nullptr, logged, while the trip page is not registered.
    static std::shared_ptr<ui::ViewController> tripPageAtWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    void popupCalloutAnnotationView();
    // Shows the callout of the waypoint whose callout was tapped last again
    // (a map screen coming back into view).
    void recoverCallout();
    void hideCallout();
    // OstraCalloutAnnotationViewDelegate.
    void calloutFilled() override;
    // While playing and the avatar stands at the callout's waypoint: on to
    // the next point 4 s later.
    void calloutFailed() override;

    const std::shared_ptr<OstraCalloutAnnotation>& calloutAnnotation() const { return calloutAnnotation_; }
    const std::shared_ptr<OstraCalloutAnnotationView>& calloutAnnotationView() const { return calloutAnnotationView_; }
    std::shared_ptr<OstraWaypoint> waypointForRecoveringCallout() const { return waypointForRecoveringCallout_.lock(); }
    // Whether the callout is on the map now.
    bool isCalloutShown() const;

    std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView& mapView,
                                                                  const geo::AnnotationPtr& annotation) override;
    void mapViewDidAddAnnotationViews(geo::MapView& mapView,
                                      const std::vector<std::shared_ptr<geo::AnnotationView>>& views) override;
    void mapViewDidSelectAnnotationView(geo::MapView& mapView,
                                        const std::shared_ptr<geo::AnnotationView>& view) override;
    void mapViewDidDeselectAnnotationView(geo::MapView& mapView,
                                          const std::shared_ptr<geo::AnnotationView>& view) override;
    void mapViewRegionWillChangeAnimated(geo::MapView& mapView, bool animated) override;
    void mapViewRegionDidChangeAnimated(geo::MapView& mapView, bool animated) override;

protected:
    std::shared_ptr<OstraCalloutAnnotation> calloutAnnotation_;
    std::shared_ptr<OstraCalloutAnnotationView> calloutAnnotationView_;
    geo::CoordinateSpan spanBeforeRegionChanged_;
    std::weak_ptr<OstraWaypoint> waypointForRecoveringCallout_;
};
