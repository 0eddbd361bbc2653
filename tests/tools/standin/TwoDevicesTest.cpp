// One account on a phone and a tablet against the stand-in: each device an
// app home of its own (the tablet's starts as a copy of the phone's once the
// trip is up), the app started again over it whenever the test turns to it.
// The edit made last wins whatever order the devices come online in, and a
// trip deleted on the tablet is never written into silently by the phone.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "platform/core/Files.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace twodevices {

constexpr double kT0 = 1500000000;

// Everything the editor would hear while the device's trip editor shows.
class Listener : public OstraSyncServicePresentViewController {
public:
    std::vector<OstraSyncNotice> notices;
    void waypointStatusChanged(std::shared_ptr<OstraWaypoint>) override {}
    void tipStatusChanged(std::shared_ptr<RLReview>) override {}
    void updateView() override {}
    void tripStatusChanged() override {}
    void waypoint(std::shared_ptr<OstraWaypoint>, double) override {}
    void syncNotice(const OstraSyncNotice& notice) override { notices.push_back(notice); }
};

class StandInTwoDevices : public ::testing::Test {
protected:
    void TearDown() override {
        leave();
        forgetAppPointing();
    }
    std::filesystem::path homeOf(const std::string& device) const { return home.root() / device; }
    static std::shared_ptr<OstraTrip> trip() { return OstraModel::sharedInstance()->currentTripInfo(); }
    static std::shared_ptr<OstraWaypoint> point(const std::string& note) {
        for (const auto& p : trip()->points)
            if (p && p->note && *p->note == note) return p;
        return nullptr;
    }
    // The app on `device` as a new launch finds it, signed in.
    void use(const std::string& device) {
        leave();
        core::RunLoop::main().reset();
        core::RunLoop::main().useVirtualClock();
        core::resetProcessState();
        std::filesystem::create_directories(homeOf(device));
        core::AppHome::setRoot(homeOf(device));
        pointAppAt(api);
        ASSERT_TRUE(signInAppAsDemoUser(api));
        OstraModel::sharedInstance()->loadTripFromDisk();
        rltest::drain();
        listener = std::make_shared<Listener>();
        OstraSyncService::sharedInstance()->presentViewController = listener;
        using_ = true;
    }
    void leave() {
        if (!using_) return;
        auto model = OstraModel::sharedInstance();
        model->saveTripToDisk();
        if (model->localCache) {
            model->localCache->saveCurrentTripWaypoints();
            model->localCache->waitForBackgroundSaves();
        }
        core::waitGlobalIdle();
        using_ = false;
    }
    ::testing::AssertionResult online() {
        auto service = OstraSyncService::sharedInstance();
        service->timeToCheck();
        return rltest::runUntil([&] { return service->status() == OstraSyncStatus::Idle; }, 30, "the pass to end");
    }
    std::string storedText(uint64_t waypoint) {
        auto item = api.server().store().item("waypoint", waypoint);
        return item ? core::stringValue(item->doc, "text") : std::string("<gone>");
    }

    rltest::TempHome home;
    StandIn api;
    std::shared_ptr<Listener> listener;
    bool using_ = false;
};

TEST_F(StandInTwoDevices, TheLaterEditWinsAndADeletedTripIsNeverWrittenIntoSilently) {
    // The phone records the trip and uploads it; the tablet then holds the same.
    use("phone");
    auto recorded = std::make_shared<OstraTrip>();
    recorded->setName(std::string("Lucerne"));
    recorded->shouldUpload = true;
    auto kapell = std::make_shared<OstraWaypoint>();
    kapell->setType(OstraWaypointType::Text);
    kapell->note = "Kapell bridge";
    kapell->date = core::Date(kT0);
    kapell->lastModified = kapell->date;
    kapell->timezone = core::TimeZone::timeZoneWithName("Europe/Zurich");
    kapell->setCoordinate({47.0517, 8.3076});
    kapell->countryCode = "CH";
    kapell->province = "Lucerne";
    kapell->city = "Lucerne";
    recorded->points.push_back(kapell);
    OstraModel::sharedInstance()->setCurrentTripInfo(recorded);
    ASSERT_TRUE(syncUntilUploaded(recorded));
    const uint64_t tripId = recorded->travelId, kapellId = kapell->remoteId;
    ASSERT_NE(kapellId, 0u);
    leave();
    std::filesystem::copy(homeOf("phone"), homeOf("tablet"), std::filesystem::copy_options::recursive);

    // The phone, offline, writes a caption; the tablet, later and online, another.
    use("phone");
    point("Kapell bridge")->note = "Kapell caption from PHONE";
    point("Kapell caption from PHONE")->markEdited(OstraWaypointField::Text);
    const core::Date phoneEdit = *point("Kapell caption from PHONE")->lastModified;
    leave();
    use("tablet");
    ASSERT_EQ(trip()->travelId, tripId);
    auto tablets = point("Kapell bridge");
    tablets->note = "Kapell caption from TABLET";
    tablets->markEdited(OstraWaypointField::Text);
    tablets->lastModified = phoneEdit.dateByAddingTimeInterval(60);  // a minute after the phone's
    ASSERT_TRUE(online());
    EXPECT_EQ(storedText(kapellId), "Kapell caption from TABLET");

    // The phone comes back: its older caption does not replace the tablet's,
    // it shows the tablet's and says so, with its own words kept.
    use("phone");
    ASSERT_TRUE(online());
    EXPECT_EQ(storedText(kapellId), "Kapell caption from TABLET");
    ASSERT_TRUE(point("Kapell caption from TABLET"));
    EXPECT_FALSE(point("Kapell caption from TABLET")->needSyncToServer());
    ASSERT_EQ(listener->notices.size(), 1u);
    EXPECT_EQ(listener->notices[0].kind, OstraSyncNoticeKind::EditReplaced);
    EXPECT_EQ(listener->notices[0].words, "Kapell caption from PHONE");

    // The tablet deletes the trip while the phone writes a new moment.
    auto glacier = OstraWaypoint::waypointWithTrip(trip().get());
    glacier->note = "Glacier garden";
    glacier->date = core::Date(kT0 + 3600);
    glacier->countryCode = "CH";
    OstraModel::sharedInstance()->currentTripModel->addNewPoint(glacier, true);
    leave();
    use("tablet");
    {
        Client tablet(api.baseUrl());
        ASSERT_EQ(tablet.signIn(demoUser().name, demoUser().password).statusCode, 200);
        ASSERT_EQ(tablet.post("trips/delete/", {{"id", std::to_string(tripId)}}).statusCode, 200);
    }
    use("phone");
    ASSERT_TRUE(online());
    ASSERT_TRUE(rltest::runUntil([] { return OstraSyncService::sharedInstance()->isCurrentTripRemovedOnServer(); }));
    ASSERT_EQ(listener->notices.size(), 1u);
    EXPECT_EQ(listener->notices[0].kind, OstraSyncNoticeKind::TripRemoved);
    EXPECT_EQ(listener->notices[0].unsent, 1u);
    // Kept as a new trip: it is made on the stand-in with the new moment only.
    OstraSyncService::sharedInstance()->keepRemovedTripAsNew();
    ASSERT_TRUE(syncUntilUploaded(trip()));
    EXPECT_NE(trip()->travelId, tripId);
    const auto points = api.server().store().children("waypoint", trip()->travelId);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(core::stringValue(points[0].doc, "text"), "Glacier garden");
    EXPECT_FALSE(api.server().store().item("trip", tripId));
}

}  // namespace twodevices
}  // namespace standintest
