/*
 * Downloads the parts of one route as a chain of stages: basic info, cover, summary, summary
 * pictures, map file, points, point pictures. Each stage stores its part and then starts the next
 * one; when the update mask is not 0, parts outside it are passed over after the cover, the
 * summary pictures and the map. Stage, picture index, byte count and status go through the offline
 * route store, so a later start can go on from there. Stage callbacks hold the downloader weakly
 * together with a run number, and stopping, failing or completing raises that number, so late
 * answers are dropped. Progress and status reach the receivers and the shared download total.
 */
#include "app/offline/RLRouteDownloader.h"

#include <algorithm>

#include "app/model/OstraPlaceRoute.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/offline/OstraWaypoint+Route.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteReceivers.h"
#include "app/photo/RLImageDownloader.h"
#include "app/photo/XJImageCache.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Bundle.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/MapFile.h"
#include "platform/http/ImageDownloader.h"
#include "platform/http/Transport.h"
#include "platform/ui/Toast.h"

namespace {

constexpr const char* kRouteDownloadLog = "offline.routes";

std::shared_ptr<RLOfflineRouteManager> routeStore() { return RLOfflineRouteManager::sharedOfflineRouteManager(); }

// A missing path and a file that cannot be measured both give 0, so checkMap sees a lost file as
// an empty one.
int64_t fileSizeOr0(const std::optional<std::filesystem::path>& path) {
    std::error_code error;
    if (!path) return 0;
    auto size = std::filesystem::file_size(*path, error);
    return error ? 0 : int64_t(size);
}

void showRouteToast(const char* key) { ui::Toast::show(core::localized(key), ui::ToastPosition::Center, 2000); }

}  // namespace

RLRouteDownloader::RLRouteDownloader() : accessor_(std::make_shared<OstraHTTPAccessor>()) {}

// Requests hold this object weakly and do not keep it alive, so it can end while they run; what is
// under way is cancelled here.
RLRouteDownloader::~RLRouteDownloader() {
    accessor_->clearAllRequests();
    if (currentImageOperation_) currentImageOperation_->cancel();
    for (auto& transfer : requestArray_) transfer->cancel();
}

// The object must be owned by a shared_ptr: the stages take weak_from_this, and without an owner
// that pointer is empty and their answers would be dropped.
std::shared_ptr<RLRouteDownloader> RLRouteDownloader::create() { return std::make_shared<RLRouteDownloader>(); }

// 0 means a first download (or no route), anything else an update of the parts whose bits are set.
// It is read from the store at each call, so a mask changed there counts from the next step on.
unsigned RLRouteDownloader::mask() const { return route_ ? routeStore()->updateMaskOfRoute(*route_) : 0; }

// The id modulo 2147483647, so 2147483650 gives 3; two distant ids can share a tag. Without a
// route or a key the tag is 0.
int RLRouteDownloader::tag() const {
    auto key = route_ ? RLOfflineRouteManager::routeKey(*route_) : std::nullopt;
    // Never -1 (untagged): the id folded into the positive 32-bit range.
    return key ? int(std::stoull(*key) % 0x7fffffffull) : 0;
}

// ---- Receivers --------------------------------------------------------------------

void RLRouteDownloader::addProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view) {
    if (!view) return;
    // An expired entry locks to null and cannot match the view, which is not null here; a view
    // added twice is still told once.
    for (const auto& held : progressMonitorViews_)
        if (held.lock() == view) return;
    progressMonitorViews_.push_back(view);
}

void RLRouteDownloader::removeProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view) {
    if (!view) return;
    // Entries whose receiver has ended go in the same pass.
    std::erase_if(progressMonitorViews_, [&](const auto& held) { return held.expired() || held.lock() == view; });
}

namespace {
// Drops ended receivers from the list, then calls the living ones. The lock keeps a receiver alive
// during its own call; one removed by another receiver midway is still told this once, as the copy
// holds it.
template <typename Call>
void eachRouteReceiver(std::vector<std::weak_ptr<RLRouteProgressReceiver>>& list, Call call) {
    std::erase_if(list, [](const auto& held) { return held.expired(); });
    auto copy = list;  // a receiver may add or remove itself while told
    for (const auto& held : copy)
        if (auto receiver = held.lock()) call(*receiver);
}
}  // namespace

