#pragma once
// The main loop. Every callback, completion and timer of the app runs on it.
//
// Posted tasks run in the order they were posted, from any thread. Timed
// tasks run by the loop's clock: real in the runner, virtual in tests, where
// only advance() moves time. runUntil() pumps posted tasks (including those
// arriving from other threads) until a condition holds or a real time-out
// passes; with a virtual clock it never fires future timers. Nested pumping
// from inside a task is allowed.
//
// Another event loop (the web engine's) can be served from this one: every
// turn lets it handle what is ready, and waiting happens inside it, so its
// events are handled as soon as they arrive.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace core {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TaskId = uint64_t;

    // The loop of the process's main thread, whichever thread asks first;
    // never destroyed.
    static RunLoop& main();

    // Clock. The virtual clock starts at `start` (seconds since 1970).
    void useVirtualClock(double start);
    void useVirtualClock();  // starts at the current real time
    void useRealClock();
    bool isVirtual() const;
    double now() const;  // seconds since 1970
    // Tests may set "now" directly (virtual clock only; timers do not fire).
    void setNow(double seconds);

    // Thread-safe. Runs on the next turn, after tasks posted before it.
    void post(Task task);
    // Thread-safe. Runs once `seconds` have passed on the loop's clock.
    TaskId postAfter(double seconds, Task task);
    // Thread-safe. A cancelled timed task never runs; unknown ids are ignored.
    void cancel(TaskId id);

    // Runs everything runnable now (posted tasks, due timers). Returns
    // whether anything ran.
    bool runOnce();
    // Virtual clock: moves time forward, firing due timers in time order and
    // draining posted tasks between them. Real clock: pumps for that long.
    void advance(double seconds);
    // Pumps until `condition` holds (true) or `timeoutSeconds` of real time
    // pass (false).
    bool runUntil(const std::function<bool()>& condition, double timeoutSeconds);

    // Runner: run until stop().
    void run();
    void stop();

    // The other event loop. `dispatch` handles what is ready without blocking
    // (its work does not count as "ran" for runOnce, so draining stays
    // bounded); `wait` blocks at most the given seconds until it has events
    // and handles them; `wake` may be called from any thread and ends a wait
    // early. Main thread only; the loop is kept until cleared, reset() keeps it.
    struct ExternalLoop {
        std::function<void()> dispatch;
        std::function<void(double seconds)> wait;
        std::function<void()> wake;
    };
    void setExternalLoop(ExternalLoop loop);
    void clearExternalLoop();

    bool isMainThread() const;
    // Drops every queued and timed task; used between tests.
    void reset();
    size_t pendingTimers() const;
    // When the next timed task is due on the loop's clock (the runner waits
    // for a still app); none when no task is timed.
    std::optional<double> nextTimerDue() const { return nextDue(); }

private:
    RunLoop();
    struct Timed {
        double due;
        TaskId id;
        Task task;
    };
    bool runPosted();
    bool runDueTimers(double upTo);
    double realNow() const;
    std::optional<double> nextDue() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> posted_;
    std::map<std::pair<double, TaskId>, Task> timed_;
    std::map<TaskId, double> dueOf_;
    TaskId nextId_ = 1;
    bool virtual_ = false;
    double virtualNow_ = 0;
    bool stopped_ = false;
    std::thread::id mainThread_;
    ExternalLoop external_;  // its wake is called under mutex_
};

// Conveniences in the shape the app uses.
inline void dispatchMain(RunLoop::Task task) { RunLoop::main().post(std::move(task)); }
inline RunLoop::TaskId dispatchAfter(double seconds, RunLoop::Task task) {
    return RunLoop::main().postAfter(seconds, std::move(task));
}

}  // namespace core
