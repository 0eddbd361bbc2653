// The end-trip command against the API fixture: what it sends, the
// completing flag, the share offer by device and mileage, clearing the
// current trip only when it is the trip ended, the notification, failures.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraWaypoint.h"
#include "app/net/OstraCompleteTripAPICall.h"
#include "app/net/OstraServicesHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "tests/app/net/CommandsTestSupport.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// Runs end-trip commands against canned "/trips/end/" replies and watches them from outside:
// delegate outcomes, the two share hooks, the V_COMPLETE_TRIP notification, alerts and toasts. The
// constructor installs the recorders, endTrip starts a command, and waitOutcomes has to return
// before outcomes or the sent form are read, because the reply comes later. The trip's
// completingInServer flag goes up with the call and down with the outcome, unless a mileage prompt
// is open, which holds it until answered.
class CompleteTripAPICallTest : public commandtest::CommandTest {
protected:
    // The id is 2^32 + 25, so a path that squeezed it into 32 bits would send or post 25 and fail
    // the id checks.
    CompleteTripAPICallTest() {
        trip->travelId = 4294967321ull;
        auto& hooks = OstraServicesHooks::shared();
        // Both hooks record the trip they are given in place of sharing it, so a test reads the
        // offer made from the size of a list.
        hooks.shareNewMilageWithTrip = [this](const std::shared_ptr<OstraTrip>& t) { mileageShares.push_back(t); };
        hooks.shareFinishedTrip = [this](const std::shared_ptr<OstraTrip>& t) { tripShares.push_back(t); };
        token = core::NotificationCenter::defaultCenter()->addObserverForName(
            V_COMPLETE_TRIP, nullptr, [this](const core::Notification& n) {
                ++completions;
                // The notification carries no object; observers tell which trip ended from the id
                // in userInfo.
                EXPECT_FALSE(n.object);
                // The ended trip's id, so an editor of another trip stays open.
                endedIds.push_back(core::toId(n.userInfo.value("filterkey")));
            });
    }
    // The handler captures this and the center is shared, so a registration left behind would call
    // into a destroyed fixture.
    ~CompleteTripAPICallTest() override { core::NotificationCenter::defaultCenter()->removeObserver(token); }

    // Returns without waiting, so a caller can look at the flag while the request is under way.
    // The returned pointer can be dropped or kept weakly to follow the command's lifetime.
    std::shared_ptr<OstraCompleteTripAPICall> endTrip(const std::shared_ptr<OstraTrip>& which) {
        auto call = command<OstraCompleteTripAPICall>();
        call->trip = which;
        call->call();
        return call;
    }
    // Adds to whatever trip points at now, so a test that swaps the trip has to do so first.
    void addPoint() {
        auto p = std::make_shared<OstraWaypoint>();
        p->setType(OstraWaypointType::Text);
        p->note = "Camel ride";
        trip->points.push_back(p);
    }

    std::vector<std::shared_ptr<OstraTrip>> mileageShares, tripShares;
    int completions = 0;
    std::vector<uint64_t> endedIds;
    core::ObserverToken token;
};

TEST_F(CompleteTripAPICallTest, EndsTheCurrentTripAndStartsAFreshOne) {
    api.on("POST", "/trips/end/", Reply::json({{"id", 4294967321ull}, {"name", "Silk Road"}, {"mileage", 0}}));
    // The half second has to survive into the form: the time goes out as "1400007200.5", not
    // rounded to whole seconds.
    trip->endDate = core::Date(1400007200.5);
    auto call = endTrip(trip);
    // Checked before waiting, since call() itself raises the flag.
    EXPECT_TRUE(trip->completingInServer);
    ASSERT_TRUE(waitOutcomes());

    auto sent = api.lastRequest();
    EXPECT_EQ(sent.formValue("time"), "1400007200.5");
    EXPECT_EQ(sent.formValue("id"), "4294967321");
    EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
    EXPECT_FALSE(trip->completingInServer);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(endedIds, std::vector<uint64_t>{4294967321ull});
    ASSERT_TRUE(model->currentTripInfo());
    // The current trip is replaced, not emptied in place: a different object with id 0 takes over
    // while the ended one keeps its own.
    EXPECT_NE(model->currentTripInfo(), trip);
    EXPECT_EQ(model->currentTripInfo()->travelId, 0u);
}

TEST_F(CompleteTripAPICallTest, ATripWithoutEndDateIsEndedAtTheCurrentTime) {
    api.on("POST", "/trips/end/", Reply::json({{"mileage", 0}}));
    double before = core::Date::now().timeIntervalSince1970();
    endTrip(trip);
    ASSERT_TRUE(waitOutcomes());
    // A missing field reads as 0, which fails the lower bound below instead of throwing. The two
    // clock readings bracket the moment of the call.
    double sent = std::stod(api.lastRequest().formValue("time").value_or("0"));
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, core::Date::now().timeIntervalSince1970());
}

TEST_F(CompleteTripAPICallTest, ATripThatIsNoLongerCurrentIsNotClearedButTheEndIsStillPosted) {
    api.on("POST", "/trips/end/", Reply::json({{"id", 900}, {"mileage", 0}}));
    // This trip is not the model's current one, so ending it has to leave the current trip alone
    // and still notify once.
    auto older = std::make_shared<OstraTrip>();
    older->travelId = 900;
    endTrip(older);
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(model->currentTripInfo(), trip);
    EXPECT_EQ(completions, 1);
}

