// The sync service when the user signs out while a step's request runs: the
// answer still belongs to that user's trip, and nothing is sent twice. An
// item whose upload is still out is never started again meanwhile.
#include "app/model/OstraLocalCache.h"
#include "app/model/ostraUploadWaypointAPICall.h"
#include "tests/app/model/OstraSyncServiceTestSupport.h"

namespace {

using namespace synctest;

class SignOutBench : public SyncBench {
protected:
    // User 5's trip, not yet on the server, is being created when the user
    // signs out; the user signs in again before or after the answer.
    void signOutWhileTheTripIsCreated(bool signInBeforeTheAnswer) {
        auto model = OstraModel::sharedInstance();
        const auto user = model->currentUserInfo();
        addPoint(trackpoint(10));
        model->saveForOfflineMode();
        api.on("POST", "/trips/create/", Reply::json({{"id", kTripId}}).after(0.5));
        service->timeToCheck();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/create/") == 1; }));

        model->userDidLogout();
        if (signInBeforeTheAnswer) {
            model->setCurrentUserInfo(user);
            model->userDidLogin();
        }
        ASSERT_TRUE(passEnds());
        auto stored = OstraModel::storedTrips();
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->count(kUserId), 1u);
        EXPECT_EQ(stored->at(kUserId)->travelId, kTripId) << "the new server id is saved for user 5";
        EXPECT_TRUE(stored->at(kUserId)->isCreatedInServer());

        if (!signInBeforeTheAnswer) {
            model->setCurrentUserInfo(user);
            model->userDidLogin();
        }
        ASSERT_NE(model->currentTripInfo(), nullptr);
        EXPECT_EQ(model->currentTripInfo()->travelId, kTripId);
        service->timeToCheck();
        ASSERT_TRUE(passEnds());
        EXPECT_EQ(api.requestCount("/trips/create/"), 1u) << "the trip is created once";
        EXPECT_EQ(api.requestCount("/trips/" + std::to_string(kTripId) + "/add_trackpoints/"), 1u);

        // What the next launch reads: the point is known to be on the server.
        model->localCache->waitForBackgroundSaves();
        auto points = model->localCache->pointsForTrip(model->currentTripInfo()->localId);
        ASSERT_TRUE(points);
        ASSERT_EQ(points->size(), 1u);
        EXPECT_FALSE((*points)[0]->needSyncToServer());
        model->userDidLogout();
        rltest::drain();
    }
};

// A waypoint or a batch of track points is on its way when the user signs
// out and in again as the same user: the answer marks the very items the
// trip holds, and nothing goes out a second time.
TEST_F(SignOutBench, PointsWaitingForTheirAnswerAcrossASignOutAndInAreSentOnce) {
    const std::string trips = "/trips/" + std::to_string(kTripId);
    struct Case {
        const char* name;
        bool waypoint;
        bool signInBeforeTheAnswer;
    };
    const Case cases[] = {
        {"a waypoint, signed in again before its answer", true, true},
        {"a waypoint, signed in again after its answer", true, false},
        {"three track points, signed in again before their answer", false, true},
        {"three track points, signed in again after their answer", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = OstraModel::sharedInstance();
        const auto user = model->currentUserInfo();
        api.clearRequests();
        trip->points.clear();
        createdOnServer();
        if (c.waypoint)
            addPoint(textWaypoint(10, "Harbour"));
        else
            for (double t : {10.0, 20.0, 30.0}) addPoint(trackpoint(t));
        model->saveForOfflineMode();
        model->localCache->waitForBackgroundSaves();
        const std::string path = trips + (c.waypoint ? "/add_waypoint/" : "/add_trackpoints/");
        api.on("POST", path,
               c.waypoint ? Reply::json({{"id", 4321}}).after(0.5) : Reply::json({{"ok", true}}).after(0.5));
        service->timeToCheck();
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(path) == 1; }));

        model->userDidLogout();
        if (c.signInBeforeTheAnswer) {
            model->setCurrentUserInfo(user);
            model->userDidLogin();
            service->timeToCheck();  // ignored: the step is still out
        }
        ASSERT_TRUE(passEnds());
        if (!c.signInBeforeTheAnswer) {
            model->setCurrentUserInfo(user);
            model->userDidLogin();
        }
        trip = model->currentTripInfo();
        ASSERT_TRUE(trip);
        for (size_t i = 0; i < trip->points.size(); ++i) EXPECT_FALSE(trip->pointNeedsSync(i)) << i;
        service->timeToCheck();
        ASSERT_TRUE(passEnds());
        rltest::advance(61);  // the next timer check too
        ASSERT_TRUE(passEnds());

        ASSERT_EQ(api.requestCount(path), 1u) << "sent once";
        if (!c.waypoint) {
            EXPECT_EQ(trackpointCount(api.requestsTo(path).front()), 3u);
        }
    }
}

// An editor uploads a waypoint of the current trip itself (an uploaded
// trip's waypoint editor does): the service neither posts it too nor ends
// the trip before that upload has its answer.
TEST_F(SignOutBench, AWaypointAnotherUploadHasOutIsNeitherStartedAgainNorPassedByTheEnd) {
    const std::string trips = "/trips/" + std::to_string(kTripId);
    createdOnServer();
    auto harbour = textWaypoint(10, "Harbour");
    addPoint(harbour);
    trip->endDate = core::Date(kT0 + 100);
    api.on("POST", trips + "/add_waypoint/", Reply::json({{"id", 4321}}).after(0.5));
    auto upload = OstraAPICall::create<ostraUploadWaypointAPICall>();
    upload->handlingWaypoint = harbour;
    upload->trip = trip;
    upload->call();
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount(trips + "/add_waypoint/") == 1; }));
    ASSERT_TRUE(harbour->needSyncToServer());

    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(api.requestCount(trips + "/add_waypoint/"), 1u) << "not posted a second time";
    EXPECT_EQ(api.requestCount("/trips/end/"), 0u) << "not ended while its waypoint is out";

    ASSERT_TRUE(rltest::runUntil([&] { return !harbour->needSyncToServer(); }));
    service->timeToCheck();
    ASSERT_TRUE(passEnds());
    EXPECT_EQ(api.requestCount(trips + "/add_waypoint/"), 1u);
    EXPECT_EQ(api.requestCount("/trips/end/"), 1u) << "ended once it is up";
}

TEST_F(SignOutBench, AnswerWhileSignedOutIsSavedForItsUserAndTheTripIsCreatedOnce) {
    signOutWhileTheTripIsCreated(false);
}

TEST_F(SignOutBench, AnswerAfterSigningInAgainReachesTheTripInUseAndTheTripIsCreatedOnce) {
    signOutWhileTheTripIsCreated(true);
}

}  // namespace
