#pragma once
// The world basemap's look and the stored form of its outlines: the map is cut into a
// grid of square cells (one zoom's tiles), and each cell keeps the land
// rings and the border lines clipped to it, in the cell's own frame (0 to
// kOutlineCellUnits across, x east, y south). Rings are filled even-odd;
// border lines are open. The build's generator (tools/gen_world_map.cpp)
// writes it, the map views read it (BasemapOutlines.h), so the format is
// written down once, here.
//
// The clipping that cuts shapes into cells is here too: the map views use
// it on cells that reach far beyond their bounds.
//
// A blob is: a varint count of rings, then per ring a varint count of
// points followed by the points as zigzag varint differences (x then y)
// from the point before, the first from (0, 0). Plain functions, no state:
// any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace geo::outline {

inline constexpr int kOutlineCellUnits = 65535;

// The basemap's colours, the same in its tiles and in the outlines drawn
// at run time.
struct Rgb8 {
    uint8_t r, g, b;
};
inline constexpr Rgb8 kSeaColor{170, 211, 223};
inline constexpr Rgb8 kLandColor{242, 239, 233};
inline constexpr Rgb8 kBorderColor{176, 160, 176};

struct CellPoint {
    uint16_t x = 0, y = 0;
    bool operator==(const CellPoint&) const = default;
};
using CellRing = std::vector<CellPoint>;

// What a cell holds besides its rings.
enum class CellFill : uint8_t { Sea = 0, Land = 1, Mixed = 2 };

// A point of a shape being cut (degrees, map points or view points).
struct Vec {
    double x = 0, y = 0;
};

// Sutherland-Hodgman: the part of a closed ring inside the rectangle, with
// its crossings exactly on the sides (so cells that share a side agree on
// them). What was cut away leaves edges along the sides: even-odd filling
// gives them no area.
std::vector<Vec> clipRingToRect(const std::vector<Vec>& ring, double x0, double y0, double x1, double y1);
// The runs of an open line inside the rectangle.
std::vector<std::vector<Vec>> clipLineToRect(const std::vector<Vec>& line, double x0, double y0, double x1, double y1);

std::vector<uint8_t> encodeRings(const std::vector<CellRing>& rings);
// nullopt for a blob that ends early, overflows a count or leaves the
// cell's frame.
std::optional<std::vector<CellRing>> decodeRings(const uint8_t* data, size_t size);

}  // namespace geo::outline
