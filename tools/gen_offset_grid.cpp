// Build-time generator of the bundle resource "localcache": the 0.1-degree
// offset grid between global (WGS-84) coordinates and the shifted datum of
// maps of mainland China, as a binary property list scrambled with the app's
// key.
//
// The offsets come from the publicly documented formula of the shifted
// datum (Krasovsky ellipsoid constants, polynomial and sine terms in degrees
// from 105 E, 35 N). Each cell gets the mean offset over a 5 x 5 raster of
// points inside it, in Web-Mercator pixels at zoom 18, measured with the
// app's own Mercator functions so that the app applies exactly what was
// stored.
//
// Which cells: every cell that any part of mainland China touches, from the
// country outline of the Natural Earth 1:50m countries (TopoJSON of the
// world-atlas package, committed under resources/data/world-atlas), so every
// mainland point converts. The outline leaves out the Paracel Islands, whose
// town is Sansha: a box around them is added. Hong Kong, Macao and Taiwan
// are outlines of their own and stay unconverted, except where a cell
// straddles their border with the mainland: such a cell converts all its
// points (that is most of Macao, and the north edge of Hong Kong). Cells
// straddling other borders convert their foreign side too.
//
// Usage: gen_offset_grid <countries TopoJSON> <output file>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/map/MarsCoordinate.h"
#include "platform/core/Files.h"
#include "platform/core/PropertyList.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kA = 6378245.0;                   // semi-major axis of the datum's ellipsoid
constexpr double kEE = 0.00669342162296594323;     // its first eccentricity squared

double transformLatitude(double x, double y) {
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return r;
}

double transformLongitude(double x, double y) {
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return r;
}

geo::Coordinate shiftedDatum(geo::Coordinate c) {
    double dLat = transformLatitude(c.longitude - 105.0, c.latitude - 35.0);
    double dLon = transformLongitude(c.longitude - 105.0, c.latitude - 35.0);
    const double radLat = c.latitude / 180.0 * kPi;
    double magic = std::sin(radLat);
    magic = 1 - kEE * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    dLat = (dLat * 180.0) / ((kA * (1 - kEE)) / (magic * sqrtMagic) * kPi);
    dLon = (dLon * 180.0) / (kA / sqrtMagic * std::cos(radLat) * kPi);
    return {c.latitude + dLat, c.longitude + dLon};
}

// ---- the mask ----

// Points in cell units: u = longitude * 10 + 0.5, v = latitude * 10 + 0.5,
// so the cell of the app's key R(x) = trunc(x * 10 + 0.5) is floor(u), floor(v)
// (everything here lies north and east of 0).
struct Point {
    double u, v;
};
using Ring = std::vector<Point>;
using Cell = std::pair<int, int>;  // (row from latitude, column from longitude)

Point cellPoint(double longitude, double latitude) { return {longitude * 10 + 0.5, latitude * 10 + 0.5}; }

// The rings (outer and holes alike) of the named country's polygons.
std::vector<Ring> countryRings(const nlohmann::json& topology, const std::string& name) {
    const auto& transform = topology.at("transform");
    const double sx = transform.at("scale")[0], sy = transform.at("scale")[1];
    const double tx = transform.at("translate")[0], ty = transform.at("translate")[1];
    // Arcs are delta-encoded quantized positions.
    std::vector<Ring> arcs;
    for (const auto& arc : topology.at("arcs")) {
        Ring points;
        long long x = 0, y = 0;
        for (const auto& position : arc) {
            x += position[0].get<long long>();
            y += position[1].get<long long>();
            points.push_back(cellPoint(x * sx + tx, y * sy + ty));
        }
        arcs.push_back(std::move(points));
    }
    auto ring = [&](const nlohmann::json& indexes) {
        Ring out;
        for (const auto& index : indexes) {
            const int i = index.get<int>();
            Ring part = arcs.at(i >= 0 ? size_t(i) : size_t(~i));
            if (i < 0) std::reverse(part.begin(), part.end());
            out.insert(out.end(), part.begin() + (out.empty() ? 0 : 1), part.end());
        }
        return out;
    };
    std::vector<Ring> rings;
    for (const auto& geometry : topology.at("objects").at("countries").at("geometries")) {
        if (geometry.value("properties", nlohmann::json::object()).value("name", "") != name) continue;
        const auto& arcsOf = geometry.at("arcs");
        if (geometry.at("type") == "Polygon") {
            for (const auto& r : arcsOf) rings.push_back(ring(r));
        } else {
            for (const auto& polygon : arcsOf)
                for (const auto& r : polygon) rings.push_back(ring(r));
        }
    }
    return rings;
}

Ring box(double south, double west, double north, double east) {
    return {cellPoint(west, south), cellPoint(east, south), cellPoint(east, north), cellPoint(west, north),
            cellPoint(west, south)};
}

