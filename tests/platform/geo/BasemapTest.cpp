// The world basemap made at build time: its tiles at zooms 0 to 6, the
// outline cells map views draw beyond them, its city labels, and a map
// view that ends where the world does.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Settings.h"
#include "platform/geo/BasemapOutlines.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/MapView.h"
#include "platform/geo/OutlineCells.h"
#include "platform/geo/PlaceNames.h"
#include "platform/geo/TileMapView.h"
#include "platform/geo/TileDrawing.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "tests/support/TempHome.h"

using namespace geo;

namespace {

constexpr Coordinate kTiananmen{39.9087, 116.3974};

// A place and whether the map shows sea there.
struct SeaOrLand {
    const char* name;
    Coordinate c;
    bool sea;
};

bool near(const gfx::RGBA& c, const gfx::Color& colour) {
    return std::fabs(c.r - colour.r()) < 0.03 && std::fabs(c.g - colour.g()) < 0.03 && std::fabs(c.b - colour.b()) < 0.03;
}
bool isSea(const gfx::RGBA& c) { return near(c, basemapSeaColor()); }
bool isLand(const gfx::RGBA& c) { return near(c, basemapLandColor()); }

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
    // A phone-sized map over `c` at a web zoom level.
    static std::shared_ptr<MapView> mapAt(Coordinate c, double zoom, gfx::Size size = {320, 480}) {
        auto map = MapView::create({0, 0, size.width, size.height});
        const double perPoint = kMapWorldSize / (256.0 * std::pow(2.0, zoom));
        const MapPoint p = MapPointForCoordinate(c);
        map->setVisibleMapRect(MapRectMake(p.x - size.width * perPoint / 2, p.y - size.height * perPoint / 2,
                                           size.width * perPoint, size.height * perPoint),
                               false);
        return map;
    }
    // The rendered map's pixel at the view's centre.
    static gfx::RGBA centrePixel(const std::shared_ptr<MapView>& map, double scale = 1.0) {
        const gfx::Image image = ui::renderToImage(map, scale);
        return image.pixel(image.pixelWidth() / 2, image.pixelHeight() / 2);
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
    const SeaOrLand places[] = {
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

TEST_F(WorldBasemapTest, LandIsLandAndSeaIsSeaBeyondTheTiles) {
    // Deeper than the tiles go, the map draws the outline cells. No sample
    // lies under a city's label, and labels are never the sea's colour.
    const SeaOrLand places[] = {
        {"Beijing", kTiananmen, false},
        {"Sahara", {23.0, 12.0}, false},
        {"Tierra del Fuego", {-54.0, -68.5}, false},
        {"Pacific", {0, -150}, true},
        {"Caspian Sea, a lake in the land", {42.0, 50.8}, true},
        {"Gulf of Bothnia", {62.0, 19.5}, true},
    };
    // Up to the deepest zoom the map goes to (a single pin fitted).
    for (double zoom : {6.0, 8.0, 10.0, 12.0, 14.0, 18.0, 20.0, 22.0}) {
        for (const auto& p : places) {
            const gfx::RGBA pixel = centrePixel(mapAt(p.c, zoom, {160, 160}));
            EXPECT_EQ(isSea(pixel), p.sea) << p.name << " at zoom " << zoom;
        }
    }
    // The tile under Beijing at city zoom is land, nothing else, on a phone's screen.
    EXPECT_TRUE(isLand(centrePixel(mapAt(kTiananmen, 12), 2.0))) << "Beijing at zoom 12";
}

TEST_F(WorldBasemapTest, TheOfflineMapsBasemapTilesStayLandWhenEnlarged) {
    // The offline route map draws the basemap's tiles, enlarged beyond
    // zoom 6: the deeper the zoom, the larger the tile.
    auto map = TileMapView::create({0, 0, 200, 200}, worldBasemap());
    map->setMaxZoom(30);
    for (double zoom : {8.0, 14.0, 22.0, 30.0}) {
        map->setCenterCoordinate(kTiananmen, false);
        map->setZoom(zoom);
        const gfx::Image image = ui::renderToImage(map, 2.0);
        EXPECT_TRUE(isLand(image.pixel(image.pixelWidth() / 2, image.pixelHeight() / 2))) << "zoom " << zoom;
    }
}

TEST_F(WorldBasemapTest, TheMapEndsWhereTheWorldDoes) {
    for (gfx::Size size : {gfx::Size{320, 480}, gfx::Size{480, 320}, gfx::Size{300, 300}, gfx::Size{390, 844}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        auto map = MapView::create({0, 0, size.width, size.height});
        // Zoomed in enough for the world to be taller than the view, a centre
        // asked for beyond the south keeps the view inside the world.
        ASSERT_TRUE(map->setRegion({{-70, 0}, {20, 20}}, false));
        ASSERT_TRUE(map->setCenterCoordinate({-89.9, 0}, false));
        const MapRect south = map->visibleMapRect();
        EXPECT_GE(south.minY(), -1e-6);
        EXPECT_LE(south.maxY(), kMapWorldSize + 1e-6);
        EXPECT_GE(CoordinateForMapPoint({0, south.maxY()}).latitude, -85.0512) << "nothing below 85° S";

        // At its widest the map shows the world's whole width; looking as far
        // south as it goes, its southern edge is in sight.
        ASSERT_TRUE(map->setRegion({{0, 0}, {180, 360}}, false));
        EXPECT_NEAR(map->region().span.longitudeDelta, 360, 1e-6);
        ASSERT_TRUE(map->setCenterCoordinate({-89.9, 0}, false));
        const MapProjection projection = map->projection();
        const gfx::Image image = ui::renderToImage(map, 1.0);
        const int height = image.pixelHeight(), width = image.pixelWidth();
        // The picture's rows of the world: its last is Antarctica, not a band of sea.
        // The world's northern and southern edges in the picture's rows.
        const double edgeN = -projection.visible.minY() * projection.scale();
        const double edgeS = (kMapWorldSize - projection.visible.minY()) * projection.scale();
        const int top = std::max(0, static_cast<int>(std::ceil(edgeN - 1e-6)));
        const int bottom = std::min(height, static_cast<int>(std::floor(edgeS + 1e-6)));
        ASSERT_LT(top, bottom);
        ASSERT_LE(edgeS, height + 1e-6) << "the southern edge is in sight";
        int land = 0;
        for (int x = 0; x < width; ++x) land += isLand(image.pixel(x, bottom - 1));
        EXPECT_GT(land, width * 9 / 10);
        // Beyond the world's edges (a view taller than the world) no map is
        // drawn: neither sea nor land, on every row of the picture (but under
        // what the view shows over its map, its logo).
        std::vector<gfx::Rect> over;
        for (const auto& v : map->subviews()) over.push_back(v->frame());
        int beyondRows = 0, mapPixelsBeyond = 0;
        for (int y = 0; y < height; ++y) {
            if (y + 1 > edgeN - 1e-6 && y < edgeS + 1e-6) continue;  // a row with some of the world
            ++beyondRows;
            for (int x = 0; x < width; x += 7) {
                if (std::any_of(over.begin(), over.end(), [&](const gfx::Rect& r) { return r.contains({x + 0.5, y + 0.5}); }))
                    continue;
                const gfx::RGBA c = image.pixel(x, y);
                mapPixelsBeyond += isSea(c) || isLand(c) || !near(c, basemapBeyondColor());
            }
        }
        EXPECT_EQ(mapPixelsBeyond, 0);
        EXPECT_EQ(beyondRows > 0, size.height > size.width) << "only a view taller than wide sees beyond the world";
    }
}

TEST_F(WorldBasemapTest, OutlineCellsHoldTheLandAndItsBorders) {
    auto outlines = worldBasemapOutlines();
    ASSERT_TRUE(outlines);
    const int zoom = outlines->cellZoom();
    EXPECT_EQ(zoom, 7);
    // The cell a coordinate lies in, and the coordinate in the cell's frame.
    auto cellAt = [&](Coordinate c) {
        const MapPoint p = MapPointForCoordinate(c);
        const double side = kMapWorldSize / (1 << zoom);
        const int x = static_cast<int>(p.x / side), y = static_cast<int>(p.y / side);
        const outline::Vec local{(p.x - x * side) / side * outline::kOutlineCellUnits,
                                 (p.y - y * side) / side * outline::kOutlineCellUnits};
        auto cell = outlines->cell(x, y);
        EXPECT_TRUE(cell) << cell.error().message;
        return std::make_pair(cell ? *cell : nullptr, local);
    };
    auto onLand = [](const BasemapOutlines::Cell& cell, outline::Vec p) {
        if (cell.fill == outline::CellFill::Land) return true;
        bool inside = false;
        for (const auto& ring : cell.land)
            for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                const outline::Vec a{double(ring[i].x), double(ring[i].y)}, b{double(ring[j].x), double(ring[j].y)};
                if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
        return inside;
    };
    auto [beijing, inBeijing] = cellAt(kTiananmen);
    ASSERT_TRUE(beijing);
    EXPECT_TRUE(onLand(*beijing, inBeijing));
    auto [pacific, inPacific] = cellAt({0, -150});
    EXPECT_FALSE(pacific) << "open sea has no row";
    // A coast: the land's rings, and the French-Swiss border through Geneva's cell.
    auto [coast, inCoast] = cellAt({43.3, 5.37});  // Marseille
    ASSERT_TRUE(coast);
    EXPECT_EQ(coast->fill, outline::CellFill::Mixed);
    EXPECT_FALSE(coast->land.empty());
    auto [geneva, inGeneva] = cellAt({46.2, 6.15});
    ASSERT_TRUE(geneva);
    EXPECT_FALSE(geneva->borders.empty());
    // Outside the grid there is nothing, and no error.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{0, 1 << zoom}}) {
        auto none = outlines->cell(x, y);
        ASSERT_TRUE(none);
        EXPECT_FALSE(*none);
    }
}

TEST_F(WorldBasemapTest, CitiesAreLabelledFromZoomFiveWithoutOverlapping) {
    auto outlines = worldBasemapOutlines();
    ASSERT_TRUE(outlines);
    ASSERT_FALSE(outlines->places().empty());
    EXPECT_EQ(outlines->places().front().name, "Tokyo") << "largest first";
    auto names = [&](const std::shared_ptr<MapView>& map) {
        std::vector<std::string> out;
        const auto labels = placeLabels(*outlines, map->projection());
        const gfx::Rect view = map->bounds();
        for (size_t i = 0; i < labels.size(); ++i) {
            out.push_back(labels[i].name);
            EXPECT_GE(labels[i].frame.minX(), view.minX()) << labels[i].name;
            EXPECT_LE(labels[i].frame.maxX(), view.maxX()) << labels[i].name;
            EXPECT_GE(labels[i].frame.minY(), view.minY()) << labels[i].name;
            EXPECT_LE(labels[i].frame.maxY(), view.maxY()) << labels[i].name;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(labels[i].frame.intersects(labels[j].frame)) << labels[i].name << " / " << labels[j].name;
        }
        EXPECT_LE(out.size(), 40u);
        return out;
    };
    auto has = [](const std::vector<std::string>& list, const char* name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    EXPECT_TRUE(names(mapAt(kTiananmen, 4.9)).empty()) << "no names below zoom 5";
    for (double zoom : {5.0, 7.0, 12.0}) {
        const auto shown = names(mapAt(kTiananmen, zoom));
        EXPECT_TRUE(has(shown, "Beijing")) << "zoom " << zoom;
    }
    // What the view shows over its map (its logo) stays clear of names.
    const auto china = mapAt({35, 110}, 5);
    const gfx::Rect leftHalf(0, 0, 160, 480);
    const auto all = placeLabels(*outlines, china->projection());
    const auto clear = placeLabels(*outlines, china->projection(), {leftHalf});
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const PlaceLabel& l) { return l.frame.intersects(leftHalf); }));
    ASSERT_FALSE(clear.empty());
    for (const auto& label : clear) EXPECT_GE(label.point.x - 3, 160) << label.name;
    // Out a little, the big cities only; further in, the smaller ones too.
    EXPECT_FALSE(has(names(mapAt({40.1, 116.3}, 5)), "Changping"));
    EXPECT_TRUE(has(names(mapAt({40.1, 116.3}, 10)), "Changping"));
}

// In Chinese the cities the zone data names in Chinese are labelled so (the
// replay of a trip through Turkey read "Istanbul" beside Chinese captions);
// a city it has no Chinese name for keeps its own.
TEST_F(WorldBasemapTest, CityNamesFollowTheAppsLanguageWhereTheDataHasThem) {
    auto outlines = worldBasemapOutlines();
    ASSERT_TRUE(outlines);
    auto map = mapAt({40.2, 31.5}, 6, {944, 768});
    map->layoutIfNeeded();
    auto labelled = [&](const char* name) {
        const auto labels = placeLabels(*outlines, map->projection(), map->labelKeepClear());
        return std::any_of(labels.begin(), labels.end(), [&](const PlaceLabel& l) { return l.name == name; });
    };
    struct Case {
        std::vector<std::string> languages;
        const char *istanbul, *bursa;
    };
    const Case cases[] = {{{"zh-Hans"}, "伊斯坦布尔", "Bursa"}, {{"en"}, "Istanbul", "Bursa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.front());
        core::setPreferredLanguages(c.languages);
        EXPECT_TRUE(labelled(c.istanbul));
        EXPECT_TRUE(labelled(c.bursa));
        EXPECT_EQ(localPlaceName("Istanbul"), c.istanbul);
    }
    core::setPreferredLanguages({"en"});
}

// A map around a point opens wide enough to name the nearest city beside
// it, within the bounds asked for.
TEST_F(WorldBasemapTest, ASpanAroundAPointHoldsTheNearestCitysName) {
    struct Case {
        const char* what;
        Coordinate centre;
        const char* city;  // named on a 354 x 394 map of that span; nullptr: none is near
        double atLeast, atMost;
    };
    const Case cases[] = {
        {"on the Bund, 5 km from Shanghai's dot", {31.2336, 121.4906}, "Shanghai", 10'000, 20'000},
        {"on a city's dot", {47.37999, 8.55001}, "Zürich", 500, 500},
        {"mid-Pacific, no city within reach", {-30.0, -140.0}, nullptr, 40'000, 40'000},
        {"no position", kCoordinateInvalid, nullptr, 500, 500},
    };
    auto outlines = worldBasemapOutlines();
    ASSERT_TRUE(outlines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double span = spanShowingNearestCity(c.centre, 500, 40'000);
        EXPECT_GE(span, c.atLeast);
        EXPECT_LE(span, c.atMost);
        if (!c.city) continue;
        auto map = MapView::create({0, 0, 354, 394});
        ASSERT_TRUE(map->setRegion(CoordinateRegionMakeWithDistance(c.centre, span, span), false).ok());
        map->layoutIfNeeded();
        const auto labels = placeLabels(*outlines, map->projection(), map->labelKeepClear());
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const PlaceLabel& l) { return l.name == c.city; }));
    }
}

