#pragma once
// The map of one user's places: the waypoints of the user's trips as pins,
// grouped into numbered clusters where they crowd, with a callout (photo or
// note) over a chosen pin that opens the trip page at that waypoint.
//
// Content: its creator hands it annotations (or pins of the whole world),
// or asks it to fetchPoints, which loads the places around the map's centre
// within the map's height (GET "users/<id>/places/?point=<lng>,<lat>&
// radius=<m>&detail=1"; the answer's "items" rows are [waypoint id, trip id,
// photo URL or null, text, [lng, lat, real lng, real lat]]). A row that is
// not such a row (too short, wrong types) is skipped; an answer without
// items empties the map; a failed or cancelled fetch changes nothing. A
// refresh keeps the callout on the pin of the same waypoint id, or drops it.
//
// Pins: "map_simplepin.png" for every place; clusters show their count (a
// label, tag 1997) on "pin_cluster_1.png" (below 6) to "pin_cluster_5.png"
// (40 and more). Selecting a photo or text pin shows its callout; a tap on
// the callout pushes the trip page ("OstraTripViewController" by name, keys
// "waypointScrollTo" and "tripId"); a tap on a cluster zooms in on its members.
//
// Made by name (the runner, routes) it shows the signed-in user's places,
// fetched when it first appears.
//
// Main thread only.
#include <memory>
#include <vector>

#include "app/shell/OstraViewControllerBase.h"
#include "platform/geo/ClusteringMapView.h"

class OstraCalloutAnnotation;
class OstraCalloutAnnotationView;
class OstraMapAnnotationBase;
class OstraUserInfo;

class OstraMapShowViewController : public OstraViewControllerBase, public geo::MapViewDelegate {
public:
    static constexpr const char* kNibName = "OstraMapShowView";
    static constexpr const char* kPinIdentifier = "ksajio";
    static constexpr const char* kClusterIdentifier = "identifier";
    static constexpr const char* kCalloutIdentifier = "sdfsf";
    static constexpr int kClusterLabelTag = 1997;
    static constexpr int kPlacesRequestTag = 1;

    static std::shared_ptr<OstraMapShowViewController> initWithDefaultView();
    // As the class registry makes it: the signed-in user's places, fetched
    // once the screen first appears.
    static std::shared_ptr<OstraMapShowViewController> initForSignedInUser();
    // The nib's loader: the clustering map under the whole view and the green bar.
    static void registerNib();
    std::string className() const override { return "OstraMapShowViewController"; }

    // ---- Outlets ----
    std::shared_ptr<geo::ClusteringMapView> map;
    std::shared_ptr<ui::View> greenbar;

    // ---- Set by the creator ----
    std::shared_ptr<OstraUserInfo> userInfo;
    std::vector<geo::AnnotationPtr> wholeWorldPins;
    // On the map now (also the creator's list before the view loads).
    std::vector<geo::AnnotationPtr> annotations;
    // Fetch the places when the screen first appears.
    bool fetchPointsWhenShown = false;

    // Loads the places around the map's centre (see the top of this file).
    void fetchPoints();
    // Pins of the answer's "items"; rows that are not well formed are skipped.
    static std::vector<std::shared_ptr<OstraMapAnnotationBase>> annotationsWithPlaces(const Json& answer);
    // The cluster picture for `count` places.
    static const char* clusterImageName(size_t count);

    void calloutSelected();
    void popupCalloutAnnotationView();
    // The view of a cluster: its picture and its count.
    std::shared_ptr<geo::AnnotationView> annotationViewWithOCAnnotation(
        const std::shared_ptr<geo::ClusterAnnotation>& cluster);
    // The clustering is the map's own: nothing to do here.
    void cluster() {}

    const std::shared_ptr<OstraCalloutAnnotation>& calloutAnnotation() const { return calloutAnnotation_; }
    const std::shared_ptr<OstraCalloutAnnotationView>& calloutAnnotationView() const { return calloutAnnotationView_; }
    bool isCalloutShown() const;

    // ---- Map view delegate ----
    std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView& mapView,
                                                                  const geo::AnnotationPtr& annotation) override;
    void mapViewDidAddAnnotationViews(geo::MapView& mapView,
                                      const std::vector<std::shared_ptr<geo::AnnotationView>>& views) override;
    void mapViewDidSelectAnnotationView(geo::MapView& mapView,
                                        const std::shared_ptr<geo::AnnotationView>& view) override;

    // ---- Screen ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void succeedCallback(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;

private:
    void showCalloutFor(const geo::AnnotationPtr& pin);

    std::shared_ptr<OstraCalloutAnnotation> calloutAnnotation_;
    std::shared_ptr<OstraCalloutAnnotationView> calloutAnnotationView_;
    bool fetchedOnce_ = false;
};
