// A trip page opened by its id against the loopback test server, through the
// app's request stacks, on a phone window: the big trip (3,000 moments, 1,500
// of them with a photo, 60 days; a track of 100,000 points, about 7 MB of
// answer) beside a light trip (30 moments, 15 photos, 3 days; 1,000 track
// points) opened in the same iterations, one after the other. Each iteration
// opens a trip of its own id, so nothing comes from the answer cache.
//   first rows - from the push to the first day's rows laid out on screen,
//                a swipe below the trip's card (`ratio` = big / light);
//   track      - from those rows to the track on the header map, and the
//                longest turn of the main loop meanwhile (`longest_turn_ms`
//                big, `light_longest_turn_ms` light): the track is read off
//                the main loop, so a finger scrolling the rows is not held.
// Photos point where nothing answers: the rows' pictures fail at once. The
// answers are gzipped once, as a server sends them, not by the test server
// on every request (its compression would be timed, not the app).
#include <algorithm>
#include <functional>
#include <memory>
#include <cstdlib>
#include <cstdlib>
#include <string>
#include <string_view>
#include <string_view>
#include <thread>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/PhotoClasses.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraTripViewController.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/TripClasses.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/http/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::secondsSince;
using Reply = rltest::ApiFixture::Reply;

struct TripShape {
    int moments, photos, days, trackPoints;
};
constexpr TripShape kLight{30, 15, 3, 1000};
constexpr TripShape kBig{3000, 1500, 60, 100000};

// Stands for the trip's own id in an answer made once: the page asks for
// the track by the id its answer names.
constexpr const char* kIdMark = "\"id\":987654321,";

std::string tripText(const TripShape& shape) {
    Json days = Json::array();
    const int perDay = shape.moments / shape.days;
    const int photoEvery = shape.moments / shape.photos;
    uint64_t id = 0;
    for (int d = 0; d < shape.days; ++d) {
        Json points = Json::array();
        for (int i = 0; i < perDay; ++i, ++id) {
            const double at = 1401696000 + d * 86400.0 + i * 600;
            Json w = {{"id", id},
                      {"text", "A moment on the road, number " + std::to_string(id % 10000)},
                      {"date_added", at},
                      {"timezone", "UTC"},
                      {"comments", 1},
                      {"recommendations", 2},
                      {"location", {{"latitude", 35.0 + i * 1e-3}, {"longitude", 135.7}, {"lat", 35.0}, {"lng", 135.7}}},
                      {"city", "Kyoto"},
                      {"country", "JP"}};
            if (i % photoEvery == 0) {
                w["photo"] = std::string(rltest::kNoServer) + "/p" + std::to_string(id) + ".jpg";
                w["photo_s"] = w["photo"];
                w["photo_info"] = {{"w", 290}, {"h", 218}};
            }
            points.push_back(std::move(w));
        }
        days.push_back({{"day", d + 1}, {"date", "2014-06-02"}, {"waypoints", std::move(points)}});
    }
    Json trip = {{"id", 987654321},        {"name", "A trip"},       {"date_added", 1401696000},
                 {"user", {{"id", 7}, {"name", "Mia"}}},           {"days", std::move(days)},
                 {"tips", Json::array()}, {"recommendations", 3}, {"comment_count", 0},
                 {"mileage", 120},        {"date_complete", 1401696000 + shape.days * 86400.0}};
    std::string text = trip.dump();
    if (text.find(kIdMark) == std::string::npos) std::abort();
    return text;
}

std::string withTripId(std::string text, uint64_t tripId) {
    const size_t at = text.find(kIdMark);
    return text.replace(at, std::string_view(kIdMark).size(), "\"id\":" + std::to_string(tripId) + ",");
}

std::string trackText(const TripShape& shape) {
    Json rows = Json::array();
    for (int i = 0; i < shape.trackPoints; ++i)
        rows.push_back(Json::array({100000 + i, 135.7 + i * 1e-5, 35.0 + i * 1e-5, 135.7, 35.0, "", "",
                                    1401696000 + i * 10, 0}));
    return Json{{"trackpoints", std::move(rows)}}.dump();
}