// ---- Reporting setters ----------------------------------------------------------------

float RLRouteDownloader::progressFor(int64_t size) const {
    // A route without a size shows no progress rather than dividing by 0.
    return route_ && route_->size > 0 ? float(double(size) / double(route_->size)) : 0.0f;
}

// Stores the count and the progress before showing them. Use this for parts that are complete;
// showReceivedSize alone is for counts that must not survive a stop.
void RLRouteDownloader::setTotalReceivedSize(int64_t size) {
    if (route_) {
        auto store = routeStore();
        store->setReceivedTotalSize(size, *route_);
        store->setDownloadProgress(progressFor(size), *route_);
    }
    showReceivedSize(size);
}

// Shows a count without writing it to the store. It does replace totalReceivedSize_, which
// addBytes builds on, so a shown count is also the base of the next addition.
void RLRouteDownloader::showReceivedSize(int64_t size) {
    totalReceivedSize_ = size;
    if (!route_) return;
    unsigned m = mask();
    int64_t total = route_->size;
    // An update is measured against its own parts: with summary and points marked, at 300 and 200
    // bytes, the total is 500 whatever the size of the whole route.
    if (m != 0) {
        total = 0;
        if (m & RLRouteParts::kBasicInfo) total += route_->size_basic_info;
        if (m & RLRouteParts::kSummary) total += route_->size_summary;
        if (m & RLRouteParts::kMapFile) total += route_->size_map_file;
        if (m & RLRouteParts::kPoints) total += route_->size_points;
    }
    // The slot has to take this route's new count before its sums are read, or the receivers would
    // be given sums that lag one step behind.
    auto& slot = RLRouteDownloadTotalSlot::shared();
    slot.addProgressCount(size, total, route_);
    slot.updateAcculativeProgressOnStatusBar();
    int64_t accuReceived = slot.accumulativeProgressSize(), accuTotal = slot.accumulativeTotalSize();
    eachRouteReceiver(progressMonitorViews_, [&](RLRouteProgressReceiver& receiver) {
        receiver.setReceivedSize(size, total);
        receiver.setAccuReceivedSize(accuReceived, accuTotal);
    });
    showProgress(progressFor(size));
}

void RLRouteDownloader::setTotalProgress(float progress) {
    if (route_) routeStore()->setDownloadProgress(progress, *route_);
    showProgress(progress);
}

void RLRouteDownloader::showProgress(float progress) {
    totalProgress_ = progress;
    eachRouteReceiver(progressMonitorViews_, [&](RLRouteProgressReceiver& receiver) { receiver.setProgress(progress); });
}

// Returns whether the index stored the status the caller asked for. It stays false when Finished
// was turned into another status, even if that other one could be stored; complete() relies on
// this to choose its toast and its result.
bool RLRouteDownloader::setStatus(int status) {
    status_ = status;
    if (!route_) return false;
    auto store = routeStore();
    bool stored = store->setDownloadStatus(RLRouteStatus(status), *route_);
    if (status == int(RLRouteStatus::Finished) && !stored) {
        // Complete once the index says so: until then it is a download that
        // failed, resumed from where it is.
        status_ = status = mask() != 0 ? int(RLRouteStatus::UpdateReady) : int(RLRouteStatus::Stopped);
        (void)store->setDownloadStatus(RLRouteStatus(status), *route_);  // kept in memory either way
    }
    auto& slot = RLRouteDownloadTotalSlot::shared();
    // A route has a place in the shared total while it downloads or updates; any other status
    // takes its counts out and refreshes the status bar.
    if (status == int(RLRouteStatus::Downloading) || status == int(RLRouteStatus::Updating)) {
        slot.addProgressCount(0, 0, route_);
    } else {
        slot.removeProgressAndTotalCountOfRoute(route_);
        slot.updateAcculativeProgressOnStatusBar();
    }
    // Told last, when the status is settled: receivers read it from the store, and an unstored
    // Finished has been replaced by then.
    eachRouteReceiver(progressMonitorViews_, [](RLRouteProgressReceiver& receiver) { receiver.updateStatus(); });
    return stored;
}

