#pragma once
// Main-loop timers, one-shot or repeating, on the loop's clock. A timer keeps
// its block (not its owner): capture weak references to owners.
#include <functional>
#include <memory>

#include "platform/core/RunLoop.h"

namespace core {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    // Scheduled on the main loop at once. The loop holds the timer until it
    // is invalidated or, for a one-shot timer, has fired.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);
    ~Timer();

    void invalidate();
    // Fires now; a repeating timer keeps its schedule, a one-shot one ends.
    void fire();
    bool isValid() const { return valid_; }
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    double fireDate() const { return fireDate_; }

private:
    Timer(double interval, bool repeats, Block block);
    void schedule(double at);
    void onDue();

    double interval_;
    bool repeats_;
    Block block_;
    bool valid_ = true;
    double fireDate_ = 0;
    RunLoop::TaskId task_ = 0;
    std::shared_ptr<Timer> self_;  // the loop's hold, dropped on invalidate
};

}  // namespace core
