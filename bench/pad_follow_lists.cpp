// The tablet's follower pane with 1,000 users: its table of 334 tile rows
// (three users to a row) reloaded and laid out, beside a bare table of as
// many rows of the same height from the same iterations (`ratio` = work /
// baseline). rows=334 (it read 0 while the pane's table had not taken its
// users, so nothing was laid out); one Debug run on a loaded machine:
// 0.75 ms against a baseline of 0.081 ms, ratio 9.3.
#include <memory>

#include <benchmark/benchmark.h>

#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadUserFollowViewControllers.h"
#include "app/shell/RLNavigationController.h"
#include "app/shell/ShellClasses.h"
#include "bench/FixedRows.h"
#include "bench/PadBench.h"
#include "bench/RatioRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rlbench::ratioRow;

constexpr int kFollowers = 1000;

void BM_PadFollowerPaneLayOut(benchmark::State& state) {
    rltest::TempHome home;
    // Nothing answers: the pane's own first load fails at once and is left behind before timing.
    auto window = rlbench::padWindow();
    auto pane = pad::makeScreen<RLPadUserFollowerViewController>();
    auto owner = std::make_shared<OstraUserInfo>();
    owner->userId = 1;
    owner->fanCount = kFollowers;
    pane->setUser(owner);
    (void)pane->view();
    pane->view()->setFrame(ui::Rect(0, 0, 320, 768));
    window->addSubview(pane->view());
    OstraUserInfo::Users users;
    for (int i = 0; i < kFollowers; ++i) {
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = static_cast<uint64_t>(100 + i);
        user->userName = "traveller" + std::to_string(i);
        user->followingCount = i % 40;
        user->fanCount = i % 70;
        user->setRelation(i % 3 == 0 ? 2 : 1);
        users.push_back(user);
    }
    rltest::drain();
    (void)rltest::runUntil([] { return !ui::Toast::history().empty(); }, 10, "the first load's failure");
    pane->users = users;
    // The pane's own redraw: its table takes the 334 rows.
    pane->updateUI();
    window->layoutIfNeeded();
    rltest::drain();
    rlbench::layOutAgainstFixedRows(state, *pane->table(), *window, RLPadUserFollowCell::kRowHeight);
}
BENCHMARK(BM_PadFollowerPaneLayOut)->Apply(ratioRow);

}  // namespace
