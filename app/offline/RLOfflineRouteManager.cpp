/*
 * Keeps the stored route maps as an index held in memory and mirrored to disk, plus a folder of
 * part files per route, and hands network work to one downloader per route. Paths, index entries
 * and downloaders are all looked up by the text routeKey makes from the route's id, so a route
 * without a key stops there. Field setters go through setEntryValue, which makes a missing entry,
 * changes it and normally saves the index; getters go through entryValue and create nothing.
 * Update checks run in a cycle: the server's stamps are stored beside the local ones, compared
 * with those in the route object, and copied over the local ones part by part.
 */
#include "app/offline/RLOfflineRouteManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/RLModelValues.h"
#include "app/offline/RLRouteDownloader.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Url.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/Request.h"

namespace {

constexpr const char* kRouteStoreLog = "offline.routes";
constexpr const char* kMigrateRoutesKey = "migrate_offline_routes.1";
constexpr double kRouteCheckInterval = 300;
constexpr double kRouteStampSlack = 0.1;
// Stamps are decimal seconds: 1000.1 - 1000 is a hair above 0.1 in doubles,
// and a tenth of a second later must still count as the same version.
constexpr double kRouteStampRounding = 1e-6;

constexpr const char* kStatusKey = "DownloadStatus";
constexpr const char* kCheckDateKey = "CheckDate";
// The order is shared with kStampFields, and the setLocal...SameAsServer and ...HasUpdateOfRoute
// methods pick their part by position (0 basic info, 1 summary, 2 map file, 3 points). A
// reordering has to be made in all of these places.
constexpr const char* kStampKeys[] = {"last_modified_basic_info", "last_modified_summary", "last_modified_map_file",
                                      "last_modified_points"};
constexpr const char* kSizeKeys[] = {"size", "size_basic_info", "size_summary", "size_map_file", "size_points"};

// Runs parallel to kSizeKeys: the loops pair key i with field i, so both arrays must keep the same
// order and length.
int64_t OstraPlaceRoute::*const kSizeFields[] = {&OstraPlaceRoute::size, &OstraPlaceRoute::size_basic_info,
                                                 &OstraPlaceRoute::size_summary, &OstraPlaceRoute::size_map_file,
                                                 &OstraPlaceRoute::size_points};
double OstraPlaceRoute::*const kStampFields[] = {
    &OstraPlaceRoute::last_modified_basic_info, &OstraPlaceRoute::last_modified_summary,
    &OstraPlaceRoute::last_modified_map_file, &OstraPlaceRoute::last_modified_points};

// The server's stamp lives in the same entry as the local one under a prefixed key:
// "last_modified_points" is the local stamp, "server_last_modified_points" the server's.
std::string serverKey(const char* localKey) { return std::string("server_") + localKey; }

// A missing file and one that does not parse both give JSON null, so callers test the type of the
// result instead of handling an error.
nlohmann::json readJsonFile(const std::filesystem::path& path) {
    auto text = core::readText(path);
    if (!text) return nullptr;
    auto parsed = core::parseJson(*text);
    return parsed ? parsed.value() : nlohmann::json(nullptr);
}

// A route without a key arrives here as an empty path and gives an error, so a save that wrote
// nothing is not taken for a success.
core::Status writeJsonFile(const std::optional<std::filesystem::path>& path, const nlohmann::json& value) {
    if (!path) return core::Error(kRouteStoreLog, 1, "the route has no folder");
    auto written = core::writeAtomically(*path, core::toCompactJson(value));
    core::logIfFailed(written, kRouteStoreLog, "write part file");
    return written;
}

// What killed writes and downloads leave in a folder of the store: the
// temporary files of atomic writes, and a downloaded map that was not
// checked yet ("<id>.mbtiles.new"; a partial ".mbtiles.tmp" is resumed).
void sweepRouteFolder(const std::filesystem::path& folder) {
    core::removeLeftoverTemporaryFiles(folder);
    for (const auto& name : core::listDirectory(folder))
        if (name.ends_with(".mbtiles.new"))
            core::logIfFailed(core::removeItem(folder / name), kRouteStoreLog, "remove an unchecked map file");
}

// A file name with no folder part and nothing that climbs out of one.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The last path component of a URL's path, percent escapes kept as they are.
std::string lastPathComponentOfUrl(const std::string& url) {
    // Works in steps on a path such as "/maps/a%20b.mbtiles/?v=2": the query is cut first, then
    // the trailing slash, and what follows the last slash is "a%20b.mbtiles". Without a '?' or '#'
    // the end is npos and substr keeps the whole text.
    auto end = url.find_first_of("?#");
    std::string path = url.substr(0, end);
    auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        auto slash = path.find('/', scheme + 3);
        // Scheme and host are dropped before the last slash is looked for, otherwise a URL with
        // only a host would give the host as a file name. Such a URL gives an empty string, which
        // isPlainFileName refuses.
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the old name is checked, because it comes from a stored URL; the new one is built from the
// route's key.
void renamePart(const std::filesystem::path& folder, const std::string& oldName, const std::string& newName) {
    if (!isPlainFileName(oldName)) return;
    auto from = folder / oldName;
    auto to = folder / newName;
    // A file already under the new name wins and the old copy is dropped. The from != to test
    // covers a route whose URL already ends in the id-based name: there both paths are the same
    // file, and removing it would lose the only copy.
    if (core::fileExists(to)) {
        // Errors are ignored: a migration never stops a launch.
        if (from != to && core::fileExists(from)) core::removeItem(from).ignore();
    } else if (core::fileExists(from)) {
        core::moveItem(from, to).ignore();
    }
}

}  // namespace

// The header only forward-declares the JSON type, so the object itself sits behind a pointer to
// this struct.
struct RLOfflineRouteManager::Index {
    nlohmann::json dict = nlohmann::json::object();
};

// The tests run in stage order and the first match wins: mask 12 (map file and points) starts at
// MapFile, and the later stages follow from there. A mask with none of the four bits, such as 0,
// starts at the beginning.
RLRouteStage routeStartStageForMask(unsigned mask) {
    if (mask & RLRouteParts::kBasicInfo) return RLRouteStage::BasicInfo;
    if (mask & RLRouteParts::kSummary) return RLRouteStage::Summary;
    if (mask & RLRouteParts::kMapFile) return RLRouteStage::MapFile;
    if (mask & RLRouteParts::kPoints) return RLRouteStage::Points;
    return RLRouteStage::BasicInfo;
}

RLOfflineRouteManager::RLOfflineRouteManager()
    : base_(core::AppHome::documents() / "Offline" / "Routes"), index_(std::make_unique<Index>()) {
    core::logIfFailed(core::createDirectories(base_), kRouteStoreLog, "create the store folder");
    core::removeLeftoverTemporaryFiles(base_);
    // The sweep runs while the store is being made, before this instance can have a downloader, so
    // the temporary files it removes do not belong to a download started through it.
    for (const auto& name : core::listDirectory(base_))
        if (core::isDirectory(base_ / name)) sweepRouteFolder(base_ / name);
    auto loaded = readJsonFile(infoPath());
    if (loaded.is_object()) index_->dict = std::move(loaded);
    for (auto& [key, entry] : index_->dict.items()) {
        // An entry that is not an object is emptied, not erased: the key stays in the index, and
        // code that sets fields by name can rely on an object.
        if (!entry.is_object()) {
            entry = nlohmann::json::object();
            continue;
        }
        auto status = core::intValue(entry, kStatusKey);
        if (status == int(RLRouteStatus::Downloading)) entry[kStatusKey] = int(RLRouteStatus::Stopped);
        // No download outlives the process: an update left running is stopped.
        if (status == int(RLRouteStatus::Updating)) entry[kStatusKey] = int(RLRouteStatus::UpdateReady);
    }
}

// Defined here, where Index is complete, because the unique_ptr needs the full type to delete it.
RLOfflineRouteManager::~RLOfflineRouteManager() = default;

std::shared_ptr<RLOfflineRouteManager> RLOfflineRouteManager::sharedOfflineRouteManager() {
    static core::SharedInstance<RLOfflineRouteManager> instance;
    return instance.get([] { return std::make_shared<RLOfflineRouteManager>(); });
}

// The text is parsed and printed again, so different spellings of one number share one key and
// folder: "007" gives "7". The largest 64-bit value has 20 digits, hence the length limit.
std::optional<std::string> RLOfflineRouteManager::routeKey(const OstraPlaceRoute& route) {
    auto id = route.mapId();
    if (!id || id->empty() || id->size() > 20) return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(id->data(), id->data() + id->size(), value);
    // from_chars takes no sign or leading space and reports a number that does not fit. The end
    // test refuses trailing text, so "12a" has no key even though 12 was read.
    if (error != std::errc() || end != id->data() + id->size()) return std::nullopt;
    return std::to_string(value);
}

// ---- Paths -------------------------------------------------------------------

RLOfflineRouteManager::Path RLOfflineRouteManager::basePathCreateIfNotExist(bool create) const {
    if (create && !core::isDirectory(base_))
        core::logIfFailed(core::createDirectories(base_), kRouteStoreLog, "create the store folder");
    return base_;
}

// The store folder is made again here if it has disappeared, so an index write does not fail
// merely for want of its folder.
RLOfflineRouteManager::Path RLOfflineRouteManager::infoPath() const {
    return basePathCreateIfNotExist(true) / "Info.plist";
}

std::optional<RLOfflineRouteManager::Path> RLOfflineRouteManager::bundlePathOfRoute(
    const OstraPlaceRoute& route) const {
    auto key = routeKey(route);
    if (!key) return std::nullopt;
    auto folder = base_ / *key;
    // Asking for a path is enough to create the folder, for reads as well as writes. If that fails
    // the path is still returned, and the error shows up when the file is used.
    if (!core::isDirectory(folder))
        core::logIfFailed(core::createDirectories(folder), kRouteStoreLog, "create a route folder");
    return folder;
}

std::optional<RLOfflineRouteManager::Path> RLOfflineRouteManager::partPath(const OstraPlaceRoute& route,
                                                                           const char* suffix) const {
    auto folder = bundlePathOfRoute(route);
    if (!folder) return std::nullopt;
    // The key can be dereferenced without a test, since a folder was only returned for a route
    // that has one.
    return *folder / (*routeKey(route) + suffix);
}

std::optional<RLOfflineRouteManager::Path> RLOfflineRouteManager::modelPathOfRoute(const OstraPlaceRoute& r) const {
    return partPath(r, ".model");
}
std::optional<RLOfflineRouteManager::Path> RLOfflineRouteManager::summaryPathOfRoute(const OstraPlaceRoute& r) const {
    return partPath(r, ".summary");
}
std::optional<RLOfflineRouteManager::Path> RLOfflineRouteManager::poiPathOfRoute(const OstraPlaceRoute& r) const {
    return partPath(r, ".poi");
}
std::optional<RLOfflineRouteManager::Path> RLOfflineRouteManager::tempMapPathOfRoute(const OstraPlaceRoute& r) const {
    return partPath(r, ".mbtiles.tmp");
}
std::optional<RLOfflineRouteManager::Path> RLOfflineRouteManager::destMapPathOfRoute(const OstraPlaceRoute& r) const {
    return partPath(r, ".mbtiles");
}

// ---- Stored parts -------------------------------------------------------------

nlohmann::json RLOfflineRouteManager::modelDictOfRoute(const OstraPlaceRoute& route) const {
    auto path = modelPathOfRoute(route);
    return path ? readJsonFile(*path) : nlohmann::json(nullptr);
}

nlohmann::json RLOfflineRouteManager::summaryArrayOfRoute(const OstraPlaceRoute& route) const {
    auto path = summaryPathOfRoute(route);
    return path ? readJsonFile(*path) : nlohmann::json(nullptr);
}

nlohmann::json RLOfflineRouteManager::poiDictOfRoute(const OstraPlaceRoute& route) const {
    auto path = poiPathOfRoute(route);
    return path ? readJsonFile(*path) : nlohmann::json(nullptr);
}

core::Status RLOfflineRouteManager::saveBasicInfoDictOfRoute(const OstraPlaceRoute& route) {
    // False keeps the local stamps as they are: the new data is not on disk yet, and the part must
    // go on counting as outdated until setLocalBasicInfoUpdateDateSameAsServer is called. The
    // index is saved here before the part file is written.
    updateRouteBaseInfo(route, false);
    return writeJsonFile(modelPathOfRoute(route), route.modelDict);
}

core::Status RLOfflineRouteManager::saveSummaryArrayOfRoute(const OstraPlaceRoute& route) {
    return writeJsonFile(summaryPathOfRoute(route), route.summaryArray);
}

core::Status RLOfflineRouteManager::savePOIDictOfRoute(const OstraPlaceRoute& route) {
    return writeJsonFile(poiPathOfRoute(route), route.poiDict);
}

void RLOfflineRouteManager::deleteRouteFromDisk(const OstraPlaceRoute& route) {
    auto key = routeKey(route);
    if (!key) return;
    // The entry goes first and the folder last. If the process dies in between, a folder without
    // an entry is left, not an entry that lists a route whose files are gone.
    index_->dict.erase(*key);
    saveRoutesInfoDict();
    // The path is put together directly, because bundlePathOfRoute would create the folder that is
    // about to be deleted.
    auto folder = base_ / *key;
    XJImageCache::sharedImageCache()->removeReadOnlyCachePath(folder.string());
    core::logIfFailed(core::removeItem(folder), kRouteStoreLog, "delete a route folder");
}

void RLOfflineRouteManager::deleteTempMapFromDisk(const OstraPlaceRoute& route) {
    auto path = tempMapPathOfRoute(route);
    if (path) core::logIfFailed(http::removePartialDownload(*path), kRouteStoreLog, "delete a partial map");
}

// ---- Index --------------------------------------------------------------------

std::vector<std::shared_ptr<OstraPlaceRoute>> RLOfflineRouteManager::allOfflineRoutes() const {
    std::vector<std::pair<double, std::shared_ptr<OstraPlaceRoute>>> dated;
    for (const auto& [key, entry] : index_->dict.items()) {
        // An entry that does not turn into an OstraPlaceRoute is left out of the list but stays in
        // the index.
        auto route = std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(entry));
        if (route) dated.emplace_back(core::doubleValue(entry, "DownloadDate"), std::move(route));
    }
    // The comparison is reversed to put the latest first: dates 100, 300, 200 come out as 300,
    // 200, 100. Being stable, the sort leaves routes with equal dates in index order, so the list
    // does not shuffle between calls.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::shared_ptr<OstraPlaceRoute>> routes;
    routes.reserve(dated.size());
    for (auto& [date, route] : dated) routes.push_back(std::move(route));
    return routes;
}

