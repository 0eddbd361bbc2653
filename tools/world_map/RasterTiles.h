#pragma once
// The basemap's raster zooms: each zoom drawn with Cairo in chunks of up
// to 2048 pixels (sea, land, country borders; rings thinned to what a pixel
// can show), cut into 256-pixel tiles and stored as PNG. Tiles of at most
// 256 colours are stored with a palette, the few that have more as RGB.
#include <cstdint>
#include <vector>

#include "tools/world_map/MapStore.h"
#include "tools/world_map/WorldShapes.h"

namespace worldmap {

void drawRasterZoom(int z, const WorldShapes& shapes, MapStore& store);

// A route's map at zoom z: the tiles over `box` (longitude, latitude
// corners), or with `corridorOnly` just the tiles the path crosses and
// their neighbours, each with the land, the borders and the path drawn in
// (a single point is drawn as a dot). Shapes are clipped to the area once
// per zoom, so deep zooms cost what their tiles cost.
struct RegionBox {
    Pt southWest, northEast;
};
void drawRegionZoom(int z, const WorldShapes& shapes, const Ring& path, RegionBox box, bool corridorOnly,
                    MapStore& store);

// A 256 x 256 opaque tile (Cairo's native-endian RGB24, `stride` pixels a
// row) as PNG.
std::vector<unsigned char> encodeTile(const uint32_t* pixels, int stride);

}  // namespace worldmap