// Parts other than the map count with preset sizes, not with the bytes that really came, so the
// count moves in fixed steps.
void RLRouteDownloader::addBytes(int64_t bytes) { setTotalReceivedSize(totalReceivedSize_ + bytes); }

// ---- Start, stop, end -------------------------------------------------------------------

void RLRouteDownloader::startDownload() {
    // A start during a download does nothing. The key is checked here because startJsonStage
    // builds its address from it without looking again.
    if (downloading_ || !route_ || !RLOfflineRouteManager::routeKey(*route_)) return;
    downloading_ = true;
    // Callbacks of an earlier run compare their own number with this one and drop out.
    ++run_;
    auto store = routeStore();
    // A status that is not stored reads as stopped after a launch, as it should.
    (void)setStatus(mask() != 0 ? int(RLRouteStatus::Updating) : int(RLRouteStatus::Downloading));
    // The earlier of the stage reached and the first stage whose file is gone. If the points had
    // been reached but the map file is missing, the map stage is run again, and the stages after
    // it follow.
    int stage = std::min(store->currentDownloadEntryTypeOfRoute(*route_), firstStageMissingItsPart());
    if (stage == int(RLRouteStage::Cover)) {
        setTotalReceivedSize(kBasicInfoBytes);  // stage 1's preset size, stored already
        startStage(stage);
    } else if (stage >= int(RLRouteStage::Summary) && stage <= int(RLRouteStage::PointImages)) {
        // The stored count holds finished parts and pictures, so the resumed stage adds to it
        // without counting those again.
        setTotalReceivedSize(store->receivedTotalSizeOfRoute(*route_));
        startStage(stage);
    } else {
        // The basic info stage, and any stage number outside the known range, begins from nothing.
        setTotalReceivedSize(0);
        startStage(int(RLRouteStage::BasicInfo));
    }
}

// The flag and the run number change before anything is cancelled: a cancelled request that
// reports an error finds its run over and cannot call fail(), which would show a failure toast for
// a stop. Stage and picture index stay in the store for the next start.
void RLRouteDownloader::stopDownload() {
    downloading_ = false;
    ++run_;
    // Kept in memory when the index cannot take it.
    if (route_) (void)setStatus(mask() != 0 ? int(RLRouteStatus::UpdateReady) : int(RLRouteStatus::Stopped));
    accessor_->cancelAllRequests();
    if (currentImageOperation_) currentImageOperation_->cancel();
    currentImageOperation_.reset();
    // The picture stages rebuild these lists from the route when they start again; the stored
    // index tells where to go on.
    allSummaryImages_.clear();
    allPoiImages_.clear();
    cancelTransfers();
    if (route_) {
        auto& slot = RLRouteDownloadTotalSlot::shared();
        slot.removeProgressAndTotalCountOfRoute(route_);
        slot.updateAcculativeProgressOnStatusBar();
    }
}

void RLRouteDownloader::cancelTransfers() {
    for (auto& transfer : requestArray_) transfer->cancel();
    requestArray_.clear();
}

// Needs a route. Finishing also counts as an update check, hence the date. The result is false
// when the index did not take the finished status, and callers then post no update notice.
bool RLRouteDownloader::complete() {
    routeStore()->setLastCheckDate(core::Date::now(), *route_);
    downloading_ = false;
    ++run_;
    const bool stored = setStatus(int(RLRouteStatus::Finished));
    showRouteToast(stored ? "DOWNLOAD_SUCCEEDED" : "DOWNLOAD_FAILED");
    return stored;
}

// Unlike stopDownload it cancels nothing and leaves the stored stage as it is, so the next start
// repeats the stage that failed.
void RLRouteDownloader::fail() {
    downloading_ = false;
    ++run_;  // whatever else was under way is dropped with it
    (void)setStatus(mask() != 0 ? int(RLRouteStatus::UpdateReady) : int(RLRouteStatus::Stopped));  // kept in memory
    showRouteToast("DOWNLOAD_FAILED");
}

