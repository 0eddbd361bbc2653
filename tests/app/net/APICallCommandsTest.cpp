// The create-trip, rename-trip and track-point commands against the API
// fixture: what each sends, what it changes on success, what a failure
// leaves, the working guards and the status-bar text.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraWaypoint.h"
#include "app/net/OstraCreateTripAPICall.h"
#include "app/net/OstraUpdateTripOperationAPICall.h"
#include "app/net/OstraUploadTrackpointsAPICall.h"
#include "platform/core/Bundle.h"
#include "platform/core/Json.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "tests/app/net/CommandsTestSupport.h"

namespace {

using commandtest::CommandTest;
using Reply = rltest::ApiFixture::Reply;

ui::StatusBarTextWindow& statusBar() { return ui::StatusBarTextWindow::shared(); }

// ---- Create trip -------------------------------------------------------------

using CreateTripTest = CommandTest;

TEST_F(CreateTripTest, SendsTheTripAndRecordsItsServerIdBeyond32Bits) {
    api.on("POST", "/trips/create/", Reply::json({{"id", 4294967297ull}}));
    trip->wifiOnly = true;
    trip->privacy = 2;
    trip->setStartDate(core::Date(1400000000.9));
    trip->countryCode = "CN";
    trip->province = "甘肃";
    trip->city = "敦煌";

    auto call = command<OstraCreateTripAPICall>();
    call->handlingTrip = trip;
    call->call();
    EXPECT_TRUE(statusBar().isShowing());
    EXPECT_EQ(statusBar().text(), core::localized("SYNCING"));
    ASSERT_TRUE(waitOutcomes());

    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.formValue("name"), "Silk Road");
    EXPECT_EQ(sent.formValue("wifi_sync"), "1");
    EXPECT_EQ(sent.formValue("privacy"), "2");
    EXPECT_EQ(sent.formValue("time"), "1400000000");
    EXPECT_EQ(sent.formValue("country"), "CN");
    EXPECT_EQ(sent.formValue("province"), "甘肃");
    EXPECT_EQ(sent.formValue("city"), "敦煌");

    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    EXPECT_EQ(trip->travelId, 4294967297ull);
    EXPECT_TRUE(trip->isCreatedInServer());
    EXPECT_FALSE(statusBar().isShowing());
    EXPECT_EQ(outside::Analytics::events("新建旅程").size(), 1u);
    // Saved at once: a relaunch would not create the trip a second time.
    auto stored = OstraModel::storedTrips();
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored->count(501), 1u);
    EXPECT_EQ(stored->at(501)->travelId, 4294967297ull);
    EXPECT_EQ(live(), 0u);
}

TEST_F(CreateTripTest, ATripWithoutPlaceSendsNoPlaceFields) {
    api.on("POST", "/trips/create/", Reply::json({{"id", 12}}));
    trip->setStartDate(core::Date(1400000000.0));
    auto call = command<OstraCreateTripAPICall>();
    call->handlingTrip = trip;
    call->call();
    ASSERT_TRUE(waitOutcomes());
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.formValue("wifi_sync"), "0");
    EXPECT_EQ(sent.formValue("privacy"), "0");
    EXPECT_FALSE(sent.formValue("country"));
    EXPECT_FALSE(sent.formValue("province"));
    EXPECT_FALSE(sent.formValue("city"));
}

TEST_F(CreateTripTest, AnAnswerWithoutAnIdIsAFailureAndTheTripStaysLocal) {
    const std::vector<std::pair<const char*, Json>> answers = {
        {"no id", Json::object()},
        {"null id", Json{{"id", nullptr}}},
        {"\"<null>\" id", Json{{"id", "<null>"}}},
        {"id 0", Json{{"id", 0}}},
        {"id not a number", Json{{"id", "abc"}}},
        {"id of the wrong type", Json{{"id", Json::array({1})}}},
    };
    for (const auto& [name, answer] : answers) {
        SCOPED_TRACE(name);
        api.on("POST", "/trips/create/", Reply::json(answer));
        delegate->outcomes.clear();
        auto call = command<OstraCreateTripAPICall>();
        call->handlingTrip = trip;
        call->call();
        ASSERT_TRUE(waitOutcomes());
        EXPECT_EQ(delegate->outcomes[0].kind, "failed");
        EXPECT_EQ(delegate->outcomes[0].errorCode, 0);
        EXPECT_EQ(trip->travelId, 0u);
        EXPECT_FALSE(trip->isCreatedInServer());
        EXPECT_FALSE(statusBar().isShowing());
    }
    EXPECT_TRUE(outside::Analytics::events("新建旅程").empty());
}

TEST_F(CreateTripTest, AServerRefusalGivesItsCodeAndShowsThePromptUnderTheCommandsTitle) {
    api.on("POST", "/trips/create/", Reply::json({{"error_code", 40003}, {"prompt", "Name taken"}}, 400));
    auto call = command<OstraCreateTripAPICall>();
    call->handlingTrip = trip;
    call->call();
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(delegate->outcomes[0].kind, "failed");
    EXPECT_EQ(delegate->outcomes[0].errorCode, 40003);
    ASSERT_TRUE(rltest::runUntil([&] { return !netHooks.alerts.empty(); }));
    EXPECT_EQ(netHooks.alerts[0].title, core::localized("ERROR_CREATE_TRIP_FAIL"));
    EXPECT_EQ(netHooks.alerts[0].message, "Name taken");
    EXPECT_FALSE(statusBar().isShowing());
    EXPECT_EQ(trip->travelId, 0u);
}