size_t RLOfflineRouteManager::allOfflineRoutesCount() const { return index_->dict.size(); }

const nlohmann::json& RLOfflineRouteManager::routesInfoDict() const { return index_->dict; }

bool RLOfflineRouteManager::saveRoutesInfoDict() {
    auto status = core::writeAtomically(infoPath(), core::toCompactJson(index_->dict));
    core::logIfFailed(status, kRouteStoreLog, "write the route index");
    return status.ok();
}

const nlohmann::json* RLOfflineRouteManager::mutableDictOfRoute(const OstraPlaceRoute& route) const {
    auto key = routeKey(route);
    if (!key) return nullptr;
    auto found = index_->dict.find(*key);
    return found == index_->dict.end() ? nullptr : &*found;
}

// An existing entry is returned untouched; its fields are not refreshed from the route. Only a new
// entry takes its local stamps from the route here.
const nlohmann::json* RLOfflineRouteManager::setupRouteBaseInfo(const OstraPlaceRoute& route) {
    if (auto entry = mutableDictOfRoute(route)) return entry;
    return updateRouteBaseInfo(route, true);
}

const nlohmann::json* RLOfflineRouteManager::updateRouteBaseInfo(const OstraPlaceRoute& route,
                                                                 bool withLastModifyDate) {
    auto key = routeKey(route);
    if (!key) return nullptr;
    // The subscript adds a null value for a new key, which the next line turns into an object. In
    // an existing entry only the fields set below change, so download status, progress and server
    // stamps survive.
    auto& entry = index_->dict[*key];
    if (!entry.is_object()) entry = nlohmann::json::object();
    entry["type"] = 800;
    entry["id"] = std::stoull(*key);  // the key is plain decimal text
    entry["map_url"] = route.map_url;
    if (route.coverUrl) {
        entry["cover"] = route.coverUrl->absoluteString();
    } else {
        // Erased so that a route which no longer has a cover does not keep the address of the old
        // one.
        entry.erase("cover");
    }
    entry["name"] = route.name;
    entry["subtitle"] = route.subtitle;
    entry["downloads_count"] = route.downloads_count;
    entry["covered_places"] = route.covered_places;
    for (size_t i = 0; i < std::size(kSizeKeys); ++i) entry[kSizeKeys[i]] = route.*kSizeFields[i];
    if (withLastModifyDate) {
        for (size_t i = 0; i < std::size(kStampKeys); ++i) entry[kStampKeys[i]] = route.*kStampFields[i];
    }
    saveRoutesInfoDict();
    return mutableDictOfRoute(route);
}