int RLRouteDownloader::firstStageMissingItsPart() const {
    // An update keeps the parts of the download before it; only a first
    // download can lack one of those its later stages stand on.
    if (mask() != 0) return int(RLRouteStage::PointImages);
    auto store = routeStore();
    // A route for which the store gives no path counts as missing too.
    auto missing = [](const std::optional<std::filesystem::path>& path) { return !path || !core::fileExists(*path); };
    if (missing(store->modelPathOfRoute(*route_))) return int(RLRouteStage::BasicInfo);
    if (missing(store->summaryPathOfRoute(*route_))) return int(RLRouteStage::Summary);
    if (missing(store->destMapPathOfRoute(*route_))) return int(RLRouteStage::MapFile);
    if (missing(store->poiPathOfRoute(*route_))) return int(RLRouteStage::Points);
    // The last stage here means that nothing is missing: the minimum taken in startDownload then
    // leaves the stored stage as it is. Covers and pictures are not looked for.
    return int(RLRouteStage::PointImages);
}

// The stage is stored before its work begins, so an interruption at any point within it leads back
// to the same stage. If it cannot be stored, the download fails instead of running on with a
// record that is behind.
void RLRouteDownloader::startStage(int stage) {
    if (!routeStore()->setCurrentDownloadEntryType(stage, *route_)) return fail();
    switch (RLRouteStage(stage)) {
        case RLRouteStage::BasicInfo: startDownloadBasicInfo(); break;
        case RLRouteStage::Cover: startDownloadCoverImage(); break;
        case RLRouteStage::Summary: startDownloadSummaryData(); break;
        case RLRouteStage::SummaryImages: startDownloadSummaryImages(); break;
        case RLRouteStage::MapFile: startDownloadMap(); break;
        case RLRouteStage::Points: startDownloadPOIData(); break;
        case RLRouteStage::PointImages: startDownloadPoiImages(); break;
    }
}

// ---- JSON stages ------------------------------------------------------------------------

void RLRouteDownloader::startJsonStage(const char* pathFormat, bool tagged, JsonHandler handler) {
    auto key = RLOfflineRouteManager::routeKey(*route_);
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(core::format(pathFormat, *key)));
    if (tagged) request->tag = tag();
    std::weak_ptr<RLRouteDownloader> weak = weak_from_this();
    uint64_t run = run_;
    request->setSucceedBlock([weak, run, handler](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self || self->run_ != run || !self->downloading_) return;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        // A handler returns false for an answer it cannot use or store, and fail() is called here.
        // Once it has started the next stage it returns true even if that stage failed at once,
        // because startStage has then called fail() itself; false would report the failure twice.
        if (!answer || !((*self).*handler)(*answer)) self->fail();
    });
    request->setFailedBlock([weak, run](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        auto self = weak.lock();
        if (self && self->run_ == run && self->downloading_) self->fail();
    });
    accessor_->startAsyncRequest(request);
}

void RLRouteDownloader::startDownloadBasicInfo() {
    startJsonStage("route_maps/%@/info/", true, &RLRouteDownloader::takeBasicInfo);
}

// The route gets the answer first because the store saves from the route. Bytes are added after
// the save, so the stored count does not include a part that was not written.
bool RLRouteDownloader::takeBasicInfo(const nlohmann::json& answer) {
    if (!answer.is_object()) return false;
    route_->modelDict = answer;
    if (!routeStore()->saveBasicInfoDictOfRoute(*route_).ok()) return false;
    addBytes(kBasicInfoBytes);
    startStage(int(RLRouteStage::Cover));
    return true;
}

void RLRouteDownloader::startDownloadSummaryData() {
    startJsonStage("route_maps/%@/summary/", true, &RLRouteDownloader::takeSummary);
}

bool RLRouteDownloader::takeSummary(const nlohmann::json& answer) {
    auto summary = answer.is_object() ? core::field(answer, "summary") : nullptr;
    if (!summary || !summary->is_array()) return false;
    route_->summaryArray = *summary;
    auto store = routeStore();
    if (!store->saveSummaryArrayOfRoute(*route_).ok()) return false;
    // Both picture stages share this index, so it must be back at 0 before the picture stage is
    // stored; otherwise the summary pictures would start at an old position.
    if (!store->setCurrentDownloadEntrySerialNumber(0, *route_)) return false;
    addBytes(kSummaryBytes);
    startStage(int(RLRouteStage::SummaryImages));
    return true;
}

