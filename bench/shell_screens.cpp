// One screen pushed, shown and popped again on a visible phone window: an
// older screen made from its nib and a 200-row newer list (start-up steps,
// first layout of its visible cells), beside the same cycle of a plain
// controller on a bare navigation controller.
#include <benchmark/benchmark.h>

#include "app/shell/RLNavigationController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/app/shell/SampleScreens.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

struct Stage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::NavigationController> nav;

    explicit Stage(std::shared_ptr<ui::NavigationController> navigation) : nav(std::move(navigation)) {
        shellsample::registerSamples();
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        rltest::drain();
    }
    // Shown (start-up steps and layout included), then popped to the end of its transition.
    void cycle(const std::shared_ptr<ui::ViewController>& screen) {
        nav->pushViewController(screen, false);
        rltest::drain();
        window->layoutIfNeeded();
        nav->popViewControllerAnimated(true);
        rltest::advance(ui::kNavigationTransitionDuration);
    }
};

std::shared_ptr<shellsample::SampleTripsController> loadedRoot() {
    auto root = shellsample::SampleTripsController::initWithDefaultView();
    root->alwaysLoaded = true;
    return root;
}

void BM_BareNavigationPushAppearPop(benchmark::State& state) {
    Stage stage(ui::NavigationController::create(ui::ViewController::create()));
    for (auto _ : state) stage.cycle(ui::ViewController::create());
}
BENCHMARK(BM_BareNavigationPushAppearPop)->Unit(benchmark::kMicrosecond);

void BM_OlderScreenPushAppearPop(benchmark::State& state) {
    Stage stage(RLNavigationController::create(loadedRoot()));
    for (auto _ : state) {
        auto screen = shellsample::SampleTripsController::initWithDefaultView();
        screen->trips = std::vector<std::string>{"Kyoto", "Lisbon", "Oaxaca"};
        stage.cycle(screen);
    }
}
BENCHMARK(BM_OlderScreenPushAppearPop)->Unit(benchmark::kMicrosecond);

void BM_NewerList200RowsPushAppearPop(benchmark::State& state) {
    Stage stage(RLNavigationController::create(loadedRoot()));
    Json answer = shellsample::sampleTrips(200);
    for (auto _ : state) {
        auto list = RLViewController::create<shellsample::SampleTripTable>();
        list->fetch = false;
        list->rows.assign(answer["trips"].begin(), answer["trips"].end());
        stage.cycle(list);
    }
}
BENCHMARK(BM_NewerList200RowsPushAppearPop)->Unit(benchmark::kMicrosecond);

}  // namespace
