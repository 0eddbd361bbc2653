// Saving: the saves asked and their pause, the queue of snapshots, and the
// writes of the points file, its journal and the photo files.
#include <algorithm>
#include <cerrno>
#include <string_view>

#include "app/model/OstraLocalCache+Internal.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraPointsJournal.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Bundle.h"
#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

using localcache::idText;
using localcache::kRunLength;
using pointsjournal::kArchiveHead;
using pointsjournal::kArchiveTail;
using pointsjournal::kRecordsArchiveHead;

namespace {

// Less room than this in the photo folder: a failed photo write is a full disk.
constexpr uintmax_t kFullDiskBytes = 1 << 20;

// After a snapshot that held the main loop for d, the next waits until this
// many times d has passed: snapshots then take at most 1% of the loop.
constexpr int kPauseFactor = 100;

}  // namespace

pointsjournal::BaseMark OstraLocalCache::archivePieces(const Snapshot& snapshot, std::vector<std::string_view>& pieces,
                                                       std::string& checksumMember) {
    pieces.clear();
    pieces.reserve(2 * snapshot.runs.size() + 4);
    pieces.push_back(snapshot.records ? kRecordsArchiveHead : kArchiveHead);
    pieces.push_back("[");
    for (size_t i = 0; i < snapshot.runs.size(); ++i) {
        if (i > 0) pieces.push_back(",");
        pieces.push_back(*snapshot.runs[i]);
    }
    pieces.push_back("]");
    // The archive's closing "}" comes after its checksum member.
    pieces.push_back(kArchiveTail.substr(0, kArchiveTail.size() - 1));
    uint32_t crc = 0;
    uint64_t size = 0;
    for (const auto piece : pieces) {
        crc = core::crc32(piece, crc);  // on the writer's thread, not the main loop
        size += piece.size();
    }
    checksumMember = core::KeyedArchiver::checksumMember(crc);
    pieces.push_back(checksumMember);
    auto mark = pointsjournal::markOf(checksumMember);
    return {mark ? mark->checksum : std::string(), size + checksumMember.size()};
}

std::optional<std::string> OstraLocalCache::journalRecord(const Snapshot& snapshot, const core::fs::path& path) {
    auto known = onDisk_.find(snapshot.tripLocalId);
    if (known == onDisk_.end() || snapshot.whole) return std::nullopt;
    const auto& disk = known->second;
    if (disk.size < journalFrom_ || disk.records != snapshot.records) return std::nullopt;
    // The files must still be the ones this process wrote (a reader may have
    // kept them aside, a clear deleted them).
    std::error_code error;
    if (std::filesystem::file_size(path, error) != disk.size || error) return std::nullopt;
    const auto journal = pointsjournal::journalPath(path);
    // (No journal yet: the first record is written whole, over any left there.)
    if (disk.journalSize > 0 && (std::filesystem::file_size(journal, error) != disk.journalSize || error))
        return std::nullopt;

    std::vector<pointsjournal::Run> changed;
    size_t bytes = 0;
    for (size_t i = 0; i < snapshot.runs.size(); ++i) {
        const auto& run = snapshot.runs[i];
        if (i < disk.runs.size() && (run == disk.runs[i] || *run == *disk.runs[i])) continue;
        changed.push_back({i, run});
        bytes += run->size();
    }
    if (changed.empty() && snapshot.count == disk.count) return std::string();
    // A journal as long as half the points file: writing it whole is cheaper from here on.
    if (disk.journalSize + bytes > disk.size / 2) return std::nullopt;
    const std::string head =
        disk.journalSize == 0 ? pointsjournal::header({disk.checksum, disk.size}, kRunLength) : std::string();
    return pointsjournal::record(snapshot.count, snapshot.records, changed, head);
}

