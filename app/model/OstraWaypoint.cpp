/*
 * Implements a waypoint's kind, sync state, place, coordinates, shown times and counts.
 * Seldom-used values sit in rare_, which is made on the first write that needs it; until then
 * getters return shared empty values. Place lookups fall through from a stored point of interest
 * to the hotel of a linked sleep, which is searched for in the current trip. That trip and the
 * WiFi state come from process-wide providers, which must be set beforehand and are guarded by one
 * mutex. Setters for counts also update the kept JSON.
 */
#include "app/model/OstraWaypoint.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSTimeZone+Location.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlaceCountry.h"
#include "app/model/OstraPlaceProvinceCity.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint+Internal.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "platform/http/Reachability.h"

using waypointdetail::currentTrip;
using waypointdetail::isNonEmpty;

namespace {

// State shared by all waypoints; the mutex guards every field. An empty provider is allowed and
// has a fallback in the function that reads it.
struct Wiring {
    std::mutex mutex;
    std::function<std::shared_ptr<OstraWaypointTrip>()> currentTrip;
    std::function<bool()> wifi;
    int offsetMaps = -1;  // system 6 or later: -1 not yet asked
};

// Built on first use, so it exists for any caller whatever the order of static initialisation.
Wiring& wiring() {
    static Wiring w;
    return w;
}

// The constant exists only so that its initialiser registers the hook at start-up. A reset puts
// all three values back to their initial state, so the system version is asked again.
const bool gWaypointResetRegistered = [] {
    core::registerResetHook([] {
        Wiring& w = wiring();
        std::lock_guard lock(w.mutex);
        w.currentTrip = nullptr;
        w.wifi = nullptr;
        w.offsetMaps = -1;
    });
    return true;
}();

}  // namespace

namespace waypointdetail {

std::shared_ptr<OstraWaypointTrip> currentTrip() {
    Wiring& w = wiring();
    std::function<std::shared_ptr<OstraWaypointTrip>()> provider;
    {
        std::lock_guard lock(w.mutex);
        // Copied under the lock but called after it is released. The mutex is not recursive, so a
        // provider that came back into this wiring would otherwise deadlock.
        provider = w.currentTrip;
    }
    return provider ? provider() : nullptr;
}

bool reachableViaWiFi() {
    Wiring& w = wiring();
    std::function<bool()> provider;
    {
        std::lock_guard lock(w.mutex);
        provider = w.wifi;
    }
    if (provider) return provider();
    // Without a provider, only a forced WiFi status counts as WiFi.
    return http::Reachability::forcedStatus() == http::NetworkStatus::ReachableViaWiFi;
}

}  // namespace waypointdetail

// --- OstraWaypointTrip -----------------------------------------------------------

std::shared_ptr<OstraWaypoint> OstraWaypointTrip::locatedPointNear(core::Date date) const {
    return waypointdetail::readPoints(*this, [&](const OstraPointList& points) -> std::shared_ptr<OstraWaypoint> {
        for (size_t i = 0; i < points.size(); ++i) {
            const auto pointDate = points.dateAt(i);
            if (!pointDate || !points.isLocatedAt(i)) continue;
            // The first match in list order wins, not the nearest: for 12:00, a point at 11:51
            // listed before one at 11:59 is returned. Exactly 600 seconds away is already too far.
            if (std::fabs(pointDate->timeIntervalSinceDate(date)) < 600) return points[i];
        }
        return nullptr;
    });
}

// --- Making ------------------------------------------------------------------------

OstraWaypoint::OstraWaypoint()
    : localId(nextIdView()), userInfo(std::make_shared<OstraUserInfo>()) {
    // A new waypoint counts as last modified at its own date, unless the base class has already
    // set a time.
    if (!lastModified) lastModified = date;
}

// The local id is drawn from the trip's id. With an author other than Empty, userInfo stays null,
// which trackRow() requires before it can make a row.
OstraWaypoint::OstraWaypoint(uint64_t tripLocalId, Author author)
    : localId(nextIdView(tripLocalId)), userInfo(author == Author::Empty ? std::make_shared<OstraUserInfo>() : nullptr) {
    if (!lastModified) lastModified = date;
}

