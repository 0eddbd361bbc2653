// Draws the world basemap "world_map.mbtiles": zooms 0 to 6 as 256-pixel
// PNG tiles (sea, land, country borders) in Web Mercator, TMS rows, with the
// MBTiles metadata; the land and the borders cut into the outline cells of
// zoom 7, which map views draw themselves beyond zoom 6; and the cities they
// label, from the app's time-zone database. See tools/world_map/MapStore.h
// for the tables.
//
// Source: resources/data/world-atlas/countries-10m.json, TopoJSON of the
// 1:10m Natural Earth countries (with the land merged from them, in the
// same topology) from the npm package world-atlas 2.0.2 (ISC; Natural Earth
// is public domain, see the LICENSE there). It was fetched once, by hand:
//
//     cd /tmp && npm pack world-atlas@2.0.2 && tar xzf world-atlas-2.0.2.tgz
//     cp package/countries-10m.json resources/data/world-atlas/
//
// Nothing fetches it again: the build reads only the committed file.
//
// Usage: gen_world_map <world-atlas folder> <timezone database> <output .mbtiles>
// The output is written to a temporary file and renamed, so it is whole or
// absent.
//
// Region mode: gen_world_map --routes <routes.json> <world-atlas folder> <output folder>
// draws the map file "<id>.mbtiles" of every route of the stand-in's
// routes.json: zooms 7 to 12 (or the route's "max_zoom") over the box of
// its path with a margin, the zooms beyond 12 along the path only, the
// path drawn in. Each file is whole or absent; "routes.stamp" is written
// last, for the build.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/world_map/MapStore.h"
#include "tools/world_map/OutlineCutter.h"
#include "tools/world_map/RasterTiles.h"
#include "tools/world_map/WorldShapes.h"

namespace {

namespace fs = std::filesystem;
using namespace worldmap;

constexpr int kMaxZoom = 6;
constexpr int kOutlineZoom = 7;

// The cities of the time-zone database, largest first.
size_t copyPlaces(const fs::path& database, MapStore& store) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        fail("cannot open " + database.string());
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT city, lat, lng, population FROM timezone WHERE city IS NOT NULL AND city != ''"
                           " ORDER BY population DESC, rowid",
                           -1, &s, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        fail(database.string() + ": " + message);
    }
    size_t count = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        store.place(name ? name : "", sqlite3_column_double(s, 1), sqlite3_column_double(s, 2),
                    sqlite3_column_int64(s, 3));
        ++count;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (count == 0) fail(database.string() + " has no cities");
    return count;
}

constexpr int kRegionMinZoom = 7;
constexpr int kRegionFullZoom = 12;  // deeper zooms are drawn along the path only

struct RegionSizes {
    size_t tiles = 0, images = 0;
    uintmax_t bytes = 0;
};

RegionSizes drawRoute(const nlohmann::json& route, const WorldShapes& shapes, const fs::path& folder) {
    const std::string id = route.at("id").dump();
    Ring path;
    for (const auto& vertex : route.at("path")) path.push_back({vertex.at("lng").get<double>(), vertex.at("lat").get<double>()});
    if (path.empty()) fail("route " + id + " has no path");
    RegionBox box{path.front(), path.front()};
    for (const Pt& p : path) {
        box.southWest = {std::min(box.southWest.x, p.x), std::min(box.southWest.y, p.y)};
        box.northEast = {std::max(box.northEast.x, p.x), std::max(box.northEast.y, p.y)};
    }
    const double margin = std::max({0.05, (box.northEast.x - box.southWest.x) * 0.15, (box.northEast.y - box.southWest.y) * 0.15});
    box.southWest = {box.southWest.x - margin, box.southWest.y - margin};
    box.northEast = {box.northEast.x + margin, box.northEast.y + margin};
    const int maxZoom = std::clamp(route.value("max_zoom", kRegionFullZoom), kRegionMinZoom, 18);

    const fs::path output = folder / (id + ".mbtiles");
    fs::path temporary = output;
    temporary += ".tmp";
    std::error_code ignored;
    fs::remove(temporary, ignored);
    RegionSizes sizes;
    {
        MapStore store(temporary);
        char bounds[96], center[96];
        std::snprintf(bounds, sizeof bounds, "%.4f,%.4f,%.4f,%.4f", box.southWest.x, box.southWest.y, box.northEast.x,
                      box.northEast.y);
        std::snprintf(center, sizeof center, "%.4f,%.4f,%d", (box.southWest.x + box.northEast.x) / 2,
                      (box.southWest.y + box.northEast.y) / 2, kRegionMinZoom + 2);
        const std::pair<const char*, std::string> metadata[] = {
            {"name", route.value("name", id)},
            {"type", "overlay"},
            {"version", "1"},
            {"description", "Route map " + id},
            {"format", "png"},
            {"minzoom", std::to_string(kRegionMinZoom)},
            {"maxzoom", std::to_string(maxZoom)},
            {"bounds", bounds},
            {"center", center},
            {"attribution", "Natural Earth (public domain)"},
        };
        for (const auto& [name, value] : metadata) store.metadata(name, value);
        for (int z = kRegionMinZoom; z <= maxZoom; ++z) drawRegionZoom(z, shapes, path, box, z > kRegionFullZoom, store);
        store.finish();
        sizes.tiles = store.tiles(), sizes.images = store.images();
    }
    fs::rename(temporary, output);
    sizes.bytes = fs::file_size(output);
    return sizes;
}

