#pragma once
// The waypoint upload command against one fixture server that plays the
// API, the geocoding service and the photo upload service. The default
// routes: an enabled token "tk", an upload service that stores under the
// key it was given, add and edit of trip 77 (waypoint 55 for edits), and a
// geocoder that finds Beijing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/ostraUploadWaypointAPICall.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAPICallCenter.h"
#include "platform/core/Device.h"
#include "platform/core/Settings.h"
#include "platform/core/TimeZone.h"
#include "platform/graphics/Image.h"
#include "platform/outside/PhotoUploader.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/Toast.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace uploadtest {

using rltest::ApiFixture;
using rltest::RecordedRequest;
using Reply = rltest::ApiFixture::Reply;

inline constexpr const char* kTokenRoute = "/misc/qiniu_upload_token/";
inline constexpr const char* kUploadRoute = "/";
inline constexpr const char* kAddRoute = "/trips/77/add_waypoint/";
inline constexpr const char* kEditRoute = "/trips/77/waypoints/55/edit/";
inline constexpr const char* kGeocodeRoute = "/maps/api/geocode/json";

struct CommandRecorder : OstraAPICallDelegate {
    std::vector<std::string> outcomes;  // "succeed" or "failed <code>"
    std::vector<float> progress;
    void apiCallSucceed(std::shared_ptr<OstraAPICall>) override { outcomes.push_back("succeed"); }
    void apiCallFailed(std::shared_ptr<OstraAPICall>, int code) override {
        outcomes.push_back("failed " + std::to_string(code));
    }
    void apiCallInProgress(float value) override { progress.push_back(value); }
    bool respondsToApiCallInProgress() const override { return true; }
};

class UploadWaypointTest : public ::testing::Test {
protected:
    UploadWaypointTest() {
        core::setPreferredLanguages({"en"});
        core::Device::setIdiom(core::Idiom::Phone);
        setOstraAPIBase(api.baseUrl());
        OstraGeo::setGeocoderBase(api.baseUrl());
        outside::PhotoUploader::setUploadHost(api.baseUrl());
        trip->travelId = 77;
        trip->setIsCreatedInServer(true);
        installDefaultRoutes();
    }

    void installDefaultRoutes() {
        api.on("GET", kTokenRoute, Reply::json({{"token", "tk"}, {"enabled", true}}));
        api.on("POST", kUploadRoute, [](const RecordedRequest& r) {
            return Reply::json({{"key", r.formValue("key").value_or("")}, {"hash", "h"}});
        });
        api.on("POST", kAddRoute, Reply::json({{"id", 9001}}));
        api.on("POST", kEditRoute, Reply::json({{"id", 55}}));
        api.on("GET", kGeocodeRoute,
               Reply::json({{"results",
                             {Json{{"address_components",
                                    {Json{{"long_name", "Beijing"}, {"short_name", "BJ"}, {"types", {"locality"}}},
                                     Json{{"long_name", "China"}, {"short_name", "CN"}, {"types", {"country"}}}}}}}}}));
    }

    // A new photo waypoint of the trip with place names (so no geocoding).
    std::shared_ptr<OstraWaypoint> photoWaypoint(int width = 1200, int height = 900) {
        auto w = baseWaypoint();
        w->setType(OstraWaypointType::Photo);
        w->setImage(gfx::Image::fromColor({0.8, 0.2, 0.1, 1}, width, height));
        w->imageUpdate = true;
        return w;
    }
    std::shared_ptr<OstraWaypoint> textWaypoint() {
        auto w = baseWaypoint();
        w->setType(OstraWaypointType::Text);
        w->note = "a quiet lane";
        return w;
    }
    static void makeUploaded(const std::shared_ptr<OstraWaypoint>& w) {
        w->remoteId = 55;
        w->syncDate = core::Date(1390000000);
    }

    std::shared_ptr<ostraUploadWaypointAPICall> command(const std::shared_ptr<OstraWaypoint>& w) {
        auto c = OstraAPICall::create<ostraUploadWaypointAPICall>();
        c->trip = trip;
        c->handlingWaypoint = w;
        c->delegate = recorder;
        c->finishBlock = [this] { ++finished; };
        c->failedBlock = [this] { ++failed; };
        return c;
    }
    // Calls the command and waits until it has ended (left the center).
    ::testing::AssertionResult run(const std::shared_ptr<ostraUploadWaypointAPICall>& c) {
        c->call();
        return waitEnded(c);
    }
    ::testing::AssertionResult waitEnded(const std::shared_ptr<ostraUploadWaypointAPICall>& c) {
        return rltest::runUntil([&] { return !OstraAPICallCenter::center()->isHolding(c.get()); }, 10,
                                "end of the upload command");
    }
    // The one post of the run (add or edit).
    RecordedRequest post() const {
        auto posts = api.requestsTo(kAddRoute);
        auto edits = api.requestsTo(kEditRoute);
        posts.insert(posts.end(), edits.begin(), edits.end());
        EXPECT_EQ(posts.size(), 1u);
        return posts.empty() ? RecordedRequest{} : posts.front();
    }
    std::vector<std::string> toastTexts() const {
        std::vector<std::string> texts;
        for (const auto& t : ui::Toast::history()) texts.push_back(t->text());
        return texts;
    }

    rltest::TempHome home;
    ApiFixture api;
    std::shared_ptr<OstraTrip> trip = std::make_shared<OstraTrip>();
    std::shared_ptr<CommandRecorder> recorder = std::make_shared<CommandRecorder>();
    int finished = 0;
    int failed = 0;

private:
    std::shared_ptr<OstraWaypoint> baseWaypoint() {
        auto w = std::make_shared<OstraWaypoint>();
        w->setCoordinate({39.9042, 116.4074});
        w->countryCode = "CN";
        w->province = "Beijing";
        w->city = "Beijing";
        w->date = core::Date(1399990000.25);
        w->lastModified = core::Date(1400000000.5);
        w->timezone = core::TimeZone::timeZoneWithName("Asia/Shanghai");
        trip->points.push_back(w);
        return w;
    }
};

}  // namespace uploadtest