void RLRouteDownloader::startDownloadPOIData() {
    startJsonStage("route_maps/%@/?download=1", true, &RLRouteDownloader::takePoints);
}

bool RLRouteDownloader::takePoints(const nlohmann::json& answer) {
    auto line = answer.is_object() ? core::field(answer, "line") : nullptr;
    if (!line || !line->is_array()) return false;
    routes::setPoiDict(*route_, answer);
    auto store = routeStore();
    if (!store->savePOIDictOfRoute(*route_).ok()) return false;
    // The summary pictures leave the index at their number: after 5 of them it is 5, and without
    // this the first 5 point pictures would be skipped.
    if (!store->setCurrentDownloadEntrySerialNumber(0, *route_)) return false;
    addBytes(kPointsBytes);
    startStage(int(RLRouteStage::PointImages));
    return true;
}

// ---- Pictures ---------------------------------------------------------------------------

namespace {
// Makes the route's folder one of the places the shared image cache reads from, without writing
// there. A route without a folder is passed over.
void registerRouteFolder(const OstraPlaceRoute& route) {
    if (auto folder = routeStore()->bundlePathOfRoute(route))
        XJImageCache::sharedImageCache()->addReadOnlyCachePath(folder->string());
}
}  // namespace

void RLRouteDownloader::startDownloadCoverImage() {
    registerRouteFolder(*route_);
    if (!route_->coverUrl || route_->coverUrl->absoluteString().empty()) {
        currentImageOperation_.reset();
        // No cover to fetch: the basic information is still in line with the server.
        routeStore()->setLocalBasicInfoUpdateDateSameAsServer(*route_);
        afterCover();
        return;
    }
    std::weak_ptr<RLRouteDownloader> weak = weak_from_this();
    uint64_t run = run_;
    auto folder = routeStore()->bundlePathOfRoute(*route_);
    // The image handed to the callback is not used: the download is given the route's folder, and
    // here it matters only that the picture arrived.
    currentImageOperation_ = RLImageDownloader::downloadWithURL(
        *route_->coverUrl, folder->string(),
        [weak, run](std::shared_ptr<const gfx::Image>) {
            auto self = weak.lock();
            if (!self || self->run_ != run || !self->downloading_) return;
            self->addBytes(kCoverBytes);
            routeStore()->setLocalBasicInfoUpdateDateSameAsServer(*self->route_);
            self->afterCover();
        },
        [weak, run](const core::Error&) {
            auto self = weak.lock();
            if (self && self->run_ == run && self->downloading_) self->fail();
        });
}

// Picks the next part: a first download goes on to the summary, an update to the first marked
// part. With map and points marked, the summary and its pictures are passed over; with basic info
// alone, the download ends here.
void RLRouteDownloader::afterCover() {
    unsigned m = mask();
    if (m == 0 || (m & RLRouteParts::kSummary)) {
        startStage(int(RLRouteStage::Summary));
    } else if (m & RLRouteParts::kMapFile) {
        startStage(int(RLRouteStage::MapFile));
    } else if (m & RLRouteParts::kPoints) {
        startStage(int(RLRouteStage::Points));
    } else {
        complete();
    }
}

// The list is rebuilt in the order of the summary, so a stored index points to the same picture
// after a resume as long as the summary is unchanged.
void RLRouteDownloader::startDownloadSummaryImages() {
    registerRouteFolder(*route_);
    allSummaryImages_.clear();
    if (route_->summaryArray.is_array()) {
        for (const auto& item : route_->summaryArray) {
            // Items of other kinds carry no pictures for this stage; malformed ones are passed
            // over without failing the download.
            if (!item.is_object() || RLModelValues::textOrEmpty(item, "model") != "image") continue;
            for (const auto& image : core::arrayValue(item, "images")) {
                auto url = image.is_object() ? core::field(image, "url") : nullptr;
                if (url && url->is_string()) allSummaryImages_.push_back(core::Url::fromString(url->get<std::string>()));
            }
        }
    }
    downloadCurrentSummaryImage();
}

void RLRouteDownloader::downloadCurrentSummaryImage() { downloadCurrentImage(true); }
void RLRouteDownloader::downloadCurrentPoiImage() { downloadCurrentImage(false); }

