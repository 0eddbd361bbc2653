#pragma once
// Cuts the land and the borders into the outline cells of one zoom (the
// map views draw them beyond the raster zooms, so coasts and borders stay
// sharp at city zoom). The map is halved again and again, each shape
// clipped to the quarters it meets; a quarter wholly inside or outside the
// land is settled there, without cutting further. Cells are written to the
// store's "outlines" table (see MapStore.h).
#include "tools/world_map/MapStore.h"
#include "tools/world_map/WorldShapes.h"

namespace worldmap {

struct OutlineCounts {
    size_t land = 0, mixed = 0, withBorders = 0;
};

OutlineCounts writeOutlineCells(int zoom, const WorldShapes& shapes, MapStore& store);

}  // namespace worldmap
