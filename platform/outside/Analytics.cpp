/*
 * Keeps an in-memory log of analytics calls beside the start details, two switches and the global
 * values. The recording calls build an AnalyticsRecord and pass it to add(), which appends it to
 * the one AnalyticsState reached through withState. The query methods copy data out or derive
 * their answer from the log in recorded order. Recording depends neither on a start call nor on
 * the switches.
 */
#include "platform/outside/Analytics.h"

#include <algorithm>

#include "platform/outside/StandInState.h"

namespace outside {

namespace {
struct AnalyticsState {
    bool started = false;
    std::string appKey, channel;
    bool crashReports = true;
    bool log = true;
    // An object from the outset, so globalValues() gives {} rather than null before a value is
    // set.
    Json globals = Json::object();
    std::vector<AnalyticsRecord> records;
};

void add(AnalyticsRecord r) {
    detail::withState<AnalyticsState>([&](AnalyticsState& s) { s.records.push_back(std::move(r)); });
}
}  // namespace

// A repeated start replaces the key and channel but leaves the records and global values in place.
void Analytics::startWithAppkey(const std::string& appKey, const std::string& channelId) {
    detail::withState<AnalyticsState>([&](AnalyticsState& s) {
        s.started = true;
        s.appKey = appKey;
        s.channel = channelId;
    });
}

void Analytics::setCrashReportEnabled(bool enabled) { detail::withState<AnalyticsState>([&](AnalyticsState& s) { s.crashReports = enabled; }); }
void Analytics::setLogEnabled(bool enabled) { detail::withState<AnalyticsState>([&](AnalyticsState& s) { s.log = enabled; }); }
void Analytics::setGlobalValue(const std::string& key, const std::string& value) {
    detail::withState<AnalyticsState>([&](AnalyticsState& s) { s.globals[key] = value; });
}
void Analytics::beginLogPageView(const std::string& page) { add({AnalyticsRecord::Kind::PageBegin, page, std::nullopt, nullptr}); }
void Analytics::endLogPageView(const std::string& page) { add({AnalyticsRecord::Kind::PageEnd, page, std::nullopt, nullptr}); }
void Analytics::event(const std::string& eventId) { add({AnalyticsRecord::Kind::Event, eventId, std::nullopt, nullptr}); }
void Analytics::event(const std::string& eventId, const std::string& label) { add({AnalyticsRecord::Kind::Event, eventId, label, nullptr}); }
void Analytics::event(const std::string& eventId, const std::string& label, const Json& parameters) {
    // A value that is not an object is stored as {}, so [1,2] becomes {}, while the overloads
    // without parameters store null.
    add({AnalyticsRecord::Kind::Event, eventId, label, parameters.is_object() ? parameters : Json::object()});
}
void Analytics::event(const std::string& eventId, const Json& parameters) {
    add({AnalyticsRecord::Kind::Event, eventId, std::nullopt, parameters.is_object() ? parameters : Json::object()});
}

bool Analytics::isStarted() { return detail::withState<AnalyticsState>([](AnalyticsState& s) { return s.started; }); }
std::string Analytics::appKey() { return detail::withState<AnalyticsState>([](AnalyticsState& s) { return s.appKey; }); }
std::string Analytics::channelId() { return detail::withState<AnalyticsState>([](AnalyticsState& s) { return s.channel; }); }
bool Analytics::crashReportEnabled() { return detail::withState<AnalyticsState>([](AnalyticsState& s) { return s.crashReports; }); }
bool Analytics::logEnabled() { return detail::withState<AnalyticsState>([](AnalyticsState& s) { return s.log; }); }
Json Analytics::globalValues() { return detail::withState<AnalyticsState>([](AnalyticsState& s) { return s.globals; }); }
std::vector<AnalyticsRecord> Analytics::records() { return detail::withState<AnalyticsState>([](AnalyticsState& s) { return s.records; }); }

// The kind is tested as well as the name, so a page that shares the event id is not returned.
std::vector<AnalyticsRecord> Analytics::events(const std::string& eventId) {
    return detail::withState<AnalyticsState>([&](AnalyticsState& s) {
        std::vector<AnalyticsRecord> out;
        for (const auto& r : s.records)
            if (r.kind == AnalyticsRecord::Kind::Event && (eventId.empty() || r.name == eventId)) out.push_back(r);
        return out;
    });
}

std::vector<std::string> Analytics::openPages() {
    return detail::withState<AnalyticsState>([](AnalyticsState& s) {
        std::vector<std::string> open;
        for (const auto& r : s.records) {
            if (r.kind == AnalyticsRecord::Kind::PageBegin) open.push_back(r.name);
            if (r.kind == AnalyticsRecord::Kind::PageEnd) {
                // Searching from the back pairs an end with the latest open begin of that name:
                // begins A, B, A and one end of A leave A, B. An end with no open begin changes
                // nothing.
                auto it = std::find(open.rbegin(), open.rend(), r.name);
                // base() points one past the element a reverse iterator refers to, hence the step
                // first: for a match on the last A of A, B, A, it.base() is index 3 and
                // next(it).base() is index 2.
                if (it != open.rend()) open.erase(std::next(it).base());
            }
        }
        return open;
    });
}

}  // namespace outside
