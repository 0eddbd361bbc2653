#include "platform/core/Queues.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace core {

namespace {

// Never destroyed: exit handlers reach it after the statics are gone.
struct ExitStops {
    std::mutex mutex;
    std::vector<std::function<void()>> stops;
};
ExitStops& exitStops() {
    static auto& s = *new ExitStops();
    return s;
}

void runExitStops() {
    auto& s = exitStops();
    for (;;) {
        std::function<void()> stop;
        {
            std::lock_guard lock(s.mutex);
            if (s.stops.empty()) return;
            stop = std::move(s.stops.back());
            s.stops.pop_back();
        }
        stop();
    }
}

// exit() first destroys the calling thread's thread-local objects, newest
// first, then runs exit handlers and static destructors. This one is made by
// static initialisation, on the main thread: when main() returns it goes
// after the main thread's later thread-locals and before any static object.
// So a static made after a worker started is destroyed only once the worker
// has stopped (an exit handler registered at the worker's start would run
// after that static's destructor, with the worker still at it).
struct MainThreadEnd {
    bool armed = false;
    ~MainThreadEnd() {
        if (armed) runExitStops();
    }
};
thread_local MainThreadEnd tMainThreadEnd;
const bool gMainThreadEndArmed = [] {
    tMainThreadEnd.armed = true;
    return true;
}();

}  // namespace

void stopAtProcessExit(std::function<void()> stop) {
    {
        auto& s = exitStops();
        std::lock_guard lock(s.mutex);
        s.stops.push_back(std::move(stop));
    }
    std::atexit(runExitStops);
}

namespace {

// The queue whose task this thread runs (nullptr outside tasks).
thread_local const void* tCurrentQueue = nullptr;
// Set once the queues have stopped at exit: a queue made later starts stopped.
std::atomic<bool> gQueuesStopped{false};

// The threads that run the queues' tasks. A job taken by a worker runs to its
// end, so every job waiting has a worker of its own set aside (a new thread
// when none is free): a task that waits for another queue never waits for a
// thread. Never destroyed; its threads never touch a queue after it stopped.
class QueueWorkers {
public:
    void run(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > free_) {
            ++free_;  // the new thread counts as free until it takes a job
            std::thread([this] { work(); }).detach();
        } else {
            wake_.notify_one();
        }
    }

    bool busy() {
        std::lock_guard lock(mutex_);
        return !jobs_.empty() || running_ > 0;
    }

private:
    // Threads unused this long end; a busy app keeps a few.
    static constexpr std::chrono::seconds kLinger{10};

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!wake_.wait_for(lock, kLinger, [&] { return !jobs_.empty(); })) {
                --free_;
                return;
            }
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            --free_;
            ++running_;
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            --running_;
            ++free_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    size_t free_ = 0;
    size_t running_ = 0;
};

QueueWorkers& queueWorkers() {
    static auto& w = *new QueueWorkers();
    return w;
}

}  // namespace

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)), state_(std::make_shared<State>()) {
    if (gQueuesStopped) state_->stopping = true;
    watch(state_);
}

SerialQueue::~SerialQueue() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->tasks);
    }
    dropped.clear();  // outside the lock: what a task held may reach for this queue
    state_->idle.notify_all();
    if (isCurrent()) return;  // the running task is this very call's caller: it finishes on its own
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return !state_->busy; });
}

void SerialQueue::enqueue(const std::shared_ptr<State>& state, std::function<void()> task) {
    state->tasks.push_back(std::move(task));
    if (state->scheduled) return;
    state->scheduled = true;
    queueWorkers().run([state] { drain(state); });
}

void SerialQueue::async(std::function<void()> task) {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    enqueue(state_, std::move(task));
}

void SerialQueue::sync(const std::function<void()>& task) {
    if (isCurrent()) {
        task();
        return;
    }
    struct Call {
        bool started = false;
        bool finished = false;
    };
    auto call = std::make_shared<Call>();
    auto state = state_;
    {
        std::unique_lock lock(state->mutex);
        if (!state->stopping) {
            enqueue(state, [&task, call, raw = state.get()] {
                {
                    std::lock_guard l(raw->mutex);
                    call->started = true;
                }
                task();
                {
                    std::lock_guard l(raw->mutex);
                    call->finished = true;
                }
                raw->idle.notify_all();
            });
            // A stop drops the call unless it has started; a started one ends first.
            state->idle.wait(lock, [&] { return call->finished || (state->stopping && !call->started); });
            if (call->finished) return;
        }
    }
    task();  // the queue has stopped: nothing else runs on it any more
}

