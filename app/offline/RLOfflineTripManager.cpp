/*
 * Stores offline trips on disk and steers their downloads. An in-memory JSON index, keyed by trip
 * id, holds each trip's summary and download state, and its setters write the whole index back to
 * disk. The larger parts, model, track rows and itinerary, are separate files in a folder per
 * trip, beside the photos. Downloads are handed to one downloader object per trip id, while the
 * screens reach everything through the functions that installTripSlot() fills in. The index has no
 * lock, so changes to it belong on one thread; the migration posts its own to the main loop.
 */
#include "app/offline/RLOfflineTripManager.h"

#include <cmath>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOfflineTripSlot.h"
#include "app/offline/RLDownloadAggregator.h"
#include "app/offline/RLTripDownloader.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Url.h"

namespace {

constexpr const char* kTripStoreLog = "offline.trips";
constexpr const char* kTripStatusKey = "DownloadStatus";
constexpr const char* kTripCheckDateKey = "CheckDate";

// A missing path, an unreadable file and invalid JSON all come back as JSON null, so callers test
// for the type they need and cannot tell the cases apart.
nlohmann::json readTripJsonFile(const std::optional<std::filesystem::path>& path) {
    if (!path) return nullptr;
    auto text = core::readText(*path);
    if (!text) return nullptr;
    auto parsed = core::parseJson(*text);
    return parsed ? parsed.value() : nlohmann::json(nullptr);
}

// A failed write is logged here as well as returned, so a caller may drop the status without
// losing the trace.
core::Status writeTripFile(const std::optional<std::filesystem::path>& path, const std::string& text) {
    if (!path) return core::Error(kTripStoreLog, 1, "the trip has no folder");
    auto written = core::writeAtomically(*path, text);
    core::logIfFailed(written, kTripStoreLog, "write a trip file");
    return written;
}

// A missing date becomes 0, which makes it older than any real stamp in the comparisons below.
double secondsOf(const std::optional<core::Date>& date) { return date ? date->timeIntervalSince1970() : 0.0; }

}  // namespace

// One JSON object whose keys are trip ids as decimal text and whose values are the entries. The
// constructor drops values that are not objects, and the code below relies on that.
struct RLOfflineTripManager::Index {
    nlohmann::json dict = nlohmann::json::object();
};

RLOfflineTripManager::RLOfflineTripManager()
    : base_(core::AppHome::documents() / "Offline" / "Trips"), index_(std::make_unique<Index>()) {
    // Only the parent is created here. The store folder itself appears with the first write, and
    // the migration uses its absence to move the old trips in one step.
    core::logIfFailed(core::createDirectories(base_.parent_path()), kTripStoreLog, "create the offline folder");
    // Killed writes leave their temporary files in the index's folder and
    // the trips' folders; nobody else ever removes them.
    core::removeLeftoverTemporaryFiles(base_);
    for (const auto& name : core::listDirectory(base_))
        if (core::isDirectory(base_ / name)) core::removeLeftoverTemporaryFiles(base_ / name);
    // The content is JSON despite the file's extension, as saveInfoDict() writes it. If it cannot
    // be read or is not an object, the index starts out empty.
    auto loaded = readTripJsonFile(base_ / "Info.plist");
    if (loaded.is_object()) index_->dict = std::move(loaded);
    // erase() returns the next element, so the iterator is advanced by hand only for entries that
    // stay. Repairs made in this loop are in memory and reach the disk with the next
    // saveInfoDict().
    for (auto it = index_->dict.begin(); it != index_->dict.end();) {
        if (!it->is_object()) {
            it = index_->dict.erase(it);
            continue;
        }
        // No download outlives the process.
        if (core::intValue(*it, kTripStatusKey) == 1) (*it)[kTripStatusKey] = 2;
        ++it;
    }
}

// Defined here, where Index is a complete type, because destroying the pointer to it needs the
// full definition.
RLOfflineTripManager::~RLOfflineTripManager() = default;

std::shared_ptr<RLOfflineTripManager> RLOfflineTripManager::sharedOfflineTripManager() {
    static core::SharedInstance<RLOfflineTripManager> instance;
    return instance.get([] { return std::make_shared<RLOfflineTripManager>(); });
}

