// A walk recorded by the GPS track recorder reaches the server through the
// sync service: the device replays a GPX file on the virtual clock, the
// recorder turns fixes into track points, and every point arrives in the
// offset datum with its time.
#include "tests/app/model/OstraSyncServiceTestSupport.h"

#include <cmath>

#include "app/map/MarsCoordinate.h"
#include "app/trip/OstraLocationService.h"
#include "platform/geo/Gpx.h"
#include "platform/geo/LocationSource.h"

using namespace synctest;

namespace {

std::filesystem::path walkGpx() { return rltest::sourceDir() / "tests/platform/geo/data/beijing-walk.gpx"; }

struct SentPoint {
    double lat, lng, time;
};

TEST_F(SyncBench, ReplayedGpxWalkArrivesAsTrackPointsInTheOffsetDatum) {
    createdOnServer();
    auto track = geo::GpxTrack::load(walkGpx());
    ASSERT_TRUE(track.ok()) << track.error().message;
    ASSERT_EQ(track->points.size(), 12u);

    auto device = geo::LocationSource::shared();
    device->setAuthorizationStatus(geo::AuthorizationStatus::AuthorizedAlways);
    auto recorder = OstraLocationService::sharedInstance();
    recorder->startTrack();
    rltest::drain();
    const double started = core::Date::now().timeIntervalSince1970();
    auto replay = device->replayGpx(walkGpx());
    ASSERT_TRUE(replay.ok()) << replay.error().message;

    // Walk the clock through the track a second at a time, letting each
    // upload answer in between (passes start on every new point).
    const double length = (*replay)->schedule().back();
    for (double t = 0; t <= length + 1; t += 1) {
        rltest::advance(1);
        rltest::drain();
    }
    ASSERT_TRUE((*replay)->isFinished());
    ASSERT_TRUE(
        rltest::runUntil([&] { return trip->pendingPoints().empty() && service->status() == OstraSyncStatus::Idle; },
                         20, "every recorded point uploaded"))
        << trip->pendingPoints().size() << " points still pending";

    std::vector<SentPoint> sent;
    for (const auto& request : api.requestsTo("/trips/" + std::to_string(kTripId) + "/add_trackpoints/")) {
        auto batch = core::parseJson(request.formValue("trackpoints").value_or(""));
        ASSERT_TRUE(batch && batch->is_array());
        for (const auto& p : *batch) sent.push_back({p["lat"].get<double>(), p["lng"].get<double>(), p["time"].get<double>()});
    }
    // Every fix of the walk (50 m apart, beyond the 30 m filter) went up once, in order.
    ASSERT_EQ(sent.size(), track->points.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        const auto& raw = track->points[i].coordinate;
        const auto offset = MarsCoordinateFromWGS84(raw);
        // Single precision on the wire: about 1e-6 degrees.
        EXPECT_NEAR(sent[i].lat, offset.latitude, 2e-5) << "point " << i;
        EXPECT_NEAR(sent[i].lng, offset.longitude, 2e-5) << "point " << i;
        // The offset datum, not the GPS one: in Beijing they lie hundreds of metres apart.
        EXPECT_GT(std::hypot(sent[i].lat - raw.latitude, sent[i].lng - raw.longitude), 1e-3) << "point " << i;
        // Dated when the fix was handled: its place in the replay.
        EXPECT_NEAR(sent[i].time, started + (*replay)->schedule()[i], 1.0) << "point " << i;
    }
    recorder->stopTrack();
}

}  // namespace
