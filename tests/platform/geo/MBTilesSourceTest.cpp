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

}  // namespace
