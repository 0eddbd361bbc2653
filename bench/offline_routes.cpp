// Route maps, each row beside its baseline from the same iterations
// (`ratio` = work / baseline):
//   points: a points answer of 2,000 line rows and 500 isolated rows parsed
//     and read into the route's waypoints, against parsing the text alone;
//   map file: a 20 MB map through the downloader's map stage (index writes
//     and receivers on every byte report, the file checked and moved into
//     place), against the bare resumable file download of the same file
//     from the same loopback server.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/net/OstraAPIBase.h"
#include "app/offline/OstraWaypoint+Route.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteDownloader.h"
#include "bench/RatioRows.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/http/Transport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

std::string routePointsText() {
    Json line = Json::array(), isolated = Json::array();
    for (int i = 0; i < 2000; ++i)
        line.push_back({120 + i * 1e-4, 30 + i * 1e-4, 120.005 + i * 1e-4, 29.998 + i * 1e-4, i % 7 ? "" : "a note", 0,
                        i % 10 ? Json(nullptr) : Json{{"type", 5}, {"id", i}, {"name", "Stop"}, {"category", 5}}});
    for (int i = 0; i < 500; ++i)
        isolated.push_back({121 + i * 1e-3, 31, 121 + i * 1e-3, 31, "", 0,
                            {{"type", 5}, {"id", 10000 + i}, {"name", "Sight"}, {"category", 11},
                             {"cover", "http://127.0.0.1:9/p" + std::to_string(i) + ".jpg"}}});
    return core::toCompactJson(Json{{"line", line}, {"isolated", isolated}});
}

void BM_RoutePointsAnswerToWaypoints(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = routePointsText();
    OstraPlaceRoute route;
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare->size());
        sides.baseline += secondsSince(start);

        start = Clock::now();
        auto parsed = core::parseJson(text);
        routes::setPoiDict(route, parsed.ok() ? std::move(*parsed) : Json());
        benchmark::DoNotOptimize(route.linePoints.size() + route.isolatedPoints.size());
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["points"] = double(route.linePoints.size() + route.isolatedPoints.size());
}
BENCHMARK(BM_RoutePointsAnswerToWaypoints)->Apply(ratioRow);

void BM_RouteMapStageAgainstBareDownload(benchmark::State& state) {
    rltest::TempHome home;
    rltest::ApiFixture server;
    setOstraAPIBase(server.baseUrl());
    std::string map(20u << 20, '\x5a');
    map.replace(0, 16, std::string("SQLite format 3") + '\0');
    server.on("GET", "/maps/9.mbtiles", rltest::ApiFixture::Reply::text(map, "application/octet-stream").ranges());
    auto route = std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(
        Json{{"type", 800}, {"id", 9}, {"name", "Bench"}, {"map_url", server.url("/maps/9.mbtiles")},
             {"size", int64_t(map.size())}, {"size_map_file", int64_t(map.size())}}));
    auto store = RLOfflineRouteManager::sharedOfflineRouteManager();
    Sides sides;
    for (auto _ : state) {
        // The bare download: the transport's resumable file download alone.
        const auto bareDest = home.root() / "bare.mbtiles";
        core::removeItem(bareDest).ignore();  // the previous iteration's
        http::Request request;
        request.url = route->map_url;
        request.downloadDestinationPath = bareDest;
        request.allowResumeForFileDownloads = true;
        bool done = false;
        auto start = Clock::now();
        http::TransferCallbacks callbacks;
        callbacks.completion = [&](http::Response) { done = true; };
        auto transfer = http::Transport::shared().start(std::move(request), std::move(callbacks));
        (void)rltest::runUntil([&] { return done; }, 120);
        sides.baseline += secondsSince(start);

        // The map stage of an update of the map file alone.
        core::removeItem(*store->destMapPathOfRoute(*route)).ignore();
        store->setUpdateMask(RLRouteParts::kMapFile, *route);
        store->setCurrentDownloadEntryType(int(RLRouteStage::MapFile), *route);
        store->setReceivedTotalSize(0, *route);
        start = Clock::now();
        store->startDownloadRoute(route);
        (void)rltest::runUntil([&] { return !store->downloaderOfRoute(*route)->downloading(); }, 120);
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["MB"] = double(map.size()) / 1e6;
}
BENCHMARK(BM_RouteMapStageAgainstBareDownload)->Apply(ratioRow);

}  // namespace
