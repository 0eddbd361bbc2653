// Saving and restoring: the signed-in user in the defaults, each user's
// current trip in app.data with its list in trips.json, the session check.
#include <algorithm>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel+Internal.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Bundle.h"
#include "platform/core/Calendar.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/CookieStorage.h"
#include "platform/ui/AlertView.h"

using modeldetail::defaults;
using modeldetail::SavedTrips;
using modeldetail::savedTrips;

namespace {

// Whether the last writeTripsInfo left trips.json holding its list.
bool& tripsInfoWritten() {
    static bool written = false;
    return written;
}

// The trip archived on its own (empty for none); nullopt when it cannot be.
std::optional<std::string> archivedAlone(const std::shared_ptr<OstraTrip>& trip) {
    if (!trip) return std::string();
    core::KeyedArchiver archiver;
    archiver.encodeObject(trip, "root");
    auto data = archiver.encodedData();
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// app.data holds a dictionary under "root": user id text -> OstraTrip.
constexpr const char* kTripsRootKey = "root";

}  // namespace

std::optional<SavedTrips>& modeldetail::savedTrips() {
    static auto& saved = *new std::optional<SavedTrips>();
    return saved;
}

core::fs::path OstraModel::tripsArchivePath() { return core::AppHome::documents() / "app.data"; }
core::fs::path OstraModel::tripsInfoPath() { return core::AppHome::documents() / "trips.json"; }

core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>> OstraModel::storedTrips() {
    core::Data bytes;
    return storedTrips(bytes);
}

core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>> OstraModel::storedTrips(core::Data& bytes) {
    std::map<uint64_t, std::shared_ptr<OstraTrip>> trips;
    bytes.clear();
    const auto path = tripsArchivePath();
    if (!core::fileExists(path)) return trips;
    auto data = core::readData(path);
    if (!data) return core::Error(core::kArchiveErrorDomain, int(core::ArchiveError::Unreadable), "app.data cannot be read");
    if (data->empty()) return core::Error(core::kArchiveErrorDomain, int(core::ArchiveError::Empty), "app.data is empty");
    bytes = std::move(*data);
    auto reader = core::KeyedUnarchiver::forReadingWithData(bytes);
    if (!reader) return reader.error();
    if (!(*reader)->containsValueForKey(kTripsRootKey))
        return core::Error(core::kArchiveErrorDomain, int(core::ArchiveError::NotAnArchive), "app.data holds no trips");
    auto byKey = (*reader)->decodeDictionaryOfClass<OstraTrip>(kTripsRootKey);
    for (const auto& [key, trip] : byKey) {
        Json keyJson = key;
        if (trip) trips[core::toId(&keyJson)] = trip;
    }
    // A dictionary that lost entries on the way is not a safe base to save
    // back: report it as unreadable rather than drop other users' trips.
    if (trips.size() != byKey.size() || !(*reader)->problems().empty())
        return core::Error(core::kArchiveErrorDomain, int(core::ArchiveError::Broken),
                           "app.data has entries that cannot be read");
    return trips;
}

void OstraModel::saveForOfflineMode() {
    RL_ASSERT_MAIN_THREAD();
    auto d = defaults();
    if (currentUserInfo_) {
        auto data = core::KeyedArchiver::archivedDataWithRootObject(currentUserInfo_);
        if (data) d->setData(*data, kOstraCurrentUserKey);
        else
            core::logError("OstraModel", "the signed-in user could not be archived: " + data.error().description());
        saveTripToDisk();
        d->synchronizeOrLog();
        if (localCache) localCache->saveCurrentTripWaypoints();
    } else {
        d->removeObjectForKey(kOstraCurrentUserKey);
        d->synchronizeOrLog();
    }
}

void OstraModel::loadDataForOfflineMode() {
    RL_ASSERT_MAIN_THREAD();
    if (isLoginSessionValid()) {
        std::shared_ptr<OstraUserInfo> user;
        auto d = defaults();
        if (auto data = d->dataForKey(kOstraCurrentUserKey)) {
            auto restored = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraUserInfo>(*data);
            if (restored) {
                user = *restored;
            } else {
                // Signed out, but what could not be read is kept, never erased by the next save.
                auto aside = d->keepAside(kOstraCurrentUserKey);
                d->synchronizeOrLog();
                core::logError("OstraModel", "the saved user cannot be read: " + restored.error().description() +
                                                 (aside ? ", kept under " + *aside : std::string()));
            }
        } else if (!core::isMissing(d->objectForKey(kOstraCurrentUserKey))) {
            auto aside = d->keepAside(kOstraCurrentUserKey);
            d->synchronizeOrLog();
            core::logError("OstraModel",
                           "the saved user is not archived data" + (aside ? ", kept under " + *aside : std::string()));
        }
        setCurrentUserInfo(user);
        if (user) {
            userDidLogin();
            OstraModelServices::shared().checkNotificationAndSNSConnection();
        }
    } else if (currentUserInfo_) {
        setCurrentUserInfo(nullptr);
        userDidLogout();
    }
}

void OstraModel::saveTripToDisk() {
    RL_ASSERT_MAIN_THREAD();
    if (!currentUserInfo_) return;
    const auto path = tripsArchivePath();
    const uint64_t userId = currentUserInfo_->userId;
    const auto alone = archivedAlone(currentTripInfo_);
    const size_t pointCount = currentTripInfo_ ? currentTripInfo_->points.size() : 0;
    auto& saved = savedTrips();
    // Both files as this save left them last time, and the trip archives the
    // same: they hold what this save would write.
    if (alone && saved && saved->archive == path && saved->userId == userId && saved->pointCount == pointCount &&
        saved->currentTrip == *alone && core::fileStamp(path) == saved->archiveStamp &&
        core::fileStamp(tripsInfoPath()) == saved->infoStamp)
        return;
    saved.reset();
    std::map<uint64_t, std::shared_ptr<OstraTrip>> trips;
    core::Data onDisk;
    auto stored = storedTrips(onDisk);
    if (stored) {
        trips = std::move(*stored);
    } else {
        onDisk.clear();
        // Never write over trips that could not be read: keep the file aside.
        auto aside = core::keepAside(path);
        lastTripsArchiveError = core::Error(stored.error().domain, stored.error().code,
                                            stored.error().message + (aside ? ", kept as " + aside->filename().string()
                                                                            : ", could not be moved aside"));
        core::logError("OstraModel", lastTripsArchiveError->description());
        if (!aside) return;
    }
    if (currentTripInfo_) trips[userId] = currentTripInfo_;
    else trips.erase(userId);
    if (!stored) {
        writeTripsArchive(trips, nullptr);
        return;
    }
    // This save's own failure, if any, is the one reported; an earlier one stays otherwise.
    auto earlier = std::move(lastTripsArchiveError);
    lastTripsArchiveError.reset();
    tripsInfoWritten() = false;
    writeTripsArchive(trips, &onDisk);
    if (lastTripsArchiveError) return;
    lastTripsArchiveError = std::move(earlier);
    const auto archiveStamp = core::fileStamp(path), infoStamp = core::fileStamp(tripsInfoPath());
    if (alone && tripsInfoWritten() && archiveStamp && infoStamp)
        saved = SavedTrips{path, *archiveStamp, *infoStamp, userId, *alone, pointCount};
}

void OstraModel::saveTrip(const std::shared_ptr<OstraTrip>& trip) { saveTrip(trip, nullptr); }

void OstraModel::saveTrip(const std::shared_ptr<OstraTrip>& trip,
                          const std::vector<std::shared_ptr<OstraWaypoint>>& changedPoints) {
    saveTrip(trip, &changedPoints);
}

void OstraModel::saveTrip(const std::shared_ptr<OstraTrip>& trip,
                          const std::vector<std::shared_ptr<OstraWaypoint>>* changedPoints) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    if (trip == currentTripInfo_) {
        saveTripToDisk();
        if (localCache && changedPoints)
            localCache->saveCurrentTripWaypoints(*changedPoints);
        else if (localCache)
            localCache->saveCurrentTripWaypoints();
        return;
    }
    // A trip of a user who signed out while its step ran: the answer goes to
    // that user's entry, as long as the entry is still this trip.
    if (!trip->userInfo) return;
    core::Data onDisk;
    auto stored = storedTrips(onDisk);
    if (!stored) {
        core::logError("OstraModel", "the answer for trip " + std::to_string(trip->localId) +
                                         " is not saved: " + stored.error().description());
        return;
    }
    auto entry = stored->find(trip->userInfo->userId);
    if (entry == stored->end() || !entry->second || entry->second->localId != trip->localId) return;
    entry->second = trip;
    writeTripsArchive(*stored, &onDisk);
    if (localCache) localCache->saveTripPointsNow(trip);
}

