#include "app/model/OstraLocalCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/model/OstraLocalCache+Internal.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/RunLoop.h"

// The store's life (its observers, the save at process exit, its folders) and
// its snapshots: each point's archived form kept from one save to the next.
// Saving: OstraLocalCache+Saving.cpp; reading and clearing the files:
// OstraLocalCache+Files.cpp; message histories: OstraLocalCache+Messages.cpp.

using localcache::kRunLength;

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

// --- Snapshots ----------------------------------------------------------------

namespace {

// A point's fields are a few bytes each: they are gathered here and hashed
// in long runs, where the digest is fast.
class FieldBytes {
public:
    explicit FieldBytes(core::Digest128& digest) : digest_(digest) {}
    ~FieldBytes() { digest_.add(buffer_, size_); }
    template <typename T>
    void add(const T& value) {
        if (size_ + sizeof value > sizeof buffer_) flush();
        std::memcpy(buffer_ + size_, &value, sizeof value);
        size_ += sizeof value;
    }
    void add(std::string_view text) {
        if (size_ + text.size() > sizeof buffer_) flush();
        if (text.size() > sizeof buffer_) {
            digest_.add(text);
            return;
        }
        std::memcpy(buffer_ + size_, text.data(), text.size());
        size_ += text.size();
    }

private:
    void flush() {
        digest_.add(buffer_, size_);
        size_ = 0;
    }
    core::Digest128& digest_;
    char buffer_[512];
    size_t size_ = 0;
};

// Each value is fed as the archiver tells values apart (doubles bit for bit:
// 0.0 and -0.0 print apart), texts with their length and optional values
// with their presence, so different fields never feed the same bytes.
template <typename T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void feed(FieldBytes& out, T value) {
    out.add(value);
}
void feedText(FieldBytes& out, std::string_view text) {
    out.add(uint64_t(text.size()));
    out.add(text);
}
void feed(FieldBytes& out, const geo::Coordinate& c) {
    feed(out, c.latitude);
    feed(out, c.longitude);
}
void feed(FieldBytes& out, const gfx::Size& size) {
    feed(out, size.width);
    feed(out, size.height);
}
void feed(FieldBytes& out, const std::optional<core::Date>& date) {
    feed(out, date.has_value());
    if (date) feed(out, date->timeIntervalSince1970());
}
void feed(FieldBytes& out, const core::CompactOptionalDate& date) { feed(out, date.optional()); }
template <OstraSyncDateRole R>
void feed(FieldBytes& out, const OstraSyncDate<R>& date) {
    feed(out, date.optional());
}
void feed(FieldBytes& out, const core::SharedText& text) {
    feed(out, text.has_value());
    if (text) feedText(out, *text);
}
void feed(FieldBytes& out, const OstraLocalIdText& id) {
    const auto [head, tail] = id.heldForm();
    feedText(out, head);
    feed(out, tail);
}
void feed(FieldBytes& out, const core::CompactOptionalTimeZone& zone) {
    feed(out, zone.has_value());
    if (zone) feedText(out, zone->name());
}
// A URL as the text the archiver prints.
void feed(FieldBytes& out, const core::HeapOptional<core::Url>& url) {
    feed(out, url.has_value());
    if (url) feedText(out, url->absoluteString());
}

}  // namespace

// Every field encodeWithCoder writes except the place (a point with a place
// is archived each time) and the photo's metadata (kept as a copy: hashing
// it would mean printing it).
auto OstraLocalCache::archivedFields(const OstraWaypoint& w) {
    return std::tie(w.localId, w.coordinate_, w.realCoordinate_, w.imageSize, w.timezone, w.date, w.localTrackId,
                    w.lastModified, w.syncDate, w.remoteId, w.localStamp, w.note, w.travelId, w.city, w.province,
                    w.countryCode, w.countryName, w.linkedSleepIdentifier, w.storedCameraName(), w.image_m,
                    w.image_s, w.dirtyMode, w.type_, w.privacy, w.isActive, w.isRecommended_, w.syncSina,
                    w.syncTencent, w.cover, w.imageUpdate, w.includesEXIFDate_, w.isStartPoint, w.isEndPoint);
}

