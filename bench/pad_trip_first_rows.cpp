// The tablet trip page of the big trip beside a light one, as the phone's
// benchmark opens them (trip_first_rows.cpp, the same answers): the page of a
// trip known by its id pushed on a tablet window, its waypoints and track
// asked of the loopback test server through the newer client, each iteration
// a trip of its own id, so nothing comes from the answer cache.
//   answer     - from the push to the trip's first days read into it
//                (`answer_ms` big, `light_answer_ms` light);
//   first rows - from the push to the first day's waypoint rows laid out on
//                screen, under the header's map (`ratio` = big / light);
//   track      - from those rows to the track on the header's replay map, and
//                the longest turn of the main loop meanwhile
//                (`longest_turn_ms` big, `light_longest_turn_ms` light).
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadMapReplayViewController.h"
#include "app/pad/RLPadTripCells.h"
#include "app/pad/RLPadTripViewController.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/RLViewController.h"
#include "bench/BigTripAnswers.h"
#include "bench/PadBench.h"
#include "bench/RatioRows.h"
#include "platform/http/Reachability.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

struct PadStage {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window = rlbench::padWindow();
    std::shared_ptr<RLNavigationController> nav;
    rlbench::TripRoutes routes;

    PadStage() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        // A root on the screen base: shown again after each pop, it ends the
        // stack's push guard, which would drop the next push.
        nav = RLNavigationController::create(std::make_shared<RLViewController>());
        window->setRootViewController(nav);
        OstraModel::sharedInstance()->rootNavigationController = nav;
        rltest::drain();
    }
    ~PadStage() { http::Reachability::setForcedStatus(std::nullopt); }

    rlbench::Opened open(bool big) {
        auto page = pad::makeScreen<RLPadTripViewController>();
        if (!page) std::abort();
        auto trip = std::make_shared<OstraTrip>();
        trip->travelId = routes.serveNext(api, big);
        page->setTrip(trip);
        // The first day's rows lie under the header's map: taken into view
        // as soon as the days are there, as a finger would.
        bool swiped = false;
        return rlbench::timeOpening(
            {.push = [&] { nav->pushViewController(page, false); },
             .pop = [&] { nav->popViewControllerAnimated(false); },
             .answered = [&] { return !trip->days.empty(); },
             .rowsShown =
                 [&] {
                     auto table = page->table();
                     if (!table) return false;
                     window->layoutIfNeeded();
                     if (!swiped && table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 1) {
                         table->scrollToRowAtIndexPath(ui::IndexPath::forRow(1, 0),
                                                       ui::TableViewScrollPosition::Middle, false);
                         window->layoutIfNeeded();
                         swiped = true;
                     }
                     for (const auto& cell : table->visibleCells())
                         if (std::dynamic_pointer_cast<RLPadTripWaypointCell>(cell)) return true;
                     return false;
                 },
             .trackShown =
                 [&] {
                     auto map = page->replay();
                     return map && map->waypoints && !map->waypoints->empty();
                 },
             .sections = [&] { return page->table()->numberOfSections(); }});
    }
};

void BM_PadTripFirstRowsBigBesideLight(benchmark::State& state) {
    PadStage stage;
    rlbench::firstRowsBigBesideLight(state, [&](bool big) { return stage.open(big); });
}
BENCHMARK(BM_PadTripFirstRowsBigBesideLight)->Apply(rlbench::ratioRow);

}  // namespace
