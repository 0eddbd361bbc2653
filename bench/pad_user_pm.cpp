// The tablet conversation with 2,000 messages in runs of one sender: the
// answer grouped into rows (dates, single bubbles, stacked groups) and the
// conversation's table reloaded and laid out with every row's bubble
// height, beside a bare table of as many rows of one height from the same
// iterations (`ratio` = work / baseline).
#include <memory>

#include <benchmark/benchmark.h>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/notification/OstraMessage.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadUserPMViewController.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "bench/FixedRows.h"
#include "bench/RatioRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::Clock;
using rlbench::ratioRow;
using rlbench::secondsSince;
using rlbench::Sides;

// Builds the messages once as JSON and then, in each iteration, reloads the plain table first,
// groups the JSON again, hands the groups to the page and reloads the page's table. Both tables
// sit in one window with equal frames, and their times add up in `sides`, which reports them after
// the loop. The page's view has to be framed and in the window before its table's frame is copied
// for the plain one.
constexpr int kPMMessages = 2000;

Json pmAnswerItems() {
    const char* lines[] = {"Morning!", "At the station, the train is late and the café is closed, so I am reading.",
                           "Take the slow one along the coast, it stops at every village and the views are worth it.",
                           "Good idea."};
    Json items = Json::array();
    double at = 1700000000;
    uint64_t sender = 2;
    for (int i = 0; i < kPMMessages; ++i) {
        // The sender flips at i = 0 too, so messages 0-2 come from sender 1, 3-5 from sender 2 and
        // so on: 667 runs, the last of only two messages.
        if (i % 3 == 0) sender = sender == 2 ? 1 : 2;
        // Dates only rise: 45 seconds a step, with an hour's step at i = 0, 17, 34 and so on. As
        // 17 is no multiple of 3, the long gaps fall at different places in a run: on the third
        // message of 15-17, on the second of 33-35.
        at += i % 17 == 0 ? 3600 : 45;
        items.push_back({{"id", 1000 + i}, {"sender_id", sender}, {"date_added", at}, {"content", lines[i % 4]}});
    }
    return items;
}

void BM_PadConversationGroupAndLayOut(benchmark::State& state) {
    rltest::TempHome home;
    ui::Screen::mainScreen().usePad();
    // Nothing answers at this address, so the messages come only from the items grouped below.
    setOstraAPIBase(rltest::kNoServer);
    ui::Application::sharedApplication()->launch();
    shell::registerShellClasses();
    pad::registerPadClasses();
    auto me = std::make_shared<OstraUserInfo>();
    me->userId = 1;
    me->userName = "demo";
    OstraModel::sharedInstance()->setCurrentUserInfo(me);
    auto window = ui::Window::create();
    window->setRootViewController(RLNavigationController::create(ui::ViewController::create()));
    window->makeKeyAndVisible();
    auto pm = pad::makeScreen<RLPadUserPMViewController>();
    pm->setUser(me);
    (void)pm->view();
    pm->view()->setFrame(ui::Rect(0, 0, 600, 768));
    window->addSubview(pm->view());
    rltest::drain();
    const Json items = pmAnswerItems();
    auto table = pm->table();
    // Grouped once ahead of the loop just for the count, which sizes the plain table.
    int rows = static_cast<int>(OstraMessage::groupArr(items, true).size());
    auto fixed = std::make_shared<rlbench::FixedRows>(rows + 1, 74);
    auto bare = ui::TableView::create(table->frame());
    bare->setDataSource(fixed);
    bare->setDelegate(fixed);
    window->addSubview(bare);
    Sides sides;
    for (auto _ : state) {
        auto start = Clock::now();
        bare->reloadData();
        bare->layoutIfNeeded();
        benchmark::DoNotOptimize(bare->contentSize().height);
        sides.baseline += secondsSince(start);

        start = Clock::now();
        pm->arrChatMessages = OstraMessage::groupArr(items, true);
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->contentSize().height);
        const double work = secondsSince(start);
        sides.work += work;
        // Only the page's time counts as the iteration's; the plain table's goes to `sides` alone.
        state.SetIterationTime(work);
    }
    sides.report(state);
    state.counters["rows"] = rows;
    state.counters["messages"] = kPMMessages;
}
BENCHMARK(BM_PadConversationGroupAndLayOut)->Apply(ratioRow);

}  // namespace
