// Saving and restoring the app state with a current trip of 2,000 photo
// waypoints (their three photo files on disk) and 20,000 track points: the
// save the app makes when it leaves the foreground (user, app.data,
// trips.json, then the points file and the photo-file checks in the
// background), a relaunch that restores user, trip and points (and makes the
// save its sign-in step makes), one more track point on that trip, and Done
// of the waypoint editor on one photo beside the store's save of one point.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/trip/TripClasses.h"
#include "platform/ui/TextView.h"
#include "bench/TripBench.h"
#include "platform/core/Files.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Reachability.h"
#include "tests/support/TempHome.h"

namespace {

constexpr int kPhotoWaypoints = 2000;
constexpr int kTrackpoints = 20000;
constexpr uint64_t kUserId = 4242;

void prepareLaunch() {
    http::Reachability::setForcedStatus(http::NetworkStatus::ReachableViaWiFi);
}

void waitForSaves() {
    if (auto model = OstraModel::existingInstance(); model && model->localCache)
        model->localCache->waitForBackgroundSaves();
    core::waitGlobalIdle();
}

// A signed-in user with a session of 30 days and the big current trip,
// saved once so that every photo file and the points file exist.
class AppStateHome {
public:
    AppStateHome() {
        prepareLaunch();
        auto user = std::make_shared<OstraUserInfo>();
        user->userId = kUserId;
        user->userName = "bench";
        auto data = core::KeyedArchiver::archivedDataWithRootObject(user);
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setData(*data, kOstraCurrentUserKey);
        defaults->synchronizeOrLog();
        http::Cookie cookie;
        cookie.name = "sessionid";
        cookie.value = "bench";
        cookie.domain = "api.roamlight.com";
        cookie.expiresDate = core::Date::now().timeIntervalSince1970() + 30 * 86400.0;
        http::CookieStorage::shared()->setCookie(cookie);

        auto model = OstraModel::sharedInstance();
        auto trip = model->currentTripInfo();
        trip->setName("Long road");
        trip->travelId = 9001;
        const auto jpeg = *gfx::Image::fromColor({0.3, 0.6, 0.2, 1}, 64, 48).jpegData(0.8);
        const double t0 = core::Date::now().timeIntervalSince1970() - kTrackpoints * 10.0;
        trip->points.reserve(kPhotoWaypoints + kTrackpoints);
        rlbench::appendTrackpoints(*trip, kTrackpoints, t0);
        for (int i = 0; i < kPhotoWaypoints; ++i) {
            auto w = std::make_shared<OstraWaypoint>();
            w->setType(OstraWaypointType::Photo);
            w->date = core::Date(t0 + i * 100.0 + 5);
            w->note = "Photo " + std::to_string(i);
            for (const auto& path : {w->originalImagePath(), w->bigImagePath(), w->smallImagePath()})
                core::logIfFailed(core::writeAtomically(path, jpeg), "bench", "photo file not written");
            trip->points.push_back(std::move(w));
        }
        std::stable_sort(trip->points.begin(), trip->points.end(),
                         [](const auto& a, const auto& b) { return a->compareDateWith(*b) < 0; });
        model->saveForOfflineMode();
        waitForSaves();
    }
    ~AppStateHome() { waitForSaves(); }

    void relaunch() {
        waitForSaves();
        const auto root = home_.root();
        core::resetProcessState();
        core::AppHome::setRoot(root);
        prepareLaunch();
    }

private:
    rltest::TempHome home_;
};

AppStateHome& home() {
    static AppStateHome h;
    return h;
}

void BM_SaveForOfflineMode(benchmark::State& state) {
    home();
    auto model = OstraModel::sharedInstance();
    for (auto _ : state) {
        model->saveForOfflineMode();
        waitForSaves();
    }
    state.counters["points"] = static_cast<double>(model->currentTripInfo()->points.size());
}
BENCHMARK(BM_SaveForOfflineMode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelaunchRestoresUserTripAndPoints(benchmark::State& state) {
    home();
    size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        home().relaunch();
        state.ResumeTiming();
        auto model = OstraModel::sharedInstance();
        waitForSaves();
        points = model->currentTripInfo() ? model->currentTripInfo()->points.size() : 0;
    }
    if (points != kPhotoWaypoints + kTrackpoints) state.SkipWithError("the trip did not come back whole");
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_RelaunchRestoresUserTripAndPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

// Recording adds points one at a time: the insert stays cheap on a long trip.
void BM_AddTrackPointToLongTrip(benchmark::State& state) {
    home();
    auto model = OstraModel::sharedInstance();
    auto trip = model->currentTripInfo();
    const auto keep = trip->points;
    double t = trip->points.back()->date->timeIntervalSince1970();
    for (auto _ : state) {
        auto w = std::make_shared<OstraWaypoint>();
        w->setType(OstraWaypointType::Trackpoint);
        w->date = core::Date(t += 1);
        model->currentTripModel->addNewPoint(w, false);
    }
    trip->points = keep;
}
BENCHMARK(BM_AddTrackPointToLongTrip);

// Done in the waypoint editor on one photo waypoint of the big trip (its
// photo written again, the points re-sorted and saved), beside the store's
// own save of that one changed point.
std::shared_ptr<OstraWaypoint> editedPhoto() {
    auto trip = OstraModel::sharedInstance()->currentTripInfo();
    for (const auto& point : trip->points)
        if (point->hasPhoto()) return point;
    return nullptr;
}

void BM_EditorDoneOnPhotoWaypoint(benchmark::State& state) {
    home();
    registerTripClasses();
    auto trip = OstraModel::sharedInstance()->currentTripInfo();
    trip->shouldUpload = true;  // named: Done saves at once
    auto waypoint = editedPhoto();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = OstraWaypointEditingViewController::initWithDefaultView();
        editor->editWaypoint(waypoint, trip);
        (void)editor->view();
        editor->renderMap();
        editor->textView->setText("Edited " + std::to_string(++n));
        state.ResumeTiming();
        editor->doDone();
        waitForSaves();
    }
    if (!waypoint || waypoint->note != "Edited " + std::to_string(n)) state.SkipWithError("Done did not save the text");
}
BENCHMARK(BM_EditorDoneOnPhotoWaypoint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreSavesOneChangedPoint(benchmark::State& state) {
    home();
    auto model = OstraModel::sharedInstance();
    auto waypoint = editedPhoto();
    int n = 0;
    for (auto _ : state) {
        waypoint->note = "Changed " + std::to_string(++n);
        waypoint->lastModified = core::Date::now();
        model->localCache->saveCurrentTripWaypoints();
        waitForSaves();
    }
}
BENCHMARK(BM_StoreSavesOneChangedPoint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
