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

// A 256 x 256 opaque tile (Cairo's native-endian RGB24, `stride` pixels a
// row) as PNG.
std::vector<unsigned char> encodeTile(const uint32_t* pixels, int stride);

}  // namespace worldmap
