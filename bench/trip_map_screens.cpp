// The map screens' two loops over many points, each beside the bare work it
// stands on:
// - the places map reading an answer of 10,000 places and grouping them on a
//   clustering map, against parsing the same answer's JSON alone;
// - one playback step (the look-ahead of at most 200 points, the region
//   check and the region that shows them, the movement's start) on the big
//   trip of 52,000 points, from a map a kilometre wide as after an arrival,
//   against converting those 200 points to view points.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraCustomAnnotationMap.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/mapscreen/OstraMapShowViewController.h"
#include "app/model/OstraWaypoint.h"
#include "bench/TripBench.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/ClusteringMapView.h"

namespace {

// 10,000 places over Europe and East Asia, one in three with a photo.
const std::string& placesAnswer() {
    static const std::string text = [] {
        Json items = Json::array();
        for (int i = 0; i < 10000; ++i) {
            const bool asia = i % 2;
            const double lat = (asia ? 25.0 : 40.0) + (i % 97) * 0.13, lng = (asia ? 100.0 : -5.0) + (i % 89) * 0.29;
            Json photo = i % 3 ? Json() : Json("http://photos.example.com/s/" + std::to_string(i) + ".jpg");
            items.push_back(Json::array({100000 + i, 500 + i / 40, photo, "Place " + std::to_string(i),
                                         Json::array({lng, lat, lng - 0.005, lat + 0.002})}));
        }
        return Json{{"items", items}}.dump();
    }();
    return text;
}

void BM_PlacesAnswerParsedAndClustered(benchmark::State& state) {
    core::RunLoop::main().useVirtualClock(1400000000);
    auto map = geo::ClusteringMapView::create({0, 0, 320, 504});
    (void)map->setRegion({{35, 60}, {40, 120}}, false);
    size_t shown = 0;
    for (auto _ : state) {
        auto answer = core::parseJson(placesAnswer());
        auto pins = OstraMapShowViewController::annotationsWithPlaces(*answer);
        map->removeAnnotations(map->annotations());
        map->addAnnotations(std::vector<geo::AnnotationPtr>(pins.begin(), pins.end()));
        shown = map->displayedAnnotations().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["places"] = double(map->annotations().size());
    state.counters["shown"] = double(shown);
}
BENCHMARK(BM_PlacesAnswerParsedAndClustered)->Unit(benchmark::kMillisecond);

void BM_PlacesAnswerBareParse(benchmark::State& state) {
    for (auto _ : state) {
        auto answer = core::parseJson(placesAnswer());
        benchmark::DoNotOptimize(answer->size());
    }
}
BENCHMARK(BM_PlacesAnswerBareParse)->Unit(benchmark::kMillisecond);

// A trip map of the big trip with its avatar; stops at track points in the
// middle third of the trip, where a step looks the full 200 points ahead.
struct PlaybackStage {
    std::shared_ptr<OstraCustomAnnotationMap> view = OstraCustomAnnotationMap::create({0, 0, 320, 504});
    std::shared_ptr<OstraAvatarAnnotation> avatar = std::make_shared<OstraAvatarAnnotation>();
    std::vector<size_t> stops;
    PlaybackStage() {
        view->showUserLocationOnMap = false;
        view->setWaypoints(rlbench::bigTrip()->points);
        view->setAvatarAnnotation(avatar);
        const auto& points = view->waypoints();
        for (size_t i = points.size() / 3; i < 2 * points.size() / 3 && stops.size() < 256; i += 61)
            if (points[i]->isTrackpoint() && points[i + 1]->isTrackpoint()) stops.push_back(i);
    }
};

void BM_PlaybackStepOnTheBigTrip(benchmark::State& state) {
    PlaybackStage stage;
    const auto& points = stage.view->waypoints();
    size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t at = stage.stops[n++ % stage.stops.size()];
        stage.view->completeAvatarCurrentMovement();
        core::RunLoop::main().advance(60);  // the cut-short movements' completions, which do nothing
        stage.view->showAvatarAtWaypoint(points[at]);
        stage.view->pantoAvatar();  // as after an arrival: a kilometre around the avatar
        core::RunLoop::main().advance(1);
        stage.view->playing = true;
        state.ResumeTiming();
        stage.view->moveAvatarTo(points[at + 1]);
    }
    state.counters["points"] = double(points.size());
}
BENCHMARK(BM_PlaybackStepOnTheBigTrip)->Unit(benchmark::kMicrosecond);

void BM_PlaybackBaseline_LookAheadToViewPoints(benchmark::State& state) {
    PlaybackStage stage;
    const auto& points = stage.view->waypoints();
    const auto& map = stage.view->map();
    size_t n = 0;
    for (auto _ : state) {
        const size_t at = stage.stops[n++ % stage.stops.size()];
        double sum = 0;
        for (size_t i = at; i <= at + 200 && i < points.size(); ++i)
            sum += map->convertCoordinateToPoint(points[i]->properCoordinate(), stage.view).x;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlaybackBaseline_LookAheadToViewPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
