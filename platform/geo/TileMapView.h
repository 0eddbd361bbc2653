#pragma once
// The map view of offline map files: tiles from a stack of MBTiles sources
// (the first at the bottom, typically the bundle's "world_map", route files
// over it), annotations drawn by the layers its delegate makes, a callout
// over the selected marker, the user's location with a tracking mode, and
// zoom limits.
//
// Camera. A centre and a zoom level: at zoom z the world is tileSide x 2^z
// points wide, where tileSide is 256, or 256 / the screen's scale with
// adjustTilesForRetinaDisplay (so a 256-pixel tile covers 256 pixels of the
// screen). The zoom is kept within [minZoom, maxZoom]; with constraints the
// centre is kept inside them. Every move, by code or by the user's pan or
// pinch (ui::sim::pan, ui::sim::pinch), tells the delegate
// mapViewAfterMove afterwards (byUser for gestures). A pinch zooms about
// the point between the fingers: what lies there stays under them.
//
// Tiles. Each source draws its tiles for the zoom nearest the map's (its
// own range clamps it; past its deepest zoom its tiles are enlarged). A
// tile a source lacks is drawn from its nearest ancestor within
// missingTilesDepth levels, else left to the sources below. Tiles that
// cannot be read are skipped and their errors kept in tileErrors() (for the
// last drawing); the other sources still draw. A source that failed to
// open never reaches the map: MBTilesSource::open answered the error.
//
// Annotations. The delegate gives each annotation's layer once
// (mapViewLayerForAnnotation, asked when the annotation is first in sight);
// nullptr draws nothing, except for the user location, which then gets the
// map's blue dot. Layers in sight are sublayers of the map's layer, in the
// order their annotations were added, the user location last. A tap on a
// marker selects its annotation; a selected annotation whose layer
// canShowCallout gets the callout: the delegate hears
// mapViewWillShowCallout first (it may replace the content and background
// views) and mapViewWillHideCallout before it goes (deselection, another
// selection, removal). A callout that would not lie whole inside the
// visible rect (with a margin) moves the map until it does, as far as it
// fits.
//
// Visible rect. The bounds less visibleInsets: what the views over the map
// (a bar, buttons) leave of it. Framing (zoomToFit) and callouts keep to it.
//
// User location. showsUserLocation runs the map's own location manager;
// each fix updates userLocation() (whose listeners hear it). The tracking
// mode follows the user: Follow and FollowWithHeading centre the map on
// each fix (and switch the location on); FollowWithHeading falls back to
// Follow where the device has no compass (headingAvailable). A pan by the
// user stops following. Tracking-mode listeners hear each change once,
// never a "change" to the mode already set.
//
// Main thread only. Make it with create() (shared_ptr); the delegate is not
// kept; the map keeps its sources, annotations and layers.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Error.h"
#include "platform/geo/Annotation.h"
#include "platform/geo/Listeners.h"
#include "platform/geo/MBTilesSource.h"
#include "platform/geo/MapProjection.h"
#include "platform/geo/TileDrawing.h"
#include "platform/geo/TileMapLayers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {
enum class GestureRecognizerState;
}

namespace geo {

class TileMapView;
class UserLocationFeed;

enum class UserTrackingMode { None = 0, Follow = 1, FollowWithHeading = 2 };

// Everything is optional.
class TileMapViewDelegate {
public:
    virtual ~TileMapViewDelegate() = default;
    virtual std::shared_ptr<MapLayer> mapViewLayerForAnnotation(TileMapView& map, const AnnotationPtr& annotation) {
        (void)map, (void)annotation;
        return nullptr;
    }
    virtual void mapViewWillShowCallout(TileMapView& map, const AnnotationPtr& annotation, CalloutView& callout) {
        (void)map, (void)annotation, (void)callout;
    }
    virtual void mapViewWillHideCallout(TileMapView& map, const AnnotationPtr& annotation, CalloutView& callout) {
        (void)map, (void)annotation, (void)callout;
    }
    virtual void mapViewAfterMove(TileMapView& map, bool byUser) { (void)map, (void)byUser; }
};

class TileMapView : public ui::View, public AnnotationHost {
public:
    TileMapView(const gfx::Rect& frame, MBTilesSourcePtr baseSource);
    ~TileMapView() override;
    // A map over `baseSource` (nullptr: no tiles yet).
    static std::shared_ptr<TileMapView> create(const gfx::Rect& frame, MBTilesSourcePtr baseSource);
    std::string className() const override { return "TileMapView"; }

    std::weak_ptr<TileMapViewDelegate> delegate;

    // ---- Tile sources ----
    const std::vector<MBTilesSourcePtr>& tileSources() const { return sources_; }
    // On top of the others; nullptr or a source already there is ignored.
    void addTileSource(const MBTilesSourcePtr& source);
    void removeTileSource(const MBTilesSourcePtr& source);
    // Errors of the tiles the last drawing could not read.
    const std::vector<core::Error>& tileErrors() const { return tileErrors_; }
    // The tiles the last drawing drew, per source (in the order of tileSources()).
    const std::vector<std::vector<DrawnTile>>& drawnTiles() const { return drawnTiles_; }
    bool adjustTilesForRetinaDisplay() const { return retina_; }
    void setAdjustTilesForRetinaDisplay(bool adjust);
    // Levels to climb for a coarser tile where one is missing (default 0).
    int missingTilesDepth = 0;