TEST_F(CreateTripTest, ASecondCallWhileWorkingSendsNothing) {
    api.on("POST", "/trips/create/", Reply::json({{"id", 9}}).after(0.05));
    auto call = command<OstraCreateTripAPICall>();
    call->handlingTrip = trip;
    call->call();
    call->call();
    ASSERT_TRUE(waitOutcomes());
    rltest::drain();
    EXPECT_EQ(api.requestCount("/trips/create/"), 1u);
    EXPECT_EQ(delegate->outcomes.size(), 1u);
}

// ---- Rename trip -------------------------------------------------------------

using RenameTripTest = CommandTest;

TEST_F(RenameTripTest, SendsIdAndNameAndClearsTheChangedFlag) {
    api.on("POST", "/trips/update/", Reply::json({{"ok", 1}}));
    trip->travelId = 4294967299ull;
    trip->dirty = true;
    auto call = command<OstraUpdateTripOperationAPICall>();
    call->trip = trip;
    call->call();
    ASSERT_TRUE(waitOutcomes());
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.formValue("id"), "4294967299");
    EXPECT_EQ(sent.formValue("name"), "Silk Road");
    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    EXPECT_FALSE(trip->dirty);
}

TEST_F(RenameTripTest, ARenameDuringTheRequestStaysPending) {
    api.on("POST", "/trips/update/", Reply::json({{"ok", 1}}));
    trip->travelId = 77;
    trip->dirty = true;
    auto call = command<OstraUpdateTripOperationAPICall>();
    call->trip = trip;
    call->call();
    trip->setName(std::string("Silk Road, part two"));  // the editor renames again
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(api.lastRequest().formValue("name"), "Silk Road");
    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    EXPECT_TRUE(trip->dirty);
}

TEST_F(RenameTripTest, EveryCallSendsItsOwnRequestAndTheCommandEndsWithTheLast) {
    api.onSequence("POST", "/trips/update/", {Reply::json({{"ok", 1}}), Reply::json({{"ok", 2}}).after(0.2)});
    trip->travelId = 77;
    std::weak_ptr<OstraUpdateTripOperationAPICall> weak;
    {
        auto call = command<OstraUpdateTripOperationAPICall>();
        weak = call;
        call->trip = trip;
        call->call();
        call->call();
    }
    ASSERT_TRUE(waitOutcomes(1));
    rltest::drain();
    if (delegate->outcomes.size() == 1) {  // the second answer is still on its way
        EXPECT_FALSE(weak.expired());
        EXPECT_EQ(live(), 1u);
        EXPECT_TRUE(delegate->outcomes[0].call->isWorking);
    }
    ASSERT_TRUE(waitOutcomes(2));
    EXPECT_EQ(api.requestCount("/trips/update/"), 2u);
    EXPECT_EQ(live(), 0u);
    delegate->outcomes.clear();
    rltest::drain();
    EXPECT_TRUE(weak.expired());
}

TEST_F(RenameTripTest, ANetworkFailureShowsItsToastOnlyWhenAsked) {
    trip->travelId = 77;
    serverGone();
    for (bool ask : {true, false}) {
        SCOPED_TRACE(ask ? "toast asked for" : "no toast");
        netHooks.toasts.clear();
        delegate->outcomes.clear();
        auto call = command<OstraUpdateTripOperationAPICall>();
        call->trip = trip;
        call->showNetworkErrorDialog = ask;
        call->call();
        ASSERT_TRUE(waitOutcomes());
        EXPECT_EQ(delegate->outcomes[0].kind, "failed");
        EXPECT_EQ(delegate->outcomes[0].errorCode, 0);
        EXPECT_EQ(call->failedStatusCode, 0);
        if (ask) {
            ASSERT_EQ(netHooks.toasts.size(), 1u);
            EXPECT_EQ(netHooks.toasts[0].text, core::localized("ERROR_NETWORK_FAIL_2"));
            EXPECT_EQ(netHooks.toasts[0].milliseconds, 2000);
        } else {
            EXPECT_TRUE(netHooks.toasts.empty());
        }
    }
}

TEST_F(RenameTripTest, AServerRefusalShowsNothingAndKeepsTheFlag) {
    api.on("POST", "/trips/update/", Reply::json({{"error_code", 40100}, {"prompt", "No"}}, 400));
    trip->travelId = 77;
    trip->dirty = true;
    auto call = command<OstraUpdateTripOperationAPICall>();
    call->trip = trip;
    call->showNetworkErrorDialog = true;
    call->call();
    ASSERT_TRUE(waitOutcomes());
    rltest::drain();
    EXPECT_EQ(delegate->outcomes[0].errorCode, 40100);
    EXPECT_TRUE(netHooks.alerts.empty());
    EXPECT_TRUE(netHooks.toasts.empty());
    EXPECT_TRUE(trip->dirty);
}

