#pragma once
// The one store of downloaded route maps, under Documents/Offline/Routes:
// the index "Info.plist" (JSON text of one object, route id text -> entry),
// one folder per route named by its id with the part files "<id>.model",
// "<id>.summary", "<id>.poi", "<id>.mbtiles" (and "<id>.mbtiles.tmp" while
// it downloads) and the pictures under the image cache's file names.
//
// Only routes whose id (the route's code) is plain unsigned decimal text
// have paths and entries: any other id answers no path, reads as status 0
// and changes nothing, so no id can name a file outside the store.
//
// The index is written whole or not at all; a failed write keeps the old
// file and the in-memory index, written again with the next change. Part
// files are written the same way; a missing or damaged one reads as null.
// Writes say whether they succeeded: a download fails on a failed one.
// Temporary files that killed writes left in the store's folders, and map
// files a kill left between download and check ("<id>.mbtiles.new"), are
// removed when the store is made (at launch).
//
// Setters create the route's entry first when it is missing (with its base
// fields and the four local stamps), except setLastCheckDate and
// setServerUpdateInfo, and save the index after the change and answer
// whether it was written; the received size and the progress only change
// the entry in memory (they move with every tick of a download): the next
// change a restart needs writes them.
//
// Main loop only (the instance itself is made once, safe from any thread).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Error.h"

class OstraPlaceRoute;
class RLRouteDownloader;
class RLRouteProgressReceiver;

// Download statuses of a route ("DownloadStatus").
enum class RLRouteStatus : int {
    None = 0,         // not downloaded
    Downloading = 1,  // first download running
    Stopped = 2,      // first download stopped or failed
    Finished = 3,     // just completed; a page that shows it makes it 4
    Settled = 4,      // downloaded
    Updating = 5,     // update running
    UpdateReady = 6,  // update available, stopped or failed
};

// Bits of "UpdateMask": the parts to download again.
namespace RLRouteParts {
inline constexpr unsigned kBasicInfo = 1;
inline constexpr unsigned kSummary = 2;
inline constexpr unsigned kMapFile = 4;
inline constexpr unsigned kPoints = 8;
}  // namespace RLRouteParts

// Download stages ("DownloadEntryType").
enum class RLRouteStage : int {
    BasicInfo = 1,
    Cover = 2,
    Summary = 3,
    SummaryImages = 4,
    MapFile = 5,
    Points = 6,
    PointImages = 7,
};

// The stage an update starts at: that of the mask's lowest part bit.
RLRouteStage routeStartStageForMask(unsigned mask);

class RLOfflineRouteManager : public std::enable_shared_from_this<RLOfflineRouteManager> {
public:
    using Json = nlohmann::json;
    using Path = std::filesystem::path;
    using RouteRef = const std::shared_ptr<OstraPlaceRoute>&;

    // Loads the index: a missing, unreadable or non-object file gives an
    // empty one; status 1 reads 2 and, as no update survives the process, 5
    // reads 6 (in memory until the next save). Sweeps the leftovers of
    // killed writes from the store's folders.
    RLOfflineRouteManager();
    ~RLOfflineRouteManager();
    static std::shared_ptr<RLOfflineRouteManager> sharedOfflineRouteManager();

    // The route's key: its id as plain unsigned decimal text, else none.
    static std::optional<std::string> routeKey(const OstraPlaceRoute& route);

    // ---- Paths ----
    Path basePath() const { return base_; }
    Path basePathCreateIfNotExist(bool create) const;
    Path infoPath() const;
    // The route's folder, created when missing; none for a route without a key.
    std::optional<Path> bundlePathOfRoute(const OstraPlaceRoute& route) const;
    std::optional<Path> modelPathOfRoute(const OstraPlaceRoute& route) const;
    std::optional<Path> summaryPathOfRoute(const OstraPlaceRoute& route) const;
    std::optional<Path> poiPathOfRoute(const OstraPlaceRoute& route) const;
    std::optional<Path> tempMapPathOfRoute(const OstraPlaceRoute& route) const;
    std::optional<Path> destMapPathOfRoute(const OstraPlaceRoute& route) const;

    // ---- Stored parts (null when missing or not JSON) ----
    Json modelDictOfRoute(const OstraPlaceRoute& route) const;
    Json summaryArrayOfRoute(const OstraPlaceRoute& route) const;
    Json poiDictOfRoute(const OstraPlaceRoute& route) const;
    // Refreshes the entry (local stamps kept), then writes modelDict. Each
    // save is an error when its file could not be written (the old one stays).
    [[nodiscard]] core::Status saveBasicInfoDictOfRoute(const OstraPlaceRoute& route);
    [[nodiscard]] core::Status saveSummaryArrayOfRoute(const OstraPlaceRoute& route);
    [[nodiscard]] core::Status savePOIDictOfRoute(const OstraPlaceRoute& route);
    // Removes the entry (saving the index always), the folder's read-only
    // image-cache registration and the folder.
    void deleteRouteFromDisk(const OstraPlaceRoute& route);
    // The partial map file and the validator of the answer it came from.
    void deleteTempMapFromDisk(const OstraPlaceRoute& route);

