// The trip map of the big resumed trip (2,000 waypoints, 50,000 track
// points): handing the points to the map (setWaypoints: sort, filter, end
// point, then renderMap: pins, route line) against the bare work it stands
// on, removing and adding the same pins and one line of the same points on
// a plain map view.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/map/OstraCustomAnnotationMap.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "bench/TripBench.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/MapView.h"

namespace {

using rlbench::bigTrip;

void BM_TripMapSetWaypoints(benchmark::State& state) {
    auto trip = bigTrip();
    auto view = OstraCustomAnnotationMap::create({0, 0, 320, 200});
    std::shared_ptr<const OstraCustomAnnotationMap::WaypointList> list;
    for (auto _ : state) {
        // A new list each time (the very same list would be skipped), made
        // and dropped outside the measured time, as the caller owns it.
        state.PauseTiming();
        list.reset();
        list = std::make_shared<const OstraCustomAnnotationMap::WaypointList>(trip->points);
        state.ResumeTiming();
        view->setWaypoints(list);
        benchmark::DoNotOptimize(view->polyLine()->pointCount());
    }
    state.counters["points"] = double(view->waypoints().size());
    state.counters["pins"] = double(view->map()->annotations().size());
}
BENCHMARK(BM_TripMapSetWaypoints)->Unit(benchmark::kMillisecond);

void BM_BareMapViewPinsAndLine(benchmark::State& state) {
    auto trip = bigTrip();
    std::vector<geo::AnnotationPtr> pins;
    std::vector<geo::Coordinate> route;
    for (const auto& w : trip->points) {
        route.push_back(w->coordinate());
        if (!w->isTrackpoint()) pins.push_back(std::make_shared<geo::PointAnnotation>(w->coordinate()));
    }
    auto map = geo::MapView::create({0, 0, 320, 200});
    for (auto _ : state) {
        map->removeAnnotations(map->annotations());
        map->removeOverlays(map->overlays());
        map->addAnnotations(pins);
        auto line = geo::Polyline::polylineWithCoordinates(route);
        map->addOverlay(line);
        benchmark::DoNotOptimize(line->pointCount());
    }
    state.counters["points"] = double(route.size());
    state.counters["pins"] = double(pins.size());
}
BENCHMARK(BM_BareMapViewPinsAndLine)->Unit(benchmark::kMillisecond);

}  // namespace
