// A trip's writes change only what they were asked to: a privacy change sent
// while other writes of the same trip are under way is never lost, whichever
// write it meets and whether it comes from another session or from the same
// session on another connection.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Format.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Server.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

using Pending = std::shared_ptr<std::optional<http::Response>>;

constexpr int kWaypoints = 300;

std::string why(const Pending& p) {
    if (!p->has_value()) return "(no answer)";
    return (*p)->error ? (*p)->error->message : (*p)->bodyText();
}

// The demo user's public trip of 300 waypoints, made in the store (posting
// them one by one would take most of the test); ids of its waypoints.
struct LongTrip {
    uint64_t id = 0;
    std::vector<uint64_t> waypoints;
};

LongTrip longTrip(StandIn& api, Client& owner) {
    LongTrip trip;
    trip.id = core::idValue(
        jsonOf(owner.post("trips/create/", {{"name", "Busy trip"}, {"time", "1500000000"}, {"privacy", "0"}})), "id");
    if (trip.id == 0) return trip;
    auto& store = api.server().store();
    store.transaction([&] {
        for (int i = 0; i < kWaypoints; ++i) {
            const double time = 1500000000.0 + i * 600;
            Json doc = {{"time", time},
                        {"last_modified", time},
                        {"timezone", "Europe/Zurich"},
                        {"lat", 46.0 + i * 0.001},
                        {"lng", 7.0 + i * 0.001},
                        {"latitude", 46.0 + i * 0.001},
                        {"longitude", 7.0 + i * 0.001},
                        {"text", core::format("Stop %d", i)},
                        {"privacy", 0}};
            trip.waypoints.push_back(store.insert("waypoint", trip.id, demoUser().id, time, doc));
        }
    });
    standin::refreshTripContent(api.server().service(), trip.id);
    return trip;
}

// One write of the trip (the n-th of a round) beside the privacy change.
struct TripWrite {
    std::string path;
    Pairs form;
};

// What a round makes private: the trip, or its sixth waypoint.
enum class Changed { Trip, Waypoint };

struct TripWriteCase {
    const char* what;
    Changed changed;
    int rounds;
    std::function<TripWrite(const LongTrip&, int n)> write;
};

std::string tripPath(const LongTrip& trip, const std::string& rest) {
    return "trips/" + std::to_string(trip.id) + "/" + rest;
}

Pairs waypointForm(int n, const char* privacy = "0") {
    return Pairs{{"time", std::to_string(1500200000 + n)},
                 {"lat", "46.5"},
                 {"lon", "7.5"},
                 {"text", "Written beside"},
                 {"timezone", "Europe/Zurich"},
                 {"privacy", privacy}};
}

// The waypoint whose privacy a round changes, and the one the writes edit.
uint64_t changedWaypoint(const LongTrip& t) { return t.waypoints[5]; }
uint64_t editedWaypoint(const LongTrip& t) { return t.waypoints[6]; }

std::vector<TripWriteCase> tripWriteCases() {
    // Deleted from the end: each round deletes a few, none twice.
    auto deleted = std::make_shared<size_t>(kWaypoints - 1);
    return {
        {"a waypoint added", Changed::Trip, 50,
         [](const LongTrip& t, int n) {
             return TripWrite{tripPath(t, "add_waypoint/"), waypointForm(n)};
         }},
        {"a waypoint edited", Changed::Trip, 8,
         [](const LongTrip& t, int n) {
             return TripWrite{tripPath(t, "waypoints/" + std::to_string(editedWaypoint(t)) + "/edit/"),
                              waypointForm(n)};
         }},
        {"a waypoint deleted", Changed::Trip, 8,
         [deleted](const LongTrip& t, int) {
             return TripWrite{tripPath(t, "delete_waypoint/"), {{"id", std::to_string(t.waypoints[(*deleted)--])}}};
         }},
        {"track points added", Changed::Trip, 8,
         [](const LongTrip& t, int n) {
             return TripWrite{
                 tripPath(t, "add_trackpoints/"),
                 {{"trackpoints", core::format("[{\"lat\":46.6,\"lng\":7.6,\"time\":%d}]", 1500300000 + n)}}};
         }},
        {"the cover changed", Changed::Trip, 8,
         [](const LongTrip& t, int n) {
             return TripWrite{tripPath(t, "change_cover/"),
                              {{"waypoint_id", std::to_string(t.waypoints[static_cast<size_t>(n % 2)])}}};
         }},
        {"the trip ended", Changed::Trip, 8,
         [](const LongTrip& t, int n) {
             return TripWrite{"trips/end/", {{"id", std::to_string(t.id)}, {"time", std::to_string(1500400000 + n)}}};
         }},
        {"the trip renamed", Changed::Trip, 8,
         [](const LongTrip& t, int n) {
             return TripWrite{"trips/update/",
                              {{"id", std::to_string(t.id)}, {"name", core::format("Busy trip %d", n)}}};
         }},
        {"a share counted", Changed::Trip, 8,
         [](const LongTrip& t, int) {
             return TripWrite{"accounts/shared_to_wechat/", {{"trip_id", std::to_string(t.id)}, {"type", "1"}}};
         }},
        // The cover moving to the waypoint and away from it writes it each time.
        {"the cover moved to and from the waypoint", Changed::Waypoint, 16,
         [](const LongTrip& t, int n) {
             if (n % 2 == 0)
                 return TripWrite{tripPath(t, "change_cover/"), {{"waypoint_id", std::to_string(changedWaypoint(t))}}};
             Pairs form = waypointForm(n);
             form.emplace_back("cover", "1");
             return TripWrite{tripPath(t, "waypoints/" + std::to_string(editedWaypoint(t)) + "/edit/"), form};
         }},
    };
}

