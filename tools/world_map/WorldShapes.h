#pragma once
// The shapes the world basemap is drawn from, read from a world-atlas
// TopoJSON file with the objects "land" and "countries" (one topology, so
// coasts and borders share their arcs): land polygons and the borders
// between countries, in degrees, their longitudes made continuous across
// the antimeridian. Also the Web Mercator projection every step shares.
//
// Errors end the generator with a message (fail()).
#include <filesystem>
#include <string>
#include <vector>

#include "platform/geo/OutlineCells.h"

namespace worldmap {

using Pt = geo::outline::Vec;
using Ring = std::vector<Pt>;  // longitude, latitude (degrees), or projected points
using Polygon = std::vector<Ring>;  // outer ring, then holes

struct WorldShapes {
    std::vector<Polygon> land;
    std::vector<Ring> borders;  // open lines
};

[[noreturn]] void fail(const std::string& message);

WorldShapes readWorldShapes(const std::filesystem::path& topojson);

// Degrees to a world `size` wide (x east from -180°, y south from the
// northern Mercator edge); latitudes beyond ±85.0511° are clamped.
Pt project(Pt degrees, double size);

}  // namespace worldmap
