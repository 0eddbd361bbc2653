#pragma once
// Downloads one route map into its folder of the offline route store, in
// seven stages: 1 basic information, 2 cover, 3 summary, 4 summary
// pictures, 5 map file, 6 points, 7 point pictures. The store keeps the
// stage and, in the picture stages, the next picture's index, so a stopped,
// failed or killed download resumes where it was. An update mask (the
// store's "UpdateMask") limits the stages to the parts that changed.
//
// Bytes: the map file counts the bytes received, the other items preset
// sizes (100000 per JSON part, 200000 per cover or summary picture, 20000
// per point picture); the store's count takes a map's bytes once the map is
// whole. The map file resumes from "<id>.mbtiles.tmp", asking for the rest
// of the file the part came from only (If-Range: a changed file comes
// whole). Only a 200 (a whole file) or 206 (the rest) whose file has the
// size announced (the answer's, else the route's "size_map_file") and opens
// as an SQLite file whose integrity check passes and that has tiles replaces
// "<id>.mbtiles"; anything else fails the stage, keeps the stored map and
// drops the file, so the next start fetches it whole.
//
// Every part and index write is checked: one that fails (a full disk) fails
// the download, which resumes at the stage whose write failed; a first
// download resumed at a stage after a part it lacks starts at that part's
// stage. The download is complete only once the index says so.
//
// Made only by the store (one per route, kept for the process). Main loop
// only: requests, pictures and the map transfer all report there.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Url.h"

class OstraHTTPAccessor;
class OstraPlaceRoute;
class RLRouteProgressReceiver;
namespace http {
class ImageDownloadOperation;
class Transfer;
}  // namespace http

// Posted (object: the downloader) when an update that changed the map file
// or the points completes.
inline constexpr const char* VNOTIFICATION_ROUTE_MAP_UPDATE_FINISHED = "VNOTIFICATION_ROUTE_MAP_UPDATE_FINISHED";

class RLRouteDownloader : public std::enable_shared_from_this<RLRouteDownloader> {
public:
    static constexpr int64_t kBasicInfoBytes = 100000;
    static constexpr int64_t kCoverBytes = 200000;
    static constexpr int64_t kSummaryBytes = 100000;
    static constexpr int64_t kSummaryImageBytes = 200000;
    static constexpr int64_t kPointsBytes = 100000;
    static constexpr int64_t kPointImageBytes = 20000;

    RLRouteDownloader();
    ~RLRouteDownloader();
    static std::shared_ptr<RLRouteDownloader> create();

    const std::shared_ptr<OstraPlaceRoute>& route() const { return route_; }
    void setRoute(const std::shared_ptr<OstraPlaceRoute>& route) { route_ = route; }
    bool downloading() const { return downloading_; }
    int status() const { return status_; }
    int64_t totalReceivedSize() const { return totalReceivedSize_; }
    float totalProgress() const { return totalProgress_; }

    // Starts or resumes at the stored stage; nothing while downloading.
    void startDownload();
    // Stops every stage; cancelled requests report nothing (no toast).
    void stopDownload();
    // Asks the server for the parts' stamps and sizes (silent on failure).
    // An answer that comes while a download runs only moves the check date.
    void checkUpdate();

    void addProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view);
    void removeProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view);

    // The reporting setters: store the value, tell the download total and
    // the receivers.
    void setTotalReceivedSize(int64_t size);
    void setTotalProgress(float progress);
    // Answers whether the index took the status; a Finished that it did not
    // take becomes Stopped (UpdateReady for an update).
    bool setStatus(int status);
    // Evaluates the stored stamps into the update mask (status 6 when any).
    void setUpdateStatus();

private:
    void startStage(int stage);
    void startDownloadBasicInfo();
    void startDownloadCoverImage();
    void startDownloadSummaryData();
    void startDownloadSummaryImages();
    void downloadCurrentSummaryImage();
    void startDownloadMap();
    void startDownloadPOIData();
    void startDownloadPoiImages();
    void downloadCurrentPoiImage();
    void afterCover();
    void afterSummaryImages();
    void checkMap(int statusCode, bool sizeAnnounced, int64_t base);
    void refuseMap(const std::filesystem::path& staged, const std::string& why);
    void takeMap(const std::filesystem::path& staged, int64_t received);
    void downloadCurrentImage(bool summary);
    // Ends the download as complete; false (and failed) when that could not be stored.
    bool complete();
    void fail();
    int firstStageMissingItsPart() const;
    void addBytes(int64_t bytes);
    // The receivers' figures without storing them (map bytes not yet whole).
    void showReceivedSize(int64_t size);
    void showProgress(float progress);
    float progressFor(int64_t size) const;
    void cancelTransfers();
    using JsonHandler = bool (RLRouteDownloader::*)(const nlohmann::json& answer);
    void startJsonStage(const char* pathFormat, bool tagged, JsonHandler handler);
    bool takeBasicInfo(const nlohmann::json& answer);
    bool takeSummary(const nlohmann::json& answer);
    bool takePoints(const nlohmann::json& answer);
    unsigned mask() const;
    int tag() const;

    std::shared_ptr<OstraPlaceRoute> route_;
    bool downloading_ = false;
    int status_ = 0;
    int64_t totalReceivedSize_ = 0;
    float totalProgress_ = 0;
    std::shared_ptr<OstraHTTPAccessor> accessor_;
    std::vector<std::shared_ptr<http::Transfer>> requestArray_;
    // The picture stages' lists; an entry that is no URL ends its stage there.
    std::vector<std::optional<core::Url>> allSummaryImages_, allPoiImages_;
    std::shared_ptr<http::ImageDownloadOperation> currentImageOperation_;
    std::vector<std::weak_ptr<RLRouteProgressReceiver>> progressMonitorViews_;
    // Bumped by every stop: callbacks of an earlier run are dropped.
    uint64_t run_ = 0;
};