void SerialQueue::cancelAll() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state_->mutex);
        dropped.swap(state_->tasks);
        if (!state_->busy) state_->idle.notify_all();
    }
    // Outside the lock: a task may hold the last reference to this queue's owner.
}

void SerialQueue::waitIdle() {
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [&] { return state_->tasks.empty() && !state_->busy; });
}

size_t SerialQueue::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->tasks.size() + (state_->busy ? 1 : 0);
}

bool SerialQueue::isCurrent() const { return tCurrentQueue == state_.get(); }

void SerialQueue::drain(const std::shared_ptr<State>& state) {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(state->mutex);
            if (state->stopping || state->tasks.empty()) {
                state->scheduled = false;
                state->idle.notify_all();
                return;
            }
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
            state->busy = true;
        }
        tCurrentQueue = state.get();
        if (task) task();
        task = nullptr;  // what the task held goes while the task still counts as running here
        tCurrentQueue = nullptr;
        {
            std::lock_guard lock(state->mutex);
            state->busy = false;
            if (state->tasks.empty()) state->idle.notify_all();
        }
    }
}

namespace {
// The workers of every queue, for the stop at exit. Never destroyed.
struct Watched {
    std::mutex mutex;
    std::vector<std::weak_ptr<void>> states;
};
Watched& watched() {
    static auto& w = *new Watched();
    return w;
}
}  // namespace

void SerialQueue::watch(const std::shared_ptr<State>& state) {
    auto& w = watched();
    static std::once_flag once;
    // A worker left running while the process exits would work on torn-down
    // libraries (the digest routines go with libcrypto's own exit handler,
    // after every handler registered here).
    std::call_once(once, [] { stopAtProcessExit([] { stopAllAtExit(); }); });
    std::lock_guard lock(w.mutex);
    std::erase_if(w.states, [](const std::weak_ptr<void>& s) { return s.expired(); });
    w.states.push_back(state);
}

void SerialQueue::stopAllAtExit() {
    gQueuesStopped = true;
    std::vector<std::shared_ptr<State>> states;
    {
        auto& w = watched();
        std::lock_guard lock(w.mutex);
        for (const auto& weak : w.states)
            if (auto s = weak.lock()) states.push_back(std::static_pointer_cast<State>(s));
    }
    for (const auto& s : states) {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(s->mutex);
            s->stopping = true;
            dropped.swap(s->tasks);
        }
        s->idle.notify_all();
        // Outside the lock: a task may hold the last reference to the queue's
        // owner, whose end destroys the queue.
        dropped.clear();
        // exit() called from a task of this queue: that task is the caller.
        if (tCurrentQueue == s.get()) continue;
        std::unique_lock lock(s->mutex);
        s->idle.wait(lock, [&] { return !s->busy; });
    }
}

namespace {

class GlobalPool;
GlobalPool& pool();

// Never destroyed (work posted while the process exits still finds it). Its
// threads stop at exit once they have run what was queued; work given to it
// after that runs at once on the caller's thread, so nothing asked is lost.
class GlobalPool {
public:
    GlobalPool() {
        unsigned n = std::thread::hardware_concurrency();
        if (n < 2) n = 2;
        if (n > 4) n = 4;
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
        stopAtProcessExit([] { pool().stop(); });
    }
    ~GlobalPool() = delete;
    void add(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                tasks_.push_back(std::move(task));
                cv_.notify_one();
                return;
            }
        }
        task();
    }
    void waitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return tasks_.empty() && busy_ == 0; });
    }
    bool busy() {
        std::lock_guard lock(mutex_);
        return !tasks_.empty() || busy_ > 0;
    }

private:
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_)
            if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    }
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
                if (stopping_ && tasks_.empty()) return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
                ++busy_;
            }
            task();
            {
                std::lock_guard lock(mutex_);
                --busy_;
                if (tasks_.empty() && busy_ == 0) idle_.notify_all();
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> tasks_;
    int busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

GlobalPool& pool() {
    static auto& p = *new GlobalPool();
    return p;
}

}  // namespace

void dispatchGlobal(std::function<void()> task) { pool().add(std::move(task)); }
void waitGlobalIdle() { pool().waitIdle(); }
bool backgroundWorkPending() { return queueWorkers().busy() || pool().busy(); }

}  // namespace core
