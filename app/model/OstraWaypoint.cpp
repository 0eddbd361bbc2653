#include "app/model/OstraWaypoint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSDate+RLDate.h"
#include "app/category/NSTimeZone+Location.h"
#include "app/itinerary/ALAsset+POI.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlaceCountry.h"
#include "app/model/OstraPlaceProvinceCity.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraUserInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"
#include "platform/outside/Analytics.h"

RL_ARCHIVABLE_CLASS(OstraWaypoint);

namespace {

struct Wiring {
    std::mutex mutex;
    std::function<std::shared_ptr<OstraWaypointTrip>()> currentTrip;
    std::function<bool()> wifi;
    int offsetMaps = -1;  // system 6 or later: -1 not yet asked
};

Wiring& wiring() {
    static Wiring w;
    return w;
}

const bool gRegistered = [] {
    core::registerResetHook([] {
        Wiring& w = wiring();
        std::lock_guard lock(w.mutex);
        w.currentTrip = nullptr;
        w.wifi = nullptr;
        w.offsetMaps = -1;
    });
    return true;
}();

std::shared_ptr<OstraWaypointTrip> currentTrip() {
    Wiring& w = wiring();
    std::function<std::shared_ptr<OstraWaypointTrip>()> provider;
    {
        std::lock_guard lock(w.mutex);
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
    return http::Reachability::forcedStatus() == http::NetworkStatus::ReachableViaWiFi;
}

// The "%@" text of a JSON value; nullopt when missing.
std::optional<std::string> textValue(const Json& dict, std::string_view key) {
    const Json* v = core::field(dict, key);
    if (!v) return std::nullopt;
    return core::toString(v);
}

// A URL from a valid, non-empty text value.
std::optional<core::Url> urlValue(const Json& dict, std::string_view key) {
    auto text = textValue(dict, key);
    if (!text || text->empty()) return std::nullopt;
    return core::Url::fromString(*text);
}

// One coordinate of a "location" object: a null member makes it invalid,
// an absent one reads as 0.
geo::Coordinate coordinateValue(const Json& location, const char* latKey, const char* lngKey) {
    const auto isNull = [&](const char* key) {
        auto it = location.find(key);
        return it != location.end() && core::isMissing(*it);
    };
    if (isNull(latKey) || isNull(lngKey)) return kOstraInvalidCoordinate;
    return {core::doubleValue(location, latKey), core::doubleValue(location, lngKey)};
}

// An optional text or a shared one.
template <typename Text>
bool isNonEmpty(const Text& text) {
    return text && !text->empty();
}

}  // namespace

// --- OstraWaypointTrip -----------------------------------------------------------

std::shared_ptr<OstraWaypoint> OstraWaypointTrip::locatedPointNear(core::Date date) const {
    for (const auto& point : waypointPoints()) {
        if (!point || !point->date || !geo::CoordinateIsValid(point->coordinate())) continue;
        if (std::fabs(point->date->timeIntervalSinceDate(date)) < 600) return point;
    }
    return nullptr;
}

// --- Making ------------------------------------------------------------------------

OstraWaypoint::OstraWaypoint()
    : localId(nextIdView()), userInfo(std::make_shared<OstraUserInfo>()) {
    if (!lastModified) lastModified = date;
}

OstraWaypoint::OstraWaypoint(uint64_t tripLocalId, Author author)
    : localId(nextIdView(tripLocalId)), userInfo(author == Author::Empty ? std::make_shared<OstraUserInfo>() : nullptr) {
    if (!lastModified) lastModified = date;
}

namespace {

// Layout 2 of a point's record: [2, switches, present, values...]. The
// switches are the point's booleans, a bit each. `present` says which values
// follow, in the order of its bits below, and which were left out because
// they are empty or equal another value; a value neither written nor marked
// is its default (no date, 0, no text, the invalid coordinate).
namespace layout2 {

constexpr int64_t kLayout = 2;

// The switches.
constexpr uint64_t kActive = 1 << 0;
constexpr uint64_t kRecommended = 1 << 1;
constexpr uint64_t kSyncSina = 1 << 2;
constexpr uint64_t kSyncTencent = 1 << 3;
constexpr uint64_t kCover = 1 << 4;
constexpr uint64_t kImageUpdate = 1 << 5;
constexpr uint64_t kExifDate = 1 << 6;
constexpr uint64_t kStartPoint = 1 << 7;
constexpr uint64_t kEndPoint = 1 << 8;

// The values present.
constexpr uint64_t kDate = 1 << 0;
constexpr uint64_t kTrackId = 1 << 1;
constexpr uint64_t kModified = 1 << 2;
constexpr uint64_t kModifiedIsDate = 1 << 3;  // the last change is the date itself
constexpr uint64_t kSynced = 1 << 4;
constexpr uint64_t kSyncedIsModified = 1 << 5;  // uploaded as of the last change
constexpr uint64_t kRemoteId = 1 << 6;
constexpr uint64_t kStamp = 1 << 7;
constexpr uint64_t kLocalId = 1 << 8;
constexpr uint64_t kDirtyMode = 1 << 9;
constexpr uint64_t kType = 1 << 10;
constexpr uint64_t kPrivacy = 1 << 11;
constexpr uint64_t kTravelId = 1 << 12;
constexpr uint64_t kCoordinate = 1 << 13;
constexpr uint64_t kRealCoordinate = 1 << 14;
constexpr uint64_t kRealIsCoordinate = 1 << 15;
constexpr uint64_t kSleepId = 1 << 16;
constexpr uint64_t kImageM = 1 << 17;
constexpr uint64_t kImageS = 1 << 18;
constexpr uint64_t kTimeZone = 1 << 19;
constexpr uint64_t kCountryNameIsCode = 1 << 20;  // as the server's points have it

// The texts, in their order among the values, have two bits each from bit
// 24: written (a non-empty text), or empty. Neither: no text.
enum class Text { Note, City, Province, CountryCode, CountryName, Camera };
constexpr uint64_t written(Text text) { return uint64_t{1} << (24 + 2 * static_cast<int>(text)); }
constexpr uint64_t empty(Text text) { return written(text) << 1; }

// The bits of one text field (an optional text of any kind).
template <typename T>
uint64_t textBits(const T& value, Text text) {
    if (!value) return 0;
    return value->empty() ? empty(text) : written(text);
}

bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool sameBits(const geo::Coordinate& a, const geo::Coordinate& b) {
    return sameBits(a.latitude, b.latitude) && sameBits(a.longitude, b.longitude);
}
bool sameDate(const std::optional<core::Date>& a, const std::optional<core::Date>& b) {
    return a && b && sameBits(a->timeIntervalSince1970(), b->timeIntervalSince1970());
}

}  // namespace layout2

}  // namespace

OstraWaypoint::OstraWaypoint(core::KeyedUnarchiver& coder)
    : OstraSyncModel(coder, !coder.containsValueForKey("record")), note(), countryCode(), countryName(), province(),
      city() {
    useMarsCoordinate_ = false;
    if (core::KeyedUnarchiver::RecordReader record(coder, "record"); record.exists()) {
        if (record.nextInt64() == layout2::kLayout)
            readRecordLayout2(record);
        else
            readRecord(record);
        if (!lastModified) lastModified = core::Date::now();  // as a nil "lastmodified" key restores
    } else {
        readKeys(coder);
    }
    imageSize.width = coder.containsValueForKey("imagesize.width") ? coder.decodeFloatForKey("imagesize.width") : 320;
    imageSize.height =
        coder.containsValueForKey("imagesize.height") ? coder.decodeFloatForKey("imagesize.height") : 320;
    setPoi(coder.decodeObjectOfClass<OstraPOI>("poi"));
    Json metadata = coder.decodeJsonForKey("photoMetadata");
    if (!metadata.is_null()) photoMetadata = std::move(metadata);
    if (!timezone) timezone = core::TimeZone::systemTimeZone();
}

void OstraWaypoint::readRecord(core::KeyedUnarchiver::RecordReader& record) {
    date = record.nextDate();
    localTrackId = record.nextUInt64();
    lastModified = record.nextDate();
    syncDate = record.nextDate();
    remoteId = record.nextUInt64();
    isActive = record.nextBool();
    localStamp = record.nextUInt64();
    localId = record.nextOptionalString().value_or(std::string());
    dirtyMode = static_cast<uint32_t>(record.nextInt64());
    type_ = static_cast<OstraWaypointType>(record.nextInt32());
    (void)record.nextOptionalString();  // the app version that wrote it
    note = record.nextOptionalString();
    isRecommended_ = record.nextBool();
    privacy = record.nextInt32();
    travelId = record.nextUInt64();
    coordinate_.latitude = record.nextDouble();
    coordinate_.longitude = record.nextDouble();
    realCoordinate_.latitude = record.nextDouble();
    realCoordinate_.longitude = record.nextDouble();
    city = record.nextOptionalString();
    province = record.nextOptionalString();
    countryCode = record.nextOptionalString();
    countryName = record.nextOptionalString();
    syncSina = record.nextBool();
    syncTencent = record.nextBool();
    cover = record.nextBool();
    imageUpdate = record.nextBool();
    linkedSleepIdentifier = record.nextUInt64();
    includesEXIFDate_ = record.nextBool();
    setCameraName(record.nextOptionalString());
    isStartPoint = record.nextBool();
    isEndPoint = record.nextBool();
    image_m = record.nextUrl();
    image_s = record.nextUrl();
    timezone = record.nextTimeZone();
}

void OstraWaypoint::readKeys(core::KeyedUnarchiver& coder) {
    dirtyMode = static_cast<uint32_t>(coder.decodeInt64ForKey("dirtymode"));
    type_ = static_cast<OstraWaypointType>(coder.decodeInt32ForKey("type"));
    travelId = coder.decodeUInt64ForKey("travelid");
    localId = coder.decodeStringForKey("localid");
    note = coder.decodeOptionalStringForKey("note");
    privacy = coder.decodeInt32ForKey("privacy");
    isRecommended_ = coder.decodeBoolForKey("isrecommended");
    coordinate_ = {coder.decodeDoubleForKey("latitude"), coder.decodeDoubleForKey("longitude")};
    realCoordinate_ = {coder.decodeDoubleForKey("reallatitude"), coder.decodeDoubleForKey("reallongitude")};
    city = coder.decodeOptionalStringForKey("city");
    province = coder.decodeOptionalStringForKey("province");
    countryCode = coder.decodeOptionalStringForKey("country");
    countryName = coder.decodeOptionalStringForKey("countryName");
    syncSina = coder.decodeBoolForKey("syncSNS");
    syncTencent = coder.decodeBoolForKey("syncTencent");
    cover = coder.decodeBoolForKey("cover");
    imageUpdate = coder.decodeBoolForKey("imageUpdate");
    isStartPoint = coder.decodeBoolForKey("isStartPoint");
    isEndPoint = coder.decodeBoolForKey("isEndPoint");
    image_m = coder.decodeUrlForKey("image_m");
    image_s = coder.decodeUrlForKey("image_s");
    if (coder.containsValueForKey("status")) {
        // The older save format: 2 meant uploaded; bit 0 of the dirty mode a
        // change since, so the waypoint is pending again.
        if (coder.decodeInt64ForKey("status") == 2 && lastModified) {
            syncDate = (dirtyMode & 1) ? lastModified->dateByAddingTimeInterval(-100) : *lastModified;
        } else {
            syncDate.reset();
        }
    }
    if (coder.containsValueForKey("linkedSleepId_uint64")) {
        linkedSleepIdentifier = coder.decodeUInt64ForKey("linkedSleepId_uint64");
    } else if (coder.containsValueForKey("linkedSleepIdentifier")) {
        linkedSleepIdentifier = static_cast<uint64_t>(coder.decodeInt64ForKey("linkedSleepIdentifier"));
    }
    includesEXIFDate_ = coder.containsValueForKey("exifdate") ? coder.decodeBoolForKey("exifdate") : true;
    setCameraName(coder.decodeOptionalStringForKey("cameraName"));
    timezone = coder.decodeTimeZoneForKey("timezone");
}

void OstraWaypoint::readRecordLayout2(core::KeyedUnarchiver::RecordReader& record) {
    using namespace layout2;
    const uint64_t switches = record.nextUInt64();
    const uint64_t present = record.nextUInt64();
    const auto has = [present](uint64_t bit) { return (present & bit) != 0; };
    const auto text = [&](Text which) -> std::optional<std::string> {
        if (has(written(which))) return record.nextOptionalString();
        if (has(empty(which))) return std::string();
        return std::nullopt;
    };
    date = has(kDate) ? record.nextDate() : std::nullopt;
    localTrackId = has(kTrackId) ? record.nextUInt64() : 0;
    lastModified = has(kModified) ? record.nextDate() : has(kModifiedIsDate) ? date.optional() : std::nullopt;
    syncDate = has(kSynced) ? record.nextDate() : has(kSyncedIsModified) ? lastModified.optional() : std::nullopt;
    remoteId = has(kRemoteId) ? record.nextUInt64() : 0;
    localStamp = has(kStamp) ? record.nextUInt64() : 0;
    if (has(kLocalId))
        localId = record.nextOptionalString().value_or(std::string());
    else
        localId.clear();
    dirtyMode = has(kDirtyMode) ? static_cast<uint32_t>(record.nextInt64()) : 0;
    type_ = has(kType) ? static_cast<OstraWaypointType>(record.nextInt32()) : OstraWaypointType::NotSet;
    note = text(Text::Note);
    privacy = has(kPrivacy) ? record.nextInt32() : 0;
    travelId = has(kTravelId) ? record.nextUInt64() : 0;
    coordinate_ = kOstraInvalidCoordinate;
    if (has(kCoordinate)) {
        coordinate_.latitude = record.nextDouble();
        coordinate_.longitude = record.nextDouble();
    }
    realCoordinate_ = has(kRealIsCoordinate) ? coordinate_ : kOstraInvalidCoordinate;
    if (has(kRealCoordinate)) {
        realCoordinate_.latitude = record.nextDouble();
        realCoordinate_.longitude = record.nextDouble();
    }
    city = text(Text::City);
    province = text(Text::Province);
    countryCode = text(Text::CountryCode);
    if (has(kCountryNameIsCode))
        countryName = countryCode;
    else
        countryName = text(Text::CountryName);
    linkedSleepIdentifier = has(kSleepId) ? record.nextUInt64() : 0;
    setExtra(&Extra::cameraName, text(Text::Camera));
    image_m = has(kImageM) ? record.nextUrl() : std::nullopt;
    image_s = has(kImageS) ? record.nextUrl() : std::nullopt;
    timezone = has(kTimeZone) ? record.nextTimeZone() : std::nullopt;
    isActive = (switches & kActive) != 0;
    isRecommended_ = (switches & kRecommended) != 0;
    syncSina = (switches & kSyncSina) != 0;
    syncTencent = (switches & kSyncTencent) != 0;
    cover = (switches & kCover) != 0;
    imageUpdate = (switches & kImageUpdate) != 0;
    includesEXIFDate_ = (switches & kExifDate) != 0;
    isStartPoint = (switches & kStartPoint) != 0;
    isEndPoint = (switches & kEndPoint) != 0;
}

std::shared_ptr<OstraWaypoint> OstraWaypoint::initWithCoder(core::KeyedUnarchiver& coder) {
    // A record of a later layout than this build knows is not guessed at:
    // the list it is in fails to restore, and its file is kept aside.
    if (core::KeyedUnarchiver::RecordReader record(coder, "record");
        record.exists() && record.nextInt64() > layout2::kLayout)
        return nullptr;
    return std::make_shared<OstraWaypoint>(coder);
}

void OstraWaypoint::encodeWithCoder(core::KeyedArchiver& coder) const {
    using namespace layout2;
    // The values every point has, in one flat record (layout 2, see above).
    const uint64_t switches = (isActive ? kActive : 0) | (isRecommended_ ? kRecommended : 0) |
                              (syncSina ? kSyncSina : 0) | (syncTencent ? kSyncTencent : 0) | (cover ? kCover : 0) |
                              (imageUpdate ? kImageUpdate : 0) | (includesEXIFDate_ ? kExifDate : 0) |
                              (isStartPoint ? kStartPoint : 0) | (isEndPoint ? kEndPoint : 0);
    const bool modifiedIsDate = sameDate(lastModified, date);
    const bool syncedIsModified = sameDate(syncDate, lastModified);
    const bool realIsCoordinate = sameBits(realCoordinate_, coordinate_);
    const bool countryNameIsCode = countryName && countryCode && *countryName == *countryCode;
    uint64_t present = textBits(note, Text::Note) | textBits(city, Text::City) | textBits(province, Text::Province) |
                       textBits(countryCode, Text::CountryCode) | textBits(storedCameraName(), Text::Camera);
    const auto mark = [&present](bool set, uint64_t bit) {
        if (set) present |= bit;
    };
    mark(date.has_value(), kDate);
    mark(localTrackId != 0, kTrackId);
    mark(lastModified && !modifiedIsDate, kModified);
    mark(modifiedIsDate, kModifiedIsDate);
    mark(syncDate && !syncedIsModified, kSynced);
    mark(syncedIsModified, kSyncedIsModified);
    mark(remoteId != 0, kRemoteId);
    mark(localStamp != 0, kStamp);
    mark(!localId.empty(), kLocalId);
    mark(dirtyMode != 0, kDirtyMode);
    mark(type_ != OstraWaypointType::NotSet, kType);
    mark(privacy != 0, kPrivacy);
    mark(travelId != 0, kTravelId);
    mark(!sameBits(coordinate_, kOstraInvalidCoordinate), kCoordinate);
    mark(!realIsCoordinate && !sameBits(realCoordinate_, kOstraInvalidCoordinate), kRealCoordinate);
    mark(realIsCoordinate, kRealIsCoordinate);
    mark(linkedSleepIdentifier != 0, kSleepId);
    mark(image_m.has_value(), kImageM);
    mark(image_s.has_value(), kImageS);
    mark(timezone.has_value(), kTimeZone);
    if (countryNameIsCode)
        present |= kCountryNameIsCode;
    else
        present |= textBits(countryName, Text::CountryName);
    const auto has = [present](uint64_t bit) { return (present & bit) != 0; };
    const auto text = [&](const auto& value, Text which) {
        if (has(written(which))) coder.recordText(*value);
    };
    coder.beginRecord("record");
    coder.recordInt64(kLayout);
    coder.recordUInt64(switches);
    coder.recordUInt64(present);
    if (has(kDate)) coder.recordDate(date);
    if (has(kTrackId)) coder.recordUInt64(localTrackId);
    if (has(kModified)) coder.recordDate(lastModified);
    if (has(kSynced)) coder.recordDate(syncDate);
    if (has(kRemoteId)) coder.recordUInt64(remoteId);
    if (has(kStamp)) coder.recordUInt64(localStamp);
    if (has(kLocalId)) coder.recordText(localId.view(coder.scratchText()));
    if (has(kDirtyMode)) coder.recordInt64(dirtyMode);
    if (has(kType)) coder.recordInt64(static_cast<int32_t>(type_));
    text(note, Text::Note);
    if (has(kPrivacy)) coder.recordInt64(privacy);
    if (has(kTravelId)) coder.recordUInt64(travelId);
    if (has(kCoordinate)) {
        coder.recordDouble(coordinate_.latitude);
        coder.recordDouble(coordinate_.longitude);
    }
    if (has(kRealCoordinate)) {
        coder.recordDouble(realCoordinate_.latitude);
        coder.recordDouble(realCoordinate_.longitude);
    }
    text(city, Text::City);
    text(province, Text::Province);
    text(countryCode, Text::CountryCode);
    text(countryName, Text::CountryName);
    if (has(kSleepId)) coder.recordUInt64(linkedSleepIdentifier);
    text(storedCameraName(), Text::Camera);
    if (has(kImageM)) coder.recordText(image_m->absoluteString());
    if (has(kImageS)) coder.recordText(image_s->absoluteString());
    if (has(kTimeZone)) coder.recordTimeZone(timezone);
    coder.endRecord();
    // Those only some points have keep their keys.
    if (hasPhoto()) {
        coder.encodeFloat(static_cast<float>(imageSize.width), "imagesize.width");
        coder.encodeFloat(static_cast<float>(imageSize.height), "imagesize.height");
    }
    if (const auto& poi = storedPoi()) coder.encodeObject(poi, "poi");
    if (photoMetadata) coder.encodeJson(*photoMetadata, "photoMetadata");
}

std::shared_ptr<OstraSyncModel> OstraWaypoint::newInstance() const { return std::make_shared<OstraWaypoint>(); }

std::shared_ptr<OstraWaypoint> OstraWaypoint::prepareNewWaypoint() {
    auto waypoint = std::make_shared<OstraWaypoint>();
    if (auto trip = currentTrip()) {
        waypoint->syncSina = trip->connectToSina();
        waypoint->syncTencent = trip->connectToTencent();
    }
    return waypoint;
}

std::shared_ptr<OstraWaypoint> OstraWaypoint::waypointWithTrip(const OstraWaypointTrip* trip) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    waypoint->includesEXIFDate_ = false;
    waypoint->type_ = OstraWaypointType::Text;
    if (trip) {
        waypoint->syncSina = trip->connectToSina();
        waypoint->syncTencent = trip->connectToTencent();
    }
    return waypoint;
}

