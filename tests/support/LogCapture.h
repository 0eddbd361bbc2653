#pragma once
// Captures the log while it lives: every record at or above `minimum` is kept
// (and not written to stderr); the previous sink and level come back at the
// end. Records may arrive from any thread. Make it after the test's TempHome:
// a process reset puts the default sink back.
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace rltest {

class LogCapture {
public:
    struct Record {
        core::LogLevel level;
        std::string area;
        std::string message;
    };

    explicit LogCapture(core::LogLevel minimum = core::LogLevel::kDebug) : previousLevel_(core::logMinimumLevel()) {
        core::setLogMinimumLevel(minimum);
        previousSink_ = core::setLogSink([this](core::LogLevel level, std::string_view area, std::string_view message) {
            std::lock_guard lock(mutex_);
            records_.push_back({level, std::string(area), std::string(message)});
        });
    }
    ~LogCapture() {
        core::setLogSink(std::move(previousSink_));
        core::setLogMinimumLevel(previousLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Record> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }
    // Whether a record of `area` (any area when empty) holds `part`.
    bool contains(std::string_view part, std::string_view area = {}) const {
        std::lock_guard lock(mutex_);
        for (const auto& r : records_)
            if ((area.empty() || r.area == area) && r.message.find(part) != std::string::npos) return true;
        return false;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        records_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Record> records_;
    core::LogSink previousSink_;
    core::LogLevel previousLevel_;
};

}  // namespace rltest