bool RLOfflineRouteManager::setEntryValue(const OstraPlaceRoute& route, const char* key, const nlohmann::json& value,
                                          bool save) {
    // This fails only for a route without a key, so afterwards both the key and the entry exist. A
    // missing entry is saved to disk by this call even when save is false; then only the value
    // itself stays in memory.
    if (!setupRouteBaseInfo(route)) return false;
    index_->dict[*routeKey(route)][key] = value;
    return save ? saveRoutesInfoDict() : true;
}

// The pointer leads into the live index, so read it before the entry is changed or deleted. It is
// null when the route has no key, no entry or no such field, and the getters turn that into 0.
const nlohmann::json* RLOfflineRouteManager::entryValue(const OstraPlaceRoute& route, const char* key) const {
    auto entry = mutableDictOfRoute(route);
    return entry ? core::field(*entry, key) : nullptr;
}

// ---- Entry fields ---------------------------------------------------------------

bool RLOfflineRouteManager::setUpdateMask(unsigned mask, const OstraPlaceRoute& route) {
    return setEntryValue(route, "UpdateMask", mask);
}
unsigned RLOfflineRouteManager::updateMaskOfRoute(const OstraPlaceRoute& route) const {
    return unsigned(core::toInt(entryValue(route, "UpdateMask")));
}
bool RLOfflineRouteManager::setDownloadDate(core::Date date, const OstraPlaceRoute& route) {
    return setEntryValue(route, "DownloadDate", date.timeIntervalSince1970());
}
core::Date RLOfflineRouteManager::downloadDateOfReoute(const OstraPlaceRoute& route) const {
    return core::Date(core::toDouble(entryValue(route, "DownloadDate")));
}
bool RLOfflineRouteManager::setDownloadStatus(RLRouteStatus status, const OstraPlaceRoute& route) {
    return setEntryValue(route, kStatusKey, int(status));
}
// A stored number outside the enum, such as 9, reads as None instead of being cast to a status
// that does not exist. The upper limit has to follow RLRouteStatus when a value is added.
RLRouteStatus RLOfflineRouteManager::downloadStatusOfRoute(const OstraPlaceRoute& route) const {
    auto value = core::toInt(entryValue(route, kStatusKey));
    return value >= 0 && value <= 6 ? RLRouteStatus(value) : RLRouteStatus::None;
}
// JSON has no form for NaN or infinity, which a division by a zero total size would give, so such
// a progress is stored as 0.
void RLOfflineRouteManager::setDownloadProgress(float progress, const OstraPlaceRoute& route) {
    (void)setEntryValue(route, "DownloadTotalProgress", std::isfinite(progress) ? progress : 0.0f, false);
}
float RLOfflineRouteManager::downloadProgressOfRoute(const OstraPlaceRoute& route) const {
    return float(core::toDouble(entryValue(route, "DownloadTotalProgress")));
}
void RLOfflineRouteManager::setReceivedTotalSize(int64_t size, const OstraPlaceRoute& route) {
    (void)setEntryValue(route, "DownloadTotalBytesSoFar", size, false);
}
int64_t RLOfflineRouteManager::receivedTotalSizeOfRoute(const OstraPlaceRoute& route) const {
    return core::toInt(entryValue(route, "DownloadTotalBytesSoFar"));
}
bool RLOfflineRouteManager::setCurrentDownloadEntryType(int stage, const OstraPlaceRoute& route) {
    return setEntryValue(route, "DownloadEntryType", stage);
}
int RLOfflineRouteManager::currentDownloadEntryTypeOfRoute(const OstraPlaceRoute& route) const {
    return int(core::toInt(entryValue(route, "DownloadEntryType")));
}
bool RLOfflineRouteManager::setCurrentDownloadEntrySerialNumber(int64_t index, const OstraPlaceRoute& route) {
    return setEntryValue(route, "DownloadEntrySerialNumber", index);
}
int64_t RLOfflineRouteManager::currentDownloadEntrySerialNumber(const OstraPlaceRoute& route) const {
    return core::toInt(entryValue(route, "DownloadEntrySerialNumber"));
}

