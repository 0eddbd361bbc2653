/*
 * Decides whether a caller's mark block runs, either by comparing a server date with one kept in
 * user defaults or by looking for a per-place flag there. The two dated kinds share one path:
 * update() starts a check and ties it to activation, and setSeen() stores the date that keeps
 * later checks quiet. The two meet in the per-process state, where fetchDate leaves the newest
 * server date it received for setSeen to reuse. The place flags send no request and use only the
 * defaults.
 */
#include "app/shell/RLUpdateIndicatorService.h"

#include <map>
#include <optional>

#include "app/model/OstraModel.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Date.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Reset.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"

namespace {

enum class Kind { Destination, Holiday };

struct KindState {
    // Turns true before the activation observer is added and goes back only with a reset, so a
    // kind has at most one such observer.
    bool observing = false;
    // The server's date of the latest answer in this process.
    std::optional<core::Date> latest;
};

struct State {
    std::map<Kind, KindState> kinds;
    std::vector<core::ObserverToken> tokens;
};

State& state() {
    // Allocated once and not deleted, so callbacks that arrive late in the process still find it.
    // The reset assigns into the same object, which keeps references from state() valid.
    static auto& s = *[] {
        auto* p = new State();
        // A reset is a relaunch: the observers of the old process go with
        // its notification centre.
        core::registerResetHook([p] { *p = State(); });
        return p;
    }();
    return s;
}

const char* pathOf(Kind kind) {
    return kind == Kind::Destination ? RLUpdateIndicatorService::kDestinationPath
                                     : RLUpdateIndicatorService::kHolidayPath;
}
const char* keyOf(Kind kind) {
    return kind == Kind::Destination ? RLDestinationUpdateDateKey : RLStrollHolidayUpdateDateKey;
}

// GET of the kind's date; `done` hears the server's date, or nullopt for an
// answer without one. A failed request calls nothing.
void fetchDate(Kind kind, std::function<void(std::optional<core::Date>)> done) {
    RLInterfaceManager::shared()->get(
        pathOf(kind), Json::object(), false,
        [kind, done](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            auto date = OstraModel::dateFromNumber(core::field(json, "last_modified"));
            // An answer without a date leaves the earlier one in place, although `done` still
            // hears nullopt.
            if (date) state().kinds[kind].latest = date;
            done(date);
        },
        nullptr);
}

void check(Kind kind, const RLUpdateIndicatorService::MarkBlock& mark) {
    fetchDate(kind, [kind, mark](std::optional<core::Date> server) {
        auto seen = core::UserDefaults::standardUserDefaults()->dateForKey(keyOf(kind));
        // With 100 remembered, a server date of 100 stays quiet and 101 marks. With nothing
        // remembered the block runs whatever the answer, even one without a date. The test of
        // `server` comes first because the comparison dereferences it.
        if (seen && (!server || *seen >= *server)) return;
        if (mark) mark();
    });
}

void update(Kind kind, RLUpdateIndicatorService::MarkBlock mark) {
    RL_ASSERT_MAIN_THREAD();
    if (core::Device::isPad()) return;
    auto& s = state();
    if (!s.kinds[kind].observing) {
        s.kinds[kind].observing = true;
        // The observer keeps its own copy of `mark`, so whatever the block captured lives as long
        // as the registration.
        s.tokens.push_back(core::NotificationCenter::defaultCenter()->addObserverForName(
            core::UIApplicationDidBecomeActiveNotification, nullptr,
            [kind, mark](const core::Notification&) { check(kind, mark); }));
    }
    check(kind, mark);
}

void remember(Kind kind, core::Date date) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setDate(date, keyOf(kind));
    defaults->synchronizeOrLog();
}

void setSeen(Kind kind, bool askAgain) {
    RL_ASSERT_MAIN_THREAD();
    if (core::Device::isPad()) return;
    // The destination passes false and reuses a date already fetched; the stroll holiday passes
    // true and sends a new request each time. If the reused date is absent, because no check has
    // answered yet, the request is made after all.
    auto latest = state().kinds[kind].latest;
    if (latest && !askAgain) return remember(kind, *latest);
    fetchDate(kind, [kind](std::optional<core::Date> server) {
        // Without a date in the answer the remembered one stays, so the next check can mark again.
        if (server) remember(kind, *server);
    });
}

std::string placeKey(const std::string& placeId, const char* constant) {
    return core::format("%@_%@", placeId, constant);
}

void updatePlace(const RLUpdateIndicatorService::MarkBlock& mark, const std::string& placeId, const char* constant) {
    RL_ASSERT_MAIN_THREAD();
    if (core::Device::isPad()) return;
    // Only the presence of a string counts; its text is not compared.
    if (core::UserDefaults::standardUserDefaults()->stringForKey(placeKey(placeId, constant))) return;
    if (mark) mark();
}

void setPlace(const std::string& placeId, const char* constant) {
    RL_ASSERT_MAIN_THREAD();
    if (core::Device::isPad()) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setObject("have", placeKey(placeId, constant));
    defaults->synchronizeOrLog();
}

}  // namespace

void RLUpdateIndicatorService::updateIndicatorForDestination(MarkBlock mark) {
    update(Kind::Destination, std::move(mark));
}
void RLUpdateIndicatorService::setIndicatorForDestination() { setSeen(Kind::Destination, false); }
void RLUpdateIndicatorService::updateHolidayForStroll(MarkBlock mark) { update(Kind::Holiday, std::move(mark)); }
void RLUpdateIndicatorService::setHolidayForStroll() { setSeen(Kind::Holiday, true); }

void RLUpdateIndicatorService::updateOffMapForDestination(MarkBlock mark, const std::string& placeId) {
    updatePlace(mark, placeId, RLDestinationOffMapUpdateDateKey);
}
void RLUpdateIndicatorService::setOffMapForDestination(const std::string& placeId) {
    setPlace(placeId, RLDestinationOffMapUpdateDateKey);
}
void RLUpdateIndicatorService::updateHolidayForDestination(MarkBlock mark, const std::string& placeId) {
    updatePlace(mark, placeId, RLDestinationHolidayUpdateDateKey);
}
void RLUpdateIndicatorService::setHolidayForDestination(const std::string& placeId) {
    setPlace(placeId, RLDestinationHolidayUpdateDateKey);
}