// A pin on a labelled city's name: the name gives way rather than lie under
// the pin, and comes back where it was when the pin goes.
TEST_F(WorldBasemapTest, CityNamesGiveWayToThePinsOnTheMap) {
    auto outlines = worldBasemapOutlines();
    ASSERT_TRUE(outlines);
    auto map = mapAt({39.4, 33.5}, 6, {944, 768});
    map->layoutIfNeeded();
    const auto before = placeLabels(*outlines, map->projection(), map->labelKeepClear());
    auto ankara = std::find_if(before.begin(), before.end(), [](const PlaceLabel& l) { return l.name == "Ankara"; });
    ASSERT_NE(ankara, before.end()) << "the city is named while nothing lies on it";
    // The pin stands on the name's text, as a waypoint beside the city would.
    const auto onText = map->convertPointToCoordinate(ankara->frame.center(), map);
    auto pin = std::make_shared<PointAnnotation>(onText, "A");
    map->addAnnotation(pin);
    map->layoutIfNeeded();
    auto view = map->viewForAnnotation(pin);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->frame().intersects(ankara->frame));
    const auto after = placeLabels(*outlines, map->projection(), map->labelKeepClear());
    // The name moves to the other side of its dot or goes; none lies under the pin.
    for (const auto& label : after) EXPECT_FALSE(label.frame.intersects(view->frame())) << label.name;
    map->removeAnnotation(pin);
    map->layoutIfNeeded();
    const auto gone = placeLabels(*outlines, map->projection(), map->labelKeepClear());
    auto again = std::find_if(gone.begin(), gone.end(), [](const PlaceLabel& l) { return l.name == "Ankara"; });
    ASSERT_NE(again, gone.end());
    EXPECT_EQ(again->frame, ankara->frame);
}

