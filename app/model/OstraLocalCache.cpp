#include "app/model/OstraLocalCache.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPointsJournal.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraRequest.h"
#include "platform/core/Bundle.h"
#include "platform/core/Digest.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

namespace {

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
    // Saves still waiting for their pause would be lost if the app ends or is
    // suspended meanwhile.
    // Ending: written here and now. Suspended: snapshotted now and written
    // in the background task each save holds.
    leaving_.push_back(
        systemCenter_->addObserverForName(core::UIApplicationWillTerminateNotification, nullptr,
                                          [this](const core::Notification&) { writePendingSavesHere(); }));
    leaving_.push_back(systemCenter_->addObserverForName(core::UIApplicationDidEnterBackgroundNotification, nullptr,
                                                         [this](const core::Notification&) {
                                                             if (requireUpdateDisk_)
                                                                 saveCurrentTripWaypoints();  // a failed save
                                                             flushRequestedSaves(true);
                                                             cutPause();
                                                         }));
}

namespace {
// The store whose saves are written at process exit.
std::weak_ptr<OstraLocalCache>& exitStore() {
    static std::weak_ptr<OstraLocalCache> store;
    return store;
}
std::mutex& exitStoreLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

void OstraLocalCache::saveAtProcessExit(const std::shared_ptr<OstraLocalCache>& store) {
    // Made first, so they outlive the handler registered after them.
    exitStoreLock();
    exitStore();
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit([] {
            std::shared_ptr<OstraLocalCache> store;
            {
                std::lock_guard lock(exitStoreLock());
                store = exitStore().lock();
            }
            if (store) store->writePendingSavesHere();
        });
    });
    std::lock_guard lock(exitStoreLock());
    exitStore() = store;
}

void OstraLocalCache::writePendingSavesHere() {
    std::vector<Request> requests;
    std::vector<std::function<void()>> taskEnds;
    {
        std::lock_guard lock(requestLock_);
        requests.swap(requests_);
        if (core::RunLoop::main().isMainThread()) taskEnds.swap(requestTaskEnds_);
    }
    // The points are the main loop's: snapshot them only there.
    if (core::RunLoop::main().isMainThread()) {
        for (auto& request : requests) write(snapshotFor(request));
        if (requests.empty() && requireUpdateDisk_) doSaveWork();  // the last save failed: once more
    }
    std::map<uint64_t, Snapshot> waiting;
    {
        std::lock_guard lock(queueLock_);
        waiting.swap(waitingWrites_);
    }
    for (auto& [trip, snapshot] : waiting) write(snapshot);
    for (auto& end : taskEnds) end();
}

OstraLocalCache::~OstraLocalCache() {
    systemCenter_->removeObserver(memoryWarning_);
    for (auto& token : leaving_) systemCenter_->removeObserver(token);
    // Saves asked and never snapshotted end their tasks (on the main loop, which owns the application).
    for (auto& end : requestTaskEnds_) core::dispatchMain(std::move(end));
    cutPause();
}

// A folder that cannot be made fails the writes into it, which report it.
core::fs::path OstraLocalCache::documentRoot() {
    if (!core::isDirectory(dataRootPath_)) core::createDirectories(dataRootPath_).ignore();
    return dataRootPath_;
}

core::fs::path OstraLocalCache::imageRoot() {
    if (!core::isDirectory(imageRootPath_)) core::createDirectories(imageRootPath_).ignore();
    return imageRootPath_;
}

// --- Saving -------------------------------------------------------------------

