/*
 * Runs a block once or repeatedly through delayed tasks on the main loop. Each task holds the
 * timer weakly, while self_ keeps it alive until invalidate(). A repeating timer queues its next
 * task before running its block.
 */
#include "platform/core/Timer.h"

#include <cmath>

namespace core {

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(std::isfinite(interval) && interval > 0 ? interval : 0), repeats_(repeats), block_(std::move(block)) {
    // A zero-interval repeating timer would spin the loop.
    if (repeats_ && interval_ < 0.0001) interval_ = 0.0001;
}

Timer::~Timer() {
    if (task_) RunLoop::main().cancel(task_);
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    std::shared_ptr<Timer> t(new Timer(interval, repeats, std::move(block)));
    t->self_ = t;
    t->schedule(RunLoop::main().now() + t->interval_);
    return t;
}

void Timer::schedule(double at) {
    fireDate_ = at;
    std::weak_ptr<Timer> weak = weak_from_this();
    double delay = at - RunLoop::main().now();
    task_ = RunLoop::main().postAfter(delay, [weak] {
        if (auto t = weak.lock()) t->onDue();
    });
}

void Timer::onDue() {
    task_ = 0;
    if (!valid_) return;
    auto keep = shared_from_this();
    // Counted from the planned time, so lateness does not add up: due at 10 with interval 2, it
    // aims for 12 even when run at 10.3.
    if (repeats_) schedule(fireDate_ + interval_);
    // The copy lets the block call invalidate(), which clears block_, without destroying the
    // function being run.
    Block block = block_;
    if (block) block(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (task_) {
        RunLoop::main().cancel(task_);
        task_ = 0;
    }
    block_ = nullptr;
    auto keep = std::move(self_);  // may release the last reference after return
}

void Timer::fire() {
    if (!valid_) return;
    auto keep = shared_from_this();
    Block block = block_;
    if (block) block(*this);
    if (!repeats_) invalidate();
}

}  // namespace core
