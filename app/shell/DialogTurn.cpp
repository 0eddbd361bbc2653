#include "app/shell/DialogTurn.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "app/model/OstraModel.h"
#include "app/shell/RLTutorialManager.h"
#include "app/shell/ScreenOpening.h"
#include "app/widgets/RLBaseDialog.h"
#include "app/widgets/RLCustomUIActionSheetViewController.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace DialogTurn {

namespace {

struct Waiting {
    std::function<void()> run;
    Over over = Over::AnyScreen;
};

// Things waiting for their turn, and what they wait for to go.
struct Queue {
    std::deque<Waiting> waiting;
    std::shared_ptr<core::Timer> timer;
};

// Questions a link set aside, and the screen they were asked over.
struct SetAside {
    std::weak_ptr<ui::ViewController> over;
    std::vector<std::shared_ptr<ui::AlertView>> alerts;
    bool hints = false;
    bool covered = false;  // the screen was seen covered since
};

struct Queues {
    Queue questions;  // until no dialog is on screen
    unsigned linksOpened = 0;
    std::vector<SetAside> aside;
    std::shared_ptr<core::Timer> asideTimer;
};

Queues& queues() {
    static Queues* q = [] {
        auto* p = new Queues();
        core::registerResetHook([p] {
            if (p->questions.timer) p->questions.timer->invalidate();
            if (p->asideTimer) p->asideTimer->invalidate();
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

bool mayComeNow(const Waiting& waiting) { return waiting.over == Over::AnyScreen || !shell::webPageOnTop(); }

// Runs the oldest waiting one that may come on the screen in front while
// nothing it waits for is up; one a look, since what runs may itself put
// something up.
void look(Queue& queue, bool (*busy)()) {
    if (queue.waiting.empty()) {
        stop(queue);
        return;
    }
    if (busy()) return;
    auto next = std::find_if(queue.waiting.begin(), queue.waiting.end(), mayComeNow);
    if (next == queue.waiting.end()) return;
    auto run = std::move(next->run);
    queue.waiting.erase(next);
    if (queue.waiting.empty()) stop(queue);
    if (run) run();
}

void enqueue(Queue& queue, bool (*busy)(), Waiting waiting) {
    if (queue.waiting.empty() && !busy() && mayComeNow(waiting)) {
        waiting.run();
        return;
    }
    queue.waiting.push_back(std::move(waiting));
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
    return !ui::AlertView::visibleAlerts().empty() || (hints && hints->overlayOnScreen());
}

bool dialogOnScreen() {
    return questionOnScreen() || !ui::ActionSheet::visibleSheets().empty() ||
           !ui::PopoverController::visiblePopovers().empty() || inScreenDialogShown();
}

void askWhenClear(std::function<void()> ask, Asked asked, Over over) {
    RL_ASSERT_MAIN_THREAD();
    if (!ask) return;
    if (asked == Asked::UnlessALinkOpens) {
        ask = [ask = std::move(ask), opened = queues().linksOpened] {
            if (queues().linksOpened == opened) ask();
        };
    }
    // Questions a link set aside come back first, with their screen.
    enqueue(queues().questions, [] { return dialogOnScreen() || questionsSetAside(); }, Waiting{std::move(ask), over});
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

namespace {

// The screen itself, not the stack presented around it.
std::shared_ptr<ui::ViewController> screenTheUserSees() {
    auto model = OstraModel::existingInstance();
    auto visible = model ? model->visibleViewController() : nullptr;
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(visible); nav && nav->topViewController())
        return nav->topViewController();
    return visible;
}

void bringBack(SetAside& group) {
    for (const auto& alert : group.alerts) alert->bringBack();
    if (auto hints = RLTutorialManager::existing(); hints && group.hints) hints->setOverlaysAside(false);
}

void drop(SetAside& group) {
    if (auto hints = RLTutorialManager::existing(); hints && group.hints) hints->dropOverlaysAside();
}

// Each group comes back when its screen is seen again after being covered,
// and goes with its screen.
void lookForScreensBack() {
    auto& q = queues();
    auto visible = screenTheUserSees();
    auto groups = std::move(q.aside);
    q.aside.clear();
    for (auto& group : groups) {
        auto screen = group.over.lock();
        if (!screen) {
            drop(group);
        } else if (screen != visible) {
            group.covered = true;
            q.aside.push_back(std::move(group));
        } else if (group.covered) {
            bringBack(group);
        } else {
            q.aside.push_back(std::move(group));
        }
    }
    if (q.aside.empty() && q.asideTimer) {
        q.asideTimer->invalidate();
        q.asideTimer.reset();
    }
}

void setQuestionsAside() {
    auto hints = RLTutorialManager::existing();
    SetAside group;
    group.alerts = ui::AlertView::visibleAlerts();
    group.hints = hints && hints->overlayOnScreen();
    if (group.alerts.empty() && !group.hints) return;
    group.over = screenTheUserSees();
    for (const auto& alert : group.alerts) alert->setAside();
    if (group.hints) hints->setOverlaysAside(true);
    auto& q = queues();
    q.aside.push_back(std::move(group));
    if (!q.asideTimer)
        q.asideTimer = core::Timer::scheduled(kLookInterval, true, [](core::Timer&) { lookForScreensBack(); });
}

}  // namespace

void openInFront(std::function<void()> open) {
    RL_ASSERT_MAIN_THREAD();
    if (!open) return;
    ++queues().linksOpened;
    setQuestionsAside();
    closeWhatCoversTheScreen();
    open();
    // Nothing opened (no stack to show it on): the questions come back at once.
    auto& q = queues();
    if (q.aside.empty() || q.aside.back().covered) return;
    auto screen = q.aside.back().over.lock();
    if (screen && screen == screenTheUserSees()) {
        bringBack(q.aside.back());
        q.aside.pop_back();
    }
}

bool questionsSetAside() { return !queues().aside.empty(); }

}  // namespace DialogTurn