std::shared_ptr<OstraWaypoint> OstraWaypoint::waypointFromAsset(const std::shared_ptr<media::Asset>& asset,
                                                                const OstraWaypointTrip* trip) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    if (!asset) return waypoint;
    OstraWaypoint& w = *waypoint;

    // 1. The place the binding attached.
    w.includesEXIFDate_ = false;
    w.setPoi(POI::POI(*asset));
    if (const auto& poi = w.storedPoi()) w.linkedSleepIdentifier = poi->linkSleepID().value_or(0);

    // 2. The capture date.
    std::optional<core::Date> photoDate = DateFormat::exifDateWithAsset(*asset);
    if (photoDate) {
        w.includesEXIFDate_ = true;
    } else {
        photoDate = asset->date();
    }

    // 3. Where: the photo's own position, else a located point of the trip
    // taken within 600 seconds of it.
    geo::Coordinate coordinate = kOstraInvalidCoordinate;
    if (auto location = asset->location()) {
        coordinate = MarsCoordinateFromWGS84({location->latitude, location->longitude});
    } else if (trip && photoDate) {
        if (auto near = trip->locatedPointNear(*photoDate)) coordinate = near->coordinate();
    }

    // 4, 5. The zone of the place, else of the trip's points around the photo.
    const core::TimeZone system = core::TimeZone::systemTimeZone();
    w.date = photoDate;
    if (geo::CoordinateIsValid(coordinate)) {
        w.timezone = Location::timeZoneFromLocation(coordinate);
        if (photoDate) {
            if (auto converted = RLDate::convertDate(*photoDate, system, *w.timezone)) w.date = converted;
        }
    } else {
        w.timezone = system;
        const auto points = trip ? trip->waypointPoints() : std::vector<std::shared_ptr<OstraWaypoint>>();
        if (photoDate) {
            for (size_t i = 0; i < points.size(); ++i) {
                const auto& point = points[i];
                if (!point || !point->date) continue;
                const double after = point->date->timeIntervalSinceDate(*photoDate);
                if (after < 0) {
                    w.timezone = point->timezone;
                    continue;
                }
                if (after == 0) continue;
                if (i == 0) {
                    w.timezone = system;
                } else {
                    const auto& before = points[i - 1];
                    const double beforeAfter = before && before->date ? before->date->timeIntervalSinceDate(*photoDate) : 0;
                    w.timezone = beforeAfter + after > 0 ? before->timezone : point->timezone;
                }
                break;
            }
        }
        if (!w.timezone) w.timezone = system;
    }

    // 6. Metadata, kind, switches, camera, coordinate and the photo.
    w.photoMetadata = asset->metadata();
    w.type_ = OstraWaypointType::Photo;
    if (trip) {
        w.syncSina = trip->connectToSina();
        w.syncTencent = trip->connectToTencent();
    }
    const Json* model = core::field(core::objectValue(*w.photoMetadata, "{TIFF}"), "Model");
    w.setCameraName(model && model->is_string() && !model->get<std::string>().empty()
                        ? std::optional<std::string>(model->get<std::string>())
                        : std::nullopt);
    w.coordinate_ = coordinate;
    std::optional<gfx::Image> photo;
    if (auto full = asset->defaultRepresentation().fullResolutionImage(); full.ok()) photo = full->rotatedToUp();
    const std::string sizeText =
        photo ? core::format("{%@, %@}", photo->width(), photo->height()) : std::string("0");
    w.setImage(std::move(photo));

    // 7. Analytics.
    outside::Analytics::event("创建足迹图片", "相册",
                              Json{{"image_size", sizeText},
                                   {"image_date", w.date ? w.date->description() : std::string("No_Date")},
                                   {"image_coordinate", core::format("%f_%f", coordinate.latitude, coordinate.longitude)}});
    return waypoint;
}

