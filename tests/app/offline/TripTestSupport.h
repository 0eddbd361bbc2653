/*
 * Describes one trip as plain data, turns it into the JSON and JPEG answers a fixture server
 * gives, and drives the shared offline store against them. A test fills in a ServedTrip, passes it
 * to TripServer::serve, builds the matching OstraTrip with TripServer::trip, starts the download
 * and waits with runTripDownload. The served model answer and the trip object both come from
 * model(), so they agree on ids, counts and stamps. The store, the download total and the toast
 * history are shared across the process, so what one download leaves there can be seen by later
 * code.
 */
#pragma once
// A published trip served by the fixture server: its model (waypoints),
// track rows, last-modified stamps, itinerary and photos, and a receiver
// that records what a trip download tells it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraTrip.h"
#include "app/model/RLOfflineTripSlot.h"
#include "app/net/OstraAPIBase.h"
#include "app/offline/RLDownloadAggregator.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/offline/RLRouteReceivers.h"
#include "app/offline/RLTripDownloader.h"
#include "app/offline/RouteScreens.h"
#include "app/widgets/RLDownloadProgressProtocol.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/ui/Toast.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ImageSamples.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace triptest {

using Reply = rltest::ApiFixture::Reply;

// Photo waypoints take ids from 500 up and the text waypoint has 600, so more than 100 photos
// would make two waypoints share an id.
struct ServedTrip {
    uint64_t id = 77;
    int photos = 3;          // waypoint photos, besides the cover
    bool withCover = true;
    // Affects model() alone; stamps() sends "trivial_last_modified" whatever this says.
    bool withTrivial = true;  // the model answer carries "trivial_last_modified"
    double stamp = 1000;      // "last_modified" and "trivial_last_modified"
    std::string name = "Alps by train";
};

// Holds the fixture by reference, so the fixture has to outlive it.
class TripServer {
public:
    explicit TripServer(rltest::ApiFixture& server) : server_(server) { picture = rltest::sampleJpeg(4, 4); }

    std::string path(const ServedTrip& t, const std::string& tail) const {
        return "/trips/" + std::to_string(t.id) + "/" + tail;
    }
    // Carries no trip id, so two trips served by one fixture share these addresses.
    std::string photoPath(int i) const { return "/media/photo" + std::to_string(i) + ".jpg"; }

    // With the default three photos this gives waypoints 500, 501 and 502 at times 1000 to 1002
    // and the text waypoint 600 at 2000: the list is in time order and the stated count is 3 + 1 =
    // 4.
    nlohmann::json model(const ServedTrip& t) const {
        nlohmann::json waypoints = nlohmann::json::array();
        for (int i = 0; i < t.photos; ++i)
            waypoints.push_back({{"id", 500 + i}, {"photo", server_.url(photoPath(i))}, {"time", 1000 + i}});
        waypoints.push_back({{"id", 600}, {"text", "A quiet evening"}, {"time", 2000}});
        nlohmann::json dict = {{"id", t.id},
                               {"name", t.name},
                               {"date_added", 900.0},
                               {"last_modified", t.stamp},
                               {"recommendations", 4},
                               {"mileage", 321},
                               {"day_count", 2},
                               {"waypoints", t.photos + 1},
                               {"user", {{"id", 9}, {"name", "Lin"}}},
                               {"days", {{{"day", 1}, {"date", "2024-05-01"}, {"waypoints", waypoints}}}}};
        if (t.withTrivial) dict["trivial_last_modified"] = t.stamp;
        if (t.withCover) dict["cover_image"] = server_.url("/media/cover.jpg");
        return dict;
    }
    // Each row has nine values, so nlohmann keeps it as an array; a list of pairs that start with
    // a string would turn into an object.
    nlohmann::json trackRows() const {
        return {{"trackpoints",
                 {{1, 8.5, 47.3, 8.5, 47.3, "", "", 1000, 0}, {2, 8.6, 47.4, 8.6, 47.4, "", "", 1100, 0}}}};
    }
    nlohmann::json stamps(const ServedTrip& t, double last, double trivial) const {
        (void)t;
        return {{"last_modified", last}, {"trivial_last_modified", trivial}};
    }
    // One day in one city with one sight, so the itinerary has a row.
    std::string journeyText() const {
        return R"([{"date":"2024-05-01","days":1,"flights":[],"places":[{"place":{"id":5,"name":"Zürich","type":3},)"
               R"("pois":[{"id":9,"name":"Kunsthaus","type":5,"category":11}],"hotels":[]}]}])";
    }

