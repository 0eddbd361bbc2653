// The waypoint in the current trip's keyed archive: its flat record written
// and read, and the older forms it restores from.
#include <bit>

#include "app/model/OstraPOI.h"
#include "app/model/OstraWaypoint.h"

// Saves a waypoint as one record of unnamed values plus a few keyed extras, and restores it from
// that record, from an earlier record without bit masks, or from separate keys. encodeWithCoder
// works out two masks first and then writes just the values they call for; readRecordLayout2 uses
// the same masks to know what comes next. The values carry no names, so writer and reader must
// keep the same order and the same conditions. initWithCoder turns away later layouts before the
// constructor chooses a reader. Image size, place and photo metadata lie outside the record and
// are read alike for every form.
RL_ARCHIVABLE_CLASS(OstraWaypoint);

namespace {

// Layout 2 of a point's record: [2, switches, present, values...]. The
// switches are the point's booleans, a bit each. `present` says which values
// follow, in the order of its bits below, and which were left out because
// they are empty or equal another value; a value neither written nor marked
// is its default (no date, 0, no text, the invalid coordinate).
namespace layout2 {

// Written as the first value of the record. The constructor compares it to choose a reader, and
// initWithCoder refuses anything greater, so a change of the record's order or meaning needs a
// higher number.
constexpr int64_t kLayout = 2;

// The switches.
constexpr uint64_t kActive = 1 << 0;
// The positions are saved in archives: moving or reusing a bit, here or among the present bits
// below, changes what existing files mean.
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
// Not set together with kModified: the date is either written out or taken from `date`. The same
// holds for the two synced bits and the two real coordinate bits.
constexpr uint64_t kModifiedIsDate = 1 << 3;  // the last change is the date itself
constexpr uint64_t kSynced = 1 << 4;
// Refers to lastModified, which may itself refer to the date. Three equal dates cost one written
// date and the bits 1 + 8 + 32 = 41.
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
// City is 1, so its bits are 26 and 27; Camera is 5 and has 34 and 35, which is why the shifted
// one is 64 bits wide. The enum's order is part of the format, since a text put in the middle
// would move the bits of those after it.
constexpr uint64_t written(Text text) { return uint64_t{1} << (24 + 2 * static_cast<int>(text)); }
constexpr uint64_t empty(Text text) { return written(text) << 1; }

// The bits of one text field (an optional text of any kind).
template <typename T>
uint64_t textBits(const T& value, Text text) {
    // Keeps no text and an empty text apart: no text sets neither bit, "" sets the empty bit, and
    // in both cases nothing goes into the record.
    if (!value) return 0;
    return value->empty() ? empty(text) : written(text);
}

bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool sameBits(const geo::Coordinate& a, const geo::Coordinate& b) {
    return sameBits(a.latitude, b.latitude) && sameBits(a.longitude, b.longitude);
}
// Two missing dates are not the same date here. Neither bit of the pair is then set, and the
// reader restores no date.
bool sameDate(const std::optional<core::Date>& a, const std::optional<core::Date>& b) {
    return a && b && sameBits(a->timeIntervalSince1970(), b->timeIntervalSince1970());
}

}  // namespace layout2

}  // namespace

// The flag given to the base class is true only for an archive without a record, whose values are
// under separate keys.
OstraWaypoint::OstraWaypoint(core::KeyedUnarchiver& coder)
    : OstraSyncModel(coder, !coder.containsValueForKey("record")), note(), countryCode(), countryName(), province(),
      city() {
    useMarsCoordinate_ = false;
    if (core::KeyedUnarchiver::RecordReader record(coder, "record"); record.exists()) {
        // Reading the number moves the reader past it, so both record readers start at the second
        // value.
        if (record.nextInt64() == layout2::kLayout)
            readRecordLayout2(record);
        else
            readRecord(record);
        if (!lastModified) lastModified = core::Date::now();  // as a nil "lastmodified" key restores
    } else {
        readKeys(coder);
    }
    // 320 by 320 stands in for a missing size, because encodeWithCoder writes the size only for a
    // point with a photo.
    imageSize.width = coder.containsValueForKey("imagesize.width") ? coder.decodeFloatForKey("imagesize.width") : 320;
    imageSize.height =
        coder.containsValueForKey("imagesize.height") ? coder.decodeFloatForKey("imagesize.height") : 320;
    setPoi(coder.decodeObjectOfClass<OstraPOI>("poi"));
    Json metadata = coder.decodeJsonForKey("photoMetadata");
    if (!metadata.is_null()) photoMetadata = std::move(metadata);
    // Comes after all the readers, since each of them can leave the zone empty.
    if (!timezone) timezone = core::TimeZone::systemTimeZone();
}

