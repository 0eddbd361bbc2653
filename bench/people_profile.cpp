// The profile page's answer carries every trip of the user at once: a user
// with 1,000 trips, each row beside its baseline from the same iterations
// (`ratio` = work / baseline):
//   reading: the answer's text parsed and read into the page's trip list,
//     against parsing the same text as JSON alone;
//   laying out: the page's whole trips table (count row, 1,000 trip rows,
//     footer) reloaded and laid out, against a bare table of as many rows of
//     one height.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/people/ProfileClasses.h"
#include "app/people/RLUserViewController.h"
#include "app/shell/RLNavigationController.h"
#include "bench/FixedRows.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

constexpr int kProfileTrips = 1000;

std::string profileAnswerText() {
    Json trips = Json::array();
    for (int i = 1; i <= kProfileTrips; ++i)
        trips.push_back({{"id", i},
                         {"name", "Trip number " + std::to_string(i) + (i % 3 ? " along the coast" : "")},
                         {"date_added", 1401710400 + i * 86400},
                         {"date_complete", 1401710400 + i * 86400 + 3 * 86400},
                         {"day_count", 1 + i % 9},
                         {"view_count", 100 + i * 7},
                         {"liked_count", i % 50},
                         {"total_comments_count", i % 20},
                         {"recommendations", i % 5},
                         {"is_hot_trip", i % 10 == 0},
                         {"is_featured_trip", i % 25 == 0},
                         {"cover_image", "http://127.0.0.1:9/c" + std::to_string(i) + ".jpg"}});
    Json user = {{"id", 2}, {"name", "Mika"}, {"relationship", 2}, {"followers_count", 12}, {"followings_count", 7},
                 {"trips", kProfileTrips}};
    return core::toCompactJson(Json{{"user_info", user}, {"trips", trips}});
}

void BM_ProfileAnswerToTripList(benchmark::State& state) {
    rltest::TempHome home;
    const std::string text = profileAnswerText();
    OstraUserInfo user;
    std::vector<std::shared_ptr<OstraTrip>> trips;
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        auto bare = core::parseJson(text);
        benchmark::DoNotOptimize(bare->size());
        sides.baseline += secondsSince(start);

        start = Clock::now();
        auto parsed = core::parseJson(text);
        RLUserViewController::takeAnswer(parsed.ok() ? *parsed : Json(), user, trips);
        benchmark::DoNotOptimize(trips.size());
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["trips"] = double(trips.size());
}
BENCHMARK(BM_ProfileAnswerToTripList)->Apply(ratioRow);

void BM_ProfileLayOutAllTrips(benchmark::State& state) {
    rltest::TempHome home;
    ui::Application::sharedApplication()->launch();
    registerProfileClasses();
    auto window = ui::Window::create();
    auto nav = RLNavigationController::create(ui::ViewController::create());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto page = RLUserViewController::create();
    page->userInfo = std::make_shared<OstraUserInfo>();
    page->userInfo->userId = 2;
    (void)page->view();
    window->addSubview(page->view());
    auto parsed = core::parseJson(profileAnswerText());
    RLUserViewController::takeAnswer(*parsed, *page->userInfo, page->travelList);
    page->modelDidLoad();
    window->layoutIfNeeded();
    rltest::drain();
    rlbench::layOutAgainstFixedRows(state, *page->table, *window, RLUserViewController::kTripRowHeight);
}
BENCHMARK(BM_ProfileLayOutAllTrips)->Apply(ratioRow);

}  // namespace
