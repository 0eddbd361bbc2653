#include "app/shell/DialogTurn.h"

#include <deque>
#include <memory>

#include "app/shell/RLTutorialManager.h"
#include "app/widgets/RLBaseDialog.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Window.h"

namespace DialogTurn {

namespace {

// Things waiting for their turn, and what they wait for to go.
struct Queue {
    std::deque<std::function<void()>> waiting;
    std::shared_ptr<core::Timer> timer;
};

struct Queues {
    Queue questions;  // until no dialog is on screen
    Queue links;  // until no question is on screen
    unsigned linksOpened = 0;
};

Queues& queues() {
    static Queues* q = [] {
        auto* p = new Queues();
        core::registerResetHook([p] {
            for (auto* queue : {&p->questions, &p->links})
                if (queue->timer) queue->timer->invalidate();
            *p = Queues();
        });
        return p;
    }();
    return *q;
}

void stop(Queue& queue) {
    if (queue.timer) queue.timer->invalidate();
    queue.timer.reset();
}

// Runs the oldest waiting one while nothing it waits for is up; one a look,
// since what runs may itself put something up.
void look(Queue& queue, bool (*busy)()) {
    if (queue.waiting.empty()) {
        stop(queue);
        return;
    }
    if (busy()) return;
    auto run = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    if (queue.waiting.empty()) stop(queue);
    if (run) run();
}

void enqueue(Queue& queue, bool (*busy)(), std::function<void()> run) {
    if (queue.waiting.empty() && !busy()) {
        run();
        return;
    }
    queue.waiting.push_back(std::move(run));
    if (!queue.timer)
        queue.timer = core::Timer::scheduled(kLookInterval, true, [&queue, busy](core::Timer&) { look(queue, busy); });
}

bool holdsShownDialog(const ui::View& view) {
    for (const auto& sub : view.subviews()) {
        if (sub->isHidden()) continue;
        if (dynamic_cast<const RLBaseDialog*>(sub.get()) || holdsShownDialog(*sub)) return true;
    }
    return false;
}

bool inScreenDialogShown() {
    for (const auto& sheet : RLCustomUIActionSheetViewController::shownSheets())
        if (sheet->isViewLoaded() && sheet->view()->window()) return true;
    for (const auto& window : ui::Application::sharedApplication()->windows())
        if (!window->isHidden() && holdsShownDialog(*window)) return true;
    return false;
}

}  // namespace

bool questionOnScreen() {
    auto hints = RLTutorialManager::existing();
    return !ui::AlertView::visibleAlerts().empty() || (hints && hints->hasOverlayWindow());
}

bool dialogOnScreen() {
    return questionOnScreen() || !ui::ActionSheet::visibleSheets().empty() ||
           !ui::PopoverController::visiblePopovers().empty() || inScreenDialogShown();
}

void askWhenClear(std::function<void()> ask, Asked asked) {
    RL_ASSERT_MAIN_THREAD();
    if (!ask) return;
    if (asked == Asked::UnlessALinkOpens) {
        ask = [ask = std::move(ask), opened = queues().linksOpened] {
            if (queues().linksOpened == opened) ask();
        };
    }
    enqueue(queues().questions, &dialogOnScreen, std::move(ask));
}

void closeWhatCoversTheScreen() {
    RL_ASSERT_MAIN_THREAD();
    for (const auto& window : ui::Application::sharedApplication()->windows()) window->endEditing(true);
    for (const auto& sheet : RLCustomUIActionSheetViewController::shownSheets()) sheet->closeAtOnce();
    for (const auto& sheet : ui::ActionSheet::visibleSheets())
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
    // Closed for good, as a finger beside it would: its owner lifts its cover
    // and lets it go, so it does not come back over the owner later.
    for (const auto& popover : ui::PopoverController::visiblePopovers()) {
        auto owner = popover->delegate.lock();
        if (owner) (void)owner->popoverControllerShouldDismissPopover(*popover);
        popover->dismissPopoverAnimated(false);
        if (owner) owner->popoverControllerDidDismissPopover(*popover);
    }
}

void openWhenAnswered(std::function<void()> open) {
    RL_ASSERT_MAIN_THREAD();
    if (!open) return;
    enqueue(queues().links, &questionOnScreen, [open = std::move(open)] {
        ++queues().linksOpened;
        closeWhatCoversTheScreen();
        open();
    });
}

}  // namespace DialogTurn