TEST_F(CompleteTripAPICallTest, TheShareOfferDependsOnTheDeviceTheMileageAndThePoints) {
    struct Case {
        const char* name;
        core::Idiom idiom;
        int mileage;
        bool points;
        bool prompt;
        bool tripShared;
    };
    // Mileage wins over points: a phone with 35 and a point gets the prompt and no trip share.
    // With mileage 0 the points decide, and a tablet is offered neither.
    const std::vector<Case> cases = {
        {"phone, mileage", core::Idiom::Phone, 35, true, true, false},
        {"phone, no mileage, points", core::Idiom::Phone, 0, true, false, true},
        {"phone, no mileage, no points", core::Idiom::Phone, 0, false, false, false},
        {"tablet, mileage", core::Idiom::Pad, 35, true, false, false},
        {"tablet, no mileage, points", core::Idiom::Pad, 0, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Device::setIdiom(c.idiom);
        // A new trip for each row keeps the points of the row before from leaking in; "no points"
        // follows a row that added one.
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 55;
        if (c.points) addPoint();
        api.on("POST", "/trips/end/", Reply::json({{"id", 55}, {"name", "Gobi"}, {"mileage", c.mileage}}));
        // Old outcomes would satisfy the wait at once and leave outcomes[0] describing the
        // previous row.
        delegate->outcomes.clear();
        tripShares.clear();
        // The count runs on across rows, so the check below compares the difference.
        size_t alertsBefore = ui::AlertView::shownAlerts().size();
        endTrip(trip);
        ASSERT_TRUE(waitOutcomes());
        EXPECT_EQ(delegate->outcomes[0].kind, "succeed");
        EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore + (c.prompt ? 1 : 0));
        EXPECT_EQ(tripShares.size(), c.tripShared ? 1u : 0u);
        if (c.prompt) {
            auto alert = ui::AlertView::frontAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message, core::localizedFormat("SHARE_NEW_MILEAGE_PROMPT", c.mileage, "Gobi"));
            // Cancelling closes the prompt before the next row and must share nothing, which the
            // check after the loop confirms.
            alert->tapButtonAtIndex(alert->cancelButtonIndex);
        }
    }
    EXPECT_TRUE(mileageShares.empty());
}

TEST_F(CompleteTripAPICallTest, TheMileagePromptKeepsTheCommandAndTheFlagUntilItIsAnswered) {
    api.on("POST", "/trips/end/", Reply::json({{"id", 4294967321ull}, {"name", "Silk Road"}, {"mileage", 88}}));
    struct Case {
        const char* name;
        bool tapped;  // else dismissed from code
        size_t shares;
    };
    for (const Case c : {Case{"share now", true, 1}, Case{"dismissed from code", false, 0}}) {
        SCOPED_TRACE(c.name);
        mileageShares.clear();
        delegate->outcomes.clear();
        // The temporary pointer from endTrip is gone after this statement, so the test itself does
        // not keep the command alive.
        std::weak_ptr<OstraCompleteTripAPICall> weak = endTrip(trip);
        ASSERT_TRUE(waitOutcomes());
        delegate->outcomes.clear();  // the outcome holds the command too
        rltest::drain();
        EXPECT_EQ(live(), 0u);
        // With the outcome cleared and live() at zero, the open prompt is what still holds the
        // command, and the flag stays up with it.
        ASSERT_FALSE(weak.expired());
        EXPECT_TRUE(trip->completingInServer);

        auto alert = ui::AlertView::frontAlert();
        ASSERT_TRUE(alert);
        if (c.tapped)
            alert->tapButtonAtIndex(alert->firstOtherButtonIndex());
        else
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex, false);
        // Both ways of closing the prompt lower the flag, but only the tapped share button hands
        // the trip to the hook.
        EXPECT_FALSE(trip->completingInServer);
        ASSERT_EQ(mileageShares.size(), c.shares);
        if (c.shares) {
            EXPECT_EQ(mileageShares[0], trip);
        }
        // Pending work runs first, so that a release put off to the queue has happened before the
        // pointer is checked.
        rltest::drain();
        EXPECT_TRUE(weak.expired()) << "the prompt has gone, and the command with it";
    }
}

TEST_F(CompleteTripAPICallTest, ANetworkFailureShowsItsToastAndKeepsTheTrip) {
    serverGone();
    endTrip(trip);
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(delegate->outcomes[0].kind, "failed");
    // With no server there is no error code to report, so the outcome carries 0 and the user gets
    // a toast. The trip stays current and no notification goes out.
    EXPECT_EQ(delegate->outcomes[0].errorCode, 0);
    EXPECT_FALSE(trip->completingInServer);
    ASSERT_EQ(netHooks.toasts.size(), 1u);
    EXPECT_EQ(netHooks.toasts[0].text, core::localized("ERROR_NETWORK_FAIL"));
    EXPECT_EQ(model->currentTripInfo(), trip);
    EXPECT_EQ(completions, 0);
}

TEST_F(CompleteTripAPICallTest, AServerRefusalShowsThePromptUnderTheEndTripTitle) {
    api.on("POST", "/trips/end/", Reply::json({{"error_code", 40501}, {"prompt", "Trip has no points"}}, 400));
    endTrip(trip);
    ASSERT_TRUE(waitOutcomes());
    EXPECT_EQ(delegate->outcomes[0].errorCode, 40501);
    EXPECT_FALSE(trip->completingInServer);
    // The alert can arrive after the outcome, hence a second wait before alerts[0] is read.
    ASSERT_TRUE(rltest::runUntil([&] { return !netHooks.alerts.empty(); }));
    EXPECT_EQ(netHooks.alerts[0].title, core::localized("ERROR_END_TRIP_FAIL"));
    EXPECT_EQ(netHooks.alerts[0].message, "Trip has no points");
    EXPECT_TRUE(netHooks.toasts.empty());
    EXPECT_EQ(model->currentTripInfo(), trip);
}

}  // namespace