    // ---- Camera ----
    double zoom() const { return zoom_; }
    void setZoom(double zoom);  // clamped
    double minZoom() const { return minZoom_; }
    double maxZoom() const { return maxZoom_; }
    // Each also brings the zoom into the new range.
    void setMinZoom(double zoom);
    void setMaxZoom(double zoom);
    Coordinate centerCoordinate() const;
    void setCenterCoordinate(Coordinate center, bool animated);
    // The centre is kept inside this box from now on.
    void setConstraints(Coordinate southWest, Coordinate northEast);
    // The deepest zoom (within the limits) that shows the whole box, centred on it.
    void zoomWithBounds(Coordinate southWest, Coordinate northEast, bool animated);
    // What lies over the map's edges; see Visible rect above.
    gfx::EdgeInsets visibleInsets;
    gfx::Rect visibleRect() const;
    // The deepest zoom, within the limits and no deeper than `deepest`, at
    // which the box grown by `padding` points on each side (the pictures
    // drawn at its points, a margin) lies inside the visible rect, the box
    // centred there. An invalid corner or a visible rect no larger than the
    // padding changes nothing.
    void zoomToFit(Coordinate southWest, Coordinate northEast, gfx::EdgeInsets padding, double deepest);
    // Whether the last move was the user's (a pan or pinch), not the code's.
    bool framedByUser() const { return framedByUser_; }
    gfx::Point coordinateToPixel(Coordinate coordinate) const;
    Coordinate pixelToCoordinate(gfx::Point point) const;
    MapProjection projection() const;

    // ---- Annotations ----
    void addAnnotation(const AnnotationPtr& annotation);
    void addAnnotations(const std::vector<AnnotationPtr>& annotations);
    void removeAnnotation(const AnnotationPtr& annotation);
    // Every annotation but the user location.
    void removeAllAnnotations();
    // What was added, in order, then the user location while it shows.
    std::vector<AnnotationPtr> annotations() const;
    // The layer the delegate gave (nullptr when none, or not asked yet).
    std::shared_ptr<MapLayer> layerForAnnotation(const AnnotationPtr& annotation) const;
    void selectAnnotation(const AnnotationPtr& annotation, bool animated);
    void deselectAnnotation(const AnnotationPtr& annotation, bool animated);
    AnnotationPtr selectedAnnotation() const { return selected_; }
    // The callout while one shows, else nullptr.
    std::shared_ptr<CalloutView> calloutView() const { return callout_; }

    // ---- User location ----
    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    const std::shared_ptr<UserLocation>& userLocation() const { return userLocation_; }
    UserTrackingMode userTrackingMode() const { return trackingMode_; }
    void setUserTrackingMode(UserTrackingMode mode);
    ListenerToken addUserTrackingModeListener(std::function<void(UserTrackingMode)> listener) {
        return trackingListeners_.add(std::move(listener));
    }
    void removeUserTrackingModeListener(ListenerToken token) { trackingListeners_.remove(token); }
    size_t userTrackingModeListenerCount() const { return trackingListeners_.size(); }
    // Whether the device reports a compass heading: the location service's
    // answer unless set.
    bool headingAvailable() const;
    void setHeadingAvailable(std::optional<bool> available) { headingAvailable_ = available; }

    // ---- Logo and attribution ----
    bool showLogo() const { return !logo_->isHidden(); }
    void setShowLogo(bool show) { logo_->setHidden(!show); }
    bool hideAttribution() const { return attribution_->isHidden(); }
    void setHideAttribution(bool hide) { attribution_->setHidden(hide); }
    const std::shared_ptr<ui::ImageView>& logoView() const { return logo_; }
    // The sources' "attribution" metadata, bottom right.
    const std::shared_ptr<ui::Label>& attributionLabel() const { return attribution_; }

    // ---- View ----
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void annotationMoved(Annotation& annotation) override;

protected:
    void attach();

private:
    double tileSide() const;
    double scale() const;  // view points per map point
    MapPoint constrained(MapPoint center) const;
    void moveTo(MapPoint center, double zoom, bool byUser);
    void gestureMoved(MapPoint center, double zoom, ui::GestureRecognizerState state);
    void placeLayers();
    void showCallout();
    void hideCallout();
    void revealCallout();
    void installGestures();
    void updateAttribution();
    void locationUpdated(const Location& fix);
    void followUser();

    std::vector<MBTilesSourcePtr> sources_;
    std::vector<core::Error> tileErrors_;
    std::vector<std::vector<DrawnTile>> drawnTiles_;
    bool retina_ = false;
    MapPoint center_{kMapWorldSize / 2, kMapWorldSize / 2};
    double zoom_ = 0;
    bool framedByUser_ = false;
    double minZoom_ = 0;
    double maxZoom_ = 22;
    std::optional<MapRect> constraints_;
    std::vector<AnnotationPtr> annotations_;
    struct LayerEntry {
        bool asked = false;
        std::shared_ptr<MapLayer> layer;
    };
    std::unordered_map<Annotation*, LayerEntry> layers_;
    AnnotationPtr selected_;
    std::shared_ptr<CalloutView> callout_;
    std::shared_ptr<UserLocation> userLocation_;
    bool showsUserLocation_ = false;
    std::unique_ptr<UserLocationFeed> feed_;
    UserTrackingMode trackingMode_ = UserTrackingMode::None;
    ListenerList<UserTrackingMode> trackingListeners_;
    std::optional<bool> headingAvailable_;
    std::shared_ptr<ui::ImageView> logo_;
    std::shared_ptr<ui::Label> attribution_;
    bool attached_ = false;
    double pinchStartZoom_ = 0;
    MapPoint pinchAnchor_;  // the map point under the fingers when the pinch began
};

}  // namespace geo
