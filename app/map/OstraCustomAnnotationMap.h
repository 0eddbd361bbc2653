#pragma once
// The view that shows one trip on a map: it wraps a platform map view and
// draws on it a pin for every waypoint that is not a track point (the start
// with a flag, the trip's last waypoint with the end image), one route line
// through every point in date order, an own position marker with its
// accuracy circle, and the avatar marker of playback. The header map of the
// trip page, and the base of the callout map and the map-protocol views.
//
// Use: make it with create() (or make<Subclass>()); optionally set
// showEndpoint, showUserLocationOnMap, delegate and the avatar; then
// setWaypoints; then zoomToFitMapAnnotations and GLogo::avoidBlankMapTiles
// on map().
//
// setWaypoints takes a shared list and remembers it without keeping it: the
// very same list again changes nothing (even if its contents changed); any
// other list is sorted by date (stable: equal dates keep their order),
// stripped of points without a valid coordinate, completed by an end point
// 100 s after a last track point (when showEndpoint) and drawn. Points
// without a date sort first.
//
// Overlay views: the route in RGB (74, 189, 204), 6 points wide on a screen
// of scale 2 and 3 otherwise; the accuracy circle in RGB (65, 105, 255),
// stroke 2 or 1. Pin views are reused by the annotation's identifier; the
// avatar and the own marker have one view each for the map's life.
//
// Ownership and threads: main thread only. The view owns its map view and
// is its delegate; the delegate here is not kept. Delayed steps (the
// selection 0.5 s after re-centring) are cancelled when the view goes, so
// none reaches a freed view; the own marker is unregistered then.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/geo/MapView.h"
#include "platform/ui/View.h"

class OstraAvatarAnnotation;
class OstraAvatarAnnotationView;
class OstraGMapUserLocation;
class OstraWaypoint;

// What the map tells its screen; every operation is optional.
class OstraCustomAnnotationMapDelegate {
public:
    virtual ~OstraCustomAnnotationMapDelegate() = default;
    // Playback ended (the last point, or stopped).
    virtual void avatarDidStop() {}
    // The avatar was placed at a point.
    virtual void avatarArrived() {}
    // The view of the start waypoint's pin joined the map.
    virtual void startPointIsReady() {}
};

class OstraCustomAnnotationMap : public ui::View, public geo::MapViewDelegate {
public:
    using WaypointList = std::vector<std::shared_ptr<OstraWaypoint>>;

    // Builds the view with vload(); subclasses are made with make<T>().
    static std::shared_ptr<OstraCustomAnnotationMap> create(const gfx::Rect& frame);
    template <class T>
    static std::shared_ptr<T> make(const gfx::Rect& frame) {
        auto view = std::make_shared<T>(frame);
        view->vload();
        return view;
    }
    explicit OstraCustomAnnotationMap(const gfx::Rect& frame);
    ~OstraCustomAnnotationMap() override;
    std::string className() const override { return "OstraCustomAnnotationMap"; }

    // Builds the map view (the whole bounds, flexible height); subclasses
    // call it first.
    virtual void vload();

    std::weak_ptr<OstraCustomAnnotationMapDelegate> delegate;
    // May the own position marker show (true after creation).
    bool showUserLocationOnMap = true;
    // Mark the last point as the trip's end (true after creation).
    bool showEndpoint = true;
    // Playback is running.
    bool playing = false;

    const std::shared_ptr<geo::MapView>& map() const { return map_; }
    // The own position marker; nullptr until startCustomLocate first runs.
    const std::shared_ptr<OstraGMapUserLocation>& userLocation() const { return userLocation_; }

