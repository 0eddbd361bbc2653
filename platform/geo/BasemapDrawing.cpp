// The world basemap every map view draws first: its tiles, its outline
// cells beyond them, and its city names.
#include <algorithm>
#include <cmath>

#include "platform/core/Bundle.h"
#include "platform/geo/Location.h"
#include "platform/geo/PlaceNames.h"
#include "platform/geo/TileDrawing.h"
#include "platform/graphics/TextMeasurer.h"

namespace geo {

namespace {

// A view that would need more cells than this gets no outlines at all from drawOutlines, rather
// than a part of them.
constexpr long kMaxCellsPerDraw = 1024;
constexpr size_t kMaxLabels = 40;
constexpr double kFirstLabelZoom = 5;
// Cells wider than this (points) are cut to the view before drawing: the
// canvas keeps coordinates in fixed point, which points millions of
// points away would overflow.
constexpr double kLargestUncutCell = 4096;

// The opened basemap together with the two resource roots it was looked up under, so that a change
// of either root can be noticed. `error` belongs to the tile source; outlines that fail to open
// just stay null.
struct BasemapCache {
    std::filesystem::path root;
    std::optional<std::filesystem::path> generated;
    bool opened = false;
    MBTilesSourcePtr source;
    BasemapOutlinesPtr outlines;
    std::optional<core::Error> error;
};

BasemapCache& basemapCache() {
    static BasemapCache cache;
    return cache;
}

// Gives the shared basemap, opening it on first use and again whenever a resource root differs
// from the remembered one. Pointers handed out earlier stay valid after a reopening, since callers
// share ownership.
BasemapCache& openedBasemap() {
    BasemapCache& cache = basemapCache();
    auto root = core::Bundle::root();
    auto generated = core::Bundle::generatedRoot();
    if (!cache.opened || cache.root != root || cache.generated != generated) {
        // Marked as opened before the attempt, so a missing file is not looked for again on each
        // frame; its error stays until a root changes. The values follow the order of the struct's
        // fields.
        cache = BasemapCache{root, generated, true, nullptr, nullptr, std::nullopt};
        auto source = MBTilesSource::fromResource("world_map", "mbtiles");
        if (source) {
            cache.source = *source;
            if (auto outlines = BasemapOutlines::open((*source)->path())) cache.outlines = *outlines;
        } else {
            cache.error = source.error();
        }
    }
    return cache;
}

bool within(const gfx::Rect& outer, const gfx::Rect& inner) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

gfx::Color color(outline::Rgb8 c) { return gfx::Color::fromBytes(c.r, c.g, c.b); }

// The smallest city labelled at a zoom.
int64_t smallestLabelledCity(double zoom) {
    // Each limit holds below its zoom: at 6.5 the first test fails and the second gives 400,000,
    // while exactly 7 already gives 150,000. From 9 on, population no longer matters.
    if (zoom < 6) return 1'000'000;
    if (zoom < 7) return 400'000;
    if (zoom < 8) return 150'000;
    if (zoom < 9) return 50'000;
    return 0;
}

gfx::FontPtr labelFont() {
    static gfx::FontPtr font = gfx::Font::systemFontOfSize(11);
    return font;
}

// One cell's shapes in view points; cells far larger than the view are cut
// to it first.
class CellPainter {
public:
    // `side` is the cell's width in view points, so `unit_` turns a cell's own coordinates into
    // points. Whether to cut is decided once per cell, from that width alone.
    CellPainter(gfx::Point origin, double side, const gfx::Size& view)
        : origin_(origin), unit_(side / outline::kOutlineCellUnits), cut_(side > kLargestUncutCell), view_(view) {}

    // Needs at least one point in the ring, as the uncut path reads ring[0] unchecked;
    // drawOutlines passes rings of three or more.
    void addRing(gfx::Path& path, const outline::CellRing& ring) const {
        if (!cut_) {
            path.moveTo(point(ring[0]));
            for (size_t i = 1; i < ring.size(); ++i) path.lineTo(point(ring[i]));
            path.close();
            return;
        }
        std::vector<outline::Vec> points = vecs(ring);
        points = outline::clipRingToRect(points, -kMargin, -kMargin, view_.width + kMargin, view_.height + kMargin);
        // Cutting can leave nothing of a ring that lies outside the view, and fewer than three
        // points enclose no area.
        if (points.size() < 3) return;
        path.moveTo({points[0].x, points[0].y});
        for (size_t i = 1; i < points.size(); ++i) path.lineTo({points[i].x, points[i].y});
        path.close();
    }