// The one place that turns an id into a key, used for index entries and folder names alike: 42
// becomes "42". Id 0 has no key, and the methods built on this give up on it instead of sharing an
// entry or folder named "0".
std::optional<std::string> RLOfflineTripManager::tripKey(uint64_t travelId) {
    if (travelId == 0) return std::nullopt;
    return std::to_string(travelId);
}

// ---- Paths --------------------------------------------------------------------

RLOfflineTripManager::Path RLOfflineTripManager::basePathCreateIfNotExist(bool create) const {
    if (create && !core::isDirectory(base_))
        core::logIfFailed(core::createDirectories(base_), kTripStoreLog, "create the store folder");
    return base_;
}

RLOfflineTripManager::Path RLOfflineTripManager::infoPath() const {
    // Creates the store folder if needed, so that an index write has somewhere to go.
    return basePathCreateIfNotExist(true) / "Info.plist";
}

std::optional<RLOfflineTripManager::Path> RLOfflineTripManager::bundlePathOfTrip(const OstraTrip& trip,
                                                                                 bool createIfNotExist) const {
    // The path is returned even if creating the folder failed; that failure is only logged, and a
    // later write into the folder reports its own.
    auto key = tripKey(trip.travelId);
    if (!key) return std::nullopt;
    auto folder = base_ / *key;
    if (createIfNotExist && !core::isDirectory(folder))
        core::logIfFailed(core::createDirectories(folder), kTripStoreLog, "create a trip folder");
    return folder;
}

std::optional<RLOfflineTripManager::Path> RLOfflineTripManager::imagePathOfWaypoint(const OstraWaypoint& waypoint,
                                                                                    const OstraTrip& trip) const {
    // Without a photo address or a trip id there is no path, so callers must test the result
    // before using it.
    if (!waypoint.image_m) return std::nullopt;
    auto folder = bundlePathOfTrip(trip);
    if (!folder) return std::nullopt;
    // The name comes from the image cache's own naming, so the cache can find the file once the
    // trip's folder is registered as a read-only path.
    return *folder / XJImageCache::cachedFileNameForKey(waypoint.image_m->absoluteString());
}

std::optional<RLOfflineTripManager::Path> RLOfflineTripManager::filePath(const OstraTrip& trip,
                                                                         const char* name) const {
    auto folder = bundlePathOfTrip(trip);
    if (!folder) return std::nullopt;
    return *folder / name;
}

// ---- Index ----------------------------------------------------------------------

const nlohmann::json& RLOfflineTripManager::tripsInfoDict() const { return index_->dict; }

std::shared_ptr<const nlohmann::json> RLOfflineTripManager::tripsInfoSnapshot() const {
    // A full copy, so later changes to the index do not show in it, unlike the reference that
    // tripsInfoDict() returns.
    return std::make_shared<const nlohmann::json>(index_->dict);
}

bool RLOfflineTripManager::saveInfoDict() {
    // Every save rewrites the complete index. If the write fails, the change remains in memory and
    // goes out with the next save that succeeds.
    auto status = core::writeAtomically(infoPath(), core::toCompactJson(index_->dict));
    core::logIfFailed(status, kTripStoreLog, "write the trip index");
    return status.ok();
}

// The pointer leads into the live index: it shows later changes to the entry and must not be kept
// past deleteTripFromDisk(). With creation off, an unknown trip gives null.
const nlohmann::json* RLOfflineTripManager::mutableDictOfTrip(const OstraTrip& trip, bool createIfNotExist) {
    auto key = tripKey(trip.travelId);
    if (!key) return nullptr;
    auto found = index_->dict.find(*key);
    if (found != index_->dict.end()) return &*found;
    return createIfNotExist ? setupTripBaseInfo(trip) : nullptr;
}

// Creates an entry only if there is none. An existing one is returned as it is, even when the
// trip's name or dates have changed; updateTripBaseInfo() is the call that refreshes them.
const nlohmann::json* RLOfflineTripManager::setupTripBaseInfo(const OstraTrip& trip) {
    auto key = tripKey(trip.travelId);
    if (!key) return nullptr;
    auto found = index_->dict.find(*key);
    if (found != index_->dict.end()) return &*found;
    return updateTripBaseInfo(trip);
}

