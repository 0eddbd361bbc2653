// Reading the stored points (the points file with its journal) and photos
// back, and clearing the files of trips no longer kept.
#include <algorithm>
#include <set>

#include "app/model/OstraLocalCache+Internal.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraPointsJournal.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"

using localcache::idText;

namespace {

// A waypoint's files are "<trip local id>-<rest>_<kind>.jpeg": the trip is
// the text before the first "-".
std::string tripPrefixOf(const std::string& fileName) {
    auto dash = fileName.find('-');
    return dash == std::string::npos ? std::string() : fileName.substr(0, dash);
}

}  // namespace

// --- Reading ------------------------------------------------------------------

std::optional<OstraPointList> OstraLocalCache::readPointsFile(const core::fs::path& path) {
    // Track points become rows as they are read: the list never holds them all as objects.
    OstraPointList points;
    auto read = core::KeyedUnarchiver::unarchiveArrayOfClassWithFile<OstraWaypoint>(
        path, points, [](OstraPointList& list, std::shared_ptr<OstraWaypoint> point) { list.pushCompact(std::move(point)); });
    if (!read) return std::nullopt;
    return points;
}

std::optional<OstraPointList> OstraLocalCache::trackpoints() {
    auto trip = currentTripSource ? currentTripSource() : nullptr;
    if (!trip) return std::nullopt;
    return pointsForTrip(trip->localId);
}

std::optional<OstraPointList> OstraLocalCache::pointsForTrip(uint64_t tripLocalId) {
    const auto path = documentRoot() / idText(tripLocalId);
    // Not while a save writes: the points file of one save with the journal of another would be neither.
    std::lock_guard lock(lock_);
    if (!core::fileExists(path)) return std::nullopt;
    // A broken file is moved aside by the reader, so the next save cannot
    // overwrite what might still be rescued.
    auto points = readPointsFile(path);
    if (!points) return std::nullopt;
    const auto journalPath = pointsjournal::journalPath(path);
    if (!core::fileExists(journalPath)) return std::move(*points);
    // The journal continues this very points file only; one left beside an older file is ignored.
    auto journal = pointsjournal::Reader::open(journalPath);
    if (!journal || journal->base() != pointsjournal::markOfFile(path)) return std::move(*points);
    pointsjournal::Record record;
    while (journal->next(record)) {
        if (auto applied = pointsjournal::applyRecord(record, journal->runLength(), *points); !applied) {
            // A whole record that does not fit: keep the journal for rescue, answer the points up to there.
            auto aside = core::keepAside(journalPath);
            core::logError("OstraLocalCache", "journal of trip " + idText(tripLocalId) + " " +
                                                  applied.error().description() +
                                                  (aside ? ", kept as " + aside->filename().string() : std::string()));
            break;
        }
    }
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
    dropRequestedSaves(tripLocalId);
    {
        std::lock_guard waiting(queueLock_);
        waitingWrites_.erase(tripLocalId);
    }
    std::lock_guard lock(lock_);
    // Saves of this trip snapshotted before now must not bring the files back.
    auto& newest = written_[tripLocalId];
    newest = std::max(newest, nextSequence_.load() - 1);

    onDisk_.erase(tripLocalId);
    photosStored_.clear();
    core::logIfFailed(core::removeItem(documentRoot() / idText(tripLocalId)), "OstraLocalCache",
                      "points file of a removed trip not deleted");
    core::logIfFailed(core::removeItem(pointsjournal::journalPath(documentRoot() / idText(tripLocalId))),
                      "OstraLocalCache", "journal of a removed trip not deleted");
    const std::string trip = idText(tripLocalId);
    const auto images = imageRoot();
    for (const auto& name : core::listDirectory(images))
        if (tripPrefixOf(name) == trip)
            core::logIfFailed(core::removeItem(images / name), "OstraLocalCache",
                              "photo file of a removed trip not deleted");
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
        photosStored_.clear();
        // Files kept aside by a reader are kept for rescue, never cleared.
        const auto keptAside = [](const std::string& name) { return name.find(".broken-") != std::string::npos; };
        const auto data = documentRoot();
        const auto trip = [](const std::string& name) { return pointsjournal::pointsFileNameOf(name).value_or(name); };
        for (const auto& name : core::listDirectory(data))
            if (!keep.count(trip(name)) && !keptAside(name))
                core::logIfFailed(core::removeItem(data / name), "OstraLocalCache", "cache clear left a file");
        const auto images = imageRoot();
        for (const auto& name : core::listDirectory(images))
            if (!keep.count(tripPrefixOf(name)) && !keptAside(name))
                core::logIfFailed(core::removeItem(images / name), "OstraLocalCache", "cache clear left a file");
    }
    if (dumpTripsInfoToDisk) dumpTripsInfoToDisk();
    return {};
}
