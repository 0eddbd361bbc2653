// Images on the canvas: content modes, drawing images, and the placeholders
// that stand in for missing ones.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/CanvasInternal.h"

namespace gfx {

using canvas::cairoOperator;
using canvas::finite;
using canvas::kMaxPixels;

namespace {

// Remembers which images are placeholders and their names. The weak pointers leave the images'
// lifetime to their users; the mutex guards the entries.
struct PlaceholderRegistry {
    std::mutex mutex;
    std::vector<std::pair<std::weak_ptr<Image>, std::string>> entries;
};

PlaceholderRegistry& placeholders() {
    static PlaceholderRegistry r;
    return r;
}

// Straight RGBA rows to a premultiplied ARGB32 surface.
cairo_surface_t* surfaceFromImage(const Image& img) {
    int w = img.pixelWidth(), h = img.pixelHeight();
    // A null result means there is nothing to draw: bad dimensions, too few bytes for them, or a
    // surface cairo could not make. Otherwise the caller owns the surface and must destroy it.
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
        // Rows are found by cairo's stride, which may be wider than w * 4, while the source rows
        // are packed.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        const uint8_t* src = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x, src += 4) {
            uint32_t a = src[3];
            // Cairo expects colour already multiplied by alpha; adding 127 rounds to nearest. A
            // channel of 200 at alpha 128 becomes 25727 / 255 = 100.
            uint32_t r = (src[0] * a + 127) / 255, g = (src[1] * a + 127) / 255, b = (src[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

// Places content of size c in b. Results may reach outside b: ScaleAspectFill overflows on one
// side unless the proportions match, and the modes that keep the content's size overflow when it
// is larger.
Rect rectForContentMode(ContentMode mode, Size c, const Rect& b) {
    // Written as !(x > 0) so that NaN fails as well; content without a usable size fills the
    // bounds.
    if (!(c.width > 0) || !(c.height > 0) || !finite(c.width) || !finite(c.height)) return b;
    double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw: return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // For 100 x 50 content in a 200 x 200 box, fit takes min(2, 4) and gives 200 x 100 set
            // 50 down; fill takes max and gives 400 x 200 starting 100 to the left.
            double s = mode == ContentMode::ScaleAspectFit ? std::min(w / c.width, h / c.height)
                                                           : std::max(w / c.width, h / c.height);
            double sw = c.width * s, sh = c.height * s;
            return {x + (w - sw) / 2, y + (h - sh) / 2, sw, sh};
        }
        default: break;
    }
    // From here the content keeps its own size and only its position varies. Content 300 wide
    // centred in 200 starts at -50.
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

std::shared_ptr<Image> placeholderImage(const std::string& name, Size size) {
    // Fractions are cut off, a non-finite side becomes 40, and the clamp keeps at least one pixel.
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
            // The comma keeps the alpha write under the same bounds check as the colours.
            if (i + 3 < px.size()) px[i] = px[i + 1] = px[i + 2] = v, px[i + 3] = 255;
        }
    }
    auto& reg = placeholders();
    std::lock_guard lock(reg.mutex);
    // Each new placeholder clears out the entries of dead images, so the list does not grow with
    // every one ever made.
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
        // Matches by identity, so a copy of a placeholder is not found. Locking the weak pointer
        // first keeps a dead entry from matching a new image at the same address.
        if (p && p.get() == &image) return name;
    }
    return std::nullopt;
}

void Canvas::drawImage(const Image& image, const Rect& dest, double a, CanvasBlendMode mode) {
    if (!drawable(dest) || dest.isEmpty()) return;
    // Comes before the other checks, so a placeholder is drawn afresh at the destination's size
    // and its own pixels are not stretched.
    if (auto name = placeholderName(image)) return drawPlaceholder(dest, *name);
    if (image.empty()) return;
    Image upright;
    const Image* src = &image;
    if (image.orientation() != Orientation::Up) {
        // upright owns the pixels that src points to, so it has to live until the surface is made.
        upright = image.rotatedToUp();
        src = &upright;
    }
    if (!src->capInsets().isZero()) {
        // Nine-slice at the pixel size it lands on.
        int w = std::clamp(static_cast<int>(std::lround(std::fabs(dest.size.width) * scale_)), 1, kMaxPixels);
        int h = std::clamp(static_cast<int>(std::lround(std::fabs(dest.size.height) * scale_)), 1, kMaxPixels);
        // src may already point at upright; the stretched image is complete before the assignment
        // replaces it. At scale_ 2 a destination 50 wide is sliced at 100 pixels.
        upright = src->stretchedTo(w, h);
        src = &upright;
    }
    cairo_surface_t* s = surfaceFromImage(*src);
    if (!s) return;
    Rect d = dest.standardized();
    cairo_save(cr_);
    cairo_set_operator(cr_, cairoOperator(mode));
    cairo_rectangle(cr_, d.origin.x, d.origin.y, d.size.width, d.size.height);
    // cairo_paint covers the whole clip, and with EXTEND_PAD below the border pixels would run on
    // past the image, so the clip is what ends it at d.
    cairo_clip(cr_);
    cairo_translate(cr_, d.origin.x, d.origin.y);
    // Maps image pixels to the destination: 200 pixels across a width of 50 gives 0.25.
    cairo_scale(cr_, d.size.width / src->pixelWidth(), d.size.height / src->pixelHeight());
    cairo_set_source_surface(cr_, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
    // Makes the filter repeat border pixels rather than blend with transparency, which would leave
    // soft edges on a scaled image.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    // A non-finite alpha counts as 0 and draws nothing.
    cairo_paint_with_alpha(cr_, std::clamp(finite(a) ? a : 0.0, 0.0, 1.0) * alpha_);
    cairo_restore(cr_);
    cairo_surface_destroy(s);
}

void Canvas::drawImage(const Image& image, const Rect& bounds, ContentMode mode, double a) {
    if (!drawable(bounds)) return;
    Size natural{image.width(), image.height()};
    // placeholderImage() turned the requested size straight into pixels, so the pixel counts give
    // that size back.
    if (placeholderName(image)) natural = {static_cast<double>(image.pixelWidth()), static_cast<double>(image.pixelHeight())};
    // The rect may be larger than bounds and is not clipped to them here; a caller that needs that
    // sets its own clip.
    drawImage(image, rectForContentMode(mode, natural, bounds), a);
}

void Canvas::drawPlaceholder(const Rect& r, const std::string& label) {
    if (!drawable(r) || r.isEmpty()) return;
    Rect s = r.standardized();
    save();
    clipToRect(s);
    fillRect(s, Color::colorWithWhite(0.86));
    setLineWidth(1);
    // Clears any dash the caller had set; restore() at the end brings back the caller's line state
    // and clip.
    setLineDash({});
    Color line = Color::colorWithWhite(0.55);
    // Half a unit in, the 1-wide line lies wholly inside the clip instead of losing its outer
    // half.
    strokeRect(s.insetBy(0.5, 0.5), line);
    drawLine(s.origin, {s.maxX(), s.maxY()}, line);
    drawLine({s.maxX(), s.minY()}, {s.minX(), s.maxY()}, line);
    if (!label.empty() && s.size.width >= 12 && s.size.height >= 8) {
        // A quarter of the height within limits: a box 40 high gets size 10 and a band 13 high,
        // one 100 high stops at 12.
        double size = std::clamp(s.size.height / 4, 6.0, 12.0);
        TextStyle style;
        style.font = Font::ownSystemFontOfSize(size);
        style.color = Color::colorWithWhite(0.2);
        style.alignment = TextAlignment::Center;
        style.lineBreakMode = LineBreakMode::TruncateMiddle;
        style.numberOfLines = 1;
        double lh = size * 1.3;
        Rect band{s.origin.x + 2, s.midY() - lh / 2, s.size.width - 4, lh};
        // Nearly opaque, so the crossing diagonals fade behind the label and it stays readable.
        fillRect(band, Color::colorWithWhite(0.86, 0.85));
        drawText(label, band, style);
    }
    restore();
}

}  // namespace gfx
