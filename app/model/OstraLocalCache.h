#pragma once
// The current-trip store: the current trip's points (waypoints and track
// points) in Documents/data/<trip local id>, three JPEG files per photo in
// Documents/images/<waypoint local id>_{originalImg,bigImg,smallImg}.jpeg,
// and the per-user private-message histories in the user defaults. The trip
// object itself lives in Documents/app.data, written by the app state.
// One store exists, owned by the app state (OstraModel::localCache).
//
// Threads: call everything from the main loop. saveCurrentTripWaypoints
// notes the trip, and at the end of the loop turn takes one snapshot for all
// the saves asked in that turn (the archive of the trip's points as they are
// then, and the list of photo waypoints); it writes it on a global queue
// inside a background task, and when saves come faster than the disk takes
// them only the newest waiting snapshot of a trip is written. After a
// snapshot that held the main loop for d, the next one waits until 100 d
// (at most a second) has passed, so saves asked meanwhile share it and
// snapshots take at most about 1% of the main loop (a trip of 22,000 points:
// about 5 ms a snapshot, so a save reaches the disk within about half a
// second plus the write). When thousands of points are not in the last
// snapshot (a long trip just made current), they are archived ahead, a slice
// of the loop's turns at a time (warmSlice each), before the snapshot that
// takes them; a point changed meanwhile is archived again by the snapshot.
// doSaveWork snapshots and writes at once on the calling thread.
// Saves asked and not yet written are written at once when the application
// will terminate or enters the background, and at process exit (std::exit
// or a return from main) for the store given to saveAtProcessExit.
// Writes run under the store's lock, one after the other, never
// interleaved, and a snapshot older than one already written (or than a
// clearAllForTrip of its trip) is dropped rather than written over newer data.
//
// Snapshots stay cheap on a long trip: each point's archived form is kept
// (as its place in the joined text of its run of points, not a copy of its
// own) with a 128-bit digest of the values it was made from (core::Digest128:
// a copy of them cost more than the text), and only points whose archived
// values changed are archived again (a point kept as a row, which never
// changes, is known by its serial and archived once; it stays a row) (points with a place, whose object may
// change in place, every time), all of a snapshot's with one archiver (its
// buffers and class names kept from one point to the next). A run whose
// points are the same ones in the same places keeps its text, so a point
// added at the end joins the last run only. The file is byte for
// byte the keyed archive of the points array; when objects are shared (a
// point listed twice, a place two points hold) the whole array is archived
// at once instead.
//
// Writes stay cheap on a long trip too: once the points file is large
// (journalFrom bytes) and this process wrote it, a save appends only the runs
// of points that changed to the journal beside it ("<file>.journal", see
// OstraPointsJournal.h), flushed before the save counts as written; the points
// file is written whole again (and the journal removed) when the journal
// reaches half its size, when points were shared, and at the first save of
// each process, straight from the kept runs (never gathered into one buffer
// of the file's size). Readers apply the journal to the points file; a journal left
// beside another points file is ignored, and a record cut short by a kill
// ends it.
//
// Files are written whole or not at all; a failed write keeps the previous
// file, is logged (lastWriteError), and keeps the points and photos in
// memory, so the next save writes them again; the first failure for want of
// room tells the user once. A folder in the way of the points file is kept
// aside. Photo files that exist are never written again; once found they are
// not looked for again by this store until files are cleared.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/model/OstraPointList.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Digest.h"
#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"

class OstraMessage;  // app/notification: the default message class of the typed history calls
class OstraTrip;
class OstraWaypoint;
namespace pointsjournal {
struct BaseMark;
}

class OstraLocalCache : public OstraRequestDelegate, public std::enable_shared_from_this<OstraLocalCache> {
public:
    // Folder paths set, requireUpdateDisk NO, an idle accessor, and
    // clearMemory observing the system's memory warning.
    OstraLocalCache();
    ~OstraLocalCache() override;

