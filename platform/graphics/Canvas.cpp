#include "platform/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/graphics/TextInternal.h"

namespace gfx {

namespace {

constexpr int kMaxPixels = 16384;
constexpr double kPi = 3.14159265358979323846;

bool finite(double v) { return std::isfinite(v); }
bool finite(Point p) { return finite(p.x) && finite(p.y); }
bool finiteRect(const Rect& r) { return r.isFinite(); }

}  // namespace

// ---------------------------------------------------------------- content modes

Rect rectForContentMode(ContentMode mode, Size c, const Rect& b) {
    if (!(c.width > 0) || !(c.height > 0) || !finite(c.width) || !finite(c.height)) return b;
    double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw: return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            double s = mode == ContentMode::ScaleAspectFit ? std::min(w / c.width, h / c.height)
                                                           : std::max(w / c.width, h / c.height);
            double sw = c.width * s, sh = c.height * s;
            return {x + (w - sw) / 2, y + (h - sh) / 2, sw, sh};
        }
        default: break;
    }
    double cx = x + (w - c.width) / 2, cy = y + (h - c.height) / 2;
    double left = x, right = x + w - c.width, top = y, bottom = y + h - c.height;
    switch (mode) {
        case ContentMode::Center: return {cx, cy, c.width, c.height};
        case ContentMode::Top: return {cx, top, c.width, c.height};
        case ContentMode::Bottom: return {cx, bottom, c.width, c.height};
        case ContentMode::Left: return {left, cy, c.width, c.height};
        case ContentMode::Right: return {right, cy, c.width, c.height};
        case ContentMode::TopLeft: return {left, top, c.width, c.height};
        case ContentMode::TopRight: return {right, top, c.width, c.height};
        case ContentMode::BottomLeft: return {left, bottom, c.width, c.height};
        case ContentMode::BottomRight: return {right, bottom, c.width, c.height};
        default: return b;
    }
}

// ---------------------------------------------------------------- Path

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) { return roundedRect(r, RectCornerAll, {radius, radius}); }