const nlohmann::json* RLOfflineTripManager::updateTripBaseInfo(const OstraTrip& trip) {
    auto key = tripKey(trip.travelId);
    if (!key) return nullptr;
    // operator[] adds a null value for a new key, which the next line turns into an object. In an
    // existing entry only the fields below are replaced, so the download status, dates and server
    // stamps survive a refresh.
    auto& entry = index_->dict[*key];
    if (!entry.is_object()) entry = nlohmann::json::object();
    entry["travelId"] = trip.travelId;
    if (trip.name()) {
        entry["name"] = *trip.name();
    } else {
        // Erased rather than skipped, since the entry may still hold the name from an earlier
        // save. The cover and time zone are treated the same way.
        entry.erase("name");
    }
    if (trip.coverUrl) {
        entry["coverUrl"] = trip.coverUrl->absoluteString();
    } else {
        entry.erase("coverUrl");
    }
    entry["startDate"] = secondsOf(trip.storedStartDate());
    // The offline list's row shows the start in the trip's zone, as its page does.
    if (auto zone = trip.ownDatesTimeZone())
        entry["startTimeZone"] = zone->name();
    else
        entry.erase("startTimeZone");
    entry["last_modified"] = secondsOf(trip.lastUpdated);
    entry["trivial_last_modified"] = secondsOf(trip.trivialLastUpdated);
    // The cast is needed because duration() cannot be called through a const reference.
    entry["duration"] = const_cast<OstraTrip&>(trip).duration();
    entry["waypointsCount"] = trip.waypointsCount;
    entry["recommenCount"] = trip.recommenCount();
    entry["mileage"] = trip.mileage;
    saveInfoDict();
    // The entry is returned whether or not the save worked, so a non-null result means only that
    // the trip has an id and is in the index.
    return &index_->dict[*key];
}

bool RLOfflineTripManager::isOfflineOfTrip(const OstraTrip& trip) const {
    auto key = tripKey(trip.travelId);
    // Tells only that an entry exists. Setting any value creates one, so a trip with an unfinished
    // download counts too; downloadStatusOfTrip() gives the state.
    return key && index_->dict.contains(*key);
}

bool RLOfflineTripManager::setEntryValue(const OstraTrip& trip, const char* key, const nlohmann::json& value) {
    // Makes sure the entry exists, and gives null for id 0, so the key can be dereferenced below
    // without another test. For a new trip the index is written twice, once with the base fields
    // and once with the value.
    if (!setupTripBaseInfo(trip)) return false;
    index_->dict[*tripKey(trip.travelId)][key] = value;
    return saveInfoDict();
}

// Never creates an entry. An unknown trip gives null, and the getters below pass whatever they get
// to the converting helpers.
const nlohmann::json* RLOfflineTripManager::entryValue(const OstraTrip& trip, const char* key) const {
    auto tripText = tripKey(trip.travelId);
    if (!tripText) return nullptr;
    auto found = index_->dict.find(*tripText);
    return found == index_->dict.end() ? nullptr : core::field(*found, key);
}

bool RLOfflineTripManager::setDownloadDate(core::Date date, const OstraTrip& trip) {
    return setEntryValue(trip, "DownloadDate", date.timeIntervalSince1970());
}
bool RLOfflineTripManager::setDownloadStatus(int status, const OstraTrip& trip) {
    return setEntryValue(trip, kTripStatusKey, status);
}
bool RLOfflineTripManager::setCurrentDownloadEntryType(int stage, const OstraTrip& trip) {
    return setEntryValue(trip, "DownloadEntryType", stage);
}
bool RLOfflineTripManager::setCurrentDownloadImageSerialNumber(int64_t index, const OstraTrip& trip) {
    return setEntryValue(trip, "DownloadEntrySerialNumber", index);
}
void RLOfflineTripManager::setLastCheckDate(core::Date date, const OstraTrip& trip) {
    setEntryValue(trip, kTripCheckDateKey, date.timeIntervalSince1970());
}

void RLOfflineTripManager::setLocalUpdateInfo(const nlohmann::json& info, const OstraTrip& trip) {
    if (!info.is_object() || !setupTripBaseInfo(trip)) return;
    auto& entry = index_->dict[*tripKey(trip.travelId)];
    // A stamp that the info lacks keeps its old value, in contrast to setServerUpdateInfo(), which
    // erases it.
    for (const char* key : {"last_modified", "trivial_last_modified"}) {
        auto value = core::field(info, key);
        if (value && !core::isMissing(value)) entry[key] = *value;
    }
    saveInfoDict();
}