    // ---- Index ----
    // Routes of every entry, latest "DownloadDate" first.
    std::vector<std::shared_ptr<OstraPlaceRoute>> allOfflineRoutes() const;
    size_t allOfflineRoutesCount() const;
    const Json& routesInfoDict() const;
    // Writes the index whole; false when the write failed (nothing lost).
    bool saveRoutesInfoDict();
    // The entry, or nullptr without one.
    const Json* mutableDictOfRoute(const OstraPlaceRoute& route) const;
    // The entry, made with the local stamps when missing (nullptr: no key).
    const Json* setupRouteBaseInfo(const OstraPlaceRoute& route);
    // Sets the base fields from the route (and the four local stamps when
    // withLastModifyDate) into its entry, made when missing, and saves.
    const Json* updateRouteBaseInfo(const OstraPlaceRoute& route, bool withLastModifyDate);

    // ---- Entry fields (getters answer 0 without an entry) ----
    bool setUpdateMask(unsigned mask, const OstraPlaceRoute& route);
    unsigned updateMaskOfRoute(const OstraPlaceRoute& route) const;
    bool setDownloadDate(core::Date date, const OstraPlaceRoute& route);
    core::Date downloadDateOfReoute(const OstraPlaceRoute& route) const;
    bool setDownloadStatus(RLRouteStatus status, const OstraPlaceRoute& route);
    RLRouteStatus downloadStatusOfRoute(const OstraPlaceRoute& route) const;
    // In memory only (see above).
    void setDownloadProgress(float progress, const OstraPlaceRoute& route);
    float downloadProgressOfRoute(const OstraPlaceRoute& route) const;
    // In memory only (see above).
    void setReceivedTotalSize(int64_t size, const OstraPlaceRoute& route);
    int64_t receivedTotalSizeOfRoute(const OstraPlaceRoute& route) const;
    bool setCurrentDownloadEntryType(int stage, const OstraPlaceRoute& route);
    int currentDownloadEntryTypeOfRoute(const OstraPlaceRoute& route) const;
    bool setCurrentDownloadEntrySerialNumber(int64_t index, const OstraPlaceRoute& route);
    int64_t currentDownloadEntrySerialNumber(const OstraPlaceRoute& route) const;

    // ---- Downloads (through the route's one downloader) ----
    std::shared_ptr<RLRouteDownloader> downloaderOfRoute(const OstraPlaceRoute& route) const;
    void startDownloadRoute(RouteRef route);
    void stopDownloadRoute(RouteRef route);
    void addProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view, RouteRef route);
    void removeProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view, RouteRef route);
    // Skipped within 300 s of the last check (either way of the clock).
    void checkUpdateOfRoute(RouteRef route);

    // ---- Update bookkeeping ----
    // Never creates an entry.
    void setLastCheckDate(core::Date date, const OstraPlaceRoute& route);
    core::Date lastCheckDateOfRoute(const OstraPlaceRoute& route) const;
    // Copies the answer's four stamps (as "server_" keys) and five sizes
    // into the entry, the sizes also into the route. Never creates an entry.
    void setServerUpdateInfo(const Json& answer, OstraPlaceRoute& route);
    void setLocalBasicInfoUpdateDateSameAsServer(OstraPlaceRoute& route);
    void setLocalSummaryUpdateDateSameAsServer(OstraPlaceRoute& route);
    void setLocalMapUpdateDateSameAsServer(OstraPlaceRoute& route);
    void setLocalPoiUpdateDateSameAsServer(OstraPlaceRoute& route);
    bool basicInfoHasUpdateOfRoute(const OstraPlaceRoute& route) const;
    bool summaryHasUpdateOfRoute(const OstraPlaceRoute& route) const;
    bool mapHasUpdateOfRoute(const OstraPlaceRoute& route) const;
    bool poiHasUpdateOfRoute(const OstraPlaceRoute& route) const;
    bool hasUpdateOfRoute(const OstraPlaceRoute& route) const;

    // ---- Launch ----
    // Every entry's folder becomes a read-only folder of the image cache.
    void registerCustomImageChachePaths();
    // Once per installation ("migrate_offline_routes.1"): part files named
    // after the map URL's last component get the id-based names. A last
    // component that is not a plain file name is left alone.
    void migrateOfflineRoutes();

private:
    struct Index;
    // Sets the value (making the entry when missing); saves the index unless
    // `save` is false, and answers whether it was written.
    bool setEntryValue(const OstraPlaceRoute& route, const char* key, const Json& value, bool save = true);
    const Json* entryValue(const OstraPlaceRoute& route, const char* key) const;
    void sameAsServer(OstraPlaceRoute& route, const char* localKey, double OstraPlaceRoute::*field);
    bool partHasUpdate(const OstraPlaceRoute& route, const char* localKey, double OstraPlaceRoute::*field) const;
    std::shared_ptr<RLRouteDownloader> takeDownloader(RouteRef route);
    std::optional<Path> partPath(const OstraPlaceRoute& route, const char* suffix) const;

    Path base_;
    std::unique_ptr<Index> index_;
    std::map<std::string, std::shared_ptr<RLRouteDownloader>> routeDownloaderDict_;
};
