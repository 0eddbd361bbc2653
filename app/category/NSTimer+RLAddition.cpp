/*
 * Each scheduled firing goes through timerFired, which lets the action finish before it
 * invalidates the timer; an empty action leaves the timer running.
 */
#include "app/category/NSTimer+RLAddition.h"

namespace RLAddition {

void timerFired(core::Timer& timer, const TimerAction& action) {
    bool stop = false;
    if (action) action(&stop);
    if (stop) timer.invalidate();
}

std::shared_ptr<core::Timer> scheduledTimerWithTimeInterval(double seconds, bool repeats, TimerAction action) {
    return core::Timer::scheduled(seconds, repeats, [action = std::move(action)](core::Timer& t) { timerFired(t, action); });
}

}  // namespace RLAddition