Path Path::roundedRect(const Rect& rr, unsigned corners, Size radii) {
    Rect r = rr.standardized();
    double rad = std::min({std::max(0.0, radii.width), r.size.width / 2, r.size.height / 2});
    if (!finite(rad) || rad <= 0) return rect(r);
    auto radiusFor = [&](unsigned corner) { return (corners & corner) ? rad : 0.0; };
    Path p;
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    double tl = radiusFor(RectCornerTopLeft), tr = radiusFor(RectCornerTopRight);
    double br = radiusFor(RectCornerBottomRight), bl = radiusFor(RectCornerBottomLeft);
    p.moveTo({x0 + tl, y0});
    p.lineTo({x1 - tr, y0});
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

void Path::moveTo(Point pt) {
    elements_.push_back({Op::Move, {pt, {}, {}}});
    current_ = start_ = pt;
}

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

void Path::quadCurveTo(Point q, Point end) {
    if (elements_.empty()) moveTo(q);
    Point p0 = current_;
    Point c1{p0.x + 2.0 / 3 * (q.x - p0.x), p0.y + 2.0 / 3 * (q.y - p0.y)};
    Point c2{end.x + 2.0 / 3 * (q.x - end.x), end.y + 2.0 / 3 * (q.y - end.y)};
    curveTo(c1, c2, end);
}

void Path::addArc(Point c, double radius, double a0, double a1, bool clockwise) {
    if (!finite(c) || !finite(radius) || !finite(a0) || !finite(a1)) return;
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
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / segments;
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
    if (!o.elements_.empty()) current_ = o.current_, start_ = o.start_;
}

void Path::close() {
    if (elements_.empty()) return;
    elements_.push_back({Op::Close, {}});
    current_ = start_;
}

void Path::applyTransform(const AffineTransform& t) {
    for (auto& e : elements_) {
        for (auto& p : e.p) p = t.apply(p);
    }
    current_ = t.apply(current_);
    start_ = t.apply(start_);
}

Rect Path::bounds() const {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (auto& e : elements_) {
        int n = e.op == Op::Curve ? 3 : e.op == Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            const Point& p = e.p[i];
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
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Point &a = poly[i], &b = poly[j];
            if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    }
    return inside;
}

bool Path::operator==(const Path& o) const {
    if (elements_.size() != o.elements_.size()) return false;
    for (size_t i = 0; i < elements_.size(); ++i) {
        auto &a = elements_[i], &b = o.elements_[i];
        if (a.op != b.op || !(a.p[0] == b.p[0]) || !(a.p[1] == b.p[1]) || !(a.p[2] == b.p[2])) return false;
    }
    return true;
}

// ---------------------------------------------------------------- placeholders

namespace {

struct PlaceholderRegistry {
    std::mutex mutex;
    std::vector<std::pair<std::weak_ptr<Image>, std::string>> entries;
};

PlaceholderRegistry& placeholders() {
    static PlaceholderRegistry r;
    return r;
}

cairo_operator_t cairoOperator(CanvasBlendMode m) {
    switch (m) {
        case CanvasBlendMode::Normal: return CAIRO_OPERATOR_OVER;
        case CanvasBlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case CanvasBlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case CanvasBlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case CanvasBlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case CanvasBlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case CanvasBlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        case CanvasBlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
        case CanvasBlendMode::SourceIn: return CAIRO_OPERATOR_IN;
        case CanvasBlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
        case CanvasBlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
        case CanvasBlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case CanvasBlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
        case CanvasBlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case CanvasBlendMode::Xor: return CAIRO_OPERATOR_XOR;
        case CanvasBlendMode::PlusLighter: return CAIRO_OPERATOR_ADD;
    }
    return CAIRO_OPERATOR_OVER;
}

// Straight RGBA rows to a premultiplied ARGB32 surface.
cairo_surface_t* surfaceFromImage(const Image& img) {
    int w = img.pixelWidth(), h = img.pixelHeight();
    if (w <= 0 || h <= 0 || w > kMaxPixels || h > kMaxPixels) return nullptr;
    const auto& px = img.rgba();
    if (px.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint8_t* src = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x, src += 4) {
            uint32_t a = src[3];
            uint32_t r = (src[0] * a + 127) / 255, g = (src[1] * a + 127) / 255, b = (src[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// Three box blurs approximate a Gaussian; `r` in pixels.
void boxBlurA8(unsigned char* data, int w, int h, int stride, int r) {
    if (r <= 0) return;
    std::vector<unsigned char> tmp(static_cast<size_t>(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
            int sum = 0;
            for (int x = -r; x <= r; ++x) sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[static_cast<size_t>(x)] = static_cast<unsigned char>(sum / (2 * r + 1));
                sum += row[std::min(x + r + 1, w - 1)] - row[std::max(x - r, 0)];
            }
            std::memcpy(row, tmp.data(), static_cast<size_t>(w));
        }
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            auto at = [&](int y) { return data[static_cast<ptrdiff_t>(std::clamp(y, 0, h - 1)) * stride + x]; };
            for (int y = -r; y <= r; ++y) sum += at(y);
            for (int y = 0; y < h; ++y) {
                tmp[static_cast<size_t>(y)] = static_cast<unsigned char>(sum / (2 * r + 1));
                sum += at(y + r + 1) - at(y - r);
            }
            for (int y = 0; y < h; ++y) data[static_cast<ptrdiff_t>(y) * stride + x] = tmp[static_cast<size_t>(y)];
        }
    }
}

cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<core::Data*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::shared_ptr<Image> placeholderImage(const std::string& name, Size size) {
    int w = std::clamp(static_cast<int>(std::isfinite(size.width) ? size.width : 40), 1, 512);
    int h = std::clamp(static_cast<int>(std::isfinite(size.height) ? size.height : 40), 1, 512);
    auto img = std::make_shared<Image>(w, h);
    // Pixels that read as a placeholder even when copied: grey with a frame.
    auto& px = img->rgba();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            uint8_t v = edge ? 150 : 220;
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
            if (i + 3 < px.size()) px[i] = px[i + 1] = px[i + 2] = v, px[i + 3] = 255;
        }
    }
    auto& reg = placeholders();
    std::lock_guard lock(reg.mutex);
    reg.entries.erase(std::remove_if(reg.entries.begin(), reg.entries.end(), [](auto& e) { return e.first.expired(); }),
                      reg.entries.end());
    reg.entries.emplace_back(img, name);
    return img;
}

std::optional<std::string> placeholderName(const Image& image) {
    auto& reg = placeholders();
    std::lock_guard lock(reg.mutex);
    for (auto& [weak, name] : reg.entries) {
        auto p = weak.lock();
        if (p && p.get() == &image) return name;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- Canvas

Canvas::Canvas(Size size, double scale, bool opaque) {
    if (!finite(scale) || scale <= 0) scale = 1;
    scale_ = scale;
    size_ = {finite(size.width) ? size.width : 0, finite(size.height) ? size.height : 0};
    double pw = std::ceil(size_.width * scale - 1e-9), ph = std::ceil(size_.height * scale - 1e-9);
    if (!(pw >= 1) || !(ph >= 1) || pw > kMaxPixels || ph > kMaxPixels) return;
    pw_ = static_cast<int>(pw);
    ph_ = static_cast<int>(ph);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw_, ph_);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        pw_ = ph_ = 0;
        return;
    }
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, scale_, scale_);
    if (opaque) fillRect({0, 0, size_.width, size_.height}, Color::white());
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

bool Canvas::drawable(const Rect& r) const { return cr_ && finiteRect(r) && degenerate_ == 0; }

void Canvas::save() {
    if (!cr_) return;
    cairo_save(cr_);
    stack_.push_back({alpha_, degenerate_});
}

void Canvas::restore() {
    if (!cr_ || stack_.empty()) return;
    cairo_restore(cr_);
    alpha_ = stack_.back().alpha;
    degenerate_ = stack_.back().degenerate;
    stack_.pop_back();
}

void Canvas::translate(double dx, double dy) {
    if (!cr_) return;
    if (!finite(dx) || !finite(dy)) {
        degenerate_ = 1;
        return;
    }
    cairo_translate(cr_, dx, dy);
}

void Canvas::scaleBy(double sx, double sy) { concat(AffineTransform::scale(sx, sy)); }
void Canvas::rotate(double r) { concat(AffineTransform::rotation(r)); }

void Canvas::concat(const AffineTransform& t) {
    if (!cr_) return;
    double det = t.determinant();
    bool ok = finite(t.a) && finite(t.b) && finite(t.c) && finite(t.d) && finite(t.tx) && finite(t.ty) &&
              std::fabs(det) > 1e-12;
    if (!ok) {
        // A singular transform shows nothing until restore().
        degenerate_ = 1;
        return;
    }
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cr_, &m);
}

AffineTransform Canvas::currentTransform() const {
    if (!cr_) return {};
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    AffineTransform t{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    return t.concat(AffineTransform::scale(1 / scale_, 1 / scale_));
}

void Canvas::clipToRect(const Rect& r) {
    if (!cr_) return;
    if (!finiteRect(r)) {
        degenerate_ = 1;
        return;
    }
    Rect s = r.standardized();
    cairo_rectangle(cr_, s.origin.x, s.origin.y, s.size.width, s.size.height);
    cairo_clip(cr_);
}

void Canvas::clipToPath(const Path& p) {
    if (!cr_) return;
    addPath(p);
    cairo_clip(cr_);
}

Rect Canvas::clipBounds() const {
    if (!cr_ || degenerate_) return {};
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Canvas::setAlpha(double a) { alpha_ = finite(a) ? std::clamp(a, 0.0, 1.0) : 0.0; }
double Canvas::alpha() const { return alpha_; }

void Canvas::setBlendMode(CanvasBlendMode mode) {
    if (cr_) cairo_set_operator(cr_, cairoOperator(mode));
}

void Canvas::setLineWidth(double w) {
    if (cr_ && finite(w) && w >= 0) cairo_set_line_width(cr_, w);
}

void Canvas::setLineCap(LineCap cap) {
    if (!cr_) return;
    cairo_set_line_cap(cr_, cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
}

void Canvas::setLineJoin(LineJoin join) {
    if (!cr_) return;
    cairo_set_line_join(cr_, join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER);
}

void Canvas::setLineDash(const std::vector<double>& dashes, double phase) {
    if (!cr_) return;
    // Cairo refuses negative or all-zero dashes; those mean solid here.
    bool valid = !dashes.empty() && std::all_of(dashes.begin(), dashes.end(), [](double d) { return finite(d) && d >= 0; }) &&
                 std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; });
    if (!valid) {
        cairo_set_dash(cr_, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), finite(phase) ? phase : 0);
}

void Canvas::beginGroup() {
    if (!cr_) return;
    cairo_push_group(cr_);
    save();
    alpha_ = 1;  // the group's alpha applies once, when it is composited
    ++groups_;
}

void Canvas::endGroup(double a) {
    if (!cr_ || groups_ == 0) return;
    --groups_;
    restore();
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, std::clamp(finite(a) ? a : 0.0, 0.0, 1.0) * alpha_);
}

void Canvas::applyColor(Color c) { cairo_set_source_rgba(cr_, c.r(), c.g(), c.b(), c.a() * alpha_); }

void Canvas::addPath(const Path& p) {
    cairo_new_path(cr_);
    for (auto& e : p.elements()) {
        int n = e.op == Path::Op::Curve ? 3 : e.op == Path::Op::Close ? 0 : 1;
        for (int i = 0; i < n; ++i) {
            if (!finite(e.p[i])) {
                cairo_new_path(cr_);
                return;
            }
        }
        switch (e.op) {
            case Path::Op::Move: cairo_move_to(cr_, e.p[0].x, e.p[0].y); break;
            case Path::Op::Line: cairo_line_to(cr_, e.p[0].x, e.p[0].y); break;
            case Path::Op::Curve: cairo_curve_to(cr_, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y); break;
            case Path::Op::Close: cairo_close_path(cr_); break;
        }
    }
}

void Canvas::clear(Color c) {
    if (!cr_) return;
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, c.r(), c.g(), c.b(), c.a());
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Canvas::fillRect(const Rect& r, Color c) {
    if (!drawable(r) || r.isEmpty()) return;
    fillPath(Path::rect(r), c);
}

void Canvas::strokeRect(const Rect& r, Color c) {
    if (!drawable(r)) return;
    strokePath(Path::rect(r), c);
}

void Canvas::clearRect(const Rect& r) {
    if (!drawable(r)) return;
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    Rect s = r.standardized();
    cairo_rectangle(cr_, s.origin.x, s.origin.y, s.size.width, s.size.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::fillPath(const Path& p, Color c, bool evenOdd) {
    if (!cr_ || degenerate_ || p.isEmpty() || c.isClear()) return;
    addPath(p);
    applyColor(c);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr_);
}

void Canvas::strokePath(const Path& p, Color c) {
    if (!cr_ || degenerate_ || p.isEmpty() || c.isClear()) return;
    addPath(p);
    applyColor(c);
    cairo_stroke(cr_);
}

void Canvas::fillRoundedRect(const Rect& r, double radius, Color c) {
    if (!drawable(r) || r.isEmpty()) return;
    fillPath(Path::roundedRect(r, finite(radius) ? radius : 0), c);
}

void Canvas::strokeRoundedRect(const Rect& r, double radius, Color c) {
    if (!drawable(r)) return;
    strokePath(Path::roundedRect(r, finite(radius) ? radius : 0), c);
}

void Canvas::fillOval(const Rect& r, Color c) {
    if (!drawable(r) || r.isEmpty()) return;
    fillPath(Path::oval(r), c);
}

void Canvas::strokeOval(const Rect& r, Color c) {
    if (!drawable(r)) return;
    strokePath(Path::oval(r), c);
}

void Canvas::drawLine(Point a, Point b, Color c) {
    if (!cr_ || !finite(a) || !finite(b)) return;
    Path p;
    p.moveTo(a);
    p.lineTo(b);
    strokePath(p, c);
}

void Canvas::fillLinearGradient(const Path& clip, const std::vector<Color>& colors, const std::vector<double>& locations,
                                Point start, Point end) {
    if (!cr_ || degenerate_ || colors.empty() || clip.isEmpty() || !finite(start) || !finite(end)) return;
    cairo_pattern_t* pat = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (size_t i = 0; i < colors.size(); ++i) {
        double at = colors.size() == 1 ? 0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        if (i < locations.size() && finite(locations[i])) at = std::clamp(locations[i], 0.0, 1.0);
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pat, at, c.r(), c.g(), c.b(), c.a() * alpha_);
    }
    cairo_save(cr_);
    addPath(clip);
    cairo_clip(cr_);
    cairo_set_source(cr_, pat);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(pat);
}

void Canvas::drawShadow(const Path& shape, Size offset, double blur, Color color) {
    if (!cr_ || degenerate_ || shape.isEmpty() || color.isClear() || !finite(offset.width) || !finite(offset.height))
        return;
    if (!finite(blur) || blur < 0) blur = 0;
    // Render the shape's coverage in device pixels, blur it, paint the colour through it.
    AffineTransform userToDevice = currentTransform().concat(AffineTransform::scale(scale_, scale_));
    Path moved = shape;
    moved.applyTransform(AffineTransform::translation(offset.width, offset.height).concat(userToDevice));
    double devScale = std::sqrt(std::fabs(userToDevice.determinant()));
    int pad = static_cast<int>(std::ceil(blur * devScale * 1.5)) + 1;
    Rect box = moved.bounds().insetBy(-pad, -pad).integral().intersection(Rect(0, 0, pw_, ph_));
    if (box.isEmpty()) return;
    int w = static_cast<int>(box.size.width), h = static_cast<int>(box.size.height);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* mc = cairo_create(mask);
    cairo_translate(mc, -box.origin.x, -box.origin.y);
    cairo_t* saved = cr_;
    cr_ = mc;  // reuse addPath on the mask
    addPath(moved);
    cr_ = saved;
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    cairo_surface_flush(mask);
    boxBlurA8(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask),
              static_cast<int>(std::lround(blur * devScale / 2)));
    cairo_surface_mark_dirty(mask);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    applyColor(color);
    cairo_mask_surface(cr_, mask, box.origin.x, box.origin.y);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
}