// Reads the earlier record, which holds a value for every field in a fixed order and has no masks.
// Each call moves the reader on by one value, so a line dropped or swapped would shift all that
// follow; even the unused version text has to be read.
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

// Restores an archive with one key per value. The date, lastModified, remoteId, localTrackId,
// localStamp and isActive are not read here and keep what they held on entry.
void OstraWaypoint::readKeys(core::KeyedUnarchiver& coder) {
    // Read before the "status" check below, which depends on its lowest bit.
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
            // With lastModified at 1000, a dirty mode of 3 has bit 0 set and gives 900, older than
            // the change; a dirty mode of 2 gives 1000, level with it.
            syncDate = (dirtyMode & 1) ? lastModified->dateByAddingTimeInterval(-100) : *lastModified;
        } else {
            // Reached for a status other than 2, and also for 2 when there is no lastModified to
            // copy. Without a "status" key syncDate is left alone.
            syncDate.reset();
        }
    }
    // The unsigned key wins when both are there. The signed one is converted bit for bit, so a
    // stored -1 becomes 18446744073709551615; with neither key the identifier is left alone.
    if (coder.containsValueForKey("linkedSleepId_uint64")) {
        linkedSleepIdentifier = coder.decodeUInt64ForKey("linkedSleepId_uint64");
    } else if (coder.containsValueForKey("linkedSleepIdentifier")) {
        linkedSleepIdentifier = static_cast<uint64_t>(coder.decodeInt64ForKey("linkedSleepIdentifier"));
    }
    // An archive without this key restores the flag as true, not false.
    includesEXIFDate_ = coder.containsValueForKey("exifdate") ? coder.decodeBoolForKey("exifdate") : true;
    setCameraName(coder.decodeOptionalStringForKey("cameraName"));
    timezone = coder.decodeTimeZoneForKey("timezone");
}

