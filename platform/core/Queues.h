#pragma once
// Work off the main loop. A SerialQueue runs its tasks one at a time, in
// order, off the calling thread; cancelAll() drops work that has not started.
// Queues own no thread: a queue with work borrows one of a shared set of
// workers until its tasks run out (threads are made only when every worker
// is taken, and end after a while unused), so making a queue costs no thread
// and a task never waits for another queue's task.
// Results go back to the main loop with dispatchMain(); a task never waits
// for the main loop.
//
// When the process exits, every queue stops before any static object is
// destroyed and before the libraries it uses are torn down (a queue that is
// never destroyed included): queued tasks are dropped and the running one
// ends first. After that, async() drops its task and sync() runs its task on
// the caller's thread.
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
    // Drops queued tasks and waits for the running one; destroyed from a task
    // of its own, it lets that task finish on its own and returns at once.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return name_; }
    void async(std::function<void()> task);
    // Runs `task` on the queue and waits for it. Called from the queue's own
    // thread, or once the queue has stopped, it runs directly instead of
    // deadlocking.
    void sync(const std::function<void()>& task);
    void cancelAll();
    // Blocks until everything queued so far has run (tests).
    void waitIdle();
    size_t pending() const;
    bool isCurrent() const;

private:
    // The worker owns its share of this, so a queue destroyed by one of its
    // own tasks leaves the worker nothing dangling to read.
    struct State {
        std::mutex mutex;
        std::condition_variable idle;
        std::deque<std::function<void()>> tasks;
        bool busy = false;       // a task runs
        bool scheduled = false;  // a worker has been asked to run the tasks
        bool stopping = false;
    };
    // Queues the task and, unless a worker already serves the queue, asks one. Lock held.
    static void enqueue(const std::shared_ptr<State>& state, std::function<void()> task);
    // A worker's turn on the queue: its tasks, one after the other, until none is left.
    static void drain(const std::shared_ptr<State>& state);
    static void watch(const std::shared_ptr<State>& state);
    static void stopAllAtExit();
    std::string name_;
    std::shared_ptr<State> state_;
};

// The shared background queue for saves and imports (concurrent pool). When
// the process exits its threads first finish what was queued; work given to
// it later (by exit handlers) runs at once on the caller's thread.
void dispatchGlobal(std::function<void()> task);
// Waits for all global work queued so far (tests and orderly shutdown).
void waitGlobalIdle();
// Whether any queue or the global pool has a task queued or running now
// (the runner waits for a still app); a snapshot, from any thread.
bool backgroundWorkPending();

// Runs `stop` once when the process exits, for a worker thread that must not
// outlive what it uses. Stops run newest first. An exit on the main thread
// (main() returning) runs them as a thread-local object that static
// initialisation made on the main thread goes: before any static object is
// destroyed and before every exit handler, whenever the worker started. An
// exit on another thread runs them from an exit handler registered with each
// stop, so they still come before the handlers of the libraries made before.
void stopAtProcessExit(std::function<void()> stop);

}  // namespace core
