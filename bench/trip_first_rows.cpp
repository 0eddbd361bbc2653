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
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraModel.h"
#include "app/net/OstraAPIBase.h"
#include "app/photo/PhotoClasses.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraTripViewController.h"
#include "app/trip/OstraWaypointCell.h"
#include "app/trip/TripClasses.h"
#include "bench/BigTripAnswers.h"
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
using rlbench::gzipReply;
using rlbench::kBig;
using rlbench::kLight;
using rlbench::secondsSince;
using rlbench::Reply;

struct Stage {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;
    std::string lightTrip = rlbench::tripText(kLight), bigTrip = rlbench::tripText(kBig);
    Reply lightTrack = gzipReply(rlbench::trackText(kLight)), bigTrack = gzipReply(rlbench::trackText(kBig));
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

    Opened open(bool big) {
        // A trip id of its own: nothing comes from the answer cache.
        const uint64_t id = nextId++;
        const std::string trip = rlbench::withTripId(big ? bigTrip : lightTrip, id);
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
        const bool rows = rlbench::pump(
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
        const bool loaded = rows && rlbench::pump([&] { return page->trackpointsLoaded(); }, out.longestTurn);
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
