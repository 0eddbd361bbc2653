#pragma once
// Block timers with a stop flag: the action may end a repeating timer from
// inside by setting *stop.
#include <functional>
#include <memory>

#include "platform/core/Timer.h"

namespace RLAddition {

using TimerAction = std::function<void(bool* stop)>;

// Scheduled on the main loop. Each firing runs `action` with *stop false;
// when the action sets it, the timer is invalidated. The loop keeps the
// timer until then (or, when it does not repeat, until it has fired), so the
// caller need not hold the result; capture owners weakly in `action`.
std::shared_ptr<core::Timer> scheduledTimerWithTimeInterval(double seconds, bool repeats, TimerAction action);

// What each firing does; exposed so that a caller's own timer can reuse it.
void timerFired(core::Timer& timer, const TimerAction& action);

}  // namespace RLAddition
