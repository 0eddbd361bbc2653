// The current-trip editor opening on a big current trip (2,000 waypoints,
// texts and photos, over 20 days, and 100 tips), on a phone window. The
// work is the editor's refresh (the days grouped, header, map and table
// filled) and the first layout of the shown screen; the baseline, timed in
// the same iterations, is the day grouping alone (OstraTripSmartDays over
// the same points and tips). Reports `ratio` = work / baseline (medians of
// 5 repetitions).
#include <memory>

#include <benchmark/benchmark.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLReview.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "app/trip/OstraTripSmartDays.h"
#include "app/trip/RLPhoneTripEditViewController.h"
#include "app/trip/TripClasses.h"
#include "bench/RatioRows.h"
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

constexpr int kWaypoints = 2000;
constexpr int kDays = 20;
constexpr int kTips = 100;

// The current trip: every other waypoint a photo (its small picture only),
// every 20th at a restaurant that a tip is about.
std::shared_ptr<OstraTrip> bigCurrentTrip() {
    auto trip = std::make_shared<OstraTrip>();
    trip->setName(std::string("Benchmark trip"));
    const double t0 = 1400000000;
    const double step = 86400.0 * kDays / kWaypoints;
    for (int i = 0; i < kWaypoints; ++i) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(i % 2 ? OstraWaypointType::Photo : OstraWaypointType::Text);
        w->note = "A note written on the road, number " + std::to_string(i);
        w->date = core::Date(t0 + i * step);
        w->timezone = core::TimeZone::utc();
        w->setCoordinate({29.6 + i * 1e-4, 91.1 + i * 1e-4});
        if (i % 20 == 0) {
            auto poi = std::make_shared<OstraPOI>();
            poi->id = static_cast<uint64_t>(i + 1);
            poi->name = "Restaurant " + std::to_string(i);
            poi->type = 5;
            w->setPoi(poi);
            auto tip = std::make_shared<RLReview>();
            tip->text = "Good food at " + poi->name;
            tip->rating = 4;
            tip->poi = poi;
            tip->date = core::Date(t0 + i * step + 60);
            trip->tips.push_back(tip);
        }
        trip->points.push_back(std::move(w));
    }
    return trip;
}

struct Stage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::ViewController> root = ui::ViewController::create();
    std::shared_ptr<RLPhoneTripEditViewController> editor;
    std::shared_ptr<OstraTrip> trip = bigCurrentTrip();

    Stage() {
        core::RunLoop::main().useVirtualClock(1400000000);
        shell::registerShellClasses();
        registerTripClasses();
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        auto model = OstraModel::sharedInstance();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 7;
        model->setCurrentUserInfo(user);
        model->setCurrentTripInfo(trip);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        editor = RLPhoneTripEditViewController::create();
        editor->setTrip(trip);
        root->presentViewController(RLNavigationController::create(editor), false);
        rltest::drain();
    }
};

void BM_TripEditorOpenOnBigTrip(benchmark::State& state) {
    Stage stage;
    auto& trip = *stage.trip;
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        OstraTripSmartDays days;
        days.fillPoints(trip.points, trip.tips, true, trip.storedStartDate(), trip.startDateTimeZone);
        benchmark::DoNotOptimize(days.daysContainsTipsAndWaypoints().size());
        sides.baseline += secondsSince(start);

        start = Clock::now();
        stage.editor->modelDidLoad();
        stage.window->layoutIfNeeded();
        benchmark::DoNotOptimize(stage.editor->table->numberOfSections());
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["sections"] = stage.editor->table->numberOfSections();
}
BENCHMARK(BM_TripEditorOpenOnBigTrip)->Apply(ratioRow);

}  // namespace