void OstraModel::writeTripsArchive(const std::map<uint64_t, std::shared_ptr<OstraTrip>>& trips,
                                   const core::Data* onDisk) {
    const auto path = tripsArchivePath();
    std::map<std::string, std::shared_ptr<OstraTrip>> byKey;
    for (const auto& [id, trip] : trips) byKey[std::to_string(id)] = trip;
    core::KeyedArchiver archiver;
    archiver.encodeDictionary(byKey, kTripsRootKey);
    auto data = archiver.encodedData();
    if (!data) {
        lastTripsArchiveError = data.error();
        core::logError("OstraModel", "app.data not written: " + data.error().description());
        return;
    }
    if (onDisk && !onDisk->empty() && *onDisk == *data) {
        // The file already holds these bytes.
    } else if (auto written = core::writeAtomically(path, *data); !written) {
        lastTripsArchiveError = written.error();
        core::logError("OstraModel", "app.data not written: " + written.error().description());
        return;
    }
    // The list is made from what was just written, without reading it back.
    writeTripsInfo(trips);
}

std::optional<core::fs::path> OstraModel::keptAsideTripsArchive() {
    const auto path = tripsArchivePath();
    const std::string prefix = path.filename().string() + ".broken-";
    for (const auto& name : core::listDirectory(path.parent_path()))
        if (name.starts_with(prefix)) return path.parent_path() / name;
    return std::nullopt;
}

