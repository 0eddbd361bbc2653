/*
 * Gives upload items their identity and decides whether one is still pending. A new item takes its
 * track id from the clock and a random stamp beside it; archives and copies carry both along, so
 * isSameItem can recognise the item in another object. needSyncToServer compares lastModified with
 * syncDate, and assignments to those two fields feed the process-wide counter kept here. newRow
 * gives a compact row the same starting values, and the row constructor turns a row into an item.
 */
#include "app/model/OstraSyncModel.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <random>

#include "app/model/OstraModelHooks.h"
#include "platform/core/Device.h"
#include "platform/core/Digest.h"
#include "platform/core/Format.h"

RL_ARCHIVABLE_CLASS(OstraSyncModel);

namespace {
std::atomic<uint64_t> pendingChanges{0};
}

// Relaxed order keeps the number exact across threads but orders no other memory: seeing a new
// count does not mean seeing the date written with it.
uint64_t pendingChangeCount() { return pendingChanges.load(std::memory_order_relaxed); }
void countPendingChange() { pendingChanges.fetch_add(1, std::memory_order_relaxed); }

// For example, 1700000000 s and digit 7 give 17000000007 - 13000000000 = 4000000007. The
// subtraction is unsigned, so it relies on a clock of at least 1300000000 s.
uint64_t OstraSyncModel::makeLocalTrackId() {
    auto seconds = static_cast<uint64_t>(core::Date::now().timeIntervalSince1970());
    auto digit = static_cast<uint64_t>(std::rand() % 10);
    return seconds * 10 + digit - 13000000000ULL;
}

namespace {
// A trip read from the server makes tens of thousands of items at once: the
// system's random source seeds one generator per thread, which makes the stamps.
uint64_t makeStamp() {
    thread_local std::mt19937_64 generator((uint64_t{core::randomUInt32()} << 32) | core::randomUInt32());
    // Zero is drawn again because sameIds reads it as "no stamp" and would then match on the track
    // id alone.
    uint64_t stamp = 0;
    while (stamp == 0) stamp = generator();
    return stamp;
}
}  // namespace

OstraSyncModel::OstraSyncModel() : localTrackId(makeLocalTrackId()), localStamp(makeStamp()) {
    date = core::Date::now();
    // Goes through the counting assignment, so making an item raises the pending count.
    lastModified = date;
}

OstraTrackRow OstraSyncModel::newRow() {
    OstraTrackRow row;
    row.localTrackId = makeLocalTrackId();
    row.localStamp = makeStamp();
    row.date = core::Date::now();
    row.lastModified = row.date;
    row.set(OstraTrackRow::IsActive, true);
    return row;
}

// Member initialisers, not assignments: the constructors of OstraSyncDate store a date without
// counting it, its operator= may count.
OstraSyncModel::OstraSyncModel(const OstraTrackRow& row)
    : remoteId(row.remoteId),
      localTrackId(row.localTrackId),
      date(row.date),
      lastModified(row.lastModified.optional()),
      syncDate(row.syncDate.optional()),
      localStamp(row.localStamp),
      syncing(row.has(OstraTrackRow::Syncing)),
      isActive(row.has(OstraTrackRow::IsActive)) {}

OstraSyncModel::OstraSyncModel(core::KeyedUnarchiver& coder) : OstraSyncModel(coder, true) {}

OstraSyncModel::OstraSyncModel(core::KeyedUnarchiver& coder, bool readKeys) {
    if (!readKeys) return;
    date = coder.decodeDateForKey("date");
    if (coder.containsValueForKey("localTrackId"))
        localTrackId = coder.decodeUInt64ForKey("localTrackId");
    else
        localTrackId = static_cast<uint64_t>(core::Date::now().timeIntervalSince1970());
    lastModified = coder.decodeDateForKey("lastmodified");
    // With the current time filled in, an item whose stored syncdate lies in the past is pending
    // again.
    if (!lastModified) lastModified = core::Date::now();
    if (coder.containsValueForKey("syncdate")) syncDate = coder.decodeDateForKey("syncdate");
    remoteId = coder.decodeUInt64ForKey("itemid");
    isActive = coder.containsValueForKey("isactive") ? coder.decodeBoolForKey("isactive") : true;
    localStamp = coder.decodeUInt64ForKey("localstamp");
}

std::shared_ptr<OstraSyncModel> OstraSyncModel::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraSyncModel>(coder);
}

// The key names must match those the reading constructor uses. `syncing` is not written, so a
// restored item starts with no upload running.
void OstraSyncModel::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeDate(date, "date");
    coder.encodeUInt64(localTrackId, "localTrackId");
    coder.encodeDate(lastModified, "lastmodified");
    coder.encodeDate(syncDate, "syncdate");
    coder.encodeUInt64(remoteId, "itemid");
    coder.encodeBool(isActive, "isactive");
    coder.encodeUInt64(localStamp, "localstamp");
}

std::shared_ptr<OstraSyncModel> OstraSyncModel::newInstance() const { return std::make_shared<OstraSyncModel>(); }

// isActive is left out, so the target keeps its own. An empty syncDate counts as a pending change
// even when the target had none.
void OstraSyncModel::copySyncFieldsFrom(const OstraSyncModel& other) {
    localTrackId = other.localTrackId;
    remoteId = other.remoteId;
    date = other.date;
    lastModified = other.lastModified;
    syncDate = other.syncDate;
    syncing = other.syncing;
    localStamp = other.localStamp;
}

std::shared_ptr<OstraSyncModel> OstraSyncModel::copy() const {
    auto copy = newInstance();
    copy->copySyncFieldsFrom(*this);
    return copy;
}

int OstraSyncModel::compareDateWith(const OstraSyncModel& other) const {
    if (date == other.date) return 0;
    return date < other.date ? -1 : 1;  // nullopt sorts before any date
}

// The comparison is strict: with syncDate 10:00, a lastModified of 10:00 is done and one of 10:01
// is pending.
bool OstraSyncModel::needSyncToServer() {
    if (!syncDate) return true;
    if (!lastModified) lastModified = date;
    if (!lastModified) return false;  // nothing to compare: the server has what it was given
    return *lastModified > *syncDate;
}

std::string OstraSyncModel::nextId() { return std::string(nextIdView()); }

std::string_view OstraSyncModel::nextIdView() {
    auto& hooks = OstraModelHooks::shared();
    return nextIdView(hooks.currentTripLocalId ? hooks.currentTripLocalId() : 0);
}

std::string OstraSyncModel::nextId(uint64_t tripLocalId) { return std::string(nextIdView(tripLocalId)); }

std::string_view OstraSyncModel::nextIdView(uint64_t tripLocalId) {
    // "%llu-%@-%d", written directly: it runs once per point read.
    char trip[24], number[8];
    const auto tripEnd = std::to_chars(trip, trip + sizeof trip, tripLocalId).ptr;
    const auto numberEnd = std::to_chars(number, number + sizeof number, std::rand() % 1000).ptr;
    // For trip 42 and number 7 the text is "42-<unique>-7", without padding. The string is reused,
    // so a view from an earlier call on this thread dies here.
    thread_local std::string id;
    id.clear();
    id.append(trip, tripEnd).append(1, '-');
    core::appendGloballyUniqueString(id);
    id.append(1, '-').append(number, numberEnd);
    return id;
}

bool OstraSyncModel::isSameItem(const OstraSyncModel& other) const {
    return this == &other || sameIds(localTrackId, localStamp, other.localTrackId, other.localStamp);
}