// ---- Downloads --------------------------------------------------------------------

std::shared_ptr<RLRouteDownloader> RLOfflineRouteManager::downloaderOfRoute(const OstraPlaceRoute& route) const {
    auto key = routeKey(route);
    if (!key) return nullptr;
    auto found = routeDownloaderDict_.find(*key);
    return found == routeDownloaderDict_.end() ? nullptr : found->second;
}

// Finds the route's downloader or makes it, so a progress view can be attached before a download
// starts and the later start uses the same downloader. Callers that only stop or detach use
// downloaderOfRoute, which makes none.
std::shared_ptr<RLRouteDownloader> RLOfflineRouteManager::takeDownloader(RouteRef route) {
    if (!route) return nullptr;
    auto key = routeKey(*route);
    if (!key) return nullptr;
    // A new key gets an empty pointer here, and the reference lets the lines below fill it in
    // place.
    auto& downloader = routeDownloaderDict_[*key];
    if (!downloader) {
        downloader = RLRouteDownloader::create();
        downloader->setRoute(route);
    }
    return downloader;
}

void RLOfflineRouteManager::startDownloadRoute(RouteRef route) {
    auto downloader = takeDownloader(route);
    if (!downloader) return;
    // A downloader that already exists may hold a route object from an earlier call, so the
    // current one is set again before the start.
    downloader->setRoute(route);
    downloader->startDownload();
}