void RLOfflineTripManager::setServerUpdateInfo(const nlohmann::json& info, const OstraTrip& trip) {
    if (!info.is_object() || !setupTripBaseInfo(trip)) return;
    auto& entry = index_->dict[*tripKey(trip.travelId)];
    for (const char* key : {"last_modified", "trivial_last_modified"}) {
        auto value = core::field(info, key);
        // The server's stamps sit beside the local ones under a prefix: "last_modified" is stored
        // as "server_last_modified", the key hasUpdateOfTrip() reads.
        std::string serverKey = std::string("server_") + key;
        if (value && !core::isMissing(value)) {
            entry[serverKey] = *value;
        } else {
            // The stored stamps mirror the latest answer, so one left over from an earlier answer
            // cannot go on signalling an update.
            entry.erase(serverKey);
        }
    }
    saveInfoDict();
}

core::Date RLOfflineTripManager::downloadDateOfTrip(const OstraTrip& trip) const {
    return core::Date(core::toDouble(entryValue(trip, "DownloadDate")));
}
int RLOfflineTripManager::downloadStatusOfTrip(const OstraTrip& trip) const {
    auto status = core::toInt(entryValue(trip, kTripStatusKey));
    // The number comes from a file, so anything outside 0 to 4 is read as 0; a stored 7 gives 0.
    // This keeps the slot's cast to RLTripDownloadStatus within that range.
    return status >= 0 && status <= 4 ? int(status) : 0;
}
int RLOfflineTripManager::currentDownloadEntryTypeOfTrip(const OstraTrip& trip) const {
    return int(core::toInt(entryValue(trip, "DownloadEntryType")));
}
int64_t RLOfflineTripManager::currentDownloadImageSerialNumberOfTrip(const OstraTrip& trip) const {
    return core::toInt(entryValue(trip, "DownloadEntrySerialNumber"));
}
std::optional<core::Date> RLOfflineTripManager::lastCheckDateOfTrip(const OstraTrip& trip) const {
    double seconds = core::toDouble(entryValue(trip, kTripCheckDateKey));
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // values. No result means that no check has been recorded.
    if (!(seconds > 0)) return std::nullopt;
    return core::Date(seconds);
}

bool RLOfflineTripManager::hasUpdateOfTrip(const OstraTrip& trip) const {
    double server = core::toDouble(entryValue(trip, "server_last_modified"));
    // The local side is the stamp of the trip passed in, not the one in the index. A trip without
    // a stamp counts as 0, so a server stamp of 5000 gives a difference of 5000.
    return server - secondsOf(trip.lastUpdated) > kStampSlack;
}

// Here both stamps come from the index: setServerUpdateInfo() moves one and setLocalUpdateInfo()
// or updateTripBaseInfo() the other. The trip serves only to find the entry.
bool RLOfflineTripManager::hasTrivialUpdateOfTrip(const OstraTrip& trip) const {
    double server = core::toDouble(entryValue(trip, "server_trivial_last_modified"));
    double local = core::toDouble(entryValue(trip, "trivial_last_modified"));
    return server - local > kStampSlack;
}

// ---- Files ------------------------------------------------------------------------

