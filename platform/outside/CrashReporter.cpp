#include "platform/outside/CrashReporter.h"

#include "platform/outside/StandInState.h"

namespace outside {

namespace {
struct State {
    bool started = false;
    std::string apiKey, userId, userName, userEmail;
    Json keys = Json::object();
};
}  // namespace

void CrashReporter::startWithAPIKey(const std::string& apiKey) {
    detail::withState<State>([&](State& s) {
        s.started = true;
        s.apiKey = apiKey;
    });
}
void CrashReporter::setUserIdentifier(const std::string& identifier) { detail::withState<State>([&](State& s) { s.userId = identifier; }); }
void CrashReporter::setUserName(const std::string& name) { detail::withState<State>([&](State& s) { s.userName = name; }); }
void CrashReporter::setUserEmail(const std::string& email) { detail::withState<State>([&](State& s) { s.userEmail = email; }); }
void CrashReporter::setObjectValue(const Json& value, const std::string& key) {
    detail::withState<State>([&](State& s) { s.keys[key] = value; });
}
bool CrashReporter::isStarted() { return detail::withState<State>([](State& s) { return s.started; }); }
std::string CrashReporter::apiKey() { return detail::withState<State>([](State& s) { return s.apiKey; }); }
std::string CrashReporter::userIdentifier() { return detail::withState<State>([](State& s) { return s.userId; }); }
std::string CrashReporter::userName() { return detail::withState<State>([](State& s) { return s.userName; }); }
std::string CrashReporter::userEmail() { return detail::withState<State>([](State& s) { return s.userEmail; }); }
Json CrashReporter::customKeys() { return detail::withState<State>([](State& s) { return s.keys; }); }

}  // namespace outside