std::shared_ptr<OstraTrip> OstraModel::recoveredTrip() const {
    if (!currentUserInfo_) return nullptr;
    auto text = core::readText(tripsInfoPath());
    if (!text) return nullptr;
    auto list = core::parseJson(*text);
    if (!list || !list->is_array()) return nullptr;
    for (const Json& entry : *list) {
        // "UserID" is the id, with "(CurrentUserID)" after it for the user signed in then.
        const Json user = core::stringValue(entry, "UserID");
        if (core::toId(&user) != currentUserInfo_->userId) continue;
        const std::string ids = core::stringValue(entry, "TripID(Local|Remote)");
        const auto bar = ids.find('|');
        if (bar == std::string::npos) return nullptr;
        const Json local = ids.substr(0, bar), remote = ids.substr(bar + 1);
        if (core::toId(&local) == 0) return nullptr;
        auto trip = std::make_shared<OstraTrip>();
        trip->localId = core::toId(&local);
        trip->travelId = core::toId(&remote);
        // A trip the server has goes on uploading to it, never created twice.
        trip->setIsCreatedInServer(trip->travelId != 0);
        trip->shouldUpload = trip->travelId != 0;
        return trip;
    }
    return nullptr;
}

void OstraModel::tellTripsArchiveDamaged() {
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("TRIPS_ARCHIVE_DAMAGED"),
                                       nullptr, core::localized("GOT_IT"));
    alert->show();
}

void OstraModel::reportDamagedPreferences() {
    auto d = defaults();
    lastPreferencesError = d->lastLoadError();
    if (!lastPreferencesError) return;
    core::logError("OstraModel", "the preferences cannot be read, the app starts without them (nobody is signed in): " +
                                     lastPreferencesError->message);
    // Only an earlier launch wrote them: the tutorial was seen then.
    skipTutorial();
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("PREFERENCES_DAMAGED"),
                                       nullptr, core::localized("GOT_IT"));
    alert->show();
}

