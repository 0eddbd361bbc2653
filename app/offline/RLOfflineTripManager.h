#pragma once
// The one store of trips downloaded for reading without a network, under
// Documents/Offline/Trips: the index "Info.plist" (JSON text of one object,
// trip id as "%llu" text -> entry), one folder per trip named by its id with
// "data" (the trip's model), "data_points" (its track rows), "data_journey"
// (its itinerary answer as received) and the photos under the image cache's
// file names.
//
// Trips with id 0 (not published) have no key: no paths, no entry, status 0.
// The index and the three files are written whole or not at all; a failed
// write keeps the old file and the in-memory index (written again with the
// next change), and says so to the caller: a download fails on it. A missing
// or damaged file reads as null, an entry that is not an object is dropped
// on load. Temporary files that writes killed mid-way left in the store's
// folders are removed when the store is made (at launch).
//
// Setters create the trip's entry first (from the trip's base fields, with
// "startTimeZone", the name of the trip's own zone for its dates, when it has
// one) and save the index after the change; getters never create one.
//
// Main loop only, except tripsInfoSnapshot's copy, which readers on other
// threads take (made on the main loop) and the migration's file work.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/core/Date.h"
#include "platform/core/Error.h"

class OstraTrip;
class OstraWaypoint;
class RLOfflineProgressView;
class RLTripDownloader;

// Stages of a trip download ("DownloadEntryType").
enum class RLTripStage : int {
    None = 0,
    Model = 1,
    TrackPoints = 2,
    Images = 3,
    Journey = 4,
};

class RLOfflineTripManager : public std::enable_shared_from_this<RLOfflineTripManager> {
public:
    using Json = nlohmann::json;
    using Path = std::filesystem::path;
    using TripRef = const std::shared_ptr<OstraTrip>&;

    static constexpr double kCheckInterval = 300;
    // A server stamp counts as newer only above this many seconds.
    static constexpr double kStampSlack = 0.1;

    // Loads the index: a missing, unreadable or non-object file gives an
    // empty one; status 1 reads 2 (in memory until the next save). Removes
    // the temporary files of killed writes from the store's folders.
    RLOfflineTripManager();
    ~RLOfflineTripManager();
    static std::shared_ptr<RLOfflineTripManager> sharedOfflineTripManager();
    // Fills RLOfflineTripSlot with this store and the download total.
    static void installTripSlot();

    // "%llu" of the id; none for id 0.
    static std::optional<std::string> tripKey(uint64_t travelId);

    // ---- Paths ----
    Path basePath() const { return base_; }
    Path basePathCreateIfNotExist(bool create) const;
    Path infoPath() const;
    std::optional<Path> bundlePathOfTrip(const OstraTrip& trip, bool createIfNotExist = true) const;
    // The file of the waypoint's medium photo in the trip folder.
    std::optional<Path> imagePathOfWaypoint(const OstraWaypoint& waypoint, const OstraTrip& trip) const;

    // ---- Index ----
    const Json& tripsInfoDict() const;
    // A copy of the index for readers off the main loop (take it on the main loop).
    std::shared_ptr<const Json> tripsInfoSnapshot() const;
    // Writes the index whole; false when the write failed (nothing lost).
    bool saveInfoDict();
    const Json* mutableDictOfTrip(const OstraTrip& trip, bool createIfNotExist);
    const Json* setupTripBaseInfo(const OstraTrip& trip);
    const Json* updateTripBaseInfo(const OstraTrip& trip);
    bool isOfflineOfTrip(const OstraTrip& trip) const;

    // Each setter answers whether the index was written with the change
    // (false: kept in memory and written with the next change).
    bool setDownloadDate(core::Date date, const OstraTrip& trip);
    bool setDownloadStatus(int status, const OstraTrip& trip);
    bool setCurrentDownloadEntryType(int stage, const OstraTrip& trip);
    bool setCurrentDownloadImageSerialNumber(int64_t index, const OstraTrip& trip);
    void setLastCheckDate(core::Date date, const OstraTrip& trip);
    // Copies the answer's "last_modified" and "trivial_last_modified".
    void setLocalUpdateInfo(const Json& info, const OstraTrip& trip);
    // The same into "server_last_modified" and "server_trivial_last_modified".
    void setServerUpdateInfo(const Json& info, const OstraTrip& trip);

    core::Date downloadDateOfTrip(const OstraTrip& trip) const;  // 1970 when missing
    int downloadStatusOfTrip(const OstraTrip& trip) const;       // 0 when missing
    int currentDownloadEntryTypeOfTrip(const OstraTrip& trip) const;
    int64_t currentDownloadImageSerialNumberOfTrip(const OstraTrip& trip) const;
    std::optional<core::Date> lastCheckDateOfTrip(const OstraTrip& trip) const;  // none unless above 0

    // The server's last change is newer than the trip object's own.
    bool hasUpdateOfTrip(const OstraTrip& trip) const;
    // The server's minor change is newer than the stored one.
    bool hasTrivialUpdateOfTrip(const OstraTrip& trip) const;

    // ---- Files ----
    // Refreshes the base info and writes "data"; an error without
    // dictionayValue. The others write their text; an error without it. An
    // error too when the file could not be written (the old one stays).
    [[nodiscard]] core::Status saveModelDictOfTrip(const OstraTrip& trip);
    [[nodiscard]] core::Status saveTrackPointsOfTrip(const OstraTrip& trip);
    [[nodiscard]] core::Status saveJourneyOfTrip(const OstraTrip& trip);
    // Whether "data" is on disk (the model stage's file, which later stages read).
    bool hasModelFileOfTrip(const OstraTrip& trip) const;
    Json modelDictOfTrip(const OstraTrip& trip) const;
    Json trackPointsOfTrip(const OstraTrip& trip) const;
    Json journeyOfTrip(const OstraTrip& trip) const;

    // ---- Downloads (through the trip's one downloader) ----
    std::shared_ptr<RLTripDownloader> downloaderOfTrip(const OstraTrip& trip) const;
    void startDownloadTrip(TripRef trip);
    void stopDownloadTrip(TripRef trip);
    void addProgressView(const std::shared_ptr<RLOfflineProgressView>& view, TripRef trip);
    void removeProgressView(const std::shared_ptr<RLOfflineProgressView>& view, TripRef trip);
    // Skipped within 300 s of the last check (either way of the clock).
    void checkUpdateOfTrip(TripRef trip);

    // ---- Deletion and launch ----
    // Stops a running download (and takes it out of the total) first, so it
    // cannot bring the entry back; then the entry, the folder's image-cache
    // registration and the folder go.
    void deleteTripFromDisk(TripRef trip);
    void registerCustomImageChachePaths();
    // Once per installation ("migrate_offline_trips.1"): trips of the old
    // Documents/OFFLINETRIPS layout move in on a background queue; their
    // entries are made on the main loop. Names that are no trip id stay.
    void migrateOfflineTrips();

private:
    struct Index;
    friend struct RLOfflineTripMigration;
    bool setEntryValue(const OstraTrip& trip, const char* key, const Json& value);
    const Json* entryValue(const OstraTrip& trip, const char* key) const;
    std::shared_ptr<RLTripDownloader> takeDownloader(TripRef trip);
    std::optional<Path> filePath(const OstraTrip& trip, const char* name) const;

    Path base_;
    std::unique_ptr<Index> index_;
    std::map<uint64_t, std::shared_ptr<RLTripDownloader>> tripDownloaderDict_;
};
