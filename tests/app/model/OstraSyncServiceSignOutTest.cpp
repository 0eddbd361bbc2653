// The sync service when the user signs out while a step's request runs: the
// answer still belongs to that user's trip, and nothing is sent twice.
#include "app/model/OstraLocalCache.h"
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

TEST_F(SignOutBench, AnswerWhileSignedOutIsSavedForItsUserAndTheTripIsCreatedOnce) {
    signOutWhileTheTripIsCreated(false);
}

TEST_F(SignOutBench, AnswerAfterSigningInAgainReachesTheTripInUseAndTheTripIsCreatedOnce) {
    signOutWhileTheTripIsCreated(true);
}

}  // namespace
