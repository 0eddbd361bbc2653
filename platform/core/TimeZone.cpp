/*
 * Wraps ICU time zones as immutable shared values and asks ICU for offsets, daylight saving and
 * names at a given instant. Zones made here pass through TimeZoneIcu::wrap, which fixes their
 * name. The system and default zones are process state behind one mutex, with the default falling
 * back to the system zone and that to the host's. Interning keeps one permanent copy per name and
 * rules in a chunked table, so a zone can be stored as a number and read back without a lock.
 */
#include "platform/core/TimeZone.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <unicode/basictz.h>
#include <unicode/simpletz.h>
#include <unicode/strenum.h>
#include <unicode/tzfmt.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

#include "platform/core/DateIcu.h"
#include "platform/core/Reset.h"

namespace core {

namespace {

// Guards the three optionals below. It is not recursive, so code that holds it must not call
// systemTimeZone() or defaultTimeZone().
std::mutex gTimeZoneMutex;
std::optional<TimeZone> gSystemOverride;
std::optional<TimeZone> gDefaultOverride;
std::optional<TimeZone> gHostZone;  // detected once; the host does not change under us

// The initialiser runs for its side effect: a process reset then drops both overrides but keeps
// the detected host zone, which is not a setting.
const bool gTimeZoneResetRegistered = [] {
    registerResetHook([] {
        std::lock_guard lock(gTimeZoneMutex);
        gSystemOverride.reset();
        gDefaultOverride.reset();
    });
    return true;
}();

// For an ID it cannot resolve ICU returns this zone rather than null, so a null test alone would
// accept bad names.
bool isUnknown(const icu::TimeZone& zone) { return zone == icu::TimeZone::getUnknown(); }

}  // namespace

// Takes over a zone that must not be null. The name is ICU's own ID, which may be spelled
// differently from the text the caller asked for.
TimeZone TimeZoneIcu::wrap(std::unique_ptr<icu::TimeZone> zone) {
    auto impl = std::make_shared<TimeZone::Impl>();
    icu::UnicodeString id;
    zone->getID(id);
    impl->name = dateicu::toUtf8(id);
    impl->zone = std::move(zone);
    return TimeZone(std::move(impl));
}

std::optional<TimeZone> TimeZone::timeZoneWithName(std::string_view name) {
    if (name.empty() || name.size() > 200) return std::nullopt;
    // Zones are immutable and a few names come back for every point of a
    // trip: each name is looked up in the zone database once (a bounded
    // number of them, so odd names from a file cannot grow the cache).
    static std::mutex cacheMutex;
    // Failed lookups are kept too, as nullopt, so a repeated bad name costs no second search.
    static std::map<std::string, std::optional<TimeZone>, std::less<>> cache;
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find(name); it != cache.end()) return it->second;
    }
    std::optional<TimeZone> found;
    // Built outside the lock, so two threads may both make the same zone; emplace then keeps the
    // first, and both results compare equal by name.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(dateicu::toUnicode(name)));
    icu::UnicodeString id;
    if (zone && !isUnknown(*zone) && zone->getID(id) != icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID, -1, US_INV))
        found = TimeZoneIcu::wrap(std::move(zone));
    std::lock_guard lock(cacheMutex);
    if (cache.size() < 512) cache.emplace(std::string(name), found);
    return found;
}

