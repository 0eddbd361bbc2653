/*
 * Runs the edit calls of OstraTrip against a scripted HTTP server and checks the local objects,
 * the success and failure blocks and the requests sent. The fixtures prepare a trip with server id
 * 77 and two counters. A test registers the answer for a path before it makes the call, then turns
 * the run loop until a counter or the list of running uploads shows that the answer was handled.
 * Name, privacy and waypoint changes apply locally first and are put back on failure, so several
 * tests read the state both before and after the answer.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAPICallCenter.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/Toast.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using rltest::ApiFixture;
using Reply = rltest::ApiFixture::Reply;

// Members are built in declaration order and destroyed in reverse, so the temporary home exists
// before the server, the trip and the counters, and outlives them.
class TripEditingServerTest : public ::testing::Test {
protected:
    TripEditingServerTest() {
        core::setPreferredLanguages({"en"});
        core::Device::setIdiom(core::Idiom::Phone);
        // The api member is complete before the constructor body runs, so its address can already
        // be handed to the app here.
        setOstraAPIBase(api.baseUrl());
        trip->travelId = 77;
        trip->setIsCreatedInServer(true);
        // This name and the privacy 0 below are the values the failure tests expect to get back.
        trip->setName(std::string("Old name"));
        trip->privacy = 0;
    }

    // Blocks that count their runs.
    OstraTrip::Block count(int& counter) {
        // Captures the counter by reference, so it must outlive a request still under way; the
        // fixture's own members do.
        return [&counter] { ++counter; };
    }
    // Waits until the request is recorded and the main loop has handled its answer.
    ::testing::AssertionResult answered(const std::string& path, const int& succeeded, const int& failedCount) {
        return rltest::runUntil([&] { return api.requestCount(path) > 0 && succeeded + failedCount > 0; }, 10,
                                "an answered request to " + path);
    }

    // A text waypoint with place names (so the upload needs no place lookup),
    // in Paris at a known time.
    std::shared_ptr<OstraWaypoint> textWaypoint() {
        auto w = std::make_shared<OstraWaypoint>();
        w->localId = "77-device-1";
        w->setType(OstraWaypointType::Text);
        w->note = "original note";
        w->privacy = 0;
        w->date = core::Date(1393675200);  // 2014-03-01 12:00 UTC
        w->timezone = core::TimeZone::timeZoneWithName("Europe/Paris");
        w->setCoordinate({48.8566, 2.3522});
        w->countryCode = "FR";
        w->province = "Ile-de-France";
        w->city = "Paris";
        // The trip and the test share this one object, so a test reads the effect of a call
        // directly on the returned pointer. No server id or sync date is set; tests that need an
        // uploaded waypoint add both.
        trip->points.push_back(w);
        return w;
    }
    // Carries no time zone, so a test that expects "Asia/Tokyo" after moving here depends on the
    // zone being found from the coordinate.
    std::shared_ptr<OstraPOI> tokyoPlace() {
        auto p = std::make_shared<OstraPOI>();
        p->id = 4242;
        p->coord = {35.6762, 139.6503};
        return p;
    }
    ::testing::AssertionResult uploadEnded() {
        // The list is also empty before an upload begins, so this means something only after
        // setWaypoint was called. It tells that the upload is over, not how it went; the counters
        // tell that.
        return rltest::runUntil([&] { return OstraAPICallCenter::center()->list().empty(); }, 10,
                                "end of the waypoint upload");
    }

    rltest::TempHome home;
    ApiFixture api;
    std::shared_ptr<OstraTrip> trip = std::make_shared<OstraTrip>();
    int succeeded = 0;
    int failed = 0;
};

TEST_F(TripEditingServerTest, PrivacyAndNameChangeAtOnceAndGoToTheServer) {
    api.on("POST", "/trips/update/", Reply::json({{"id", 77}}));

    // The type of the second argument picks the field: a number changes the privacy, a string the
    // name.
    OstraTrip::updateTrip(trip, 2, count(succeeded), count(failed));
    EXPECT_EQ(trip->privacy, 2);
    EXPECT_EQ(succeeded, 1);  // at once, before any answer
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/update/") == 1; }));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.formValue("id"), std::optional<std::string>("77"));
    EXPECT_EQ(sent.formValue("privacy"), std::optional<std::string>("2"));

    OstraTrip::updateTrip(trip, std::string("New name"), count(succeeded), count(failed));
    EXPECT_EQ(trip->name(), std::optional<std::string>("New name"));
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/update/") == 2; }));
    EXPECT_EQ(api.lastRequest().formValue("name"), std::optional<std::string>("New name"));
    // An update carries just the field it changes, so a rename cannot overwrite the privacy on the
    // server.
    EXPECT_FALSE(api.lastRequest().formValue("privacy").has_value());

    // The request count rises when a request arrives, not when its answer has been handled.
    // Draining lets late answers reach the blocks, so the totals below also show that an answer
    // adds no second success.
    rltest::drain();
    EXPECT_EQ(succeeded, 2);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(trip->privacy, 2);
}

TEST_F(TripEditingServerTest, FailedUpdatesPutTheOldValueBack) {
    api.on("POST", "/trips/update/", Reply::json({{"error_code", 50000}, {"prompt", "no"}}, 500));

    OstraTrip::updateTrip(trip, 1, count(succeeded), count(failed));
    EXPECT_EQ(trip->privacy, 1);
    // Waits for the failure block, because the old privacy is back only once the refusal has been
    // handled; until then the trip shows 1.
    ASSERT_TRUE(rltest::runUntil([&] { return failed == 1; }));
    EXPECT_EQ(trip->privacy, 0);

    OstraTrip::updateTrip(trip, std::string("Renamed"), count(succeeded), count(failed));
    ASSERT_TRUE(rltest::runUntil([&] { return failed == 2; }));
    EXPECT_EQ(trip->name(), std::optional<std::string>("Old name"));
    EXPECT_EQ(succeeded, 2);  // success runs at once, whatever the server says
}

TEST_F(TripEditingServerTest, TripNotOnTheServerSendsNothing) {
    auto local = OstraTrip::createWithName("Local", 0);
    OstraTrip::updateTrip(local, 2, count(succeeded), count(failed));
    OstraTrip::updateTrip(local, std::string("Still local"), count(succeeded), count(failed));
    // Gives a request that was started by mistake time to arrive before the zero count below is
    // taken.
    rltest::advance(1);

    EXPECT_EQ(local->privacy, 2);
    EXPECT_EQ(local->name(), std::optional<std::string>("Still local"));
    EXPECT_EQ(succeeded, 2);
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(TripEditingServerTest, EndingATripSetsItsEndDateAndShowsTheToast) {
    api.on("POST", "/trips/end/", Reply::json({{"id", 77}}));
    ui::Toast::history();  // the history starts empty with the test's home

    OstraTrip::endTrip(trip, count(succeeded), count(failed));
    // Unlike updateTrip, endTrip reports success only after the answer. Waiting for either counter
    // lets a wrong outcome fail at the checks below instead of running into the timeout.
    ASSERT_TRUE(rltest::runUntil([&] { return succeeded + failed > 0; }));

    EXPECT_EQ(succeeded, 1);
    EXPECT_TRUE(trip->endDate.has_value());
    EXPECT_EQ(api.lastRequest().formValue("id"), std::optional<std::string>("77"));
    // Must stop the test when it fails, since back() on an empty history is undefined.
    ASSERT_FALSE(ui::Toast::history().empty());
    EXPECT_EQ(ui::Toast::history().back()->text(), core::localized("INFO_TRIP_END"));
    EXPECT_EQ(ui::Toast::history().back()->durationMs(), 2000);
}

TEST_F(TripEditingServerTest, FailedEndLeavesTheTripRunning) {
    api.on("POST", "/trips/end/", Reply::withStatus(500));

    OstraTrip::endTrip(trip, count(succeeded), count(failed));
    ASSERT_TRUE(rltest::runUntil([&] { return succeeded + failed > 0; }));

    EXPECT_EQ(failed, 1);
    // The end date is set on success alone, so a refused end leaves nothing to undo.
    EXPECT_FALSE(trip->endDate.has_value());
}

TEST_F(TripEditingServerTest, RemovingAnUploadedWaypointAsksTheServer) {
    auto w = textWaypoint();
    // The server id and the sync date make this an uploaded waypoint; without them the removal
    // takes the local path of the next test.
    w->remoteId = 55;
    w->syncDate = core::Date(1393675200);

    struct Case {
        Reply reply;
        int succeeded, failed;
    };
    const std::vector<Case> cases = {{Reply::json({{"id", 55}}), 1, 0}, {Reply::withStatus(500), 0, 1}};
    for (const auto& c : cases) {
        // The counters, the recorded requests and the scripted answer are all renewed, so the
        // second case is not measured against leftovers of the first.
        succeeded = failed = 0;
        api.clearRequests();
        api.on("POST", "/trips/77/delete_waypoint/", c.reply);
        OstraTrip::removeWaypoint(w, trip, count(succeeded), count(failed));
        ASSERT_TRUE(rltest::runUntil([&] { return succeeded + failed > 0; }));
        EXPECT_EQ(succeeded, c.succeeded);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(api.lastRequest().formValue("id"), std::optional<std::string>("55"));
    }
    EXPECT_EQ(trip->points.size(), 1u);  // the caller removes it from the trip
}

TEST_F(TripEditingServerTest, RemovingALocalWaypointSucceedsAQuarterSecondLaterWithoutARequest) {
    auto w = textWaypoint();
    OstraTrip::removeWaypoint(w, trip, count(succeeded), count(failed));

    rltest::advance(0.2);
    EXPECT_EQ(succeeded, 0);
    // 0.2 s and 0.05 s add up to the quarter second after which the success block runs.
    rltest::advance(0.05);
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(api.requestCount(), 0u);
}

// --- One waypoint's data ----------------------------------------------------------------

class WaypointEditTest : public TripEditingServerTest {
protected:
    WaypointEditTest() {
        // Serves an upload token to all tests of this fixture, so an upload that asks for one is
        // not held up.
        api.on("GET", "/misc/qiniu_upload_token/", Reply::json({{"token", "tk"}, {"enabled", true}}));
    }
    // Gives both routes the same answer: a waypoint without a server id is posted to add_waypoint,
    // the one with id 55 to its edit path.
    void answerPosts(Reply reply) {
        api.on("POST", "/trips/77/add_waypoint/", reply);
        api.on("POST", "/trips/77/waypoints/55/edit/", reply);
    }
    // Gets one entry for each run of the prepare block, so comparing the whole vector checks the
    // number of runs as well as the flag.
    std::vector<bool> prepared;
    OstraTrip::PrepareBlock recordPrepare() {
        return [this](bool moved) { prepared.push_back(moved); };
    }
};

TEST_F(WaypointEditTest, EachChangeTellsWhetherTheWaypointMayHaveMoved) {
    answerPosts(Reply::json({{"id", 55}}));
    auto w = textWaypoint();
    w->remoteId = 55;  // on the server: every change is an edit
    w->syncDate = core::Date(1393675200);
    struct Case {
        const char* what;
        OstraTrip::WaypointData data;
        bool moved;
    };
    OstraTrip::WaypointData privacy;
    privacy.privacy = 2;
    privacy.text = "ignored: privacy comes first";
    OstraTrip::WaypointData date;
    // Two days and 40 minutes before the waypoint's first date, so the trip's start has to move
    // back with it.
    date.date = core::Date(1393500000);
    OstraTrip::WaypointData text;
    text.text = "new note";
    OstraTrip::WaypointData imageOnly;
    imageOnly.image = gfx::Image::fromColor({0, 0, 0, 1}, 4, 4);
    const std::vector<Case> cases = {
        {"privacy", privacy, false}, {"date", date, true}, {"text", text, false}, {"image only", imageOnly, false}};

    for (const auto& c : cases) {
        prepared.clear();
        succeeded = 0;
        // All cases change the same waypoint, so their effects add up and are checked together
        // after the loop. The prepare block has already run when this call returns, which is why
        // its flag is checked before the wait.
        OstraTrip::setWaypoint(w, &c.data, trip, recordPrepare(), nullptr, count(succeeded), count(failed));
        EXPECT_EQ(prepared, std::vector<bool>{c.moved}) << c.what;
        ASSERT_TRUE(uploadEnded()) << c.what;
        EXPECT_EQ(succeeded, 1) << c.what;
    }
    EXPECT_EQ(w->privacy, 2);
    EXPECT_EQ(w->note, std::optional<std::string>("new note"));
    EXPECT_EQ(w->date, std::optional<core::Date>(core::Date(1393500000)));
    EXPECT_EQ(trip->startDate(), core::Date(1393500000));  // the date change moved the trip's start
    EXPECT_EQ(failed, 0);
    // Four changes give four edits: the server id sends each of them to the edit path.
    EXPECT_EQ(api.requestCount("/trips/77/waypoints/55/edit/"), 4u);
}

TEST_F(WaypointEditTest, NoDataChangesNothingAndStillUploads) {
    answerPosts(Reply::json({{"id", 9001}}));
    auto w = textWaypoint();
    OstraTrip::setWaypoint(w, nullptr, trip, recordPrepare(), nullptr, count(succeeded), count(failed));
    ASSERT_TRUE(uploadEnded());
    EXPECT_EQ(prepared, std::vector<bool>{false});
    EXPECT_EQ(w->note, std::optional<std::string>("original note"));
    EXPECT_EQ(succeeded, 1);
    // The waypoint had no server id, so it was added, and the id in the answer became its own.
    EXPECT_EQ(w->remoteId, 9001u);
}

TEST_F(WaypointEditTest, FailedUploadRestoresEverythingTheChangeTouched) {
    answerPosts(Reply::json({{"error_code", 50000}}, 500));
    auto w = textWaypoint();
    // Values copied before the call, because the change is made on the very object they are read
    // from.
    const auto coordinate = w->coordinate();
    const auto realCoordinate = w->realCoordinate();
    const auto zone = w->timezone;
    const auto date = w->date;

    OstraTrip::WaypointData move;
    move.location = tokyoPlace();
    std::optional<core::TimeZone> zoneWhileUploading;
    geo::Coordinate coordinateWhileUploading{};
    OstraTrip::setWaypoint(
        w, &move, trip,
        [&](bool moved) {
            // Runs after the change was applied and before the upload's outcome is known, the one
            // moment at which the test can see the moved waypoint.
            prepared.push_back(moved);
            zoneWhileUploading = w->timezone;
            coordinateWhileUploading = w->coordinate();
        },
        nullptr, count(succeeded), count(failed));
    ASSERT_TRUE(uploadEnded());

    // The change did apply while the upload ran...
    EXPECT_EQ(prepared, std::vector<bool>{true});
    EXPECT_EQ(coordinateWhileUploading.latitude, 35.6762);
    ASSERT_TRUE(zoneWhileUploading.has_value());
    EXPECT_EQ(zoneWhileUploading->name(), "Asia/Tokyo");
    // ...and is undone by the failure: place, both coordinates, zone and date.
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(succeeded, 0);
    // The waypoint began without a place, so undoing the move has to remove the new one, not just
    // reset the coordinate.
    EXPECT_EQ(w->poi(), nullptr);
    EXPECT_EQ(w->coordinate().latitude, coordinate.latitude);
    EXPECT_EQ(w->coordinate().longitude, coordinate.longitude);
    EXPECT_EQ(w->realCoordinate().latitude, realCoordinate.latitude);
    EXPECT_EQ(w->realCoordinate().longitude, realCoordinate.longitude);
    ASSERT_TRUE(w->timezone.has_value());
    EXPECT_EQ(w->timezone->name(), zone->name());
    EXPECT_EQ(w->date, date);
}

TEST_F(WaypointEditTest, FailedUploadRestoresPrivacyAndNote) {
    answerPosts(Reply::withStatus(500));
    auto w = textWaypoint();
    // The first pass changes the privacy, the second the note. The counters are not reset, so two
    // failures are expected at the end. A null prepare block is accepted.
    for (int field = 0; field < 2; ++field) {
        OstraTrip::WaypointData data;
        if (field == 0) data.privacy = 2;
        else data.text = "lost note";
        OstraTrip::setWaypoint(w, &data, trip, nullptr, nullptr, count(succeeded), count(failed));
        ASSERT_TRUE(uploadEnded());
    }
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(w->privacy, 0);
    EXPECT_EQ(w->note, std::optional<std::string>("original note"));
}

}  // namespace
