/*
 * Runs a function once per guard: a caller claims the run under the mutex, works without it, and a
 * scope object records the outcome and wakes those who wait.
 */
#include "platform/core/Once.h"

namespace core {

bool OnceGuard::call(const std::function<void()>& fn) {
    std::unique_lock lock(mutex_);
    if (done_) return false;
    if (running_ && runner_ == std::this_thread::get_id()) return false;
    ++waiting_;
    finished_.wait(lock, [&] { return !running_; });
    --waiting_;
    // A waiter leaves if the run succeeded; if it threw, the first to wake takes over the run.
    if (done_) return false;
    running_ = true;
    runner_ = std::this_thread::get_id();
    // Released so that fn may re-enter call() without deadlocking.
    lock.unlock();
    struct Unwind {  // leaves the guard unrun if fn throws
        OnceGuard& g;
        bool ok = false;
        ~Unwind() {
            std::lock_guard l(g.mutex_);
            g.done_ = ok;
            g.running_ = false;
            g.runner_ = {};
            g.finished_.notify_all();
        }
    } unwind{*this};
    if (fn) fn();
    unwind.ok = true;
    return true;
}

bool OnceGuard::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

size_t OnceGuard::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void OnceGuard::reset() {
    std::unique_lock lock(mutex_);
    if (!(running_ && runner_ == std::this_thread::get_id())) finished_.wait(lock, [&] { return !running_; });
    done_ = false;
}

}  // namespace core
