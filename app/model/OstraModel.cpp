#include "app/model/OstraModel.h"

#include <algorithm>
#include <mutex>

#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "app/photo/OstraImageCache.h"
#include "platform/core/Bundle.h"
#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Device.h"
#include "platform/core/Digest.h"
#include "platform/core/FileStamp.h"
#include "platform/core/Format.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/Timer.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"
#include "platform/outside/CrashReporter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// The class lock: recursive, so the restore at the end of the build may
// call sharedInstance on the building thread.
std::recursive_mutex& classLock() {
    static std::recursive_mutex m;
    return m;
}
// Never destroyed at exit, like every shared instance (core::SharedInstance).
std::shared_ptr<OstraModel>& instanceSlot() {
    static auto& instance = *new std::shared_ptr<OstraModel>();
    return instance;
}
std::shared_ptr<OstraModel>& buildingSlot() {
    static auto& building = *new std::shared_ptr<OstraModel>();
    return building;
}

// What saveTripToDisk last left in app.data and trips.json, so that a save
// writing the same bytes again (most sync steps) neither reads nor decodes
// app.data: the files' stamps, the user whose entry is the current trip, that
// trip archived on its own and its point count (trips.json lists it). Main loop.
struct SavedTrips {
    core::fs::path archive;
    core::FileStamp archiveStamp, infoStamp;
    uint64_t userId = 0;
    std::string currentTrip;  // empty: no current trip
    size_t pointCount = 0;
};
std::optional<SavedTrips>& savedTrips() {
    static auto& saved = *new std::optional<SavedTrips>();
    return saved;
}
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

void registerModelReset() {
    static std::once_flag once;
    std::call_once(once, [] {
        core::registerResetHook([] {
            std::shared_ptr<OstraModel> old;
            {
                std::lock_guard lock(classLock());
                old = std::move(instanceSlot());
                buildingSlot().reset();
            }
            if (old && old->reachability) old->reachability->stopNotifier();
            OstraModelServices::shared() = OstraModelServices::defaults();
            savedTrips().reset();
        });
    });
}

std::shared_ptr<core::UserDefaults> defaults() { return core::UserDefaults::standardUserDefaults(); }

// app.data holds a dictionary under "root": user id text -> OstraTrip.
constexpr const char* kTripsRootKey = "root";

}  // namespace

// ---------------------------------------------------------------------------
// Services slots

OstraModelServices OstraModelServices::defaults() {
    OstraModelServices s;
    s.registerForDeviceToken = [] {};
    s.checkNotificationAndSNSConnection = [] {};
    s.checkSNSConnection = [] {};
    s.logoutSelfForPushnotification = [] {};
    s.shareNewPassport = [](std::shared_ptr<OstraPassportInfo>) {};
    s.syncTimeToCheck = [] {};
    s.stopTrack = [] {};
    s.tutorialIsPlaying = [] { return false; };
    s.showBadgetWithCount = [](const std::shared_ptr<ui::ViewController>&, unsigned) {};
    s.startTutorial = [](const std::shared_ptr<ui::ViewController>&) {};
    s.selectFirstTab = [](const std::shared_ptr<ui::ViewController>&) {};
    s.setSyncingProgress = [](const std::shared_ptr<ui::ViewController>&, unsigned) {};
    s.changeTabimage = [](const std::shared_ptr<ui::ViewController>&) {};
    return s;
}

OstraModelServices& OstraModelServices::shared() {
    registerModelReset();
    static OstraModelServices services = OstraModelServices::defaults();
    return services;
}

// ---------------------------------------------------------------------------
// Singleton

std::shared_ptr<OstraModel> OstraModel::sharedInstance() {
    registerModelReset();
    std::lock_guard lock(classLock());
    if (instanceSlot()) return instanceSlot();
    if (buildingSlot()) return buildingSlot();
    auto model = std::make_shared<OstraModel>();
    buildingSlot() = model;
    model->build();
    instanceSlot() = model;
    buildingSlot().reset();
    return model;
}

std::shared_ptr<OstraModel> OstraModel::existingInstance() {
    std::lock_guard lock(classLock());
    return instanceSlot() ? instanceSlot() : buildingSlot();
}

OstraModel::OstraModel() = default;