void RLOfflineRouteManager::stopDownloadRoute(RouteRef route) {
    if (!route) return;
    if (auto downloader = downloaderOfRoute(*route)) downloader->stopDownload();
}

void RLOfflineRouteManager::addProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view, RouteRef route) {
    if (auto downloader = takeDownloader(route)) downloader->addProgressView(view);
}

void RLOfflineRouteManager::removeProgressView(const std::shared_ptr<RLRouteProgressReceiver>& view,
                                               RouteRef route) {
    if (!route) return;
    if (auto downloader = downloaderOfRoute(*route)) downloader->removeProgressView(view);
}

void RLOfflineRouteManager::checkUpdateOfRoute(RouteRef route) {
    if (!route) return;
    // A route never checked reads as time 0, which is far more than 300 s ago, so its first check
    // goes through. The difference is taken without its sign: if the clock was set back an hour,
    // since is about -3600 and the check still runs instead of waiting for the clock to catch up.
    double since = core::Date::now().timeIntervalSince1970() - lastCheckDateOfRoute(*route).timeIntervalSince1970();
    if (std::fabs(since) < kRouteCheckInterval) return;
    // The check date is not written here. The interval starts again only when setLastCheckDate is
    // called.
    if (auto downloader = takeDownloader(route)) downloader->checkUpdate();
}

