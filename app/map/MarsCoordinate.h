#pragma once
// Conversion between global (WGS-84) coordinates and the shifted datum that
// maps of mainland China are drawn in ("Mars" coordinates), by a table of
// Web-Mercator pixel offsets (zoom 18) per 0.1-degree cell.
//
// The table is the bundle resource "localcache": a property list (a
// dictionary from the cell key text "%d" to (dy + 2000) * 10000 + (dx + 2000))
// scrambled with a repeating 17-letter XOR key. It is loaded on first use,
// once, by whichever thread converts first, and then read without locks.
// Without the resource (or with a broken one) every conversion returns its
// input and each later conversion tries the load again.
//
// All functions are safe to call from any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/core/Files.h"
#include "platform/geo/Coordinate.h"

// The loaded table: cell key -> stored value. Never freed once loaded.
struct CoordinateOffsetGrid {
    std::unordered_map<int64_t, int64_t> offsets;
};

// The scrambling key of "localcache" (17 ASCII letters).
inline constexpr std::string_view kCoordinateOffsetGridKey = "RoamlightMarsGrid";
static_assert(kCoordinateOffsetGridKey.size() == 17);

// XORs `bytes` with the key, starting at key index bytes.size() mod 17.
// Its own inverse: the generator scrambles with it, the loader descrambles.
void ScrambleCoordinateOffsetGrid(core::Data& bytes);

// The cell key R(lat) * 10000 + R(lng), with R(x) = trunc(x * 10 + 0.5);
// nullopt for coordinates outside ±90 / ±180 (or NaN), which have no cell.
std::optional<int64_t> CoordinateOffsetGridKey(double latitude, double longitude);
// The stored value of a cell with pixel offsets dx, dy.
inline constexpr int64_t CoordinateOffsetGridValue(int dx, int dy) {
    return static_cast<int64_t>(dy + 2000) * 10000 + (dx + 2000);
}

// The table, or nullptr when the resource is missing or does not parse.
const CoordinateOffsetGrid* LoadCoordinateOffsetGrid();
// The value stored under the key, 0 when the table lacks it.
int64_t CoordinateOffsetForGridKey(int64_t key);

// Web-Mercator pixels for 256-pixel tiles at zoom `zoom`, with the app's own
// constants for pi (3.1415926 and 6.2831852), so stored data matches.
double MercatorPixelXFromLongitude(double longitude, int zoom);
double LongitudeFromMercatorPixelX(double x, int zoom);
double MercatorPixelYFromLatitude(double latitude, int zoom);
double LatitudeFromMercatorPixelY(double y, int zoom);

// Global -> offset datum; the input when its cell is not in the table.
geo::Coordinate MarsCoordinateFromWGS84(geo::Coordinate coordinate);
// Offset -> global datum, using the cell of the offset coordinate itself
// (near a cell border that is the neighbour's offset: an approximate inverse).
geo::Coordinate WGS84CoordinateFromMars(geo::Coordinate coordinate);
// WGS84CoordinateFromMars on systems before "6.0" (core::Device's version),
// else the input unchanged: newer systems' maps take offset coordinates.
geo::Coordinate WGS84CoordinateFromMarsBeforeIOS6(geo::Coordinate coordinate);
// Whether the table holds the cell of that pair.
bool IsCoordinateInOffsetGrid(double latitude, double longitude);
