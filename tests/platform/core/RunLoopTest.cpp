/*
 * Drives the process's main run loop, its timers and the serial queues that work beside it. The
 * tests mostly use a virtual clock, which stands still until rltest::advance moves it, so delays
 * are checked exactly and without waiting; one test switches to the real clock and has to switch
 * back, since the loop is shared by the whole process. Queue tests hold tasks in place with atomic
 * flags to fix the order of events across threads. The last tests plug a fake event loop into the
 * main one through three hooks and watch both being served.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Date.h"
#include "platform/core/Queues.h"
#include "platform/core/RealClock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using core::RunLoop;

class RunLoopTest : public ::testing::Test {
protected:
    rltest::TempHome home;
    RunLoop& loop = RunLoop::main();
};

TEST_F(RunLoopTest, PostedTasksRunInOrderOnTheNextTurn) {
    std::vector<int> seen;
    loop.post([&] {
        seen.push_back(1);
        // Posted from inside a running task, this goes behind the task already waiting, hence 1,
        // 2, 3; the drain goes on to run it too.
        loop.post([&] { seen.push_back(3); });
    });
    loop.post([&] { seen.push_back(2); });
    // post() only queues, even when called on the loop's own thread.
    EXPECT_TRUE(seen.empty());
    rltest::drain();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, VirtualClockFiresDelayedTasksInTimeOrderOnlyWhenAdvanced) {
    std::vector<int> seen;
    double start = loop.now();
    loop.postAfter(2.0, [&] { seen.push_back(2); });
    loop.postAfter(1.0, [&] {
        seen.push_back(1);
        EXPECT_DOUBLE_EQ(loop.now(), start + 1.0);
        loop.postAfter(0.5, [&] { seen.push_back(15); });
    });
    // Due at 1.2, inside the time advanced below, so a cancel that failed would show up as 99.
    auto cancelled = loop.postAfter(1.2, [&] { seen.push_back(99); });
    loop.cancel(cancelled);
    // Pumping alone must not move the virtual clock; the exact time checked at the end depends on
    // that.
    EXPECT_TRUE(rltest::runUntil([] { return true; }));
    EXPECT_TRUE(seen.empty());
    rltest::advance(0.99);
    EXPECT_TRUE(seen.empty());
    // Brings the clock to 2.0 in one step. The task due at 1.0 runs with the clock at 1.0 and asks
    // for 0.5 more, so its follow-up at 1.5 still comes before the one at 2.0.
    rltest::advance(1.01);
    EXPECT_EQ(seen, (std::vector<int>{1, 15, 2}));
    EXPECT_DOUBLE_EQ(loop.now(), start + 2.0);
}

TEST_F(RunLoopTest, TasksFromOtherThreadsArriveWhilePumping) {
    std::atomic<int> count{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) core::dispatchMain([&] { ++count; });
        });
    // The threads are joined only after this, so tasks can arrive while the loop is running. The
    // total is 4 threads times 100 posts.
    EXPECT_TRUE(rltest::runUntil([&] { return count == 400; }));
    for (auto& t : threads) t.join();
}

// The runner's set clock: "now" starts where it was set and runs on in real
// time, and a timer falls due by that clock; the plain real clock is the
// host's again.
TEST_F(RunLoopTest, ARealClockSetToAnotherDayRunsOnFromThereAndFiresItsTimers) {
    constexpr double kOctober2014 = 1413127800;  // 2014-10-12 15:30 UTC
    const double host = loop.now();
    loop.useRealClock();
    core::setRealClockStart(kOctober2014);
    EXPECT_GE(loop.now(), kOctober2014);
    EXPECT_LT(loop.now(), kOctober2014 + 60);
    EXPECT_NEAR(core::Date::now().timeIntervalSince1970(), kOctober2014, 60);
    bool fired = false;
    loop.postAfter(0.05, [&] { fired = true; });
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 10)) << "a timer of the set clock never fell due";
    EXPECT_GE(loop.now(), kOctober2014 + 0.05);
    core::resetRealClock();
    EXPECT_GE(loop.now(), host);
    // The loop outlives this test, and tests that call advance() need the virtual clock back.
    loop.useVirtualClock();
}

TEST_F(RunLoopTest, RunUntilTimesOutWhenConditionNeverHolds) {
    EXPECT_FALSE(loop.runUntil([] { return false; }, 0.05));
}

TEST_F(RunLoopTest, NestedPumpingFromInsideATask) {
    bool inner = false, outerDone = false;
    loop.post([&] {
        loop.post([&] { inner = true; });
        // The outer task is still on the stack here, so the inner one can run only if the loop
        // takes up new tasks while nested in another.
        EXPECT_TRUE(loop.runUntil([&] { return inner; }, 1.0));
        outerDone = true;
    });
    EXPECT_TRUE(rltest::runUntil([&] { return outerDone; }));
}

TEST_F(RunLoopTest, RepeatingTimerFiresOnScheduleUntilInvalidated) {
    int fired = 0;
    auto timer = core::Timer::scheduled(60.0, true, [&](core::Timer& t) {
        // Invalidating from within the callback must stop the repeats at once. The advance of 300
        // below passes the due times 120, 180, 240, 300 and 360, yet only the first two fire,
        // which makes 3 in all.
        if (++fired == 3) t.invalidate();
    });
    rltest::advance(59);
    EXPECT_EQ(fired, 0);
    rltest::advance(1);
    EXPECT_EQ(fired, 1);
    rltest::advance(300);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, OneShotTimerFireEndsItAndReleasesWeakOwner) {
    int fired = 0;
    std::weak_ptr<core::Timer> weak;
    {
        auto timer = core::Timer::scheduled(5.0, false, [&](core::Timer&) { ++fired; });
        weak = timer;
        // Firing by hand uses up a one-shot timer, so its scheduled time at 5 seconds must pass
        // without a second call.
        timer->fire();
        EXPECT_FALSE(timer->isValid());
    }
    rltest::advance(10);
    EXPECT_EQ(fired, 1);
    // Once the local pointer is gone, the weak one expires only if the loop has dropped its own
    // reference too.
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, SerialQueueRunsInOrderAndCancelsQueuedWork) {
    core::SerialQueue q("test.serial");
    std::vector<int> seen;
    std::mutex m;
    // The first task signals that it has started and then spins until released. This keeps the
    // next three queued behind it, so cancelAll() is sure to find them waiting.
    std::atomic<bool> release{false}, started{false};
    q.async([&] {
        started = true;
        while (!release) std::this_thread::yield();
        std::lock_guard l(m);
        seen.push_back(0);
    });
    for (int i = 1; i <= 3; ++i)
        q.async([&, i] {
            std::lock_guard l(m);
            seen.push_back(i);
        });
    while (!started) std::this_thread::yield();
    // Removes only what has not begun: the running task still finishes and adds 0, and the queue
    // accepts new work afterwards, which adds 9.
    q.cancelAll();
    q.async([&] {
        std::lock_guard l(m);
        seen.push_back(9);
    });
    release = true;
    q.waitIdle();
    EXPECT_EQ(seen, (std::vector<int>{0, 9}));
    int v = 0;
    q.sync([&] { q.sync([&] { v = 42; }); });  // re-entrant sync runs directly
    EXPECT_EQ(v, 42);
}

// An owner whose last reference goes with a task of its own queue destroys
// the queue on the queue's thread; the worker must not touch the freed queue
// afterwards (a sanitizer build catches a slip here) and the next owner's
// queue works as before.
TEST_F(RunLoopTest, SerialQueueMayBeDestroyedByOneOfItsOwnTasks) {
    struct Owner {
        core::SerialQueue queue{"test.owned"};
        std::atomic<int>* destroyed;  // 1 on the queue's thread, 2 elsewhere
        explicit Owner(std::atomic<int>* flag) : destroyed(flag) {}
        // A destructor's body runs before the members are destroyed, so the queue can still be
        // asked whether this is its thread.
        ~Owner() { *destroyed = queue.isCurrent() ? 1 : 2; }
    };
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> destroyed{0};
        auto owner = std::make_shared<Owner>(&destroyed);
        std::atomic<bool> go{false};
        // The capture holds a second reference to the owner, and mutable lets the task reset it.
        owner->queue.async([keep = owner, &go]() mutable {
            while (!go) std::this_thread::yield();
            keep.reset();  // the last reference
        });
        owner->queue.async([] {});  // dropped by the destructor
        // Must come before go is set: with this reference gone, the one in the task is the last,
        // and the owner dies on the queue's thread.
        owner.reset();
        go = true;
        while (destroyed == 0) std::this_thread::yield();
        core::SerialQueue next("test.next");
        int v = 0;
        next.sync([&] { v = round; });
        EXPECT_EQ(v, round);
        EXPECT_EQ(destroyed, 1) << round;
    }
}

// Queues own no thread. A task that waits for another queue gets a worker of
// its own however long the chain (a fixed set of workers would hang here),
// and queues used one after the other reuse the workers instead of making a
// thread each.
TEST_F(RunLoopTest, SerialQueuesShareWorkersWithoutWaitingForEachOther) {
    std::vector<std::unique_ptr<core::SerialQueue>> chain;
    for (int i = 0; i < 40; ++i) chain.push_back(std::make_unique<core::SerialQueue>("test.chain"));
    // Each level runs the next one from inside its own sync(), so at the bottom all 40 queues are
    // busy at once. The innermost call returns 0 and every level adds 1, giving 40.
    std::function<int(size_t)> down = [&](size_t i) {
        if (i == chain.size()) return 0;
        int depth = 0;
        chain[i]->sync([&] {
            EXPECT_TRUE(chain[i]->isCurrent());
            if (i > 0) {
                EXPECT_FALSE(chain[i - 1]->isCurrent());
            }
            depth = down(i + 1) + 1;
        });
        return depth;
    };
    EXPECT_EQ(down(0), 40);

    // Reads the thread count that Linux reports for this process. substr(8) cuts off "Threads:"
    // and stoi skips the blank after it; -1 means the line was not found, which the ASSERT below
    // turns into a failure.
    auto threads = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
        return -1;
    };
    // Taken after the chain, so workers it left behind are part of the baseline. The 200 queues
    // that follow may add at most 2 threads.
    const int before = threads();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 200; ++i) {
        core::SerialQueue queue("test.one");
        int seen = -1;
        queue.async([&seen, i] { seen = i; });
        queue.waitIdle();
        EXPECT_EQ(seen, i);
    }
    EXPECT_LE(threads(), before + 2);
}

namespace {

// Another event loop, as the web engine's is served: events delivered from
// any thread, handled by dispatch() or during wait().
struct FakeExternalLoop {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<int> events;
    std::vector<int> handled;
    int dispatches = 0;
    int wakes = 0;
    // Remembers a wake() that comes before wait() begins, which a bare notification would lose.
    bool woken = false;

    // The caller must hold the mutex.
    void handleLocked() {
        while (!events.empty()) {
            handled.push_back(events.front());
            events.pop_front();
        }
    }
    void dispatch() {
        std::lock_guard lock(mutex);
        ++dispatches;
        handleLocked();
    }
    void wait(double seconds) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return woken || !events.empty(); });
        woken = false;
        handleLocked();
    }
    void wake() {
        std::lock_guard lock(mutex);
        ++wakes;
        woken = true;
        changed.notify_all();
    }
    void deliver(int event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }
    bool wasHandled(int event) {
        std::lock_guard lock(mutex);
        return std::find(handled.begin(), handled.end(), event) != handled.end();
    }
    // The hooks keep a plain pointer to this object, so they must be cleared before it is
    // destroyed.
    RunLoop::ExternalLoop hooks() {
        return {[this] { dispatch(); }, [this](double s) { wait(s); }, [this] { wake(); }};
    }
};

class RunLoopExternalTest : public RunLoopTest {
protected:
    FakeExternalLoop external;
    // Runs before the members are destroyed, while the hooks still point at a live object.
    void TearDown() override { loop.clearExternalLoop(); }
};

TEST_F(RunLoopExternalTest, TheOtherLoopIsServedWhileWaitingAndPostsWakeIt) {
    loop.setExternalLoop(external.hooks());
    loop.reset();  // kept across resets
    std::thread([&] { external.deliver(7); }).join();
    EXPECT_TRUE(rltest::runUntil([&] { return external.wasHandled(7); }));

    bool ran = false;
    std::thread([&] { core::dispatchMain([&] { ran = true; }); }).join();
    EXPECT_TRUE(rltest::runUntil([&] { return ran; }));
    // The post came from another thread, so the loop has to wake the external one in case it is
    // waiting.
    EXPECT_GT(external.wakes, 0);

    loop.clearExternalLoop();
    external.deliver(8);
    rltest::drain();
    // Event 8 stays in the fake's own deque, as nothing calls its hooks any more.
    EXPECT_FALSE(external.wasHandled(8));
}

TEST_F(RunLoopExternalTest, DrainingEndsEvenWhenTheOtherLoopAlwaysHasWork) {
    loop.setExternalLoop({[this] {
                              // Each dispatch leaves a new event behind, so a drain that waited
                              // for the external loop to fall idle would never return.
                              external.dispatch();
                              external.deliver(1);  // busy forever
                          },
                          [this](double s) { external.wait(s); }, [this] { external.wake(); }});
    int tasks = 0;
    loop.post([&] { ++tasks; });
    rltest::drain();
    EXPECT_EQ(tasks, 1);
    EXPECT_GT(external.dispatches, 0);
}

}  // namespace
