// A trip page opened by its id against the loopback test server, through the
// app's request stacks, on a phone window: the big trip (3,000 moments, 1,500
// of them with a photo, 60 days; a track of 100,000 points, about 7 MB of
// answer) beside a light trip (30 moments, 15 photos, 3 days; 1,000 track
// points) opened in the same iterations, one after the other. Each iteration
// opens a trip of its own id, so nothing comes from the answer cache.
//   answer     - from the push to the trip's answer read into the page
//                (`answer_ms` big, `light_answer_ms` light): the request
//                stack's share of the first rows;
//   first rows - from the push to the first day's rows laid out on screen,
//                a swipe below the trip's card (`ratio` = big / light);
//   track      - from those rows to the track on the header map, and the
//                longest turn of the main loop meanwhile (`longest_turn_ms`
//                big, `light_longest_turn_ms` light): the track is read off
//                the main loop, so a finger scrolling the rows is not held.
// Photos point where nothing answers: the rows' pictures fail at once. The
// answers are gzipped once, as a server sends them, not by the test server
// on every request (its compression would be timed, not the app).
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

struct Stage {
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;
    rlbench::TripRoutes routes;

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

    rlbench::Opened open(bool big) {
        auto page = OstraTripViewController::initWithDefaultView();
        page->setTripId(routes.serveNext(api, big));
        // The page opens on the trip's card; the first day's rows are a
        // swipe below it, taken as soon as the day sections are there.
        bool swiped = false;
        return rlbench::timeOpening(
            {.push = [&] { nav->pushViewController(page, false); },
             .pop = [&] { nav->popViewControllerAnimated(false); },
             .answered = [&] { return page->isModelLoaded(); },
             .rowsShown =
                 [&] {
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
             .trackShown = [&] { return page->trackpointsLoaded(); },
             .sections = [&] { return page->table->numberOfSections(); }});
    }
};

void BM_TripFirstRowsBigBesideLight(benchmark::State& state) {
    Stage stage;
    rlbench::firstRowsBigBesideLight(state, [&](bool big) { return stage.open(big); });
}
BENCHMARK(BM_TripFirstRowsBigBesideLight)->Apply(rlbench::ratioRow);

}  // namespace