namespace {

using pointsjournal::kArchiveHead;
using pointsjournal::kArchiveTail;
using pointsjournal::kRecordsArchiveHead;

// Exact equality of what the archiver prints: 0.0 and -0.0 print apart.
template <typename T>
bool same(const T& a, const T& b) {
    return a == b;
}
bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool same(const geo::Coordinate& a, const geo::Coordinate& b) {
    return same(a.latitude, b.latitude) && same(a.longitude, b.longitude);
}
bool same(const gfx::Size& a, const gfx::Size& b) { return same(a.width, b.width) && same(a.height, b.height); }
bool same(const std::optional<core::Date>& a, const std::optional<core::Date>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same(a->timeIntervalSince1970(), b->timeIntervalSince1970());
}
// Dates bit for bit too (their == takes -0.0 for 0.0, which the archive tells apart).
bool same(const core::CompactOptionalDate& a, const core::CompactOptionalDate& b) {
    return same(a.optional(), b.optional());
}
template <OstraSyncDateRole R>
bool same(const OstraSyncDate<R>& a, const OstraSyncDate<R>& b) {
    return same(a.optional(), b.optional());
}

// A URL is kept as the text the archiver prints: the parsed object is ten times larger.
bool same(const core::HeapOptional<std::string>& kept, const core::HeapOptional<core::Url>& url) {
    if (kept.has_value() != url.has_value()) return false;
    return !kept || *kept == url->absoluteString();
}

template <typename T>
struct Kept {
    using type = T;
    static const T& keep(const T& value) { return value; }
};
template <>
struct Kept<core::HeapOptional<core::Url>> {
    using type = core::HeapOptional<std::string>;  // most points have none: 8 bytes
    static type keep(const core::HeapOptional<core::Url>& url) { return url ? type(url->absoluteString()) : type(); }
};

template <typename>
struct ValuesOf;
template <typename... T>
struct ValuesOf<std::tuple<T&...>> {
    using type = std::tuple<typename Kept<std::remove_const_t<T>>::type...>;
};

template <typename Values, typename Refs, size_t... I>
bool sameValues(const Values& values, const Refs& refs, std::index_sequence<I...>) {
    return (same(std::get<I>(values), std::get<I>(refs)) && ...);
}

template <typename Values, typename Refs, size_t... I>
Values keptValues(const Refs& refs, std::index_sequence<I...>) {
    return Values(Kept<std::remove_cvref_t<std::tuple_element_t<I, Refs>>>::keep(std::get<I>(refs))...);
}

}  // namespace

// Every field encodeWithCoder writes except the place (a point with a place
// is archived each time). Grouped by size, the booleans last: a copy of them
// is kept for every point, and a tuple leaves no padding between equal sizes.
auto OstraLocalCache::archivedFields(const OstraWaypoint& w) {
    return std::tie(w.localId, w.coordinate_, w.realCoordinate_, w.imageSize, w.timezone, w.date, w.localTrackId,
                    w.lastModified, w.syncDate, w.remoteId, w.localStamp, w.note, w.travelId, w.city, w.province,
                    w.countryCode, w.countryName, w.linkedSleepIdentifier, w.photoMetadata, w.storedCameraName(),
                    w.image_m, w.image_s, w.dirtyMode, w.type_, w.privacy, w.isActive, w.isRecommended_, w.syncSina,
                    w.syncTencent, w.cover, w.imageUpdate, w.includesEXIFDate_, w.isStartPoint, w.isEndPoint);
}

// The point's object as it sits in the array is not kept twice: once its
// run is joined, the fragment only says where in the run's text it is.
struct OstraLocalCache::Fragment {
    using Values = ValuesOf<decltype(archivedFields(std::declval<const OstraWaypoint&>()))>::type;
    std::string fresh;  // the text while its run is not joined yet (empty once joined)
    uint32_t offset = 0, length = 0;  // in its run's text once joined; length 0: "null"
    bool failed = false;  // the point could not be archived
    bool piecewise = true;  // no "$id" of its own: it can sit beside other points
    bool photo = false;  // its photo files are written with the points
    bool records = false;  // it holds a flat record: the file needs the records head
    std::optional<Values> values;  // what it was made from; none when it must be made again each time
};

// Less room than this in the photo folder: a failed photo write is a full disk.
constexpr uintmax_t kFullDiskBytes = 1 << 20;

// After a snapshot that held the main loop for d, the next waits until this
// many times d has passed: snapshots then take at most 1% of the loop.
constexpr int kPauseFactor = 100;

