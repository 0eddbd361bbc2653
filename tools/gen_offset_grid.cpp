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
// stored. Only cells of mainland China are written (a coarse outline of
// boxes: Hong Kong, Macao and Taiwan use global coordinates).
//
// Usage: gen_offset_grid <output file>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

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

struct Box {
    double south, west, north, east;
    bool contains(double lat, double lon) const { return lat >= south && lat < north && lon >= west && lon < east; }
};

// Mainland China, coarsely; cells are kept by their centre.
constexpr Box kMainland[] = {
    {35.5, 74.0, 40.5, 96.5},    // southern Xinjiang
    {40.5, 76.0, 45.0, 96.5},    // northern Xinjiang
    {45.0, 80.5, 49.2, 91.0},    // Altay
    {30.0, 78.5, 35.5, 99.0},    // Tibet, Qinghai
    {28.0, 83.0, 30.0, 99.0},    // southern Tibet
    {23.0, 97.5, 28.0, 106.0},   // Yunnan, Guizhou
    {21.2, 99.0, 23.0, 106.0},   // southern Yunnan
    {21.4, 106.0, 28.0, 120.0},  // Guangxi, Guangdong, Fujian, Jiangxi, Hunan
    {20.2, 109.5, 21.4, 111.0},  // Leizhou peninsula
    {18.1, 108.5, 20.2, 111.1},  // Hainan
    {28.0, 99.0, 35.5, 122.5},   // Sichuan to Shanghai
    {35.5, 96.5, 41.5, 124.5},   // Gansu to Liaoning
    {41.5, 96.5, 42.5, 128.0},   // Inner Mongolia, Jilin
    {42.5, 111.0, 45.0, 131.0},  // Inner Mongolia, Jilin, Heilongjiang
    {45.0, 116.0, 48.0, 134.0},  // Heilongjiang
    {48.0, 119.0, 53.6, 127.5},  // Greater Khingan
    {48.0, 127.5, 49.0, 134.5},  // Amur bank
};

constexpr Box kExcluded[] = {
    {22.15, 113.80, 22.57, 114.45},  // Hong Kong
    {22.10, 113.52, 22.22, 113.60},  // Macao
    {21.40, 106.00, 21.90, 107.90},  // northern Vietnam
};

bool inMainland(double lat, double lon) {
    for (const auto& box : kExcluded) {
        if (box.contains(lat, lon)) return false;
    }
    for (const auto& box : kMainland) {
        if (box.contains(lat, lon)) return true;
    }
    return false;
}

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_offset_grid <output file>\n");
        return 2;
    }
    nlohmann::json grid = nlohmann::json::object();
    for (int la = 181; la <= 536; ++la) {
        for (int lo = 735; lo <= 1345; ++lo) {
            const double lat = la / 10.0;
            const double lon = lo / 10.0;
            if (!inMainland(lat, lon)) continue;
            auto key = CoordinateOffsetGridKey(lat, lon);
            auto [dx, dy] = cellOffset(lat, lon);
            if (!key || dx <= -2000 || dx >= 8000 || dy <= -2000 || dy >= 8000) {
                std::fprintf(stderr, "gen_offset_grid: cell %d,%d out of range\n", la, lo);
                return 1;
            }
            grid[std::to_string(*key)] = CoordinateOffsetGridValue(dx, dy);
        }
    }
    auto bytes = core::PropertyList::dataWithPropertyList(grid, core::PropertyList::Format::Binary);
    if (!bytes.ok()) {
        std::fprintf(stderr, "gen_offset_grid: %s\n", bytes.error().description().c_str());
        return 1;
    }
    ScrambleCoordinateOffsetGrid(*bytes);
    auto written = core::writeAtomically(argv[1], *bytes);
    if (!written.ok()) {
        std::fprintf(stderr, "gen_offset_grid: %s\n", written.error().description().c_str());
        return 1;
    }
    std::printf("gen_offset_grid: %zu cells, %zu bytes\n", grid.size(), bytes->size());
    return 0;
}