std::shared_ptr<OstraSyncModel> OstraWaypoint::newInstance() const { return std::make_shared<OstraWaypoint>(); }

// For writers only: it creates the Rare, and from then on trackRow() refuses the waypoint. Readers
// test rare_ instead.
OstraWaypoint::Rare& OstraWaypoint::rare() {
    if (!rare_) rare_ = Rare();
    return *rare_;
}

// A zero never creates a Rare, but it does overwrite a count in an existing one, so going from 5
// back to 0 works.
void OstraWaypoint::setRareCount(int Rare::*count, int value) {
    if (value != 0 || rare_) rare().*count = value;
}

// --- Kind and sync -------------------------------------------------------------------

OstraWaypointType OstraWaypoint::type() const {
    // A stored kind always wins. Otherwise it is derived afresh on each call, image addresses
    // before text, so it can change as those fields are filled.
    if (type_ != OstraWaypointType::NotSet) return type_;
    if (image_m || image_s) return OstraWaypointType::Photo;
    if (hasText()) return OstraWaypointType::Text;
    return OstraWaypointType::Trackpoint;
}

// A waypoint the server has given no id must be sent whatever its dates say; the base class's rule
// decides the rest.
bool OstraWaypoint::needSyncToServer() {
    if (isWaypoint() && remoteId == 0) return true;
    return OstraSyncModel::needSyncToServer();
}

// Bits add up over several edits, so earlier changes stay marked. An empty set leaves lastModified
// alone, so a change of nothing does not look like an edit.
void OstraWaypoint::markEdited(OstraWaypointFields fields) {
    if (fields.empty()) return;
    dirtyMode |= fields.bits();
    lastModified = core::Date::now();
}

bool OstraWaypoint::sameShownTime(const std::optional<core::Date>& a, const std::optional<core::Date>& b) {
    if (!a || !b) return !a && !b;
    // Compares whole minutes, not distance: 60 and 119 seconds both give 1 and match, while 59 and
    // 61 give 0 and 1 and differ. Rounding down also keeps -30 and 30 in separate minutes.
    return std::floor(a->timeIntervalSince1970() / 60) == std::floor(b->timeIntervalSince1970() / 60);
}

// nullopt means the row alone cannot decide: it has a syncDate and a date but no lastModified.
std::optional<bool> OstraWaypoint::needSyncToServer(const OstraTrackRow& row) {
    // A row holds no text: only its kind tells a bare place point.
    const bool bare = type(row) != OstraWaypointType::Photo && type(row) != OstraWaypointType::Trackpoint;
    if (bare && row.remoteId == 0) return true;
    if (!row.syncDate) return true;
    if (!row.lastModified) return row.date ? std::nullopt : std::optional<bool>(false);
    return *row.lastModified > *row.syncDate;
}

namespace {
// The rule of isEqual for two points that are not the same object.
bool sameWaypoint(uint64_t remoteId, bool synced, const OstraLocalIdText& localId, const OstraWaypoint& other) {
    // On an iPad two server ids settle it alone, even if only one side has a syncDate.
    if (core::Device::isPad() && remoteId != 0 && other.remoteId != 0) return remoteId == other.remoteId;
    // Elsewhere a synced point never equals an unsynced one. Two synced points compare server ids,
    // two unsynced ones their local ids.
    if (synced != other.syncDate.has_value()) return false;
    if (synced) return remoteId == other.remoteId;
    return localId == other.localId;
}
}  // namespace

bool OstraWaypoint::isEqual(const OstraWaypoint* other) const {
    if (!other) return false;
    if (other == this) return true;
    return sameWaypoint(remoteId, syncDate.has_value(), localId, *other);
}

// Lets a row be compared without making a waypoint of it; sleep() relies on this for its search.
bool OstraWaypoint::isEqual(const OstraTrackRow& row, const OstraWaypoint& other) {
    return sameWaypoint(row.remoteId, row.syncDate.has_value(), row.localId, other);
}

// --- Place and location -------------------------------------------------------------