OstraModel::~OstraModel() {
    if (resumeTimer_) resumeTimer_->invalidate();
    if (accessor) accessor->clearAllRequests();
}

void OstraModel::build() {
    // 1. Nobody signed in, no trip.
    setCurrentUserInfo(nullptr);
    setCurrentTripInfo(nullptr);
    // 2. The page model.
    currentTripModel = std::make_shared<OstraCurrentTripPageModel>();
    // 3. The app delegate's navigation controller, when the window is built.
    if (auto app = ui::Application::sharedApplication(); app && app->delegate()) {
        if (auto window = app->delegate()->window())
            rootNavigationController = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
    }
    // 4. Reachability of the API host and the parse queue.
    reachability = http::Reachability::reachabilityForURL(ostraAPIBase());
    operationQueue = std::make_shared<core::SerialQueue>(kOstraParseQueueName);
    if (reachability) {
        std::weak_ptr<OstraModel> weak = weak_from_this();
        reachability->setStatusChangedBlock([weak](http::NetworkStatus) {
            auto self = weak.lock();
            if (!self) return;
            core::NotificationCenter::defaultCenter()->post(
                kReachabilityChangedNotification, core::AnyObject(self),
                core::UserInfo(Json{{"status", static_cast<int>(self->networkStatus())}}));
        });
        reachability->startNotifier();
    }
    // 5. The store and the image loader. Writes of an earlier process that
    // was killed mid-write left their temporary files behind; nobody else
    // ever removes them.
    localCache = std::make_shared<OstraLocalCache>();
    OstraLocalCache::saveAtProcessExit(localCache);
    imageCache = std::make_shared<OstraImageCache>();
    for (const auto& folder : {core::AppHome::documents(), localCache->documentRoot(), localCache->imageRoot(),
                               core::AppHome::library(), core::AppHome::preferences()})
        core::removeLeftoverTemporaryFiles(folder);
    {
        std::weak_ptr<OstraModel> weak = weak_from_this();
        localCache->currentTripSource = [weak]() -> std::shared_ptr<OstraTrip> {
            auto self = weak.lock();
            return self ? self->currentTripInfo() : nullptr;
        };
        // While a damaged app.data is kept aside, the trips it held are not
        // known: the store must delete none of their files.
        localCache->storedTrips = []() -> core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>> {
            if (auto aside = OstraModel::keptAsideTripsArchive())
                return core::Error(core::kArchiveErrorDomain, int(core::ArchiveError::Damaged),
                                   "a damaged app.data is kept as " + aside->filename().string() +
                                       ": the trips it held are not known");
            return OstraModel::storedTrips();
        };
        localCache->dumpTripsInfoToDisk = [weak] {
            if (auto self = weak.lock()) self->dumpTripsInfoToDisk();
        };
    }
    // 6.
    feedType = 1;
    accessor = std::make_shared<OstraHTTPAccessor>();
    deviceToken.reset();
    addingWaypointAnimated = false;
    jumpToNotificationPageAfterLogin = false;
    // 7.
    auto languages = core::preferredLanguages();
    chinese = !languages.empty() && languages.front() == "zh-Hans";

    installHooks();
    // 8.
    loadDataForOfflineMode();
}