// The body as a server sends it with "Content-Encoding: gzip".
std::string gzipped(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Reply gzipReply(const std::string& text) {
    return Reply::text(gzipped(text), "application/json").header("Content-Encoding", "gzip");
}

struct Stage {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;
    std::string lightTrip = tripText(kLight), bigTrip = tripText(kBig);
    Reply lightTrack = gzipReply(trackText(kLight)), bigTrack = gzipReply(trackText(kBig));
    uint64_t nextId = 100;

    Stage() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        shell::registerShellClasses();
        registerPhotoClasses();
        registerTripClasses();
        ui::Screen::mainScreen().usePhone(true);
        (void)ui::Application::sharedApplication()->launch(Json::object());
        // A root on the screen base: shown again after each pop, it ends the
        // stack's push guard, which would drop the next push.
        nav = RLNavigationController::create(std::make_shared<RLViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    ~Stage() { http::Reachability::setForcedStatus(std::nullopt); }

    struct Opened {
        double firstRows = 0, track = 0, longestTurn = 0;
        int sections = 0;
    };

    // Pumps the main loop until `done`, keeping its longest turn.
    static bool pump(const std::function<bool()>& done, double& longest, double limit = 120) {
        const auto start = Clock::now();
        while (!done()) {
            if (secondsSince(start) > limit) return false;
            const auto turn = Clock::now();
            const bool ran = core::RunLoop::main().runOnce();
            longest = std::max(longest, secondsSince(turn));
            if (!ran) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    Opened open(bool big) {
        // A trip id of its own: nothing comes from the answer cache.
        const uint64_t id = nextId++;
        const std::string trip = withTripId(big ? bigTrip : lightTrip, id);
        api.on("GET", "/trips/" + std::to_string(id) + "/waypoints/", gzipReply(trip));
        api.on("GET", "/trips/" + std::to_string(id) + "/trackpoints/", big ? bigTrack : lightTrack);
        auto page = OstraTripViewController::initWithDefaultView();
        page->setTripId(id);
        Opened out;
        const auto start = Clock::now();
        nav->pushViewController(page, false);
        double ignored = 0;
        // The page opens on the trip's card; the first day's rows are a
        // swipe below it, taken as soon as the day sections are there.
        bool swiped = false;
        const bool rows = pump(
            [&] {
                if (!page->isModelLoaded()) return false;
                window->layoutIfNeeded();
                auto& table = *page->table;
                if (!swiped && table.numberOfSections() > 1) {
                    const auto first = table.rectForRowAtIndexPath(ui::IndexPath::forRow(0, 1));
                    table.setContentOffset({0, first.origin.y - table.bounds().height() / 2});
                    window->layoutIfNeeded();
                    swiped = true;
                }
                for (const auto& cell : table.visibleCells())
                    if (std::dynamic_pointer_cast<OstraWaypointCell>(cell)) return true;
                return false;
            },
            ignored);
        out.firstRows = secondsSince(start);
        const auto trackStart = Clock::now();
        const bool loaded = rows && pump([&] { return page->trackpointsLoaded(); }, out.longestTurn);
        out.track = secondsSince(trackStart);
        out.sections = rows && loaded ? page->table->numberOfSections() : -1;
        nav->popViewControllerAnimated(false);
        rltest::advance(1);
        OstraModel::sharedInstance()->operationQueue->waitIdle();
        rltest::drain();
        return out;
    }
};

void BM_TripFirstRowsBigBesideLight(benchmark::State& state) {
    Stage stage;
    (void)stage.open(false);  // the first page's views and fonts made once, untimed
    double light = 0, big = 0, lightTrack = 0, bigTrack = 0, lightTurn = 0, bigTurn = 0;
    int sections = 0;
    for (auto _ : state) {
        const auto l = stage.open(false);
        const auto b = stage.open(true);
        if (l.sections < 0 || b.sections < 0) {
            state.SkipWithError("a page did not show its rows and track");
            return;
        }
        light += l.firstRows, big += b.firstRows;
        lightTrack += l.track, bigTrack += b.track;
        lightTurn = std::max(lightTurn, l.longestTurn), bigTurn = std::max(bigTurn, b.longestTurn);
        sections = b.sections;
        state.SetIterationTime(b.firstRows);
    }
    const double n = double(state.iterations());
    state.counters["ratio"] = light > 0 ? big / light : 0;
    state.counters["baseline_ms"] = light * 1000 / n;
    state.counters["track_ms"] = bigTrack * 1000 / n;
    state.counters["light_track_ms"] = lightTrack * 1000 / n;
    state.counters["longest_turn_ms"] = bigTurn * 1000;
    state.counters["light_longest_turn_ms"] = lightTurn * 1000;
    state.counters["sections"] = sections;
}
BENCHMARK(BM_TripFirstRowsBigBesideLight)->Apply(rlbench::ratioRow);

}  // namespace