core::Status RLOfflineTripManager::saveModelDictOfTrip(const OstraTrip& trip) {
    if (!trip.dictionayValue) return core::Error(kTripStoreLog, 2, "the trip has no model to store");
    // The entry is refreshed and saved before the model file is written. If that write then fails,
    // the error is returned but the entry keeps its new fields.
    if (!updateTripBaseInfo(trip)) return core::Error(kTripStoreLog, 1, "the trip has no folder");
    return writeTripFile(filePath(trip, "data"), core::toCompactJson(*trip.dictionayValue));
}
core::Status RLOfflineTripManager::saveTrackPointsOfTrip(const OstraTrip& trip) {
    if (!trip.pointsJsonString) return core::Error(kTripStoreLog, 2, "the trip has no track rows to store");
    // The text is stored as received, without parsing, and the index is not touched. Invalid JSON
    // would show only on reading, as a null from trackPointsOfTrip().
    return writeTripFile(filePath(trip, "data_points"), *trip.pointsJsonString);
}
core::Status RLOfflineTripManager::saveJourneyOfTrip(const OstraTrip& trip) {
    if (!trip.journeyJsonString) return core::Error(kTripStoreLog, 2, "the trip has no itinerary to store");
    return writeTripFile(filePath(trip, "data_journey"), *trip.journeyJsonString);
}
bool RLOfflineTripManager::hasModelFileOfTrip(const OstraTrip& trip) const {
    // Passing false keeps a mere question from creating an empty folder; the three readers below
    // do the same.
    auto folder = bundlePathOfTrip(trip, false);
    return folder && core::fileExists(*folder / "data");
}
nlohmann::json RLOfflineTripManager::modelDictOfTrip(const OstraTrip& trip) const {
    auto folder = bundlePathOfTrip(trip, false);
    return readTripJsonFile(folder ? std::optional<Path>(*folder / "data") : std::nullopt);
}
nlohmann::json RLOfflineTripManager::trackPointsOfTrip(const OstraTrip& trip) const {
    auto folder = bundlePathOfTrip(trip, false);
    return readTripJsonFile(folder ? std::optional<Path>(*folder / "data_points") : std::nullopt);
}
nlohmann::json RLOfflineTripManager::journeyOfTrip(const OstraTrip& trip) const {
    auto folder = bundlePathOfTrip(trip, false);
    return readTripJsonFile(folder ? std::optional<Path>(*folder / "data_journey") : std::nullopt);
}

// ---- Downloads --------------------------------------------------------------------

std::shared_ptr<RLTripDownloader> RLOfflineTripManager::downloaderOfTrip(const OstraTrip& trip) const {
    // A plain lookup. Stopping a download or removing a view goes through here, so neither creates
    // a downloader for a trip that has none.
    auto found = tripDownloaderDict_.find(trip.travelId);
    return found == tripDownloaderDict_.end() ? nullptr : found->second;
}

std::shared_ptr<RLTripDownloader> RLOfflineTripManager::takeDownloader(TripRef trip) {
    // Refused before the map is touched, because operator[] below would otherwise add a slot for
    // id 0.
    if (!trip || !tripKey(trip->travelId)) return nullptr;
    // The reference points at the map's slot, so assigning to it stores the new downloader. Later
    // calls for the same id get the same object, which keeps a trip's progress views and its
    // download together.
    auto& downloader = tripDownloaderDict_[trip->travelId];
    if (!downloader) downloader = RLTripDownloader::create();
    // Done on every call, since screens may hold different objects for one trip; the downloader
    // works with the one passed last.
    downloader->setTrip(trip);
    return downloader;
}

void RLOfflineTripManager::startDownloadTrip(TripRef trip) {
    if (auto downloader = takeDownloader(trip)) downloader->startDownload();
}

void RLOfflineTripManager::stopDownloadTrip(TripRef trip) {
    if (!trip) return;
    if (auto downloader = downloaderOfTrip(*trip)) downloader->stopDownload();
}

void RLOfflineTripManager::addProgressView(const std::shared_ptr<RLOfflineProgressView>& view, TripRef trip) {
    if (auto downloader = takeDownloader(trip)) downloader->addProgressView(view);
}

void RLOfflineTripManager::removeProgressView(const std::shared_ptr<RLOfflineProgressView>& view, TripRef trip) {
    if (!trip) return;
    if (auto downloader = downloaderOfTrip(*trip)) downloader->removeProgressView(view);
}

void RLOfflineTripManager::checkUpdateOfTrip(TripRef trip) {
    if (!trip || !tripKey(trip->travelId)) return;
    if (auto last = lastCheckDateOfTrip(*trip)) {
        double since = core::Date::now().timeIntervalSince1970() - last->timeIntervalSince1970();
        // The absolute value matters when the clock has been set back. A last check that then lies
        // further ahead than the interval no longer blocks the next one, whereas a signed
        // difference would stay below the limit until the clock caught up. The check date is not
        // stored in this method.
        if (std::fabs(since) < kCheckInterval) return;
    }
    if (auto downloader = takeDownloader(trip)) downloader->checkUpdate();
}

// ---- Deletion and launch --------------------------------------------------------------