bool OstraWaypoint::systemHasOffsetMaps() {
    Wiring& w = wiring();
    std::lock_guard lock(w.mutex);
    if (w.offsetMaps < 0) w.offsetMaps = core::Device::compareSystemVersion("6.0") >= 0 ? 1 : 0;
    return w.offsetMaps == 1;
}

// From system 6 on the argument is ignored and the flag is always true.
void OstraWaypoint::setUseMarsCoordinate(bool use) { useMarsCoordinate_ = systemHasOffsetMaps() ? true : use; }

// Keeps the pair in step: the given value is taken as a Mars coordinate and the WGS84 one is
// derived from it. An invalid coordinate is copied unconverted, so both are then invalid.
void OstraWaypoint::setCoordinate(geo::Coordinate coordinate) {
    coordinate_ = coordinate;
    realCoordinate_ = geo::CoordinateIsValid(coordinate) ? WGS84CoordinateFromMarsBeforeIOS6(coordinate) : coordinate;
}

geo::Coordinate OstraWaypoint::properCoordinate() {
    if (useMarsCoordinate_) return coordinate_;
    // Fills in a real coordinate that was never derived, as can happen when a row supplied both
    // values directly. The result is stored, so the conversion is done once.
    if (!geo::CoordinateIsValid(realCoordinate_) && geo::CoordinateIsValid(coordinate_)) {
        realCoordinate_ = WGS84CoordinateFromMarsBeforeIOS6(coordinate_);
    }
    return realCoordinate_;
}

// The most specific id given decides: city, then province, then country. With none of them
// placeInfo stays as it was. Names are read from city, province and countryName, so those must be
// set before this call.
void OstraWaypoint::setCityId(uint64_t cityId, const Json* countryId, uint64_t provinceId) {
    const bool hasCountry = !core::isMissing(countryId);
    auto country = [&] {
        auto place = std::make_shared<OstraPlaceCountry>();
        if (hasCountry) place->code = core::toString(countryId);
        place->name = countryName.value_or("");
        place->basicInfoLoaded = false;
        return place;
    };
    auto region = [&](uint64_t id, int type, const std::optional<std::string>& name) {
        auto place = std::make_shared<OstraPlaceProvinceCity>();
        place->placeId = id;
        place->setPlaceType(type);
        place->name = name.value_or("");
        // The parent is the country for a city too; the province is not put in between. The
        // country has its name even when no code was given.
        place->parentPlace = country();
        place->basicInfoLoaded = false;
        return place;
    };
    if (cityId != 0) {
        rare().placeInfo = region(cityId, 3, city);
    } else if (provinceId != 0) {
        rare().placeInfo = region(provinceId, 2, province);
    } else if (hasCountry) {
        rare().placeInfo = country();
    }
}

std::shared_ptr<OstraPlace> OstraWaypoint::placeInfo() const { return rare_ ? rare_->placeInfo : nullptr; }

namespace {
// One empty value per type that lives as long as the program, so getters can return a reference
// even when there is no Rare.
template <typename T>
const core::HeapOptional<T>& noValue() {
    static const core::HeapOptional<T> none;
    return none;
}
}  // namespace

const core::HeapOptional<core::Url>& OstraWaypoint::image_w320() const {
    return rare_ ? rare_->image_w320 : noValue<core::Url>();
}

void OstraWaypoint::setImage_w320(core::HeapOptional<core::Url> url) {
    setRare(&Rare::image_w320, std::move(url));
}

const core::HeapOptional<core::Url>& OstraWaypoint::image_pad() const {
    return rare_ ? rare_->image_pad : noValue<core::Url>();
}

void OstraWaypoint::setImage_pad(core::HeapOptional<core::Url> url) {
    setRare(&Rare::image_pad, std::move(url));
}

const core::HeapOptional<Json>& OstraWaypoint::jsonDict() const { return rare_ ? rare_->jsonDict : noValue<Json>(); }

