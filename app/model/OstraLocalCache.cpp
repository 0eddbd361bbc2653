#include "app/model/OstraLocalCache.h"

#include <algorithm>
#include <set>

#include "app/model/OstraModelHooks.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraRequest.h"
#include "app/notification/OstraMessage.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

namespace {

constexpr size_t kMessageHistoryShown = 25;

std::string idText(uint64_t id) { return std::to_string(id); }

// A waypoint's files are "<trip local id>-<rest>_<kind>.jpeg": the trip is
// the text before the first "-".
std::string tripPrefixOf(const std::string& fileName) {
    auto dash = fileName.find('-');
    return dash == std::string::npos ? std::string() : fileName.substr(0, dash);
}

}  // namespace

OstraLocalCache::OstraLocalCache()
    : accessor(std::make_shared<OstraHTTPAccessor>()),
      dataRootPath_(core::AppHome::documents() / "data"),
      imageRootPath_(core::AppHome::documents() / "images"),
      systemCenter_(core::NotificationCenter::defaultCenter()) {
    memoryWarning_ = systemCenter_->addObserverForName(core::UIApplicationDidReceiveMemoryWarningNotification,
                                                       nullptr, [this](const core::Notification&) { clearMemory(); });
}

OstraLocalCache::~OstraLocalCache() { systemCenter_->removeObserver(memoryWarning_); }

core::fs::path OstraLocalCache::documentRoot() {
    if (!core::isDirectory(dataRootPath_)) (void)core::createDirectories(dataRootPath_);
    return dataRootPath_;
}

core::fs::path OstraLocalCache::imageRoot() {
    if (!core::isDirectory(imageRootPath_)) (void)core::createDirectories(imageRootPath_);
    return imageRootPath_;
}

// --- Saving -------------------------------------------------------------------

std::optional<OstraLocalCache::Snapshot> OstraLocalCache::takeSnapshot(bool withPhotos) {
    auto trip = currentTripSource ? currentTripSource() : nullptr;
    if (!trip) return std::nullopt;
    // Archived here, on the main loop: the writer never reads objects the
    // main loop may be changing meanwhile.
    const std::vector<std::shared_ptr<OstraWaypoint>> points = trip->points;
    Snapshot snapshot;
    snapshot.tripLocalId = trip->localId;
    snapshot.sequence = nextSequence_++;
    snapshot.points = core::KeyedArchiver::archivedDataWithRootObject(points);
    snapshot.withPhotos = withPhotos;
    if (withPhotos) {
        for (const auto& point : points)
            if (point && point->hasPhoto()) snapshot.photoPoints.push_back(point);
    }
    return snapshot;
}

bool OstraLocalCache::claim(uint64_t tripLocalId, uint64_t sequence) {
    auto& newest = written_[tripLocalId];
    if (sequence <= newest) return false;
    newest = sequence;
    return true;
}

void OstraLocalCache::write(const Snapshot& snapshot) {
    std::lock_guard lock(lock_);
    if (!claim(snapshot.tripLocalId, snapshot.sequence)) return;  // a newer save or a clear came first
    // An archive that could not be made leaves the previous file in place.
    if (snapshot.points.ok()) (void)core::writeAtomically(documentRoot() / idText(snapshot.tripLocalId), *snapshot.points);
    if (snapshot.withPhotos) {
        for (const auto& point : snapshot.photoPoints) writePhotoFiles(*point);
    }
    requireUpdateDisk_ = false;
}

void OstraLocalCache::writePhotoFiles(OstraWaypoint& waypoint) {
    (void)imageRoot();
    if (!waypoint.bigImageStored() || !waypoint.smallImageStored()) waypoint.saveThumbails();
    if (!waypoint.originalImageStored()) waypoint.saveOriginalImage();
}