// ---- Update bookkeeping ------------------------------------------------------------

void RLOfflineRouteManager::setLastCheckDate(core::Date date, const OstraPlaceRoute& route) {
    // An answer that arrives after the route was deleted must not bring its entry back, so this
    // does not go through setEntryValue, which would create one. setServerUpdateInfo has the same
    // test.
    if (!mutableDictOfRoute(route)) return;
    index_->dict[*routeKey(route)][kCheckDateKey] = date.timeIntervalSince1970();
    saveRoutesInfoDict();
}

core::Date RLOfflineRouteManager::lastCheckDateOfRoute(const OstraPlaceRoute& route) const {
    return core::Date(core::toDouble(entryValue(route, kCheckDateKey)));
}

void RLOfflineRouteManager::setServerUpdateInfo(const nlohmann::json& answer, OstraPlaceRoute& route) {
    if (!mutableDictOfRoute(route) || !answer.is_object()) return;
    auto& entry = index_->dict[*routeKey(route)];
    for (const char* key : kStampKeys) {
        auto value = core::field(answer, key);
        if (value && value->is_number()) {
            entry[serverKey(key)] = *value;
        } else {
            // A stamp missing from the answer also removes the one from an earlier answer;
            // partHasUpdate then reports no update for that part instead of comparing with an old
            // value.
            entry.erase(serverKey(key));
        }
    }
    for (size_t i = 0; i < std::size(kSizeKeys); ++i) {
        // A size the answer lacks, or one that cannot be read as a byte count, becomes 0 and
        // replaces the earlier size. The route gets the same numbers because updateRouteBaseInfo
        // later writes the sizes from the route back into the entry.
        const int64_t size = RLModelValues::byteCountIn(core::field(answer, kSizeKeys[i])).value_or(0);
        entry[kSizeKeys[i]] = size;
        route.*kSizeFields[i] = size;
    }
    saveRoutesInfoDict();
}