    // --- Wiring (set by the app state when it makes the store) ---------------
    // The current trip, or nullptr without one. Called on the main loop.
    std::function<std::shared_ptr<OstraTrip>()> currentTripSource;
    // The trips held in app.data by user id: an empty map when the file is
    // missing, an error when it exists but cannot be read or when a damaged
    // copy is kept aside (the trips it held are unknown). Wired by the app state.
    std::function<core::Result<std::map<uint64_t, std::shared_ptr<OstraTrip>>>()> storedTrips;
    // Run at the end of clearUsersNonCurrentTrips: the app state's
    // dumpTripsInfoToDisk.
    std::function<void()> dumpTripsInfoToDisk;

    // --- Folders ------------------------------------------------------------
    // Documents/data and Documents/images, created (with parents) when missing.
    core::fs::path documentRoot();
    core::fs::path imageRoot();

    // --- Saving -------------------------------------------------------------
    // The normal save: nothing without a current trip; otherwise begins a
    // background task, and at the end of this loop turn (or once the pause
    // after the last snapshot is over; at once in waitForBackgroundSaves)
    // snapshots the points of the trip current now, and writes them and the
    // missing photo files on a global queue. clearAllForTrip drops it.
    void saveCurrentTripWaypoints();
    // The same when the caller knows which points it changed since it last
    // asked a save and changed nothing else (the sync service marking points
    // uploaded): unless another save asked meanwhile did not say so, or the
    // points were added, removed or moved since the last snapshot, the
    // snapshot archives those points again instead of comparing every point
    // of the trip, so its cost follows the points changed, not the trip's length.
    void saveCurrentTripWaypoints(const std::vector<std::shared_ptr<OstraWaypoint>>& changed);
    // Snapshots and writes now, on the calling thread (the editors' save).
    void doSaveWork();
    // Writes only data/<current trip local id>, now.
    void saveCurrentTripData();
    // Writes the points and missing photo files of any trip, now, on the
    // calling thread (the main loop): a trip that stopped being current
    // while a step of its upload ran.
    void saveTripPointsNow(const std::shared_ptr<OstraTrip>& trip);
    // Writes the missing photo files of one waypoint (both thumbnails when
    // either is missing, the original when it is missing); skips waypoints
    // without a photo.
    void saveCurrentTripWaypointImage(const std::shared_ptr<OstraWaypoint>& waypoint);
    // Takes the snapshot of saves still waiting for the end of the turn (on
    // the main loop), then blocks until every background save queued so far
    // has finished (tests, and the app's orderly end).
    void waitForBackgroundSaves();
    // At process exit, writes on the exiting thread the saves `store` was
    // asked for and has not written (snapshotted there when it is the main
    // thread). One store at a time: the app state's; a later call replaces it.
    static void saveAtProcessExit(const std::shared_ptr<OstraLocalCache>& store);

    // --- Reading ------------------------------------------------------------
    // All saved points of the current trip (waypoints included), in stored
    // order; nullopt without a current trip, without the file, or when the
    // file cannot be read (a broken file is kept aside, not overwritten).
    // Waits for a write that runs (the store's lock).
    std::optional<OstraPointList> trackpoints();
    // The saved points of any trip by its local id (same rules).
    std::optional<OstraPointList> pointsForTrip(uint64_t tripLocalId);
    // A points file alone (no journal), read as those are: its track points
    // become rows as they are read. nullopt when it cannot be read (a broken
    // file is moved aside).
    static std::optional<OstraPointList> readPointsFile(const core::fs::path& path);
    // The photo read from the waypoint's file; nullopt for a missing or empty
    // id (without touching the disk), a missing file or unreadable data.
    std::optional<gfx::Image> originalPhotoForWaypointWithId(const std::optional<std::string>& waypointId);
    std::optional<gfx::Image> bigPhotoForWaypointWithId(const std::optional<std::string>& waypointId);
    std::optional<gfx::Image> smallPhotoForWaypointWithId(const std::optional<std::string>& waypointId);

