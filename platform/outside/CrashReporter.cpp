/*
 * Holds what the app tells the crash reporter in one CrashReporterState, which the setters
 * overwrite and the getters copy out through withState. The setters do not check for a start, so
 * user details and custom keys may be given before or after it.
 */
#include "platform/outside/CrashReporter.h"

#include "platform/outside/StandInState.h"

namespace outside {

namespace {
struct CrashReporterState {
    bool started = false;
    std::string apiKey, userId, userName, userEmail;
    // Begins as an empty object, so customKeys() returns {} rather than null while no key is set.
    Json keys = Json::object();
};
}  // namespace

// Starting again replaces the API key only; user details and custom keys stay as they were.
void CrashReporter::startWithAPIKey(const std::string& apiKey) {
    detail::withState<CrashReporterState>([&](CrashReporterState& s) {
        s.started = true;
        s.apiKey = apiKey;
    });
}
void CrashReporter::setUserIdentifier(const std::string& identifier) { detail::withState<CrashReporterState>([&](CrashReporterState& s) { s.userId = identifier; }); }
void CrashReporter::setUserName(const std::string& name) { detail::withState<CrashReporterState>([&](CrashReporterState& s) { s.userName = name; }); }
void CrashReporter::setUserEmail(const std::string& email) { detail::withState<CrashReporterState>([&](CrashReporterState& s) { s.userEmail = email; }); }
// The integer and boolean setters also end here, so a key can change type: 3 followed by true
// leaves true.
void CrashReporter::setObjectValue(const Json& value, const std::string& key) {
    detail::withState<CrashReporterState>([&](CrashReporterState& s) { s.keys[key] = value; });
}
bool CrashReporter::isStarted() { return detail::withState<CrashReporterState>([](CrashReporterState& s) { return s.started; }); }
std::string CrashReporter::apiKey() { return detail::withState<CrashReporterState>([](CrashReporterState& s) { return s.apiKey; }); }
std::string CrashReporter::userIdentifier() { return detail::withState<CrashReporterState>([](CrashReporterState& s) { return s.userId; }); }
std::string CrashReporter::userName() { return detail::withState<CrashReporterState>([](CrashReporterState& s) { return s.userName; }); }
std::string CrashReporter::userEmail() { return detail::withState<CrashReporterState>([](CrashReporterState& s) { return s.userEmail; }); }
Json CrashReporter::customKeys() { return detail::withState<CrashReporterState>([](CrashReporterState& s) { return s.keys; }); }

}  // namespace outside