// Marks one part as up to date. With a local stamp of 1000 and a server stamp of 2000, the entry
// and the route object both become 2000, the difference falls to 0 and partHasUpdate turns false.
// Call it only after the part's data has been stored, or an update that never reached the disk
// would no longer be noticed.
void RLOfflineRouteManager::sameAsServer(OstraPlaceRoute& route, const char* localKey,
                                         double OstraPlaceRoute::*field) {
    if (!setupRouteBaseInfo(route)) return;
    auto& entry = index_->dict[*routeKey(route)];
    auto server = core::field(entry, serverKey(localKey));
    if (server && server->is_number()) {
        entry[localKey] = *server;
        route.*field = server->get<double>();
    } else {
        // Without a server stamp the copy goes the other way: the server key takes the local
        // stamp, so the two agree within the entry. The route object is not changed.
        entry[serverKey(localKey)] = core::doubleValue(entry, localKey);
    }
    saveRoutesInfoDict();
}

void RLOfflineRouteManager::setLocalBasicInfoUpdateDateSameAsServer(OstraPlaceRoute& route) {
    sameAsServer(route, kStampKeys[0], kStampFields[0]);
}
void RLOfflineRouteManager::setLocalSummaryUpdateDateSameAsServer(OstraPlaceRoute& route) {
    sameAsServer(route, kStampKeys[1], kStampFields[1]);
}
void RLOfflineRouteManager::setLocalMapUpdateDateSameAsServer(OstraPlaceRoute& route) {
    sameAsServer(route, kStampKeys[2], kStampFields[2]);
}
void RLOfflineRouteManager::setLocalPoiUpdateDateSameAsServer(OstraPlaceRoute& route) {
    sameAsServer(route, kStampKeys[3], kStampFields[3]);
}

