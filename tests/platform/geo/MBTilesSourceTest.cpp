#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <string>

#include "platform/core/Files.h"
#include "platform/geo/MBTilesSource.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/TileDrawing.h"
#include "tests/platform/geo/MBTilesFixture.h"
#include "tests/support/TempHome.h"

using namespace geo;

namespace {

class MBTilesSourceTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::filesystem::path file(const std::string& name) const { return home.root() / name; }
};

TEST_F(MBTilesSourceTest, BrokenFilesAreErrorsNotCrashes) {
    const auto empty = file("empty.mbtiles"), text = file("text.mbtiles"), noTiles = file("notiles.mbtiles");
    ASSERT_TRUE(core::writeAtomically(empty, std::string()));
    ASSERT_TRUE(core::writeAtomically(text, std::string(4096, 'x')));
    {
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
    auto& s = **source;
    EXPECT_EQ(s.minZoom(), 1);
    EXPECT_EQ(s.maxZoom(), 12);
    ASSERT_TRUE(s.bounds());
    EXPECT_DOUBLE_EQ(s.bounds()->southWest.latitude, 48.8);
    EXPECT_DOUBLE_EQ(s.bounds()->northEast.longitude, 2.5);

    struct Case {
        int z, x, y;
        bool present;
        double red, blue;
    };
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
    EXPECT_EQ((*s.tileData(2, 0, 0))->size(), 7u);
    EXPECT_TRUE(s.tileImage(1, 0, 0));
}

TEST_F(MBTilesSourceTest, ZoomRangeFallsBackToTheTilesWhenMetadataIsMissingOrBad) {
    const auto path = file("bare.mbtiles");
    rltest::writeMBTiles(path, {{3, 1, 1, rltest::solidTilePng(0, 1, 0)}, {5, 1, 1, rltest::solidTilePng(0, 1, 0)}},
                         {{"minzoom", "three"}, {"bounds", "10,20,5,30"}});
    auto source = MBTilesSource::open(path);
    ASSERT_TRUE(source);
    EXPECT_EQ((*source)->minZoom(), 3);
    EXPECT_EQ((*source)->maxZoom(), 5);
    EXPECT_FALSE((*source)->bounds()) << "west beyond east is not a box";
}

// The world basemap made at build time.
class WorldBasemapTest : public ::testing::Test {
protected:
    rltest::TempHome home;

    // The basemap's pixel at a coordinate, at a zoom.
    static gfx::RGBA pixelAt(MBTilesSource& source, Coordinate c, int zoom) {
        MapPoint p = MapPointForCoordinate(c);
        const double scale = 256.0 * (1 << zoom) / kMapWorldSize;
        const long px = std::min<long>(static_cast<long>(p.x * scale), 256L * (1 << zoom) - 1);
        const long py = std::min<long>(static_cast<long>(p.y * scale), 256L * (1 << zoom) - 1);
        auto tile = source.tileImage(zoom, static_cast<int>(px / 256), static_cast<int>(py / 256));
        EXPECT_TRUE(tile && *tile);
        if (!tile || !*tile) return {};
        return (*tile)->pixel(static_cast<int>(px % 256), static_cast<int>(py % 256));
    }
    static bool isSea(const gfx::RGBA& c) {
        gfx::Color sea = basemapSeaColor();
        return std::fabs(c.r - sea.r()) < 0.03 && std::fabs(c.g - sea.g()) < 0.03 && std::fabs(c.b - sea.b()) < 0.03;
    }
};

TEST_F(WorldBasemapTest, EveryTileOfZoomsZeroToSixIsThere) {
    auto source = worldBasemap();
    ASSERT_TRUE(source) << (worldBasemapError() ? worldBasemapError()->message : "");
    EXPECT_EQ(source->minZoom(), 0);
    EXPECT_EQ(source->maxZoom(), 6);
    EXPECT_EQ(source->metadata("format"), "png");
    for (int z = 0; z <= 6; ++z) {
        for (int x = 0; x < (1 << z); ++x) {
            for (int y = 0; y < (1 << z); ++y) {
                auto data = source->tileData(z, x, y);
                ASSERT_TRUE(data && data->has_value()) << z << "/" << x << "/" << y;
            }
        }
    }
    // Open ocean in two places is one stored tile.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(source->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto idOf = [&](int z, int x, int y) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT tile_id FROM map WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?", -1,
                           &s, nullptr);
        sqlite3_bind_int(s, 1, z);
        sqlite3_bind_int(s, 2, x);
        sqlite3_bind_int(s, 3, (1 << z) - 1 - y);
        std::string id;
        if (sqlite3_step(s) == SQLITE_ROW) id = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return id;
    };
    std::string pacific = idOf(6, 5, 30), atlantic = idOf(6, 24, 28);
    sqlite3_close(db);
    EXPECT_FALSE(pacific.empty());
    EXPECT_EQ(pacific, atlantic);
}

TEST_F(WorldBasemapTest, LandAndSeaWhereTheyBelongAtEveryZoom) {
    auto source = worldBasemap();
    ASSERT_TRUE(source);
    struct Place {
        const char* name;
        Coordinate c;
        bool sea;
    };
    const Place places[] = {
        {"Paris", {48.8566, 2.3522}, false},
        {"Sahara", {23.0, 12.0}, false},
        {"Beijing", {39.9042, 116.4074}, false},
        // The middle of the Pacific and of the Atlantic: no band of land across the antimeridian.
        {"Pacific", {0, -150}, true},
        {"Atlantic", {30, -40}, true},
        {"Pacific by the antimeridian", {-30, 179.5}, true},
        // On the latitudes of the islands cut by the antimeridian (Fiji, Chukotka).
        {"South Atlantic", {-16.5, -10}, true},
        {"Norwegian Sea", {68, -10}, true},
    };
    for (int z = 0; z <= 6; ++z) {
        for (const auto& p : places) {
            EXPECT_EQ(isSea(pixelAt(*source, p.c, z)), p.sea) << p.name << " at zoom " << z;
        }
    }
}

}  // namespace