    // ---- Content ----
    const WaypointList& waypoints() const { return waypoints_; }
    void setWaypoints(const std::shared_ptr<const WaypointList>& list);
    // A new list each call, so it always draws.
    void setWaypoints(WaypointList list);
    // Redraws pins, avatar and route line from waypoints().
    void renderMap();
    // Removes every annotation but user-location ones.
    void removeAnnotations();
    // Fits the view's map to its first overlay (the route) with padding 50
    // top and 30 elsewhere. `waypoints` plays no part. Without a route (no
    // overlay, or an empty line) the region stays.
    static void zoomToFitMapAnnotations(OstraCustomAnnotationMap& view, const WaypointList& waypoints, bool animated);
    // Street or satellite: redraws from the coordinates that type uses and
    // restarts the own marker when it may show.
    void updateMapWithMapType(geo::MapType type);
    void startCustomLocate();
    void stopCustomLocate();
    // Selects the waypoint's pin; one outside the visible rectangle is
    // centred first and selected 0.5 s later.
    void tryToSelectWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);
    void selectAnnotationHelper(const geo::AnnotationPtr& annotation);

    // ---- Avatar ----
    const std::shared_ptr<OstraAvatarAnnotation>& avatarAnnotation() const { return avatarAnnotation_; }
    const std::shared_ptr<OstraAvatarAnnotationView>& avatarAnnotationView() const { return avatarAnnotationView_; }
    // Installs (or with nullptr removes) the avatar; a new one starts at the
    // first waypoint.
    void setAvatarAnnotation(const std::shared_ptr<OstraAvatarAnnotation>& avatar);
    // The avatar to the first waypoint, without a stop.
    void reset();
    // The avatar's stop and position become `waypoint`; the map is centred
    // on it when it lies outside the visible rectangle; tells avatarArrived.
    void showAvatarAtWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint);

    // ---- Playback (needs the avatar, whose stop is the position in the trip) ----
    // The avatar travels the route at 80 points a second on screen, keeping
    // up to 200 points ahead in view, and stops at every photo or text: it
    // selects the pin, pans to it 0.1 s later and moves on after 4 s (a text)
    // or, for a photo, when a callout map has shown the photo (3 s later) or
    // found it cannot (4 s later); nothing else moves it on. Track points are passed without a pause. A movement
    // shorter than 0.5 s to a photo or text jumps. Delayed steps are
    // cancelled by stop, by a user's step and when the view goes. Without an
    // avatar, play stops at once and the user's steps do nothing.
    void play();
    void replay();
    void stop();
    void stopMoveAvatar();
    // The stop is not the last waypoint (no stop: the list is not empty).
    bool hasNextPoint() const;
    // There is a stop and it is not the first waypoint.
    bool hasPreviousPoint() const;
    // The next photo or text after the stop, else the last waypoint; nullptr
    // at the last waypoint; the last waypoint without a stop.
    std::shared_ptr<OstraWaypoint> nextStopWaypoint() const;
    // The user's steps from photo or text to photo or text.
    void moveAvatarForwardWithAnimation();
    void moveAvatarBackwardWithAnimation();
    // The machine's steps, for the callout map and the screens.
    void moveAvatarTo(const std::shared_ptr<OstraWaypoint>& target);
    void completeAvatarCurrentMovement();
    void avatarMovedAndScheduleNextMovement();
    void avatarMovedAndScheduleNextMovementWithoutZoom();
    void pantoAvatar();
    void pantoAvatarWithoutZoom();
    void panAndThenSelect(const std::shared_ptr<OstraWaypoint>& waypoint, bool changeZoomLevel);

    // ---- Parts, for subclasses and tests ----
    const std::shared_ptr<geo::Polyline>& polyLine() const { return polyLine_; }
    const std::shared_ptr<geo::Circle>& locationCircle() const { return locationCircle_; }
    const std::shared_ptr<geo::AnnotationView>& userLocationView() const { return userLocationView_; }

    // ---- Map view delegate ----
    std::shared_ptr<geo::AnnotationView> mapViewViewForAnnotation(geo::MapView& mapView,
                                                                  const geo::AnnotationPtr& annotation) override;
    std::shared_ptr<geo::OverlayView> mapViewViewForOverlay(geo::MapView& mapView,
                                                            const geo::OverlayPtr& overlay) override;
    void mapViewDidUpdateUserLocation(geo::MapView& mapView,
                                      const std::shared_ptr<geo::UserLocation>& userLocation) override;
    void mapViewDidFailToLocateUserWithError(geo::MapView& mapView, const core::Error& error) override;
    void mapViewDidAddAnnotationViews(geo::MapView& mapView,
                                      const std::vector<std::shared_ptr<geo::AnnotationView>>& views) override;

protected:
    // Runs `step` after `seconds` unless the view is gone or the step was
    // cancelled with cancelDelayedSteps.
    void performAfterDelay(double seconds, std::function<void(OstraCustomAnnotationMap&)> step);
    void cancelDelayedSteps();
    std::shared_ptr<OstraCustomAnnotationMapDelegate> delegateIfAny() const { return delegate.lock(); }
    bool usesOffsetCoordinates() const;
    // The waypoint's coordinates for the map type (offset ones on the street map).
    static void useCoordinatesOfMapType(OstraWaypoint& waypoint, bool offset);
    // `region` as the map is given it: fitted to the view first on systems
    // before 6.0, whose maps did not fit regions themselves.
    geo::CoordinateRegion regionForSystem(geo::CoordinateRegion region) const;
    // A square of `metres` a side around `center`, likewise.
    geo::CoordinateRegion squareRegion(geo::Coordinate center, double metres) const;
    // The waypoint after the avatar's stop (the first without a stop), or nullptr.
    std::shared_ptr<OstraWaypoint> pointAfterStop() const;
    // Replaces the accuracy circle by one around `coordinate` of `radius` metres.
    void replaceLocationCircle(geo::Coordinate coordinate, double radius);

    std::shared_ptr<geo::MapView> map_;
    std::shared_ptr<geo::Polyline> polyLine_;
    WaypointList waypoints_;
    std::shared_ptr<OstraGMapUserLocation> userLocation_;
    std::shared_ptr<OstraAvatarAnnotation> avatarAnnotation_;
    std::shared_ptr<OstraAvatarAnnotationView> avatarAnnotationView_;
    std::shared_ptr<geo::AnnotationView> userLocationView_;
    std::shared_ptr<geo::Circle> locationCircle_;

private:
    bool isSameList(const std::shared_ptr<const WaypointList>& list) const;
    // Index of the avatar's stop in waypoints(), or npos.
    size_t stopIndex() const;
    // Index of nextStopWaypoint(), or npos; at most `limit`.
    size_t nextStopIndex(size_t limit = static_cast<size_t>(-1)) const;
    std::shared_ptr<OstraWaypoint> stopWaypoint() const;
    // Bumped when a movement is cut short: its completion then does nothing.
    uint64_t movement_ = 0;
    // Where stopIndex last found the stop.
    mutable size_t stopIndexHint_ = 0;
    std::weak_ptr<const WaypointList> originalWaypoints_;
    bool originalWaypointsSet_ = false;
    std::vector<core::RunLoop::TaskId> delayedSteps_;
};