void Canvas::drawImage(const Image& image, const Rect& dest, double a, CanvasBlendMode mode) {
    if (!drawable(dest) || dest.isEmpty()) return;
    if (auto name = placeholderName(image)) return drawPlaceholder(dest, *name);
    if (image.empty()) return;
    Image upright;
    const Image* src = &image;
    if (image.orientation() != Orientation::Up) {
        upright = image.rotatedToUp();
        src = &upright;
    }
    if (!src->capInsets().isZero()) {
        // Nine-slice at the pixel size it lands on.
        int w = std::clamp(static_cast<int>(std::lround(std::fabs(dest.size.width) * scale_)), 1, kMaxPixels);
        int h = std::clamp(static_cast<int>(std::lround(std::fabs(dest.size.height) * scale_)), 1, kMaxPixels);
        upright = src->stretchedTo(w, h);
        src = &upright;
    }
    cairo_surface_t* s = surfaceFromImage(*src);
    if (!s) return;
    Rect d = dest.standardized();
    cairo_save(cr_);
    cairo_set_operator(cr_, cairoOperator(mode));
    cairo_rectangle(cr_, d.origin.x, d.origin.y, d.size.width, d.size.height);
    cairo_clip(cr_);
    cairo_translate(cr_, d.origin.x, d.origin.y);
    cairo_scale(cr_, d.size.width / src->pixelWidth(), d.size.height / src->pixelHeight());
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr_, std::clamp(finite(a) ? a : 0.0, 0.0, 1.0) * alpha_);
    cairo_restore(cr_);
    cairo_surface_destroy(s);
}

