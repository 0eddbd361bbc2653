/*
 * Checks how MBTilesSource opens and reads tile files that each test writes into its own temporary
 * home. Sound files come from writeMBTiles; the broken and endless ones are made here from plain
 * bytes or direct SQLite calls. Outcomes are told apart at two levels: a call may fail with an
 * error whose message names the cause, or succeed with a null image where the file has no such
 * tile. The later tests deal with limits on tile size, cache memory and query time.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/core/Files.h"
#include "platform/geo/MBTilesSource.h"
#include "platform/geo/MapGeometry.h"
#include "tests/platform/geo/MBTilesFixture.h"
#include "tests/support/TempHome.h"

using namespace geo;

namespace {

class MBTilesSourceTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each one gets its own home and file
    // names can't clash between tests.
    rltest::TempHome home;
    std::filesystem::path file(const std::string& name) const { return home.root() / name; }
};

TEST_F(MBTilesSourceTest, BrokenFilesAreErrorsNotCrashes) {
    const auto empty = file("empty.mbtiles"), text = file("text.mbtiles"), noTiles = file("notiles.mbtiles");
    // SQLite takes a zero-byte file for an empty database, so this case fails for want of a table
    // and not for its format.
    ASSERT_TRUE(core::writeAtomically(empty, std::string()));
    // Long enough for a whole SQLite header but without its signature, so this one fails as a
    // format error.
    ASSERT_TRUE(core::writeAtomically(text, std::string(4096, 'x')));
    {
        // A real database that has only the metadata table, to show that the tiles table is the
        // one required.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(noTiles.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE metadata (name TEXT, value TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    struct Case {
        std::filesystem::path path;
        std::string says;
    };
    const Case cases[] = {
        {file("missing.mbtiles"), "no such file"},
        {empty, "no tiles table"},
        {text, "not an MBTiles file"},
        {noTiles, "no tiles table"},
        {home.root(), "no such file"},  // a folder
    };
    for (const auto& k : cases) {
        auto source = MBTilesSource::open(k.path);
        // The error is read next, so a source that did open has to stop the test here.
        ASSERT_FALSE(source) << k.path;
        EXPECT_EQ(source.error().domain, kMapErrorDomain);
        EXPECT_EQ(source.error().code, kMapErrorTileSource);
        EXPECT_NE(source.error().message.find(k.says), std::string::npos) << source.error().message;
    }
    // Opening read-only leaves the broken files as they were.
    EXPECT_EQ(std::filesystem::file_size(empty), 0u);
    EXPECT_EQ(std::filesystem::file_size(text), 4096u);
    EXPECT_FALSE(MBTilesSource::fromResource("no_such_map", "mbtiles"));
}

TEST_F(MBTilesSourceTest, ReadsTilesByRowFromTheTopAndItsMetadata) {
    const auto path = file("route.mbtiles");
    rltest::writeMBTiles(path,
                         {{1, 0, 0, rltest::solidTilePng(1, 0, 0)},
                          {2, 3, 1, rltest::solidTilePng(0, 0, 1)},
                          {2, 0, 0, {0x89, 'P', 'N', 'G', 1, 2, 3}}},
                         {{"minzoom", "1"}, {"maxzoom", "12"}, {"bounds", "2.2,48.8,2.5,48.95"}});
    auto source = MBTilesSource::open(path);
    ASSERT_TRUE(source) << source.error().message;
    // The first star unwraps the result and the second follows the pointer in it. The reference is
    // good only while source lives.
    auto& s = **source;
    EXPECT_EQ(s.minZoom(), 1);
    EXPECT_EQ(s.maxZoom(), 12);
    // The text lists west, south, east, north: the second number, 48.8, is the southern latitude
    // and the third, 2.5, the eastern longitude.
    ASSERT_TRUE(s.bounds());
    EXPECT_DOUBLE_EQ(s.bounds()->southWest.latitude, 48.8);
    EXPECT_DOUBLE_EQ(s.bounds()->northEast.longitude, 2.5);

    struct Case {
        int z, x, y;
        bool present;
        double red, blue;
    };
    // A tile that isn't there is a success holding null, for zoom 9 inside the declared range as
    // for columns -1 and 2 outside zoom 1. The case 2/3/2 guards the row flip: tile 2/3/1 is
    // stored in row 2, so a reader that forgot to flip would find it at y 2.
    const Case cases[] = {
        {1, 0, 0, true, 1, 0},  {1, 0, 1, false, 0, 0},  {2, 3, 1, true, 0, 1},  {2, 3, 2, false, 0, 0},
        {9, 0, 0, false, 0, 0}, {1, -1, 0, false, 0, 0}, {1, 2, 0, false, 0, 0},
    };
    for (const auto& k : cases) {
        auto image = s.tileImage(k.z, k.x, k.y);
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(*image != nullptr, k.present) << k.z << "/" << k.x << "/" << k.y;
        if (*image) {
            EXPECT_EQ((*image)->pixelWidth(), 256);
            EXPECT_NEAR((*image)->pixel(10, 10).r, k.red, 0.01);
            EXPECT_NEAR((*image)->pixel(10, 10).b, k.blue, 0.01);
        }
    }
    // A broken image is that tile's error; the others still read.
    auto broken = s.tileImage(2, 0, 0);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().code, kMapErrorTileSource);
    EXPECT_NE(broken.error().message.find("2/0/0"), std::string::npos) << broken.error().message;
    ASSERT_TRUE(s.tileData(2, 0, 0));
    // Only decoding fails for this tile; its raw blob still comes back whole, all seven bytes.
    EXPECT_EQ((*s.tileData(2, 0, 0))->size(), 7u);
    EXPECT_TRUE(s.tileImage(1, 0, 0));
}

TEST_F(MBTilesSourceTest, ZoomRangeFallsBackToTheTilesWhenMetadataIsMissingOrBad) {
    const auto path = file("bare.mbtiles");
    // One zoom value isn't a number and the other is absent, so both ends have to come from the
    // tiles' own levels, 3 and 5.
    rltest::writeMBTiles(path, {{3, 1, 1, rltest::solidTilePng(0, 1, 0)}, {5, 1, 1, rltest::solidTilePng(0, 1, 0)}},
                         {{"minzoom", "three"}, {"bounds", "10,20,5,30"}});
    auto source = MBTilesSource::open(path);
    ASSERT_TRUE(source);
    EXPECT_EQ((*source)->minZoom(), 3);
    EXPECT_EQ((*source)->maxZoom(), 5);
    EXPECT_FALSE((*source)->bounds()) << "west beyond east is not a box";
}

// A route map file is the server's: tiles far larger than a tile, in bytes
// or in pixels, are that tile's error and never held; decoded tiles are
// kept up to a byte limit.
TEST_F(MBTilesSourceTest, HugeTilesAreRefusedAndTheCacheHoldsAtMostItsBytes) {
    const auto path = file("huge.mbtiles");
    // One byte over the limit, the smallest blob that has to be refused.
    std::vector<uint8_t> bulky(MBTilesSource::kMaxTileBytes + 1, 0x42);
    auto wide = gfx::Image::fromColor({0, 1, 0, 1}, 1100, 1000).pngData();  // a small file of 1.1 Mpixels
    ASSERT_TRUE(wide);
    std::vector<rltest::FixtureTile> tiles = {{3, 0, 0, bulky}, {3, 1, 0, *wide}};
    auto half = gfx::Image::fromColor({0, 0, 1, 1}, 512, 512).pngData();  // 1 MiB decoded
    ASSERT_TRUE(half);
    for (int x = 0; x < 6; ++x) tiles.push_back({4, x, 0, *half});
    rltest::writeMBTiles(path, tiles, {{"minzoom", "3"}, {"maxzoom", "4"}});
    auto source = MBTilesSource::open(path);
    ASSERT_TRUE(source) << source.error().message;
    auto& s = **source;

    struct Case {
        int x;
        const char* says;
    };
    // Column 0 is the bulky blob. Column 1 is the wide picture, reported as not an image although
    // its PNG is well formed.
    for (const Case& k : {Case{0, "too large"}, Case{1, "not an image"}}) {
        for (int again = 0; again < 2; ++again) {  // the second answer comes from the cache
            auto image = s.tileImage(3, k.x, 0);
            ASSERT_FALSE(image);
            EXPECT_NE(image.error().message.find(k.says), std::string::npos) << image.error().message;
        }
    }
    EXPECT_FALSE(s.tileData(3, 0, 0)) << "the bytes are not read either";

    // Each tile decodes to 512 x 512 x 4 bytes, which is 1 MiB, so three fill this limit exactly
    // and the fourth can be held only if another is dropped.
    s.setCacheByteLimit(3u << 20);
    for (int x = 0; x < 6; ++x) {
        auto image = s.tileImage(4, x, 0);
        ASSERT_TRUE(image) << image.error().message;
        ASSERT_TRUE(*image);
        EXPECT_LE(s.cachedBytes(), 3u << 20);
    }
    // The upper bound alone would also pass with a cache that keeps nothing; equality shows that
    // three tiles are still held after six reads.
    EXPECT_EQ(s.cachedBytes(), 3u << 20);
}

// Views can make any query of a file endless (a recursive one that never
// yields a row, with columns the planner cannot see through): opening ends,
// tile queries end at their limit, and a file whose queries keep running
// out is given up.
TEST_F(MBTilesSourceTest, EndlessQueriesRunOutOfTimeAndTheFileIsGivenUp) {
    const auto path = file("endless.mbtiles");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Counting starts at 1 and goes up while the views keep only n < 0, so SQLite goes on
        // searching for a first row.
        const char* endless = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) ";
        const std::string sql =
            std::string("CREATE VIEW metadata AS ") + endless + "SELECT 'name' AS name, 'x' AS value FROM c WHERE n < 0;" +
            "CREATE VIEW tiles AS " + endless +
            "SELECT 1 AS zoom_level, n % 2 AS tile_column, n % 2 AS tile_row, x'00' AS tile_data FROM c WHERE n < 0;";
        // Creating a view stores its query without running it, so the setup itself ends at once.
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    auto source = MBTilesSource::open(path);
    ASSERT_TRUE(source) << source.error().message;
    auto& s = **source;
    // A metadata query that runs out of time reads as an empty value, not as an error.
    EXPECT_TRUE(s.metadata("name").empty());
    for (int i = 0; i < MBTilesSource::kMaxQueriesOutOfTime; ++i) {
        // Checked before each query, so the file may not be given up until the full number of them
        // has run out.
        EXPECT_FALSE(s.gaveUp());
        // The tile changes with i, giving 0/0, 1/0, 0/1 and 1/1 for i from 0 to 3, so that each
        // pass starts a new query and isn't answered by an error kept for an earlier tile.
        auto image = s.tileImage(1, i % 2, i / 2);
        ASSERT_FALSE(image);
        EXPECT_NE(image.error().message.find("out of time"), std::string::npos) << image.error().message;
    }
    EXPECT_TRUE(s.gaveUp());
    // Once the file is given up the error says so, and no longer speaks of time.
    auto later = s.tileImage(1, 1, 1);
    ASSERT_FALSE(later);
    EXPECT_NE(later.error().message.find("given up"), std::string::npos) << later.error().message;
}

}  // namespace

