/*
 * Takes one trip through four chained stages, each of which starts the next from its own answer.
 * The stage is stored before its work begins, so a later start can pick it up from the store.
 * Stage answers and photo ends carry the value run_ had when they were asked for and are dropped
 * once it has changed. Requests go through one accessor, photos through a small window of parallel
 * fetches, and results are written to the store as they come. A failure ends the run at status 2,
 * and status changes reach the store, the download total and the receivers through setStatus.
 */
#include "app/offline/RLTripDownloader.h"

#include <algorithm>
#include <charconv>

#include "app/category/NSURL+Validate.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOfflineTripSlot.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/offline/RLDownloadAggregator.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/offline/RLTripPhotoFetch.h"
#include "app/photo/XJImageCache.h"
#include "app/widgets/RLDownloadProgressProtocol.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/http/HttpError.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kTripDownloadLog = "offline.trips";
// How long status 3 stays on show before setStatus moves it on to 4.
constexpr double kFinishedShownSeconds = 0.5;

std::shared_ptr<RLOfflineTripManager> tripStore() { return RLOfflineTripManager::sharedOfflineTripManager(); }

void showTripToast(const char* key) { ui::Toast::show(core::localized(key), ui::ToastPosition::Center, 2000); }

// A photo answer the server refuses for good (4xx): trying again cannot help.
bool isRefusedPhoto(const core::Error& error) {
    // The HTTP status is read from the error's text, as the digits after its last space: a message
    // ending in " 404" gives 404 and counts as refused, one ending in " 503" does not. Without a
    // space or a number there the answer is false, so the photo counts as a real failure.
    if (error.code != http::kUnacceptableStatus) return false;
    auto space = error.message.find_last_of(' ');
    if (space == std::string::npos) return false;
    int status = 0;
    auto text = std::string_view(error.message).substr(space + 1);
    auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), status);
    return failed == std::errc() && status >= 400 && status < 500;
}

std::shared_ptr<OstraJsonRequest> tripRequest(const std::string& path, bool cacheOff) {
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    request->networkErrorMessage = std::nullopt;
    request->disableCache = cacheOff;
    return request;
}

// The body exactly as received, or an empty string when there is no response or no data.
std::string bodyText(const std::shared_ptr<OstraJsonResponse>& response) {
    if (!response || !response->responseData) return {};
    return std::string(response->responseData->begin(), response->responseData->end());
}

}  // namespace

RLTripDownloader::RLTripDownloader() : accessor_(std::make_shared<OstraHTTPAccessor>()) {}

RLTripDownloader::~RLTripDownloader() {
    cancelPhotos();
    accessor_->clearAllRequests();
}

std::shared_ptr<RLTripDownloader> RLTripDownloader::create() { return std::make_shared<RLTripDownloader>(); }

// ---- Receivers --------------------------------------------------------------------

void RLTripDownloader::addProgressView(const std::shared_ptr<RLOfflineProgressView>& view) {
    if (!view) return;
    // An expired entry locks to null and so cannot match the non-null view.
    for (const auto& held : progressMonitorViews_)
        if (held.lock() == view) return;
    progressMonitorViews_.push_back(view);
}

void RLTripDownloader::removeProgressView(const std::shared_ptr<RLOfflineProgressView>& view) {
    if (!view) return;
    // Entries whose receiver is gone are swept out in the same pass.
    std::erase_if(progressMonitorViews_, [&](const auto& held) { return held.expired() || held.lock() == view; });
}

template <typename Call>
void RLTripDownloader::eachReceiver(Call call) {
    std::erase_if(progressMonitorViews_, [](const auto& held) { return held.expired(); });
    auto copy = progressMonitorViews_;  // a receiver may add or remove itself while told
    for (const auto& held : copy)
        if (auto receiver = held.lock()) call(receiver);
}

void RLTripDownloader::notifyStatus() {
    eachReceiver([](const std::shared_ptr<RLOfflineProgressView>& receiver) { receiver->updateStatus(); });
}

// ---- Reporting ----------------------------------------------------------------------