// Every cell an edge passes through (a grid walk along the segment; where
// it passes exactly through a corner, both side cells count too).
void markEdge(Point a, Point b, std::set<Cell>& cells) {
    int i = int(std::floor(a.u)), j = int(std::floor(a.v));
    const int iEnd = int(std::floor(b.u)), jEnd = int(std::floor(b.v));
    cells.insert({j, i});
    const double du = b.u - a.u, dv = b.v - a.v;
    const int si = du > 0 ? 1 : -1, sj = dv > 0 ? 1 : -1;
    const double stepU = du != 0 ? std::fabs(1 / du) : INFINITY, stepV = dv != 0 ? std::fabs(1 / dv) : INFINITY;
    double nextU = du != 0 ? (du > 0 ? i + 1 - a.u : a.u - i) * stepU : INFINITY;
    double nextV = dv != 0 ? (dv > 0 ? j + 1 - a.v : a.v - j) * stepV : INFINITY;
    for (int guard = 0; (i != iEnd || j != jEnd) && guard < 100000; ++guard) {
        if (nextU < nextV) {
            i += si;
            nextU += stepU;
        } else if (nextV < nextU) {
            j += sj;
            nextV += stepV;
        } else {
            cells.insert({j, i + si});
            cells.insert({j + sj, i});
            i += si;
            j += sj;
            nextU += stepU;
            nextV += stepV;
        }
        cells.insert({j, i});
    }
}

// Cells the rings touch: those an edge crosses, and those whose centre lies
// inside (even-odd, so holes stay out). A cell that any part of the area
// touches has either an edge in it or lies wholly inside.
std::set<Cell> maskOf(const std::vector<Ring>& rings) {
    std::set<Cell> cells;
    double vMin = INFINITY, vMax = -INFINITY;
    for (const auto& ring : rings) {
        for (size_t k = 0; k + 1 < ring.size(); ++k) markEdge(ring[k], ring[k + 1], cells);
        for (const auto& p : ring) {
            vMin = std::min(vMin, p.v);
            vMax = std::max(vMax, p.v);
        }
    }
    for (int j = int(std::floor(vMin)); j <= int(std::floor(vMax)); ++j) {
        const double v = j + 0.5;
        std::vector<double> crossings;
        for (const auto& ring : rings) {
            for (size_t k = 0; k + 1 < ring.size(); ++k) {
                const Point a = ring[k], b = ring[k + 1];
                if ((a.v <= v) != (b.v <= v)) crossings.push_back(a.u + (v - a.v) * (b.u - a.u) / (b.v - a.v));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            for (int i = int(std::ceil(crossings[k] - 0.5)); i <= int(std::floor(crossings[k + 1] - 0.5)); ++i)
                cells.insert({j, i});
        }
    }
    return cells;
}

// ---- the offsets ----

constexpr int kZoom = 18;
constexpr int kRaster = 5;

// Mean pixel offset over the cell around (lat, lon), rounded.
std::pair<int, int> cellOffset(double lat, double lon) {
    double sx = 0, sy = 0;
    for (int i = 0; i < kRaster; ++i) {
        for (int j = 0; j < kRaster; ++j) {
            const double la = lat - 0.05 + (i + 0.5) * 0.1 / kRaster;
            const double lo = lon - 0.05 + (j + 0.5) * 0.1 / kRaster;
            const geo::Coordinate shifted = shiftedDatum({la, lo});
            sx += MercatorPixelXFromLongitude(shifted.longitude, kZoom) - MercatorPixelXFromLongitude(lo, kZoom);
            sy += MercatorPixelYFromLatitude(shifted.latitude, kZoom) - MercatorPixelYFromLatitude(la, kZoom);
        }
    }
    const double n = kRaster * kRaster;
    return {static_cast<int>(std::lround(sx / n)), static_cast<int>(std::lround(sy / n))};
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gen_offset_grid: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_offset_grid <countries TopoJSON> <output file>\n");
        return 2;
    }
    auto text = core::readText(argv[1]);
    if (!text) return fail(std::string("cannot read ") + argv[1]);
    std::vector<Ring> rings;
    try {
        rings = countryRings(nlohmann::json::parse(*text), "China");
    } catch (const std::exception& e) {
        return fail(std::string(argv[1]) + " is not the expected TopoJSON: " + e.what());
    }
    if (rings.empty()) return fail(std::string("no outline of China in ") + argv[1]);
    rings.push_back(box(15.75, 111.15, 17.15, 112.75));  // the Paracel Islands

    nlohmann::json grid = nlohmann::json::object();
    for (const auto& [row, column] : maskOf(rings)) {
        const double lat = row / 10.0;
        const double lon = column / 10.0;
        auto key = CoordinateOffsetGridKey(lat, lon);
        auto [dx, dy] = cellOffset(lat, lon);
        if (!key || dx <= -2000 || dx >= 8000 || dy <= -2000 || dy >= 8000) {
            return fail("cell " + std::to_string(row) + "," + std::to_string(column) + " out of range");
        }
        grid[std::to_string(*key)] = CoordinateOffsetGridValue(dx, dy);
    }
    auto bytes = core::PropertyList::dataWithPropertyList(grid, core::PropertyList::Format::Binary);
    if (!bytes.ok()) return fail(bytes.error().description());
    ScrambleCoordinateOffsetGrid(*bytes);
    auto written = core::writeAtomically(argv[2], *bytes);
    if (!written.ok()) return fail(written.error().description());
    std::printf("gen_offset_grid: %zu cells, %zu bytes\n", grid.size(), bytes->size());
    return 0;
}
