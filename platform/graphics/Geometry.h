/*
 * Does the arithmetic that layout and drawing share: edges, overlap, insets and mapping through a
 * transform. Rect keeps a signed size, and the operations built on minX to maxY (contains,
 * intersection, unionWith, integral) read a negative size as a flipped rectangle, while offsetBy,
 * insetBy and inset shift the stored numbers as they are. AffineTransform builds its chained steps
 * on concat, where order matters, and maps a Rect by way of its corners. Nothing here holds shared
 * state, and the operations return new values instead of changing their operands.
 */
#pragma once
// Points, sizes, rectangles, insets and affine transforms in points (double).
// Plain values; a rectangle with a negative size is standardised by the
// operations that need it, and NaN never propagates into a drawing call (see
// Rect::sanitized).
#include <algorithm>
#include <cmath>
#include <ostream>

namespace gfx {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
    // The negated comparisons make a NaN side count as empty, which `width <= 0` would not. A
    // negative side is empty here, unlike in Rect::isEmpty.
    bool empty() const { return !(width > 0) || !(height > 0); }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // Edges of the standardised rectangle (negative sizes flipped).
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }

    // A negative size is not empty, because it stands for a flipped rectangle: {10, 10, -5, -5}
    // covers 5 to 10 on both axes. Any NaN or infinite part makes the rectangle empty.
    bool isEmpty() const { return !(size.width != 0) || !(size.height != 0) || !isFinite(); }
    bool isFinite() const {
        return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(size.width) &&
               std::isfinite(size.height);
    }
    // {10, 0, -4, 2} becomes {6, 0, 4, 2}: the same area with its origin at the smallest corner.
    Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }
    // NaN or infinite parts become 0 so that a bad frame draws nothing.
    Rect sanitized() const {
        auto f = [](double v) { return std::isfinite(v) ? v : 0.0; };
        // The parts are cleaned before the flip, since min and max over a NaN give a result that
        // depends on the argument order.
        return Rect(f(origin.x), f(origin.y), f(size.width), f(size.height)).standardized();
    }
    // Half-open: the right and bottom edges are outside.
    bool contains(Point p) const {
        // With half-open edges two rectangles that share an edge never both claim a point on it:
        // {0, 0, 10, 10} holds (0, 0) but not (10, 0).
        return !isEmpty() && p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
    // Rectangles that merely touch do not intersect, because their intersection has no area.
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    Rect intersection(const Rect& o) const {
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Without overlap the result is the zero rectangle at (0, 0), not a thin one at the shared
        // edge, so its origin carries no meaning.
        if (!(x1 > x0) || !(y1 > y0)) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect unionWith(const Rect& o) const {
        // An empty operand is left out, so its origin cannot stretch the union towards a place
        // that covers nothing.
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // Negative amounts grow the rectangle. The size is not clamped: insetting a width of 10 by 6
    // gives -2, which minX and maxX then read as a flipped rectangle, not as an empty one.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& i) const {
        return {origin.x + i.left, origin.y + i.top, size.width - i.left - i.right, size.height - i.top - i.bottom};
    }
    Rect integral() const {
        // Rounds outwards so that the result covers the whole input: x 0.5 with width 1 spans 0.5
        // to 1.5 and becomes x 0 with width 2.
        double x0 = std::floor(minX()), y0 = std::floor(minY());
        return {x0, y0, std::ceil(maxX()) - x0, std::ceil(maxY()) - y0};
    }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty (the usual 2D affine layout).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians) {
        double c = std::cos(radians), s = std::sin(radians);
        // A positive angle turns the x axis towards the positive y axis: at a quarter turn (1, 0)
        // lands on (0, 1).
        return {c, s, -s, c, 0, 0};
    }
    bool isIdentity() const { return *this == AffineTransform{}; }
    // Applies `this` first, then `t`.
    AffineTransform concat(const AffineTransform& t) const {
        // The translation of `this` also passes through the linear part of `t`: translation(10,
        // 0).concat(scale(2, 2)) has tx 20.
        return {a * t.a + b * t.c,       a * t.b + b * t.d,       c * t.a + d * t.c,
                c * t.b + d * t.d,       tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    // The new step runs before the existing ones, so it is measured in the already transformed
    // space: scale(2, 2).translated(10, 0) moves the origin to 20, not 10. scaled and rotated
    // follow the same order.
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(double r) const { return rotation(r).concat(*this); }
    double determinant() const { return a * d - b * c; }
    // A singular transform inverts to itself (as the platform's does).
    AffineTransform inverted() const {
        double det = determinant();
        if (det == 0 || !std::isfinite(det)) return *this;
        // The translation is the old one taken back through the inverted linear part: x' = 2x + 10
        // inverts to a = 0.5 and tx = -5.
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A size has no position, so tx and ty are left out. Mirroring or rotating can make the result
    // negative.
    Size applyToSize(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Bounding box of the transformed corners.
    Rect apply(const Rect& r) const {
        // Under rotation the box is larger than the shape it encloses, so applying a transform and
        // then its inverse need not give the first rectangle back.
        Rect s = r.standardized();
        Point p[4] = {apply(s.origin), apply({s.maxX(), s.minY()}), apply({s.minX(), s.maxY()}),
                      apply({s.maxX(), s.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// Readable test failures.
inline std::ostream& operator<<(std::ostream& o, const Point& p) { return o << "(" << p.x << ", " << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& o, const Size& s) { return o << "(" << s.width << " x " << s.height << ")"; }
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}

}  // namespace gfx