// Points are joined in runs of this many: a save copies one pointer per run,
// and a changed point costs joining its run again and appending it to the journal.
constexpr size_t kRunLength = 64;

struct OstraLocalCache::PointCache {
    struct Slot {
        std::shared_ptr<OstraWaypoint> point;  // held, so its address names no other point
        Fragment fragment;
    };
    std::vector<Slot> slots;                                 // the last snapshot's points, in order
    std::vector<const OstraWaypoint*> order;  // their addresses side by side: a quick same-order check
    std::vector<std::shared_ptr<const std::string>> runs;  // slots [k * kRunLength, ...) joined
    // What the last snapshot that looked at every point found: the archive
    // needs the records head; it was written whole; its photo points (nullptr: not looked for).
    bool records = false;
    bool whole = true;
    std::shared_ptr<const std::vector<std::shared_ptr<OstraWaypoint>>> photos;
    std::unordered_map<const OstraWaypoint*, size_t> index;  // slot of each point; made when first needed
    size_t next = 0;  // the slot after the last changed point found: the next one is often a little further on

    // The text of slot i's point: `heldIn` is the run text it was joined
    // into (or nullptr when it never was).
    static std::string_view textOf(const Fragment& fragment, const std::string* heldIn) {
        if (!fragment.fresh.empty()) return fragment.fresh;
        if (fragment.length == 0 || !heldIn) return "null";
        return std::string_view(*heldIn).substr(fragment.offset, fragment.length);
    }
    // The text of slot i as the cache holds it now (its run joined or not).
    std::string_view textOf(size_t i) const {
        const size_t run = i / kRunLength;
        return textOf(slots[i].fragment, run < runs.size() ? runs[run].get() : nullptr);
    }

    // Run `run` joined from its slots' texts; `heldIn(i)` is the run text slot
    // i's fragment was joined into. Each fragment then points into the new text.
    template <typename HeldIn>
    std::shared_ptr<const std::string> joined(size_t run, HeldIn heldIn) {
        const size_t begin = run * kRunLength, end = std::min(slots.size(), (run + 1) * kRunLength);
        size_t size = 0;
        for (size_t i = begin; i < end; ++i) size += textOf(slots[i].fragment, heldIn(i)).size() + 1;
        std::string text;
        text.reserve(size);
        std::vector<std::pair<uint32_t, uint32_t>> places(end - begin);
        for (size_t i = begin; i < end; ++i) {
            if (i > begin) text += ',';
            const auto piece = textOf(slots[i].fragment, heldIn(i));
            places[i - begin] = {static_cast<uint32_t>(text.size()), static_cast<uint32_t>(piece.size())};
            text += piece;
        }
        for (size_t i = begin; i < end; ++i) {
            auto& fragment = slots[i].fragment;
            const bool isNull = fragment.fresh.empty() && fragment.length == 0;
            std::string().swap(fragment.fresh);
            std::tie(fragment.offset, fragment.length) = isNull ? std::pair<uint32_t, uint32_t>{} : places[i - begin];
        }
        return std::make_shared<const std::string>(std::move(text));
    }
    // Joins again a run whose slots stayed where they were.
    void join(size_t run) {
        const std::string* old = runs[run].get();
        runs[run] = joined(run, [old](size_t) { return old; });
    }
};

OstraLocalCache::Fragment OstraLocalCache::encodePoint(const std::shared_ptr<OstraWaypoint>& point,
                                                       core::KeyedArchiver& archiver) {
    Fragment fragment;
    if (!point) return fragment;
    fragment.photo = point->hasPhoto();
    archiver.reset();
    archiver.encodeObject(point, "root");
    auto members = archiver.encodedMembers();
    if (!members) {
        fragment.failed = true;
        return fragment;
    }
    fragment.records = archiver.usesRecords();
    constexpr std::string_view kRootKey = R"("root":)";
    if (archiver.sharesObjects() || !members->starts_with(kRootKey)) {
        fragment.piecewise = false;  // objects shared inside it: only the whole archive numbers them right
        return fragment;
    }
    // The point's object, as the whole archive holds it.
    fragment.fresh = members->substr(kRootKey.size());
    // A place is an object of its own that may change in place; a subclass may archive more.
    if (!point->storedPoi() && typeid(*point) == typeid(OstraWaypoint)) {
        using Values = Fragment::Values;
        fragment.values =
            keptValues<Values>(archivedFields(*point), std::make_index_sequence<std::tuple_size_v<Values>>());
    }
    return fragment;
}

