#pragma once
// A process-wide setting (a host name, a flag) with a default it returns to
// when the process state is reset, so each test starts from the default.
// Thread-safe. Keep one per setting, made once and never destroyed
// (`static auto& s = *new ResettableValue<T>(...)`), so threads still
// running at exit can read it.
#include <mutex>
#include <utility>

#include "platform/core/Reset.h"

namespace core {

template <typename T>
class ResettableValue {
public:
    explicit ResettableValue(T initial) : default_(initial), value_(std::move(initial)) {
        registerResetHook([this] { set(default_); });
    }
    ResettableValue(const ResettableValue&) = delete;
    ResettableValue& operator=(const ResettableValue&) = delete;

    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    const T default_;
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace core