bool RLTripDownloader::setStatus(int status) {
    // status_ changes even without a trip. With one, the store is written before the total and the
    // receivers hear of it, so a 3 that could not be stored is already a 2 by the time they are
    // told.
    status_ = status;
    if (!trip_) return false;
    bool stored = tripStore()->setDownloadStatus(status, *trip_);
    if (status == 3 && !stored) {
        // A download is complete once the index says so: until then it is
        // one that failed, resumed from where it is.
        status_ = status = 2;
        (void)tripStore()->setDownloadStatus(status, *trip_);  // kept in memory either way
    }
    auto total = RLDownloadAggregator::sharedDownloadAggregator();
    // Status 1 enters the trip in the total with 0 of 0, to be filled in by setProgressCount. Any
    // other status takes it out and refreshes the status bar.
    if (status == 1) {
        total->addProgressCount(0, 0, *trip_);
    } else {
        total->removeProgressAndTotalCountOfTrip(*trip_);
        total->updateAcculativeProgressOnStatusBar();
    }
    notifyStatus();
    if (status == 3) {
        std::weak_ptr<RLTripDownloader> weak = weak_from_this();
        // The itinerary's end raises run_ before it sets status 3, so this is the value after the
        // finished run. A new start within the half second raises it again and the pending 4 is
        // dropped; an update found in that time has made the status 2, which the second test
        // catches.
        uint64_t run = run_;
        core::dispatchAfter(kFinishedShownSeconds, [weak, run] {
            auto self = weak.lock();
            // A new start in the meantime owns the status now.
            if (self && self->run_ == run && self->status_ == 3) (void)self->setStatus(4);  // 3 means done too
        });
    }
    // Answers for the first write: a 3 turned into 2 gives false even when the 2 was stored.
    return stored;
}

void RLTripDownloader::setProgressCount(int64_t current, int64_t total) {
    // Progress that arrives after a stop or an end must not put the trip back into the total.
    if (!downloading_ || !trip_) return;
    auto aggregator = RLDownloadAggregator::sharedDownloadAggregator();
    aggregator->addProgressCount(current, total, *trip_);
    aggregator->updateAcculativeProgressOnStatusBar();
    // Read after this trip's own count was added, so the sums include it.
    int64_t accuCurrent = aggregator->accumulativeProgressCount(), accuTotal = aggregator->accumulativeTotalCount();
    eachReceiver([&](const std::shared_ptr<RLOfflineProgressView>& receiver) {
        // Receivers that take no progress are passed over here; they still get updateStatus.
        auto progress = std::dynamic_pointer_cast<RLDownloadProgressProtocol>(receiver);
        if (!progress) return;
        progress->setProgressCount(current, total);
        if (accuCurrent > 0 && accuTotal > 0) progress->setAccuProgressCount(accuCurrent, accuTotal);
    });
}

// ---- Start, stop, end -----------------------------------------------------------------

void RLTripDownloader::startDownload() {
    if (downloading_ || !trip_ || !RLOfflineTripManager::tripKey(trip_->travelId)) return;
    downloading_ = true;
    // From here on, callbacks left over from an earlier run no longer match.
    ++run_;
    (void)setStatus(1);  // a status that is not stored reads 2 after a launch, as a stopped one
    auto stage = RLTripStage(tripStore()->currentDownloadEntryTypeOfTrip(*trip_));
    // Later stages read the model's file: without it the download starts again whole.
    if (stage != RLTripStage::Model && !tripStore()->hasModelFileOfTrip(*trip_)) stage = RLTripStage::None;
    // None, Model and any unknown stored value begin with the model, the one stage that needs
    // nothing from an earlier one.
    switch (stage) {
        case RLTripStage::TrackPoints: startDownloadTrackPoints(); break;
        case RLTripStage::Images: startDownloadWaypointImages(); break;
        case RLTripStage::Journey: startDownloadJourney(); break;
        default: startDownloadModel(); break;
    }
}

void RLTripDownloader::stopDownload() {
    downloading_ = false;
    // Raised before the requests are cancelled, so a callback set off by the cancelling is dropped
    // and cannot report a failure for a stop.
    ++run_;
    if (trip_ && tripStore()->downloadStatusOfTrip(*trip_) == 1) (void)setStatus(2);  // kept in memory either way
    accessor_->cancelAllRequests();
    if (!photosUnderWay_.empty()) {
        cancelPhotos();
        // A stop fails nothing: the next start finds the photos on disk either way.
        (void)tripStore()->setCurrentDownloadImageSerialNumber(photosOnDisk_, *trip_);
    }
    // Done again here because setStatus runs above only for a stored status of 1; the trip has to
    // leave the total in the other cases too.
    if (trip_) {
        auto total = RLDownloadAggregator::sharedDownloadAggregator();
        total->removeProgressAndTotalCountOfTrip(*trip_);
        total->updateAcculativeProgressOnStatusBar();
    }
}