void Canvas::drawImage(const Image& image, const Rect& bounds, ContentMode mode, double a) {
    if (!drawable(bounds)) return;
    Size natural{image.width(), image.height()};
    if (placeholderName(image)) natural = {static_cast<double>(image.pixelWidth()), static_cast<double>(image.pixelHeight())};
    drawImage(image, rectForContentMode(mode, natural, bounds), a);
}

void Canvas::drawPlaceholder(const Rect& r, const std::string& label) {
    if (!drawable(r) || r.isEmpty()) return;
    Rect s = r.standardized();
    save();
    clipToRect(s);
    fillRect(s, Color::colorWithWhite(0.86));
    setLineWidth(1);
    setLineDash({});
    Color line = Color::colorWithWhite(0.55);
    strokeRect(s.insetBy(0.5, 0.5), line);
    drawLine(s.origin, {s.maxX(), s.maxY()}, line);
    drawLine({s.maxX(), s.minY()}, {s.minX(), s.maxY()}, line);
    if (!label.empty() && s.size.width >= 12 && s.size.height >= 8) {
        double size = std::clamp(s.size.height / 4, 6.0, 12.0);
        TextStyle style;
        style.font = Font::ownSystemFontOfSize(size);
        style.color = Color::colorWithWhite(0.2);
        style.alignment = TextAlignment::Center;
        style.lineBreakMode = LineBreakMode::TruncateMiddle;
        style.numberOfLines = 1;
        double lh = size * 1.3;
        Rect band{s.origin.x + 2, s.midY() - lh / 2, s.size.width - 4, lh};
        fillRect(band, Color::colorWithWhite(0.86, 0.85));
        drawText(label, band, style);
    }
    restore();
}