core::Digest128::Value OstraLocalCache::digestOf(const OstraWaypoint& point) {
    core::Digest128 digest;
    {
        FieldBytes out(digest);
        std::apply([&out](const auto&... field) { (feed(out, field), ...); }, archivedFields(point));
    }
    return digest.value();
}

// The point's object as it sits in the array is not kept twice: once its
// run is joined, the fragment only says where in the run's text it is.
// What it was made from is kept as a digest of the archived values (and a
// copy of the photo's metadata), not a copy of them: a trip holds tens of
// thousands of points, and a copy cost more than the point's own text.
struct OstraLocalCache::Fragment {
    core::HeapOptional<std::string> fresh;  // the text while its run is not joined yet (none once joined)
    uint32_t offset = 0, length = 0;  // in its run's text once joined; length 0: "null"
    bool failed = false;  // the point could not be archived
    bool piecewise = true;  // no "$id" of its own: it can sit beside other points
    bool photo = false;  // its photo files are written with the points
    bool records = false;  // it holds a flat record: the file needs the records head
    bool reusable = false;  // false: it must be made again each time
    core::HeapOptional<Json> metadata;  // the photo's metadata it was made from
    core::Digest128::Value digest;  // of the other archived values it was made from
};

struct OstraLocalCache::PointCache {
    struct Slot {
        // The point's OstraPointList::keyAt: it is known by it from one snapshot to the next.
        uint64_t key = 0;
        std::shared_ptr<OstraWaypoint> point;  // its object, held so its address names no other point; none for a row
        Fragment fragment;
    };
    std::vector<Slot> slots;               // the last snapshot's points, in order
    std::vector<uint64_t> order;           // their keys side by side: a quick same-order check
    std::vector<std::shared_ptr<const std::string>> runs;  // slots [k * kRunLength, ...) joined
    // What the last snapshot that looked at every point found: the archive
    // needs the records head; it was written whole; its photo points (nullptr: not looked for).
    bool records = false;
    bool whole = true;
    std::shared_ptr<const std::vector<std::shared_ptr<OstraWaypoint>>> photos;
    std::unordered_map<uint64_t, size_t> index;  // slot of each key; made when first needed
    size_t next = 0;  // the slot after the last changed point found: the next one is often a little further on

    // The text of slot i's point: `heldIn` is the run text it was joined
    // into (or nullptr when it never was).
    static std::string_view textOf(const Fragment& fragment, const std::string* heldIn) {
        if (fragment.fresh && !fragment.fresh->empty()) return *fragment.fresh;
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
            const bool isNull = (!fragment.fresh || fragment.fresh->empty()) && fragment.length == 0;
            fragment.fresh.reset();
            std::tie(fragment.offset, fragment.length) = isNull ? std::pair<uint32_t, uint32_t>{} : places[i - begin];
        }
        return std::make_shared<const std::string>(std::move(text));
    }
    // Joins again a run whose slots stayed where they were.
    void join(size_t run) {
        const std::string* old = runs[run].get();
        runs[run] = joined(run, [old](size_t) { return old; });
    }

    // `index` made for the slots as they are; false when two slots share a
    // key (a null point, an object or a row listed twice).
    bool indexed() {
        if (index.size() == slots.size()) return true;
        index.clear();
        index.reserve(slots.size());
        for (size_t i = 0; i < slots.size(); ++i) index.emplace(slots[i].key, i);
        return index.size() == slots.size();
    }

    // Whether `points` are the slots' points in the same order, once points
    // whose row became an object since (a sync step's batch, a point an
    // editor asked for) are taken as the same points: their slots then hold
    // the objects, and keep their fragments, which still hold as long as the
    // objects archive as their rows did (stillEncodes).
    bool sameOrderAdoptingObjects(const OstraPointList& points) {
        if (order.size() != points.size()) return false;
        std::vector<size_t> made;
        for (size_t i = 0; i < points.size(); ++i) {
            const uint64_t key = points.keyAt(i);
            if (order[i] == key) continue;
            const bool wasRow = (order[i] & 1) != 0;
            if (!wasRow || key == 0 || points.isRow(i)) return false;
            made.push_back(i);
        }
        if (made.empty()) return true;
        // An object listed at another place too is archived as one object:
        // only the whole archive does that.
        if (!indexed()) return false;
        std::unordered_set<uint64_t> seen;
        for (size_t i : made) {
            const uint64_t key = points.keyAt(i);
            if (index.contains(key) || !seen.insert(key).second) return false;
        }
        for (size_t i : made) {
            index.erase(order[i]);
            order[i] = slots[i].key = points.keyAt(i);
            slots[i].point = points.objectAt(i);
            index.emplace(order[i], i);
        }
        return true;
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
    fragment.fresh = std::string(members->substr(kRootKey.size()));
    // A place is an object of its own that may change in place; a subclass may archive more.
    if (!point->storedPoi() && typeid(*point) == typeid(OstraWaypoint)) {
        fragment.reusable = true;
        fragment.metadata = point->photoMetadata;
        fragment.digest = digestOf(*point);
    }
    return fragment;
}

