/*
 * Keeps a mutex-guarded list of callbacks that outlives each reset, so the next one runs them
 * again.
 */
#include "platform/core/Reset.h"

#include <mutex>
#include <vector>

namespace core {

namespace {
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
}  // namespace

void registerResetHook(std::function<void()> hook) {
    std::lock_guard lock(hookMutex());
    hooks().push_back(std::move(hook));
}

void resetProcessState() {
    // Hooks run from a copy, unlocked: one may register another without deadlock, first run at the
    // next reset.
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(hookMutex());
        copy = hooks();
    }
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)();
}

}  // namespace core
