#pragma once
// Downloads one published trip into the offline trip store in four stages:
// 1 the model (its waypoints; a missing "trivial_last_modified" costs one
// more request), 2 the track points, 3 every photo (the cover, then each
// waypoint's medium photo), 4 the itinerary. Photos are fetched
// kPhotosAtOnce at a time and kept as the bytes came (RLTripPhotoFetch);
// one already in the trip folder is not fetched again. The stage is stored
// when it starts and, in the photo stage, the position before which every
// photo is on disk, every kPositionEvery photos and when the download stops,
// fails or leaves the stage; a stopped, failed or killed download resumes at
// its stage (the photo stage going over its list again, finding what is on
// disk). Every file and index write is checked: one that fails (a full disk)
// fails the download like a network failure, so a download reports complete
// only with every file on disk; a start at a later stage without the model's
// file starts again at the model. Stage requests go out with the response
// cache off (a stale cached answer would be stored as fresh). A photo the
// server refuses with 4xx is skipped; any other failure stops the download
// at status 2 with its toast (in the photo stage once the photos under way
// have ended, so the position stops at the first photo missing).
//
// Statuses go to the store, the download total and the receivers; the
// itinerary stage's end (either way) posts
// VNOTIFICATION_OFFLINE_DOWNLOAD_FINISHED. Status 3 turns 4 half a second
// later. Photo progress is the photo waited for (the position + 1) of all.
//
// Made only by the store (one per trip, kept for the process). Main loop
// only; the track rows are read on a background queue into a list of their
// own and handed to the trip on the main loop.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Url.h"

enum class RLTripStage : int;

class OstraHTTPAccessor;
class OstraTrip;
class RLOfflineProgressView;
class RLTripPhotoFetch;

// Posted (no object) when a trip download's last stage ends, well or not.
inline constexpr const char* VNOTIFICATION_OFFLINE_DOWNLOAD_FINISHED = "VNOTIFICATION_OFFLINE_DOWNLOAD_FINISHED";

class RLTripDownloader : public std::enable_shared_from_this<RLTripDownloader> {
public:
    static constexpr size_t kPhotosAtOnce = 4;
    static constexpr int64_t kPositionEvery = 10;

    RLTripDownloader();
    ~RLTripDownloader();
    static std::shared_ptr<RLTripDownloader> create();

    const std::shared_ptr<OstraTrip>& trip() const { return trip_; }
    void setTrip(const std::shared_ptr<OstraTrip>& trip) { trip_ = trip; }
    bool downloading() const { return downloading_; }
    int status() const { return status_; }
    const std::vector<core::Url>& allWaypointImages() const { return allWaypointImages_; }

    // Starts or resumes at the stored stage; nothing while downloading.
    void startDownload();
    // Stops every stage and takes the trip out of the download total; a
    // stored status 1 becomes 2, any other stays.
    void stopDownload();
    // Asks the server for the trip's stamps (silent on failure). An answer
    // that comes while a download runs only moves the check date.
    void checkUpdate();

    // Receivers are held weakly; nullptr and repeats are ignored.
    void addProgressView(const std::shared_ptr<RLOfflineProgressView>& view);
    void removeProgressView(const std::shared_ptr<RLOfflineProgressView>& view);

    // Stores the status and tells the total and the receivers; answers
    // whether the index took it. A 3 that the index did not take becomes 2.
    bool setStatus(int status);
    // After a check: a newer server version makes status 2, stage 0, photo 0.
    void setUpdateStatus();
    void notifyStatus();
    void setProgressCount(int64_t current, int64_t total);

private:
    void startDownloadModel();
    void fixTrivialUpdateDateOfModelDict(const nlohmann::json& dict);
    void saveFixedModelDict(const nlohmann::json& dict);
    void startDownloadTrackPoints();
    void startDownloadWaypointImages();
    // Starts photos until kPhotosAtOnce are under way or none is left.
    void fillPhotoWindow();
    void startPhoto(size_t index);
    void photoEnded(size_t index, const core::Status& stored);
    // Stores the photo position; false (the download failed) when the index cannot take it.
    bool storePhotoPosition();
    void cancelPhotos();
    void startDownloadJourney();
    void fail();
    // Stores the stage; a stage that cannot be stored fails the download.
    bool enterStage(RLTripStage stage);
    template <typename Call>
    void eachReceiver(Call call);

    std::shared_ptr<OstraTrip> trip_;
    std::shared_ptr<OstraHTTPAccessor> accessor_;
    std::vector<core::Url> allWaypointImages_;
    // The photo stage: the trip folder, the photos under way by position,
    // which are on disk, the next to start, the first not yet on disk and
    // the position last stored.
    std::filesystem::path photoFolder_;
    std::map<size_t, std::shared_ptr<RLTripPhotoFetch>> photosUnderWay_;
    std::vector<bool> photoStored_;
    size_t nextPhoto_ = 0;
    int64_t photosOnDisk_ = 0;
    int64_t positionStored_ = 0;
    // A photo failed: no more start, and the download fails once the others end.
    bool photoFailed_ = false;
    std::vector<std::weak_ptr<RLOfflineProgressView>> progressMonitorViews_;
    bool downloading_ = false;
    int status_ = 0;
    // Bumped by every start, stop and end: callbacks of an earlier run are dropped.
    uint64_t run_ = 0;
};