void OstraModel::installHooks() {
    std::weak_ptr<OstraModel> weak = weak_from_this();

    auto& net = OstraNetHooks::shared();
    net.userDidLogout = [weak] {
        if (auto self = weak.lock()) self->userDidLogout();
    };
    net.userDidLogin = [weak] {
        if (auto self = weak.lock()) self->userDidLogin();
    };
    // Read from the accessor's queue: only the flag, never the class lock.
    net.chinese = [weak] {
        auto self = weak.lock();
        return self ? self->chinese : core::prefersChinese();
    };
    setOstraParseQueue(operationQueue);

    auto& model = OstraModelHooks::shared();
    model.currentUserInfo = [weak]() -> std::shared_ptr<OstraUserInfo> {
        auto self = weak.lock();
        return self ? self->currentUserInfo() : nullptr;
    };
    model.setCurrentUserInfo = [weak](std::shared_ptr<OstraUserInfo> user) {
        if (auto self = weak.lock()) self->setCurrentUserInfo(std::move(user));
    };
    model.chinese = [weak] {
        auto self = weak.lock();
        return self ? self->chinese : core::currentLanguage() == "zh-Hans";
    };
    model.currentTripLocalId = [weak]() -> uint64_t {
        auto self = weak.lock();
        auto trip = self ? self->currentTripInfo() : nullptr;
        return trip ? trip->localId : 0;
    };

    auto& trip = OstraTripHooks::shared();
    trip.currentTrip = [weak]() -> std::shared_ptr<OstraTrip> {
        auto self = weak.lock();
        return self ? self->currentTripInfo() : nullptr;
    };
    trip.currentTripDidSync = [weak] {
        if (auto self = weak.lock()) self->currentTripDidSync();
    };
    trip.setProgressForData = [weak](float progress, bool forData) {
        if (auto self = weak.lock()) self->setProgress(progress, forData);
    };
    trip.saveCurrentTripWaypointImage = [weak](const std::shared_ptr<OstraWaypoint>& waypoint) {
        auto self = weak.lock();
        if (self && self->localCache) self->localCache->saveCurrentTripWaypointImage(waypoint);
    };

    OstraWaypoint::setCurrentTripProvider([weak]() -> std::shared_ptr<OstraWaypointTrip> {
        auto self = weak.lock();
        return self ? self->currentTripInfo() : nullptr;
    });
    OstraWaypoint::setWiFiProvider([weak] {
        auto self = weak.lock();
        return self && self->networkStatus() == OstraNetworkStatus::WiFi;
    });
    OstraPlace::setNewPassportHandler([](std::shared_ptr<OstraPassportInfo> passport) {
        if (!passport) return;
        OstraModelServices::shared().shareNewPassport(passport);
        core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_NEW_PASSPORT_EARNED, core::AnyObject(passport));
    });
}

// ---------------------------------------------------------------------------
// Fields with effects

void OstraModel::setCurrentUserInfo(std::shared_ptr<OstraUserInfo> user) {
    RL_ASSERT_MAIN_THREAD();
    currentUserInfo_ = std::move(user);
    uint64_t id = currentUserInfo_ ? currentUserInfo_->userId : 0;
    outside::CrashReporter::setUserIdentifier(core::format("%llu", static_cast<unsigned long long>(id)));
    outside::CrashReporter::setUserName(currentUserInfo_ ? currentUserInfo_->userName : std::string());
    outside::CrashReporter::setObjectValue(
        currentUserInfo_ ? Json{{"userId", currentUserInfo_->userId}, {"userName", currentUserInfo_->userName}} : Json(),
        "current_user");
}

void OstraModel::setCurrentTripInfo(std::shared_ptr<OstraTrip> trip) {
    RL_ASSERT_MAIN_THREAD();
    if (trip == currentTripInfo_) return;
    currentTripInfo_ = std::move(trip);
    if (currentTripInfo_) currentTripInfo_->userInfo = currentUserInfo_;
}

void OstraModel::setNotification_count(unsigned count) {
    RL_ASSERT_MAIN_THREAD();
    notificationCount_ = count;
    if (auto app = ui::Application::sharedApplication()) app->setApplicationIconBadgeNumber(static_cast<int>(count));
    if (rootNavigationController && !rootNavigationController->viewControllers().empty())
        OstraModelServices::shared().showBadgetWithCount(rootNavigationController->viewControllers().front(), count);
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_UNREAD_COUNT_CHANGED, core::AnyObject(shared_from_this()));
}

std::string OstraModel::uuid() {
    if (!uuid_) uuid_ = core::replaceAll(core::uuidString(), "-", "");
    return *uuid_;
}

