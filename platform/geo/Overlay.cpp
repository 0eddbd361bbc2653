#include "platform/geo/Overlay.h"

#include <algorithm>
#include <cmath>

namespace geo {

namespace {

// Cohen–Sutherland outcode of a point against a rectangle.
unsigned outcode(gfx::Point p, double x0, double y0, double x1, double y1) {
    return (p.x < x0 ? 1u : 0u) | (p.x > x1 ? 2u : 0u) | (p.y < y0 ? 4u : 0u) | (p.y > y1 ? 8u : 0u);
}

// The world copies of a rectangle that reach the visible area.
std::vector<double> shiftsFor(const MapRect& bounds, const MapProjection& projection) {
    std::vector<double> out;
    if (MapRectIsNull(bounds)) return out;
    for (int k = -1; k <= 1; ++k) {
        double shift = k * kMapWorldSize;
        const MapRect& v = projection.visible;
        if (bounds.maxX() + shift >= v.minX() && bounds.minX() + shift <= v.maxX() && bounds.maxY() >= v.minY() &&
            bounds.minY() <= v.maxY()) {
            out.push_back(shift);
        }
    }
    return out;
}

}  // namespace

double distanceToSegment(gfx::Point p, gfx::Point a, gfx::Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

Overlay::~Overlay() = default;
OverlayView::~OverlayView() = default;

std::shared_ptr<Polyline> Polyline::polylineWithCoordinates(const std::vector<Coordinate>& coordinates) {
    std::vector<MapPoint> points;
    points.reserve(coordinates.size());
    for (const Coordinate& c : coordinates) points.push_back(MapPointForCoordinate(c));
    return polylineWithPoints(std::move(points));
}

std::shared_ptr<Polyline> Polyline::polylineWithPoints(std::vector<MapPoint> points) {
    auto line = std::make_shared<Polyline>();
    line->points_ = std::move(points);
    if (!line->points_.empty()) {
        double x0 = line->points_[0].x, x1 = x0, y0 = line->points_[0].y, y1 = y0;
        for (const MapPoint& p : line->points_) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        line->bounds_ = MapRectMake(x0, y0, x1 - x0, y1 - y0);
    }
    return line;
}

std::vector<Coordinate> Polyline::coordinates() const {
    std::vector<Coordinate> out;
    out.reserve(points_.size());
    for (const MapPoint& p : points_) out.push_back(CoordinateForMapPoint(p));
    return out;
}

Coordinate Polyline::coordinate() const {
    if (MapRectIsNull(bounds_)) return kCoordinateInvalid;
    return CoordinateForMapPoint(bounds_.center());
}

std::shared_ptr<Circle> Circle::circleWithCenterCoordinate(Coordinate center, double radiusMeters) {
    auto circle = std::make_shared<Circle>();
    circle->center_ = center;
    circle->radius_ = std::isfinite(radiusMeters) ? std::max(0.0, radiusMeters) : 0.0;
    return circle;
}

MapRect Circle::boundingMapRect() const {
    if (!CoordinateIsValid(center_)) return kMapRectNull;
    MapPoint c = MapPointForCoordinate(center_);
    double r = radius_ * MapPointsPerMeterAtLatitude(center_.latitude);
    return MapRectMake(c.x - r, c.y - r, 2 * r, 2 * r);
}

gfx::Path projectedLinePath(const std::vector<MapPoint>& points, const MapProjection& projection, double shift,
                            const gfx::Rect& clip, double margin, double minDistance) {
    gfx::Path path;
    const double s = projection.scale();
    if (points.empty() || !(s > 0)) return path;
    const double ox = projection.visible.origin.x - shift, oy = projection.visible.origin.y;
    const double x0 = clip.minX() - margin, y0 = clip.minY() - margin, x1 = clip.maxX() + margin,
                 y1 = clip.maxY() + margin;
    const double min2 = minDistance * minDistance;
    auto at = [&](size_t i) { return gfx::Point{(points[i].x - ox) * s, (points[i].y - oy) * s}; };

    gfx::Point previous = at(0);
    unsigned previousCode = outcode(previous, x0, y0, x1, y1);
    bool penDown = false;
    gfx::Point last;  // the last point put into the path
    if (points.size() == 1 && previousCode == 0) {
        path.moveTo(previous);
        path.lineTo(previous);
        return path;
    }
    for (size_t i = 1; i < points.size(); ++i) {
        gfx::Point p = at(i);
        unsigned code = outcode(p, x0, y0, x1, y1);
        if (code & previousCode) {
            // Both ends beyond the same edge: nothing of this segment shows.
            penDown = false;
        } else {
            if (!penDown) {
                path.moveTo(previous);
                last = previous;
                penDown = true;
            }
            // A point within the tolerance of the last drawn one, or of the
            // straight line from it to the next point, adds nothing a pixel
            // can show; points off screen and ends are always kept.
            bool keep = i + 1 == points.size() || code != 0;
            if (!keep) {
                double dx = p.x - last.x, dy = p.y - last.y;
                keep = dx * dx + dy * dy >= min2 && distanceToSegment(p, last, at(i + 1)) >= minDistance;
            }
            if (keep) {
                path.lineTo(p);
                last = p;
            }
        }
        previous = p;
        previousCode = code;
    }
    return path;
}

std::vector<gfx::Path> splitPath(const gfx::Path& path, size_t elementsPerPiece) {
    std::vector<gfx::Path> pieces;
    gfx::Path piece;
    size_t count = 0;
    gfx::Point last;
    for (const auto& e : path.elements()) {
        if (e.op == gfx::Path::Op::Move) {
            if (count > 1) pieces.push_back(std::move(piece));
            piece = gfx::Path();
            count = 0;
            piece.moveTo(e.p[0]);
        } else if (e.op == gfx::Path::Op::Line) {
            if (count >= elementsPerPiece) {
                pieces.push_back(std::move(piece));
                piece = gfx::Path();
                piece.moveTo(last);
                count = 1;
            }
            piece.lineTo(e.p[0]);
        }
        last = e.p[0];
        ++count;
    }
    if (count > 1) pieces.push_back(std::move(piece));
    return pieces;
}

PolylineView::PolylineView(std::shared_ptr<Polyline> polyline)
    : OverlayView(polyline), polyline_(std::move(polyline)) {}

void PolylineView::draw(gfx::Canvas& canvas, const MapProjection& projection) const {
    if (!polyline_ || !strokeColor) return;
    const double width = lineWidth > 0 ? lineWidth : 1.0 / std::max(1.0, canvas.scale());
    const gfx::Rect view(0, 0, projection.viewSize.width, projection.viewSize.height);
    canvas.save();
    canvas.setLineWidth(width);
    canvas.setLineCap(gfx::LineCap::Round);
    canvas.setLineJoin(gfx::LineJoin::Round);
    for (double shift : shiftsFor(polyline_->boundingMapRect(), projection)) {
        gfx::Path path =
            projectedLinePath(polyline_->points(), projection, shift, view, width, 0.5 / std::max(1.0, canvas.scale()));
        if (path.isEmpty()) continue;
        // Cairo's stroker slows down with every crossing of the whole path; an
        // opaque line looks the same stroked in pieces that share their ends.
        if (strokeColor->a() < 1) {
            canvas.strokePath(path, *strokeColor);
            continue;
        }
        for (const gfx::Path& piece : splitPath(path, 256)) canvas.strokePath(piece, *strokeColor);
    }
    canvas.restore();
}

CircleView::CircleView(std::shared_ptr<Circle> circle) : OverlayView(circle), circle_(std::move(circle)) {}

void CircleView::draw(gfx::Canvas& canvas, const MapProjection& projection) const {
    if (!circle_) return;
    MapRect bounds = circle_->boundingMapRect();
    if (MapRectIsNull(bounds)) return;
    gfx::Point c = projection.pointForMapPoint(bounds.center());
    double r = bounds.size.width / 2 * projection.scale();
    gfx::Rect oval(c.x - r, c.y - r, 2 * r, 2 * r);
    if (fillColor) canvas.fillOval(oval, *fillColor);
    if (strokeColor) {
        canvas.save();
        canvas.setLineWidth(lineWidth > 0 ? lineWidth : 1.0 / std::max(1.0, canvas.scale()));
        canvas.strokeOval(oval, *strokeColor);
        canvas.restore();
    }
}

}  // namespace geo
