#include "app/shell/DialogTurn.h"

#include <deque>
#include <memory>

#include "app/shell/RLTutorialManager.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

namespace DialogTurn {

namespace {

struct Waiting {
    std::deque<std::function<void()>> questions;
    std::shared_ptr<core::Timer> timer;
};

Waiting& waiting() {
    static Waiting* w = [] {
        auto* p = new Waiting();
        core::registerResetHook([p] {
            if (p->timer) p->timer->invalidate();
            *p = Waiting();
        });
        return p;
    }();
    return *w;
}

// Asks the oldest waiting question while the screen is clear; one a look,
// since the question asked is itself a dialog.
void look() {
    auto& w = waiting();
    if (w.questions.empty()) {
        if (w.timer) w.timer->invalidate();
        w.timer.reset();
        return;
    }
    if (dialogOnScreen()) return;
    auto ask = std::move(w.questions.front());
    w.questions.pop_front();
    if (w.questions.empty() && w.timer) {
        w.timer->invalidate();
        w.timer.reset();
    }
    if (ask) ask();
}

}  // namespace

bool dialogOnScreen() {
    auto hints = RLTutorialManager::existing();
    return !ui::AlertView::visibleAlerts().empty() || !ui::ActionSheet::visibleSheets().empty() ||
           (hints && hints->hasOverlayWindow());
}

void askWhenClear(std::function<void()> ask) {
    RL_ASSERT_MAIN_THREAD();
    if (!ask) return;
    auto& w = waiting();
    if (w.questions.empty() && !dialogOnScreen()) {
        ask();
        return;
    }
    w.questions.push_back(std::move(ask));
    if (!w.timer) w.timer = core::Timer::scheduled(kLookInterval, true, [](core::Timer&) { look(); });
}

}  // namespace DialogTurn