// Joins the non-empty parts from largest to smallest, and gives nullopt rather than an empty text
// when there are none.
std::optional<std::string> OstraWaypoint::formattedAddress() const {
    static const char* const kMunicipalities[] = {"北京", "北京市", "Beijing", "天津",  "天津市", "Tianjing",
                                                  "上海", "上海市", "Shanghai", "重庆", "重庆市", "Chongqing"};
    // These cities stand alone, without province or country, in whichever listed spelling the city
    // has.
    if (city && std::find(std::begin(kMunicipalities), std::end(kMunicipalities), *city) != std::end(kMunicipalities)) {
        return city;
    }
    std::vector<const core::SharedText*> parts;
    // The country is left out only when a city is known: 中国, 浙江 and 杭州 give "浙江, 杭州", but without
    // the city the result is "中国, 浙江".
    if (isNonEmpty(city) && countryName == std::optional<std::string>("中国")) {
        parts = {&province, &city};
    } else {
        parts = {&countryName, &province, &city};
    }
    std::string out;
    for (const auto* part : parts) {
        if (!isNonEmpty(*part)) continue;
        if (!out.empty()) out += ", ";
        out += **part;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> OstraWaypoint::locationString() {
    if (auto p = poi()) return p->name;
    return formattedAddress();
}

std::optional<std::string> OstraWaypoint::shortLocationString() {
    if (auto p = poi()) return p->name;
    auto address = formattedAddress();
    if (!address) return std::nullopt;
    // Cuts after the last separator, so "浙江, 杭州" becomes "杭州"; the 2 skips the comma and the
    // space. A point of interest's name is never cut.
    const auto at = address->rfind(", ");
    return at == std::string::npos ? *address : address->substr(at + 2);
}

// Only what was set on this waypoint: unlike poi(), it does not search for a sleep or change the
// link.
const std::shared_ptr<OstraPOI>& OstraWaypoint::storedPoi() const {
    static const std::shared_ptr<OstraPOI> none;
    return rare_ ? rare_->poi : none;
}

const core::SharedText& OstraWaypoint::storedCameraName() const {
    static const core::SharedText none;
    return rare_ ? rare_->cameraName : none;
}

// Not const because of its last step: when sleep() finds nothing, the link is cleared and later
// calls skip the search. The result can also be null for a sleep without a hotel.
std::shared_ptr<OstraPOI> OstraWaypoint::poi() {
    if (const auto& stored = storedPoi()) return stored;
    if (auto stay = sleep()) return stay->hotel;
    linkedSleepIdentifier = 0;
    return nullptr;
}

std::shared_ptr<OstraSleepInfo> OstraWaypoint::sleep() const {
    if (rare_ && rare_->sleep) return rare_->sleep;
    if (linkedSleepIdentifier == 0) return nullptr;
    auto trip = currentTrip();
    if (!trip) return nullptr;
    // The identifier is looked up only in a trip that holds this waypoint, so membership is tested
    // first. Points kept as rows are compared as rows.
    const bool mine = waypointdetail::readPoints(*trip, [this](const OstraPointList& points) {
        for (size_t i = 0; i < points.size(); ++i)
            if (points.isRow(i) ? isEqual(points.row(i), *this)
                                : points.objectAt(i) && points.objectAt(i)->isEqual(this))
                return true;
        return false;
    });
    if (!mine) return nullptr;
    for (const auto& stay : trip->waypointSleeps()) {
        if (stay && stay->localTrackId == linkedSleepIdentifier) return stay;
    }
    return nullptr;
}

void OstraWaypoint::setSleep(std::shared_ptr<OstraSleepInfo> sleep) {
    // Read before the pointer is moved from; in the other order the identifier would come out as
    // 0. A null sleep clears the link as well.
    linkedSleepIdentifier = sleep ? sleep->localTrackId : 0;
    setRare(&Rare::sleep, std::move(sleep));
}

// --- Time ------------------------------------------------------------------------------

namespace {

// Cuts by position from text shaped like "2014-05-06 13:45:00": from 5 with length 5 gives
// "05.06". Text too short gives an empty part, where substr alone could throw.
std::string dottedDate(const std::string& text, size_t from, size_t length) {
    std::string part = text.size() > from ? text.substr(from, length) : std::string();
    std::replace(part.begin(), part.end(), '-', '.');
    return part;
}

// Characters 11 to 15, "13:45" in that same text.
std::string clockPart(const std::string& text) { return text.size() > 11 ? text.substr(11, 5) : std::string(); }

}  // namespace

const std::optional<std::string>& OstraWaypoint::storedLocalTime() const {
    static const std::optional<std::string> none;
    return rare_ ? rare_->localTime : none;
}

void OstraWaypoint::setLocalTime(std::optional<std::string> text) {
    setRare(&Rare::localTime, std::move(text));
}

std::string OstraWaypoint::localTime() const {
    const auto& stored = storedLocalTime();
    // The stored text is shown as it stands, with no zone conversion. Only the fallback formats
    // date, and it uses the system's zone, not the waypoint's.
    if (isNonEmpty(stored)) return dottedDate(*stored, 5, 5) + " " + clockPart(*stored);
    if (!date) return std::string();
    return DateFormat::stringWithDateFormat(*date, "MM.dd HH:mm", core::TimeZone::systemTimeZone());
}

std::string OstraWaypoint::localTimeWithYear() const {
    const auto& stored = storedLocalTime();
    if (isNonEmpty(stored)) return dottedDate(*stored, 0, 10) + " " + clockPart(*stored);
    if (!date) return std::string();
    return DateFormat::stringWithDateFormat(*date, "yyyy.MM.dd HH:mm", core::TimeZone::systemTimeZone());
}

void OstraWaypoint::updateTimeZone() {
    // Without a place there is nothing to look up ((0, 0) is no place).
    auto place = poi();
    if (!place) return;
    timeZoneDidChangeTo(Location::timeZoneFromLocation(place->coord));
}

// Keeps the clock reading and moves the instant. A waypoint without a zone is taken to have been
// in the system's zone.
void OstraWaypoint::timeZoneDidChangeTo(const core::TimeZone& zone) {
    if (timezone && *timezone == zone) return;
    if (date) {
        // Offsets at the waypoint's own date, so daylight saving counts.
        const core::TimeZone old = timezone.value_or(core::TimeZone::systemTimeZone());
        // For 10:00 at GMT+8 moved to GMT+9, 28800 - 32400 = -3600: the instant goes from 02:00 to
        // 01:00 GMT, which again reads 10:00 in the new zone.
        date = date->dateByAddingTimeInterval(old.secondsFromGMT(*date) - zone.secondsFromGMT(*date));
    }
    timezone = zone;
}

std::string OstraWaypoint::description() const {
    const double seconds = date ? date->timeIntervalSince1970() : 0;
    return core::format("%f,%@,%@", seconds, date ? date->description() : std::string("(null)"),
                        timezone ? timezone->name() : std::string("(null)"));
}

// --- Counts ----------------------------------------------------------------------------

void OstraWaypoint::writeCount(const char* key, const Json& value) {
    // Keeps the stored JSON in step with the members. A waypoint without a JSON object is left
    // without one.
    if (rare_ && rare_->jsonDict && rare_->jsonDict->is_object()) (*rare_->jsonDict)[key] = value;
}

void OstraWaypoint::setIsRecommended(bool value) {
    isRecommended_ = value;
    writeCount("recommended", value);
}

void OstraWaypoint::setLikeCount(int value) {
    setRareCount(&Rare::likeCount, value);
    // The like count goes under "recommendations"; "recommended" is the separate flag written by
    // setIsRecommended().
    writeCount("recommendations", value);
}

void OstraWaypoint::setReplyCount(int value) {
    setRareCount(&Rare::replyCount, value);
    writeCount("comments", value);
}

void OstraWaypoint::setSharedCount(int value) {
    setRareCount(&Rare::sharedCount, value);
    writeCount("shared", value);
}

// --- Wiring ---------------------------------------------------------------------------

void OstraWaypoint::setCurrentTripProvider(std::function<std::shared_ptr<OstraWaypointTrip>()> provider) {
    // An empty function is accepted: currentTrip() then returns null and linked sleeps are no
    // longer found.
    Wiring& w = wiring();
    std::lock_guard lock(w.mutex);
    w.currentTrip = std::move(provider);
}

void OstraWaypoint::setWiFiProvider(std::function<bool()> provider) {
    Wiring& w = wiring();
    std::lock_guard lock(w.mutex);
    w.wifi = std::move(provider);
}