void RLRouteDownloader::startDownloadPoiImages() {
    registerRouteFolder(*route_);
    allPoiImages_.clear();
    // Line points come before isolated ones. This order must stay fixed, because the stored index
    // counts through the joined list.
    for (const auto* list : {&route_->linePoints, &route_->isolatedPoints}) {
        for (const auto& point : *list) {
            auto poi = point->poi();
            if (poi && poi->coverUrl && !poi->coverUrl->absoluteString().empty()) allPoiImages_.push_back(*poi->coverUrl);
        }
    }
    downloadCurrentPoiImage();
}

// Fetches the picture at the stored index, or ends the stage when the index is past the list. With
// 3 pictures and index 2 the last one is fetched, 3 is stored, and the next call finds nothing at
// 3 and moves on. An empty list ends the stage at once.
void RLRouteDownloader::downloadCurrentImage(bool summary) {
    auto store = routeStore();
    auto& list = summary ? allSummaryImages_ : allPoiImages_;
    int64_t index = store->currentDownloadEntrySerialNumber(*route_);
    if (index >= 0 && index < int64_t(list.size()) && list[size_t(index)]) {
        std::weak_ptr<RLRouteDownloader> weak = weak_from_this();
        uint64_t run = run_;
        auto folder = store->bundlePathOfRoute(*route_);
        currentImageOperation_ = RLImageDownloader::downloadWithURL(
            list[size_t(index)], folder->string(),
            [weak, run, summary, index](std::shared_ptr<const gfx::Image>) {
                auto self = weak.lock();
                if (!self || self->run_ != run || !self->downloading_) return;
                self->addBytes(summary ? kSummaryImageBytes : kPointImageBytes);
                // Stored after each picture, so a resume begins with the first one not yet
                // fetched.
                if (!routeStore()->setCurrentDownloadEntrySerialNumber(index + 1, *self->route_)) return self->fail();
                // The next picture from the loop, so the stack never grows with the list.
                core::dispatchMain([weak, run, summary] {
                    auto again = weak.lock();
                    if (again && again->run_ == run && again->downloading_) again->downloadCurrentImage(summary);
                });
            },
            [weak, run](const core::Error&) {
                auto self = weak.lock();
                if (self && self->run_ == run && self->downloading_) self->fail();
            });
        return;
    }
    list.clear();
    currentImageOperation_.reset();
    if (summary) {
        afterSummaryImages();
        return;
    }
    // Read before the download is completed, so the choice below rests on what this run was,
    // whatever finishing does to the mask.
    const bool update = mask() != 0;
    store->setLocalPoiUpdateDateSameAsServer(*route_);
    // The notice is for updates whose finished status was stored; a first download posts none.
    if (complete() && update)
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_ROUTE_MAP_UPDATE_FINISHED, shared_from_this());
}

// The summary is marked as up to date here and not when its JSON arrives, so a run broken off
// among the pictures does not pass for a complete summary.
void RLRouteDownloader::afterSummaryImages() {
    routeStore()->setLocalSummaryUpdateDateSameAsServer(*route_);
    unsigned m = mask();
    if (m == 0 || (m & RLRouteParts::kMapFile)) {
        startStage(int(RLRouteStage::MapFile));
    } else if (m & RLRouteParts::kPoints) {
        startStage(int(RLRouteStage::Points));
    } else {
        complete();
    }
}

// ---- Map file ---------------------------------------------------------------------------

namespace {
// Appends to the full file name, so "a.map" becomes "a.map.new" in the same folder and the later
// move stays within one directory.
std::filesystem::path stagedMapPath(const std::filesystem::path& dest) {
    auto staged = dest;
    staged += ".new";
    return staged;
}
}  // namespace