std::shared_ptr<OstraWaypoint> OstraWaypoint::waypointFromDict(const Json& dict) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    waypoint->setWithData(dict);
    return waypoint;
}

void OstraWaypoint::setWithData(const Json& dict) {
    const Json& d = dict.is_object() ? dict : Json::object();
    // 1. Read from the server: uploaded as it is.
    syncDate = core::Date::now();
    lastModified = syncDate;
    // 2-4.
    remoteId = core::idValue(d, "id");
    note = textValue(d, "text");
    if (isNonEmpty(note)) type_ = OstraWaypointType::Text;
    privacy = static_cast<int>(core::intValue(d, "privacy"));
    // 5-8. Photo URLs; the 1600 px one only on Wi-Fi.
    image_s = urlValue(d, "photo_s");
    image_m = urlValue(d, "photo");
    if (image_m) type_ = OstraWaypointType::Photo;
    setImage_w320(urlValue(d, "photo_w640"));
    if (image_w320()) type_ = OstraWaypointType::Photo;
    setImage_pad(std::nullopt);
    if (reachableViaWiFi()) {
        setImage_pad(urlValue(d, "photo_1600"));
        if (image_pad()) type_ = OstraWaypointType::Photo;
    }
    // 9-11.
    auto model = textValue(d, "model");
    setCameraName(isNonEmpty(model) ? model : std::nullopt);
    if (core::boolValue(d, "track")) type_ = OstraWaypointType::Trackpoint;
    date = DateFormat::dateWithNumber(core::field(d, "date_added"));
    // 12. Two coordinates, neither derived from the other.
    const Json* location = core::field(d, "location");
    if (!location || !location->is_object()) {
        coordinate_ = kOstraInvalidCoordinate;
        realCoordinate_ = kOstraInvalidCoordinate;
    } else {
        coordinate_ = coordinateValue(*location, "latitude", "longitude");
        realCoordinate_ = coordinateValue(*location, "lat", "lng");
    }
    // 13, 14.
    if (core::hasKey(d, "trip_id")) travelId = core::idValue(d, "trip_id");
    if (core::hasKey(d, "trip_name")) travelName = textValue(d, "trip_name");
    // 15. Display size from the photo's pixels; a zero side keeps the default.
    if (const Json* info = core::field(d, "photo_info"); info && info->is_object()) {
        const auto w = static_cast<uint64_t>(std::max<int64_t>(0, core::intValue(*info, "w")));
        const auto h = static_cast<uint64_t>(std::max<int64_t>(0, core::intValue(*info, "h")));
        if (w > 0 && h > 0) {
            const float height = w == 290 ? static_cast<float>(h)
                                          : static_cast<float>(h) / ((static_cast<float>(w) / 580.0f) * 2.0f);
            imageSize = {kImageDisplayWidth, std::trunc(height)};
        }
    }
    // 16-21.
    city = textValue(d, "city");
    province = textValue(d, "province");
    countryCode = textValue(d, "country");
    countryName = countryCode;
    setRareCount(&Rare::replyCount, static_cast<int>(core::intValue(d, "comments")));
    setRareCount(&Rare::likeCount, static_cast<int>(core::intValue(d, "recommendations")));
    isRecommended_ = core::boolValue(d, "recommended");
    setRareCount(&Rare::sharedCount, static_cast<int>(core::intValue(d, "shared")));
    // 22-24.
    if (const Json* user = core::field(d, "user")) userInfo = OstraUserInfo::userInfoFromDict(*user);
    if (auto text = textValue(d, "local_time")) rare().localTime = std::move(text);
    auto zoneName = textValue(d, "timezone");
    timezone = isNonEmpty(zoneName) ? core::TimeZone::timeZoneWithName(*zoneName)
                                    : std::optional<core::TimeZone>(core::TimeZone::systemTimeZone());
    // 25. The place from its ids.
    if (const Json* place = core::field(d, "place"); place && place->is_object()) {
        const Json& country = core::objectValue(*place, "country");
        setCityId(core::idValue(core::objectValue(*place, "city"), "id"), core::field(country, "id"),
                  core::idValue(core::objectValue(*place, "province"), "id"));
    }
    // 26, 27. The point of interest, or the hotel of the stay.
    if (const Json* poi = core::field(d, "poi"); poi && poi->is_object()) setPoi(OstraPOI::poiFromDict(*poi));
    if (const Json* hotel = core::field(d, "hotel"); hotel && hotel->is_object()) {
        if (auto stay = OstraSleepInfo::sleepFromDict(*hotel)) {
            setSleep(stay);
            setPoi(stay->hotel);
        }
    }
    // 28.
    if (const Json* list = core::field(d, "comments_content"); list && list->is_array() && !list->empty()) {
        comments.clear();
        for (const auto& item : *list) {
            if (item.is_object()) comments.push_back(OstraCommentInfo::commentInfoFromDict(item));
        }
    }
    // 29.
    rare().jsonDict = d;
}

