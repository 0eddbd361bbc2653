/*
 * Turns projected land rings and border lines into one record per cell by descending a quadtree.
 * writeOutlineCells() projects the shapes onto a square world measured in cell units, adds copies
 * shifted by a whole world, clips them and hands them to a Cutter. From the single root cell,
 * land() and borders() each recurse through quarters() down to the target zoom. Both passes fill
 * the same map of cells, which is read back row by row and written to the store at the end.
 */
#include "tools/world_map/OutlineCutter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "platform/geo/OutlineCells.h"

namespace worldmap {

namespace {

using geo::outline::CellFill;
using geo::outline::CellPoint;
using geo::outline::CellRing;
using geo::outline::kOutlineCellUnits;

struct Rect {
    double x0, y0, x1, y1;
    // Bit 0 of q picks the east half and bit 1 the south half, as y grows southwards. quarters()
    // derives child indices from the same bits, so the two must stay in step.
    Rect quarter(int q) const {
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        return {q & 1 ? mx : x0, q & 2 ? my : y0, q & 1 ? x1 : mx, q & 2 ? y1 : my};
    }
};

// Compares bounding boxes only, and touching counts as meeting. It may let through a shape that
// the exact cut then reduces to nothing; an empty ring keeps the inverted box and meets nothing.
bool meets(const Ring& ring, const Rect& r) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Pt& p : ring) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    return x1 >= r.x0 && x0 <= r.x1 && y1 >= r.y0 && y0 <= r.y1;
}

Ring clipRing(const Ring& ring, const Rect& r) { return geo::outline::clipRingToRect(ring, r.x0, r.y0, r.x1, r.y1); }

std::vector<Ring> clipLine(const Ring& line, const Rect& r) {
    return geo::outline::clipLineToRect(line, r.x0, r.y0, r.x1, r.y1);
}

// Every edge runs along a side of the rectangle: the rings cover all of it
// or none of it.
bool onlyAlongSides(const std::vector<Ring>& rings, const Rect& r) {
    for (const Ring& ring : rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            const Pt a = ring[i], b = ring[(i + 1) % ring.size()];
            // Exact comparison of doubles: a point that is off the side by a rounding error makes
            // the cell look crossed by a coast, and land() then cuts further than it needs to.
            const bool along = (a.x == r.x0 && b.x == r.x0) || (a.x == r.x1 && b.x == r.x1) ||
                               (a.y == r.y0 && b.y == r.y0) || (a.y == r.y1 && b.y == r.y1);
            if (!along) return false;
        }
    }
    return true;
}

bool insideEvenOdd(const std::vector<Ring>& rings, Pt p) {
    bool inside = false;
    for (const Ring& ring : rings) {
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Pt a = ring[i], b = ring[j];
            // The strict test on one end and not the other counts a vertex level with p once, and
            // skips horizontal edges, so b.y - a.y is never zero here.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
    }
    return inside;
}

struct Cell {
    CellFill fill = CellFill::Sea;
    std::vector<CellRing> land, borders;
};

class Cutter {
public:
    explicit Cutter(int zoom) : zoom_(zoom), side_(static_cast<double>(kOutlineCellUnits)) {}

    // The rings must already be clipped to this cell. Stopping at uniform cells keeps the work
    // near the coasts instead of visiting each cell of the zoom.
    void land(int level, long cx, long cy, const std::vector<Ring>& rings) {
        if (rings.empty()) return;
        const Rect r = rect(level, cx, cy);
        if (onlyAlongSides(rings, r)) {
            // The centre decides between the two uniform cases. An outer ring and a lake that both
            // cover the cell cross the ray once each, so the centre counts as outside and the cell
            // stays sea.
            if (insideEvenOdd(rings, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2})) fillLand(level, cx, cy);
            return;
        }
        if (level == zoom_) {
            Cell& cell = cells_[key(cx, cy)];
            cell.fill = CellFill::Mixed;
            for (const Ring& ring : rings) {
                // Rounding to whole units can collapse a sliver to one or two points, which
                // enclose no area and are dropped.
                CellRing local = quantised(ring, r, true);
                if (local.size() >= 3) cell.land.push_back(std::move(local));
            }
            return;
        }
        quarters(level, cx, cy, rings, &Cutter::land, [](const Ring& ring, const Rect& part, std::vector<Ring>& out) {
            Ring c = clipRing(ring, part);
            if (c.size() >= 3) out.push_back(std::move(c));
        });
    }

    void borders(int level, long cx, long cy, const std::vector<Ring>& lines) {
        if (lines.empty()) return;
        const Rect r = rect(level, cx, cy);
        if (level == zoom_) {
            // Leaves fill alone: a cell already marked as land or mixed keeps that, and one
            // created here starts as Sea.
            Cell& cell = cells_[key(cx, cy)];
            for (const Ring& line : lines) {
                CellRing local = quantised(line, r, false);
                if (local.size() >= 2) cell.borders.push_back(std::move(local));
            }
            return;
        }
        quarters(level, cx, cy, lines, &Cutter::borders, [](const Ring& line, const Rect& part, std::vector<Ring>& out) {
            for (Ring& piece : clipLine(line, part)) out.push_back(std::move(piece));
        });
    }

    double worldSize() const { return side_ * static_cast<double>(1L << zoom_); }
    const std::map<uint64_t, Cell>& cells() const { return cells_; }

