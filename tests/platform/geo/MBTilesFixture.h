/*
 * Builds small tile databases for tests: solidTilePng makes an image blob, and writeMBTiles
 * creates the two tables, inserts the tiles and then the name and value pairs. Both report trouble
 * through gtest macros, so they belong inside a running test. A fatal assertion returns from
 * writeMBTiles only, and the calling test carries on.
 */
#pragma once
// Small MBTiles files for tests, written with SQLite: tiles given by zoom,
// column and row from the top (stored as TMS rows), any blob.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"

namespace rltest {

struct FixtureTile {
    int zoom, x, y;
    std::vector<uint8_t> blob;
};

// A 256 x 256 PNG of one colour.
inline std::vector<uint8_t> solidTilePng(double r, double g, double b) {
    auto png = gfx::Image::fromColor({r, g, b, 1}, 256, 256).pngData();
    EXPECT_TRUE(png);
    return png ? *png : std::vector<uint8_t>{};
}

// The path must not already hold these tables, since a plain CREATE TABLE then fails and the
// assertion ends the function.
inline void writeMBTiles(const std::filesystem::path& path, const std::vector<FixtureTile>& tiles,
                         const std::vector<std::pair<std::string, std::string>>& metadata = {}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "CREATE TABLE metadata (name TEXT, value TEXT);"
                     "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB);",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &s, nullptr);
    for (const auto& t : tiles) {
        sqlite3_bind_int(s, 1, t.zoom);
        sqlite3_bind_int(s, 2, t.x);
        // Rows are stored counted from the bottom. Zoom 2 has 4 rows, so y 1 from the top is
        // stored as 4 - 1 - 1 = 2.
        sqlite3_bind_int(s, 3, (1 << t.zoom) - 1 - t.y);
        sqlite3_bind_blob(s, 4, t.blob.data(), static_cast<int>(t.blob.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        // A stepped statement has to be reset before the next tile's values can be bound.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_prepare_v2(db, "INSERT INTO metadata VALUES (?, ?)", -1, &s, nullptr);
    for (const auto& [name, value] : metadata) {
        sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}

}  // namespace rltest
