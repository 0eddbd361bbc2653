#pragma once
// A downloaded route map read without a network: the route's own tiles
// over the bundle's "world_map", the route line, a marker for each point
// with a place and its callout card, the user-tracking button, a reset
// button and an update button that follows the route's status (5 spinning,
// 6 shown, 3 the finished picture and half a second later 4, hidden).
// Without the map file only the two buttons show; a reset looks again.
//
// Made by the download bar: init(), setRoute(), then pushed. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/offline/RLRouteReceivers.h"
#include "app/shell/OstraViewControllerBase.h"
#include "platform/geo/Location.h"
#include "platform/geo/TileMapView.h"

class OstraPlaceRoute;
class OstraWaypoint;
class RLUserTrackingView;
class RLCalloutContentView;
namespace geo {
class MBTilesSource;
}
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// Taps on a callout card.
class RLCalloutContentViewDelegate {
public:
    virtual ~RLCalloutContentViewDelegate() = default;
    virtual void didClickedCalloutContentView(RLCalloutContentView& view) = 0;
};

// The card of a point's callout, 208 x 230: cover, name, separator, text.
class RLCalloutContentView : public ui::View {
public:
    static constexpr double kWidth = 208, kHeight = 230;
    explicit RLCalloutContentView(const ui::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<RLCalloutContentView> initWithRoutePoint(const std::shared_ptr<OstraWaypoint>& point);
    std::string className() const override { return "RLCalloutContentView"; }
    geo::AnnotationPtr annotation;
    std::weak_ptr<RLCalloutContentViewDelegate> delegate;
    std::shared_ptr<OstraWaypoint> point;
    std::shared_ptr<ui::ImageView> coverView;
    std::shared_ptr<ui::Label> nameLabel, descriptionLabel;
    void clickedAction();
};

// The card's background: the popover picture and its bottom anchor under
// the arrow.
class RLCalloutBackgroundView : public geo::CalloutBackgroundView {
public:
    explicit RLCalloutBackgroundView(const ui::Rect& frame);
    static std::shared_ptr<RLCalloutBackgroundView> create(const ui::Rect& frame);
    std::string className() const override { return "RLCalloutBackgroundView"; }
    void setArrowPoint(gfx::Point point) override;
    void layoutSubviews() override;
    // The pictures are its look: the plain box drawn under them would show
    // below the picture's edge. Without the picture, the plain box.
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    std::shared_ptr<ui::ImageView> backgroundImageView, bottomAnchorView;
};

class RLRouteMapViewController : public OstraViewControllerBase,
                                 public geo::TileMapViewDelegate,
                                 public RLCalloutContentViewDelegate,
                                 public RLRouteProgressReceiver {
public:
    static constexpr const char* kClassName = "RLRouteMapViewController";
    static constexpr const char* kLineTag = "RLRouteLine";
    static constexpr const char* kPointTag = "RLRoutePoint";
    static std::shared_ptr<RLRouteMapViewController> init();
    ~RLRouteMapViewController() override;
    std::string className() const override { return kClassName; }
    static void registerClass();

    const std::shared_ptr<OstraPlaceRoute>& route() const { return route_; }
    void setRoute(const std::shared_ptr<OstraPlaceRoute>& route);
    // Sets the route by id, read from the offline index (the runner's key).
    void setMapId(uint64_t mapId);

    std::shared_ptr<geo::TileMapView> mapView;
    std::shared_ptr<geo::MBTilesSource> worldMapSource, routeOfflineSource;
    std::shared_ptr<RLUserTrackingView> trackingView;
    std::shared_ptr<ui::Button> resetButton, updateBgButton;

    void updateStatus() override;
    void resetAction();
    void updateButtonClicked();
    void routeMapUpdateFinished();
    void appBecomeActive();
    void appEnterBackground();
    void setupMapViewAndTrackingButton();
    void setupAnnotations();
    std::vector<geo::Location> allPOILocations() const;
    // South-west and north-east of the route's points (a little room north
    // and south), nullopt without a point on the earth.
    std::optional<std::pair<geo::Coordinate, geo::Coordinate>> routeBounds() const;
    // South-west and north-east corners of the route's valid points, nullopt without one.
    std::optional<std::pair<geo::Coordinate, geo::Coordinate>> pointsBox() const;
    void zoomToFitMapAnnotationsAndUserLocation();
    // Frames the route: its line and every pin whole inside what the bar and
    // the buttons leave of the map, with a margin; a route of one place at
    // street level. Each set-up (opening, Reset, a finished update) runs it.
    void frameRoute();
    // What the navigation bar and the page's shown buttons cover of the
    // map's top and bottom.
    gfx::EdgeInsets mapCover() const;

    std::shared_ptr<geo::MapLayer> mapViewLayerForAnnotation(geo::TileMapView& map,
                                                             const geo::AnnotationPtr& annotation) override;
    void mapViewWillShowCallout(geo::TileMapView& map, const geo::AnnotationPtr& annotation,
                                geo::CalloutView& callout) override;
    void mapViewWillHideCallout(geo::TileMapView& map, const geo::AnnotationPtr& annotation,
                                geo::CalloutView& callout) override;
    void mapViewAfterMove(geo::TileMapView& map, bool byUser) override;
    void didClickedCalloutContentView(RLCalloutContentView& view) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void observeUpdates();
    // The buttons give way to an open card, which nothing may cover.
    void setButtonsHiddenForCard(bool hidden);
    bool cardOpen_ = false;
    // The map's size and cover at the page's own framing; a layout that
    // changes either frames again, until the user moves the map.
    struct Framing {
        gfx::Size size;
        gfx::EdgeInsets cover;
    };
    std::optional<Framing> framed_;
    std::shared_ptr<OstraPlaceRoute> route_;
};