bool RLOfflineRouteManager::partHasUpdate(const OstraPlaceRoute& route, const char* localKey,
                                          double OstraPlaceRoute::*field) const {
    // The temporary string from serverKey lives until the end of this statement, long enough for
    // the lookup.
    auto server = entryValue(route, serverKey(localKey).c_str());
    if (!server || !server->is_number()) return false;
    // The local side is the stamp in the route object passed in, not the one in the index, so an
    // object with old stamps can report an update already stored. A server stamp of 1000.2 against
    // 1000 is an update (0.2 is above 0.100001); an older server stamp gives a negative difference
    // and is not.
    return server->get<double>() - route.*field > kRouteStampSlack + kRouteStampRounding;
}

bool RLOfflineRouteManager::basicInfoHasUpdateOfRoute(const OstraPlaceRoute& r) const {
    return partHasUpdate(r, kStampKeys[0], kStampFields[0]);
}
bool RLOfflineRouteManager::summaryHasUpdateOfRoute(const OstraPlaceRoute& r) const {
    return partHasUpdate(r, kStampKeys[1], kStampFields[1]);
}
bool RLOfflineRouteManager::mapHasUpdateOfRoute(const OstraPlaceRoute& r) const {
    return partHasUpdate(r, kStampKeys[2], kStampFields[2]);
}
bool RLOfflineRouteManager::poiHasUpdateOfRoute(const OstraPlaceRoute& r) const {
    return partHasUpdate(r, kStampKeys[3], kStampFields[3]);
}
bool RLOfflineRouteManager::hasUpdateOfRoute(const OstraPlaceRoute& r) const {
    return basicInfoHasUpdateOfRoute(r) || summaryHasUpdateOfRoute(r) || mapHasUpdateOfRoute(r) ||
           poiHasUpdateOfRoute(r);
}

// ---- Launch ------------------------------------------------------------------------

void RLOfflineRouteManager::registerCustomImageChachePaths() {
    auto cache = XJImageCache::sharedImageCache();
    // Goes through the routes, not the raw entries, so an entry that gives no route or no key
    // registers no folder.
    for (const auto& route : allOfflineRoutes()) {
        if (auto key = routeKey(*route)) cache->addReadOnlyCachePath((base_ / *key).string());
    }
}

void RLOfflineRouteManager::migrateOfflineRoutes() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kMigrateRoutesKey)) return;
    defaults->setBool(true, kMigrateRoutesKey);
    // Written before anything moves: an interrupted migration is not repeated.
    defaults->synchronizeOrLog();
    for (const auto& route : allOfflineRoutes()) {
        auto key = routeKey(*route);
        if (!key) continue;
        auto folder = base_ / *key;
        std::string last = lastPathComponentOfUrl(route->map_url);
        if (!isPlainFileName(last)) continue;
        // Only the last extension is cut. For key 12 and a URL ending in "old_7.mbtiles" the stem
        // is "old_7": "old_7.summary" becomes "12.summary", while the map keeps its full old name
        // in the lookup, so "old_7.mbtiles.tmp" becomes "12.mbtiles.tmp" and "old_7.mbtiles"
        // becomes "12.mbtiles".
        std::string stem = std::filesystem::path(last).stem().string();
        renamePart(folder, stem + ".summary", *key + ".summary");
        renamePart(folder, stem + ".model", *key + ".model");
        renamePart(folder, stem + ".poi", *key + ".poi");
        renamePart(folder, last + ".tmp", *key + ".mbtiles.tmp");
        renamePart(folder, last, *key + ".mbtiles");
    }
}