void OstraWaypoint::setCountWithDict(const Json& dict) {
    setRareCount(&Rare::replyCount, static_cast<int>(core::intValue(dict, "comments")));
    setRareCount(&Rare::likeCount, static_cast<int>(core::intValue(dict, "recommendations")));
    setRareCount(&Rare::sharedCount, static_cast<int>(core::intValue(dict, "shared")));
}

OstraWaypoint::Rare& OstraWaypoint::rare() {
    if (!rare_) rare_ = Rare();
    return *rare_;
}

void OstraWaypoint::setRareCount(int Rare::*count, int value) {
    if (value != 0 || rare_) rare().*count = value;
}

// --- Kind and sync -------------------------------------------------------------------

OstraWaypointType OstraWaypoint::type() const {
    if (type_ != OstraWaypointType::NotSet) return type_;
    if (image_m || image_s) return OstraWaypointType::Photo;
    if (hasText()) return OstraWaypointType::Text;
    return OstraWaypointType::Trackpoint;
}

bool OstraWaypoint::needSyncToServer() {
    if (isWaypoint() && remoteId == 0) return true;
    return OstraSyncModel::needSyncToServer();
}

bool OstraWaypoint::isEqual(const OstraWaypoint* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (core::Device::isPad() && remoteId != 0 && other->remoteId != 0) return remoteId == other->remoteId;
    if (syncDate.has_value() != other->syncDate.has_value()) return false;
    if (syncDate) return remoteId == other->remoteId;
    return localId == other->localId;
}

