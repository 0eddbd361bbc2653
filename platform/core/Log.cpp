/*
 * Passes each record that meets the minimum level to the current sink, or to stderr when the
 * stored sink is empty. The sink and the minimum share one mutex, held from the level check until
 * the sink returns, so records never interleave and a sink must not call the level or sink
 * functions here either, as they take the same lock. Sinks are plain callables, so file, stderr
 * and tee sinks combine freely.
 */
#include "platform/core/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Reset.h"

namespace core {

namespace {

struct LogState {
    std::mutex mutex;
    LogSink sink;  // empty: the default
    LogLevel minimum = LogLevel::kInfo;
};

// Never destroyed: exit handlers (the store's last save) may still log.
LogState& state() {
    static auto& s = *new LogState();
    return s;
}

void writeToStderr(LogLevel level, std::string_view area, std::string_view message) {
    const std::string line = formatLogLine(level, area, message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Initialized for its side effect: the hook is registered during static initialization, and the
// returned true only gives the constant a value.
const bool gResetRegistered = [] {
    registerResetHook([] {
        LogState& s = state();
        std::lock_guard lock(s.mutex);
        s.sink = nullptr;
        s.minimum = LogLevel::kInfo;
    });
    return true;
}();

std::string utcTimestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Keeps the part below one second: 1700000000123 ms since the epoch leaves 123.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[40];
    // n is 19 for a four-digit year, so snprintf writes over the terminator and ends the text
    // with, say, ".123Z".
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", int(millis));
    return text;
}

}  // namespace

void log(LogLevel level, std::string_view area, std::string_view message) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (level < s.minimum) return;
    if (s.sink)
        s.sink(level, area, message);
    else
        writeToStderr(level, area, message);
}

void logIfFailed(const Status& status, std::string_view area, std::string_view what) {
    if (status.ok()) return;
    std::string message(what);
    message += ": ";
    message += status.error().description();
    log(LogLevel::kWarning, area, message);
}

void setLogMinimumLevel(LogLevel level) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.minimum = level;
}

LogLevel logMinimumLevel() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.minimum;
}

LogSink setLogSink(LogSink sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // The caller gets a callable sink even when the default was in place, so it can be teed or put
    // back without a check for empty.
    LogSink previous = s.sink ? std::move(s.sink) : stderrLogSink();
    s.sink = std::move(sink);
    return previous;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::kDebug:
        return "debug";
    case LogLevel::kInfo:
        return "info";
    case LogLevel::kWarning:
        return "warning";
    case LogLevel::kError:
        return "error";
    }
    // Reached only by a number cast to LogLevel that matches no enumerator.
    return "?";
}

std::string formatLogLine(LogLevel level, std::string_view area, std::string_view message) {
    std::string line;
    // 16 covers the longest extra text: "[" and "] " take 3, "warning: " takes 9, and a newline
    // added by the caller 1.
    line.reserve(area.size() + message.size() + 16);
    line += '[';
    line += area;
    line += "] ";
    if (level != LogLevel::kInfo) {
        line += logLevelName(level);
        line += ": ";
    }
    line += message;
    return line;
}

LogSink stderrLogSink() { return writeToStderr; }

Result<LogSink> fileLogSink(const std::filesystem::path& file) {
    std::FILE* raw = std::fopen(file.c_str(), "a");
    if (!raw) return Error("core.log", 1, "Cannot open the log file " + file.string());
    // std::function needs a copyable callable, so copies of the sink share one FILE, which closes
    // with the last of them.
    std::shared_ptr<std::FILE> out(raw, [](std::FILE* f) { std::fclose(f); });
    return LogSink([out](LogLevel level, std::string_view area, std::string_view message) {
        const std::string line = utcTimestamp() + " " + formatLogLine(level, area, message) + "\n";
        std::fwrite(line.data(), 1, line.size(), out.get());
        std::fflush(out.get());
    });
}

LogSink teeLogSinks(LogSink first, LogSink second) {
    return [first = std::move(first), second = std::move(second)](LogLevel level, std::string_view area,
                                                                  std::string_view message) {
        // Calling an empty std::function throws, so an empty side is skipped.
        if (first) first(level, area, message);
        if (second) second(level, area, message);
    };
}

}  // namespace core
