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
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen_world_map <world-atlas folder> <timezone database> <world_map.mbtiles>\n");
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
