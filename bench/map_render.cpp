// Map drawing, each beside the bare work it stands on:
// - one frame of a 390 x 844 map view (device scale 2) with 2,000 pins and
//   a 50,000-point route, against a bare Cairo stroke of the same points
//   and 2,000 blits of the same pin (no culling, no thinning);
// - the drawn path of that route (culled and thinned to half a pixel of
//   every point), against projecting its points into view points;
// - grouping 10,000 annotations on the clustering map, against bucketing
//   the same map points into the same grid;
// - one tile read from an MBTiles file (bytes, and decoded), against a bare
//   SQLite select of the same blob;
// - the world basemap of a 390 x 844 view at city zoom over a coast and a
//   border (its outline cells and city names), against the same view drawn
//   from its zoom-6 tiles enlarged;
// - the world basemap generator on one core, against parsing its source
//   file.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "bench/RatioRows.h"
#include "platform/geo/ClusteringMapView.h"
#include "platform/geo/MapView.h"
#include "platform/geo/TileDrawing.h"
#include "platform/ui/Renderer.h"

using namespace geo;

namespace {

constexpr Coordinate kCentre{48.8566, 2.3522};
const CoordinateRegion kRegion{kCentre, {0.2, 0.2}};

ui::ImagePtr pinImage() {
    static ui::ImagePtr image = std::make_shared<const gfx::Image>(gfx::Image::fromColor({0.8, 0.1, 0.1, 1}, 36, 60));
    image->rgba();
    return image;
}

// Pins over twice the region (about a quarter of them in sight) and a
// wandering route inside it.
std::vector<Coordinate> pinCoordinates() {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> d(-0.2, 0.2);
    std::vector<Coordinate> out;
    for (int i = 0; i < 2000; ++i) out.push_back({kCentre.latitude + d(random), kCentre.longitude + d(random)});
    return out;
}

// A GPS track: a fix a second at walking to cycling pace, turning a little
// each second, kept inside the map's middle (about 20 km across), so that
// all 50,000 points are in sight.
std::vector<Coordinate> routeCoordinates() {
    std::mt19937 random(5);
    std::normal_distribution<double> turn(0, 0.05);
    std::uniform_real_distribution<double> speed(1.0, 6.0);
    std::vector<Coordinate> out;
    Coordinate c = kCentre;
    double heading = 0.3;
    const double metresPerDegree = 111319.5, cosLat = std::cos(kCentre.latitude * M_PI / 180);
    while (out.size() < 50000) {
        heading += turn(random);
        double metres = speed(random);
        Coordinate next{c.latitude + std::cos(heading) * metres / metresPerDegree,
                        c.longitude + std::sin(heading) * metres / (metresPerDegree * cosLat)};
        if (std::fabs(next.latitude - kCentre.latitude) > 0.08 ||
            std::fabs(next.longitude - kCentre.longitude) > 0.08) {
            heading += M_PI / 2;  // turn back at the edge of the area
            continue;
        }
        c = next;
        out.push_back(c);
    }
    return out;
}

struct PinDelegate : MapViewDelegate {
    std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView& map, const AnnotationPtr& a) override {
        auto view = map.dequeueReusableAnnotationView("pin");
        if (!view) view = AnnotationView::create(a, "pin");
        view->setImage(pinImage());
        view->setCenterOffset({0, -15});
        return view;
    }
    std::shared_ptr<OverlayView> mapViewViewForOverlay(MapView&, const OverlayPtr& o) override {
        auto view = PolylineView::create(std::dynamic_pointer_cast<Polyline>(o));
        view->strokeColor = gfx::Color::fromBytes(74, 189, 204);
        view->lineWidth = 6;
        return view;
    }
};

void BM_MapViewFrame(benchmark::State& state) {
    auto map = MapView::create({0, 0, 390, 844});
    auto delegate = std::make_shared<PinDelegate>();
    map->delegate = delegate;
    map->setRegion(kRegion, false).ignore();  // valid, fixed regions
    std::vector<AnnotationPtr> pins;
    for (const auto& c : pinCoordinates()) pins.push_back(std::make_shared<PointAnnotation>(c));
    map->addAnnotations(pins);
    map->addOverlay(Polyline::polylineWithCoordinates(routeCoordinates()));
    gfx::Canvas canvas({390, 844}, 2.0, true);
    bool east = false;
    for (auto _ : state) {
        // A small pan each frame, so pins are placed again as in a drag (a valid region).
        map->setCenterCoordinate({kCentre.latitude, kCentre.longitude + (east ? 0.001 : 0)}, false).ignore();
        east = !east;
        map->layoutIfNeeded();
        ui::renderInContext(map, canvas);
    }
    state.counters["pin views"] = static_cast<double>(map->subviews().size() - 1);
}
BENCHMARK(BM_MapViewFrame)->Unit(benchmark::kMillisecond);

