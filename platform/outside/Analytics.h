#pragma once
// The usage-analytics service stand-in: records the session start (app key
// and channel), global values, page begin and end, and events with a label
// or parameters, in order. Texts are kept byte for byte (the app's event
// names are Chinese). Thread-safe.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

namespace outside {

struct AnalyticsRecord {
    enum class Kind { PageBegin, PageEnd, Event };
    Kind kind = Kind::Event;
    std::string name;                  // page name or event id
    std::optional<std::string> label;  // events with a label
    Json parameters;                   // events with parameters (an object), else null
};

class Analytics {
public:
    static void startWithAppkey(const std::string& appKey, const std::string& channelId);
    static void setCrashReportEnabled(bool enabled);
    static void setLogEnabled(bool enabled);
    static void setGlobalValue(const std::string& key, const std::string& value);
    static void beginLogPageView(const std::string& page);
    static void endLogPageView(const std::string& page);
    static void event(const std::string& eventId);
    static void event(const std::string& eventId, const std::string& label);
    static void event(const std::string& eventId, const char* label) { event(eventId, std::string(label)); }
    static void event(const std::string& eventId, const Json& parameters);
    // An event with both a label and parameters (the screens' trackEvent form).
    static void event(const std::string& eventId, const std::string& label, const Json& parameters);

    // What was recorded (tests, runner).
    static bool isStarted();
    static std::string appKey();
    static std::string channelId();
    static bool crashReportEnabled();  // default true, as the service starts
    static bool logEnabled();          // default true
    static Json globalValues();
    static std::vector<AnalyticsRecord> records();
    static std::vector<AnalyticsRecord> events(const std::string& eventId = "");  // all events, or those of one id
    // Pages begun and not yet ended, in the order they began.
    static std::vector<std::string> openPages();
};

}  // namespace outside