OstraLocalCache::Fragment OstraLocalCache::encodeRow(const OstraTrackRow& row, core::KeyedArchiver& archiver) {
    // The object the list would make of the row, archived and let go: the row stays one.
    return encodePoint(std::make_shared<OstraWaypoint>(row), archiver);
}

bool OstraLocalCache::stillEncodes(const Fragment& fragment, const OstraWaypoint& point) {
    if (!fragment.reusable || point.storedPoi()) return false;
    if (fragment.metadata.has_value() != point.photoMetadata.has_value()) return false;
    if (fragment.metadata && *fragment.metadata != *point.photoMetadata) return false;
    return fragment.digest == digestOf(point);
}

OstraLocalCache::Snapshot OstraLocalCache::snapshotOf(uint64_t tripLocalId, const OstraPointList& points,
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
        auto encode = [&](const PointCache::Slot& slot, size_t i) {
            if (!archiver) archiver.emplace();
            return slot.point ? encodePoint(slot.point, *archiver) : encodeRow(points.row(i), *archiver);
        };
        std::unordered_set<const OstraPlace*> places;
        auto photos = std::make_shared<std::vector<std::shared_ptr<OstraWaypoint>>>();
        // A place (or a larger place above it) two points share is one object
        // in the archive; so is a point listed twice: only the whole archive
        // says so. A row holds no photo and no place.
        auto note = [&](const PointCache::Slot& slot) {
            if (slot.key == 0) return;
            if (slot.fragment.failed || !slot.fragment.piecewise) whole = true;
            if (slot.fragment.records) snapshot.records = true;
            if (!slot.point) return;
            if (withPhotos && slot.fragment.photo) photos->push_back(slot.point);
            for (const OstraPlace* place = slot.point->storedPoi().get(); place && !whole;
                 place = place->parentPlace.get())
                if (!places.insert(place).second) whole = true;
        };
        // Archives point i again unless its fragment still holds (a row's
        // always does once made: a row never changes); true when the bytes
        // changed. `heldIn`: the run text the slot's old fragment was joined into.
        auto refresh = [&](PointCache::Slot& slot, size_t i, const std::string* heldIn) {
            if (slot.key == 0) return false;
            if (slot.point ? stillEncodes(slot.fragment, *slot.point) : slot.fragment.reusable) return false;
            auto fragment = encode(slot, i);
            const bool changed = PointCache::textOf(fragment, nullptr) != PointCache::textOf(slot.fragment, heldIn) ||
                                 fragment.photo != slot.fragment.photo;
            slot.fragment = std::move(fragment);
            return changed;
        };

        if (cache.sameOrderAdoptingObjects(points)) {
            // The usual case: the same points as last time, a few changed.
            dirty.assign(runCount, false);
            for (size_t i = 0; i < count; ++i) {
                auto& slot = cache.slots[i];
                if (refresh(slot, i, cache.runs[i / kRunLength].get())) dirty[i / kRunLength] = true;
                note(slot);
            }
        } else {
            // Points added, removed or moved: keep the fragments of those still listed.
            std::unordered_map<uint64_t, size_t> previous;
            previous.reserve(cache.slots.size());
            for (size_t i = 0; i < cache.slots.size(); ++i)
                if (cache.slots[i].key != 0) previous.emplace(cache.slots[i].key, i);
            constexpr size_t kNew = static_cast<size_t>(-1);
            std::vector<size_t> from(count, kNew);  // the slot each fragment came from
            std::vector<PointCache::Slot> slots(count);
            std::unordered_set<uint64_t> listed;
            auto heldIn = [&cache, &from](size_t i) -> const std::string* {
                return from[i] == kNew ? nullptr : cache.runs[from[i] / kRunLength].get();
            };
            // A run keeps its text when it holds the same points at the same places, none archived again.
            dirty.assign(runCount, false);
            for (size_t i = 0; i < count; ++i) {
                auto& slot = slots[i];
                slot.key = points.keyAt(i);
                if (!points.isRow(i)) slot.point = points.objectAt(i);
                if (slot.key == 0) {
                    dirty[i / kRunLength] = true;
                    continue;
                }
                if (!listed.insert(slot.key).second) {
                    // A row copied twice into the list is two points with the same values; an object listed twice is one.
                    if (slot.point) whole = true;
                    slot.fragment = encode(slot, i);
                    dirty[i / kRunLength] = true;
                    note(slot);
                    continue;
                }
                if (auto it = previous.find(slot.key); it != previous.end()) {
                    slot.fragment = std::move(cache.slots[it->second].fragment);
                    from[i] = it->second;
                } else {
                    slot.fragment.reusable = false;
                }
                if (refresh(slot, i, heldIn(i)) || from[i] != i) dirty[i / kRunLength] = true;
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
            for (size_t i = 0; i < count; ++i) cache.order[i] = cache.slots[i].key;
            cache.index.clear();
            std::fill(dirty.begin(), dirty.end(), false);  // joined above
        }

        for (size_t run = 0; run < runCount; ++run)
            if (dirty[run]) cache.join(run);
        snapshot.runs = cache.runs;
        snapshot.count = count;
        cache.records = snapshot.records;
        cache.whole = whole;
        pendingCache_.reset();  // this snapshot archived every point itself
        cache.photos = withPhotos ? photos : nullptr;
        if (withPhotos) snapshot.photoPoints = std::move(photos);
    }
    if (whole) {
        // Rows archived as the objects the list would make of them, which
        // are let go after: the list keeps its rows.
        std::vector<std::shared_ptr<OstraWaypoint>> objects(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            objects[i] = points.isRow(i) ? std::make_shared<OstraWaypoint>(points.row(i)) : points.objectAt(i);
        snapshot.runs.clear();
        snapshot.whole = core::KeyedArchiver::archivedDataWithRootObject(objects);
    }
    return snapshot;
}

OstraLocalCache::Warming OstraLocalCache::warmUp(uint64_t tripLocalId, const OstraPointList& points,
                                                 std::chrono::steady_clock::time_point until) {
    std::lock_guard lock(cacheLock_);
    if (!pointCache_) pointCache_ = std::make_unique<PointCache>();
    auto& cache = *pointCache_;
    const size_t count = points.size();
    if (pendingCache_ && pendingTrip_ != tripLocalId) pendingCache_.reset();
    if (!pendingCache_) {
        // A few points the last snapshot does not hold are archived by the
        // snapshot in its own turn; the usual list holds its points first (a
        // point added at the end), and only the rest is looked up.
        size_t same = 0;
        while (same < count && same < cache.order.size() && cache.order[same] == points.keyAt(same)) ++same;
        if (count - same < kWarmFrom) return {true, 0};
        const bool indexed = cache.indexed();
        size_t unknown = 0;
        for (size_t i = same; i < count && unknown < kWarmFrom; ++i)
            if (!indexed || !cache.index.contains(points.keyAt(i))) ++unknown;
        if (unknown < kWarmFrom) return {true, 0};
        pendingCache_ = std::make_unique<PointCache>();
        pendingTrip_ = tripLocalId;
    }
    // The next snapshot's cache, made in the list's order a slice at a time:
    // fragments the last snapshot holds are copied, the others archived; each
    // run is joined once full.
    auto& pending = *pendingCache_;
    const bool indexed = cache.indexed();
    const auto noneJoined = [](size_t) -> const std::string* { return nullptr; };
    Warming warming;
    std::optional<core::KeyedArchiver> archiver;
    for (size_t i = pending.slots.size(); i < count; ++i) {
        // The clock is read every few points, and never before one is done.
        if (warming.archived != 0 && warming.archived % 16 == 0 && std::chrono::steady_clock::now() >= until) break;
        PointCache::Slot slot;
        slot.key = points.keyAt(i);
        if (!points.isRow(i)) slot.point = points.objectAt(i);
        if (slot.key != 0) {
            if (auto held = indexed ? cache.index.find(slot.key) : cache.index.end(); held != cache.index.end()) {
                slot.fragment = cache.slots[held->second].fragment;
                slot.fragment.fresh = std::string(cache.textOf(held->second));
            } else {
                if (!archiver) archiver.emplace();
                slot.fragment = slot.point ? encodePoint(slot.point, *archiver) : encodeRow(points.row(i), *archiver);
            }
        }
        ++warming.archived;
        pending.order.push_back(slot.key);
        pending.slots.push_back(std::move(slot));
        if (pending.slots.size() % kRunLength == 0) pending.runs.push_back(pending.joined(pending.runs.size(), noneJoined));
    }
    if (pending.slots.size() < count) return warming;
    if (pending.slots.size() % kRunLength != 0) pending.runs.push_back(pending.joined(pending.runs.size(), noneJoined));
    // It takes the last snapshot's place; the next snapshot checks each of
    // its points as it checks its own (a point changed meanwhile is archived
    // again, a list changed meanwhile is matched by key).
    pointCache_ = std::move(pendingCache_);
    warming.done = true;
    return warming;
}

std::optional<OstraLocalCache::Snapshot> OstraLocalCache::snapshotOfChanged(
    uint64_t tripLocalId, const OstraPointList& points, const std::vector<std::shared_ptr<OstraWaypoint>>& changed,
    uint64_t sequence) {
    std::lock_guard lock(cacheLock_);
    if (!pointCache_) return std::nullopt;
    auto& cache = *pointCache_;
    const size_t count = points.size();
    if (cache.whole || !cache.photos) return std::nullopt;
    // The same points in the same order as the last snapshot (a key each, side by side: cheap).
    if (!cache.sameOrderAdoptingObjects(points) || !cache.indexed()) return std::nullopt;
    // Made first, kept only when every one fits: the cache stays as the last snapshot left it otherwise.
    std::vector<std::pair<size_t, Fragment>> made;
    std::optional<core::KeyedArchiver> archiver;  // one for the points archived again
    // Changed points come in the trip's order, close together (a batch of
    // track points, the next waypoint): a short look past the last one found
    // spares the index's scattered reads on a long trip.
    constexpr size_t kLookAhead = 256;
    auto slotOf = [&](const OstraWaypoint* point) -> std::optional<size_t> {
        const uint64_t key = OstraPointList::keyOf(point);
        for (size_t i = cache.next, end = std::min(count, cache.next + kLookAhead); i < end; ++i)
            if (cache.order[i] == key) return i;
        auto found = cache.index.find(key);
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