    void addLine(gfx::Path& path, const outline::CellRing& line) const {
        if (!cut_) {
            path.moveTo(point(line[0]));
            for (size_t i = 1; i < line.size(); ++i) path.lineTo(point(line[i]));
            return;
        }
        // A line that leaves the view and comes back is cut into several runs. Each starts with
        // its own moveTo, so no stroke joins the exit point to the next entry point.
        for (const auto& run :
             outline::clipLineToRect(vecs(line), -kMargin, -kMargin, view_.width + kMargin, view_.height + kMargin)) {
            path.moveTo({run[0].x, run[0].y});
            for (size_t i = 1; i < run.size(); ++i) path.lineTo({run[i].x, run[i].y});
        }
    }

private:
    // Cuts are made this many points outside the view, so the edges they create, and the ends of
    // cut border strokes, stay out of sight. The whole-cell rectangle in drawOutlines uses the
    // same 8.
    static constexpr double kMargin = 8;
    gfx::Point point(outline::CellPoint p) const { return {origin_.x + p.x * unit_, origin_.y + p.y * unit_}; }
    std::vector<outline::Vec> vecs(const outline::CellRing& ring) const {
        std::vector<outline::Vec> out;
        out.reserve(ring.size());
        for (const auto& p : ring) out.push_back({origin_.x + p.x * unit_, origin_.y + p.y * unit_});
        return out;
    }

