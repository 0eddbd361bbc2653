#pragma once
// Build-once guards that tolerate re-entry. Some singletons call back into
// their own sharedInstance() while they are being set up (the app state
// does); a plain std::call_once would deadlock there, and a naive
// "if (!instance) instance = build()" would build twice. These guards hand
// the nested call on the building thread what exists so far, and make other
// threads wait until the build is over.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/core/Reset.h"

namespace core {

// Runs a function once per guard. A call from inside that function on the
// same thread returns false at once (the work is under way); calls from other
// threads block until it has finished. If the function throws, the guard is
// left unrun and the exception passes on.
class OnceGuard {
public:
    // True when this call ran `fn`.
    bool call(const std::function<void()>& fn);
    bool done() const;
    // Threads blocked until the run in progress ends (for tests).
    size_t waiting() const;
    // Forgets that it ran (tests). Waits for a run in progress on another thread.
    void reset();

private:
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    bool running_ = false;
    std::thread::id runner_;
    size_t waiting_ = 0;
};

// The one instance of T, built in two steps so that it can be handed out
// while still being set up:
//   static std::shared_ptr<AppState> sharedInstance() {
//       return core::ReentrantSingleton<AppState>::get(
//           [] { return std::make_shared<AppState>(); },
//           [](const std::shared_ptr<AppState>& s) { s->restore(); });
//   }
// The first call runs make(), publishes its result, then runs setup() on it.
// While setup() runs, get() on the same thread returns the published,
// partly set-up instance; get() from inside make() returns nullptr (there is
// nothing to hand out yet). Other threads wait until setup() has returned.
// Every later call returns the instance without running anything. When
// make() gives nullptr nothing is kept and the next call tries again.
// The instance is forgotten when the process state is reset (tests).
template <typename T>
class ReentrantSingleton {
public:
    using Make = std::function<std::shared_ptr<T>()>;
    using Setup = std::function<void(const std::shared_ptr<T>&)>;

    static std::shared_ptr<T> get(const Make& make, const Setup& setup = nullptr) {
        registerReset();
        State& s = state();
        std::unique_lock lock(s.mutex);
        if (s.ready) return s.instance;
        if (s.building && s.builder == std::this_thread::get_id()) return s.instance;
        ++s.waiting;
        s.finished.wait(lock, [&] { return !s.building; });
        --s.waiting;
        if (s.ready) return s.instance;

        s.building = true;
        s.builder = std::this_thread::get_id();
        lock.unlock();
        struct Unwind {  // leaves the guard usable if make() or setup() throws
            State& s;
            bool ok = false;
            ~Unwind() {
                if (ok) return;
                std::lock_guard l(s.mutex);
                s.instance = nullptr;
                s.building = false;
                s.builder = {};
                s.finished.notify_all();
            }
        } unwind{s};
        std::shared_ptr<T> built = make();
        {
            std::lock_guard l(s.mutex);
            s.instance = built;
        }
        if (setup && built) setup(built);
        unwind.ok = true;
        lock.lock();
        s.ready = built != nullptr;
        s.building = false;
        s.builder = {};
        s.finished.notify_all();
        return s.instance;
    }

    // The instance if one was published (possibly still being set up), else nullptr.
    static std::shared_ptr<T> existing() {
        State& s = state();
        std::lock_guard lock(s.mutex);
        return s.instance;
    }

    // Threads blocked until the build in progress ends (for tests).
    static size_t waiting() {
        State& s = state();
        std::lock_guard lock(s.mutex);
        return s.waiting;
    }

    // Forgets the instance. Waits for a build in progress on another thread.
    static void reset() {
        State& s = state();
        std::unique_lock lock(s.mutex);
        if (!(s.building && s.builder == std::this_thread::get_id())) s.finished.wait(lock, [&] { return !s.building; });
        s.instance = nullptr;
        s.ready = false;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable finished;
        std::shared_ptr<T> instance;
        bool ready = false;
        bool building = false;
        std::thread::id builder;
        size_t waiting = 0;
    };
    static State& state() {
        static State s;
        return s;
    }
    static void registerReset() {
        static std::once_flag once;
        std::call_once(once, [] { registerResetHook([] { reset(); }); });
    }
};

}  // namespace core
