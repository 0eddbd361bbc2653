#pragma once
// Drawing map tiles under a map view: which zoom of tiles suits the view's
// scale, and the tiles of a source that cover the visible rectangle (with
// the world repeated east and west). Shared by the map views; also the
// world basemap every map view draws first.
//
// Main thread only (tile sources are).
#include <memory>
#include <vector>

#include "platform/core/Error.h"
#include "platform/geo/MBTilesSource.h"
#include "platform/geo/MapProjection.h"
#include "platform/graphics/Canvas.h"

namespace geo {

// The zoom whose tiles, `tileSide` points a side, match the projection's
// scale best, clamped to [minZoom, maxZoom]. Past maxZoom the caller draws
// maxZoom tiles enlarged.
int tileZoomFor(const MapProjection& projection, double tileSide, int minZoom, int maxZoom);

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
// the tiles drawn are appended to `drawn` (when given).
void drawTiles(gfx::Canvas& canvas, MBTilesSource& source, const MapProjection& projection,
               const TileDrawOptions& options, std::vector<core::Error>* errors = nullptr,
               std::vector<DrawnTile>* drawn = nullptr);

// The world basemap of the bundle ("world_map.mbtiles", made at build
// time): zooms 0 to 6. nullptr when the bundle has none or it cannot be
// read (the error is kept in worldBasemapError()). Opened once per bundle
// location.
MBTilesSourcePtr worldBasemap();
std::optional<core::Error> worldBasemapError();

enum class BasemapStyle { Standard, Satellite };
// Sea colour, the basemap's tiles for the view (zoom-6 tiles enlarged
// beyond), and for the satellite style a dark tint over them.
void drawWorldBasemap(gfx::Canvas& canvas, const MapProjection& projection, BasemapStyle style);
// The colour of open sea on the basemap (also drawn where it has no tile).
gfx::Color basemapSeaColor();

}  // namespace geo
