// A trip recorded on the device and uploaded by the app's sync service comes
// back from the stand-in, after a restart, as it was recorded.
#include <cmath>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "platform/graphics/Image.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Reachability.h"
#include "platform/outside/PhotoUploader.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/AppAgainstStandIn.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

constexpr double kT0 = 1500000000;
constexpr double kDegrees = 1e-5;  // the app sends single-precision coordinates

std::shared_ptr<OstraWaypoint> trackPoint(int i) {
    auto point = std::make_shared<OstraWaypoint>();
    point->setType(OstraWaypointType::Trackpoint);
    point->date = core::Date(kT0 + i * 30 + 0.25);
    point->lastModified = point->date;
    point->timezone = core::TimeZone::timeZoneWithName("Europe/Zurich");
    point->setCoordinate({46.9400 + i * 0.0005, 7.4400 + i * 0.0004});
    return point;
}

std::shared_ptr<OstraWaypoint> photo(int i, double shade, bool named) {
    auto point = std::make_shared<OstraWaypoint>();
    point->setType(OstraWaypointType::Photo);
    point->note = "Photo " + std::to_string(i);
    point->date = core::Date(kT0 + 500 + i * 1000);
    point->lastModified = point->date;
    point->timezone = core::TimeZone::timeZoneWithName("Europe/Zurich");
    point->setCoordinate({46.9480 + i * 0.001, 7.4474 + i * 0.001});
    point->setImage(gfx::Image::fromColor({shade, 0.4, 1 - shade, 1}, 800, 600));
    point->imageUpdate = true;  // a new photo, as the waypoint editor marks it
    if (named) {
        point->countryCode = "CH";
        point->province = "Bern";
        point->city = "Bern";
    }  // else the app asks the geocoder (the stand-in's) for the names
    return point;
}

class StandInRoundTrip : public ::testing::Test {
public:
    rltest::TempHome home;
    StandIn api;

    void SetUp() override { pointAppAt(api); }
    void TearDown() override { forgetAppPointing(); }
};

TEST_F(StandInRoundTrip, ARecordedTripComesBackFieldForFieldAfterARestart) {
    // Signed in as the app is: the session cookie in the shared store.
    ASSERT_TRUE(signInAppAsDemoUser(api));
    auto model = OstraModel::sharedInstance();

    auto trip = std::make_shared<OstraTrip>();
    trip->setName(std::string("Round trip through Bern"));
    trip->shouldUpload = true;
    for (int i = 0; i < 100; ++i) trip->points.push_back(trackPoint(i));
    std::vector<std::shared_ptr<OstraWaypoint>> photos = {photo(0, 0.1, true), photo(1, 0.5, true), photo(2, 0.9, false)};
    for (const auto& p : photos) trip->points.push_back(p);
    trip->startDate();  // points in date order
    model->setCurrentTripInfo(trip);
    rltest::drain();

    ASSERT_TRUE(syncUntilUploaded(trip)) << trip->pendingPoints().size() << " points pending";
    const uint64_t tripId = trip->travelId;

    api.restart();
    Client reader(api.baseUrl());

    // The photos, from the trip page.
    auto fetched = std::make_shared<OstraTrip>();
    fetched->setWithDict(jsonOf(reader.get("trips/" + std::to_string(tripId) + "/waypoints/")));
    EXPECT_EQ(fetched->travelId, tripId);
    EXPECT_EQ(fetched->name().value_or(""), "Round trip through Bern");
    ASSERT_EQ(fetched->points.size(), photos.size());
    for (const auto& sent : photos) {
        SCOPED_TRACE(*sent->note);
        std::shared_ptr<OstraWaypoint> back;
        for (const auto& p : fetched->points)
            if (p->remoteId == sent->remoteId) back = p;
        ASSERT_TRUE(back) << "waypoint " << sent->remoteId << " is missing";
        EXPECT_EQ(back->note, sent->note);
        EXPECT_TRUE(back->hasPhoto());
        EXPECT_NEAR(back->date->timeIntervalSince1970(), sent->date->timeIntervalSince1970(), 1e-3);
        ASSERT_TRUE(back->timezone && sent->timezone);
        EXPECT_EQ(back->timezone->name(), sent->timezone->name());
        EXPECT_NEAR(back->coordinate().latitude, sent->coordinate().latitude, kDegrees);
        EXPECT_NEAR(back->coordinate().longitude, sent->coordinate().longitude, kDegrees);
        EXPECT_NEAR(back->realCoordinate().latitude, sent->realCoordinate().latitude, kDegrees);
        EXPECT_NEAR(back->realCoordinate().longitude, sent->realCoordinate().longitude, kDegrees);
        EXPECT_EQ(back->countryCode, sent->countryCode);
        EXPECT_EQ(back->province, sent->province);
        EXPECT_EQ(back->city, sent->city);
        EXPECT_EQ(back->privacy, sent->privacy);
        EXPECT_EQ(back->travelId, tripId);
        // The photo itself is stored and served back.
        ASSERT_TRUE(back->image_m);
        auto bytes = reader.get("media/" + back->image_m->absoluteString().substr(back->image_m->absoluteString().rfind('/') + 1));
        auto image = gfx::Image::decode(bytes.body);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ(image->pixelWidth(), 800);
        EXPECT_EQ(image->pixelHeight(), 600);
        // It went through the photo upload service, whose token needs the app's session: a
        // key of the app's making, of the signed-in user (not the photo inside the post).
        auto stored = api.server().store().item("waypoint", sent->remoteId);
        ASSERT_TRUE(stored);
        const std::string key = core::stringValue(stored->doc, "photo_key");
        EXPECT_EQ(key.rfind("photo_d_", 0), 0u) << key;
        auto upload = api.server().store().upload(key);
        ASSERT_TRUE(upload) << key;
        EXPECT_EQ(upload->owner, demoUser().id);
    }
    // The one photo without names got them from the stand-in's geocoder.
    EXPECT_EQ(photos[2]->city.value_or(""), "Bern");

    // Every track point, from the track rows, with the photos among them.
    fetched->setTrackpointsWithJSON(core::arrayValue(jsonOf(reader.get("trips/" + std::to_string(tripId) + "/trackpoints/")),
                                                     "trackpoints"));
    ASSERT_EQ(fetched->trackpoints.size(), 103u);
    for (int i = 0; i < 100; ++i) {
        auto sent = trip->points[0];
        for (const auto& p : trip->points)
            if (p->isTrackpoint() && std::abs(p->date->timeIntervalSince1970() - (kT0 + i * 30 + 0.25)) < 1e-6) sent = p;
        std::shared_ptr<OstraWaypoint> back;
        for (const auto& p : fetched->trackpoints)
            if (std::abs(p->date->timeIntervalSince1970() - sent->date->timeIntervalSince1970()) < 1e-3) back = p;
        ASSERT_TRUE(back) << "track point " << i << " is missing";
        EXPECT_TRUE(back->isTrackpoint());
        EXPECT_NE(back->remoteId, 0u);
        EXPECT_NEAR(back->coordinate().latitude, sent->coordinate().latitude, kDegrees) << i;
        EXPECT_NEAR(back->coordinate().longitude, sent->coordinate().longitude, kDegrees) << i;
        EXPECT_NEAR(back->realCoordinate().latitude, sent->realCoordinate().latitude, kDegrees) << i;
    }
    int photoRows = 0;
    for (const auto& p : fetched->trackpoints) photoRows += p->hasPhoto();
    EXPECT_EQ(photoRows, 3);
}

}  // namespace
}  // namespace standintest