int drawRoutes(const fs::path& routesFile, const fs::path& atlas, const fs::path& folder) {
    const auto started = std::chrono::steady_clock::now();
    std::ifstream in(routesFile, std::ios::binary);
    if (!in) fail("cannot read " + routesFile.string());
    std::stringstream text;
    text << in.rdbuf();
    const auto routes = nlohmann::json::parse(text.str(), nullptr, false);
    if (routes.is_discarded() || !routes.contains("routes") || !routes["routes"].is_array())
        fail(routesFile.string() + " holds no \"routes\" list");
    const WorldShapes shapes = readWorldShapes(atlas / "countries-10m.json");
    fs::create_directories(folder);
    const fs::path stamp = folder / "routes.stamp";
    std::error_code ignored;
    fs::remove(stamp, ignored);
    uintmax_t largest = 0;
    size_t count = 0, tiles = 0;
    for (const auto& route : routes["routes"]) {
        const RegionSizes sizes = drawRoute(route, shapes, folder);
        largest = std::max(largest, sizes.bytes);
        tiles += sizes.tiles, ++count;
    }
    std::ofstream(stamp) << count << "\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("gen_world_map: %zu route maps, %zu tiles, the largest %ju bytes; %.1f s\n", count, tiles, largest, seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--routes") return drawRoutes(argv[2], argv[3], argv[4]);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: gen_world_map <world-atlas folder> <timezone database> <world_map.mbtiles>\n"
                     "       gen_world_map --routes <routes.json> <world-atlas folder> <output folder>\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const fs::path source(argv[1]), places(argv[2]), output(argv[3]);
    const WorldShapes shapes = readWorldShapes(source / "countries-10m.json");

    fs::path temporary = output;
    temporary += ".tmp";
    std::error_code ignored;
    fs::remove(temporary, ignored);
    size_t tiles = 0, images = 0, cities = 0;
    OutlineCounts cells;
    {
        MapStore store(temporary);
        const std::pair<const char*, std::string> metadata[] = {
            {"name", "world_map"},
            {"type", "baselayer"},
            {"version", "2"},
            {"description", "Sea, land, country borders and cities of the world"},
            {"format", "png"},
            {"minzoom", "0"},
            {"maxzoom", std::to_string(kMaxZoom)},
            {"outlines_zoom", std::to_string(kOutlineZoom)},
            {"bounds", "-180,-85.0511,180,85.0511"},
            {"center", "0,0,1"},
            {"attribution", "Natural Earth (public domain)"},
        };
        for (const auto& [name, value] : metadata) store.metadata(name, value);
        for (int z = 0; z <= kMaxZoom; ++z) drawRasterZoom(z, shapes, store);
        cells = writeOutlineCells(kOutlineZoom, shapes, store);
        cities = copyPlaces(places, store);
        store.finish();
        tiles = store.tiles(), images = store.images();
    }
    fs::rename(temporary, output);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("gen_world_map: %zu tiles, %zu distinct; outline cells: %zu land, %zu coast, %zu with borders; "
                "%zu cities; %.1f s\n",
                tiles, images, cells.land, cells.mixed, cells.withBorders, cities, seconds);
    return 0;
}