void BM_BareCairoStrokeAndBlits(benchmark::State& state) {
    // The same points and pins in view pixels, as the map would put them.
    auto map = MapView::create({0, 0, 390, 844});
    map->setRegion(kRegion, false).ignore();  // valid, fixed regions
    const MapProjection projection = map->projection();
    std::vector<gfx::Point> route, pins;
    for (const auto& c : routeCoordinates()) route.push_back(projection.pointForMapPoint(MapPointForCoordinate(c)));
    for (const auto& c : pinCoordinates()) pins.push_back(projection.pointForMapPoint(MapPointForCoordinate(c)));
    const gfx::Image& pin = *pinImage();
    cairo_surface_t* pinSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pin.pixelWidth(), pin.pixelHeight());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 780, 1688);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 0.95, 0.94, 0.91);
        cairo_paint(cr);
        cairo_set_line_width(cr, 6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgb(cr, 0.29, 0.74, 0.8);
        cairo_move_to(cr, route[0].x, route[0].y);
        for (const auto& p : route) cairo_line_to(cr, p.x, p.y);
        cairo_stroke(cr);
        for (const auto& p : pins) {
            cairo_save(cr);
            cairo_translate(cr, p.x - 9, p.y - 30);
            cairo_scale(cr, 0.5, 0.5);
            cairo_set_source_surface(cr, pinSurface, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(pinSurface);
}
BENCHMARK(BM_BareCairoStrokeAndBlits)->Unit(benchmark::kMillisecond);

void BM_LinePathOfLongRoute(benchmark::State& state) {
    auto map = MapView::create({0, 0, 390, 844});
    map->setRegion(kRegion, false).ignore();  // valid, fixed regions
    const MapProjection projection = map->projection();
    std::vector<MapPoint> route;
    for (const auto& c : routeCoordinates()) route.push_back(MapPointForCoordinate(c));
    const gfx::Rect view(0, 0, 390, 844);
    rlbench::Sides sides;
    size_t vertices = 0;
    std::vector<gfx::Point> projected(route.size());
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        gfx::Path path = projectedLinePath(route, projection, 0, view, 6, 0.25);
        const double work = rlbench::secondsSince(start);
        vertices = path.elements().size();
        start = rlbench::Clock::now();
        for (size_t i = 0; i < route.size(); ++i) projected[i] = projection.pointForMapPoint(route[i]);
        benchmark::DoNotOptimize(projected.data());
        sides.baseline += rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["drawn vertices"] = double(vertices);
}
BENCHMARK(BM_LinePathOfLongRoute)->Apply(rlbench::ratioRow);

std::vector<Coordinate> clusterCoordinates() {
    std::mt19937 random(9);
    std::uniform_real_distribution<double> lat(20, 55), lon(70, 135);
    std::vector<Coordinate> out;
    for (int i = 0; i < 10000; ++i) out.push_back({lat(random), lon(random)});
    return out;
}

void BM_ClusterTenThousand(benchmark::State& state) {
    auto map = ClusteringMapView::create({0, 0, 390, 844});
    std::vector<AnnotationPtr> all;
    for (const auto& c : clusterCoordinates()) all.push_back(std::make_shared<PointAnnotation>(c));
    map->setRegion({{38, 103}, {30, 60}}, false).ignore();  // valid, fixed regions
    map->addAnnotations(all);
    bool wide = false;
    for (auto _ : state) {
        // Each zoom groups everything again.
        map->setRegion({{38, 103}, {wide ? 30.0 : 20.0, wide ? 60.0 : 40.0}}, false).ignore();  // valid, fixed regions
        wide = !wide;
        benchmark::DoNotOptimize(map->displayedAnnotations().size());
    }
}
BENCHMARK(BM_ClusterTenThousand)->Unit(benchmark::kMillisecond);

void BM_BareGridBucketing(benchmark::State& state) {
    std::vector<MapPoint> points;
    for (const auto& c : clusterCoordinates()) points.push_back(MapPointForCoordinate(c));
    const double cell = 60 * (kMapWorldSize / 360.0 * 60 / 390);  // the same cell at the wide zoom
    for (auto _ : state) {
        std::unordered_map<uint64_t, std::vector<size_t>> cells;
        for (size_t i = 0; i < points.size(); ++i) {
            auto cx = static_cast<int64_t>(std::floor(points[i].x / cell));
            auto cy = static_cast<int64_t>(std::floor(points[i].y / cell));
            cells[(static_cast<uint64_t>(cx) << 32) ^ static_cast<uint64_t>(cy)].push_back(i);
        }
        benchmark::DoNotOptimize(cells.size());
    }
}
BENCHMARK(BM_BareGridBucketing)->Unit(benchmark::kMillisecond);

// Coastal tiles of zoom 6 (distinct images), read in turn.
const std::pair<int, int> kTiles[] = {{32, 22}, {33, 22}, {52, 24}, {53, 24}, {47, 26}, {18, 25}};

void BM_TileRead(benchmark::State& state) {
    auto source = worldBasemap();
    if (!source) return state.SkipWithError("the generated world_map.mbtiles was not found");
    size_t i = 0;
    for (auto _ : state) {
        auto [x, y] = kTiles[i++ % std::size(kTiles)];
        benchmark::DoNotOptimize(source->tileData(6, x, y));
    }
}
BENCHMARK(BM_TileRead);

void BM_TileReadDecoded(benchmark::State& state) {
    auto source = worldBasemap();
    if (!source) return state.SkipWithError("the generated world_map.mbtiles was not found");
    source->setCacheLimit(1);  // every read misses the cache
    size_t i = 0;
    for (auto _ : state) {
        auto [x, y] = kTiles[i++ % std::size(kTiles)];
        benchmark::DoNotOptimize(source->tileImage(6, x, y));
    }
    source->setCacheLimit(96);
}
BENCHMARK(BM_TileReadDecoded);

void BM_BareSqliteSelect(benchmark::State& state) {
    auto source = worldBasemap();
    if (!source) return state.SkipWithError("the generated world_map.mbtiles was not found");
    sqlite3* db = nullptr;
    sqlite3_open_v2(source->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?", -1,
                       &s, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        auto [x, y] = kTiles[i++ % std::size(kTiles)];
        sqlite3_bind_int(s, 1, 6);
        sqlite3_bind_int(s, 2, x);
        sqlite3_bind_int(s, 3, 63 - y);
        if (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_bytes(s, 0));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteSelect);

// Hong Kong at zoom 11: coasts, islands, the border and a city name.
MapProjection cityZoomProjection() {
    auto map = MapView::create({0, 0, 390, 844});
    const double perPoint = kMapWorldSize / (256.0 * 2048);
    const MapPoint p = MapPointForCoordinate({22.4, 114.15});
    map->setVisibleMapRect(MapRectMake(p.x - 195 * perPoint, p.y - 422 * perPoint, 390 * perPoint, 844 * perPoint),
                           false);
    return map->projection();
}

void BM_BasemapAtCityZoom(benchmark::State& state) {
    if (!worldBasemapOutlines()) return state.SkipWithError("the generated world_map.mbtiles has no outlines");
    const MapProjection projection = cityZoomProjection();
    gfx::Canvas canvas({390, 844}, 2.0, true);
    for (auto _ : state) drawWorldBasemap(canvas, projection, BasemapStyle::Standard);
}
BENCHMARK(BM_BasemapAtCityZoom)->Unit(benchmark::kMillisecond);

void BM_EnlargedTilesAtCityZoom(benchmark::State& state) {
    auto source = worldBasemap();
    if (!source) return state.SkipWithError("the generated world_map.mbtiles was not found");
    const MapProjection projection = cityZoomProjection();
    gfx::Canvas canvas({390, 844}, 2.0, true);
    for (auto _ : state) {
        canvas.fillRect({0, 0, 390, 844}, basemapSeaColor());
        drawTiles(canvas, *source, projection, {6, 6});
    }
}
BENCHMARK(BM_EnlargedTilesAtCityZoom)->Unit(benchmark::kMillisecond);

void BM_WorldMapGenerator(benchmark::State& state) {
    const std::string out = std::string(RL_BENCH_OUTPUT_DIR) + "/world_map_bench.mbtiles";
    // One core, as the slowest builder has.
    const std::string command =
        "taskset -c 0 " + std::string(RL_GEN_WORLD_MAP) + " " + RL_WORLD_ATLAS_DIR + " " + RL_TIMEZONE_DB + " " + out +
        " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) return state.SkipWithError("gen_world_map failed");
    }
    std::remove(out.c_str());
}
BENCHMARK(BM_WorldMapGenerator)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_WorldAtlasParse(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream in(std::string(RL_WORLD_ATLAS_DIR) + "/countries-10m.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        benchmark::DoNotOptimize(nlohmann::json::parse(text.str()).size());
    }
}
BENCHMARK(BM_WorldAtlasParse)->Unit(benchmark::kMillisecond);

}  // namespace
