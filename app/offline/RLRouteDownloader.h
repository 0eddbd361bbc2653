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
// per point picture). The map file resumes from "<id>.mbtiles.tmp"; only a
// 200 (a whole file) or 206 (the rest) whose file begins with the SQLite
// header replaces "<id>.mbtiles", anything else fails the stage and keeps
// the stored map.
//
// Made only by the store (one per route, kept for the process). Main loop
// only: requests, pictures and the map transfer all report there.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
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
    void setStatus(int status);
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
    void finishMap(int statusCode);
    void downloadCurrentImage(bool summary);
    void complete();
    void fail();
    void addBytes(int64_t bytes);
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
    // Map bytes counted into the received size since the stage last began
    // (so a resume in this process neither loses nor counts them twice).
    std::optional<int64_t> mapBytesCounted_;
    // Bumped by every stop: callbacks of an earlier run are dropped.
    uint64_t run_ = 0;
};