TEST(OutlineCells, RingsSurviveTheirStoredFormAndBrokenBlobsAreRefused) {
    using namespace outline;
    const std::vector<CellRing> rings{{{0, 0}, {65535, 0}, {65535, 65535}, {0, 65535}}, {{10, 20}, {5, 7}}, {}};
    const std::vector<uint8_t> blob = encodeRings(rings);
    auto back = decodeRings(blob.data(), blob.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rings);

    std::vector<uint8_t> trailing = blob;
    trailing.push_back(0);
    std::vector<uint8_t> outside = encodeRings({{{65535, 0}}});
    outside[3] = 0x02;  // x grows by one more than the frame holds
    const std::vector<std::vector<uint8_t>> broken{
        {blob.begin(), blob.end() - 1},  // cut short
        trailing,
        {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01},  // a count no blob holds
        {0x01, 0x01, 0x01, 0x00},  // x goes below 0
        outside,
    };
    for (size_t i = 0; i < broken.size(); ++i) EXPECT_FALSE(decodeRings(broken[i].data(), broken[i].size())) << i;
}

TEST(OutlineCells, CuttingKeepsWhatIsInsideWithItsCrossingsOnTheSides) {
    using outline::Vec;
    // A ring around the rectangle becomes the rectangle; one across it is cut at the sides.
    auto around = outline::clipRingToRect({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, 0, 0, 10, 10);
    ASSERT_EQ(around.size(), 4u);
    for (const Vec& p : around) EXPECT_TRUE((p.x == 0 || p.x == 10) && (p.y == 0 || p.y == 10));
    auto across = outline::clipRingToRect({{-5, 2}, {5, 2}, {5, 8}, {-5, 8}}, 0, 0, 10, 10);
    ASSERT_EQ(across.size(), 4u);
    EXPECT_EQ(std::count_if(across.begin(), across.end(), [](Vec p) { return p.x == 0; }), 2);
    EXPECT_TRUE(outline::clipRingToRect({{20, 20}, {30, 20}, {30, 30}}, 0, 0, 10, 10).empty());

    // A line that leaves and comes back is two runs; one that stays out is none.
    auto runs = outline::clipLineToRect({{1, 5}, {5, 5}, {15, 5}, {15, 8}, {5, 8}, {2, 8}}, 0, 0, 10, 10);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[0].back().x, 10);
    EXPECT_EQ(runs[1].front().x, 10);
    EXPECT_EQ(runs[1].back().x, 2);
    EXPECT_TRUE(outline::clipLineToRect({{20, 5}, {30, 5}}, 0, 0, 10, 10).empty());
}