Size Canvas::drawText(const std::string& str, const Rect& rect, const TextStyle& style) {
    return drawText(AttributedText{TextRun{str, nullptr, std::nullopt, std::nullopt}}, rect, style);
}

Size Canvas::drawText(const std::string& str, Point point, const FontPtr& font, Color color) {
    TextStyle style;
    style.font = font;
    style.color = color;
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::Clip;
    return drawText(str, Rect(point.x, point.y, 0, 0), style);
}

Size Canvas::drawText(const AttributedText& runs, const Rect& rect, const TextStyle& style) {
    if (!drawable(rect) || plainText(runs).empty()) return {};
    FontPtr font = fontOrSystem(style.font);
    std::lock_guard lock(text::pangoMutex());
    PangoContext* ctx = text::newContext();
    pango_cairo_update_context(cr_, ctx);
    text::LayoutRequest req;
    req.runs = &runs;
    req.defaultFont = font.get();
    req.constraint = {rect.size.width > 0 ? rect.size.width : 0, rect.size.height > 0 ? rect.size.height : 0};
    req.mode = style.lineBreakMode;
    req.numberOfLines = style.numberOfLines;
    req.alignment = style.alignment;
    TextLayoutResult result;
    PangoLayout* layout = text::buildLayout(ctx, req, &result);
    cairo_save(cr_);
    // Lines cut by a line limit are still in the layout: clip them away.
    double clipW = rect.size.width > 0 ? rect.size.width : result.size.width + 2;
    cairo_rectangle(cr_, rect.origin.x - 1, rect.origin.y, clipW + 2, result.size.height);
    cairo_clip(cr_);
    if (style.shadow && !style.shadow->color.isClear() && finite(style.shadow->offset.width) &&
        finite(style.shadow->offset.height)) {
        cairo_move_to(cr_, rect.origin.x + style.shadow->offset.width, rect.origin.y + style.shadow->offset.height);
        applyColor(style.shadow->color);
        pango_cairo_show_layout(cr_, layout);
    }
    cairo_move_to(cr_, rect.origin.x, rect.origin.y);
    applyColor(style.color);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    g_object_unref(layout);
    g_object_unref(ctx);
    return result.size;
}

