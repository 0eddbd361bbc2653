// The place search, each row beside its baseline from the same iterations
// (`ratio` = work / baseline): a page of 1,000 places read into the screen's
// result against parsing the same text as JSON alone; 1,000 of the trip's
// own places put in order around the centre against a plain sort by
// distance; every row of 1,000 results laid out against a bare table.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/model/OstraPOI.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "bench/FixedRows.h"
#include "bench/ItineraryWindow.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/geo/Location.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"

namespace {

constexpr int kPoiCount = 1000;
const geo::Coordinate kPoiCentre{47.3769, 8.5417};

Json poiItem(int i) {
    return {{"id", i + 1},
            {"name", "Point " + std::to_string(i)},
            {"type", 5},
            {"category", 11},
            {"address", "Bahnhofstrasse " + std::to_string(i)},
            {"location", {{"lat", 47.30 + (i % 97) * 0.002}, {"lng", 8.45 + (i % 89) * 0.002}}}};
}

const std::string& poiPageText() {
    static const std::string text = [] {
        Json items = Json::array();
        for (int i = 0; i < kPoiCount; ++i) items.push_back(poiItem(i));
        return Json{{"items", items}, {"more", true}}.dump();
    }();
    return text;
}

// A shown search screen on a phone window; nothing is fetched (pages are handed to it).
struct PoiSearchStage : rlbench::ItineraryWindow {
    std::shared_ptr<OstraSearchPOIViewController> screen;

    PoiSearchStage() {
        screen = OstraSearchPOIViewController::initWithDefaultView();
        (void)screen->view();
        window->addSubview(screen->view());
        rltest::drain();
    }
    // One page answered as the request stack would hand it over.
    void take(const std::string& text) {
        auto request = OstraJsonRequest::requestWithURL(core::Url::fromString("http://127.0.0.1:1/place/pois/"));
        request->userinfo = Json{{"key", ""}};
        auto response = OstraJsonResponse::responseWithStatusCode(200, core::Data(text.begin(), text.end()));
        response->loadJSON();
        screen->succeedCallback(request, response);
    }
};

void BM_PoiSearch1000ResultsToRows(benchmark::State& state) {
    PoiSearchStage stage;
    const std::string& text = poiPageText();
    rlbench::Sides sides;
    size_t rows = 0;
    for (auto _ : state) {
        // A fresh screen (untimed): the page is its first.
        stage.screen = OstraSearchPOIViewController::initWithDefaultView();
        (void)stage.screen->view();
        auto start = rlbench::Clock::now();
        stage.take(text);
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        rows = stage.screen->result() ? stage.screen->result()->size() : 0;
        start = rlbench::Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare);
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PoiSearch1000ResultsToRows)->Apply(rlbench::ratioRow);

void BM_PoiPrefill1000Points(benchmark::State& state) {
    PoiSearchStage stage;
    std::vector<std::shared_ptr<OstraPOI>> points;
    for (int i = 0; i < kPoiCount; ++i) {
        Json item = poiItem(i);
        if (i % 10 == 0) item.erase("location");  // some without a coordinate
        points.push_back(OstraPOI::poiFromDict(item));
    }
    stage.screen->setCenterCoord(kPoiCentre);
    rlbench::Sides sides;
    for (auto _ : state) {
        auto start = rlbench::Clock::now();
        stage.screen->setPrefilledResults(points);
        const double work = rlbench::secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
        benchmark::DoNotOptimize(stage.screen->prefilledResults().data());
        auto plain = points;
        start = rlbench::Clock::now();
        std::sort(plain.begin(), plain.end(), [](const std::shared_ptr<OstraPOI>& a, const std::shared_ptr<OstraPOI>& b) {
            return geo::distanceBetween(kPoiCentre, a->coord) < geo::distanceBetween(kPoiCentre, b->coord);
        });
        benchmark::DoNotOptimize(plain.data());
        sides.baseline += rlbench::secondsSince(start);
    }
    sides.report(state);
}
BENCHMARK(BM_PoiPrefill1000Points)->Apply(rlbench::ratioRow);

void BM_PoiSearchLayOutAllRows(benchmark::State& state) {
    PoiSearchStage stage;
    stage.take(poiPageText());
    stage.screen->modelDidLoad();
    stage.window->layoutIfNeeded();
    rlbench::layOutAgainstFixedRows(state, *stage.screen->table, *stage.window, 49);
}
BENCHMARK(BM_PoiSearchLayOutAllRows)->Apply(rlbench::ratioRow);

}  // namespace
