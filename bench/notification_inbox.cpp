// The notification inbox holding 1,000 notifications of mixed kinds, on a
// phone window. Each row times its baseline in the same iterations and
// reports `ratio` = work / baseline (medians of 5 repetitions):
//   heights - every row's height by the rules of its kind, against laying
//             out a bare table of as many rows of one height;
//   rows    - reloading and laying out the inbox's table (heights measured,
//             the visible rows made and filled) against that bare table.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/notification/InboxClasses.h"
#include "app/notification/OstraNotificationCell.h"
#include "app/notification/OstraNotificationInfo.h"
#include "app/notification/RLUnreadNotificationViewController.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "bench/FixedRows.h"
#include "bench/RatioRows.h"
#include "platform/core/Json.h"
#include "platform/core/RunLoop.h"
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

constexpr int kNotifications = 1000;

// 1,000 notifications cycling through the kinds the inbox shows, with the
// comments, messages, trips and waypoints they carry.
const std::string& inboxText() {
    static const std::string text = [] {
        const int types[] = {1, 2, 3, 4, 5, 8, 9, 10, 11, 13, 16, 17, 18, 19, 20, 22, 23, 24, 25, 26};
        const char* comments[] = {"What a view!", "How long did the walk take? We are going in May and wonder.",
                                  "The light in this one is perfect, the fog rolling in behind the towers."};
        Json list = Json::array();
        for (int i = 0; i < kNotifications; ++i) {
            const int type = types[i % 20];
            Json n = {{"id", 5000 + i},
                      {"type", type},
                      {"date_added", 1401696000 + i * 60},
                      {"from_user", {{"id", 2 + i % 9}, {"name", "user" + std::to_string(i % 9)}, {"relationship", 1}}},
                      {"comment", {{"id", 90 + i}, {"content", comments[i % 3]}}},
                      {"message", comments[(i + 1) % 3]},
                      {"trip", {{"id", 7}, {"name", "Along the coast"}}},
                      {"passport", {{"code", i % 2 ? "MO" : "JP"}, {"name", "Stamp"}}},
                      {"title", "replied on the story page"}};
            if (type != 3 && type != 10 && type != 18)
                n["waypoint"] = {{"id", 70 + i}, {"trip_id", 7}, {"text", comments[i % 3]}};
            if (type == 9)
                n["waypoints"] = {{"items", Json::array({{{"id", 1}, {"trip_id", 7}}, {{"id", 2}, {"trip_id", 7}}})},
                                  {"count", 5}};
            list.push_back(std::move(n));
        }
        return Json{{"notifications", list}, {"more", false}}.dump();
    }();
    return text;
}

// A shown inbox on a phone window holding the 1,000 notifications (nothing
// is fetched: the page is handed to it).
struct InboxStage {
    rltest::TempHome home;
    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<RLNavigationController> nav;
    std::shared_ptr<RLUnreadNotificationViewController> screen;

    InboxStage() {
        core::RunLoop::main().useVirtualClock(1400000000);
        shell::registerShellClasses();
        registerInboxClasses();
        ui::Screen::mainScreen().usePhone();
        ui::Application::sharedApplication()->launch();
        nav = RLNavigationController::create(ui::ViewController::create());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        screen = RLUnreadNotificationViewController::initWithDefaultView();
        (void)screen->view();
        window->addSubview(screen->view());
        auto request = OstraJsonRequest::requestWithURL(core::Url::fromString("http://127.0.0.1:1/accounts/"));
        request->tag = NotificationFilter::kAll;
        const std::string& text = inboxText();
        auto response = OstraJsonResponse::responseWithStatusCode(200, core::Data(text.begin(), text.end()));
        response->loadJSON();
        screen->succeedCallback(request, response);
        screen->modelDidLoad();
        window->layoutIfNeeded();
        rltest::drain();
    }
};

void BM_InboxHeights(benchmark::State& state) {
    InboxStage stage;
    const auto& held = *stage.screen->notifications();
    rlbench::FixedRows fixed(static_cast<int>(held.size()), 59);
    auto bare = ui::TableView::create(stage.screen->table->frame());
    auto rows = std::shared_ptr<rlbench::FixedRows>(std::shared_ptr<rlbench::FixedRows>{}, &fixed);
    bare->setDataSource(rows);
    bare->setDelegate(rows);
    stage.window->addSubview(bare);
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        bare->reloadData();
        bare->layoutIfNeeded();
        benchmark::DoNotOptimize(bare->contentSize().height);
        sides.baseline += secondsSince(start);

        start = Clock::now();
        double total = 0;
        for (const auto& n : held) total += OstraNotificationCellBase::heightForNotification(*n);
        benchmark::DoNotOptimize(total);
        const double work = secondsSince(start);
        sides.work += work;
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["rows"] = static_cast<double>(held.size());
}
BENCHMARK(BM_InboxHeights)->Apply(ratioRow);

void BM_InboxLayOutAllRows(benchmark::State& state) {
    InboxStage stage;
    rlbench::layOutAgainstFixedRows(state, *stage.screen->table, *stage.window, 59);
}
BENCHMARK(BM_InboxLayOutAllRows)->Apply(ratioRow);

}  // namespace
