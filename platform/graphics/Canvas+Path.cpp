// Paths: the shapes the canvas fills and strokes, built from lines, curves
// and arcs, with their bounds and hit test.
#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/CanvasInternal.h"

namespace gfx {

using canvas::finite;

namespace {

// Angles here are in radians with y growing downward, so -kPi / 2 points up and kPi / 2 points
// down on screen.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) { return roundedRect(r, RectCornerAll, {radius, radius}); }

// Traces the outline clockwise from the top edge, one side and one corner at a time. All the
// rounded corners share one radius, taken from radii.width and capped at half of each side, so a
// 100 x 20 rectangle asked for 30 gets 10 and its arcs meet without overlapping.
Path Path::roundedRect(const Rect& rr, unsigned corners, Size radii) {
    Rect r = rr.standardized();
    double rad = std::min({std::max(0.0, radii.width), r.size.width / 2, r.size.height / 2});
    // A zero, negative or NaN radius gives a plain rectangle instead of zero-size arcs.
    if (!finite(rad) || rad <= 0) return rect(r);
    // A corner that isn't in the mask gets radius 0: the lines on both sides of it then run to the
    // corner itself and its arc is skipped.
    auto radiusFor = [&](unsigned corner) { return (corners & corner) ? rad : 0.0; };
    Path p;
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    double tl = radiusFor(RectCornerTopLeft), tr = radiusFor(RectCornerTopRight);
    double br = radiusFor(RectCornerBottomRight), bl = radiusFor(RectCornerBottomLeft);
    p.moveTo({x0 + tl, y0});
    p.lineTo({x1 - tr, y0});
    // Each arc starts where the line before it ended and turns a quarter clockwise; this one goes
    // from up (-kPi / 2) to right (0).
    if (tr > 0) p.addArc({x1 - tr, y0 + tr}, tr, -kPi / 2, 0, true);
    p.lineTo({x1, y1 - br});
    if (br > 0) p.addArc({x1 - br, y1 - br}, br, 0, kPi / 2, true);
    p.lineTo({x0 + bl, y1});
    if (bl > 0) p.addArc({x0 + bl, y1 - bl}, bl, kPi / 2, kPi, true);
    p.lineTo({x0, y0 + tl});
    if (tl > 0) p.addArc({x0 + tl, y0 + tl}, tl, kPi, 3 * kPi / 2, true);
    p.close();
    return p;
}

Path Path::oval(const Rect& r) {
    Path p;
    p.addOval(r);
    return p;
}

// Even steps land on the outer radius and odd ones on the inner, half a tip apart. Five points
// give ten vertices 36 degrees apart, the first straight up.
Path Path::star(Point c, double outer, double inner, int points) {
    Path p;
    if (points < 2) points = 2;
    for (int i = 0; i < points * 2; ++i) {
        double angle = -kPi / 2 + i * kPi / points;
        double rad = (i % 2 == 0) ? outer : inner;
        Point q{c.x + rad * std::cos(angle), c.y + rad * std::sin(angle)};
        if (i == 0)
            p.moveTo(q);
        else
            p.lineTo(q);
    }
    p.close();
    return p;
}

// Remembers the point as the sub-path's start too, because close() moves current_ back there.
void Path::moveTo(Point pt) {
    elements_.push_back({Op::Move, {pt, {}, {}}});
    current_ = start_ = pt;
}

// On an empty path the point becomes a Move and no segment is added. This and the same check in
// curveTo() keep a rule: a non-empty element list begins with a Move.
void Path::lineTo(Point pt) {
    if (elements_.empty()) return moveTo(pt);
    elements_.push_back({Op::Line, {pt, {}, {}}});
    current_ = pt;
}

void Path::curveTo(Point c1, Point c2, Point end) {
    if (elements_.empty()) moveTo(c1);
    elements_.push_back({Op::Curve, {c1, c2, end}});
    current_ = end;
}

// Stores the quadratic as a cubic with the same shape, each control point lying two thirds of the
// way from an end to q. From (0,0) through q (3,3) to (6,0), the control points are (2,2) and
// (4,2).
void Path::quadCurveTo(Point q, Point end) {
    // Must come before current_ is read, since on an empty path this sets it.
    if (elements_.empty()) moveTo(q);
    Point p0 = current_;
    Point c1{p0.x + 2.0 / 3 * (q.x - p0.x), p0.y + 2.0 / 3 * (q.y - p0.y)};
    Point c2{end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)};
    curveTo(c1, c2, end);
}

// Joins the arc to the existing path with a line, then approximates it by cubics of at most about
// a quarter turn each. Any non-finite argument leaves the path unchanged.
void Path::addArc(Point c, double radius, double a0, double a1, bool clockwise) {
    if (!finite(c) || !finite(radius) || !finite(a0) || !finite(a1)) return;
    // The direction flag decides the sign of the sweep. Clockwise from 0 to -kPi / 2 starts at
    // -kPi / 2 and becomes 3 * kPi / 2, the long way round; more than a full turn is cut to one.
    double sweep = a1 - a0;
    if (clockwise) {
        while (sweep < 0) sweep += 2 * kPi;
        sweep = std::min(sweep, 2 * kPi);
    } else {
        while (sweep > 0) sweep -= 2 * kPi;
        sweep = std::max(sweep, -2 * kPi);
    }
    Point start{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)};
    if (elements_.empty())
        moveTo(start);
    else
        lineTo(start);
    // The small subtraction keeps rounding in the division from adding a segment to an exact
    // multiple of a quarter turn. A sweep of 3 * kPi / 2 gives three segments, and a zero sweep
    // still gives one.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / segments;
    // Handle length as a fraction of the radius, about 0.5523 for a quarter turn. It takes the
    // sign of step, so the same tangent formulas below serve both directions.
    double k = 4.0 / 3 * std::tan(step / 4);
    double a = a0;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        Point p0{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
        Point p3{c.x + radius * std::cos(b), c.y + radius * std::sin(b)};
        Point c1{p0.x - k * radius * std::sin(a), p0.y + k * radius * std::cos(a)};
        Point c2{p3.x + k * radius * std::sin(b), p3.y - k * radius * std::cos(b)};
        curveTo(c1, c2, p3);
        a = b;
    }
}