// ---------------------------------------------------------------------------
// Saving and restoring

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
    if (auto held = signedOutTrips_[currentUserInfo_->userId].lock();
        held && archived && held->localId == archived->localId)
        archived = held;
    signedOutTrips_.erase(currentUserInfo_->userId);
    if (archived) {
        if (recovered && currentTripInfo_ && currentTripInfo_->localId == archived->localId) return;
        if (!recovered && currentTripInfo_ && currentTripInfo_->travelId == archived->travelId) return;
        setCurrentTripInfo(archived);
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

// ---------------------------------------------------------------------------
// Sign-in and sign-out

void OstraModel::userDidLogin() {
    RL_ASSERT_MAIN_THREAD();
    auto& services = OstraModelServices::shared();
    outside::CrashReporter::setBoolValue(true, "signed_in");
    loadTripFromDisk();
    saveForOfflineMode();
    services.registerForDeviceToken();
    syncCurrentTrip();
    if (core::Device::isPad()) {
        services.checkSNSConnection();
        return;
    }
    services.checkNotificationAndSNSConnection();
    auto visible = visibleViewController();
    if (visible && ui::ClassRegistry::shared().classNameOf(visible) == "RootViewController")
        services.startTutorial(visible);
}

void OstraModel::userDidLogout() {
    RL_ASSERT_MAIN_THREAD();
    outside::CrashReporter::setBoolValue(false, "signed_in");
    saveForOfflineMode();
    // A step of its upload may still be on its way: a sign-in again takes this
    // very object back, so the answer is not applied to a copy that is lost.
    if (currentUserInfo_ && currentTripInfo_) signedOutTrips_[currentUserInfo_->userId] = currentTripInfo_;
    resetAppStatus();
    saveForOfflineMode();
    if (rootNavigationController) rootNavigationController->popToRootViewControllerAnimated(false);
    std::weak_ptr<OstraModel> weak = weak_from_this();
    core::dispatchMain([weak] {
        auto self = weak.lock();
        if (!self || !self->rootNavigationController || self->rootNavigationController->viewControllers().empty()) return;
        OstraModelServices::shared().selectFirstTab(self->rootNavigationController->viewControllers().front());
    });
    auto d = defaults();
    d->removeObjectForKey(kOstraSessionIdKey);
    d->synchronizeOrLog();
    setNotification_count(0);
    // The older stack's session: its session-only cookies and the stored
    // authorization.
    auto cookies = http::CookieStorage::shared();
    for (const auto& cookie : cookies->cookies())
        if (cookie.isSessionOnly()) cookies->deleteCookie(cookie);
    OstraJsonRequest::cleanAuthorization();
    RLInterfaceManager::shared()->get("check_version/", Json{{"version", core::Bundle::shortVersion()}}, false, nullptr,
                                      nullptr);
}

// ---------------------------------------------------------------------------
// Screens and one-time flags

std::shared_ptr<ui::ViewController> OstraModel::visibleViewController() const {
    return rootNavigationController ? rootNavigationController->visibleViewController() : nullptr;
}

std::shared_ptr<ui::ViewController> OstraModel::topViewController() const {
    return rootNavigationController ? rootNavigationController->topViewController() : nullptr;
}

std::shared_ptr<ui::ViewController> OstraModel::showLoginPrompt() {
    RL_ASSERT_MAIN_THREAD();
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered("OstraUserLoginController")) {
        core::logWarning("OstraModel", "no sign-in screen (OstraUserLoginController) is registered");
        return nullptr;
    }
    auto login = registry.make<ui::ViewController>("OstraUserLoginController");
    if (!login) return nullptr;
    if (auto visible = visibleViewController()) visible->presentViewController(login, true);
    return login;
}

bool OstraModel::showHotTravellers() {
    uint64_t id = currentUserInfo_ ? currentUserInfo_->userId : 0;
    return tagValid(core::format(kOstraHotUserTagFormat, std::to_string(id)));
}

void OstraModel::showHotUsers(const std::vector<int>& types) {
    RL_ASSERT_MAIN_THREAD();
    if (types.empty()) return;
    std::vector<int> list = types;
    if (std::find(list.begin(), list.end(), 2) == list.end() && showHotTravellers()) list.push_back(2);
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.isRegistered("RLHotUserViewController")) {
        core::logWarning("OstraModel", "no recommended-users screen (RLHotUserViewController) is registered");
        return;
    }
    auto screen = registry.make<ui::ViewController>("RLHotUserViewController");
    if (!screen) return;
    if (auto status = registry.setValueForKey(screen, "type", list.front()); !status)
        core::logWarning("OstraModel", status.error().description());
    if (list.size() > 1) {
        Json following = Json::array();
        for (size_t i = 1; i < list.size(); ++i) following.push_back(list[i]);
        if (auto status = registry.setValueForKey(screen, "followingTypes", following); !status)
            core::logWarning("OstraModel", status.error().description());
    }
    auto visible = visibleViewController();
    auto nav = visible ? visible->navigationController() : nullptr;
    if (!nav) nav = rootNavigationController;
    if (nav) nav->pushViewController(screen, true);
}