// --- Place and location -------------------------------------------------------------

bool OstraWaypoint::systemHasOffsetMaps() {
    Wiring& w = wiring();
    std::lock_guard lock(w.mutex);
    if (w.offsetMaps < 0) w.offsetMaps = core::Device::compareSystemVersion("6.0") >= 0 ? 1 : 0;
    return w.offsetMaps == 1;
}

void OstraWaypoint::setUseMarsCoordinate(bool use) { useMarsCoordinate_ = systemHasOffsetMaps() ? true : use; }

void OstraWaypoint::setCoordinate(geo::Coordinate coordinate) {
    coordinate_ = coordinate;
    realCoordinate_ = geo::CoordinateIsValid(coordinate) ? WGS84CoordinateFromMarsBeforeIOS6(coordinate) : coordinate;
}

geo::Coordinate OstraWaypoint::properCoordinate() {
    if (useMarsCoordinate_) return coordinate_;
    if (!geo::CoordinateIsValid(realCoordinate_) && geo::CoordinateIsValid(coordinate_)) {
        realCoordinate_ = WGS84CoordinateFromMarsBeforeIOS6(coordinate_);
    }
    return realCoordinate_;
}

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
    if (url || rare_) rare().image_w320 = std::move(url);
}

const core::HeapOptional<core::Url>& OstraWaypoint::image_pad() const {
    return rare_ ? rare_->image_pad : noValue<core::Url>();
}