bool OstraLocalCache::stillEncodes(const Fragment& fragment, const OstraWaypoint& point) {
    if (!fragment.values || point.storedPoi()) return false;
    using Values = Fragment::Values;
    return sameValues(*fragment.values, archivedFields(point), std::make_index_sequence<std::tuple_size_v<Values>>());
}

OstraLocalCache::Snapshot OstraLocalCache::snapshotOf(uint64_t tripLocalId,
                                                      const std::vector<std::shared_ptr<OstraWaypoint>>& points,
                                                      bool withPhotos, uint64_t sequence) {
    Snapshot snapshot;
    snapshot.tripLocalId = tripLocalId;
    snapshot.withPhotos = withPhotos;
    snapshot.sequence = sequence;
    bool whole = false;
    {
        std::lock_guard lock(cacheLock_);
        if (!pointCache_) pointCache_ = std::make_unique<PointCache>();
        auto& cache = *pointCache_;
        const size_t count = points.size();
        const size_t runCount = (count + kRunLength - 1) / kRunLength;
        std::vector<bool> dirty;
        // One archiver for every point archived in this snapshot, made when the first one is.
        std::optional<core::KeyedArchiver> archiver;
        auto encode = [&archiver](const std::shared_ptr<OstraWaypoint>& point) {
            if (!archiver) archiver.emplace();
            return encodePoint(point, *archiver);
        };
        std::unordered_set<const OstraPlace*> places;
        auto photos = std::make_shared<std::vector<std::shared_ptr<OstraWaypoint>>>();
        // A place (or a larger place above it) two points share is one object
        // in the archive; so is a point listed twice: only the whole archive says so.
        auto note = [&](const PointCache::Slot& slot) {
            if (!slot.point) return;
            if (slot.fragment.failed || !slot.fragment.piecewise) whole = true;
            if (withPhotos && slot.fragment.photo) photos->push_back(slot.point);
            if (slot.fragment.records) snapshot.records = true;
            for (const OstraPlace* place = slot.point->storedPoi().get(); place && !whole;
                 place = place->parentPlace.get())
                if (!places.insert(place).second) whole = true;
        };
        // Archives the point again unless its fragment still holds; true when the bytes changed.
        // `heldIn`: the run text the slot's old fragment was joined into.
        auto refresh = [&](PointCache::Slot& slot, const std::string* heldIn) {
            if (!slot.point || stillEncodes(slot.fragment, *slot.point)) return false;
            auto fragment = encode(slot.point);
            const bool changed = PointCache::textOf(fragment, nullptr) != PointCache::textOf(slot.fragment, heldIn) ||
                                 fragment.photo != slot.fragment.photo;
            slot.fragment = std::move(fragment);
            return changed;
        };

        bool sameOrder = cache.order.size() == count;
        for (size_t i = 0; sameOrder && i < count; ++i) sameOrder = cache.order[i] == points[i].get();
        if (sameOrder) {
            // The usual case: the same points as last time, a few changed.
            dirty.assign(runCount, false);
            for (size_t i = 0; i < count; ++i) {
                auto& slot = cache.slots[i];
                if (refresh(slot, cache.runs[i / kRunLength].get())) dirty[i / kRunLength] = true;
                note(slot);
            }
        } else {
            // Points added, removed or moved: keep the fragments of those still listed.
            std::unordered_map<const OstraWaypoint*, size_t> previous;
            previous.reserve(cache.slots.size());
            for (size_t i = 0; i < cache.slots.size(); ++i)
                if (cache.slots[i].point) previous.emplace(cache.slots[i].point.get(), i);
            constexpr size_t kNew = static_cast<size_t>(-1);
            std::vector<size_t> from(count, kNew);  // the slot each fragment came from
            std::vector<PointCache::Slot> slots(count);
            std::unordered_set<const OstraWaypoint*> listed;
            auto heldIn = [&cache, &from](size_t i) -> const std::string* {
                return from[i] == kNew ? nullptr : cache.runs[from[i] / kRunLength].get();
            };
            // A run keeps its text when it holds the same points at the same places, none archived again.
            dirty.assign(runCount, false);
            for (size_t i = 0; i < count; ++i) {
                auto& slot = slots[i];
                slot.point = points[i];
                if (!slot.point) {
                    dirty[i / kRunLength] = true;
                    continue;
                }
                if (!listed.insert(slot.point.get()).second) {
                    whole = true;  // listed twice
                    slot.fragment = encode(slot.point);
                    dirty[i / kRunLength] = true;
                    note(slot);
                    continue;
                }
                if (auto it = previous.find(slot.point.get()); it != previous.end()) {
                    slot.fragment = std::move(cache.slots[it->second].fragment);
                    from[i] = it->second;
                } else {
                    slot.fragment.values.reset();
                }
                if (refresh(slot, heldIn(i)) || from[i] != i) dirty[i / kRunLength] = true;
                note(slot);
            }
            // A run that lost or gained places at its end is joined again too.
            for (size_t run = 0; run < runCount; ++run) {
                const size_t end = std::min(count, (run + 1) * kRunLength);
                if (run >= cache.runs.size() || std::min(cache.slots.size(), (run + 1) * kRunLength) != end)
                    dirty[run] = true;
            }
            // Joined from the old runs' texts, then the old runs go.
            std::vector<std::shared_ptr<const std::string>> runs(runCount);
            for (size_t run = 0; run < runCount && run < cache.runs.size(); ++run)
                if (!dirty[run]) runs[run] = cache.runs[run];
            cache.slots = std::move(slots);
            for (size_t run = 0; run < runCount; ++run)
                if (dirty[run]) runs[run] = cache.joined(run, heldIn);
            cache.runs = std::move(runs);
            cache.order.resize(count);
            for (size_t i = 0; i < count; ++i) cache.order[i] = cache.slots[i].point.get();
            cache.index.clear();
            std::fill(dirty.begin(), dirty.end(), false);  // joined above
        }

        for (size_t run = 0; run < runCount; ++run)
            if (dirty[run]) cache.join(run);
        snapshot.runs = cache.runs;
        snapshot.count = count;
        cache.records = snapshot.records;
        cache.whole = whole;
        cache.photos = withPhotos ? photos : nullptr;
        if (withPhotos) snapshot.photoPoints = std::move(photos);
    }
    if (whole) {
        snapshot.runs.clear();
        snapshot.whole = core::KeyedArchiver::archivedDataWithRootObject(points);
    }
    return snapshot;
}