bool OstraModel::shouldShowHotUsersForOldUsers() {
    if (!currentUserInfo_) return false;
    bool linked = currentUserInfo_->connectedTo("sina") || currentUserInfo_->connectedTo("tencent");
    if (!linked && !showHotTravellers()) return false;
    const std::string key = core::format("%@_skip_hotusers", std::to_string(currentUserInfo_->userId));
    auto d = defaults();
    if (!core::isMissing(d->objectForKey(key))) return false;
    d->setBool(true, key);
    d->synchronizeOrLog();
    return true;
}

void OstraModel::showHotusersForOldUsers() {
    std::vector<int> types;
    if (currentUserInfo_ && currentUserInfo_->connectedTo("sina")) types.push_back(0);
    if (currentUserInfo_ && currentUserInfo_->connectedTo("tencent")) types.push_back(1);
    showHotUsers(types);
}

bool OstraModel::showGeoTagReminder() { return !defaults()->boolForKey(kOstraGeoSkipKey); }

void OstraModel::skipGeoTagReminderForever() {
    defaults()->setBool(true, kOstraGeoSkipKey);
    defaults()->synchronizeOrLog();
}

bool OstraModel::showTutorial() { return !defaults()->boolForKey(kOstraTutorialReadKey); }

void OstraModel::skipTutorial() {
    defaults()->setBool(true, kOstraTutorialReadKey);
    defaults()->synchronizeOrLog();
}

void OstraModel::setTag(const std::string& key, double expireIn) {
    defaults()->setDouble(core::Date::now().timeIntervalSince1970() + expireIn, key);
}

bool OstraModel::tagValid(const std::string& key) {
    Json stored = defaults()->objectForKey(key);
    if (core::isMissing(stored)) return true;
    return core::Date::now().timeIntervalSince1970() > core::toDouble(&stored);
}

// ---------------------------------------------------------------------------
// Helpers

std::optional<core::Date> OstraModel::dateFromNumber(const Json* number) {
    if (!number || number->is_null()) return std::nullopt;
    return core::Date(core::toDouble(number));
}

namespace {
// One formatter for the whole process, as the texts are made on the main loop.
std::string formatDate(core::Date date, std::string_view pattern) {
    static std::mutex m;
    static core::DateFormatter formatter;
    std::lock_guard lock(m);
    formatter.setDateFormat(pattern);
    return formatter.stringFromDate(date);
}
}  // namespace

std::optional<std::string> OstraModel::stringFromDate(std::optional<core::Date> date) const {
    if (!date) return std::nullopt;
    core::Calendar calendar = core::Calendar::gregorian();
    const core::Date now = core::Date::now();
    const core::Date startOfToday = calendar.startOfDayForDate(now);
    const core::Date startOfYear = calendar.startOfYearForDate(now);
    if (*date >= startOfToday) {
        long d = static_cast<long>(std::abs(now.timeIntervalSinceDate(*date)));
        if (d <= 60) return core::format("%d%@", static_cast<int>(d), core::localized(d == 1 ? "SECOND_AGO" : "SECONDS_AGO"));
        if (d <= 3600)
            return core::format("%d%@", static_cast<int>(d / 60), core::localized(d < 120 ? "MIN_AGO" : "MINS_AGO"));
        return core::format("%@ %@", core::localized("TODAY"), formatDate(*date, "HH:mm"));
    }
    if (startOfToday.timeIntervalSinceDate(*date) <= 86400)
        return core::format("%@ %@", core::localized("YESTERDAY"), formatDate(*date, "HH:mm"));
    if (*date < startOfYear) return formatDate(*date, chinese ? "yyyy年MM月dd日 HH:mm" : "yyyy MMM d HH:mm");
    return formatDate(*date, chinese ? "MM月dd日 HH:mm" : "MMM d HH:mm");
}

