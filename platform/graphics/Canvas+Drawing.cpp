// Filling and stroking on the canvas: rectangles, paths, ovals, lines,
// linear gradients and blurred shadows.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/CanvasInternal.h"

namespace gfx {

using canvas::finite;

namespace {

// Three box blurs approximate a Gaussian; `r` in pixels.
void boxBlurA8(unsigned char* data, int w, int h, int stride, int r) {
    if (r <= 0) return;
    // One line of results, used for rows and then columns: the sliding sum still reads the old
    // values, so a line is written back only once it is done.
    std::vector<unsigned char> tmp(static_cast<size_t>(std::max(w, h)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
            int sum = 0;
            // The window for x = 0, with pixels beyond the edge read as the edge pixel. It holds
            // 2r + 1 samples: with r = 2, a lone 255 well inside the row becomes 51 in five
            // neighbouring pixels.
            for (int x = -r; x <= r; ++x) sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                tmp[static_cast<size_t>(x)] = static_cast<unsigned char>(sum / (2 * r + 1));
                // Slides the window one pixel by adding the one that enters and dropping the one
                // that leaves, so the cost per pixel does not grow with r.
                sum += row[std::min(x + r + 1, w - 1)] - row[std::max(x - r, 0)];
            }
            std::memcpy(row, tmp.data(), static_cast<size_t>(w));
        }
        // The same sum down each column. A box blur splits into a row pass and a column pass,
        // which gives the square box without summing its whole area.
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

}  // namespace

void Canvas::clear(Color c) {
    if (!cr_) return;
    cairo_save(cr_);
    // SOURCE replaces the pixels, alpha included, so a transparent colour erases here instead of
    // leaving the canvas as it was. The current clip still limits it.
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
    // Unlike fillRect, lets an empty rect through to the stroke.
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
    // Set on every fill, since cairo keeps the rule and an earlier even-odd fill would otherwise
    // carry over.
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
        // Without a location the stops are spread evenly: three colours land at 0, 0.5 and 1. A
        // single colour is put at 0, which avoids dividing by zero.
        double at = colors.size() == 1 ? 0 : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
        // Locations may be fewer than the colours; each missing or non-finite one keeps its even
        // place.
        if (i < locations.size() && finite(locations[i])) at = std::clamp(locations[i], 0.0, 1.0);
        const Color& c = colors[i];
        // The canvas alpha goes into the stops because the gradient is painted without
        // applyColor().
        cairo_pattern_add_color_stop_rgba(pat, at, c.r(), c.g(), c.b(), c.a() * alpha_);
    }
    cairo_save(cr_);
    addPath(clip);
    cairo_clip(cr_);
    cairo_set_source(cr_, pat);
    cairo_paint(cr_);
    cairo_restore(cr_);
    // Drops this function's own reference; the context took one in cairo_set_source and released
    // it on restore.
    cairo_pattern_destroy(pat);
}

void Canvas::drawShadow(const Path& shape, Size offset, double blur, Color color) {
    if (!cr_ || degenerate_ || shape.isEmpty() || color.isClear() || !finite(offset.width) || !finite(offset.height))
        return;
    if (!finite(blur) || blur < 0) blur = 0;
    // Render the shape's coverage in device pixels, blur it, paint the colour through it.
    AffineTransform userToDevice = currentTransform().concat(AffineTransform::scale(scale_, scale_));
    Path moved = shape;
    // Shifts by the offset in user units first, then maps to device pixels, so the offset scales
    // and turns with the canvas.
    moved.applyTransform(AffineTransform::translation(offset.width, offset.height).concat(userToDevice));
    // The mean scale of the transform, from its area factor: a plain 2x scale has determinant 4
    // and gives 2.
    double devScale = std::sqrt(std::fabs(userToDevice.determinant()));
    // Room for the blur to spread. With blur 4 at scale 2 the box radius below is 4, three passes
    // reach 12 pixels, and pad is 13.
    int pad = static_cast<int>(std::ceil(blur * devScale * 1.5)) + 1;
    // Whole pixels keep the mask aligned with the canvas, and the intersection limits its memory
    // to the canvas size however large the shape is.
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
    // addPath() writes to cr_, so the member points at the mask for this one call and must be put
    // back before anything else draws.
    cr_ = mc;  // reuse addPath on the mask
    addPath(moved);
    cr_ = saved;
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    // Cairo needs the flush before its pixels are touched directly, and the mark_dirty below once
    // they have been changed.
    cairo_surface_flush(mask);
    boxBlurA8(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask),
              static_cast<int>(std::lround(blur * devScale / 2)));
    cairo_surface_mark_dirty(mask);
    cairo_save(cr_);
    // The mask is already in device pixels, so the canvas transform must not apply a second time.
    // The clip stays in force.
    cairo_identity_matrix(cr_);
    applyColor(color);
    cairo_mask_surface(cr_, mask, box.origin.x, box.origin.y);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
}

}  // namespace gfx