void OstraModel::loadTripFromDisk() {
    RL_ASSERT_MAIN_THREAD();
    if (!currentUserInfo_) return;
    // A missing app.data is a first sign-in on this device: it reads as no
    // stored trip, so the phone gets its empty trip as on every sign-in.
    std::shared_ptr<OstraTrip> archived;
    bool recovered = false;
    auto stored = storedTrips();
    if (stored) {
        auto it = stored->find(currentUserInfo_->userId);
        if (it != stored->end()) archived = it->second;
    } else {
        lastTripsArchiveError = stored.error();
        core::logError("OstraModel", "app.data cannot be read: " + stored.error().description());
        // The trip is rebuilt from what trips.json says of it, with its
        // points from its own file; the damaged file is kept aside at the next save.
        archived = recoveredTrip();
        recovered = archived != nullptr;
        tellTripsArchiveDamaged();
    }
    // The object this user's trip was before a sign-out, if something (a
    // step of its upload) still holds it: newer than the archive, or as new.
    bool takenBack = false;
    if (auto held = signedOutTrips_[currentUserInfo_->userId].lock();
        held && archived && held->localId == archived->localId) {
        archived = held;
        takenBack = true;
    }
    signedOutTrips_.erase(currentUserInfo_->userId);
    if (archived) {
        if (recovered && currentTripInfo_ && currentTripInfo_->localId == archived->localId) return;
        if (!recovered && currentTripInfo_ && currentTripInfo_->travelId == archived->travelId) return;
        setCurrentTripInfo(archived);
        // A trip taken back keeps its points: they are the ones a step still
        // on its way marks when its answer comes. Read afresh, they would be
        // copies that still look pending, and would be sent again.
        if (takenBack)
            core::NotificationCenter::defaultCenter()->post(V_TRIP_LOADED, nullptr);
        else
            currentTripModel->loadPendingItems();
        return;
    }
    if (core::Device::isPad()) setCurrentTripInfo(nullptr);
    else setCurrentTripInfo(std::make_shared<OstraTrip>());
}

void OstraModel::dumpTripsInfoToDisk() {
    auto stored = storedTrips();
    if (!stored) return;  // leave the last readable record
    writeTripsInfo(*stored);
}

void OstraModel::writeTripsInfo(const std::map<uint64_t, std::shared_ptr<OstraTrip>>& trips) {
    const uint64_t current = currentUserInfo_ ? currentUserInfo_->userId : 0;
    Json list = Json::array();
    for (const auto& [id, trip] : trips) {
        std::string user = std::to_string(id);
        if (currentUserInfo_ && id == current) user += "(CurrentUserID)";
        list.push_back({{"UserID", user},
                        {"TripID(Local|Remote)", core::format("%lld|%lld", static_cast<long long>(trip->localId),
                                                              static_cast<long long>(trip->travelId))},
                        {"Waypoints", core::format("%d", static_cast<int>(trip->points.size()))}});
    }
    const std::string text = list.dump(2);
    tripsInfoWritten() = true;
    if (core::readText(tripsInfoPath()) == text) return;
    if (auto written = core::writeAtomically(tripsInfoPath(), text); !written) {
        tripsInfoWritten() = false;
        core::logError("OstraModel", "trips.json not written: " + written.error().description());
    }
}

bool OstraModel::isLoginSessionValid() const {
    auto cookies = http::CookieStorage::shared()->cookiesForURL(ostraAPIBase() + "/");
    auto it = std::find_if(cookies.begin(), cookies.end(), [](const http::Cookie& c) { return c.name == "sessionid"; });
    if (it == cookies.end() || !it->expiresDate) return false;
    core::Date limit = core::Calendar::currentCalendar().dateByAddingDays(4, core::Date::now());
    return *it->expiresDate > limit.timeIntervalSince1970();
}

void OstraModel::resetAppStatus() {
    RL_ASSERT_MAIN_THREAD();
    setCurrentUserInfo(nullptr);
    setCurrentTripInfo(nullptr);
    currentTripModel = std::make_shared<OstraCurrentTripPageModel>();
}

void OstraModel::clearCurrentTrip() {
    RL_ASSERT_MAIN_THREAD();
    auto& services = OstraModelServices::shared();
    services.stopTrack();
    services.logoutSelfForPushnotification();
    if (localCache && currentTripInfo_) localCache->clearAllForTrip(currentTripInfo_->localId);
    currentTripModel = std::make_shared<OstraCurrentTripPageModel>();
    if (core::Device::isPad()) setCurrentTripInfo(nullptr);
    else setCurrentTripInfo(std::make_shared<OstraTrip>());
    saveForOfflineMode();
}