class BasemapOutlinesFileTest : public ::testing::Test {
protected:
    rltest::TempHome home;
};

TEST_F(BasemapOutlinesFileTest, ABrokenCellIsThatCellsErrorAndAFileWithoutOutlinesIsRefused) {
    const auto path = home.root() / "outlines.mbtiles";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::vector<uint8_t> good = outline::encodeRings({{{0, 0}, {100, 0}, {100, 100}}});
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE metadata (name TEXT, value TEXT);"
                           "INSERT INTO metadata VALUES ('outlines_zoom', '2');"
                           "CREATE TABLE outlines (cell_x INTEGER, cell_y INTEGER, fill INTEGER, land BLOB, borders BLOB);"
                           "INSERT INTO outlines VALUES (1, 1, 1, NULL, NULL);"
                           "INSERT INTO outlines VALUES (2, 1, 2, x'0105', NULL);"
                           "INSERT INTO outlines VALUES (3, 1, 9, NULL, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO outlines VALUES (0, 1, 2, ?, NULL)", -1, &s, nullptr), SQLITE_OK);
    sqlite3_bind_blob(s, 1, good.data(), static_cast<int>(good.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
    sqlite3_close(db);

    auto outlines = BasemapOutlines::open(path);
    ASSERT_TRUE(outlines) << outlines.error().message;
    auto& o = **outlines;
    EXPECT_EQ(o.cellZoom(), 2);
    EXPECT_TRUE(o.places().empty()) << "no places table: no names";
    auto land = o.cell(1, 1);
    ASSERT_TRUE(land && *land);
    EXPECT_EQ((*land)->fill, outline::CellFill::Land);
    auto coast = o.cell(0, 1);
    ASSERT_TRUE(coast && *coast);
    EXPECT_EQ((*coast)->land.size(), 1u);
    for (int x : {2, 3}) {
        auto broken = o.cell(x, 1);
        ASSERT_FALSE(broken) << x;
        EXPECT_EQ(broken.error().code, kMapErrorTileSource);
    }
    auto sea = o.cell(0, 0);
    ASSERT_TRUE(sea);
    EXPECT_FALSE(*sea);

    // Drawing skips the broken cells, says why, and draws the others.
    gfx::Canvas canvas({256, 256}, 1.0, true);
    canvas.fillRect({0, 0, 256, 256}, basemapSeaColor());
    const MapProjection projection{MapRectMake(0, 0, kMapWorldSize, kMapWorldSize), {256, 256}};
    std::vector<core::Error> errors;
    drawOutlines(canvas, o, projection, &errors);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(isLand(canvas.image().pixel(96, 96))) << "the land cell (1, 1)";

    // A basemap without outlines is refused: its tiles are drawn enlarged instead.
    const auto bare = home.root() / "bare.mbtiles";
    ASSERT_EQ(sqlite3_open(bare.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE metadata (name TEXT, value TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto refused = BasemapOutlines::open(bare);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("outline"), std::string::npos) << refused.error().message;
}

}  // namespace
