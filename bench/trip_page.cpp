// The trip page over the big trip (2,000 waypoints over 20 days, 50,000
// track points), on a phone window. Each row times its baseline in the same
// iterations, alternating with the work, and reports `ratio` = work /
// baseline (medians of 5 repetitions):
//   answer - the trip answer's text to a rendered page (the trip, its days
//            and tips, header, table and map), against the bare JSON
//            parse of that text;
//   track  - the track answer's text to the maps' list (allPoints, the rows
//            read on the parse queue and handed back), against the bare
//            JSON parse of that text;
//   rows   - laying out every row of the page's table (heights asked, the
//            visible rows made) against a bare table of as many rows of
//            one fixed height.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraModel.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraTripViewController.h"
#include "app/trip/TripClasses.h"
#include "bench/FixedRows.h"
#include "bench/RatioRows.h"
#include "bench/TripBench.h"
#include "platform/core/Json.h"
#include "platform/core/Queues.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

// The page's own answers: the trip (with "user", "days" and "tips") and
// the track rows, as text.
const std::string& tripText() {
    static const std::string text = [] {
        Json trip = rlbench::makeAnswer()["waypoints"];
        trip["user"] = {{"id", 7}, {"username", "Mia"}};
        trip["tips"] = Json::array();
        return trip.dump();
    }();
    return text;
}
const std::string& trackText() {
    static const std::string text = rlbench::makeAnswer()["trackpoints"].dump();
    return text;
}

std::shared_ptr<OstraJsonResponse> responseOf(const std::string& text) {
    auto response = OstraJsonResponse::responseWithStatusCode(200, core::Data(text.begin(), text.end()));
    response->loadJSON();
    return response;
}

std::shared_ptr<OstraJsonRequest> requestWithTag(int tag) {
    auto request = OstraJsonRequest::requestWithURL(core::Url::fromString("http://127.0.0.1:1/trips/900/"));
    request->tag = tag;
    return request;
}

// A shown trip page on a phone window (nothing is fetched: the answers are
// handed to it).
struct Stage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<OstraTripViewController> page;

    Stage() {
        core::RunLoop::main().useVirtualClock(1400000000);
        shell::registerShellClasses();
        registerTripClasses();
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        nav = RLNavigationController::create(ui::ViewController::create());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        page = OstraTripViewController::initWithDefaultView();
        page->setTripId(900);
        (void)page->view();
        rltest::drain();
    }
    // The trip answer, as the request cycle hands it over, then the render.
    void answer(const std::string& text) {
        page->succeedCallback(requestWithTag(OstraTripViewController::kTagTrip), responseOf(text));
        page->modelDidLoad();
        window->layoutIfNeeded();
    }
};

void BM_TripPageAnswerToRenderedPage(benchmark::State& state) {
    Stage stage;
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        auto parsed = core::parseJson(tripText());
        benchmark::DoNotOptimize(parsed->size());
        sides.baseline += secondsSince(start);
        parsed = Json();

        start = Clock::now();
        stage.answer(tripText());
        benchmark::DoNotOptimize(stage.page->table->numberOfSections());
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["sections"] = stage.page->table->numberOfSections();
}
BENCHMARK(BM_TripPageAnswerToRenderedPage)->Apply(ratioRow);

void BM_TripPageTrackToAllPoints(benchmark::State& state) {
    Stage stage;
    stage.answer(tripText());
    Sides sides;
    size_t points = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto parsed = core::parseJson(trackText());
        benchmark::DoNotOptimize(parsed->size());
        sides.baseline += secondsSince(start);
        parsed = Json();

        start = Clock::now();
        stage.page->setTrackpointsLoaded(false);
        stage.page->succeedCallback(requestWithTag(OstraTripViewController::kTagTrackPoints), responseOf(trackText()));
        rltest::runUntil([&] { return stage.page->trackpointsLoaded(); }, 60);
        points = stage.page->allPoints()->size();
        benchmark::DoNotOptimize(points);
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_TripPageTrackToAllPoints)->Apply(ratioRow);

void BM_TripPageLayOutAllRows(benchmark::State& state) {
    Stage stage;
    stage.answer(tripText());
    // A new answer (not timed) empties the height cache: every row is
    // measured again.
    rlbench::layOutAgainstFixedRows(state, *stage.page->table, *stage.window, 300, [&] {
        stage.page->succeedCallback(requestWithTag(OstraTripViewController::kTagTrip), responseOf(tripText()));
    });
}
BENCHMARK(BM_TripPageLayOutAllRows)->Apply(ratioRow);

}  // namespace
