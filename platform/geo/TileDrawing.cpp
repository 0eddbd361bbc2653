#include "platform/geo/TileDrawing.h"

#include <algorithm>
#include <cmath>

namespace geo {

namespace {

// More tiles than this in one view means the source's zoom range is far
// from the view's scale: nothing is drawn rather than thousands of dots.
constexpr long kMaxTilesPerDraw = 1024;
// Tiles drawn larger than this (points) are cut to what is in sight first;
// a view showing no more than this many of a tile's pixels across fills them.
constexpr double kLargestStretch = 4096;
constexpr int kFewPixels = 16;

// Tile edges on whole device pixels, so neighbouring tiles leave no seam.
gfx::Rect snapped(const gfx::Rect& r, double scale) {
    auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    double x0 = snap(r.minX()), y0 = snap(r.minY()), x1 = snap(r.maxX()), y1 = snap(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Draws `image` stretched over `whole` where it meets `clip` (both view
// points). A tile enlarged far beyond the view is cut to the pixels in sight
// first, and a few pixels that fill the view are filled as the rectangles
// they are: the canvas keeps coordinates in fixed point, which a tile
// millions of points wide would overflow, leaving nothing drawn.
void drawStretched(gfx::Canvas& canvas, const gfx::Image& image, const gfx::Rect& whole, const gfx::Rect& clip) {
    const gfx::Rect visible = whole.intersection(clip);
    if (visible.isEmpty()) return;
    const int pw = image.pixelWidth(), ph = image.pixelHeight();
    if (pw <= 0 || ph <= 0) return;
    canvas.save();
    canvas.clipToRect(visible);
    if (whole.width() <= kLargestStretch && whole.height() <= kLargestStretch) {
        canvas.drawImage(image, whole);
        canvas.restore();
        return;
    }
    const double sx = pw / whole.width(), sy = ph / whole.height();  // pixels per point
    const int x0 = std::clamp(static_cast<int>(std::floor((visible.minX() - whole.minX()) * sx)), 0, pw - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor((visible.minY() - whole.minY()) * sy)), 0, ph - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil((visible.maxX() - whole.minX()) * sx)), x0 + 1, pw);
    const int y1 = std::clamp(static_cast<int>(std::ceil((visible.maxY() - whole.minY()) * sy)), y0 + 1, ph);
    auto pixelRect = [&](int x, int y, int w, int h) {
        return gfx::Rect(whole.minX() + x / sx, whole.minY() + y / sy, w / sx, h / sy);
    };
    if (x1 - x0 <= kFewPixels && y1 - y0 <= kFewPixels) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const gfx::RGBA c = image.pixel(x, y);
                canvas.fillRect(pixelRect(x, y, 1, 1).intersection(visible), {c.r, c.g, c.b, c.a});
            }
        }
    } else {
        canvas.drawImage(image.cropped({x0, y0, x1 - x0, y1 - y0}), pixelRect(x0, y0, x1 - x0, y1 - y0));
    }
    canvas.restore();
}

}  // namespace

int tileZoomFor(const MapProjection& projection, double tileSide, int minZoom, int maxZoom) {
    double worldPoints = kMapWorldSize * projection.scale();
    if (!(worldPoints > 0) || !(tileSide > 0)) return minZoom;
    long z = std::lround(std::log2(worldPoints / tileSide));
    return static_cast<int>(std::clamp<long>(z, minZoom, std::max(minZoom, maxZoom)));
}

TileRange visibleTiles(const MapProjection& projection, int zoom) {
    const long n = 1L << std::clamp(zoom, 0, 30);
    TileRange r;
    r.tileMapPoints = kMapWorldSize / static_cast<double>(n);
    if (!(projection.scale() > 0)) return r;
    const MapRect& v = projection.visible;
    r.x0 = static_cast<long>(std::floor(v.minX() / r.tileMapPoints));
    r.x1 = static_cast<long>(std::ceil(v.maxX() / r.tileMapPoints)) - 1;
    r.y0 = std::max(0L, static_cast<long>(std::floor(v.minY() / r.tileMapPoints)));
    r.y1 = std::min(n - 1, static_cast<long>(std::ceil(v.maxY() / r.tileMapPoints)) - 1);
    return r;
}

void drawTiles(gfx::Canvas& canvas, MBTilesSource& source, const MapProjection& projection,
               const TileDrawOptions& options, std::vector<core::Error>* errors, std::vector<DrawnTile>* drawn) {
    const double scale = projection.scale();
    const int z = std::clamp(options.zoom, 0, 30);
    const TileRange range = visibleTiles(projection, z);
    if (range.empty() || range.count() > kMaxTilesPerDraw) return;
    const long n = 1L << z;
    const double tileMap = range.tileMapPoints;
    const double tilePoints = tileMap * scale;
    const MapRect& v = projection.visible;
    const long tx0 = range.x0, tx1 = range.x1, ty0 = range.y0, ty1 = range.y1;
    const gfx::Rect view(0, 0, projection.viewSize.width, projection.viewSize.height);

    auto record = [&](long column, long row, int fromZoom, const gfx::Rect& rect) {
        if (drawn) drawn->push_back({z, static_cast<int>(column), static_cast<int>(row), fromZoom, rect});
    };
    auto report = [&](const core::Error& e) {
        if (errors) errors->push_back(e);
    };
    for (long ty = ty0; ty <= ty1; ++ty) {
        for (long tx = tx0; tx <= tx1; ++tx) {
            const long column = ((tx % n) + n) % n;
            gfx::Rect dest((tx * tileMap - v.origin.x) * scale, (ty * tileMap - v.origin.y) * scale, tilePoints,
                           tilePoints);
            dest = snapped(dest, canvas.scale());
            auto image = source.tileImage(z, static_cast<int>(column), static_cast<int>(ty));
            if (!image) {
                report(image.error());
                continue;
            }
            if (*image) {
                drawStretched(canvas, **image, dest, view);
                record(column, ty, z, dest);
                continue;
            }
            // Missing: the nearest ancestor within reach, enlarged and cut to this tile.
            for (int d = 1; d <= options.coarserDepth && z - d >= 0; ++d) {
                const long mask = (1L << d) - 1;
                auto parent = source.tileImage(z - d, static_cast<int>(column >> d), static_cast<int>(ty >> d));
                if (!parent) {
                    report(parent.error());
                    break;
                }
                if (!*parent) continue;
                const double side = tilePoints * static_cast<double>(1L << d);
                gfx::Rect whole(dest.origin.x - static_cast<double>(column & mask) * tilePoints,
                                dest.origin.y - static_cast<double>(ty & mask) * tilePoints, side, side);
                drawStretched(canvas, **parent, whole, dest.intersection(view));
                record(column, ty, z - d, dest);
                break;
            }
        }
    }
}

}  // namespace geo