// ---- Track points ------------------------------------------------------------

class TrackpointsTest : public CommandTest {
protected:
    std::shared_ptr<OstraWaypoint> point(double lat, double lng, double time) {
        auto p = std::make_shared<OstraWaypoint>();
        p->setType(OstraWaypointType::Trackpoint);
        p->setCoordinate({lat, lng});
        p->date = core::Date(time);
        return p;
    }
};

TEST_F(TrackpointsTest, SendsThePointsAsJsonToTheCurrentTripAndMarksThemSent) {
    trip->travelId = 4294967301ull;
    api.on("POST", "/trips/4294967301/add_trackpoints/", Reply::json({{"ok", 1}}));
    auto call = command<OstraUploadTrackpointsAPICall>();
    call->points = {point(39.9, 116.4, 1400000000.25), point(-33.8688, 151.2093, 1400000060.5)};
    call->call();
    EXPECT_EQ(statusBar().text(), core::localized("UPLOAD_TRACKPOINT"));
    EXPECT_TRUE(statusBar().isShowing());
    ASSERT_TRUE(waitOutcomes());

    auto text = api.lastRequest().formValue("trackpoints");
    ASSERT_TRUE(text);
    auto sent = core::parseJson(*text);
    ASSERT_TRUE(sent.ok());
    ASSERT_EQ(sent->size(), 2u);
    // Single precision, written as the float's own text.
    EXPECT_NE(text->find("\"lat\":39.9,"), std::string::npos) << *text;
    EXPECT_NE(text->find("\"lng\":116.4,"), std::string::npos) << *text;
    EXPECT_EQ((*sent)[0]["time"].get<double>(), 1400000000.25);
    EXPECT_NE(text->find("\"lat\":-33.8688,\"lng\":151.2093,"), std::string::npos) << *text;
    EXPECT_EQ((*sent)[1]["time"].get<double>(), 1400000060.5);

    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    ASSERT_TRUE(call->points[0]->syncDate && call->points[1]->syncDate);
    EXPECT_EQ(call->points[0]->syncDate->timeIntervalSince1970(), call->points[1]->syncDate->timeIntervalSince1970());
    EXPECT_FALSE(statusBar().isShowing());
}

TEST_F(TrackpointsTest, AnEmptyBatchIsSentAsAnEmptyList) {
    trip->travelId = 8;
    api.on("POST", "/trips/8/add_trackpoints/", Reply::json({{"ok", 1}}));
    auto call = command<OstraUploadTrackpointsAPICall>();
    call->call();
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(api.lastRequest().formValue("trackpoints"), "[]");
}

TEST_F(TrackpointsTest, AFailureLeavesThePointsUnsentAndGivesTheCode) {
    trip->travelId = 8;
    api.on("POST", "/trips/8/add_trackpoints/", Reply::json({{"error_code", 40400}, {"prompt", "Gone"}}, 404));
    auto call = command<OstraUploadTrackpointsAPICall>();
    call->points = {point(39.9, 116.4, 1400000000)};
    call->call();
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(delegate->outcomes[0].kind, "failed");
    EXPECT_EQ(delegate->outcomes[0].errorCode, 40400);
    EXPECT_FALSE(call->points[0]->syncDate);
    EXPECT_FALSE(statusBar().isShowing());
    ASSERT_TRUE(rltest::runUntil([&] { return !netHooks.alerts.empty(); }));
    EXPECT_EQ(netHooks.alerts[0].title, core::localized("ERROR_UPLOAD_TRACKPOINT_FAIL"));
}

TEST_F(TrackpointsTest, ASecondCallWhileWorkingSendsNothing) {
    trip->travelId = 8;
    api.on("POST", "/trips/8/add_trackpoints/", Reply::json({{"ok", 1}}).after(0.05));
    auto call = command<OstraUploadTrackpointsAPICall>();
    call->points = {point(1, 2, 3)};
    call->call();
    call->call();
    ASSERT_TRUE(waitOutcomes());
    rltest::drain();
    EXPECT_EQ(api.requestCount("/trips/8/add_trackpoints/"), 1u);
}

TEST_F(TrackpointsTest, ACancelledUploadTellsNothingAndLeavesThePointsUnsent) {
    trip->travelId = 8;
    api.on("POST", "/trips/8/add_trackpoints/", Reply::neverAnswers());
    auto call = command<OstraUploadTrackpointsAPICall>();
    call->points = {point(1, 2, 3)};
    call->call();
    ASSERT_TRUE(rltest::runUntil([&] {
        for (const auto& e : call->accessor->transportRequests())
            if (e->transfer) return true;
        return false;
    }));
    call->cancel();
    rltest::drain();
    EXPECT_TRUE(delegate->outcomes.empty());
    EXPECT_FALSE(call->points[0]->syncDate);
    EXPECT_FALSE(statusBar().isShowing());
    EXPECT_EQ(live(), 0u);
}

}  // namespace