std::optional<std::string> OstraModel::dayStringFromDate(std::optional<core::Date> date) const {
    auto text = stringFromDate(date);
    if (text && core::utf16Length(*text) >= 13) return core::utf16Prefix(*text, 11);
    return text;
}

geo::Coordinate OstraModel::coordinateFromDict(const Json* dict) {
    if (!dict || core::isMissing(dict) || !dict->is_object()) return kOstraInvalidCoordinate;
    auto lat = dict->find("latitude");
    auto lng = dict->find("longitude");
    if ((lat != dict->end() && core::isMissing(*lat)) || (lng != dict->end() && core::isMissing(*lng)))
        return kOstraInvalidCoordinate;
    return {lat != dict->end() ? core::toDouble(&*lat) : 0.0, lng != dict->end() ? core::toDouble(&*lng) : 0.0};
}

geo::Coordinate OstraModel::realCoordinateFromDict(const Json* dict) {
    if (!dict || !dict->is_object()) return {0, 0};
    auto lat = dict->find("lat");
    auto lng = dict->find("lng");
    if ((lat != dict->end() && core::isMissing(*lat)) || (lng != dict->end() && core::isMissing(*lng)))
        return kOstraInvalidCoordinate;
    return {lat != dict->end() ? core::toDouble(&*lat) : 0.0, lng != dict->end() ? core::toDouble(&*lng) : 0.0};
}

bool OstraModel::hasCoordinateInDict(const Json* dict) {
    if (!dict || !dict->is_object()) return true;
    auto lat = dict->find("latitude");
    auto lng = dict->find("longitude");
    return !((lat != dict->end() && core::isMissing(*lat)) || (lng != dict->end() && core::isMissing(*lng)));
}

int OstraModel::indexForDay(core::Date date, core::Date from, const core::TimeZone& timezone) {
    const int offset = timezone.secondsFromGMT(core::Date::now());
    core::Calendar calendar = core::Calendar::gregorian();
    calendar.setTimeZone(timezone);
    return calendar.ordinalityOfDayInEra(date.dateByAddingTimeInterval(offset)) -
           calendar.ordinalityOfDayInEra(from.dateByAddingTimeInterval(offset));
}

OstraNetworkStatus OstraModel::networkStatus() const {
    if (!reachability) return OstraNetworkStatus::NotReachable;
    auto status = reachability->currentReachabilityStatus();
    if (status == http::NetworkStatus::Unknown) {
        if (auto forced = http::Reachability::forcedStatus()) status = *forced;
    }
    switch (status) {
        case http::NetworkStatus::ReachableViaWiFi: return OstraNetworkStatus::WiFi;
        case http::NetworkStatus::ReachableViaOther: return OstraNetworkStatus::Other;
        default: return OstraNetworkStatus::NotReachable;
    }
}

std::string OstraModel::md5(const std::string& text) { return core::md5Hex(text); }
std::string OstraModel::sha1(const std::string& text) { return core::sha1Hex(text); }

std::optional<core::Date> OstraModel::dateFromAsset(const std::shared_ptr<media::Asset>& asset) {
    if (!asset) return std::nullopt;
    Json metadata = asset->defaultRepresentation().metadata();
    if (!metadata.is_object()) return std::nullopt;
    const Json& exif = core::objectValue(metadata, "{Exif}");
    auto text = core::optionalString(exif, "DateTimeOriginal");
    if (!text) return std::nullopt;
    static std::mutex m;
    static core::DateFormatter formatter("yy:MM:dd HH:mm:ss");
    std::lock_guard lock(m);
    return formatter.dateFromString(*text);
}

std::string OstraModel::parentAddressOfPlace(const std::shared_ptr<OstraPlace>& place) const {
    if (!place) return {};
    std::vector<std::string> names;
    const int type = place->placeType();
    if (type == 4 || type == 5 || type == 3) {
        for (auto parent = place->parentPlace; parent; parent = parent->parentPlace) {
            if (type != 3 && parent->placeType() == 2) continue;
            names.push_back(parent->name);
        }
    } else if (type == 2) {
        if (place->parentPlace) names.push_back(place->parentPlace->name);
    }
    if (chinese) std::reverse(names.begin(), names.end());
    return core::join(names, ", ");
}

std::string OstraModel::getIPv4Address() { return core::Device::ipv4Address("en0").value_or("error"); }