// The common end for a failed stage. run_ is raised first, so answers still on their way cannot
// carry the download on, and the photo position is stored before the receivers hear of status 2.
// Callers return right after it.
void RLTripDownloader::fail() {
    downloading_ = false;
    ++run_;
    if (!photosUnderWay_.empty()) {
        cancelPhotos();
        (void)tripStore()->setCurrentDownloadImageSerialNumber(photosOnDisk_, *trip_);  // failing already
    }
    (void)setStatus(2);  // kept in memory either way
    showTripToast("DOWNLOAD_FAILED");
}

// On false, fail() has already run, so the caller must just return. Storing the stage before its
// work means a download killed halfway through comes back to this stage, not to the one after it.
bool RLTripDownloader::enterStage(RLTripStage stage) {
    if (tripStore()->setCurrentDownloadEntryType(int(stage), *trip_)) return true;
    fail();
    return false;
}

// ---- Stage 1: the model ------------------------------------------------------------------

namespace {
// What a stage takes as its answer: a JSON object, or (the itinerary) an
// object or an array.
enum class TripAnswer { Object, ObjectOrArray };

// Runs `onAnswer` with the answer, or `onFailure`, for the run it was made in.
template <typename Self, typename Answer, typename Failure>
void sendTripRequest(const std::shared_ptr<Self>& self, const std::shared_ptr<OstraHTTPAccessor>& accessor,
                     const std::shared_ptr<OstraJsonRequest>& request, uint64_t run, const uint64_t* current,
                     Answer onAnswer, Failure onFailure, TripAnswer kind = TripAnswer::Object) {
    // Held weakly so that a waiting request does not keep the owner alive.
    std::weak_ptr<Self> weak = self;
    request->setSucceedBlock([weak, run, current, onAnswer, onFailure, kind](std::shared_ptr<OstraJsonResponse> response) {
        auto strong = weak.lock();
        // `current` points into the owner, so it may be read only after the lock has succeeded;
        // the order of the two tests matters.
        if (!strong || *current != run) return;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        // An answer that arrives but is not of the expected kind is handled as a failure, just
        // like a request that did not get through.
        bool usable = answer && (answer->is_object() || (kind == TripAnswer::ObjectOrArray && answer->is_array()));
        if (usable) {
            onAnswer(*strong, *answer, response);
        } else {
            onFailure(*strong);
        }
    });
    request->setFailedBlock([weak, run, current, onFailure](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        auto strong = weak.lock();
        if (strong && *current == run) onFailure(*strong);
    });
    accessor->startAsyncRequest(request);
}
}  // namespace

void RLTripDownloader::startDownloadModel() {
    if (!enterStage(RLTripStage::Model)) return;
    auto request = tripRequest(core::format("trips/%lld/waypoints/?gallery_mode=1", (long long)trip_->travelId), true);
    sendTripRequest(
        shared_from_this(), accessor_, request, run_, &run_,
        [](RLTripDownloader& self, const nlohmann::json& answer, const std::shared_ptr<OstraJsonResponse>&) {
            // With the stamp in the answer the model is saved at once; otherwise the stamp is
            // asked for first and the model waits for it.
            if (answer.contains("trivial_last_modified")) {
                self.saveFixedModelDict(answer);
            } else {
                self.fixTrivialUpdateDateOfModelDict(answer);
            }
        },
        [](RLTripDownloader& self) { self.fail(); });
}

void RLTripDownloader::fixTrivialUpdateDateOfModelDict(const nlohmann::json& dict) {
    auto request = tripRequest(core::format("trips/%lld/last_modified/", (long long)trip_->travelId), true);
    // The model is copied into the callback because the reference belongs to an answer that may be
    // gone by the time the stamp arrives.
    sendTripRequest(
        shared_from_this(), accessor_, request, run_, &run_,
        [dict](RLTripDownloader& self, const nlohmann::json& answer, const std::shared_ptr<OstraJsonResponse>&) {
            auto fixed = dict;
            // A missing stamp is stored as null and the download goes on, so the stamp is asked
            // for at most once per run.
            fixed["trivial_last_modified"] = answer.contains("trivial_last_modified")
                                                 ? answer["trivial_last_modified"]
                                                 : nlohmann::json(nullptr);
            self.saveFixedModelDict(fixed);
        },
        [](RLTripDownloader& self) { self.fail(); });
}

