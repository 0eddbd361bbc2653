#pragma once
// Work off the main loop. A SerialQueue runs its tasks one at a time, in
// order, on its own thread; cancelAll() drops work that has not started.
// Results go back to the main loop with dispatchMain().
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace core {

class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue();  // waits for the running task, drops queued ones
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return name_; }
    void async(std::function<void()> task);
    // Runs `task` on the queue and waits for it. Called from the queue's own
    // thread it runs directly instead of deadlocking.
    void sync(const std::function<void()>& task);
    void cancelAll();
    // Blocks until everything queued so far has run (tests).
    void waitIdle();
    size_t pending() const;
    bool isCurrent() const;

private:
    void work();
    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The shared background queue for saves and imports (concurrent pool). When
// the process exits its threads first finish what was queued; work given to
// it later (by exit handlers) runs at once on the caller's thread.
void dispatchGlobal(std::function<void()> task);
// Waits for all global work queued so far (tests and orderly shutdown).
void waitGlobalIdle();

}  // namespace core