void OstraWaypoint::setImage_pad(core::HeapOptional<core::Url> url) {
    if (url || rare_) rare().image_pad = std::move(url);
}

const core::HeapOptional<Json>& OstraWaypoint::jsonDict() const { return rare_ ? rare_->jsonDict : noValue<Json>(); }

std::optional<std::string> OstraWaypoint::formattedAddress() const {
    static const char* const kMunicipalities[] = {"北京", "北京市", "Beijing", "天津",  "天津市", "Tianjing",
                                                  "上海", "上海市", "Shanghai", "重庆", "重庆市", "Chongqing"};
    if (city && std::find(std::begin(kMunicipalities), std::end(kMunicipalities), *city) != std::end(kMunicipalities)) {
        return city;
    }
    std::vector<const core::SharedText*> parts;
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
    const auto at = address->rfind(", ");
    return at == std::string::npos ? *address : address->substr(at + 2);
}

const std::shared_ptr<OstraPOI>& OstraWaypoint::storedPoi() const {
    static const std::shared_ptr<OstraPOI> none;
    return extra_ ? extra_->poi : none;
}

const core::SharedText& OstraWaypoint::storedCameraName() const {
    static const core::SharedText none;
    return extra_ ? extra_->cameraName : none;
}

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
    const auto points = trip->waypointPoints();
    const bool mine = std::any_of(points.begin(), points.end(), [&](const auto& p) { return p && p->isEqual(this); });
    if (!mine) return nullptr;
    for (const auto& stay : trip->waypointSleeps()) {
        if (stay && stay->localTrackId == linkedSleepIdentifier) return stay;
    }
    return nullptr;
}

