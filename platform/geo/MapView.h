#pragma once
// The map view: the world basemap under overlays (lines, circles) and
// annotation views (pins), a region that pans and zooms, selection, the
// user's location and a logo. Drawn by the renderer like any view.
//
// Camera. The view shows the flat map (MapGeometry.h) at one scale with the
// world repeated east and west. region() and visibleMapRect() always
// describe what the bounds show: a region that is set is fitted to the
// view's aspect (regionThatFits: the whole region shows, the other span
// grows), spans below the deepest zoom are widened to it, and the map never
// shows more than the world's width. The view stays inside the Mercator
// square's northern and southern edges (±85.05°) while the world is taller
// than the view; zoomed out further, what lies beyond them is drawn as no
// map rather than sea. setRegion and setCenterCoordinate
// answer an error for an invalid region or centre (see validateRegion) and
// keep the region they had, where the platform raised an exception.
//
// Region changes (set by code, or a pan or pinch of the user, which
// ui::sim::pan and ui::sim::pinch simulate; a pinch zooms about the point
// between the fingers, which stays under them) tell the delegate
// mapViewRegionWillChangeAnimated before and mapViewRegionDidChangeAnimated
// after: at once when not animated, once the loop's clock has advanced by
// kRegionAnimationDuration when animated (the region itself changes at
// once). A change to the region already shown tells nobody.
//
// Annotations. The map keeps the annotations added, in order. Views exist
// only for annotations in sight (the visible rectangle with a margin) and
// for the selected one: on the next loop turn after a change, or when the
// map lays out (drawing lays out first), the map asks the delegate for the
// views it lacks (mapViewViewForAnnotation; nullptr: a default pin, or the
// blue dot for a user location), adds them as subviews and then tells
// mapViewDidAddAnnotationViews once with the new ones. Views that leave
// (their annotation removed or out of sight) go into a queue by reuse
// identifier for dequeueReusableAnnotationView. A view is centred on its
// annotation's point plus its centre offset; views are stacked by their
// layer's zPosition, then in the order they were added. At most one
// annotation is selected; selecting another deselects it first (the
// delegate hears the deselection, then the selection). Removing the
// selected annotation clears the selection without a delegate call.
//
// Overlays draw over the basemap in the order added, each through the view
// the delegate gave for it (asked on the next loop turn or layout).
//
// User location. With showsUserLocation the map runs its own location
// manager: each fix moves userLocation() (which then shows among the
// annotations) and tells mapViewDidUpdateUserLocation; a failure tells
// mapViewDidFailToLocateUserWithError. Switching it off stops the manager
// and hides the annotation (its last fix is kept).
//
// The logo is a plain ui::ImageView subview, bottom left, its top edge 30
// points above the map's bottom edge; it stays the topmost subview.
//
// Main thread only. Make it with create() (shared_ptr); the delegate is not
// kept.
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Error.h"
#include "platform/geo/Annotation.h"
#include "platform/geo/AnnotationView.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/MapProjection.h"
#include "platform/geo/Overlay.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace ui {
enum class GestureRecognizerState;
}

