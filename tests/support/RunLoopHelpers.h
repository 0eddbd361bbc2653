#pragma once
// Driving the main loop from tests. Nothing sleeps: runUntil pumps tasks
// (including those from network and queue threads) until the condition holds
// and reports a failure with the given description on time-out.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/RunLoop.h"

namespace rltest {

// Real seconds a test waits for the web engine before calling it stuck. A
// wait ends as soon as its event comes, so this bound only catches a hang; it
// covers a cold engine start (page and network processes) on a busy two-core
// machine, which takes tens of seconds there instead of one.
inline constexpr double kWebEngineWait = 120;

inline ::testing::AssertionResult runUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0,
                                           const std::string& what = "condition") {
    if (core::RunLoop::main().runUntil(condition, timeoutSeconds)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " did not hold within " << timeoutSeconds << " s";
}

// Moves the virtual clock forward, firing timers and delayed tasks in order.
inline void advance(double seconds) { core::RunLoop::main().advance(seconds); }
// Runs everything runnable now without moving the clock.
inline void drain() {
    while (core::RunLoop::main().runOnce()) {
    }
}

}  // namespace rltest
