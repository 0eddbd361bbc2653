#pragma once
// The one log of the app and its platform. Code that has something to say
// that no caller is told (a refused call, a file that could not be written in
// the background, a screen that is not registered) logs it here, never on
// stderr directly.
//
// Records go to one replaceable sink. The default writes one line per record
// on stderr; tests capture records (rltest::LogCapture), and the app runner
// writes them to stderr and to a file in the app home (fileLogSink,
// teeLogSinks). A process reset (core::resetProcessState) puts the default
// sink and level back.
//
// Threads: log from any thread. The sink is called with the log's lock held,
// one record at a time, on the thread that logged; a sink must not log.
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/core/Error.h"

namespace core {

// Numbers are stable: files written by fileLogSink name the level, not this.
enum class LogLevel { kDebug = 0, kInfo = 1, kWarning = 2, kError = 3 };

// `area` is the part that logs, as short as a platform area or a class name
// ("ui", "http", "OstraModel").
using LogSink = std::function<void(LogLevel level, std::string_view area, std::string_view message)>;

void log(LogLevel level, std::string_view area, std::string_view message);
inline void logDebug(std::string_view area, std::string_view message) { log(LogLevel::kDebug, area, message); }
inline void logInfo(std::string_view area, std::string_view message) { log(LogLevel::kInfo, area, message); }
inline void logWarning(std::string_view area, std::string_view message) { log(LogLevel::kWarning, area, message); }
inline void logError(std::string_view area, std::string_view message) { log(LogLevel::kError, area, message); }

// For a failure no caller can act on but that must not go unseen (a
// best-effort save in the background): a warning "<what>: <error>" when
// `status` failed, nothing otherwise.
void logIfFailed(const Status& status, std::string_view area, std::string_view what);

// Records below the minimum never reach the sink. The default is kInfo.
void setLogMinimumLevel(LogLevel level);
LogLevel logMinimumLevel();

// Replaces the sink and returns the one it replaces; an empty sink puts the
// default (stderrLogSink) back.
LogSink setLogSink(LogSink sink);

// "debug", "info", "warning", "error".
const char* logLevelName(LogLevel level);
// One record as a line, without the newline: "[area] warning: message"
// (info records carry no level word: "[area] message").
std::string formatLogLine(LogLevel level, std::string_view area, std::string_view message);

// The default sink: formatLogLine on stderr.
LogSink stderrLogSink();
// Appends each record to `file` as "<ISO 8601 UTC time> <line>", flushed per
// record so a crash loses nothing already logged. The folder must exist; a
// file that cannot be opened is an error. Later write failures are dropped
// (a log has nowhere to report its own failures).
Result<LogSink> fileLogSink(const std::filesystem::path& file);
// Hands every record to both sinks, `first` first.
LogSink teeLogSinks(LogSink first, LogSink second);

}  // namespace core
