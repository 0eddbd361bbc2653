#pragma once
// The process-wide instance of a class, made on first use and forgotten when
// the process state is reset (each test starts without it). Thread-safe.
// Keep one per class as a function-local static.
//
// The instance is never destroyed at process exit: the holder is trivially
// destructible and keeps the instance in memory that nothing frees, so no
// destructor of a shared instance runs after another static object is gone,
// whatever order they were made in.
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/core/Reset.h"

namespace core {

template <typename T>
class SharedInstance {
public:
    // The instance; `make` builds it on first use and after a reset.
    std::shared_ptr<T> get(const std::function<std::shared_ptr<T>()>& make) {
        registerReset();
        std::lock_guard lock(mutex_);
        if (!instance_) instance_ = make();
        return instance_;
    }
    // Builds the instance only when there is none yet; nullptr when one
    // already exists (for classes that refuse a second instance).
    std::shared_ptr<T> makeIfNone(const std::function<std::shared_ptr<T>()>& make) {
        registerReset();
        std::lock_guard lock(mutex_);
        if (instance_) return nullptr;
        instance_ = make();
        return instance_;
    }

private:
    void registerReset() {
        static_assert(std::is_trivially_destructible_v<SharedInstance>, "exit must not destroy the instance");
        std::call_once(registered_, [this] {
            registerResetHook([this] {
                std::shared_ptr<T> old;
                {
                    std::lock_guard lock(mutex_);
                    old = std::move(instance_);
                }
                // `old` is released here, outside the lock: its destructor may
                // reach for other shared instances, or this one.
            });
        });
    }

    std::once_flag registered_;
    std::mutex mutex_;
    std::shared_ptr<T>& instance_ = *new std::shared_ptr<T>();
};

}  // namespace core