// The trip is filled before saving because the store is given the trip, not the dictionary. The
// next stage is entered only after the model file was written, since a resume at a later stage
// reads it.
void RLTripDownloader::saveFixedModelDict(const nlohmann::json& dict) {
    trip_->setWithDict(dict);
    trip_->userInfo = OstraUserInfo::userInfoFromDict(core::field(dict, "user"));
    trip_->changedInServer = false;
    auto store = tripStore();
    store->setLocalUpdateInfo(dict, *trip_);
    if (!store->saveModelDictOfTrip(*trip_).ok()) return fail();
    startDownloadTrackPoints();
}

// ---- Stage 2: track points ---------------------------------------------------------------

void RLTripDownloader::startDownloadTrackPoints() {
    if (!enterStage(RLTripStage::TrackPoints)) return;
    auto request = tripRequest(core::format("trips/%lld/trackpoints/", (long long)trip_->travelId), true);
    sendTripRequest(
        shared_from_this(), accessor_, request, run_, &run_,
        [](RLTripDownloader& self, const nlohmann::json& answer, const std::shared_ptr<OstraJsonResponse>&) {
            auto rows = core::field(answer, "trackpoints");
            // An answer without a list of rows is no failure: nothing is saved and the photos come
            // next.
            if (rows && rows->is_array()) {
                self.trip_->pointsJsonString = core::toCompactJson(*rows);
                if (!tripStore()->saveTrackPointsOfTrip(*self.trip_).ok()) return self.fail();
                // The rows are read into a trip of their own; the shared trip
                // gets the list on the main loop, whole.
                auto scratch = std::make_shared<OstraTrip>();
                // The scratch trip carries the same ids as the shared one while its rows are read.
                scratch->travelId = self.trip_->travelId;
                scratch->localId = self.trip_->localId;
                std::weak_ptr<OstraTrip> target = self.trip_;
                // The rows are copied, as the answer does not outlive this callback. The trip is
                // held weakly and may be gone before the list is ready.
                core::dispatchGlobal([scratch, target, rows = *rows] {
                    scratch->setTrackpointsWithJSON(rows);
                    core::dispatchMain([scratch, target] {
                        if (auto trip = target.lock()) trip->trackpoints = std::move(scratch->trackpoints);
                    });
                });
            }
            // The photo stage does not wait for the rows to be read; it needs the waypoints, not
            // the track.
            self.startDownloadWaypointImages();
        },
        [](RLTripDownloader& self) { self.fail(); });
}

// ---- Stage 3: photos ---------------------------------------------------------------------

void RLTripDownloader::startDownloadWaypointImages() {
    auto store = tripStore();
    if (!enterStage(RLTripStage::Images)) return;
    if (auto folder = store->bundlePathOfTrip(*trip_))
        XJImageCache::sharedImageCache()->addReadOnlyCachePath(folder->string());
    // The photo list is built from the waypoints, so without them it would hold the cover at most.
    // They are read back from the stored model.
    if (trip_->points.empty()) {
        // Resumed after a launch: the trip came from the index.
        auto dict = store->modelDictOfTrip(*trip_);
        if (dict.is_object()) {
            // The id is put back after the dictionary is applied, so the trip keeps the one its
            // store entry and request paths go by.
            uint64_t id = trip_->travelId;
            trip_->setWithDict(dict);
            trip_->travelId = id;
        }
    }
    // The order must be the same on each pass, since a position is an index into this list. A
    // cover and three waypoints, the second without a photo, give three entries: 0 the cover, 1
    // the first waypoint, 2 the third.
    allWaypointImages_.clear();
    if (Validate::isValid(trip_->coverUrl)) allWaypointImages_.push_back(*trip_->coverUrl);
    for (size_t i = 0; i < trip_->points.size(); ++i) {
        const auto& point = trip_->points[i];
        if (point && point->image_m && Validate::isValid(*point->image_m)) allWaypointImages_.push_back(*point->image_m);
    }
    // Fetches are keyed by their index in the list, so old ones must be gone before the new list
    // is worked through.
    cancelPhotos();
    photoFolder_ = store->bundlePathOfTrip(*trip_).value_or(std::filesystem::path());
    if (photoFolder_.empty()) return fail();
    photoStored_.assign(allWaypointImages_.size(), false);
    photoFailed_ = false;
    nextPhoto_ = 0;
    // Counting restarts at 0 on a resume as well; photos already in the folder move it forward
    // again as their fetches end.
    photosOnDisk_ = 0;
    if (!storePhotoPosition()) return;
    // With no photos no fetch would ever end, and photoEnded is what otherwise leads on to the
    // itinerary.
    if (allWaypointImages_.empty()) return startDownloadJourney();
    setProgressCount(1, int64_t(allWaypointImages_.size()));
    fillPhotoWindow();
}