void OstraLocalCache::saveCurrentTripWaypoints() {
    auto snapshot = takeSnapshot(true);
    if (!snapshot) return;

    auto app = ui::Application::sharedApplication();
    auto task = std::make_shared<ui::BackgroundTaskIdentifier>(ui::BackgroundTaskInvalid);
    auto endTask = [app, task] {
        if (*task == ui::BackgroundTaskInvalid) return;
        app->endBackgroundTask(*task);
        *task = ui::BackgroundTaskInvalid;
    };
    *task = app->beginBackgroundTaskWithExpirationHandler(endTask);

    auto self = shared_from_this();
    core::dispatchGlobal([self, snapshot = std::move(*snapshot), endTask] {
        self->write(snapshot);
        core::dispatchMain(endTask);  // the application is the main loop's
    });
}

void OstraLocalCache::doSaveWork() {
    if (auto snapshot = takeSnapshot(true)) write(*snapshot);
}

void OstraLocalCache::saveCurrentTripData() {
    if (auto snapshot = takeSnapshot(false)) write(*snapshot);
}

void OstraLocalCache::saveCurrentTripWaypointImage(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint || !waypoint->hasPhoto()) return;
    std::lock_guard lock(lock_);
    writePhotoFiles(*waypoint);
}

void OstraLocalCache::waitForBackgroundSaves() { core::waitGlobalIdle(); }

// --- Reading ------------------------------------------------------------------

std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> OstraLocalCache::trackpoints() {
    auto trip = currentTripSource ? currentTripSource() : nullptr;
    if (!trip) return std::nullopt;
    return pointsForTrip(trip->localId);
}

std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> OstraLocalCache::pointsForTrip(uint64_t tripLocalId) {
    const auto path = documentRoot() / idText(tripLocalId);
    if (!core::fileExists(path)) return std::nullopt;
    // A broken file is moved aside by the reader, so the next save cannot
    // overwrite what might still be rescued.
    auto points = core::KeyedUnarchiver::unarchiveArrayOfClassWithFile<OstraWaypoint>(path);
    if (!points) return std::nullopt;
    return std::move(*points);
}

std::optional<gfx::Image> OstraLocalCache::photo(const std::optional<std::string>& waypointId, const char* suffix) {
    if (!waypointId || waypointId->empty()) return std::nullopt;
    const auto path = imageRoot() / (*waypointId + suffix);
    if (!core::fileExists(path)) return std::nullopt;
    auto image = gfx::Image::load(path);
    if (!image) return std::nullopt;
    return std::move(*image);
}

std::optional<gfx::Image> OstraLocalCache::originalPhotoForWaypointWithId(const std::optional<std::string>& waypointId) {
    return photo(waypointId, "_originalImg.jpeg");
}

std::optional<gfx::Image> OstraLocalCache::bigPhotoForWaypointWithId(const std::optional<std::string>& waypointId) {
    return photo(waypointId, "_bigImg.jpeg");
}

std::optional<gfx::Image> OstraLocalCache::smallPhotoForWaypointWithId(const std::optional<std::string>& waypointId) {
    return photo(waypointId, "_smallImg.jpeg");
}

// --- Clearing -----------------------------------------------------------------

void OstraLocalCache::clearAllForTrip(uint64_t tripLocalId) {
    std::lock_guard lock(lock_);
    // Saves of this trip snapshotted before now must not bring the files back.
    auto& newest = written_[tripLocalId];
    newest = std::max(newest, nextSequence_.load() - 1);

    (void)core::removeItem(documentRoot() / idText(tripLocalId));
    const std::string trip = idText(tripLocalId);
    const auto images = imageRoot();
    for (const auto& name : core::listDirectory(images))
        if (tripPrefixOf(name) == trip) (void)core::removeItem(images / name);
}

core::Status OstraLocalCache::clearUsersNonCurrentTrips() {
    if (!storedTrips) return core::Error("OstraLocalCache", 1, "the stored trips cannot be read; nothing was cleared");
    auto stored = storedTrips();
    if (!stored) return stored.error();  // app.data exists but is unreadable: delete nothing

    std::set<std::string> keep;
    for (const auto& [userId, trip] : *stored)
        if (trip) keep.insert(idText(trip->localId));
    if (auto current = currentTripSource ? currentTripSource() : nullptr) keep.insert(idText(current->localId));

    {
        std::lock_guard lock(lock_);
        const auto data = documentRoot();
        for (const auto& name : core::listDirectory(data))
            if (!keep.count(name)) (void)core::removeItem(data / name);
        const auto images = imageRoot();
        for (const auto& name : core::listDirectory(images))
            if (!keep.count(tripPrefixOf(name))) (void)core::removeItem(images / name);
    }
    if (dumpTripsInfoToDisk) dumpTripsInfoToDisk();
    return {};
}

