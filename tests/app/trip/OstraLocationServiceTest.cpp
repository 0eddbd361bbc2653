/*
 * Feeds fixes, GPX replays and errors to the recorder of a trip's track, and checks which fixes
 * become points, what gets announced and when updates run. The fixture puts a user and a current
 * trip into the shared model and then creates the service, whose accepted fixes land in that trip.
 * Input takes one of two ways: straight into the service's callbacks, which works even with
 * tracking off, or through the shared location source, as from a device. Tests set or advance the
 * main loop's clock by hand, because dates and speeds are worked out from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/map/MarsCoordinate.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/trip/OstraLocationService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/geo/LocationSource.h"
#include "platform/http/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Toast.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using geo::Coordinate;
using geo::Location;

namespace {

// Inside one cell of the generated offset grid (central Beijing).
constexpr Coordinate kBeijing{39.9075, 116.3912};

// A point `metres` east of `from`.
Coordinate east(Coordinate from, double metres) {
    // Measures a step of 1e-4 degrees at this latitude to learn the metres per degree, then scales
    // it. That is close over the few hundred metres used in the accuracy test; the 1e6 used
    // elsewhere only has to be far away.
    const double perDegree = geo::distanceBetween(from, {from.latitude, from.longitude + 1e-4}) / 1e-4;
    return {from.latitude, from.longitude + metres / perDegree};
}

// A point on the equator `metres` east of (0, 0); exactly that far, as
// distanceBetween computes it, when such a double exists near the spot (so a
// speed can equal a limit exactly).
Coordinate exactlyEastOfOrigin(double metres) {
    // Bisection over 0 to 1 degree of longitude: lo stays nearer than metres, hi at least that
    // far. One degree on the equator is about 111 km, so metres must stay below that; the largest
    // value used, 100000, lies near 0.9.
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        (geo::distanceBetween({0, 0}, {0, mid}) < metres ? lo : hi) = mid;
    }
    // Both lon and i are doubles here. nextafter moves lon by one representable value at a time,
    // so the loop tries up to 100000 neighbouring doubles upwards from lo.
    for (double lon = lo, i = 0; i < 100000; ++i, lon = std::nextafter(lon, 2.0))
        if (geo::distanceBetween({0, 0}, {0, lon}) == metres) return {0, lon};
    // Without an exact match the result is at least metres away, perhaps a hair more, so a test
    // that needs equality must check it itself.
    return {0, hi};
}

std::filesystem::path walkGpx() { return rltest::sourceDir() / "tests/platform/geo/data/beijing-walk.gpx"; }

class TrackRecorder : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the temporary home, declared first, is still
    // there while the service and the api go away.
    rltest::TempHome home;
    rltest::ApiFixture api;
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<geo::LocationSource> device;
    std::shared_ptr<OstraLocationService> service;
    std::vector<std::string> posted;  // V_TRACK_ON / V_TRACK_OFF / V_NEW_ITEM_ADDED, in order
    // One slot for each name observed in the constructor; a further name there needs a larger
    // array.
    core::ObserverToken tokens[3];

    TrackRecorder() {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        // Mutes the toasts that go through this hook. The stop toast of the recorder does not, so
        // the tests can count it in ui::Toast::history().
        OstraNetHooks::shared().showToast = [](const std::string&, int) {};
        auto model = OstraModel::sharedInstance();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = 5;
        model->setCurrentUserInfo(user);
        trip = std::make_shared<OstraTrip>();
        trip->travelId = 77;
        trip->shouldUpload = false;  // the uploader stays quiet unless a test wants it
        model->setCurrentTripInfo(trip);
        // Lets blocks queued by setting the user and the trip run before the service exists and
        // the observers listen.
        rltest::drain();

        device = geo::LocationSource::shared();
        device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedAlways);
        service = OstraLocationService::create();

        // Registered last, so posted starts empty whatever the setup announced. Tests read posted
        // right after a call with no drain between, so they rely on the observers running inside
        // the post.
        auto center = core::NotificationCenter::defaultCenter();
        int i = 0;
        for (const char* name : {V_TRACK_ON, V_TRACK_OFF, V_NEW_ITEM_ADDED})
            tokens[i++] = center->addObserverForName(name, nullptr, [this](const core::Notification& n) {
                EXPECT_FALSE(n.object) << n.name << " is posted without an object";
                posted.push_back(n.name);
            });
    }
    ~TrackRecorder() override {
        // The blocks capture this, and the notification center outlives the fixture, so they must
        // be gone before posted is destroyed.
        for (auto t : tokens) core::NotificationCenter::defaultCenter()->removeObserver(t);
        // existingInstance does not bring a model to life just for the teardown. Waiting here
        // keeps background saves from still running when the temporary home is removed.
        if (auto model = OstraModel::existingInstance(); model && model->localCache)
            model->localCache->waitForBackgroundSaves();
        rltest::drain();  // the saves' end-of-task blocks come back to the main loop
        // The forced status and the hooks are shared by the whole process; left as they are, they
        // would carry over into the next test.
        http::Reachability::setForcedStatus(std::nullopt);
        OstraNetHooks::shared() = OstraNetHooks::defaults();
    }

    // Hands a fix to the recorder as its location manager would.
    void deliver(Coordinate c, double accuracy = 5) {
        // Calls the callback directly, past the location source, so updates need not be running.
        // The fix is dated now, and the default accuracy of 5 is within the service's starting
        // limit of 10.
        service->locationManagerDidUpdateToLocation(*service->locationManager(),
                                                    Location(c, accuracy, core::Date::now()), std::nullopt);
    }
    // Goes past the location source too, so an error can arrive even after updates have been
    // stopped.
    void fail(int code) { service->locationManagerDidFailWithError(*service->locationManager(), geo::locationError(code)); }

    // Appends straight to the trip without going through the service, so nothing is announced. The
    // point becomes the last one, from which the speed of the next fix is measured.
    std::shared_ptr<OstraWaypoint> lastPointAt(Coordinate c, std::optional<core::Date> date, int type = 3) {
        auto point = std::make_shared<OstraWaypoint>();
        point->setType(static_cast<OstraWaypointType>(type));
        point->setCoordinateOnly(c);
        point->date = date;
        trip->points.push_back(point);
        return point;
    }
    size_t trackPoints() const {
        size_t n = 0;
        for (const auto& p : trip->points)
            if (p->type() == OstraWaypointType::Trackpoint) ++n;
        return n;
    }
};

}  // namespace

TEST(OstraLocationInfo, SettingTheCoordinateClearsThePlaceNames) {
    OstraLocationInfo info;
    info.country = "中国";
    info.province = "北京";
    info.city = "北京";
    // Set after the names, since the point is that they go: they described the place before.
    info.setCoordinate(kBeijing);
    EXPECT_EQ(info.coordinate(), kBeijing);
    EXPECT_EQ(info.country, "");
    EXPECT_EQ(info.province, "");
    EXPECT_EQ(info.city, "");
}

TEST_F(TrackRecorder, StartsOffWithThirtyMetresAndTenMetresAccuracy) {
    EXPECT_FALSE(service->isTracking());
    EXPECT_EQ(service->filter(), 30);
    // This is the service's own limit for accepting a fix; the manager is still asked for the best
    // accuracy and not for 10 metres.
    EXPECT_EQ(service->accurancy(), 10);
    EXPECT_EQ(service->locationManager()->distanceFilter, 30.0);
    EXPECT_EQ(service->locationManager()->desiredAccuracy, geo::kLocationAccuracyBest);
    EXPECT_FALSE(service->locationManager()->isUpdatingLocation());
    EXPECT_FALSE(service->latestLocation());
}

TEST_F(TrackRecorder, StartAndStopSwitchUpdatesAndTellTheEditorOnce) {
    // Must come before startTrack, because permission is asked for only from system 8 on.
    core::Device::setSystemVersion("8.1");
    service->setFilter(50);
    service->startTrack();
    service->startTrack();
    EXPECT_TRUE(service->isTracking());
    EXPECT_EQ(posted, std::vector<std::string>{V_TRACK_ON});
    EXPECT_EQ(service->locationManager()->distanceFilter, 50.0);
    EXPECT_TRUE(service->locationManager()->isUpdatingLocation());
    EXPECT_TRUE(device->authorizationRequests().empty()) << "asked on a later turn, not inside startTrack";
    // Runs the queued question. One request for two calls of startTrack shows that the second did
    // nothing.
    rltest::drain();
    EXPECT_EQ(device->authorizationRequests(), std::vector{geo::LocationSource::RequestKind::Always});

    service->stopTrack();
    service->stopTrack();
    EXPECT_FALSE(service->isTracking());
    EXPECT_FALSE(service->locationManager()->isUpdatingLocation());
    EXPECT_EQ(posted, (std::vector<std::string>{V_TRACK_ON, V_TRACK_OFF}));
    ASSERT_EQ(ui::Toast::history().size(), 1u) << "no toast for a stop while off";
    EXPECT_EQ(ui::Toast::history()[0]->text(), core::localized("TRACK_STOP"));
    // If the text were missing and localized() gave back its key, the comparison above would still
    // hold, with the key on both sides; this line catches that.
    EXPECT_NE(ui::Toast::history()[0]->text(), "TRACK_STOP") << "the string table has the text";
    EXPECT_EQ(ui::Toast::history()[0]->position(), ui::ToastPosition::Center);
    EXPECT_EQ(ui::Toast::history()[0]->durationMs(), 2000);
}

TEST_F(TrackRecorder, ChangeTrackRestartsWithTheNewFilterAndLeavesTheFlagAlone) {
    service->startTrack();
    // changeTrack is a stop and a start of the manager alone, so the counts are compared with
    // those after startTrack. The tracking flag stays on and no further notification is posted.
    const int starts = service->locationManager()->startCount();
    const int stops = service->locationManager()->stopCount();
    service->setFilter(300);
    service->setAccurancy(100);
    EXPECT_EQ(service->locationManager()->distanceFilter, 30.0) << "a new filter waits for a (re)start";
    service->changeTrack();
    EXPECT_EQ(service->locationManager()->distanceFilter, 300.0);
    EXPECT_EQ(service->locationManager()->stopCount(), stops + 1);
    EXPECT_EQ(service->locationManager()->startCount(), starts + 1);
    EXPECT_TRUE(service->locationManager()->isUpdatingLocation());
    EXPECT_TRUE(service->isTracking());
    EXPECT_EQ(posted, std::vector<std::string>{V_TRACK_ON});
    // Before system 8 there is nothing to ask.
    rltest::drain();
    EXPECT_EQ(device->authorizationRequests().size(), 0u);
}

TEST_F(TrackRecorder, AnAcceptedFixBecomesATrackPointInTheOffsetDatumDatedWhenHandled) {
    // Moves the clock away from the time of the setup, so the date expected on the point can only
    // come from the moment of handling.
    rltest::advance(100);
    const core::Date handled = core::Date::now();
    // The fix's own timestamp is an hour old: the point is dated when handled.
    service->locationManagerDidUpdateToLocation(*service->locationManager(),
                                                Location(kBeijing, 5, handled.dateByAddingTimeInterval(-3600)),
                                                std::nullopt);
    ASSERT_EQ(trip->points.size(), 1u);
    const auto& point = trip->points[0];
    EXPECT_EQ(point->type(), OstraWaypointType::Trackpoint);
    const Coordinate offset = MarsCoordinateFromWGS84(kBeijing);
    // Were the two equal, the next check would pass even if the fix were stored without
    // conversion.
    ASSERT_NE(offset, kBeijing) << "the generated offset grid covers Beijing";
    EXPECT_EQ(point->coordinate(), offset);
    EXPECT_EQ(point->date, handled);
    EXPECT_EQ(point->travelId, 77u);
    EXPECT_FALSE(point->hasPhoto());
    EXPECT_EQ(posted, std::vector<std::string>{V_NEW_ITEM_ADDED});

    ASSERT_TRUE(service->latestLocation());
    EXPECT_EQ(service->latestLocation()->coordinate(), kBeijing) << "the raw fix, not converted";
    EXPECT_EQ(service->latestLocation()->city, "");
}

TEST_F(TrackRecorder, FixesTooInexactAreDropped) {
    // The limit is inclusive: with 10, an accuracy of 10.0 is kept and 10.01 dropped. A negative
    // accuracy is dropped although it is below the limit, while 0 is kept. A limit of 0 turns away
    // even 0.5.
    struct Case {
        int accurancy;
        double accuracy;
        bool kept;
    } cases[] = {{10, -1, false}, {10, 10.0, true}, {10, 10.01, false}, {10, 0, true}, {100, 99.5, true}, {0, 0.5, false}};
    double metres = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.accurancy) + " / " + std::to_string(c.accuracy));
        // Each case moves on by 60 s and 100 m, about 1.7 m/s, and dropped fixes stretch time and
        // distance alike, so the speed check never decides the outcome here.
        rltest::advance(60);
        const auto before = service->latestLocation();
        const size_t count = trip->points.size();
        service->setAccurancy(c.accurancy);
        deliver(east(kBeijing, metres += 100), c.accuracy);
        EXPECT_EQ(trip->points.size(), count + (c.kept ? 1 : 0));
        if (!c.kept) {
            EXPECT_EQ(service->latestLocation(), before) << "a dropped fix leaves the last one as it was";
        }
    }
}

TEST_F(TrackRecorder, FixesImplyingMoreThanTwoHundredMetresASecondAreDropped) {
    // Speed is the distance from the last point over the time since it: 2100 m in 10 s is 210 m/s
    // and dropped, 2000 m in 10 s is exactly 200 and kept. With no time elapsed, a move of 1 m is
    // dropped but standing still is kept. A last point that is dated in the future, or lacks a
    // place or a date, gives no usable speed, so the fix is kept.
    struct Case {
        const char* what;
        int lastType;
        bool lastLocated;
        std::optional<double> lastAge;  // seconds before now; none: no date
        double metres;
        bool kept;
    } cases[] = {
        {"210 m/s", 3, true, 10, 2100, false},
        {"200 m/s exactly", 3, true, 10, 2000, true},
        {"a slow walk", 3, true, 30, 50, true},
        {"same instant, moved", 3, true, 0, 1, false},
        {"same instant, same place", 3, true, 0, 0, true},
        {"last point dated in the future", 2, true, -3600, 100000, true},
        {"last point without a location", 2, false, 10, 100000, true},
        {"last point without a date", 1, true, std::nullopt, 100000, true},
    };
    double now = 1400000000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trip->points.clear();
        // Whole seconds, so that the elapsed time is exact.
        core::RunLoop::main().setNow(now += 1000);
        std::optional<core::Date> date;
        if (c.lastAge) date = core::Date(now - *c.lastAge);
        lastPointAt(c.lastLocated ? Coordinate{0, 0} : kOstraInvalidCoordinate, date, c.lastType);
        const Coordinate at = c.metres == 0 ? Coordinate{0, 0} : exactlyEastOfOrigin(c.metres);
        // The helper may fall back to a spot slightly too far, which would push the speed over 200
        // and fail the case for a reason that has nothing to do with the recorder.
        if (c.metres == 2000) {
            ASSERT_EQ(geo::distanceBetween({0, 0}, at), 2000.0) << "needs an exact 200 m/s";
        }
        deliver(at);
        // The count includes the point placed by hand, so 2 means kept and 1 means dropped.
        EXPECT_EQ(trip->points.size(), c.kept ? 2u : 1u);
    }
    // A trip without points keeps its first fix whatever its speed.
    trip->points.clear();
    deliver(east(kBeijing, 1e6));
    EXPECT_EQ(trip->points.size(), 1u);
}

TEST_F(TrackRecorder, EveryDeliveredFixIsHandledEvenWithTrackingOff) {
    // The service does not look at its flag when a fix arrives. A recording ends because stopTrack
    // ends the manager's updates, so a fix that still gets through is recorded.
    ASSERT_FALSE(service->isTracking());
    deliver(kBeijing);
    EXPECT_EQ(trackPoints(), 1u);
}

TEST_F(TrackRecorder, DeniedAccessWhileTrackingStopsItThenAlerts) {
    service->startTrack();
    deliver(kBeijing);
    ASSERT_TRUE(service->latestLocation());
    // A starting value that cannot pass for the expected 0, so the check fails if the observer
    // never runs.
    size_t alertsAtToast = 99;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        V_TRACK_OFF, nullptr, [&](const core::Notification&) { alertsAtToast = ui::AlertView::shownAlerts().size(); });
    device->pushError(geo::kLocationErrorDenied);
    // Removed at once, because the block refers to a local variable of this test.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_FALSE(service->latestLocation());
    EXPECT_FALSE(service->isTracking());
    EXPECT_FALSE(service->locationManager()->isUpdatingLocation());
    EXPECT_EQ(posted.back(), V_TRACK_OFF);
    EXPECT_EQ(ui::Toast::history().size(), 1u);
    EXPECT_EQ(alertsAtToast, 0u) << "the alert comes after the stop";
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    const auto& alert = ui::AlertView::shownAlerts()[0];
    EXPECT_FALSE(alert->title);
    EXPECT_EQ(alert->message, "Allow Roamlight to use your location in the phone's settings.");
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), core::localized("GOT_IT"));
    // Nothing listens to the button; the alert only informs.
    EXPECT_TRUE(alert->delegate.expired());
}

TEST_F(TrackRecorder, UnknownLocationOnlyForgetsTheLastFix) {
    service->startTrack();
    deliver(kBeijing);
    const int starts = service->locationManager()->startCount();
    device->pushError(geo::kLocationErrorLocationUnknown);
    EXPECT_FALSE(service->latestLocation());
    EXPECT_TRUE(service->isTracking());
    // No restart for this error, unlike for a network error: updates go on and the next fix fills
    // latestLocation again.
    EXPECT_EQ(service->locationManager()->startCount(), starts);
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty());
    EXPECT_TRUE(ui::Toast::history().empty());
}

TEST_F(TrackRecorder, OtherErrorsRestartUpdatesOnlyWhileTracking) {
    core::Device::setSystemVersion("8.1");
    service->startTrack();
    rltest::drain();
    // Taken after the drain, so the question queued by startTrack is already in the number and the
    // restart must add exactly one.
    const size_t requests = device->authorizationRequests().size();
    const int starts = service->locationManager()->startCount();
    device->pushError(geo::kLocationErrorNetwork);
    EXPECT_EQ(service->locationManager()->startCount(), starts + 1);
    rltest::drain();
    EXPECT_EQ(device->authorizationRequests().size(), requests + 1);
    EXPECT_TRUE(service->isTracking());

    // An error that arrives after tracking was switched off must not switch
    // the GPS back on.
    service->stopTrack();
    const int stoppedStarts = service->locationManager()->startCount();
    // Sent through the callback itself, since updates are off by now and the error has to arrive
    // all the same.
    fail(geo::kLocationErrorNetwork);
    rltest::drain();
    EXPECT_FALSE(service->locationManager()->isUpdatingLocation());
    EXPECT_EQ(service->locationManager()->startCount(), stoppedStarts);
    EXPECT_EQ(device->authorizationRequests().size(), requests + 1);
    EXPECT_FALSE(service->isTracking());
    EXPECT_FALSE(service->latestLocation());
}

TEST_F(TrackRecorder, AnAcceptedFixWakesTheUploaderAtOnce) {
    // Undoes the fixture's setting, and does so before the fix, because the fix is what sets off
    // the check for uploads.
    trip->shouldUpload = true;
    trip->travelId = 0;  // not on the server yet: the first step creates it
    api.on("POST", "/trips/create/", rltest::ApiFixture::Reply::json({{"id", 77}}));
    deliver(kBeijing);
    EXPECT_TRUE(rltest::runUntil([&] { return !api.requestsTo("/trips/create/").empty(); }, 10,
                                 "the trip creation request"))
        << "no clock advance: the check runs on the fix, not on the 5 s timer";
}

TEST_F(TrackRecorder, AGpxWalkReplayedWhileTrackingBecomesPendingTrackPointsInTheOffsetDatum) {
    auto track = geo::GpxTrack::load(walkGpx());
    ASSERT_TRUE(track.ok()) << track.error().message;
    service->startTrack();
    rltest::drain();
    // Read right before the replay with no clock change between, as the first point is expected at
    // this very time and point i 30 * i seconds later, so point 4 at 120 s.
    const core::Date start = core::Date::now();
    auto replay = device->replayGpx(walkGpx());
    ASSERT_TRUE(replay.ok()) << replay.error().message;
    // 330 s is eleven steps of 30 s, enough for twelve points; a longer recording would not be
    // finished and needs a larger advance.
    rltest::advance(11 * 30);
    ASSERT_TRUE((*replay)->isFinished());

    ASSERT_EQ(trip->points.size(), track->points.size());
    for (size_t i = 0; i < trip->points.size(); ++i) {
        const auto& point = trip->points[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(point->type(), OstraWaypointType::Trackpoint);
        EXPECT_EQ(point->coordinate(), MarsCoordinateFromWGS84(track->points[i].coordinate));
        EXPECT_NE(point->coordinate(), track->points[i].coordinate);
        EXPECT_EQ(point->date, start.dateByAddingTimeInterval(30.0 * i));
        EXPECT_EQ(point->travelId, 77u);
        EXPECT_TRUE(point->isLocal() && point->needSyncToServer()) << "pending for the uploader";
    }
    // The points hold converted coordinates while latestLocation keeps the raw one, so it is
    // compared with the file's own value.
    EXPECT_EQ(service->latestLocation()->coordinate(), track->points.back().coordinate);

    // A stop ends the recording: a later replay adds nothing.
    service->stopTrack();
    auto again = device->replayGpx(walkGpx());
    rltest::advance(11 * 30);
    EXPECT_EQ(trip->points.size(), track->points.size());
}

TEST_F(TrackRecorder, AGpsJumpInTheRecordingIsLeftOut) {
    service->startTrack();
    // 100 m in 30 s, then 9 km in the next 30 s (300 m/s), then back on the road.
    auto parsed = geo::GpxTrack::parse(
        "<gpx><trk><trkseg>"
        "<trkpt lat='39.9075' lon='116.3912'><time>2014-05-01T02:00:00Z</time></trkpt>"
        "<trkpt lat='39.9084' lon='116.3912'><time>2014-05-01T02:00:30Z</time></trkpt>"
        "<trkpt lat='39.9894' lon='116.3912'><time>2014-05-01T02:01:00Z</time></trkpt>"
        "<trkpt lat='39.9093' lon='116.3912'><time>2014-05-01T02:01:30Z</time></trkpt>"
        "</trkseg></trk></gpx>");
    // The third point is 0.081 degrees north of the second, about 9 km, and is dropped. The fourth
    // is then measured from the second, the last one kept: 100 m in 60 s. Had the jump been kept,
    // the way back would be too fast as well and the fourth would be lost.
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    device->replayTrack(*parsed);
    // The recording lasts 90 s, so this takes in its last point.
    rltest::advance(100);
    ASSERT_EQ(trip->points.size(), 3u);
    EXPECT_EQ(trip->points[2]->coordinate(), MarsCoordinateFromWGS84({39.9093, 116.3912}));
}

TEST_F(TrackRecorder, ClearingTheCurrentTripStopsTheSharedRecorder) {
    auto shared = OstraLocationService::sharedInstance();
    EXPECT_EQ(OstraLocationService::sharedInstance(), shared);
    shared->startTrack();
    // The hook is called directly, so what is checked is its link to the object returned by
    // sharedInstance(); the fixture's own service plays no part. The observers hear it all the
    // same, as they are not bound to a sender.
    OstraModelServices::shared().stopTrack();
    EXPECT_FALSE(shared->isTracking());
    EXPECT_EQ(posted.back(), V_TRACK_OFF);
}