void RLOfflineTripManager::deleteTripFromDisk(TripRef trip) {
    if (!trip) return;
    auto key = tripKey(trip->travelId);
    if (!key) return;
    // A running download would write the entry back with its next step.
    if (auto downloader = downloaderOfTrip(*trip); downloader && downloader->downloading()) {
        downloader->stopDownload();
    }
    auto total = RLDownloadAggregator::sharedDownloadAggregator();
    // The status bar is redrawn only if this trip had a share in the total progress.
    if (total->trips().contains(*key)) {
        total->removeProgressAndTotalCountOfTrip(*trip);
        total->updateAcculativeProgressOnStatusBar();
    }
    // The entry goes before the files. If the process ends in between, a folder without an entry
    // is left, not an entry that promises files already deleted.
    index_->dict.erase(*key);
    saveInfoDict();
    auto folder = base_ / *key;
    // The text must equal the one registered for the folder, so both are built from base_ and the
    // key. The cache lets go of the path before the folder disappears.
    XJImageCache::sharedImageCache()->removeReadOnlyCachePath(folder.string());
    core::logIfFailed(core::removeItem(folder), kTripStoreLog, "delete a trip folder");
}

void RLOfflineTripManager::registerCustomImageChachePaths() {
    auto cache = XJImageCache::sharedImageCache();
    // Goes by the index alone, so a trip is registered whatever its download status and whether or
    // not its folder exists.
    for (const auto& [key, entry] : index_->dict.items()) cache->addReadOnlyCachePath((base_ / key).string());
}

// ---- The trip screens' slot ------------------------------------------------------------

void RLOfflineTripManager::installTripSlot() {
    auto& slot = RLOfflineTripSlot::shared();
    using TripRef = RLOfflineTripSlot::TripRef;
    using ViewRef = RLOfflineTripSlot::ViewRef;
    // The slot's functions fetch the shared object anew on each call instead of holding a pointer,
    // so installing the slot creates neither the manager nor the aggregator.
    auto store = [] { return sharedOfflineTripManager(); };
    auto total = [] { return RLDownloadAggregator::sharedDownloadAggregator(); };
    slot.installed = true;
    slot.downloadStatusOfTrip = [store](TripRef trip) {
        // A null trip reads as not downloaded. The null tests in these functions guard the
        // dereference; those without one pass the trip to methods that test it themselves.
        return trip ? RLTripDownloadStatus(store()->downloadStatusOfTrip(*trip)) : RLTripDownloadStatus::None;
    };
    slot.setDownloadStatus = [store](RLTripDownloadStatus status, TripRef trip) {
        if (trip) store()->setDownloadStatus(int(status), *trip);
    };
    slot.addProgressView = [store](ViewRef view, TripRef trip) { store()->addProgressView(view, trip); };
    slot.removeProgressView = [store](ViewRef view, TripRef trip) { store()->removeProgressView(view, trip); };
    slot.checkUpdateOfTrip = [store](TripRef trip) { store()->checkUpdateOfTrip(trip); };
    slot.isOfflineOfTrip = [store](TripRef trip) { return trip && store()->isOfflineOfTrip(*trip); };
    slot.saveModelDictOfTrip = [store](TripRef trip) {
        // A write that failed is logged by the store; the stored copy stays as it was.
        if (trip) store()->saveModelDictOfTrip(*trip).ignore();
    };
    slot.startDownloadTrip = [store](TripRef trip) { store()->startDownloadTrip(trip); };
    slot.stopDownloadTrip = [store](TripRef trip) { store()->stopDownloadTrip(trip); };
    slot.setDownloadDate = [store](core::Date date, TripRef trip) {
        if (trip) store()->setDownloadDate(date, *trip);
    };
    slot.setCurrentDownloadEntryType = [store](int stage, TripRef trip) {
        if (trip) store()->setCurrentDownloadEntryType(stage, *trip);
    };
    // The trip is ignored: the flag is set on the aggregator as a whole.
    slot.setLastOfflineDownloadEntity = [total](TripRef) { total()->setLastOfflineDownloadEntity(true); };
    slot.addProgressCount = [total](int progress, int count, TripRef trip) {
        if (trip) total()->addProgressCount(progress, count, *trip);
    };
    slot.removeProgressAndTotalCountOfTrip = [total](TripRef trip) {
        if (trip) total()->removeProgressAndTotalCountOfTrip(*trip);
    };
    slot.updateAcculativeProgressOnStatusBar = [total] { total()->updateAcculativeProgressOnStatusBar(); };
}
