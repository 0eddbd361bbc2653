/*
 * Drives a TileMapView the way an app and its user would and reads back what it did. Tile sources
 * are small MBTiles files written to a temporary home, and the bundled world basemap usually lies
 * beneath them. Rendering the map off screen gives the drawn tiles and tile errors, one list of
 * tiles per source in the order they were added; a layout pass gives the annotation layers and the
 * callout. Simulated taps, pans and pinches stand for the user, while a recording delegate
 * supplies layers and callout content and logs the calls it gets.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <any>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/geo/AnnotationView.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/TileMapView.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureSimulator.h"
#include "platform/ui/Renderer.h"
#include "tests/platform/geo/MBTilesFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace geo;

namespace {

// Tiles of zoom 2 over western Europe: column 2, row 1 (48.9°N..66.5°N, 0°..90°E).
constexpr Coordinate kTileParis{48.8566, 2.3522};

// Plays the app's part as the map's delegate. It logs layer requests and callouts in order as
// "layer", "show" or "hide" plus the title, so a test can compare the whole sequence at once.
// Moves are counted apart from that log, since their number depends on the gesture.
struct TileRecorder : TileMapViewDelegate {
    std::vector<std::string> events;
    int moves = 0, userMoves = 0;
    std::shared_ptr<ui::View> content;

    std::shared_ptr<MapLayer> mapViewLayerForAnnotation(TileMapView&, const AnnotationPtr& a) override {
        auto t = std::dynamic_pointer_cast<TileAnnotation>(a);
        // The user's location is not a TileAnnotation, so it gets null here and the map falls back
        // on its own dot.
        if (!t) return nullptr;
        events.push_back("layer " + t->title());
        if (t->annotationType == "point") {
            // The image is 20 x 40 with its anchor at {0.45, 0.9}, so the annotation's place lies
            // 9 points from the left and 36 from the top. The uneven anchor tells a correct frame
            // from a merely centred one.
            auto marker = MarkerLayer::create(
                std::make_shared<const gfx::Image>(gfx::Image::fromColor({0, 0, 1, 1}, 20, 40)), {0.45, 0.9});
            marker->canShowCallout = true;
            return marker;
        }
        if (t->annotationType == "line") {
            auto line = LineShape::create();
            line->lineColor = gfx::Color::fromBytes(67, 189, 205);
            line->lineWidth = 5;
            // Throws std::bad_any_cast unless userInfo holds exactly a std::vector<Location>, so a
            // "line" annotation needs it set before the map asks for a layer.
            auto points = std::any_cast<std::vector<Location>>(t->userInfo);
            for (size_t i = 0; i < points.size(); ++i) {
                // The first location opens the part and the others extend it, so 20 locations give
                // one part of 20 points.
                if (i == 0)
                    line->moveToCoordinate(points[i].coordinate);
                else
                    line->addLineToCoordinate(points[i].coordinate);
            }
            return line;
        }
        return nullptr;
    }
    void mapViewWillShowCallout(TileMapView&, const AnnotationPtr& a, CalloutView& callout) override {
        events.push_back("show " + a->title());
        // The 9.5 on the left is matched on the right: 9.5 + 208 + 9.5 makes the callout 227 wide.
        // The view is kept so that a test can check the callout shows this very one.
        content = ui::View::create({9.5, 0, 208, 230});
        callout.setContentView(content);
    }
    void mapViewWillHideCallout(TileMapView&, const AnnotationPtr& a, CalloutView&) override {
        events.push_back("hide " + a->title());
    }
    void mapViewAfterMove(TileMapView&, bool byUser) override {
        ++moves;
        if (byUser) ++userMoves;
    }
};

// GoogleTest builds a new fixture for each test, so the home directory, the event log and the
// counters start afresh.
class TileMapViewTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    std::shared_ptr<TileRecorder> recorder = std::make_shared<TileRecorder>();

    MBTilesSourcePtr routeSource(const std::vector<rltest::FixtureTile>& tiles,
                                 std::vector<std::pair<std::string, std::string>> metadata = {}) {
        // Static, so it outlives the fixture and a name is not used twice in one run, even for two
        // sources in the same test.
        static int n = 0;
        auto path = home.root() / ("route" + std::to_string(++n) + ".mbtiles");
        rltest::writeMBTiles(path, tiles, metadata);
        auto source = MBTilesSource::open(path);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed open is
        // reported here and the caller gets null.
        EXPECT_TRUE(source) << source.error().message;
        return source ? *source : nullptr;
    }
    // The view is 320 x 436, so its centre is {160, 218}; the expected positions in the tests rest
    // on that size. The delegate is set before annotations are added, so the recorder hears of
    // them from the start. A null base gives a map without sources.
    std::shared_ptr<TileMapView> makeMap(MBTilesSourcePtr base) {
        auto map = TileMapView::create({0, 0, 320, 436}, std::move(base));
        map->delegate = recorder;
        return map;
    }
    // Renders the map once, which brings drawnTiles() and tileErrors() up to date for the current
    // centre and zoom. The ASSERT leaves this helper and not the calling test, which runs on.
    static void draw(const std::shared_ptr<TileMapView>& map) {
        gfx::Image image = ui::renderToImage(map, 1.0);
        ASSERT_FALSE(image.empty());
    }
};

TEST_F(TileMapViewTest, RouteTilesDrawOverTheBasemapAndMissingOnesComeFromTheirParent) {
    auto world = worldBasemap();
    ASSERT_TRUE(world);
    // Zoom 2 and 3 tiles around Paris; zoom 4 has one tile; zoom 5 and 6 have none.
    auto route = routeSource({{2, 2, 1, rltest::solidTilePng(1, 0, 0)},
                              {3, 4, 2, rltest::solidTilePng(1, 0, 0)},
                              {4, 9, 5, rltest::solidTilePng(1, 0, 0)}},
                             {{"minzoom", "2"}, {"maxzoom", "7"}, {"attribution", "Route maps"}});
    auto map = makeMap(world);
    map->addTileSource(route);
    // The base passed at creation comes first and later sources draw over it; the attributions are
    // joined in the same order.
    EXPECT_EQ(map->tileSources(), (std::vector<MBTilesSourcePtr>{world, route}));
    EXPECT_EQ(map->attributionLabel()->text(), "Natural Earth (public domain) · Route maps");
    map->setCenterCoordinate(kTileParis, false);

    struct Case {
        double zoom;
        // How many zoom levels up the map may look for a tile to stand in for a missing one; 0
        // allows none.
        int depth;
        int expectedFrom;  // -1: the route draws nothing at Paris
    };
    // Paris is in column 8, row 5 at zoom 4, and the route has column 9 there, its eastern
    // neighbour. From zoom 6 a depth of 3 tries 5, 4 and 3 and finds column 4, row 2 at zoom 3. A
    // depth of 2 stops at 4 with nothing.
    const Case cases[] = {
        {3, 0, 3},  // its own tile
        {6, 3, 3},  // missing at 6: zoom 4 has only a tile east of Paris, zoom 3 covers it
        {6, 2, -1},  // zoom 4 is within reach but has no tile there; 3 is beyond
        {5, 0, -1},
    };
    for (const auto& k : cases) {
        map->missingTilesDepth = k.depth;
        map->setZoom(k.zoom);
        draw(map);
        // One list per source: 0 is the basemap, 1 the route.
        ASSERT_EQ(map->drawnTiles().size(), 2u);
        EXPECT_FALSE(map->drawnTiles()[0].empty()) << "the basemap draws at zoom " << k.zoom;
        const gfx::Point paris = map->coordinateToPixel(kTileParis);
        int from = -1;
        // Looks for the tile that covers Paris and takes the zoom its image came from, since other
        // tiles in the view may have been filled from another level.
        for (const auto& t : map->drawnTiles()[1])
            if (t.rect.contains(paris)) from = t.fromZoom;
        EXPECT_EQ(from, k.expectedFrom) << "zoom " << k.zoom << " depth " << k.depth;
        // A tile that a file does not have is normal and must not be reported as an error.
        EXPECT_TRUE(map->tileErrors().empty());
    }
}

TEST_F(TileMapViewTest, BrokenSourcesAreErrorsAndTheOthersStillDraw) {
    auto world = worldBasemap();
    ASSERT_TRUE(world);
    const auto empty = home.root() / "empty.mbtiles", notSqlite = home.root() / "text.mbtiles";
    // SQLite takes a file of no bytes for an empty database, so opening it with SQLite would not
    // by itself turn it away.
    ASSERT_TRUE(core::writeAtomically(empty, std::string()));
    // One digit away from the real "SQLite format 3" header, and long enough that the header
    // decides and not the length.
    ASSERT_TRUE(core::writeAtomically(notSqlite, std::string("SQLite format 2\n") + std::string(2000, '\1')));
    EXPECT_FALSE(MBTilesSource::open(empty));
    EXPECT_FALSE(MBTilesSource::open(notSqlite));

    // A source whose tile around Paris is not an image.
    auto broken = routeSource({{2, 2, 1, {'n', 'o', 't', ' ', 'p', 'n', 'g'}}}, {{"minzoom", "2"}, {"maxzoom", "2"}});
    auto map = makeMap(world);
    map->addTileSource(nullptr);  // what a failed open leaves: ignored
    map->addTileSource(broken);
    map->setCenterCoordinate(kTileParis, false);
    map->setZoom(2);
    draw(map);
    // The file has one tile and that one cannot be decoded, so there is one error; the other
    // places in view have no tile and add none.
    ASSERT_EQ(map->tileErrors().size(), 1u);
    EXPECT_EQ(map->tileErrors()[0].code, kMapErrorTileSource);
    EXPECT_FALSE(map->drawnTiles()[0].empty());
    // Index 1 is the broken source, which shows that the null one took no place in the list.
    EXPECT_TRUE(map->drawnTiles()[1].empty());

    // A map without any source draws the sea and nothing else.
    auto bare = makeMap(nullptr);
    draw(bare);
    EXPECT_TRUE(bare->drawnTiles().empty());
}

TEST_F(TileMapViewTest, AHostileRouteFileDrawsAsNothingBesideTheBasemap) {
    auto world = worldBasemap();
    ASSERT_TRUE(world);
    // Huge tiles (bytes and pixels) around Paris at zoom 2 and 3 in one file,
    // an endless "tiles" view in the other.
    std::vector<uint8_t> bulky(MBTilesSource::kMaxTileBytes + 1, 7);
    auto wide = gfx::Image::fromColor({1, 0, 0, 1}, 1100, 1000).pngData();  // 1.1 Mpixels
    ASSERT_TRUE(wide);
    // The zoom 2 tile is one byte over the byte limit and the zoom 3 tile is too large in pixels,
    // so the loop below meets both.
    auto huge = routeSource({{2, 2, 1, bulky}, {3, 4, 2, *wide}}, {{"minzoom", "2"}, {"maxzoom", "3"}});
    const auto endlessPath = home.root() / "endless.mbtiles";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(endlessPath.c_str(), &db), SQLITE_OK);
        // The view has the columns of a tiles table, but its counter starts at 1 and grows while
        // the filter wants n < 0. A query on it finds no row and does not end, so the source has
        // to stop it by itself.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE metadata (name TEXT, value TEXT);"
                               "INSERT INTO metadata VALUES ('minzoom', '0'), ('maxzoom', '6');"
                               "CREATE VIEW tiles AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
                               "SELECT n % 7 AS zoom_level, n % 5 AS tile_column, n % 3 AS tile_row, "
                               "x'00' AS tile_data FROM c WHERE n < 0;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Opening succeeds, because the metadata table is an ordinary one; the trouble starts when
    // tiles are read.
    auto endless = MBTilesSource::open(endlessPath);
    ASSERT_TRUE(endless) << endless.error().message;
    auto map = makeMap(world);
    map->addTileSource(huge);
    map->addTileSource(*endless);
    map->setCenterCoordinate(kTileParis, false);
    // Zoom 3 is drawn twice to see that a repeated draw still shows the basemap and still reports
    // the errors.
    for (double zoom : {2.0, 3.0, 3.0}) {
        map->setZoom(zoom);
        draw(map);
        ASSERT_EQ(map->drawnTiles().size(), 3u);
        EXPECT_FALSE(map->drawnTiles()[0].empty()) << "the basemap draws at zoom " << zoom;
        EXPECT_TRUE(map->drawnTiles()[1].empty());
        EXPECT_TRUE(map->drawnTiles()[2].empty());
        EXPECT_FALSE(map->tileErrors().empty());
    }
    // The source remembers that it stopped asking.
    EXPECT_TRUE((*endless)->gaveUp());
}

TEST_F(TileMapViewTest, ZoomIsClampedAndTheCentreKeptInsideTheConstraints) {
    auto map = makeMap(worldBasemap());
    map->setMinZoom(2);
    map->setMaxZoom(12);
    // Pairs of the zoom asked for and the zoom expected. Their order matters for NAN: the 40
    // before it has already left the map at 12, so the row shows that the zoom stays a valid 12,
    // whether NAN is ignored or limited.
    const double zooms[][2] = {{0, 2}, {-5, 2}, {7.5, 7.5}, {40, 12}, {NAN, 12}};
    for (const auto& z : zooms) {
        map->setZoom(z[0]);
        EXPECT_EQ(map->zoom(), z[1]) << z[0];
    }
    map->setMaxZoom(10);
    EXPECT_EQ(map->zoom(), 10) << "a lower limit brings the zoom down";

    map->setConstraints({48.8, 2.2}, {48.95, 2.5});
    // These lie to the north, the south-west, the east and far to the south-west of the allowed
    // box, so each side is pushed against. The 1e-9 allows for rounding when the centre is
    // converted to map points and back.
    const Coordinate asked[] = {{60, 2.3}, {0, 0}, {48.9, 50}, {-80, -170}};
    for (const auto& c : asked) {
        map->setCenterCoordinate(c, false);
        Coordinate centre = map->centerCoordinate();
        EXPECT_GE(centre.latitude, 48.8 - 1e-9);
        EXPECT_LE(centre.latitude, 48.95 + 1e-9);
        EXPECT_GE(centre.longitude, 2.2 - 1e-9);
        EXPECT_LE(centre.longitude, 2.5 + 1e-9);
    }
    map->setCenterCoordinate({48.9, 2.3}, false);
    // At zoom 10 the world is 256 * 1024 points wide, about 728 per degree. The drag of 200 points
    // to the right would carry the centre from longitude 2.3 to about 2.03, past the western limit
    // of 2.2.
    ASSERT_TRUE(ui::sim::pan(map, {100, 100}, {300, 400}));
    EXPECT_GE(map->centerCoordinate().latitude, 48.8 - 1e-9);
    EXPECT_GT(recorder->userMoves, 0);
    EXPECT_LE(map->centerCoordinate().longitude, 2.5 + 1e-9);
}

TEST_F(TileMapViewTest, PinchesZoomAboutThePlaceBetweenTheFingersWithinTheLimits) {
    auto map = makeMap(worldBasemap());
    map->setMaxZoom(15);
    map->setCenterCoordinate({30, 0}, false);
    map->setZoom(2);
    // Four pinches on Paris, off the centre, bring its deepest tiles in: it stays under the fingers.
    const gfx::Point paris = map->coordinateToPixel(kTileParis);
    // Spreading the fingers by a factor of 4 adds log2(4) = 2 zoom levels, so 2 becomes 4, then 6,
    // 8 and 10. The place in the view is worked out once, before the first pinch, so drift would
    // add up over the four and show.
    for (double expected : {4.0, 6.0, 8.0, 10.0}) {
        ASSERT_TRUE(ui::sim::pinch(map, 4.0, 0.3, 6, paris));
        EXPECT_NEAR(map->zoom(), expected, 1e-6);
        const gfx::Point now = map->coordinateToPixel(kTileParis);
        EXPECT_NEAR(now.x, paris.x, 0.5) << expected;
        EXPECT_NEAR(now.y, paris.y, 0.5) << expected;
    }
    EXPECT_GT(recorder->userMoves, 0);
    // The limit holds whatever the fingers do.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ui::sim::pinch(map, 4.0, 0.3, 6, paris));
    // From 10 the pinches reach 12 and 14 and then stop at 15; the fourth changes nothing.
    EXPECT_EQ(map->zoom(), 15);
    // Closing the fingers takes off two levels from 15 at once. Zoom asked for beyond the limit is
    // not saved up, or the result would be above 13.
    ASSERT_TRUE(ui::sim::pinch(map, 0.25, 0.3, 6, paris));
    EXPECT_NEAR(map->zoom(), 13, 1e-6);
}

TEST_F(TileMapViewTest, ZoomToBoundsFitsTheBoxAtTheDeepestZoomThatShowsIt) {
    auto map = makeMap(worldBasemap());
    // Deep enough that the box and not the limit decides the zoom.
    map->setMaxZoom(22);
    struct Box {
        Coordinate sw, ne;
    };
    // The zoom need not be whole. The second box is 40 degrees wide, so filling 320 points takes a
    // world 2880 points wide; with tiles of 256 that is log2(11.25), about zoom 3.49.
    const Box boxes[] = {
        {{48.80, 2.25}, {48.92, 2.42}},
        {{30, -10}, {50, 30}},
        {{-40, 110}, {-10, 155}},
    };
    for (const auto& b : boxes) {
        map->zoomWithBounds(b.sw, b.ne, false);
        // View y grows downwards, so the north-east corner has the smaller y and is checked
        // against the top.
        gfx::Point sw = map->coordinateToPixel(b.sw), ne = map->coordinateToPixel(b.ne);
        EXPECT_GE(sw.x, -1e-6);
        EXPECT_LE(ne.x, 320 + 1e-6);
        EXPECT_GE(ne.y, -1e-6);
        EXPECT_LE(sw.y, 436 + 1e-6);
        // One side fills the view: any deeper and the box would not show.
        EXPECT_TRUE(std::fabs((ne.x - sw.x) - 320) < 1e-6 || std::fabs((sw.y - ne.y) - 436) < 1e-6);
    }
    // A single point goes to the deepest zoom allowed.
    map->setMaxZoom(18);
    // A box without size fits at any scale, so the maximum zoom has to end the search.
    map->zoomWithBounds(kTileParis, kTileParis, false);
    EXPECT_EQ(map->zoom(), 18);

    // Pixels and coordinates convert both ways.
    for (gfx::Point p : {gfx::Point{0, 0}, gfx::Point{160, 218}, gfx::Point{319, 435}}) {
        gfx::Point back = map->coordinateToPixel(map->pixelToCoordinate(p));
        EXPECT_NEAR(back.x, p.x, 1e-6);
        EXPECT_NEAR(back.y, p.y, 1e-6);
    }
}

// Framing keeps the box and the room asked around it inside what the views
// over the map leave of it, centred there, as deep as that allows.
TEST_F(TileMapViewTest, ZoomToFitKeepsTheBoxAndItsPaddingInsideTheVisibleRect) {
    auto map = makeMap(worldBasemap());
    map->setMaxZoom(22);
    struct Case {
        const char* name;
        Coordinate sw, ne;
        // The first is what other views hide of the map, the second is extra room asked for around
        // the box; both are taken off before fitting.
        gfx::EdgeInsets cover, padding;
        double deepest;
    };
    const Case cases[] = {
        {"wide box under a bar", {46.2, 6.15}, {47.38, 8.54}, {64, 0, 0, 0}, {52, 25, 20, 27}, 22},
        {"tall box, buttons at both ends", {46.9, 8.6}, {47.05, 8.62}, {60, 0, 70, 0}, {52, 25, 20, 27}, 22},
        {"small box stops at the deepest zoom", {47.008, 8.434}, {47.009, 8.442}, {60, 0, 0, 0}, {16, 16, 16, 16}, 15},
        {"one point", {47.37, 8.54}, {47.37, 8.54}, {0, 0, 0, 0}, {40, 30, 20, 30}, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->visibleInsets = c.cover;
        map->zoomToFit(c.sw, c.ne, c.padding, c.deepest);
        // For the first case this leaves 320 - 25 - 27 = 268 by 436 - 64 - 52 - 20 = 300 points.
        // The box must be centred there and not in the whole view.
        const gfx::Rect area = map->visibleRect().inset(c.padding);
        const gfx::Point sw = map->coordinateToPixel(c.sw), ne = map->coordinateToPixel(c.ne);
        EXPECT_GE(sw.x, area.minX() - 1e-6);
        EXPECT_LE(ne.x, area.maxX() + 1e-6);
        EXPECT_GE(ne.y, area.minY() - 1e-6);
        EXPECT_LE(sw.y, area.maxY() + 1e-6);
        EXPECT_NEAR((sw.x + ne.x) / 2, area.midX(), 1e-6);
        EXPECT_NEAR((sw.y + ne.y) / 2, area.midY(), 1e-6);
        // Either one side touches the area or the depth limit stopped the zoom. The small box is
        // 0.008 degrees wide, about 186 points at zoom 15, so it cannot fill the 288 available and
        // ends at the limit.
        const bool fills = std::fabs((ne.x - sw.x) - area.width()) < 1e-6 || std::fabs((sw.y - ne.y) - area.height()) < 1e-6;
        EXPECT_TRUE(fills || map->zoom() == c.deepest) << "zoom " << map->zoom();
        EXPECT_LE(map->zoom(), c.deepest);
    }
    // Padding larger than the map changes nothing.
    const double zoom = map->zoom();
    // The padding of 300 + 300 is more than the 436 points of height, so there is no area to fit
    // into.
    map->zoomToFit({46, 6}, {47, 8}, {300, 0, 300, 0}, 22);
    EXPECT_EQ(map->zoom(), zoom);
}

// A marker's callout that would run off the map, or under what covers its
// top, moves the map until it lies whole inside the visible rect; the
// arrow still points at the marker.
TEST_F(TileMapViewTest, AnOpenedCalloutMovesTheMapUntilItIsWholeInView) {
    struct Case {
        const char* name;
        gfx::Point at;  // where the marker's point is before the tap
    };
    // The callout is 227 wide and stands on the marker. For the first case the marker spans x 11
    // to 31 with its top at 74, so the callout would start at 21 - 113.5 = -92.5 and reach far
    // above the top edge.
    const Case cases[] = {
        {"top left", {20, 110}},   {"top right", {300, 110}},   {"upper middle", {160, 150}},
        {"bottom left", {15, 420}}, {"bottom right", {305, 420}}, {"middle right", {310, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto map = makeMap(worldBasemap());
        map->visibleInsets = {64, 0, 0, 0};
        map->setZoom(12);
        map->setCenterCoordinate(kTileParis, false);
        // Converts a view point to a place, so zoom and centre must be set before this; changing
        // either afterwards would move the pin away from c.at.
        auto pin = TileAnnotation::create(map->pixelToCoordinate(c.at), "pin");
        pin->annotationType = "point";
        map->addAnnotation(pin);
        // The layer is made during layout, so without this there would be no marker to tap.
        map->layoutIfNeeded();
        auto marker = map->layerForAnnotation(pin);
        ASSERT_TRUE(marker);
        ASSERT_TRUE(ui::sim::tap(map, marker->frame().center()));
        ASSERT_TRUE(map->calloutView());
        // Settles the frames after the tap has moved the map; they are read only after this.
        map->layoutIfNeeded();
        const gfx::Rect callout = map->calloutView()->frame();
        const gfx::Rect visible = map->visibleRect();
        // Equal to its own intersection means that no part of it sticks out.
        EXPECT_EQ(callout.intersection(visible), callout) << "callout at " << callout.x() << "," << callout.y();
        EXPECT_NEAR(callout.midX(), marker->frame().midX(), 1e-6);
        // The callout's lower edge, where its arrow ends, meets the top of the marker at its new
        // place.
        EXPECT_NEAR(callout.maxY(), marker->frame().minY(), 1e-6);
        EXPECT_EQ(marker->frame().intersection(map->bounds()), marker->frame()) << "the marker stays in sight";
    }
}

TEST_F(TileMapViewTest, RetinaAdjustedTilesCoverHalfAsManyPoints) {
    core::Device::setScreenScale(2);
    auto map = makeMap(worldBasemap());
    map->setCenterCoordinate(kTileParis, false);
    map->setZoom(3);
    draw(map);
    ASSERT_FALSE(map->drawnTiles()[0].empty());
    EXPECT_EQ(map->drawnTiles()[0][0].zoom, 3);
    EXPECT_EQ(map->drawnTiles()[0][0].rect.size.width, 256);
    // On a screen of scale 2 a 256-pixel tile laid over 128 points has one image pixel per screen
    // pixel. The tiles still come from zoom 3; just their size in points is halved.
    map->setAdjustTilesForRetinaDisplay(true);
    draw(map);
    EXPECT_EQ(map->drawnTiles()[0][0].zoom, 3);
    EXPECT_EQ(map->drawnTiles()[0][0].rect.size.width, 128);
}

TEST_F(TileMapViewTest, MarkersLinesAndTheCallout) {
    auto map = makeMap(worldBasemap());
    map->setZoom(12);
    map->setCenterCoordinate(kTileParis, false);
    std::vector<Location> line;
    for (int i = 0; i < 20; ++i) line.push_back(Location({48.85 + i * 0.001, 2.33 + i * 0.002}, 5, core::Date()));
    auto route = TileAnnotation::create(line[0].coordinate, "route");
    route->annotationType = "line";
    route->userInfo = line;
    // The annotation's own coordinate is just the first point of the line; the box gives its full
    // extent.
    route->setBoundingBoxFromLocations(line);
    auto louvre = TileAnnotation::create({48.8606, 2.3376}, "Louvre");
    louvre->annotationType = "point";
    auto far = TileAnnotation::create({-33.86, 151.21}, "Sydney");
    far->annotationType = "point";
    map->addAnnotations({route, louvre, far});
    map->layoutIfNeeded();
    // Sydney is kept as an annotation but gets no layer while it is out of view.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"layer route", "layer Louvre"}))
        << "layers are asked for annotations in sight only";

    auto marker = std::dynamic_pointer_cast<MarkerLayer>(map->layerForAnnotation(louvre));
    ASSERT_TRUE(marker);
    gfx::Point p = map->coordinateToPixel(louvre->coordinate());
    // The frame starts 9 points left of and 36 above the annotation's place, as the anchor and
    // image size ask.
    EXPECT_NEAR(marker->frame().origin.x, p.x - 0.45 * 20, 1e-6);
    EXPECT_NEAR(marker->frame().origin.y, p.y - 0.9 * 40, 1e-6);
    EXPECT_EQ(marker->superlayer(), map->layer());
    auto shape = std::dynamic_pointer_cast<LineShape>(map->layerForAnnotation(route));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->parts().size(), 1u);
    EXPECT_EQ(shape->parts()[0].size(), 20u);
    EXPECT_EQ(map->layer()->sublayers().front(), shape) << "in the order of their annotations";

    // A tap on the marker shows the callout the delegate filled, its arrow on the marker.
    recorder->events.clear();
    // Taps the middle of the image, which is not the annotation's own point because of the uneven
    // anchor.
    ASSERT_TRUE(ui::sim::tap(map, gfx::Point{marker->frame().midX(), marker->frame().midY()}));
    EXPECT_EQ(map->selectedAnnotation(), louvre);
    ASSERT_TRUE(map->calloutView());
    EXPECT_EQ(map->calloutView()->contentView(), recorder->content);
    gfx::Rect callout = map->calloutView()->frame();
    EXPECT_NEAR(callout.midX(), marker->frame().midX(), 1e-6);
    EXPECT_NEAR(callout.maxY(), marker->frame().minY(), 1e-6);
    EXPECT_EQ(callout.size, (gfx::Size{227, 230 + CalloutView::kArrowHeight}));
    // In the callout's own coordinates: half of 227 across, and at the very bottom of the arrow.
    EXPECT_EQ(map->calloutView()->backgroundView()->arrowPoint(), (gfx::Point{113.5, 230 + CalloutView::kArrowHeight}));
    // Moving the map moves the callout with its marker.
    map->setCenterCoordinate({48.855, 2.34}, false);
    // The marker and callout take their new places in layout, so both frames are read after it.
    map->layoutIfNeeded();
    EXPECT_NEAR(map->calloutView()->frame().maxY(), marker->frame().minY(), 1e-6);

    // A tap on the bare map hides it; deselecting again tells nobody.
    ASSERT_TRUE(ui::sim::tap(map, gfx::Point{10, 420}));
    EXPECT_EQ(map->selectedAnnotation(), nullptr);
    EXPECT_EQ(map->calloutView(), nullptr);
    map->deselectAnnotation(louvre, true);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"show Louvre", "hide Louvre"}));

    // Removing everything keeps the user's location.
    LocationSource::shared()->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    LocationSource::shared()->pushLocation({48.857, 2.35}, 10);
    map->setShowsUserLocation(true);
    // Runs the run loop until the fix has reached the user's annotation; the checks below need it
    // to have a place on the map.
    ASSERT_TRUE(rltest::runUntil([&] { return map->userLocation()->location().has_value(); }));
    // Opens a callout again, so that removing the annotations has one to close.
    map->selectAnnotation(louvre, false);
    map->removeAllAnnotations();
    // The user's location is itself in the list of annotations and is the one that stays.
    EXPECT_EQ(map->annotations(), std::vector<AnnotationPtr>{map->userLocation()});
    EXPECT_EQ(map->calloutView(), nullptr);
    EXPECT_EQ(marker->superlayer(), nullptr);
    // Gives the map the chance to make the layer for the user's location, which the recorder
    // declines to supply.
    map->layoutIfNeeded();
    auto dot = std::dynamic_pointer_cast<MarkerLayer>(map->layerForAnnotation(map->userLocation()));
    ASSERT_TRUE(dot) << "the map's own dot where the delegate gives none";
    EXPECT_EQ(dot->image(), userLocationDotImage());
}

TEST_F(TileMapViewTest, TrackingModeListenersHearEachChangeOnce) {
    auto map = makeMap(worldBasemap());
    map->setZoom(10);
    std::vector<UserTrackingMode> heard;
    auto token = map->addUserTrackingModeListener([&](UserTrackingMode m) { heard.push_back(m); });
    // Has to come first, or the request to follow with heading would be turned into plain
    // following.
    map->setHeadingAvailable(true);
    map->setUserTrackingMode(UserTrackingMode::Follow);
    map->setUserTrackingMode(UserTrackingMode::Follow);
    map->setUserTrackingMode(UserTrackingMode::FollowWithHeading);
    map->setUserTrackingMode(UserTrackingMode::None);
    map->setUserTrackingMode(UserTrackingMode::None);
    // Five calls but three changes: repeating Follow and None is not reported.
    EXPECT_EQ(heard, (std::vector<UserTrackingMode>{UserTrackingMode::Follow, UserTrackingMode::FollowWithHeading,
                                                    UserTrackingMode::None}));

    // Without a compass, following with heading is plain following.
    heard.clear();
    map->setHeadingAvailable(false);
    map->setUserTrackingMode(UserTrackingMode::FollowWithHeading);
    map->setUserTrackingMode(UserTrackingMode::Follow);
    // The first call falls back to Follow and is heard as that; the second asks for the mode
    // already set and is silent.
    EXPECT_EQ(heard, std::vector<UserTrackingMode>{UserTrackingMode::Follow});
    EXPECT_TRUE(map->showsUserLocation()) << "following switches the location on";

    // Following centres the map on each fix; a drag by the user stops it, and the listeners hear that.
    auto source = LocationSource::shared();
    source->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    int locationChanges = 0;
    map->userLocation()->addLocationListener([&] { ++locationChanges; });
    source->pushLocation({35.68, 139.76}, 10);
    // The fix arrives within pushLocation itself, so no run loop is needed before these checks.
    EXPECT_EQ(locationChanges, 1);
    EXPECT_NEAR(map->centerCoordinate().latitude, 35.68, 1e-6);
    EXPECT_NEAR(map->centerCoordinate().longitude, 139.76, 1e-6);
    heard.clear();
    ASSERT_TRUE(ui::sim::pan(map, {100, 100}, {200, 200}));
    EXPECT_EQ(heard, std::vector<UserTrackingMode>{UserTrackingMode::None});
    // Taken after the drag, so an exact match later shows that the next fix did not move the map
    // at all.
    const Coordinate dragged = map->centerCoordinate();
    source->pushLocation({35.70, 139.80}, 10);
    EXPECT_EQ(map->centerCoordinate(), dragged) << "no longer following";

    // A removed listener hears nothing more.
    map->removeUserTrackingModeListener(token);
    map->setUserTrackingMode(UserTrackingMode::Follow);
    // The one entry is the None from the drag; the change to Follow was not added.
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
