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

namespace {

// Thins one pen-down run of view points to the segments that are drawn.
// A point is left out only when the segment actually drawn past it comes
// within `tolerance` of it: each segment leaves its anchor (the last point
// drawn) in a direction every skipped point allows (the cone of directions
// that pass within the tolerance of it) and reaches at least as far as the
// farthest of them. One pass, no look-back.
class RunThinner {
public:
    RunThinner(gfx::Path& path, double tolerance) : path_(path), tolerance_(tolerance) {}

    void start(gfx::Point p) {
        path_.moveTo(p);
        restartAt(p);
    }
    // A point the line may leave out.
    void add(gfx::Point p) {
        if (!pending_) {
            hold(p);
            return;
        }
        narrowByPending();
        if (allows(p)) return;
        path_.lineTo(pendingAt_);
        restartAt(pendingAt_);
        hold(p);
    }
    // A point that is drawn (an end, a point off screen).
    void keep(gfx::Point p) {
        add(p);
        finish();
    }
    void finish() {
        if (!pending_) return;
        path_.lineTo(pendingAt_);
        restartAt(pendingAt_);
    }

private:
    void restartAt(gfx::Point p) {
        anchor_ = p;
        pending_ = false;
        bounded_ = false;
        reach2_ = 0;
    }
    // `p` becomes the latest point, not drawn yet, with its distance and
    // direction from the anchor.
    void hold(gfx::Point p) {
        pending_ = true;
        pendingAt_ = p;
        const double dx = p.x - anchor_.x, dy = p.y - anchor_.y;
        pendingDistance2_ = dx * dx + dy * dy;
        pendingAngle_ = pendingDistance2_ > tolerance_ * tolerance_ ? std::atan2(dy, dx) : 0;
    }
    // Narrows the directions from the anchor to those whose segment passes
    // within the tolerance of the pending point; one within the tolerance of
    // the anchor allows all. The half-width tolerance / distance is a little
    // less than the exact arcsine: narrower, so never a point left too far.
    void narrowByPending() {
        const double d2 = pendingDistance2_;
        if (d2 <= tolerance_ * tolerance_) return;
        const double half = tolerance_ / std::sqrt(d2);
        if (!bounded_) {
            bounded_ = true;
            reference_ = pendingAngle_;
            low_ = -half;
            high_ = half;
        } else {
            const double relative = turn(pendingAngle_ - reference_);
            low_ = std::max(low_, relative - half);
            high_ = std::min(high_, relative + half);
        }
        reach2_ = std::max(reach2_, d2);
    }
    // Whether the segment from the anchor to `p` passes every skipped point;
    // when it does, `p` becomes the pending point.
    bool allows(gfx::Point p) {
        if (!bounded_) {
            hold(p);
            return true;
        }
        const double dx = p.x - anchor_.x, dy = p.y - anchor_.y, d2 = dx * dx + dy * dy;
        if (d2 < reach2_ || low_ > high_) return false;
        const double angle = std::atan2(dy, dx);
        const double relative = turn(angle - reference_);
        if (relative < low_ || relative > high_) return false;
        pending_ = true;
        pendingAt_ = p;
        pendingDistance2_ = d2;
        pendingAngle_ = angle;
        return true;
    }
    // An angle in (-pi, pi].
    static double turn(double a) {
        if (a > M_PI) return a - 2 * M_PI;
        if (a <= -M_PI) return a + 2 * M_PI;
        return a;
    }

    gfx::Path& path_;
    const double tolerance_;
    gfx::Point anchor_;
    bool pending_ = false;  // pendingAt_ is the latest point, not drawn yet
    gfx::Point pendingAt_;
    double pendingDistance2_ = 0, pendingAngle_ = 0;  // from the anchor
    bool bounded_ = false;  // low_..high_ (around reference_) hold the allowed directions
    double reference_ = 0, low_ = 0, high_ = 0;
    double reach2_ = 0;  // the farthest skipped point's squared distance from the anchor
};

}  // namespace

gfx::Path projectedLinePath(const std::vector<MapPoint>& points, const MapProjection& projection, double shift,
                            const gfx::Rect& clip, double margin, double minDistance) {
    gfx::Path path;
    const double s = projection.scale();
    if (points.empty() || !(s > 0)) return path;
    const double ox = projection.visible.origin.x - shift, oy = projection.visible.origin.y;
    const double x0 = clip.minX() - margin, y0 = clip.minY() - margin, x1 = clip.maxX() + margin,
                 y1 = clip.maxY() + margin;
    auto at = [&](size_t i) { return gfx::Point{(points[i].x - ox) * s, (points[i].y - oy) * s}; };

    gfx::Point previous = at(0);
    unsigned previousCode = outcode(previous, x0, y0, x1, y1);
    if (points.size() == 1 && previousCode == 0) {
        path.moveTo(previous);
        path.lineTo(previous);
        return path;
    }
    RunThinner run(path, std::max(0.0, minDistance));
    bool penDown = false;
    for (size_t i = 1; i < points.size(); ++i) {
        gfx::Point p = at(i);
        unsigned code = outcode(p, x0, y0, x1, y1);
        if (code & previousCode) {
            // Both ends beyond the same edge: nothing of this segment shows.
            if (penDown) run.finish();
            penDown = false;
        } else {
            if (!penDown) {
                run.start(previous);
                penDown = true;
            }
            // Points off screen and ends are always drawn.
            if (i + 1 == points.size() || code != 0) run.keep(p);
            else run.add(p);
        }
        previous = p;
        previousCode = code;
    }
    if (penDown) run.finish();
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