std::optional<core::Error> OstraLocalCache::writePoints(const Snapshot& snapshot, const core::fs::path& path) {
    const auto journal = pointsjournal::journalPath(path);
    if (auto record = journalRecord(snapshot, path)) {
        auto& disk = onDisk_[snapshot.tripLocalId];
        if (record->empty()) return std::nullopt;  // nothing changed
        // A new journal is written whole; later records are appended and flushed.
        auto written = disk.journalSize == 0 ? core::writeAtomically(journal, *record)
                                             : core::appendDurably(journal, record->data(), record->size());
        if (!written) {
            onDisk_.erase(snapshot.tripLocalId);  // a record may be cut short: the next save writes whole
            return written.error();
        }
        disk.journalSize += record->size();
        disk.runs = snapshot.runs;
        disk.count = snapshot.count;
        return std::nullopt;
    }
    onDisk_.erase(snapshot.tripLocalId);
    // An archive that could not be made leaves the previous file in place.
    if (snapshot.whole && !snapshot.whole->ok()) return snapshot.whole->error();
    // Something else in the way (a folder) would fail every save from now on: keep it aside.
    if (core::isDirectory(path)) (void)core::keepAside(path);
    // The runs are written as they are: a long trip's file is never gathered into one buffer first.
    std::vector<std::string_view> pieces;
    std::string checksumMember;
    std::optional<pointsjournal::BaseMark> mark;
    if (snapshot.whole) {
        const auto& bytes = **snapshot.whole;
        pieces.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    } else {
        mark = archivePieces(snapshot, pieces, checksumMember);
    }
    if (auto written = core::writeAtomically(path, pieces); !written) return written.error();
    // The journal continued the previous points file: a reader would ignore it, but it goes.
    if (auto removed = core::removeItem(journal); !removed) {
        core::logError("OstraLocalCache", "journal not removed: " + removed.error().description());
        return std::nullopt;
    }
    if (mark)
        onDisk_[snapshot.tripLocalId] = {.checksum = mark->checksum,
                                         .size = mark->size,
                                         .runs = snapshot.runs,
                                         .count = snapshot.count,
                                         .records = snapshot.records};
    return std::nullopt;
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
    std::optional<core::Error> failure = writePoints(snapshot, documentRoot() / idText(snapshot.tripLocalId));
    if (snapshot.withPhotos && snapshot.photoPoints) {
        for (const auto& point : *snapshot.photoPoints) {
            // Photo files found once are never written again: they need not be looked for at every save.
            if (photosStored_.count(point->localId)) continue;
            // A photo whose picture is not on the device (not downloaded yet,
            // or gone) has nothing to write: that is no failed save.
            if (!point->photoInMemory() && !point->originalImageStored()) continue;
            writePhotoFiles(*point);
            if (point->originalImageStored() && point->bigImageStored() && point->smallImageStored())
                photosStored_.insert(point->localId);
            else if (!failure)
                failure =
                    core::Error("OstraLocalCache", 2, "the photo files of " + point->localId + " were not written");
        }
    }
    // The points and photos stay in memory; the next save writes them all again.
    requireUpdateDisk_ = failure.has_value();
    if (failure)
        reportWriteFailure(snapshot.tripLocalId, *failure);
    else
        lastWriteError_.reset();
}

void OstraLocalCache::reportWriteFailure(uint64_t tripLocalId, const core::Error& error) {
    lastWriteError_ = error;
    core::logError("OstraLocalCache", "trip " + std::to_string(tripLocalId) +
                                          " not saved, kept in memory for the next save: " + error.description());
    std::error_code ec;
    const auto space = std::filesystem::space(imageRootPath_, ec);
    // A photo write says only that it failed: a folder without room says why.
    const bool full = (error.domain == "core.files" && error.code == ENOSPC) ||
                      (error.domain == "OstraLocalCache" && !ec && space.available < kFullDiskBytes);
    if (!full || toldDiskFull_.exchange(true)) return;
    core::dispatchMain([] {
        ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("STORE_DISK_FULL"), nullptr,
                              core::localized("GOT_IT"))
            ->show();
    });
}

std::optional<core::Error> OstraLocalCache::lastWriteError() {
    std::lock_guard lock(lock_);
    return lastWriteError_;
}

void OstraLocalCache::writePhotoFiles(OstraWaypoint& waypoint) {
    (void)imageRoot();
    if (!waypoint.bigImageStored() || !waypoint.smallImageStored()) waypoint.saveThumbails();
    if (!waypoint.originalImageStored()) waypoint.saveOriginalImage();
}

void OstraLocalCache::saveCurrentTripWaypoints() { ask(nullptr); }

void OstraLocalCache::saveCurrentTripWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& changed) {
    ask(&changed);
}

void OstraLocalCache::ask(const std::vector<std::shared_ptr<OstraWaypoint>>* changed) {
    auto trip = currentTripSource ? currentTripSource() : nullptr;
    if (!trip) return;

    bool post = false;
    {
        std::lock_guard lock(requestLock_);
        auto same = std::find_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.trip == trip; });
        if (same == requests_.end()) {
            requests_.push_back({trip, 0, !changed, {}});
            same = requests_.end() - 1;
        }
        same->sequence = nextSequence_++;
        if (!changed) {
            same->everyPoint = true;
            same->changed.clear();
        } else if (!same->everyPoint) {
            same->changed.insert(same->changed.end(), changed->begin(), changed->end());
        }
        if (requestTaskEnds_.empty()) {
            auto app = ui::Application::sharedApplication();
            auto task = std::make_shared<ui::BackgroundTaskIdentifier>(ui::BackgroundTaskInvalid);
            // Weak: the application keeps this handler in its task map, so a
            // strong reference would keep both alive when the end never runs.
            auto endTask = [weakApp = std::weak_ptr<ui::Application>(app), task] {
                auto app = weakApp.lock();
                if (!app || *task == ui::BackgroundTaskInvalid) return;
                app->endBackgroundTask(*task);
                *task = ui::BackgroundTaskInvalid;
            };
            *task = app->beginBackgroundTaskWithExpirationHandler(endTask);
            requestTaskEnds_.push_back(endTask);
        }
        post = !flushPosted_;
        flushPosted_ = true;
    }
    if (post) {
        // Every save asked until the end of this turn shares one snapshot.
        core::dispatchMain([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->flushRequestedSaves();
        });
    }
}