namespace geo {

class MapView;
class UserLocationFeed;

enum class MapType { Standard = 0, Satellite = 1 };

// How long an animated region change takes before did-change is told.
inline constexpr double kRegionAnimationDuration = 0.3;

// Everything is optional.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The view for an annotation (dequeue one by its reuse identifier
    // first); nullptr for the map's default view.
    virtual std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView& mapView,
                                                                     const AnnotationPtr& annotation) {
        (void)mapView, (void)annotation;
        return nullptr;
    }
    // The view that draws an overlay; nullptr draws nothing.
    virtual std::shared_ptr<OverlayView> mapViewViewForOverlay(MapView& mapView, const OverlayPtr& overlay) {
        (void)mapView, (void)overlay;
        return nullptr;
    }
    virtual void mapViewDidUpdateUserLocation(MapView& mapView, const std::shared_ptr<UserLocation>& userLocation) {
        (void)mapView, (void)userLocation;
    }
    // domain kLocationErrorDomain, code a LocationErrorCode.
    virtual void mapViewDidFailToLocateUserWithError(MapView& mapView, const core::Error& error) {
        (void)mapView, (void)error;
    }
    virtual void mapViewDidAddAnnotationViews(MapView& mapView,
                                              const std::vector<std::shared_ptr<AnnotationView>>& views) {
        (void)mapView, (void)views;
    }
    virtual void mapViewDidSelectAnnotationView(MapView& mapView, const std::shared_ptr<AnnotationView>& view) {
        (void)mapView, (void)view;
    }
    virtual void mapViewDidDeselectAnnotationView(MapView& mapView, const std::shared_ptr<AnnotationView>& view) {
        (void)mapView, (void)view;
    }
    virtual void mapViewRegionWillChangeAnimated(MapView& mapView, bool animated) { (void)mapView, (void)animated; }
    virtual void mapViewRegionDidChangeAnimated(MapView& mapView, bool animated) { (void)mapView, (void)animated; }
};

class MapView : public ui::View, public AnnotationHost {
public:
    explicit MapView(const gfx::Rect& frame = {});
    ~MapView() override;
    static std::shared_ptr<MapView> create(const gfx::Rect& frame = {});
    std::string className() const override { return "MapView"; }

    std::weak_ptr<MapViewDelegate> delegate;

    MapType mapType() const { return mapType_; }
    void setMapType(MapType type);

    // ---- Camera ----
    CoordinateRegion region() const;
    [[nodiscard]] core::Status setRegion(const CoordinateRegion& region, bool animated);
    Coordinate centerCoordinate() const;
    [[nodiscard]] core::Status setCenterCoordinate(Coordinate center, bool animated);
    // The region this view would show for `region` (same centre, the aspect
    // of the view). An invalid region comes back unchanged.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    MapRect visibleMapRect() const;
    void setVisibleMapRect(const MapRect& rect, bool animated);
    // Shows `rect` within the bounds inset by `padding`. A null rectangle is ignored.
    void setVisibleMapRect(const MapRect& rect, const gfx::EdgeInsets& padding, bool animated);
    // The map rectangle the view would show for `rect` with `padding`.
    MapRect mapRectThatFits(const MapRect& rect, const gfx::EdgeInsets& padding = {}) const;
    bool zoomEnabled = true;
    bool scrollEnabled = true;

    // ---- Annotations ----
    void addAnnotation(const AnnotationPtr& annotation);  // adding one already on the map does nothing
    void addAnnotations(const std::vector<AnnotationPtr>& annotations);
    void removeAnnotation(const AnnotationPtr& annotation);
    void removeAnnotations(const std::vector<AnnotationPtr>& annotations);
    // What was added, in order, then the user location while it shows.
    virtual std::vector<AnnotationPtr> annotations() const;
    // The annotations on the map (annotations(), or what a subclass shows
    // instead) whose point lies in `rect` (any copy of the world).
    std::vector<AnnotationPtr> annotationsInMapRect(const MapRect& rect) const;
    // The view showing `annotation` now, or nullptr.
    std::shared_ptr<AnnotationView> viewForAnnotation(const AnnotationPtr& annotation) const;
    // A queued view with that reuse identifier (prepared for reuse), or nullptr.
    std::shared_ptr<AnnotationView> dequeueReusableAnnotationView(const std::string& reuseIdentifier);
    void selectAnnotation(const AnnotationPtr& annotation, bool animated);
    void deselectAnnotation(const AnnotationPtr& annotation, bool animated);
    std::vector<AnnotationPtr> selectedAnnotations() const;

    // ---- Overlays ----
    void addOverlay(const OverlayPtr& overlay);
    void addOverlays(const std::vector<OverlayPtr>& overlays);
    void removeOverlay(const OverlayPtr& overlay);
    void removeOverlays(const std::vector<OverlayPtr>& overlays);
    const std::vector<OverlayPtr>& overlays() const { return overlays_; }
    // The view the delegate gave for `overlay`, or nullptr.
    std::shared_ptr<OverlayView> viewForOverlay(const OverlayPtr& overlay) const;