void RLRouteDownloader::startDownloadMap() {
    auto store = routeStore();
    auto temp = store->tempMapPathOfRoute(*route_);
    auto dest = store->destMapPathOfRoute(*route_);
    if (!temp || !dest) return fail();
    // One a stop left unchecked is fetched again rather than trusted.
    core::logIfFailed(core::removeItem(stagedMapPath(*dest)), kRouteDownloadLog, "drop an unchecked map file");
    http::Request request;
    request.url = route_->map_url;
    // The body lands beside the map and replaces it only once it is checked.
    request.downloadDestinationPath = stagedMapPath(*dest);
    // The unfinished body is collected here, apart from the staged file, and stays after a stop so
    // that the next request can go on from it.
    request.temporaryFileDownloadPath = *temp;
    request.allowResumeForFileDownloads = true;
    // The stored count never holds bytes of a map that is not whole: the
    // transfer's own count (which includes a part on disk) comes on top.
    const int64_t base = store->receivedTotalSizeOfRoute(*route_);
    std::weak_ptr<RLRouteDownloader> weak = weak_from_this();
    uint64_t run = run_;
    http::TransferCallbacks callbacks;
    // With a base of 1000 and 250 bytes transferred, 1250 is shown while the store keeps 1000.
    // Storing 1250 would count those 250 bytes twice after a resume.
    callbacks.downloadProgress = [weak, run, base](const http::Progress& progress) {
        auto self = weak.lock();
        if (!self || self->run_ != run || !self->downloading_) return;
        self->showReceivedSize(base + int64_t(progress.bytes));
    };
    // The completion has to find its own transfer, which exists only once start() returns, so the
    // handle is filled afterwards. It is weak so that the callback does not keep its own transfer
    // alive.
    std::shared_ptr<std::weak_ptr<http::Transfer>> handle = std::make_shared<std::weak_ptr<http::Transfer>>();
    callbacks.completion = [weak, run, handle, base](http::Response response) {
        auto self = weak.lock();
        if (!self) return;
        auto transfer = handle->lock();
        // Done before the run check, so a transfer from an earlier run also leaves the list.
        std::erase_if(self->requestArray_, [&](const auto& held) { return held == transfer; });
        if (self->run_ != run || !self->downloading_) return;
        if (response.failed()) {
            core::logWarning(kRouteDownloadLog, "map file not downloaded: " + response.error->message);
            self->fail();
            return;
        }
        self->checkMap(response.statusCode, response.expectedFileSize.has_value(), base);
    };
    auto transfer = http::Transport::shared().start(std::move(request), std::move(callbacks));
    *handle = transfer;
    requestArray_.push_back(transfer);
}

// Accepts a whole answer (200) or a resumed one (206), then checks length and content before the
// staged file may replace the map. After a 416 the part on disk has to go, or the next start would
// ask for the same impossible range.
void RLRouteDownloader::checkMap(int statusCode, bool sizeAnnounced, int64_t base) {
    auto store = routeStore();
    auto dest = *store->destMapPathOfRoute(*route_);
    auto staged = stagedMapPath(dest);
    if (statusCode == 416) {
        // The part on disk is past the file's end: the next start fetches it whole.
        store->deleteTempMapFromDisk(*route_);
    }
    if (statusCode != 200 && statusCode != 206) return refuseMap(staged, core::format("status %d", statusCode));
    // An answer that announced its size was held to it by the transport;
    // one that did not (cut short as it closed) is held to the route's.
    const int64_t size = fileSizeOr0(staged);
    // With 5000 bytes expected and 4200 on disk, the file is refused. If the route gives no map
    // size there is nothing to compare, and the integrity check alone decides.
    if (!sizeAnnounced && route_->size_map_file > 0 && size != route_->size_map_file)
        return refuseMap(staged, core::format("%lld of %lld bytes", (long long)size, (long long)route_->size_map_file));
    // The integrity check reads the whole file: off the loop.
    std::weak_ptr<RLRouteDownloader> weak = weak_from_this();
    uint64_t run = run_;
    // The verdict comes back on the main loop, where the run is checked again because a stop may
    // have come meanwhile. The staged file then stays behind until startDownloadMap removes it.
    core::dispatchGlobal([weak, run, staged, base, size] {
        auto verdict = geo::mapfile::verifyWhole(staged);
        core::dispatchMain([weak, run, staged, base, size, verdict = std::move(verdict)] {
            auto self = weak.lock();
            if (!self || self->run_ != run || !self->downloading_) return;
            if (!verdict) return self->refuseMap(staged, verdict.error().message);
            self->takeMap(staged, base + size);
        });
    });
}

