#include "platform/core/RunLoop.h"
#include "platform/core/RealClock.h"
#include "platform/core/ThreadCheck.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace core {

RunLoop& RunLoop::main() {
    // Never destroyed: whatever still cancels a timer or posts a task while
    // the process exits finds the loop.
    static auto& loop = *new RunLoop();
    return loop;
}

namespace {
// Static initialisation runs on the process's main thread: that is the loop's
// thread, even when a worker (a task of the global queue posting its result)
// is the first to ask for the loop.
const std::thread::id gProcessMainThread = std::this_thread::get_id();
// Added to the host's clock (setRealClockStart); read without the loop's lock.
std::atomic<double> gRealOffset{0};
}  // namespace

// Made during static initialisation of another file, the loop is on the
// thread running it: the main thread as well.
RunLoop::RunLoop()
    : mainThread_(gProcessMainThread != std::thread::id() ? gProcessMainThread : std::this_thread::get_id()) {}

double RunLoop::realNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() + gRealOffset;
}

void RunLoop::useVirtualClock(double start) {
    std::lock_guard lock(mutex_);
    virtual_ = true;
    virtualNow_ = start;
}

void RunLoop::useVirtualClock() { useVirtualClock(realNow()); }

void RunLoop::useRealClock() {
    std::lock_guard lock(mutex_);
    virtual_ = false;
}

void setRealClockStart(double start) {
    using namespace std::chrono;
    gRealOffset = start - duration<double>(system_clock::now().time_since_epoch()).count();
}

void resetRealClock() { gRealOffset = 0; }

bool RunLoop::isVirtual() const {
    std::lock_guard lock(mutex_);
    return virtual_;
}

double RunLoop::now() const {
    {
        std::lock_guard lock(mutex_);
        if (virtual_) return virtualNow_;
    }
    return realNow();
}

void RunLoop::setNow(double seconds) {
    std::lock_guard lock(mutex_);
    if (virtual_) virtualNow_ = seconds;
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
        if (external_.wake) external_.wake();
    }
    wake_.notify_all();
}

RunLoop::TaskId RunLoop::postAfter(double seconds, Task task) {
    if (!(seconds > 0)) seconds = 0;  // also catches NaN
    double base = now();
    TaskId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        double due = base + seconds;
        timed_.emplace(std::make_pair(due, id), std::move(task));
        dueOf_[id] = due;
        if (external_.wake) external_.wake();
    }
    wake_.notify_all();
    return id;
}

void RunLoop::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    auto it = dueOf_.find(id);
    if (it == dueOf_.end()) return;
    timed_.erase({it->second, id});
    dueOf_.erase(it);
}

bool RunLoop::runPosted() {
    // Runs the tasks queued at entry; tasks they post wait for the next pass,
    // so a task that re-posts itself cannot starve the loop.
    size_t count;
    {
        std::lock_guard lock(mutex_);
        count = posted_.size();
    }
    bool ran = false;
    for (size_t i = 0; i < count; ++i) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) break;
            task = std::move(posted_.front());
            posted_.pop_front();
        }
        if (task) task();
        ran = true;
    }
    return ran;
}

bool RunLoop::runDueTimers(double upTo) {
    bool ran = false;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (timed_.empty()) break;
            auto it = timed_.begin();
            if (it->first.first > upTo) break;
            task = std::move(it->second);
            dueOf_.erase(it->first.second);
            timed_.erase(it);
        }
        if (task) task();
        ran = true;
        runPosted();
    }
    return ran;
}

std::optional<double> RunLoop::nextDue() const {
    std::lock_guard lock(mutex_);
    if (timed_.empty()) return std::nullopt;
    return timed_.begin()->first.first;
}

bool RunLoop::runOnce() {
    RL_ASSERT_MAIN_THREAD();
    bool ran = runPosted();
    std::function<void()> dispatch;
    if (isMainThread()) {
        std::lock_guard lock(mutex_);
        dispatch = external_.dispatch;
    }
    if (dispatch) dispatch();
    ran = runDueTimers(now()) || ran;
    return ran;
}

void RunLoop::setExternalLoop(ExternalLoop loop) {
    RL_ASSERT_MAIN_THREAD();
    std::lock_guard lock(mutex_);
    external_ = std::move(loop);
}

void RunLoop::clearExternalLoop() {
    RL_ASSERT_MAIN_THREAD();
    setExternalLoop({});
}

void RunLoop::advance(double seconds) {
    RL_ASSERT_MAIN_THREAD();
    if (!(seconds > 0)) seconds = 0;
    if (!isVirtual()) {
        runUntil([] { return false; }, seconds);
        return;
    }
    double target = now() + seconds;
    runPosted();
    for (;;) {
        auto due = nextDue();
        if (!due || *due > target) break;
        {
            std::lock_guard lock(mutex_);
            if (*due > virtualNow_) virtualNow_ = *due;
        }
        runDueTimers(*due);
        runPosted();
    }
    {
        std::lock_guard lock(mutex_);
        if (target > virtualNow_) virtualNow_ = target;
    }
    runPosted();
}

bool RunLoop::runUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    RL_ASSERT_MAIN_THREAD();
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        runOnce();
        if (condition()) return true;
        if (clock::now() >= deadline) return false;
        std::unique_lock lock(mutex_);
        auto wakeAt = deadline;
        if (!virtual_ && !timed_.empty()) {
            double wait = timed_.begin()->first.first - realNow();
            auto at = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(wait > 0 ? wait : 0));
            if (at < wakeAt) wakeAt = at;
        }
        // Short slices keep conditions that change off the loop (other
        // threads' state) from waiting for the whole time-out.
        auto slice = clock::now() + std::chrono::milliseconds(5);
        if (slice < wakeAt) wakeAt = slice;
        if (external_.wait && isMainThread()) {
            if (!posted_.empty()) continue;
            auto wait = external_.wait;
            lock.unlock();
            // A post after the check above wakes the other loop, so nothing is missed.
            wait(std::chrono::duration<double>(wakeAt - clock::now()).count());
            continue;
        }
        wake_.wait_until(lock, wakeAt, [&] { return !posted_.empty(); });
    }
}

void RunLoop::run() {
    RL_ASSERT_MAIN_THREAD();
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        runUntil([this] {
            std::lock_guard lock(mutex_);
            return stopped_;
        }, 0.05);
    }
}

void RunLoop::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

bool RunLoop::isMainThread() const { return std::this_thread::get_id() == mainThread_; }

void RunLoop::reset() {
    std::deque<Task> posted;
    std::map<std::pair<double, TaskId>, Task> timed;
    {
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
        timed.swap(timed_);
        dueOf_.clear();
        stopped_ = false;
    }
    // Destroyed outside the lock: captured objects may post in destructors.
}

size_t RunLoop::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return timed_.size();
}

}  // namespace core
