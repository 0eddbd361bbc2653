/*
 * Manages a Cairo bitmap and the drawing state around it, and turns the result into an image or
 * PNG data. The constructor either sets up both surface and context or leaves both null, which the
 * public methods check for; applyColor() and addPath() don't, so their callers must. Cairo holds
 * the transform, clip, operator and line settings, while alpha_ and degenerate_ live beside it and
 * are kept in step by save() and restore(). A transform or rectangular clip that Cairo couldn't
 * use raises degenerate_, which makes drawable() refuse until a restore() brings back the earlier
 * value.
 */
#include "platform/graphics/Canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/CanvasInternal.h"

namespace gfx {

using canvas::cairoOperator;
using canvas::finite;
using canvas::kMaxPixels;

cairo_operator_t canvas::cairoOperator(CanvasBlendMode m) {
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
    // Reached only by a value outside the enum, which then blends as Normal.
    return CAIRO_OPERATOR_OVER;
}

namespace {

bool finiteRect(const Rect& r) { return r.isFinite(); }

// Cairo hands over the PNG in pieces, so each call appends to the Data passed as the closure.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<core::Data*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Replaces an unusable scale by 1 and a non-finite side by 0. When no bitmap can be made it
// returns early, leaving the null pointers and zero pixel sizes from the class definition.
Canvas::Canvas(Size size, double scale, bool opaque) {
    if (!finite(scale) || scale <= 0) scale = 1;
    scale_ = scale;
    size_ = {finite(size.width) ? size.width : 0, finite(size.height) ? size.height : 0};
    // Part pixels round up, so 10.2 points at scale 2 give 21 pixels. The small subtraction
    // absorbs floating-point noise: 100 * 1.1 comes out just above 110 and would otherwise give
    // 111.
    double pw = std::ceil(size_.width * scale - 1e-9), ph = std::ceil(size_.height * scale - 1e-9);
    // Tested while still doubles, because converting an out-of-range value to int is undefined.
    // The negated form also rejects NaN.
    if (!(pw >= 1) || !(ph >= 1) || pw > kMaxPixels || ph > kMaxPixels) return;
    pw_ = static_cast<int>(pw);
    ph_ = static_cast<int>(ph);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw_, ph_);
    // Cairo reports failure through an error surface, not a null pointer, and that surface still
    // has to be released.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        pw_ = ph_ = 0;
        return;
    }
    cr_ = cairo_create(surface_);
    // The base transform lets all later drawing use points; currentTransform() takes it out again.
    cairo_scale(cr_, scale_, scale_);
    if (opaque) fillRect({0, 0, size_.width, size_.height}, Color::white());
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

bool Canvas::drawable(const Rect& r) const { return cr_ && finiteRect(r) && degenerate_ == 0; }

// Cairo doesn't know about alpha_ and degenerate_, so they go on a stack of their own, with one
// entry for each cairo_save() made here.
void Canvas::save() {
    if (!cr_) return;
    cairo_save(cr_);
    stack_.push_back({alpha_, degenerate_});
}

void Canvas::restore() {
    // A restore() without a matching save() is ignored; passed on to Cairo, it would put the
    // context into a lasting error state.
    if (!cr_ || stack_.empty()) return;
    cairo_restore(cr_);
    alpha_ = stack_.back().alpha;
    degenerate_ = stack_.back().degenerate;
    stack_.pop_back();
}

void Canvas::translate(double dx, double dy) {
    if (!cr_) return;
    // A non-finite matrix would put the Cairo context into an error state that restore() can't
    // undo, so the flag is raised instead.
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
    // Scaling by (0, 1) has determinant 0 and can't be inverted, which Cairo requires. The
    // threshold also catches extreme shrinking: 1e-7 both ways gives 1e-14.
    double det = t.determinant();
    bool ok = finite(t.a) && finite(t.b) && finite(t.c) && finite(t.d) && finite(t.tx) && finite(t.ty) &&
              std::fabs(det) > 1e-12;
    if (!ok) {
        // A singular transform shows nothing until restore().
        degenerate_ = 1;
        return;
    }
    // The fields are in Cairo's order: xx, yx, xy, yy, x0, y0. cairo_transform() applies the new
    // matrix to points before the existing one, so it acts in current user coordinates.
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cr_, &m);
}