void OstraWaypoint::setSleep(std::shared_ptr<OstraSleepInfo> sleep) {
    linkedSleepIdentifier = sleep ? sleep->localTrackId : 0;
    if (sleep || rare_) rare().sleep = std::move(sleep);
}

// --- Time ------------------------------------------------------------------------------

namespace {

std::string dottedDate(const std::string& text, size_t from, size_t length) {
    std::string part = text.size() > from ? text.substr(from, length) : std::string();
    std::replace(part.begin(), part.end(), '-', '.');
    return part;
}

std::string clockPart(const std::string& text) { return text.size() > 11 ? text.substr(11, 5) : std::string(); }

}  // namespace

const std::optional<std::string>& OstraWaypoint::storedLocalTime() const {
    static const std::optional<std::string> none;
    return rare_ ? rare_->localTime : none;
}

void OstraWaypoint::setLocalTime(std::optional<std::string> text) {
    if (text || rare_) rare().localTime = std::move(text);
}

std::string OstraWaypoint::localTime() const {
    const auto& stored = storedLocalTime();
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

void OstraWaypoint::timeZoneDidChangeTo(const core::TimeZone& zone) {
    if (timezone && *timezone == zone) return;
    if (date) {
        // Offsets at the waypoint's own date, so daylight saving counts.
        const core::TimeZone old = timezone.value_or(core::TimeZone::systemTimeZone());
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
    if (rare_ && rare_->jsonDict && rare_->jsonDict->is_object()) (*rare_->jsonDict)[key] = value;
}

void OstraWaypoint::setIsRecommended(bool value) {
    isRecommended_ = value;
    writeCount("recommended", value);
}

void OstraWaypoint::setLikeCount(int value) {
    setRareCount(&Rare::likeCount, value);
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
    Wiring& w = wiring();
    std::lock_guard lock(w.mutex);
    w.currentTrip = std::move(provider);
}

void OstraWaypoint::setWiFiProvider(std::function<bool()> provider) {
    Wiring& w = wiring();
    std::lock_guard lock(w.mutex);
    w.wifi = std::move(provider);
}
