#pragma once
// The sync service's test bench: a signed-in user with a current trip in a
// fresh app home, the API base on a fixture server that answers every path
// the service's commands use, the network forced to Wi-Fi, and a presenter
// that records what it hears.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/model/RLReview.h"
#include "platform/http/Reachability.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace synctest {

using rltest::ApiFixture;
using Reply = rltest::ApiFixture::Reply;

inline constexpr uint64_t kTripId = 77;
inline constexpr uint64_t kUserId = 5;
inline constexpr double kT0 = 1400000000;

// Everything the presenter heard, in order: "waypoint <note>", "tip",
// "update", "trip", "progress", "skipped <step>", "notice <kind number>".
class RecordingPresenter : public OstraSyncServicePresentViewController {
public:
    std::vector<std::string> events;
    std::vector<std::shared_ptr<OstraSyncModel>> skippedItems;
    std::vector<int> skippedCodes;
    std::vector<OstraSyncNotice> notices;  // every notice heard, skipped items too

    void waypointStatusChanged(std::shared_ptr<OstraWaypoint> waypoint) override {
        events.push_back("waypoint " + (waypoint && waypoint->note ? *waypoint->note : std::string("?")));
    }
    void tipStatusChanged(std::shared_ptr<RLReview>) override { events.push_back("tip"); }
    void updateView() override { events.push_back("update"); }
    void tripStatusChanged() override { events.push_back("trip"); }
    void waypoint(std::shared_ptr<OstraWaypoint>, double) override { events.push_back("progress"); }
    void syncNotice(const OstraSyncNotice& notice) override {
        notices.push_back(notice);
        if (notice.kind != OstraSyncNoticeKind::ItemSkipped) {
            events.push_back("notice " + std::to_string(static_cast<int>(notice.kind)));
            return;
        }
        events.push_back("skipped " + std::to_string(static_cast<int>(notice.step)));
        skippedItems.push_back(notice.item);
        skippedCodes.push_back(notice.errorCode);
    }
    size_t count(const std::string& event) const {
        size_t n = 0;
        for (const auto& e : events)
            if (e == event) ++n;
        return n;
    }
};

// A track point at kT0 + seconds.
inline std::shared_ptr<OstraWaypoint> trackpoint(double seconds, double lat = 39.9, double lng = 116.4) {
    auto point = std::make_shared<OstraWaypoint>();
    point->setType(OstraWaypointType::Trackpoint);
    point->date = core::Date(kT0 + seconds);
    point->lastModified = point->date;
    point->setCoordinate({lat + seconds * 1e-5, lng});
    return point;
}

// A text waypoint at kT0 + seconds; its note names it in the presenter log.
inline std::shared_ptr<OstraWaypoint> textWaypoint(double seconds, const std::string& note) {
    auto point = std::make_shared<OstraWaypoint>();
    point->setType(OstraWaypointType::Text);
    point->note = note;
    point->date = core::Date(kT0 + seconds);
    point->lastModified = point->date;
    point->setCoordinate({39.9, 116.4});
    // Place names known: no reverse geocoding before the post.
    point->countryCode = "CN";
    point->province = "Beijing";
    point->city = "Beijing";
    return point;
}

class SyncBench : public ::testing::Test {
public:
    rltest::TempHome home;
    ApiFixture api;
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<OstraSyncService> service;
    std::vector<std::string> toasts;
    int nextWaypointId = 1000;

    void SetUp() override {
        setOstraAPIBase(api.baseUrl());
        http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
        auto& hooks = OstraNetHooks::shared();
        hooks.showToast = [this](const std::string& text, int) { toasts.push_back(text); };
        hooks.showAlert = [](const std::string&, const std::string&, const std::string&) {};
        answerEveryPath();

        auto model = OstraModel::sharedInstance();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = kUserId;
        model->setCurrentUserInfo(user);
        trip = std::make_shared<OstraTrip>();
        trip->setName(std::string("Spring walk"));
        trip->shouldUpload = true;
        model->setCurrentTripInfo(trip);
        rltest::drain();  // the monitor's first (forced) status

        // The one service the recorder and the editors reach.
        service = OstraSyncService::sharedInstance();
        service->presentViewController = presenter;
    }

    void TearDown() override {
        service.reset();
        http::Reachability::setForcedStatus(std::nullopt);
        OstraNetHooks::shared() = OstraNetHooks::defaults();
    }

    void answerEveryPath() {
        const std::string trips = "/trips/" + std::to_string(kTripId);
        api.on("POST", "/trips/create/", Reply::json({{"id", kTripId}}));
        api.on("POST", "/trips/update/", Reply::json({{"id", kTripId}}));
        api.on("POST", trips + "/add_trackpoints/", Reply::json({{"ok", true}}));
        api.on("GET", "/misc/qiniu_upload_token/", Reply::json({{"enabled", false}}));
        api.on("POST", trips + "/add_waypoint/", [this](const rltest::RecordedRequest&) {
            return Reply::json({{"id", nextWaypointId++}});
        });
        api.on("POST", trips + "/flights/", Reply::json({{"id", 900}}));
        api.on("PUT", "/flights/900/", Reply::json({{"id", 900}}));
        api.on("PUT", "/flights/900/info/", Reply::json({{"id", 900}}));
        api.on("GET", trips + "/flights/", Reply::json({{"items", Json::array()}}));
        api.on("POST", trips + "/hotels/", Reply::json({{"id", 901}}));
        api.on("POST", "/tips/add/", Reply::json({{"id", 902}}));
        api.on("POST", "/trips/end/", Reply::json({{"id", kTripId}, {"mileage", 0}}));
    }

    // The trip as the server has it already.
    void createdOnServer() {
        trip->travelId = kTripId;
        trip->setIsCreatedInServer(true);
    }
    void addPoint(std::shared_ptr<OstraWaypoint> point) {
        trip->points.push_back(std::move(point));
        trip->startDate();  // keeps points in date order
    }

    // Paths of the writes the server received, in order (the token and
    // flight-detail reads left out).
    std::vector<std::string> writes() const {
        std::vector<std::string> paths;
        for (const auto& request : api.requests())
            if (request.method != "GET") paths.push_back(request.path);
        return paths;
    }
    size_t writeCount() const { return writes().size(); }

    // Runs the loop until the service is idle again after a pass.
    ::testing::AssertionResult passEnds(double timeout = 20) {
        return rltest::runUntil([this] { return service->status() == OstraSyncStatus::Idle; }, timeout,
                                "the pass to end");
    }
    // Number of points in the "trackpoints" field of a request.
    static size_t trackpointCount(const rltest::RecordedRequest& request) {
        auto field = request.formValue("trackpoints");
        if (!field) return 0;
        auto parsed = core::parseJson(*field);
        return parsed && parsed->is_array() ? parsed->size() : 0;
    }
};

}  // namespace synctest