    // The answers are built from `t` as it is now, so a test that changes the trip afterwards has
    // to serve it again. The cover is registered even when the model does not name it.
    void serve(const ServedTrip& t) {
        server_.on("GET", path(t, "waypoints/"), Reply::json(model(t)));
        server_.on("GET", path(t, "trackpoints/"), Reply::json(trackRows()));
        server_.on("GET", path(t, "last_modified/"), Reply::json(stamps(t, t.stamp, t.stamp)));
        server_.on("GET", path(t, "schedule/"), Reply::text(journeyText(), "application/json"));
        server_.on("GET", "/media/cover.jpg", Reply::text(picture, "image/jpeg"));
        for (int i = 0; i < t.photos; ++i) server_.on("GET", photoPath(i), Reply::text(picture, "image/jpeg"));
    }

    // The trip as a list row or the trip page hands it to the store.
    std::shared_ptr<OstraTrip> trip(const ServedTrip& t) const {
        auto trip = OstraTrip::travelInfoFromDict(model(t));
        trip->travelId = t.id;
        return trip;
    }

    std::string picture;

private:
    rltest::ApiFixture& server_;
};

// Records the statuses and counts a download reports.
class RecordingTripView : public RLOfflineProgressView, public RLDownloadProgressProtocol {
public:
    explicit RecordingTripView(std::shared_ptr<OstraTrip> trip) : trip_(std::move(trip)) {}
    // The call brings no status with it, so the store is asked at that moment. The hook runs after
    // the push, so a callback finds its own status last in `statuses`.
    void updateStatus() override {
        statuses.push_back(RLOfflineTripManager::sharedOfflineTripManager()->downloadStatusOfTrip(*trip_));
        if (onStatus) onStatus(statuses.back());
    }
    void setProgressCount(int64_t current, int64_t total) override {
        progress.emplace_back(current, total);
        if (onProgress) onProgress(current);
    }
    void setAccuProgressCount(int64_t done, int64_t total) override { accu = {done, total}; }
    std::vector<int> statuses;
    std::vector<std::pair<int64_t, int64_t>> progress;
    // Keeps the latest pair, unlike `progress`; -1 means that no total was reported.
    std::pair<int64_t, int64_t> accu{-1, -1};
    std::function<void(int)> onStatus;
    std::function<void(int64_t)> onProgress;

private:
    std::shared_ptr<OstraTrip> trip_;
};

inline RLOfflineTripManager& tripStore() { return *RLOfflineTripManager::sharedOfflineTripManager(); }
inline RLDownloadAggregator& downloadTotal() { return *RLDownloadAggregator::sharedDownloadAggregator(); }

// Runs until the trip's download is no longer running.
inline ::testing::AssertionResult runTripDownload(const std::shared_ptr<OstraTrip>& trip) {
    // A trip without a downloader counts as not ended, so the download has to be started first and
    // its downloader has to stay in the store after the end.
    return rltest::runUntil(
        [&] {
            auto downloader = tripStore().downloaderOfTrip(*trip);
            return downloader && !downloader->downloading();
        },
        20, "the trip download to end");
}

// A fresh download the way the trip page starts one.
inline void startFreshDownload(const std::shared_ptr<OstraTrip>& trip) {
    // Date, entry type and totals are written before the start, so even a report made during
    // startDownloadTrip finds them in place.
    tripStore().setDownloadDate(core::Date::now(), *trip);
    tripStore().setCurrentDownloadEntryType(0, *trip);
    downloadTotal().setLastOfflineDownloadEntity(true);
    downloadTotal().addProgressCount(0, 0, *trip);
    downloadTotal().updateAcculativeProgressOnStatusBar();
    tripStore().startDownloadTrip(trip);
}

inline size_t tripToastsWith(const char* key) {
    size_t n = 0;
    // Counts over the whole history and compares with the text in the current language, so a toast
    // shown under another language does not match.
    for (const auto& toast : ui::Toast::history()) n += toast->text() == core::localized(key);
    return n;
}

}  // namespace triptest