// Undoes encodeWithCoder for layout 2. The two masks come first, then the marked values in the
// writer's order. A value whose bit is clear takes nothing from the record and is set to its
// default or copied from an earlier field, so each field read here ends up assigned.
void OstraWaypoint::readRecordLayout2(core::KeyedUnarchiver::RecordReader& record) {
    using namespace layout2;
    const uint64_t switches = record.nextUInt64();
    const uint64_t present = record.nextUInt64();
    const auto has = [present](uint64_t bit) { return (present & bit) != 0; };
    // A written text moves the reader on, so the calls below must stay in the order of the
    // writer's. An empty or missing text is answered from the mask alone.
    const auto text = [&](Text which) -> std::optional<std::string> {
        if (has(written(which))) return record.nextOptionalString();
        if (has(empty(which))) return std::string();
        return std::nullopt;
    };
    date = has(kDate) ? record.nextDate() : std::nullopt;
    localTrackId = has(kTrackId) ? record.nextUInt64() : 0;
    // Each of these dates can be a copy of the one before it, so date, lastModified and syncDate
    // have to be settled in this order. A mask of 41 reads one date and gives it to all three.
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
    // Has to follow the reading of coordinate_, which it may copy. When both were invalid on
    // saving, their bits were equal, so this bit alone is set and the invalid coordinate is
    // copied.
    realCoordinate_ = has(kRealIsCoordinate) ? coordinate_ : kOstraInvalidCoordinate;
    if (has(kRealCoordinate)) {
        realCoordinate_.latitude = record.nextDouble();
        realCoordinate_.longitude = record.nextDouble();
    }
    city = text(Text::City);
    province = text(Text::Province);
    countryCode = text(Text::CountryCode);
    // No name is in the record in this case. The code must already have been read, as the name is
    // copied from it.
    if (has(kCountryNameIsCode))
        countryName = countryCode;
    else
        countryName = text(Text::CountryName);
    linkedSleepIdentifier = has(kSleepId) ? record.nextUInt64() : 0;
    setRare(&Rare::cameraName, text(Text::Camera));
    image_m = has(kImageM) ? record.nextUrl() : std::nullopt;
    image_s = has(kImageS) ? record.nextUrl() : std::nullopt;
    timezone = has(kTimeZone) ? record.nextTimeZone() : std::nullopt;
    // The switches take no place among the values, so these lines could stand anywhere after the
    // masks are read.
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

// Answers null for layout 3 and above; layout 2, earlier records and archives without a record go
// on to the constructor. It looks through a reader of its own, and the constructor opens another
// and reads the layout number again.
std::shared_ptr<OstraWaypoint> OstraWaypoint::initWithCoder(core::KeyedUnarchiver& coder) {
    // A record of a later layout than this build knows is not guessed at:
    // the list it is in fails to restore, and its file is kept aside.
    if (core::KeyedUnarchiver::RecordReader record(coder, "record");
        record.exists() && record.nextInt64() > layout2::kLayout)
        return nullptr;
    return std::make_shared<OstraWaypoint>(coder);
}

// Works out both masks in full before writing, because they stand ahead of the values and tell the
// reader what to expect. A new value needs its bit, its mark and its write here, and a read at the
// same place in readRecordLayout2.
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
    // Both must be there to match. Two missing texts leave all the name's bits clear, which
    // restores as no name.
    const bool countryNameIsCode = countryName && countryCode && *countryName == *countryCode;
    uint64_t present = textBits(note, Text::Note) | textBits(city, Text::City) | textBits(province, Text::Province) |
                       textBits(countryCode, Text::CountryCode) | textBits(storedCameraName(), Text::Camera);
    const auto mark = [&present](bool set, uint64_t bit) {
        if (set) present |= bit;
    };
    mark(date.has_value(), kDate);
    mark(localTrackId != 0, kTrackId);
    // A missing date sets neither this bit nor the next. One equal to `date` sets only the next,
    // so nothing is written for it.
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
    // Written only when neither shortcut fits. A valid coordinate_ with an invalid real one sets
    // kCoordinate alone, and the reader falls back to the invalid value.
    mark(!realIsCoordinate && !sameBits(realCoordinate_, kOstraInvalidCoordinate), kRealCoordinate);
    mark(realIsCoordinate, kRealIsCoordinate);
    mark(linkedSleepIdentifier != 0, kSleepId);
    mark(image_m.has_value(), kImageM);
    mark(image_s.has_value(), kImageS);
    mark(timezone.has_value(), kTimeZone);
    // The name's own text bits are added only when it differs from the code. Otherwise they stay
    // clear, and the text call for the name further down writes nothing.
    if (countryNameIsCode)
        present |= kCountryNameIsCode;
    else
        present |= textBits(countryName, Text::CountryName);
    const auto has = [present](uint64_t bit) { return (present & bit) != 0; };
    // The written bit is set only for a text that exists and is not empty, so the value can be
    // dereferenced without another check.
    const auto text = [&](const auto& value, Text which) {
        if (has(written(which))) coder.recordText(*value);
    };
    coder.beginRecord("record");
    // The layout number must come first, as it is read before anything is known about the rest.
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
    // The bit was set from has_value, so the URL is there. It is stored as its absolute text, and
    // nextUrl makes a URL of it again.
    if (has(kImageM)) coder.recordText(image_m->absoluteString());
    if (has(kImageS)) coder.recordText(image_s->absoluteString());
    if (has(kTimeZone)) coder.recordTimeZone(timezone);
    coder.endRecord();
    // Those only some points have keep their keys.
    if (hasPhoto()) {
        coder.encodeFloat(static_cast<float>(imageSize.width), "imagesize.width");
        coder.encodeFloat(static_cast<float>(imageSize.height), "imagesize.height");
    }
    // Written only when there is one; the constructor looks for this key whatever form the rest of
    // the archive has.
    if (const auto& poi = storedPoi()) coder.encodeObject(poi, "poi");
    if (photoMetadata) coder.encodeJson(*photoMetadata, "photoMetadata");
}