std::optional<OstraLocalCache::Snapshot> OstraLocalCache::snapshotOfChanged(
    uint64_t tripLocalId, const std::vector<std::shared_ptr<OstraWaypoint>>& points,
    const std::vector<std::shared_ptr<OstraWaypoint>>& changed, uint64_t sequence) {
    std::lock_guard lock(cacheLock_);
    if (!pointCache_) return std::nullopt;
    auto& cache = *pointCache_;
    const size_t count = points.size();
    if (cache.whole || !cache.photos || cache.order.size() != count) return std::nullopt;
    // The same points in the same order as the last snapshot (an address each, side by side: cheap).
    for (size_t i = 0; i < count; ++i)
        if (cache.order[i] != points[i].get()) return std::nullopt;
    if (cache.index.size() != count) {
        cache.index.clear();
        cache.index.reserve(count);
        for (size_t i = 0; i < count; ++i) cache.index.emplace(cache.slots[i].point.get(), i);
        if (cache.index.size() != count) return std::nullopt;  // a null point, or one listed twice
    }
    // Made first, kept only when every one fits: the cache stays as the last snapshot left it otherwise.
    std::vector<std::pair<size_t, Fragment>> made;
    std::optional<core::KeyedArchiver> archiver;  // one for the points archived again
    // Changed points come in the trip's order, close together (a batch of
    // track points, the next waypoint): a short look past the last one found
    // spares the index's scattered reads on a long trip.
    constexpr size_t kLookAhead = 256;
    auto slotOf = [&](const OstraWaypoint* point) -> std::optional<size_t> {
        for (size_t i = cache.next, end = std::min(count, cache.next + kLookAhead); i < end; ++i)
            if (cache.order[i] == point) return i;
        auto found = cache.index.find(point);
        if (found == cache.index.end()) return std::nullopt;
        return found->second;
    };
    for (const auto& point : changed) {
        auto slot = point ? slotOf(point.get()) : std::nullopt;
        if (!slot || point->storedPoi()) return std::nullopt;
        cache.next = *slot + 1;
        const auto& old = cache.slots[*slot].fragment;
        if (stillEncodes(old, *point)) continue;
        if (!archiver) archiver.emplace();
        auto fragment = encodePoint(point, *archiver);
        if (fragment.failed || !fragment.piecewise || fragment.photo != old.photo || fragment.records != old.records)
            return std::nullopt;
        made.emplace_back(*slot, std::move(fragment));
    }
    std::vector<bool> dirty(cache.runs.size(), false);
    for (auto& [slot, fragment] : made) {
        if (PointCache::textOf(fragment, nullptr) != cache.textOf(slot)) dirty[slot / kRunLength] = true;
        cache.slots[slot].fragment = std::move(fragment);
    }
    for (size_t run = 0; run < dirty.size(); ++run)
        if (dirty[run]) cache.join(run);
    Snapshot snapshot;
    snapshot.tripLocalId = tripLocalId;
    snapshot.sequence = sequence;
    snapshot.runs = cache.runs;
    snapshot.count = count;
    snapshot.records = cache.records;
    snapshot.photoPoints = cache.photos;
    return snapshot;
}

