#pragma once
// Drawing map tiles under a map view: which zoom of tiles suits the view's
// scale, and the tiles of a source that cover the visible rectangle (with
// the world repeated east and west). Shared by the map views; also the
// world basemap every map view draws first: its tiles up to their deepest
// zoom, its outline cells beyond (so land stays land and coasts stay sharp
// at city zoom), and from zoom 5 the names of its cities.
//
// Main thread only (tile sources are).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/geo/BasemapOutlines.h"
#include "platform/geo/MBTilesSource.h"
#include "platform/geo/MapProjection.h"
#include "platform/graphics/Canvas.h"

namespace geo {

// The zoom whose tiles, `tileSide` points a side, match the projection's
// scale best, clamped to [minZoom, maxZoom]. Past maxZoom the caller draws
// maxZoom tiles enlarged.
int tileZoomFor(const MapProjection& projection, double tileSide, int minZoom, int maxZoom);

// The tiles of a zoom (or the cells of a grid of that zoom) the view
// shows: columns may run past the world's edges (it repeats east and west),
// rows stay within it.
struct TileRange {
    long x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    double tileMapPoints = 0;  // a tile's side in map points
    bool empty() const { return x1 < x0 || y1 < y0; }
    long count() const { return empty() ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
};
TileRange visibleTiles(const MapProjection& projection, int zoom);

struct TileDrawOptions {
    int zoom = 0;
    // Levels to climb for a missing tile: the nearest ancestor within that
    // many levels is drawn enlarged in its place; beyond it, nothing.
    int coarserDepth = 0;
};

// A tile that was drawn: where it went (view points) and which zoom's tile
// filled it (an ancestor's when it was missing).
struct DrawnTile {
    int zoom = 0, x = 0, y = 0;
    int fromZoom = 0;
    gfx::Rect rect;
};

// Draws `source`'s tiles at `options.zoom` over the view. Tiles that cannot
// be read are skipped and their errors appended to `errors` (when given);
// the tiles drawn are appended to `drawn` (when given). A tile enlarged far
// beyond the view (a deep zoom over a shallow source) is cut to the pixels
// in sight, so it draws at any zoom.
void drawTiles(gfx::Canvas& canvas, MBTilesSource& source, const MapProjection& projection,
               const TileDrawOptions& options, std::vector<core::Error>* errors = nullptr,
               std::vector<DrawnTile>* drawn = nullptr);

// The web map zoom level the projection shows: 0 when the world is 256
// points wide, one more for every doubling.
double webZoomLevel(const MapProjection& projection);

// Draws the outline cells over the view: the land filled in one path (no
// seams between cells), then the borders. Cells that cannot be read are
// skipped and their errors appended to `errors` (when given). Nothing is
// drawn when the view would need more than 1,024 cells.
void drawOutlines(gfx::Canvas& canvas, BasemapOutlines& outlines, const MapProjection& projection,
                  std::vector<core::Error>* errors = nullptr);

// A city name placed on the map: its dot at `point`, its text in `frame`
// (view points).
struct PlaceLabel {
    std::string name;
    gfx::Point point;
    gfx::Rect frame;
};
// The cities labelled on the view, from zoom 5: the largest first, fewer the
// further out the map is, none whose label would overlap one placed before,
// leave the view or meet `keepClear` (what the view shows over its map, such
// as its logo); at most 40.
std::vector<PlaceLabel> placeLabels(BasemapOutlines& outlines, const MapProjection& projection,
                                    const std::vector<gfx::Rect>& keepClear = {});

// The world basemap of the bundle ("world_map.mbtiles", made at build
// time): tiles of zooms 0 to 6. nullptr when the bundle has none or it
// cannot be read (the error is kept in worldBasemapError()). Opened once per
// bundle location, as are its outlines.
MBTilesSourcePtr worldBasemap();
std::optional<core::Error> worldBasemapError();
// The outline cells and cities of the same file; nullptr when it has none.
BasemapOutlinesPtr worldBasemapOutlines();
// How many metres across a map centred on `centre` must show so that the
// nearest city the basemap names lies well inside it, with room for its
// name: a point deep in a city shows beside that city's name rather than on
// bare land. Clamped to [minimum, maximum]; `minimum` without cities.
double spanShowingNearestCity(Coordinate centre, double minimum, double maximum);

enum class BasemapStyle { Standard, Satellite };
// The background (fillBasemapBackground), the basemap's tiles where the view is no deeper than they go
// and its outlines beyond, for the satellite style a dark tint over them,
// and the city labels of placeLabels on top (clear of `keepClear`).
void drawWorldBasemap(gfx::Canvas& canvas, const MapProjection& projection, BasemapStyle style,
                      const std::vector<gfx::Rect>& keepClear = {});
// The colours of open sea (also drawn where the basemap has no tile) and of land.
gfx::Color basemapSeaColor();
gfx::Color basemapLandColor();
// The colour beyond the world's northern and southern edges (±85.05°),
// which a view zoomed out past the world's height shows: no map, not sea.
gfx::Color basemapBeyondColor();
// What every basemap starts from: sea over the world's rows in sight, the
// beyond colour above and below them.
void fillBasemapBackground(gfx::Canvas& canvas, const MapProjection& projection);

}  // namespace geo