AffineTransform Canvas::currentTransform() const {
    if (!cr_) return {};
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    AffineTransform t{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    // Cairo's matrix maps to pixels and includes the constructor's scale: at scale 2,
    // translate(10, 0) shows up as x0 = 20. The factor 1 / scale_ is there to remove it.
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
    // Intersects with the clip already in force, so clips only shrink until restore(). It also
    // uses up the current path.
    cairo_clip(cr_);
}

void Canvas::clipToPath(const Path& p) {
    if (!cr_) return;
    // A path with a non-finite point is left empty by addPath(), and clipping to an empty path
    // hides everything until restore().
    addPath(p);
    cairo_clip(cr_);
}

Rect Canvas::clipBounds() const {
    if (!cr_ || degenerate_) return {};
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Replaces the previous value instead of multiplying it. A non-finite alpha counts as 0, so what
// follows is invisible.
void Canvas::setAlpha(double a) { alpha_ = finite(a) ? std::clamp(a, 0.0, 1.0) : 0.0; }
double Canvas::alpha() const { return alpha_; }

void Canvas::setBlendMode(CanvasBlendMode mode) {
    if (cr_) cairo_set_operator(cr_, cairoOperator(mode));
}

void Canvas::setLineWidth(double w) {
    // An unusable width is ignored and the previous one stays.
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

// Redirects drawing to a temporary surface. save() comes after the push and keeps the outer alpha
// for endGroup().
void Canvas::beginGroup() {
    if (!cr_) return;
    cairo_push_group(cr_);
    save();
    alpha_ = 1;  // the group's alpha applies once, when it is composited
    ++groups_;
}

// Undoes beginGroup() in reverse: restore() first, then the pop, as Cairo needs its saves and
// groups properly nested. Any save() inside the group must already have been restored, since the
// single restore() here takes the top entry.
void Canvas::endGroup(double a) {
    if (!cr_ || groups_ == 0) return;
    --groups_;
    restore();
    cairo_pop_group_to_source(cr_);
    // By now alpha_ is the outer value again, so a group ended with 0.5 under a canvas alpha of
    // 0.5 is painted at 0.25.
    cairo_paint_with_alpha(cr_, std::clamp(finite(a) ? a : 0.0, 0.0, 1.0) * alpha_);
}

void Canvas::applyColor(Color c) { cairo_set_source_rgba(cr_, c.r(), c.g(), c.b(), c.a() * alpha_); }

// Replaces Cairo's current path with this one. One non-finite point discards the whole path, so no
// partial shape is drawn.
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

Image Canvas::image() const {
    if (!surface_) return {};
    // Cairo may have drawing pending; it must be finished before the pixels are read directly.
    cairo_surface_flush(surface_);
    Image img(pw_, ph_);
    img.setScale(scale_);
    auto& px = img.rgba();
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < ph_; ++y) {
        // Rows are found through the stride, which may be larger than the width times 4, while the
        // target is packed tightly.
        auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        uint8_t* dst = px.data() + static_cast<size_t>(y) * static_cast<size_t>(pw_) * 4;
        for (int x = 0; x < pw_; ++x, dst += 4) {
            uint32_t v = row[x];
            uint32_t a = v >> 24;
            // Cairo stores colours multiplied by alpha, so this divides it out with rounding: 64
            // at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 yields 0 instead of dividing by
            // zero.
            auto un = [a](uint32_t c) { return a ? static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t{0}; };
            dst[0] = un((v >> 16) & 0xFF);
            dst[1] = un((v >> 8) & 0xFF);
            dst[2] = un(v & 0xFF);
            dst[3] = static_cast<uint8_t>(a);
        }
    }
    return img;
}

// Encodes straight from the surface. On failure the bytes collected so far are dropped and an
// error is returned.
core::Result<core::Data> Canvas::pngData() const {
    if (!surface_) return core::Error("gfx.Canvas", 1, "nothing to encode: the canvas is empty");
    cairo_surface_flush(surface_);
    core::Data out;
    if (cairo_surface_write_to_png_stream(surface_, appendToVector, &out) != CAIRO_STATUS_SUCCESS)
        return core::Error("gfx.Canvas", 2, "PNG encoding failed");
    return out;
}

core::Status Canvas::writePng(const core::fs::path& path) const {
    // Encoding finishes before the file is touched, so an encoding error leaves whatever is at the
    // path alone.
    auto data = pngData();
    if (!data) return data.error();
    return core::writeAtomically(path, *data);
}

}  // namespace gfx