// Keeps sending the case's writes from `writer`, one after the other, until
// `done` holds and a write sent after that was answered; every answer must be 200.
class WriteLoop {
public:
    WriteLoop(Client& writer, const LongTrip& trip, const TripWriteCase& c) : writer_(writer), trip_(trip), case_(c) {
        next();
    }
    ::testing::AssertionResult runPast(const std::function<bool()>& done) {
        bool sawDone = false;
        int sentAfter = -1;
        const bool finished = rltest::runUntil(
            [&] {
                if (!answer_->has_value()) return false;
                if ((*answer_)->statusCode != 200) return true;
                if (sentAfter >= 0 && sent_ > sentAfter) return true;
                if (!sawDone && done()) {
                    sawDone = true;
                    sentAfter = sent_;
                }
                next();
                return false;
            },
            60, "the writes beside the privacy change");
        if (!finished) return ::testing::AssertionFailure() << "the writes did not end";
        if ((*answer_)->statusCode != 200) return ::testing::AssertionFailure() << case_.what << ": " << why(answer_);
        return ::testing::AssertionSuccess();
    }
    int answered() const { return sent_ - (answer_->has_value() ? 0 : 1); }

private:
    void next() {
        const TripWrite w = case_.write(trip_, sent_);
        answer_ = std::make_shared<std::optional<http::Response>>();
        writer_.start("POST", w.path, w.form, {}, answer_);
        ++sent_;
    }
    Client& writer_;
    const LongTrip& trip_;
    const TripWriteCase& case_;
    Pending answer_;
    int sent_ = 0;
};

TEST(StandInConcurrentTripWrites, APrivacyChangeBesideAnyOtherWriteOfTheTripSticks) {
    rltest::TempHome home;
    StandIn api;
    auto& store = api.server().store();
    Client owner(api.baseUrl());
    ASSERT_EQ(owner.signIn(demoUser().name, demoUser().password).statusCode, 200);
    // Another session of the same user, and the same session on another connection.
    Client otherSession(api.baseUrl());
    ASSERT_EQ(otherSession.signIn(demoUser().name, demoUser().password).statusCode, 200);
    Client sameSession(api.baseUrl(), owner.cookies());
    const LongTrip trip = longTrip(api, owner);
    ASSERT_NE(trip.id, 0u);
    Client anyone(api.baseUrl());
    const std::string waypointPath = tripPath(trip, "waypoints/" + std::to_string(changedWaypoint(trip)) + "/");

    for (const auto& c : tripWriteCases()) {
        const bool ofTrip = c.changed == Changed::Trip;
        for (Client* changer : {&otherSession, &sameSession}) {
            SCOPED_TRACE(std::string(c.what) + (changer == &sameSession ? ", same session" : ", another session"));
            int lost = 0;
            for (int round = 0; round < c.rounds; ++round) {
                // Public again, the trip and the waypoint.
                ASSERT_EQ(owner.post("trips/update/", {{"id", std::to_string(trip.id)}, {"privacy", "0"}}).statusCode,
                          200);
                ASSERT_EQ(owner.post(waypointPath + "edit/", waypointForm(round, "0")).statusCode, 200);
                const TripWrite change =
                    ofTrip ? TripWrite{"trips/update/", {{"id", std::to_string(trip.id)}, {"privacy", "2"}}}
                           : TripWrite{waypointPath + "edit/", waypointForm(round, "2")};
                ASSERT_EQ(anyone.get(ofTrip ? tripPath(trip, "last_modified/") : waypointPath).statusCode, 200);
                WriteLoop writes(owner, trip, c);
                // The change goes once the writes are under way.
                Pending changed;
                ASSERT_TRUE(writes.runPast([&] {
                    if (!changed && writes.answered() >= 1) {
                        changed = std::make_shared<std::optional<http::Response>>();
                        changer->start("POST", change.path, change.form, {}, changed);
                    }
                    return changed && changed->has_value();
                }));
                ASSERT_EQ((*changed)->statusCode, 200) << why(changed);
                // Private now: stored so, and nobody but its owner sees it.
                const auto stored =
                    ofTrip ? store.item("trip", trip.id) : store.item("waypoint", changedWaypoint(trip));
                ASSERT_TRUE(stored);
                const int anonymous = anyone.get(ofTrip ? tripPath(trip, "last_modified/") : waypointPath).statusCode;
                if (core::intValue(stored->doc, "privacy") != 2 || anonymous != 404) ++lost;
            }
            EXPECT_EQ(lost, 0) << "rounds whose privacy change was lost, of " << c.rounds;
        }
    }
}

}  // namespace
}  // namespace standintest