// --- Message history ----------------------------------------------------------

std::string OstraLocalCache::ownUserIdText() const {
    auto& hooks = OstraModelHooks::shared();
    auto user = hooks.currentUserInfo ? hooks.currentUserInfo() : nullptr;
    return user ? idText(user->userId) : "(null)";
}

namespace {

using Conversations = std::map<std::string, std::vector<std::shared_ptr<OstraMessage>>>;

// The history is kept as {"users": [other user ids], "<id>": [messages]}.
Conversations readConversations(const std::string& key) {
    Conversations conversations;
    auto data = core::UserDefaults::standardUserDefaults()->dataForKey(key);
    if (!data) return conversations;
    auto coder = core::KeyedUnarchiver::forReadingWithData(*data);
    if (!coder) return conversations;
    const Json users = (*coder)->decodeJsonForKey("users");
    if (!users.is_array()) return conversations;
    for (const auto& user : users) {
        if (!user.is_string()) continue;
        conversations[user.get<std::string>()] = (*coder)->decodeArrayOfClass<OstraMessage>(user.get<std::string>());
    }
    return conversations;
}

}  // namespace

std::optional<std::vector<std::shared_ptr<OstraMessage>>> OstraLocalCache::messageHistoryWithUserId(uint64_t userId) {
    auto conversations = readConversations(ownUserIdText() + "-MH");
    auto it = conversations.find(idText(userId));
    if (it == conversations.end() || it->second.empty()) return std::nullopt;
    auto& messages = it->second;
    if (messages.size() > kMessageHistoryShown)
        messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(kMessageHistoryShown));
    return std::move(messages);
}

void OstraLocalCache::setMessages(const std::vector<std::shared_ptr<OstraMessage>>& messages, uint64_t receiverId) {
    if (messages.empty()) return;
    const std::string key = ownUserIdText() + "-MH";
    auto conversations = readConversations(key);
    conversations[idText(receiverId)] = messages;

    core::KeyedArchiver archiver;
    Json users = Json::array();
    for (const auto& [user, list] : conversations) {
        users.push_back(user);
        archiver.encodeArray(list, user);
    }
    archiver.encodeJson(users, "users");
    auto data = archiver.encodedData();
    if (!data) return;  // keep what was stored
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setData(*data, key);
    (void)defaults->synchronize();
}

Json OstraLocalCache::oldestMessageIdWithUserId(uint64_t userId) {
    return core::UserDefaults::standardUserDefaults()->objectForKey(ownUserIdText() + "-" + idText(userId) +
                                                                     "-FIRST_MID");
}

void OstraLocalCache::setOldestMessageId(const Json& messageId, uint64_t WithUserId) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setObject(messageId, ownUserIdText() + "-" + idText(WithUserId) + "-FIRST_MID");
    (void)defaults->synchronize();
}

// --- Request delegate ---------------------------------------------------------

void OstraLocalCache::requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse>) {
    if (!request) return;
    const Json& waypoint = request->userinfo.is_object() && request->userinfo.contains("waypoint")
                               ? request->userinfo["waypoint"]
                               : Json();
    std::string localId;
    if (waypoint.is_string()) localId = waypoint.get<std::string>();
    else if (waypoint.is_object() && waypoint.contains("localId") && waypoint["localId"].is_string())
        localId = waypoint["localId"].get<std::string>();
    if (localId.empty()) return;
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(localId);
    (void)defaults->synchronize();
}

void OstraLocalCache::requestDidFail(std::shared_ptr<OstraRequest>, const core::Error*,
                                     std::shared_ptr<OstraResponse>) {}

void OstraLocalCache::requestDidCancel(std::shared_ptr<OstraRequest>) {}
