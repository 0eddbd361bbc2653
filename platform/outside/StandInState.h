#pragma once
// Process-wide state of a stand-in, guarded by a mutex and put back to its
// defaults by core::resetProcessState (between tests). Internal helper.
#include <mutex>

#include "platform/core/Reset.h"

namespace outside::detail {

template <typename State>
struct Guarded {
    std::mutex mutex;
    State state;
};

// The single instance for State; its reset hook is registered on first use.
template <typename State>
Guarded<State>& standIn() {
    static Guarded<State>* g = [] {
        auto* made = new Guarded<State>;
        core::registerResetHook([made] {
            std::lock_guard<std::mutex> lock(made->mutex);
            made->state = State{};
        });
        return made;
    }();
    return *g;
}

template <typename State, typename Fn>
auto withState(Fn&& fn) {
    auto& g = standIn<State>();
    std::lock_guard<std::mutex> lock(g.mutex);
    return fn(g.state);
}

}  // namespace outside::detail