// For -12600 the minutes are 210 and the name is GMT-0330. Seconds short of a minute count in the
// offset but not in the name: 60 and 90 both give GMT+0001.
std::optional<TimeZone> TimeZone::timeZoneForSecondsFromGMT(int seconds) {
    if (std::abs(seconds) > 18 * 3600) return std::nullopt;
    int minutes = std::abs(seconds) / 60;
    char name[16];
    std::snprintf(name, sizeof name, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    auto zone = std::make_unique<icu::SimpleTimeZone>(seconds * 1000, icu::UnicodeString(name, -1, US_INV));
    return TimeZoneIcu::wrap(std::move(zone));
}

TimeZone TimeZone::utc() {
    static const TimeZone zone = *timeZoneWithName("UTC");
    return zone;
}

TimeZone TimeZone::systemTimeZone() {
    std::lock_guard lock(gTimeZoneMutex);
    if (gSystemOverride) return *gSystemOverride;
    if (!gHostZone) {
        std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
        if (!host || isUnknown(*host)) host.reset(icu::TimeZone::createTimeZone("UTC"));
        gHostZone = TimeZoneIcu::wrap(std::move(host));
    }
    return *gHostZone;
}

void TimeZone::setSystemTimeZone(std::optional<TimeZone> zone) {
    std::lock_guard lock(gTimeZoneMutex);
    gSystemOverride = std::move(zone);
}

TimeZone TimeZone::defaultTimeZone() {
    {
        // This scope ends before systemTimeZone() locks the same mutex; holding it across that
        // call would deadlock.
        std::lock_guard lock(gTimeZoneMutex);
        if (gDefaultOverride) return *gDefaultOverride;
    }
    return systemTimeZone();
}

void TimeZone::setDefaultTimeZone(std::optional<TimeZone> zone) {
    std::lock_guard lock(gTimeZoneMutex);
    gDefaultOverride = std::move(zone);
}

std::vector<std::string> TimeZone::knownTimeZoneNames() {
    std::vector<std::string> names;
    UErrorCode status = U_ZERO_ERROR;
    // Only canonical IDs tied to a place are listed, so aliases and zones such as UTC are absent
    // though timeZoneWithName() accepts them.
    std::unique_ptr<icu::StringEnumeration> ids(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    if (U_FAILURE(status) || !ids) return names;
    while (const icu::UnicodeString* id = ids->snext(status)) {
        if (U_FAILURE(status)) break;
        names.push_back(dateicu::toUtf8(*id));
    }
    return names;
}

const std::string& TimeZone::name() const { return impl_->name; }

namespace {

// Every interned zone by its number (from 1), for CompactOptionalTimeZone.
// Read without a lock while new zones are interned: chunks are made on demand
// and a slot is filled before its number is handed out; neither changes or
// is freed after, so compact zones can be read while statics are destroyed
// (the chunk array is constant-initialised and trivially destroyed).
constexpr uint32_t kZonesPerChunk = 256;
constexpr uint32_t kChunks = CompactOptionalTimeZone::kMaxZones / kZonesPerChunk;
static_assert(kChunks * kZonesPerChunk == CompactOptionalTimeZone::kMaxZones);

struct KeptChunk {
    std::atomic<const TimeZone*> zones[kZonesPerChunk] = {};
};
std::atomic<KeptChunk*> gKeptChunks[kChunks] = {};

// Number 300 is index 299, so chunk 1, slot 43. The number must come from internedNumber(), which
// fills chunk and slot first; the acquire loads pair with its release stores.
const TimeZone& keptZone(uint32_t number) {
    assert(number != 0 && number <= CompactOptionalTimeZone::kMaxZones);
    const uint32_t index = number - 1;
    const KeptChunk* chunk = gKeptChunks[index / kZonesPerChunk].load(std::memory_order_acquire);
    return *chunk->zones[index % kZonesPerChunk].load(std::memory_order_acquire);
}

}  // namespace

const TimeZone& CompactOptionalTimeZone::kept(uint32_t number) { return keptZone(number); }

const TimeZone& TimeZone::interned() const {
    if (const TimeZone* known = impl_->interned.load(std::memory_order_acquire)) return *known;
    return keptZone(internedNumber());
}

// The number is cached in the Impl, which copies of a zone share, so once it is set later calls
// skip the lock.
uint32_t TimeZone::internedNumber() const {
    if (uint32_t known = impl_->internedNumber.load(std::memory_order_acquire)) return known;
    // Never freed: zones may still be interned while statics are destroyed.
    static auto* mutex = new std::mutex;
    static auto* byName = new std::unordered_map<std::string, std::vector<const TimeZone*>>;
    static uint32_t count = 0;
    std::lock_guard lock(*mutex);
    const TimeZone* found = nullptr;
    auto& sameName = (*byName)[impl_->name];
    for (const TimeZone* zone : sameName) {
        // Names alone are not enough here: fixed offsets of 60 and 90 seconds share one name but
        // must keep separate copies.
        if (*zone->impl_->zone == *impl_->zone) {
            found = zone;
            break;
        }
    }
    if (!found) {
        if (count == CompactOptionalTimeZone::kMaxZones)
            throw std::length_error("core::TimeZone: more than " + std::to_string(CompactOptionalTimeZone::kMaxZones) +
                                    " distinct zones to keep");
        const uint32_t index = count;
        auto& chunk = gKeptChunks[index / kZonesPerChunk];
        KeptChunk* zones = chunk.load(std::memory_order_relaxed);
        if (!zones) {
            zones = new KeptChunk;
            chunk.store(zones, std::memory_order_release);
        }
        found = new TimeZone(impl_);
        sameName.push_back(found);
        zones->zones[index % kZonesPerChunk].store(found, std::memory_order_release);
        // Numbers start at 1, which leaves 0 to mean no zone.
        count = index + 1;
        // The slot is filled before its number is published.
        found->impl_->interned.store(found, std::memory_order_release);
        found->impl_->internedNumber.store(count, std::memory_order_release);
    }
    const uint32_t number = found->impl_->internedNumber.load(std::memory_order_relaxed);
    // When an equal zone was interned from another Impl, this links the present Impl to it for the
    // fast path.
    impl_->interned.store(found, std::memory_order_release);
    impl_->internedNumber.store(number, std::memory_order_release);
    return number;
}

int TimeZone::secondsFromGMT(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    // False tells ICU the date is a UTC instant, not local wall time. New York in summer gives raw
    // -18000000 and dst 3600000 milliseconds, hence -14400. A failure reads as offset 0.
    impl_->zone->getOffset(dateicu::toUDate(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return (raw + dst) / 1000;
}

bool TimeZone::isDaylightSavingTimeForDate(Date date) const { return daylightSavingTimeOffsetForDate(date) != 0; }

double TimeZone::daylightSavingTimeOffsetForDate(Date date) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    impl_->zone->getOffset(dateicu::toUDate(date), false, raw, dst, status);
    if (U_FAILURE(status)) return 0;
    return dst / 1000.0;
}

std::optional<Date> TimeZone::nextDaylightSavingTimeTransitionAfterDate(Date date) const {
    auto* basic = dynamic_cast<const icu::BasicTimeZone*>(impl_->zone.get());
    if (!basic) return std::nullopt;
    icu::TimeZoneTransition transition;
    // False leaves out a change exactly at the date, so passing a result back in moves on to the
    // next one.
    if (!basic->getNextTransition(dateicu::toUDate(date), false, transition)) return std::nullopt;
    return dateicu::fromUDate(transition.getTime());
}

std::string TimeZone::abbreviation(Date date) const {
    // One shared formatter: its name tables are costly to load, and ICU's
    // zone formatter is not documented as safe for concurrent use.
    static std::mutex formatMutex;
    // If creation fails the pointer stays null for good and each call uses the offset fallback.
    static std::unique_ptr<icu::TimeZoneFormat> format = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::TimeZoneFormat> f(icu::TimeZoneFormat::createInstance(icu::Locale("en_US"), status));
        if (U_FAILURE(status)) f.reset();
        return f;
    }();
    icu::UnicodeString text;
    if (format) {
        std::lock_guard lock(formatMutex);
        format->format(UTZFMT_STYLE_SPECIFIC_SHORT, *impl_->zone, dateicu::toUDate(date), text, nullptr);
    }
    if (!text.isEmpty()) return dateicu::toUtf8(text);
    // Fallback "GMT+8" / "GMT-3:30" from the offset.
    int offset = secondsFromGMT(date);
    if (offset == 0) return "GMT";
    // An offset of -12600 is 210 minutes and prints as GMT-3:30; 28800 is 480 and prints as GMT+8.
    int minutes = std::abs(offset) / 60;
    char buf[24];
    if (minutes % 60)
        std::snprintf(buf, sizeof buf, "GMT%c%d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    else
        std::snprintf(buf, sizeof buf, "GMT%c%d", offset < 0 ? '-' : '+', minutes / 60);
    return buf;
}

std::string TimeZone::description() const { return descriptionAtDate(Date::now()); }

std::string TimeZone::descriptionAtDate(Date date) const {
    return name() + " (" + abbreviation(date) + ") offset " + std::to_string(secondsFromGMT(date));
}

}  // namespace core