void Path::addRect(const Rect& r) {
    Rect s = r.standardized();
    moveTo(s.origin);
    lineTo({s.maxX(), s.minY()});
    lineTo({s.maxX(), s.maxY()});
    lineTo({s.minX(), s.maxY()});
    close();
}

void Path::addOval(const Rect& r) {
    Rect s = r.standardized();
    double rx = s.size.width / 2, ry = s.size.height / 2, cx = s.midX(), cy = s.midY();
    // The quarter-circle handle ratio, as addArc() computes it for a quarter turn. The four curves
    // run right, bottom, left, top and back to the right.
    const double k = 0.5522847498;
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    close();
}

void Path::append(const Path& o) {
    elements_.insert(elements_.end(), o.elements_.begin(), o.elements_.end());
    // Drawing continues from the appended path's end, and a later close() returns to its start. An
    // empty path must not overwrite these points.
    if (!o.elements_.empty()) current_ = o.current_, start_ = o.start_;
}

// The Close element carries no coordinates; the point it returns to is kept in start_, so a
// following lineTo() starts from there.
void Path::close() {
    if (elements_.empty()) return;
    elements_.push_back({Op::Close, {}});
    current_ = start_;
}

void Path::applyTransform(const AffineTransform& t) {
    for (auto& e : elements_) {
        for (auto& p : e.p) p = t.apply(p);
    }
    // These must move with the elements, or the next quadCurveTo() or close() would work from the
    // old position.
    current_ = t.apply(current_);
    start_ = t.apply(start_);
}

// Boxes the points that each operation really uses: three for a curve, one for a move or line,
// none for a close, whose point slots mean nothing.
Rect Path::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (auto& e : elements_) {
        int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point& p = e.p[i];
            // The first point seeds the box. Starting from zero would stretch the box of a path
            // lying wholly at (50,50) back to the origin.
            if (!any) x0 = x1 = p.x, y0 = y1 = p.y, any = true;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

bool Path::contains(Point q) const {
    // Flatten to polygons, then count crossings of a ray to the right.
    std::vector<std::vector<Point>> polys;
    Point cur;
    for (auto& e : elements_) {
        switch (e.op) {
            case Op::Move: polys.push_back({e.p[0]}); cur = e.p[0]; break;
            case Op::Line:
                if (polys.empty()) polys.push_back({cur});
                polys.back().push_back(e.p[0]);
                cur = e.p[0];
                break;
            case Op::Curve: {
                if (polys.empty()) polys.push_back({cur});
                Point p0 = cur;
                // Sixteen chords stand in for the curve, so the answer very near a curved edge is
                // approximate.
                for (int i = 1; i <= 16; ++i) {
                    double t = i / 16.0, u = 1 - t;
                    polys.back().push_back({u * u * u * p0.x + 3 * u * u * t * e.p[0].x + 3 * u * t * t * e.p[1].x + t * t * t * e.p[2].x,
                                            u * u * u * p0.y + 3 * u * u * t * e.p[0].y + 3 * u * t * t * e.p[1].y + t * t * t * e.p[2].y});
                }
                cur = e.p[2];
                break;
            }
            case Op::Close:
                if (!polys.empty() && !polys.back().empty()) cur = polys.back().front();
                break;
        }
    }
    bool inside = false;
    for (auto& poly : polys) {
        size_t n = poly.size();
        // j starts at the last point, which joins it to the first, so open sub-paths are tested as
        // if closed. Each polygon is created with one point, so n - 1 can't wrap.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Point &a = poly[i], &b = poly[j];
            // The strict comparison on both ends counts a vertex shared by two edges once and
            // skips horizontal edges, which avoids a division by zero. For (5,5) in a square from
            // 0 to 10, only the edge at x = 10 lies to the right: one flip, inside. The flag is
            // shared by all polygons, so an inner sub-path makes a hole whichever way it runs.
            if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    }
    return inside;
}

// Compares the elements in order, so the same outline started from another corner is not equal.
bool Path::operator==(const Path& o) const {
    if (elements_.size() != o.elements_.size()) return false;
    for (size_t i = 0; i < elements_.size(); ++i) {
        auto &a = elements_[i], &b = o.elements_[i];
        if (a.op != b.op || !(a.p[0] == b.p[0]) || !(a.p[1] == b.p[1]) || !(a.p[2] == b.p[2])) return false;
    }
    return true;
}

}  // namespace gfx