    gfx::Point origin_;
    double unit_;
    bool cut_;
    gfx::Size view_;
};

}  // namespace

// The zoom at which a world of 256-point tiles has the projection's width: a world 1024 points
// wide is 4 tiles across, so zoom 2. The result is fractional between whole zooms, and 0 when the
// scale gives no width.
double webZoomLevel(const MapProjection& projection) {
    const double worldPoints = kMapWorldSize * projection.scale();
    return worldPoints > 0 ? std::log2(worldPoints / 256.0) : 0;
}

// Collects the shapes of the visible cells into one land path and one border path, then fills the
// land and strokes the borders over it. A cell that cannot be read is left out and its error
// appended when `errors` is given; the others are still drawn.
void drawOutlines(gfx::Canvas& canvas, BasemapOutlines& outlines, const MapProjection& projection,
                  std::vector<core::Error>* errors) {
    const TileRange range = visibleTiles(projection, outlines.cellZoom());
    if (range.empty() || range.count() > kMaxCellsPerDraw) return;
    const long n = 1L << outlines.cellZoom();
    const double cellMap = range.tileMapPoints;
    const double side = cellMap * projection.scale();
    const MapRect& v = projection.visible;

    gfx::Path land, borders;
    for (long ty = range.y0; ty <= range.y1; ++ty) {
        for (long tx = range.x0; tx <= range.x1; ++tx) {
            // The column is wrapped into 0..n-1 for the lookup, as the world repeats sideways:
            // with n = 16, column -1 reads cell 15. The added n is needed because % keeps the sign
            // of a negative column. Rows are not wrapped.
            auto cell = outlines.cell(static_cast<int>(((tx % n) + n) % n), static_cast<int>(ty));
            if (!cell) {
                if (errors) errors->push_back(cell.error());
                continue;
            }
            // A null cell is open sea, which the background already shows.
            if (!*cell) continue;
            // Uses the unwrapped column, so a repeated cell lands beside the world's edge where it
            // is seen and not at its first position.
            const gfx::Point origin{(static_cast<double>(tx) * cellMap - v.origin.x) * projection.scale(),
                                    (static_cast<double>(ty) * cellMap - v.origin.y) * projection.scale()};
            const CellPainter painter(origin, side, projection.viewSize);
            if ((*cell)->fill == outline::CellFill::Land) {
                // The whole cell, cut to the view as any ring would be.
                const gfx::Rect whole(origin.x, origin.y, side, side);
                land.addRect(whole.intersection({-8, -8, projection.viewSize.width + 16, projection.viewSize.height + 16}));
            }
            for (const auto& ring : (*cell)->land)
                if (ring.size() >= 3) painter.addRing(land, ring);
            for (const auto& line : (*cell)->borders)
                if (line.size() >= 2) painter.addLine(borders, line);
        }
    }
    canvas.fillPath(land, color(outline::kLandColor), true);
    canvas.save();
    canvas.setLineWidth(1);
    canvas.setLineJoin(gfx::LineJoin::Round);
    canvas.setLineCap(gfx::LineCap::Round);
    canvas.strokePath(borders, color(outline::kBorderColor));
    canvas.restore();
}

// Places labels greedily: cities come largest first, and one that finds no room is dropped, so a
// big city wins over a smaller neighbour. The frames returned are in view points and hold the text
// without its dot.
std::vector<PlaceLabel> placeLabels(BasemapOutlines& outlines, const MapProjection& projection,
                                    const std::vector<gfx::Rect>& keepClear) {
    std::vector<PlaceLabel> placed;
    const double zoom = webZoomLevel(projection);
    // The small tolerance lets a zoom that rounding left just under the first label zoom still
    // count as reached.
    if (zoom < kFirstLabelZoom - 1e-9) return placed;
    const int64_t smallest = smallestLabelledCity(zoom);
    const gfx::Size view = projection.viewSize;
    const gfx::Rect bounds(2, 2, view.width - 4, view.height - 4);
    auto& measurer = gfx::TextMeasurer::current();
    const gfx::FontPtr font = labelFont();
    const double height = measurer.metrics(*font).lineHeight;
    for (const auto& place : outlines.places()) {
        // Stopping instead of skipping is right because places() is sorted by falling population:
        // after the first city that is too small, the rest are no larger.
        if (place.population < smallest || placed.size() >= kMaxLabels) break;
        const gfx::Point p = projection.pointForMapPoint(place.point);
        if (!bounds.contains(p)) continue;
        const std::string name = localPlaceName(place.name);
        const double width = measurer.lineWidth(name, *font);
        // The name right of its dot, else left of it.
        for (bool right : {true, false}) {
            // With the dot at (100, 50) and a name 40 wide and 14 high, the right-hand frame
            // covers x 105 to 145 and the left-hand one x 55 to 95, both y 43 to 57.
            const gfx::Rect text(right ? p.x + 5 : p.x - 5 - width, p.y - height / 2, width, height);
            // The room a label needs includes the 6-point halo of its dot, so the tests below
            // protect the dot as well as the name.
            const gfx::Rect whole = text.unionWith({p.x - 3, p.y - 3, 6, 6});
            if (!within(bounds, whole)) continue;
            if (std::any_of(keepClear.begin(), keepClear.end(), [&](const gfx::Rect& r) { return r.intersects(whole); }))
                continue;
            const bool overlaps = std::any_of(placed.begin(), placed.end(), [&](const PlaceLabel& other) {
                // The negative inset grows the earlier label by 2 points on each side, which keeps
                // a small gap between neighbours.
                return other.frame.unionWith({other.point.x - 3, other.point.y - 3, 6, 6}).insetBy(-2, -2).intersects(whole);
            });
            if (overlaps) continue;
            placed.push_back({name, p, text});
            break;
        }
    }
    return placed;
}

MBTilesSourcePtr worldBasemap() { return openedBasemap().source; }

// Empty once the tile source has opened; outlines that could not be read show as a null
// worldBasemapOutlines() instead.
std::optional<core::Error> worldBasemapError() { return openedBasemap().error; }

BasemapOutlinesPtr worldBasemapOutlines() { return openedBasemap().outlines; }

// Finds the nearest labelled city by going through the whole list and returns a span in metres.
// Without outlines, a valid centre or any city, the result is `minimum`. A city 10 km away asks
// for 30 km, which is then held between the limits; a `maximum` below `minimum` is raised to it,
// since std::clamp needs ordered bounds.
double spanShowingNearestCity(Coordinate centre, double minimum, double maximum) {
    auto outlines = worldBasemapOutlines();
    if (!outlines || !CoordinateIsValid(centre)) return minimum;
    double nearest = -1;
    for (const auto& place : outlines->places()) {
        const double metres = distanceBetween(centre, place.coordinate);
        if (nearest < 0 || metres < nearest) nearest = metres;
    }
    if (nearest < 0) return minimum;
    // Three times the distance: the city sits two thirds of the way to the
    // edge, its name (right or left of its dot) still inside.
    return std::clamp(nearest * 3, minimum, std::max(minimum, maximum));
}

gfx::Color basemapSeaColor() { return color(outline::kSeaColor); }

gfx::Color basemapLandColor() { return color(outline::kLandColor); }

gfx::Color basemapBeyondColor() { return gfx::Color::fromBytes(214, 214, 210); }

void fillBasemapBackground(gfx::Canvas& canvas, const MapProjection& projection) {
    const gfx::Rect all(0, 0, projection.viewSize.width, projection.viewSize.height);
    const double scale = projection.scale();
    // Written as a negated test so that a NaN scale also ends here, before it can reach the
    // arithmetic below.
    if (!(scale > 0)) {
        canvas.fillRect(all, basemapSeaColor());
        return;
    }
    // View heights of the world's north and south edges. If the view starts 10 map points north of
    // the world at scale 2, `top` is 20, and the strip above it keeps the colour for beyond the
    // world.
    const double top = -projection.visible.minY() * scale;
    const double bottom = (kMapWorldSize - projection.visible.minY()) * scale;
    if (top > 0 || bottom < all.height()) canvas.fillRect(all, basemapBeyondColor());
    const gfx::Rect world = all.intersection({0, top, all.width(), bottom - top});
    if (!world.isEmpty()) canvas.fillRect(world, basemapSeaColor());
}

// Paints from back to front: background, tiles or outlines, the satellite tint, then the city
// labels. With neither tiles nor outlines, the background (tinted for satellite) is the whole
// picture.
void drawWorldBasemap(gfx::Canvas& canvas, const MapProjection& projection, BasemapStyle style,
                      const std::vector<gfx::Rect>& keepClear) {
    const gfx::Rect all(0, 0, projection.viewSize.width, projection.viewSize.height);
    fillBasemapBackground(canvas, projection);
    BasemapCache& basemap = openedBasemap();
    if (basemap.source) {
        // Tiles are made for the screen's pixels: a retina screen takes the next zoom.
        const double side = 256.0 / std::max(1.0, canvas.scale());
        const int deepest = basemap.source->maxZoom();
        // At canvas scale 2 `side` is 128 points, so a 256-pixel tile fills its pixels exactly.
        // The wide limit of 30 lets the wanted zoom exceed the file's deepest, which is what the
        // next test looks for.
        const int zoom = tileZoomFor(projection, side, 0, 30);
        if (zoom > deepest && basemap.outlines) {
            drawOutlines(canvas, *basemap.outlines, projection);
        } else {
            // Without outlines the deepest tiles stand in for the missing zooms, drawn larger than
            // their own size.
            const int tileZoom = std::min(zoom, deepest);
            drawTiles(canvas, *basemap.source, projection, {tileZoom, tileZoom});
        }
    }
    const bool satellite = style == BasemapStyle::Satellite;
    // Tints the map before the labels are drawn, so the names keep their full contrast.
    if (satellite) canvas.fillRect(all, gfx::Color::fromBytes(8, 22, 18, 0.62));
    if (!basemap.outlines) return;
    const gfx::Color ink = satellite ? gfx::Color::fromBytes(240, 240, 240) : gfx::Color::fromBytes(60, 60, 60);
    const gfx::Color halo = satellite ? gfx::Color::fromBytes(0, 0, 0, 0.6) : gfx::Color::fromBytes(255, 255, 255, 0.85);
    const gfx::FontPtr font = labelFont();
    for (const PlaceLabel& label : placeLabels(*basemap.outlines, projection, keepClear)) {
        canvas.fillOval({label.point.x - 3, label.point.y - 3, 6, 6}, halo);
        canvas.fillOval({label.point.x - 2, label.point.y - 2, 4, 4}, ink);
        // Four copies of the name, each shifted by one point, form an outline around the letters;
        // the ink copy must come last to lie on top.
        for (const gfx::Point offset : {gfx::Point{-1, 0}, gfx::Point{1, 0}, gfx::Point{0, -1}, gfx::Point{0, 1}})
            canvas.drawText(label.name, {label.frame.origin.x + offset.x, label.frame.origin.y + offset.y}, font, halo);
        canvas.drawText(label.name, label.frame.origin, font, ink);
    }
}

}  // namespace geo