Image Canvas::image() const {
    if (!surface_) return {};
    cairo_surface_flush(surface_);
    Image img(pw_, ph_);
    img.setScale(scale_);
    auto& px = img.rgba();
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < ph_; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint8_t* dst = px.data() + static_cast<size_t>(y) * static_cast<size_t>(pw_) * 4;
        for (int x = 0; x < pw_; ++x, dst += 4) {
            uint32_t v = row[x];
            uint32_t a = v >> 24;
            auto un = [a](uint32_t c) { return a ? static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t{0}; };
            dst[0] = un((v >> 16) & 0xFF);
            dst[1] = un((v >> 8) & 0xFF);
            dst[2] = un(v & 0xFF);
            dst[3] = static_cast<uint8_t>(a);
        }
    }
    return img;
}

core::Result<core::Data> Canvas::pngData() const {
    if (!surface_) return core::Error("gfx.Canvas", 1, "nothing to encode: the canvas is empty");
    cairo_surface_flush(surface_);
    core::Data out;
    if (cairo_surface_write_to_png_stream(surface_, appendToVector, &out) != CAIRO_STATUS_SUCCESS)
        return core::Error("gfx.Canvas", 2, "PNG encoding failed");
    return out;
}

core::Status Canvas::writePng(const core::fs::path& path) const {
    auto data = pngData();
    if (!data) return data.error();
    return core::writeAtomically(path, *data);
}

}  // namespace gfx