    // --- Clearing -----------------------------------------------------------
    // Deletes data/<t> and every images/ entry of the trip's waypoints (names
    // starting with "<t>-", so trip 12 never touches trip 123). Saves of t
    // asked or snapshotted before this call are dropped.
    void clearAllForTrip(uint64_t tripLocalId);
    // Deletes every points file and photo file that belongs neither to a
    // trip held in app.data (any user, as storedTrips gives them) nor to the
    // current trip, then runs dumpTripsInfoToDisk. Files kept aside by a
    // reader (".broken-<n>") are never deleted. When storedTrips reports an
    // error (app.data cannot be read, or a damaged copy of it is kept
    // aside), or is not wired, nothing is deleted and the error is returned.
    core::Status clearUsersNonCurrentTrips();

    // --- Message history (user defaults) -------------------------------------
    // The store keeps messages as archived objects and knows them only as
    // core::Archivable: the message class (OstraMessage) belongs to the
    // message pages above the model. The typed calls are templates that the
    // callers, who know the class, instantiate.
    //
    // The last 25 stored messages of class Message with that user, in stored
    // order (all when fewer); nullopt when none is stored.
    template <class Message = OstraMessage>
    std::optional<std::vector<std::shared_ptr<Message>>> messageHistoryWithUserId(uint64_t userId) {
        auto stored = archivedMessageHistory(userId);
        if (!stored) return std::nullopt;
        std::vector<std::shared_ptr<Message>> messages;
        for (auto& object : *stored)
            if (auto message = std::dynamic_pointer_cast<Message>(std::move(object)))
                messages.push_back(std::move(message));
        if (messages.empty()) return std::nullopt;
        if (messages.size() > kMessageHistoryShown)
            messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(kMessageHistoryShown));
        return messages;
    }
    // Stores the whole array for that user under "<own id>-MH" (nothing for an
    // empty array) and synchronizes. A stored value that cannot be read is
    // kept under "<own id>-MH.broken-<n>" first, never replaced.
    template <class Message = OstraMessage>
    void setMessages(const std::vector<std::shared_ptr<Message>>& messages, uint64_t receiverId) {
        setArchivedMessages(std::vector<std::shared_ptr<core::Archivable>>(messages.begin(), messages.end()),
                            receiverId);
    }
    static constexpr size_t kMessageHistoryShown = 25;
    // Every stored message with that user, of whatever archived class;
    // nullopt when nothing is stored or the history cannot be read.
    std::optional<std::vector<std::shared_ptr<core::Archivable>>> archivedMessageHistory(uint64_t userId);
    void setArchivedMessages(const std::vector<std::shared_ptr<core::Archivable>>& messages, uint64_t receiverId);
    // The value under "<own id>-<other id>-FIRST_MID" (null when none).
    Json oldestMessageIdWithUserId(uint64_t userId);
    void setOldestMessageId(const Json& messageId, uint64_t WithUserId);

    // --- Request delegate -----------------------------------------------------
    // Removes the defaults entry named after the waypoint under "waypoint" in
    // the request's user info (its local id text, or an object with
    // "localId"), and synchronizes. The other two do nothing.
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

    // Memory warning: nothing to drop.
    void clearMemory() {}

    // NO at creation and after every save that wrote everything; YES after
    // one that failed.
    bool requireUpdateDisk() const { return requireUpdateDisk_; }
    // Why the last save failed; nullopt once a save wrote everything.
    std::optional<core::Error> lastWriteError();
    void setRequireUpdateDisk(bool value) { requireUpdateDisk_ = value; }

    // Made at creation; starts nothing.
    std::shared_ptr<OstraHTTPAccessor> accessor;

    // The size from which a points file gets a journal instead of being
    // written whole at each save (tests lower it to see journals on small trips).
    static constexpr uint64_t kJournalFrom = 1 << 20;
    void setJournalFrom(uint64_t bytes) { journalFrom_ = bytes; }
    // The longest a turn of the loop archives points ahead of a background
    // snapshot (tests shorten it to see a save spread over many turns).
    static constexpr std::chrono::milliseconds kWarmSlice{25};
    void setWarmSlice(std::chrono::microseconds slice) { warmSlice_ = slice; }

