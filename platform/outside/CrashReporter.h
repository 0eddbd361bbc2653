#pragma once
// The crash reporter stand-in: records its start (API key), the user's
// identifier and name, and custom keys with their latest values. Nothing
// leaves the process. Thread-safe.
#include <string>

#include "platform/core/Json.h"

namespace outside {

class CrashReporter {
public:
    static void startWithAPIKey(const std::string& apiKey);
    static void setUserIdentifier(const std::string& identifier);
    static void setUserName(const std::string& name);
    static void setUserEmail(const std::string& email);
    // Custom keys; a later value replaces an earlier one.
    static void setObjectValue(const Json& value, const std::string& key);
    static void setIntValue(long long value, const std::string& key) { setObjectValue(Json(value), key); }
    static void setBoolValue(bool value, const std::string& key) { setObjectValue(Json(value), key); }

    static bool isStarted();
    static std::string apiKey();
    static std::string userIdentifier();
    static std::string userName();
    static std::string userEmail();
    static Json customKeys();  // object of key -> latest value
};

}  // namespace outside