private:
    // Cuts the shapes to each quarter of the cell they meet and goes on there.
    template <typename Cut>
    void quarters(int level, long cx, long cy, const std::vector<Ring>& shapes,
                  void (Cutter::*next)(int, long, long, const std::vector<Ring>&), Cut cut) {
        const Rect r = rect(level, cx, cy);
        for (int q = 0; q < 4; ++q) {
            const Rect part = r.quarter(q);
            std::vector<Ring> clipped;
            // An empty result is still passed on, since land() and borders() return at once on an
            // empty list. For cell (3, 5), q = 2 goes on to cell (6, 11) one level down.
            for (const Ring& shape : shapes)
                if (meets(shape, part)) cut(shape, part, clipped);
            (this->*next)(level + 1, cx * 2 + (q & 1), cy * 2 + (q >> 1), clipped);
        }
    }

    Rect rect(int level, long cx, long cy) const {
        // The cell size is the unit count times a power of two, so these corners equal the
        // midpoints from Rect::quarter() exactly, which onlyAlongSides() depends on.
        const double s = worldSize() / static_cast<double>(1L << level);
        return {cx * s, cy * s, (cx + 1) * s, (cy + 1) * s};
    }
    // The row sits in the high half, so the map iterates row by row from the north.
    // writeOutlineCells() unpacks the same layout.
    static uint64_t key(long cx, long cy) { return (static_cast<uint64_t>(cy) << 32) | static_cast<uint64_t>(cx); }

    void fillLand(int level, long cx, long cy) {
        // One settled cell stands for n by n cells of the target zoom. With zoom 8, level 5 and
        // cell (3, 2), n is 8 and the loops mark x 24 to 31 and y 16 to 23.
        const long n = 1L << (zoom_ - level);
        for (long y = cy * n; y < (cy + 1) * n; ++y)
            for (long x = cx * n; x < (cx + 1) * n; ++x) cells_[key(x, y)].fill = CellFill::Land;
    }

    // Points in the cell's frame, repeats dropped (and a ring's closing repeat).
    static CellRing quantised(const Ring& ring, const Rect& r, bool closed) {
        CellRing out;
        out.reserve(ring.size());
        for (const Pt& p : ring) {
            // The clamp stops a slightly negative offset from wrapping round in uint16_t. A point
            // on an edge shared by two cells becomes the full unit count in one and 0 in the next,
            // so their outlines meet.
            const auto x = static_cast<uint16_t>(std::clamp(std::lround(p.x - r.x0), 0L, long{kOutlineCellUnits}));
            const auto y = static_cast<uint16_t>(std::clamp(std::lround(p.y - r.y0), 0L, long{kOutlineCellUnits}));
            if (out.empty() || out.back() != CellPoint{x, y}) out.push_back({x, y});
        }
        if (closed && out.size() > 1 && out.front() == out.back()) out.pop_back();
        return out;
    }

    int zoom_;
    double side_;
    std::map<uint64_t, Cell> cells_;
};

// Projected shapes, with the copies shifted by a whole world that reach
// into it (rings that cross the antimeridian run past its edges).
std::vector<Ring> projected(const std::vector<Ring>& rings, double size) {
    std::vector<Ring> out;
    for (const Ring& ring : rings) {
        Ring p;
        p.reserve(ring.size());
        for (const Pt& d : ring) p.push_back(project(d, size));
        // A ring from 170° to 190° runs past the east edge; its copy at k = -1 supplies the
        // missing part at the west edge.
        for (int k = -1; k <= 1; ++k) {
            Ring shifted = p;
            for (Pt& q : shifted) q.x += k * size;
            if (meets(shifted, {0, 0, size, size})) out.push_back(std::move(shifted));
        }
    }
    return out;
}

}  // namespace

OutlineCounts writeOutlineCells(int zoom, const WorldShapes& shapes, MapStore& store) {
    Cutter cutter(zoom);
    const double size = cutter.worldSize();
    const Rect world{0, 0, size, size};
    std::vector<Ring> rings;
    // Polygon grouping can go, because the even-odd count subtracts holes from one flat list. It
    // also means that overlapping polygons would cancel each other out.
    for (const Polygon& polygon : shapes.land)
        for (const Ring& ring : polygon) rings.push_back(ring);
    std::vector<Ring> land;
    for (Ring& ring : projected(rings, size)) {
        Ring c = clipRing(ring, world);
        if (c.size() >= 3) land.push_back(std::move(c));
    }
    cutter.land(0, 0, 0, land);
    std::vector<Ring> lines;
    for (const Ring& line : projected(shapes.borders, size))
        for (Ring& piece : clipLine(line, world)) lines.push_back(std::move(piece));
    cutter.borders(0, 0, 0, lines);

    OutlineCounts counts;
    for (const auto& [key, cell] : cutter.cells()) {
        const int x = static_cast<int>(key & 0xffffffff), y = static_cast<int>(key >> 32);
        if (cell.fill == CellFill::Land) ++counts.land;
        if (cell.fill == CellFill::Mixed) ++counts.mixed;
        // Counted apart from the fill, so one cell can add to both land and withBorders.
        if (!cell.borders.empty()) ++counts.withBorders;
        store.outlineCell(x, y, static_cast<uint8_t>(cell.fill),
                          cell.land.empty() ? std::vector<uint8_t>{} : geo::outline::encodeRings(cell.land),
                          cell.borders.empty() ? std::vector<uint8_t>{} : geo::outline::encodeRings(cell.borders));
    }
    return counts;
}

}  // namespace worldmap