void RLTripDownloader::fillPhotoWindow() {
    // The window is refilled as soon as a photo ends, whatever its place: with 0 to 3 under way
    // and 2 done, 4 starts although 0 is still missing.
    while (downloading_ && !photoFailed_ && photosUnderWay_.size() < kPhotosAtOnce &&
           nextPhoto_ < allWaypointImages_.size())
        startPhoto(nextPhoto_++);
}

void RLTripDownloader::startPhoto(size_t index) {
    std::weak_ptr<RLTripDownloader> weak = weak_from_this();
    const uint64_t run = run_;
    // The handle is kept so that cancelPhotos can reach the fetch. Its callback also tests the
    // run, because an index from an earlier run could mean another photo.
    photosUnderWay_[index] = RLTripPhotoFetch::start(
        allWaypointImages_[index].absoluteString(), photoFolder_, [weak, run, index](const core::Status& stored) {
            auto self = weak.lock();
            if (self && self->run_ == run && self->downloading_) self->photoEnded(index, stored);
        });
}

void RLTripDownloader::photoEnded(size_t index, const core::Status& stored) {
    // Taken out first, so that the emptiness test and the next refill count only the others.
    photosUnderWay_.erase(index);
    if (!stored.ok() && !isRefusedPhoto(stored.error())) {
        core::logWarning(kTripDownloadLog, "photo failed: " + stored.error().message);
        // The photos under way end first: what they bring is kept, and the
        // position stops at the first photo missing.
        photoFailed_ = true;
    } else {
        if (!stored.ok()) core::logWarning(kTripDownloadLog, "photo refused, skipped: " + stored.error().message);
        // A refused photo is marked as stored too, otherwise the position could never pass it and
        // the stage would not end.
        photoStored_[index] = true;
    }
    if (photoFailed_) {
        while (photosOnDisk_ < int64_t(photoStored_.size()) && photoStored_[size_t(photosOnDisk_)]) ++photosOnDisk_;
        // If 0 and 1 are stored, 2 has failed and 3 is under way, the position is 2 and the
        // failure waits for 3. When 3 ends the position stays at 2, but its file is kept for the
        // resume.
        if (!photosUnderWay_.empty()) return;
        (void)tripStore()->setCurrentDownloadImageSerialNumber(photosOnDisk_, *trip_);  // failing either way
        // fail() stores the position only while photos are under way. None is left here, so it had
        // to be stored before this call.
        return fail();
    }
    const int64_t total = int64_t(allWaypointImages_.size());
    // Photos end in any order, so the position can stand still and then jump: with 1 and 2 done
    // and 0 missing it is 0, and when 0 ends it becomes 3.
    const int64_t before = photosOnDisk_;
    while (photosOnDisk_ < total && photoStored_[size_t(photosOnDisk_)]) ++photosOnDisk_;
    if (photosOnDisk_ != before) {
        // The position plus one is the photo waited for, capped at the end: of 5 photos, position
        // 2 shows 3 and position 5 shows 5.
        setProgressCount(std::min(photosOnDisk_ + 1, total), total);
        // Measured from the last stored value, as the position can jump: stored at 0, it may go
        // from 9 to 12, is stored as 12 and is next due at 22. The last position is stored in any
        // case, before the itinerary starts.
        if ((photosOnDisk_ == total || photosOnDisk_ - positionStored_ >= kPositionEvery) && !storePhotoPosition())
            return;
    }
    // The position reaches the total only when every photo has ended, so no fetch is left running
    // into the next stage.
    if (photosOnDisk_ == total) return startDownloadJourney();
    // The next photos from the loop, so the stack never grows with the list.
    std::weak_ptr<RLTripDownloader> weak = weak_from_this();
    const uint64_t run = run_;
    core::dispatchMain([weak, run] {
        auto self = weak.lock();
        if (self && self->run_ == run && self->downloading_) self->fillPhotoWindow();
    });
}

