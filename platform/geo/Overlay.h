#pragma once
// Shapes laid over a map view below its annotation views: a polyline (a
// route: a buffer of map points) and a circle (a centre and a radius in
// metres), and the views that draw them with a fill, a stroke and a line
// width. Overlays are data; the map asks its delegate for each one's view
// (MapViewDelegate::mapViewViewForOverlay) and draws nothing for one
// without a view.
//
// Drawing a polyline costs one pass over its points: parts outside the view
// are skipped and a point is left out only where the line drawn past it
// comes within half a pixel of it, so a long track draws in time
// proportional to its length, through all of its points, with no more
// segments than the screen can show.
//
// Main thread only. Make them with the static factories (shared_ptr).
#include <memory>
#include <optional>
#include <vector>

#include "platform/geo/MapGeometry.h"
#include "platform/geo/MapProjection.h"
#include "platform/graphics/Canvas.h"

namespace geo {

class Overlay : public std::enable_shared_from_this<Overlay> {
public:
    virtual ~Overlay();
    // The overlay's centre.
    virtual Coordinate coordinate() const = 0;
    // The map rectangle that holds all of it (kMapRectNull when it is empty).
    virtual MapRect boundingMapRect() const = 0;
    // Edges count: a line along a parallel or a meridian has a flat box.
    bool intersectsMapRect(const MapRect& rect) const {
        return !MapRectIsNull(MapRectIntersection(boundingMapRect(), rect));
    }
};

using OverlayPtr = std::shared_ptr<Overlay>;

class Polyline : public Overlay {
public:
    static std::shared_ptr<Polyline> polylineWithCoordinates(const std::vector<Coordinate>& coordinates);
    static std::shared_ptr<Polyline> polylineWithPoints(std::vector<MapPoint> points);
    Polyline() = default;

    const std::vector<MapPoint>& points() const { return points_; }
    size_t pointCount() const { return points_.size(); }
    std::vector<Coordinate> coordinates() const;

    Coordinate coordinate() const override;
    MapRect boundingMapRect() const override { return bounds_; }

private:
    std::vector<MapPoint> points_;
    MapRect bounds_ = kMapRectNull;
};

class Circle : public Overlay {
public:
    static std::shared_ptr<Circle> circleWithCenterCoordinate(Coordinate center, double radiusMeters);
    Circle() = default;

    Coordinate coordinate() const override { return center_; }
    double radius() const { return radius_; }
    MapRect boundingMapRect() const override;

private:
    Coordinate center_ = kCoordinateInvalid;
    double radius_ = 0;
};

// Draws one overlay. Colours unset draw nothing; the line width is in
// points (0: a hairline of one pixel).
class OverlayView {
public:
    explicit OverlayView(OverlayPtr overlay) : overlay_(std::move(overlay)) {}
    virtual ~OverlayView();
    OverlayPtr overlay() const { return overlay_; }

    std::optional<gfx::Color> fillColor;
    std::optional<gfx::Color> strokeColor;
    double lineWidth = 0;

    // Draws into a canvas whose origin is the map view's bounds origin.
    virtual void draw(gfx::Canvas& canvas, const MapProjection& projection) const = 0;

private:
    OverlayPtr overlay_;
};

class PolylineView : public OverlayView {
public:
    explicit PolylineView(std::shared_ptr<Polyline> polyline);
    static std::shared_ptr<PolylineView> create(std::shared_ptr<Polyline> polyline) {
        return std::make_shared<PolylineView>(std::move(polyline));
    }
    std::shared_ptr<Polyline> polyline() const { return polyline_; }
    void draw(gfx::Canvas& canvas, const MapProjection& projection) const override;

private:
    std::shared_ptr<Polyline> polyline_;
};

class CircleView : public OverlayView {
public:
    explicit CircleView(std::shared_ptr<Circle> circle);
    static std::shared_ptr<CircleView> create(std::shared_ptr<Circle> circle) {
        return std::make_shared<CircleView>(std::move(circle));
    }
    std::shared_ptr<Circle> circle() const { return circle_; }
    void draw(gfx::Canvas& canvas, const MapProjection& projection) const override;

private:
    std::shared_ptr<Circle> circle_;
};

// The path of map points as the view shows it: culled to `clip` (view
// points, grown by `margin`) and thinned so that every point within the
// clip lies within `minDistance` view points of the drawn path. Shared by
// the map views' line drawing.
gfx::Path projectedLinePath(const std::vector<MapPoint>& points, const MapProjection& projection, double shift,
                            const gfx::Rect& clip, double margin, double minDistance);
// Distance from `p` to the segment a–b.
double distanceToSegment(gfx::Point p, gfx::Point a, gfx::Point b);
// The path's lines cut into pieces of at most `elementsPerPiece` elements,
// each starting where the last ended (for stroking long opaque lines).
std::vector<gfx::Path> splitPath(const gfx::Path& path, size_t elementsPerPiece);

}  // namespace geo