    // ---- User location ----
    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }
    // Shows it and its point lies within the visible rectangle.
    bool isUserLocationVisible() const;

    // ---- Conversion (`view` nullptr: the window) ----
    gfx::Point convertCoordinateToPoint(Coordinate coordinate, const std::shared_ptr<const ui::View>& view) const;
    Coordinate convertPointToCoordinate(gfx::Point point, const std::shared_ptr<const ui::View>& view) const;
    gfx::Rect convertRegionToRect(const CoordinateRegion& region, const std::shared_ptr<const ui::View>& view) const;
    CoordinateRegion convertRectToRegion(const gfx::Rect& rect, const std::shared_ptr<const ui::View>& view) const;
    MapProjection projection() const;

    // What the city names of the basemap keep clear of: the logo and the
    // annotation views on the map (view points), so that neither hides the
    // other's text.
    std::vector<gfx::Rect> labelKeepClear() const;

    // ---- Logo and capture ----
    const std::shared_ptr<ui::ImageView>& logoView() const { return logo_; }
    // The map with everything on it, as the screen shows it (device scale).
    gfx::Image captureImage();

    // ---- View ----
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

protected:
    // Adds the logo and the gestures once the map is owned by a shared_ptr
    // (create() does it; layout does it for maps made otherwise).
    void attach();
    void boundsSizeChanged(gfx::Size oldSize) override;
    // The annotations drawn (views are made for these). The base answers
    // annotations(); the clustering map answers its clusters.
    virtual std::vector<AnnotationPtr> displayedAnnotations() const;
    // After every change of the camera (before the delegate's did-change).
    virtual void regionDidChange() {}
    // After annotations were added or removed, or one moved.
    virtual void annotationsDidChange() {}
    // Marks the annotation views for an update on the next loop turn.
    void setNeedsAnnotationSync();
    std::shared_ptr<MapViewDelegate> delegateIfAny() const { return delegate.lock(); }

private:
    struct Camera {
        MapPoint center{kMapWorldSize / 2, kMapWorldSize / 2};
        double mapPointsPerPoint = 0;  // 0: the whole world's width
        bool operator==(const Camera&) const = default;
    };
    Camera fitted(Camera camera) const;
    Camera cameraFor(const MapRect& rect, const gfx::EdgeInsets& padding) const;
    MapRect rectFor(const Camera& camera) const;
    void applyCamera(Camera camera, bool animated);
    void regionWillChange(bool animated);
    void regionChanged(bool animated);
    void annotationMoved(Annotation& annotation) override;
    void syncAnnotationViews();
    void placeAnnotationViews();
    void dropView(Annotation* annotation);
    std::shared_ptr<AnnotationView> makeView(const AnnotationPtr& annotation);
    void installGestures();
    void gestureMoved(Camera camera, ui::GestureRecognizerState state);
    void startLocating();
    void stopLocating();
    void locationUpdated(const Location& fix);
    void locationFailed(const core::Error& error);

    MapType mapType_ = MapType::Standard;
    Camera camera_;
    std::vector<AnnotationPtr> annotations_;
    std::unordered_set<const Annotation*> onMap_;  // the same, for look-ups
    std::unordered_map<Annotation*, std::shared_ptr<AnnotationView>> views_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<AnnotationView>>> reuseQueue_;
    AnnotationPtr selected_;
    std::vector<OverlayPtr> overlays_;
    std::unordered_map<Overlay*, std::shared_ptr<OverlayView>> overlayViews_;
    std::shared_ptr<UserLocation> userLocation_;
    bool showsUserLocation_ = false;
    std::unique_ptr<UserLocationFeed> feed_;
    std::shared_ptr<ui::ImageView> logo_;
    bool syncScheduled_ = false;
    bool syncing_ = false;
    bool syncAgain_ = false;
    bool attached_ = false;
    // Pinch state.
    double pinchStartScale_ = 0;
    MapPoint pinchAnchor_;  // the map point under the fingers when the pinch began
};

}  // namespace geo