void RLRouteDownloader::refuseMap(const std::filesystem::path& staged, const std::string& why) {
    // Nothing of it is kept: the next start fetches the file whole.
    core::logIfFailed(core::removeItem(staged), kRouteDownloadLog, "drop a bad map file");
    core::logWarning(kRouteDownloadLog, "map file refused: " + why);
    fail();
}

// The move comes first: if it fails, neither the byte count nor the map's date has changed, and
// the map still counts as not fetched.
void RLRouteDownloader::takeMap(const std::filesystem::path& staged, int64_t received) {
    auto store = routeStore();
    auto moved = core::moveItem(staged, *store->destMapPathOfRoute(*route_));
    if (!moved.ok()) {
        core::logIfFailed(moved, kRouteDownloadLog, "store the map file");
        fail();
        return;
    }
    // Sets the total instead of adding to it, because the progress reports have already raised the
    // running count. With a base of 1000 and a map of 5000 bytes this gives 6000, where addBytes
    // would arrive at 11000.
    setTotalReceivedSize(received);
    store->setLocalMapUpdateDateSameAsServer(*route_);
    unsigned m = mask();
    if (m == 0 || (m & RLRouteParts::kPoints)) {
        // A first download always has points to fetch after the map, so the other branch is
        // reached by updates alone.
        startStage(int(RLRouteStage::Points));
    } else if (complete()) {
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_ROUTE_MAP_UPDATE_FINISHED, shared_from_this());
    }
}

// ---- Update check -------------------------------------------------------------------------

void RLRouteDownloader::checkUpdate() {
    if (!route_) return;
    auto key = RLOfflineRouteManager::routeKey(*route_);
    if (!key) return;
    // Set when asking as well as on the answer, so a check that gets no answer still counts as
    // made.
    routeStore()->setLastCheckDate(core::Date::now(), *route_);
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(core::format("route_maps/%@/last_modified/", *key)));
    request->networkErrorMessage = std::nullopt;
    // An answer from the cache could hold old dates and hide a change on the server.
    request->disableCache = true;
    std::weak_ptr<RLRouteDownloader> weak = weak_from_this();
    // This callback is not tied to a run number, since a check belongs to no download; it looks at
    // downloading_ instead.
    request->setSucceedBlock([weak](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self || !self->route_) return;
        auto store = routeStore();
        store->setLastCheckDate(core::Date::now(), *self->route_);
        // A download under way keeps its parts; the next check compares again.
        if (self->downloading_) return;
        const nlohmann::json* answer = response ? response->responseJSON() : nullptr;
        if (!answer || !answer->is_object()) return;
        // The server's dates must be in the store before setUpdateStatus, which asks the store
        // part by part what has changed.
        store->setServerUpdateInfo(*answer, *self->route_);
        self->setUpdateStatus();
    });
    accessor_->startAsyncRequest(request);
}

// Builds the mask from the parts that changed on the server and prepares each for a fresh fetch.
// If summary and map changed, the mask holds those two bits and the picture index is back at 0.
void RLRouteDownloader::setUpdateStatus() {
    auto store = routeStore();
    unsigned m = 0;
    if (store->basicInfoHasUpdateOfRoute(*route_)) m |= RLRouteParts::kBasicInfo;
    if (store->summaryHasUpdateOfRoute(*route_)) {
        m |= RLRouteParts::kSummary;
        store->setCurrentDownloadEntrySerialNumber(0, *route_);
    }
    if (store->mapHasUpdateOfRoute(*route_)) {
        m |= RLRouteParts::kMapFile;
        // A part left on disk belongs to the old map; resuming it would join bytes of two
        // different files.
        store->deleteTempMapFromDisk(*route_);
    }
    if (store->poiHasUpdateOfRoute(*route_)) {
        m |= RLRouteParts::kPoints;
        store->setCurrentDownloadEntrySerialNumber(0, *route_);
    }
    // Stored even when it is 0, which clears an older mask. It must come before the calls below,
    // because they read the mask back from the store for the total they show.
    store->setUpdateMask(m, *route_);
    if (m != 0) {
        setTotalReceivedSize(0);
        setStatus(int(RLRouteStatus::UpdateReady));
    }
}