private:
    struct Fragment;    // one point's archived form and a digest of the values it was made from
    struct PointCache;  // the fragments of the last snapshot, in its order
    // What one save writes, taken on the main loop.
    struct Snapshot {
        uint64_t tripLocalId = 0;
        uint64_t sequence = 0;
        // The points archived one by one, in runs of consecutive points joined
        // with ","; the writer joins the runs into the array;
        std::vector<std::shared_ptr<const std::string>> runs;
        size_t count = 0;  // points
        // or, when they cannot be (a point listed twice, places shared), the whole archive.
        std::optional<core::Result<core::Data>> whole;
        std::shared_ptr<const std::vector<std::shared_ptr<OstraWaypoint>>> photoPoints;
        bool withPhotos = true;
        bool records = false;  // a point holds a flat record (the file's head says so)
    };
    // A save asked in this loop turn and not yet snapshotted.
    struct Request {
        std::shared_ptr<OstraTrip> trip;
        uint64_t sequence = 0;  // taken when last asked: a direct save after it is newer
        bool everyPoint = true;  // some ask did not say what it changed
        std::vector<std::shared_ptr<OstraWaypoint>> changed;  // otherwise, what the asks changed
    };
    // The wait of saves asked too soon after a snapshot, on a global queue thread.
    struct Pause {
        std::mutex lock;
        std::condition_variable wake;
        bool waiting = false;
        bool cut = false;  // end the wait now
    };

    std::optional<Snapshot> takeSnapshot(bool withPhotos);
    // The snapshot a save request asks for.
    Snapshot snapshotFor(const Request& request);
    // The snapshot archiving again only `changed`; nullopt when every point
    // must be looked at (the last snapshot was of other points or written
    // whole, a changed point is not in it, holds a place, or changed kind of archive).
    std::optional<Snapshot> snapshotOfChanged(uint64_t tripLocalId, const OstraPointList& points,
                                              const std::vector<std::shared_ptr<OstraWaypoint>>& changed,
                                              uint64_t sequence);
    void ask(const std::vector<std::shared_ptr<OstraWaypoint>>* changed);
    // Reads rows as they are: the trip's track points stay rows.
    Snapshot snapshotOf(uint64_t tripLocalId, const OstraPointList& points, bool withPhotos, uint64_t sequence);
    // Snapshots the saves asked so far and hands them to the writer; unless
    // `now`, waits first for the pause after the last snapshot, and for the
    // points archived ahead (warmedUp).
    void flushRequestedSaves(bool now = false);
    // Archives ahead, for one slice, points the saves asked will snapshot and
    // no snapshot holds; false when more is left or the slice was long, and
    // the flush is posted again for the next turn.
    [[nodiscard]] bool warmedUp();
    struct Warming {
        bool done = false;     // no point of the list is left to archive ahead
        size_t archived = 0;   // points archived (or their kept form copied) in this call
    };
    // Archives ahead, until `until`, the points of trip `tripLocalId` when at
    // least kWarmFrom of them are not in the last snapshot: into the next
    // snapshot's cache, which takes the last one's place once it holds every point.
    [[nodiscard]] Warming warmUp(uint64_t tripLocalId, const OstraPointList& points,
                                 std::chrono::steady_clock::time_point until);
    static constexpr size_t kWarmFrom = 4096;
    // Runs flushRequestedSaves on the main loop at `when`, or when the pause is cut.
    void flushAt(std::chrono::steady_clock::time_point when);
    void cutPause();
    // Drops the saves asked and not yet snapshotted, for one trip or all;
    // ends their background tasks.
    void dropRequestedSaves(std::optional<uint64_t> tripLocalId);
    // Hands a snapshot to the global queue, replacing an older one of the same trip still waiting.
    void queueWrite(Snapshot snapshot);
    // The points file's bytes for a snapshot of runs, in pieces (views of the
    // runs, and of `checksumMember`, which it fills), and their checksum and size.
    static pointsjournal::BaseMark archivePieces(const Snapshot& snapshot, std::vector<std::string_view>& pieces,
                                                 std::string& checksumMember);
    void write(const Snapshot& snapshot);
    // What the points file and its journal hold, as this process wrote them.
    struct OnDisk {
        std::string checksum;  // the points file's
        uint64_t size = 0;
        uint64_t journalSize = 0;  // 0: no journal
        std::vector<std::shared_ptr<const std::string>> runs;
        size_t count = 0;
        bool records = false;
    };
    // Writes the snapshot's points: appended to the journal when it can be,
    // else the whole points file. Lock held.
    std::optional<core::Error> writePoints(const Snapshot& snapshot, const core::fs::path& path);
    // The journal's record for the snapshot; nullopt when the points file must be written whole. Lock held.
    std::optional<std::string> journalRecord(const Snapshot& snapshot, const core::fs::path& path);
    // The archived form of one point, made with `archiver` (emptied first:
    // a snapshot reuses one for all its points); `values` only when it can be reused.
    static Fragment encodePoint(const std::shared_ptr<OstraWaypoint>& point, core::KeyedArchiver& archiver);
    static Fragment encodeRow(const OstraTrackRow& row, core::KeyedArchiver& archiver);
    // Whether a point still archives to the fragment's bytes.
    static bool stillEncodes(const Fragment& fragment, const OstraWaypoint& point);
    // References to the point's archived fields (defined and used in the .cpp only).
    static auto archivedFields(const OstraWaypoint& point);
    // The digest of those fields, as the archiver tells them apart.
    static core::Digest128::Value digestOf(const OstraWaypoint& point);
    // The photo files of one waypoint known to have a photo. Lock held.
    void writePhotoFiles(OstraWaypoint& waypoint);
    // Whether a snapshot is newer than what was written or cleared for its trip; records it. Lock held.
    bool claim(uint64_t tripLocalId, uint64_t sequence);
    // Logs a failed save and, the first time the disk is full, tells the user. Lock held.
    void reportWriteFailure(uint64_t tripLocalId, const core::Error& error);
    std::optional<gfx::Image> photo(const std::optional<std::string>& waypointId, const char* suffix);
    std::string ownUserIdText() const;

    std::atomic<bool> requireUpdateDisk_{false};
    core::fs::path dataRootPath_;
    core::fs::path imageRootPath_;
    std::mutex lock_;  // the store's lock: one save or clear at a time
    std::atomic<uint64_t> nextSequence_{1};
    std::map<uint64_t, uint64_t> written_;  // trip local id -> newest sequence written or cleared
    std::map<uint64_t, OnDisk> onDisk_;  // trip local id -> its files as last written; under lock_
    std::atomic<uint64_t> journalFrom_{kJournalFrom};
    std::chrono::microseconds warmSlice_{kWarmSlice};  // main loop
    std::unordered_set<std::string> photosStored_;  // local ids whose three photo files were found; under lock_
    std::optional<core::Error> lastWriteError_;  // under lock_
    std::atomic<bool> toldDiskFull_{false};

    std::mutex requestLock_;  // the three below
    std::vector<Request> requests_;
    std::vector<std::function<void()>> requestTaskEnds_;  // the background tasks of those saves
    bool flushPosted_ = false;
    std::chrono::steady_clock::time_point nextSnapshotAt_;  // main loop
    std::shared_ptr<Pause> pause_ = std::make_shared<Pause>();

    std::mutex cacheLock_;
    std::unique_ptr<PointCache> pointCache_;
    std::unique_ptr<PointCache> pendingCache_;  // being made ahead for trip pendingTrip_
    uint64_t pendingTrip_ = 0;

    std::mutex queueLock_;
    std::map<uint64_t, Snapshot> waitingWrites_;  // trip local id -> newest snapshot not yet taken by a writer

    // Writes the saves asked and the snapshots waiting, here and now.
    void writePendingSavesHere();

    core::ObserverToken memoryWarning_;
    std::vector<core::ObserverToken> leaving_;  // will terminate, did enter background
    std::shared_ptr<core::NotificationCenter> systemCenter_;
};