void OstraLocalCache::flushRequestedSaves(bool now) {
    using Clock = std::chrono::steady_clock;
    std::vector<Request> requests;
    std::vector<std::function<void()>> taskEnds;
    {
        std::lock_guard lock(requestLock_);
        if (!now && !requests_.empty() && Clock::now() < nextSnapshotAt_) {
            flushPosted_ = true;  // asks meanwhile join these; the pause posts the flush
            flushAt(nextSnapshotAt_);
            return;
        }
    }
    if (!now && !warmedUp()) return;
    {
        std::lock_guard lock(requestLock_);
        requests.swap(requests_);
        taskEnds.swap(requestTaskEnds_);
        flushPosted_ = false;
    }
    if (requests.empty()) {
        for (auto& end : taskEnds) end();
        return;
    }
    const auto start = Clock::now();
    for (auto& request : requests) queueWrite(snapshotFor(request));
    const auto end = Clock::now();
    {
        std::lock_guard lock(requestLock_);
        nextSnapshotAt_ = end + std::min<Clock::duration>(kPauseFactor * (end - start), std::chrono::seconds(1));
    }

    auto self = shared_from_this();
    core::dispatchGlobal([self, taskEnds = std::move(taskEnds)] {
        for (;;) {
            std::optional<Snapshot> next;
            {
                std::lock_guard lock(self->queueLock_);
                if (self->waitingWrites_.empty()) break;
                auto first = self->waitingWrites_.begin();
                next = std::move(first->second);
                self->waitingWrites_.erase(first);
            }
            self->write(*next);
        }
        core::dispatchMain([taskEnds] {
            for (auto& end : taskEnds) end();  // the application is the main loop's
        });
    });
}

bool OstraLocalCache::warmedUp() {
    using Clock = std::chrono::steady_clock;
    std::shared_ptr<OstraTrip> trip;
    {
        std::lock_guard lock(requestLock_);
        // A save that names its changes snapshots only those when it can;
        // one trip is archived ahead (two wait on each other only at a sign-out).
        for (const auto& request : requests_)
            if (request.everyPoint) {
                trip = request.trip;
                break;
            }
    }
    if (!trip) return true;
    const auto start = Clock::now();
    const auto [done, archived] = warmUp(trip->localId, trip->points, start + warmSlice_);
    // After a long slice the snapshot takes a turn of its own.
    if (done && (archived == 0 || Clock::now() - start < warmSlice_ / 4)) return true;
    core::dispatchMain([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->flushRequestedSaves();
    });
    return false;
}

void OstraLocalCache::flushAt(std::chrono::steady_clock::time_point when) {
    {
        std::lock_guard lock(pause_->lock);
        if (pause_->waiting) return;
        pause_->waiting = true;
        pause_->cut = false;
    }
    // A thread of its own would do; the global queue has them ready. The
    // store is held weakly: a store gone (or a process reset) writes nothing.
    core::dispatchGlobal([pause = pause_, when, weak = weak_from_this()] {
        {
            std::unique_lock lock(pause->lock);
            pause->wake.wait_until(lock, when, [&] { return pause->cut; });
            pause->waiting = false;
        }
        core::dispatchMain([weak] {
            if (auto self = weak.lock()) self->flushRequestedSaves();
        });
    });
}

void OstraLocalCache::cutPause() {
    {
        std::lock_guard lock(pause_->lock);
        pause_->cut = true;
    }
    pause_->wake.notify_all();
}

void OstraLocalCache::queueWrite(Snapshot snapshot) {
    std::lock_guard lock(queueLock_);
    // A snapshot still waiting and older than this one would only be dropped by the writer.
    auto it = waitingWrites_.find(snapshot.tripLocalId);
    if (it == waitingWrites_.end()) waitingWrites_.emplace(snapshot.tripLocalId, std::move(snapshot));
    else if (it->second.sequence < snapshot.sequence) it->second = std::move(snapshot);
}

void OstraLocalCache::dropRequestedSaves(std::optional<uint64_t> tripLocalId) {
    std::vector<std::function<void()>> taskEnds;
    {
        std::lock_guard lock(requestLock_);
        std::erase_if(requests_, [&](const Request& r) { return !tripLocalId || r.trip->localId == *tripLocalId; });
        if (requests_.empty()) taskEnds.swap(requestTaskEnds_);
    }
    for (auto& end : taskEnds) end();
}

void OstraLocalCache::doSaveWork() {
    if (auto snapshot = takeSnapshot(true)) write(*snapshot);
}

void OstraLocalCache::saveTripPointsNow(const std::shared_ptr<OstraTrip>& trip) {
    if (trip) write(snapshotOf(trip->localId, trip->points, true, nextSequence_++));
}

void OstraLocalCache::saveCurrentTripData() {
    if (auto snapshot = takeSnapshot(false)) write(*snapshot);
}

void OstraLocalCache::saveCurrentTripWaypointImage(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint || !waypoint->hasPhoto()) return;
    std::lock_guard lock(lock_);
    writePhotoFiles(*waypoint);
}

void OstraLocalCache::waitForBackgroundSaves() {
    if (core::RunLoop::main().isMainThread()) flushRequestedSaves(true);
    cutPause();
    core::waitGlobalIdle();
}