OstraLocalCache::Snapshot OstraLocalCache::snapshotFor(const Request& request) {
    if (!request.everyPoint)
        if (auto snapshot =
                snapshotOfChanged(request.trip->localId, request.trip->points, request.changed, request.sequence))
            return std::move(*snapshot);
    return snapshotOf(request.trip->localId, request.trip->points, true, request.sequence);
}

std::optional<OstraLocalCache::Snapshot> OstraLocalCache::takeSnapshot(bool withPhotos) {
    auto trip = currentTripSource ? currentTripSource() : nullptr;
    if (!trip) return std::nullopt;
    // Archived here, on the main loop: the writer never reads objects the
    // main loop may be changing meanwhile.
    return snapshotOf(trip->localId, trip->points, withPhotos, nextSequence_++);
}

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

// --- Reading ------------------------------------------------------------------

std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> OstraLocalCache::trackpoints() {
    auto trip = currentTripSource ? currentTripSource() : nullptr;
    if (!trip) return std::nullopt;
    return pointsForTrip(trip->localId);
}

std::optional<std::vector<std::shared_ptr<OstraWaypoint>>> OstraLocalCache::pointsForTrip(uint64_t tripLocalId) {
    const auto path = documentRoot() / idText(tripLocalId);
    // Not while a save writes: the points file of one save with the journal of another would be neither.
    std::lock_guard lock(lock_);
    if (!core::fileExists(path)) return std::nullopt;
    // A broken file is moved aside by the reader, so the next save cannot
    // overwrite what might still be rescued.
    auto points = core::KeyedUnarchiver::unarchiveArrayOfClassWithFile<OstraWaypoint>(path);
    if (!points) return std::nullopt;
    const auto journalPath = pointsjournal::journalPath(path);
    if (!core::fileExists(journalPath)) return std::move(*points);
    // The journal continues this very points file only; one left beside an older file is ignored.
    auto text = core::readText(journalPath);
    auto journal = text ? pointsjournal::parse(*text) : std::nullopt;
    if (!journal || journal->base != pointsjournal::markOfFile(path)) return std::move(*points);
    if (auto applied = pointsjournal::apply(*journal, *points); !applied) {
        // Whole records that do not fit: keep the journal for rescue, answer the points up to there.
        auto aside = core::keepAside(journalPath);
        core::logError("OstraLocalCache", "journal of trip " + idText(tripLocalId) + " " +
                                              applied.error().description() +
                                              (aside ? ", kept as " + aside->filename().string() : std::string()));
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

// --- Message history ----------------------------------------------------------

std::string OstraLocalCache::ownUserIdText() const {
    auto& hooks = OstraModelHooks::shared();
    auto user = hooks.currentUserInfo ? hooks.currentUserInfo() : nullptr;
    return user ? idText(user->userId) : "(null)";
}

namespace {

using Conversations = std::map<std::string, std::vector<std::shared_ptr<core::Archivable>>>;

// The history is kept as {"users": [other user ids], "<id>": [messages]}.
// nullopt when a stored history cannot be read.
std::optional<Conversations> readConversations(const std::string& key) {
    Conversations conversations;
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto data = defaults->dataForKey(key);
    if (!data) {
        if (core::isMissing(defaults->objectForKey(key))) return conversations;
        return std::nullopt;
    }
    auto coder = core::KeyedUnarchiver::forReadingWithData(*data);
    if (!coder) return std::nullopt;
    const Json users = (*coder)->decodeJsonForKey("users");
    if (!users.is_array()) return std::nullopt;
    for (const auto& user : users) {
        if (!user.is_string()) continue;
        conversations[user.get<std::string>()] = (*coder)->decodeArrayForKey(user.get<std::string>());
    }
    return conversations;
}

}  // namespace

std::optional<std::vector<std::shared_ptr<core::Archivable>>> OstraLocalCache::archivedMessageHistory(uint64_t userId) {
    auto conversations = readConversations(ownUserIdText() + "-MH");
    if (!conversations) return std::nullopt;
    auto it = conversations->find(idText(userId));
    if (it == conversations->end() || it->second.empty()) return std::nullopt;
    return std::move(it->second);
}

void OstraLocalCache::setArchivedMessages(const std::vector<std::shared_ptr<core::Archivable>>& messages,
                                          uint64_t receiverId) {
    if (messages.empty()) return;
    const std::string key = ownUserIdText() + "-MH";
    auto defaults = core::UserDefaults::standardUserDefaults();
    auto stored = readConversations(key);
    // Histories that cannot be read are kept aside, not replaced by this one.
    if (!stored) (void)defaults->keepAside(key);
    Conversations conversations = stored.value_or(Conversations{});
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
    defaults->setData(*data, key);
    defaults->synchronizeOrLog();
}

Json OstraLocalCache::oldestMessageIdWithUserId(uint64_t userId) {
    return core::UserDefaults::standardUserDefaults()->objectForKey(ownUserIdText() + "-" + idText(userId) +
                                                                     "-FIRST_MID");
}

void OstraLocalCache::setOldestMessageId(const Json& messageId, uint64_t WithUserId) {
    auto defaults = core::UserDefaults::standardUserDefaults();
    defaults->setObject(messageId, ownUserIdText() + "-" + idText(WithUserId) + "-FIRST_MID");
    defaults->synchronizeOrLog();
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
    defaults->synchronizeOrLog();
}

void OstraLocalCache::requestDidFail(std::shared_ptr<OstraRequest>, const core::Error*,
                                     std::shared_ptr<OstraResponse>) {}

void OstraLocalCache::requestDidCancel(std::shared_ptr<OstraRequest>) {}