bool RLTripDownloader::storePhotoPosition() {
    if (!tripStore()->setCurrentDownloadImageSerialNumber(photosOnDisk_, *trip_)) {
        fail();
        return false;
    }
    // Moved only after a successful write, so the interval counts from what the index holds.
    positionStored_ = photosOnDisk_;
    return true;
}

void RLTripDownloader::cancelPhotos() {
    // The map is emptied before anything is cancelled, so a call back into this object during
    // cancel() finds no fetch under way and the loop's own map is not changed.
    auto underWay = std::move(photosUnderWay_);
    photosUnderWay_.clear();
    for (auto& [index, fetch] : underWay)
        if (fetch) fetch->cancel();
}

// ---- Stage 4: itinerary -------------------------------------------------------------------

void RLTripDownloader::startDownloadJourney() {
    if (!enterStage(RLTripStage::Journey)) return;
    auto request = tripRequest(core::format("trips/%llu/schedule/?offline=1", (unsigned long long)trip_->travelId), true);
    // Both outcomes of the request end here, not in fail(), because the notification has to follow
    // either one. downloading_ and run_ change before setStatus, so receivers told of the status
    // see the download as over.
    auto finished = [](RLTripDownloader& self, bool ok) {
        self.downloading_ = false;
        ++self.run_;
        // Complete only once that is stored (else it reads 2, as a failure).
        ok = self.setStatus(ok ? 3 : 2) && ok;
        // Posted after the status is set, so observers that look it up find the final one.
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_OFFLINE_DOWNLOAD_FINISHED);
        showTripToast(ok ? "DOWNLOAD_SUCCEEDED" : "DOWNLOAD_FAILED");
    };
    sendTripRequest(
        shared_from_this(), accessor_, request, run_, &run_,
        [finished](RLTripDownloader& self, const nlohmann::json&, const std::shared_ptr<OstraJsonResponse>& response) {
            auto store = tripStore();
            store->setLastCheckDate(core::Date::now(), *self.trip_);
            // The raw text of the answer is kept, not JSON written out again from the parsed
            // value.
            self.trip_->journeyJsonString = bodyText(response);
            // The file is written before the status: a failed save arrives as false and ends at 2,
            // so 3 is not tried without the itinerary on disk.
            finished(self, store->saveJourneyOfTrip(*self.trip_).ok());
        },
        [finished](RLTripDownloader& self) { finished(self, false); }, TripAnswer::ObjectOrArray);
}

// ---- Update check --------------------------------------------------------------------------

void RLTripDownloader::checkUpdate() {
    if (!trip_ || !RLOfflineTripManager::tripKey(trip_->travelId)) return;
    // Set before the request goes out, so a check that fails still counts as made.
    tripStore()->setLastCheckDate(core::Date::now(), *trip_);
    auto request = tripRequest(core::format("trips/%lld/last_modified/", (long long)trip_->travelId), true);
    std::weak_ptr<RLTripDownloader> weak = weak_from_this();
    // Not tied to run_, as a check belongs to no download run; the tests inside decide what may
    // still be changed. It shares the stages' accessor, so stopDownload cancels a waiting check
    // along with them.
    request->setSucceedBlock([weak](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self || !self->trip_) return;
        auto store = tripStore();
        // The entry may have been deleted meanwhile: no entry is made again.
        if (!store->isOfflineOfTrip(*self->trip_)) return;
        store->setLastCheckDate(core::Date::now(), *self->trip_);
        // A download under way keeps its stage; the next check compares again.
        if (self->downloading_) return;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        if (!answer || !answer->is_object()) return;
        // The stamps must be stored first, because setUpdateStatus asks the store whether they
        // mean an update.
        store->setServerUpdateInfo(*answer, *self->trip_);
        self->setUpdateStatus();
    });
    accessor_->startAsyncRequest(request);
}

// Needs a trip. It starts no download: with the stage back at None, the next startDownload begins
// with the model and fetches the whole trip again.
void RLTripDownloader::setUpdateStatus() {
    auto store = tripStore();
    if (!store->hasUpdateOfTrip(*trip_)) return;
    // Kept in memory when the index cannot be written, and written with the next change.
    (void)setStatus(2);
    (void)store->setCurrentDownloadEntryType(int(RLTripStage::None), *trip_);
    (void)store->setCurrentDownloadImageSerialNumber(0, *trip_);
}
