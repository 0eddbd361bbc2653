// Making waypoints: a new one with the current trip's switches, a text, one
// from a library photo, and one filled from an API answer.
#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/UIImage+EditedImage.h"
#include "app/category/NSDate+RLDate.h"
#include "app/category/NSTimeZone+Location.h"
#include "app/itinerary/ALAsset+POI.h"
#include "app/map/MarsCoordinate.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint+Internal.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "platform/core/Format.h"
#include "platform/media/Asset.h"
#include "platform/outside/Analytics.h"

using waypointdetail::currentTrip;
using waypointdetail::isNonEmpty;
using waypointdetail::reachableViaWiFi;

namespace {

// Makes waypoints from a trip's switches or a library photo, and fills them from server JSON. The
// photo path settles place, date and coordinate in turn, because the time zone and the final date
// depend on them. waypointFromDict gives a blank waypoint to setWithData, while takeStoredCopy
// overwrites chosen fields of an existing one and setCountWithDict only its three counters. Both
// setWithData and takeStoredCopy set lastModified and syncDate to the same moment, which stands
// for uploaded with no change waiting.
std::optional<std::string> textValue(const Json& dict, std::string_view key) { return RLModelValues::textOf(dict, key); }

std::optional<core::Url> urlValue(const Json& dict, std::string_view key) {
    return RLModelValues::urlFromValue(core::field(dict, key));
}

int countValue(const Json& dict, std::string_view key) { return RLModelValues::countOrZero(dict, key); }

}  // namespace

// Takes the switches from the current trip. Without one the waypoint keeps its defaults and is
// still returned.
std::shared_ptr<OstraWaypoint> OstraWaypoint::prepareNewWaypoint() {
    auto waypoint = std::make_shared<OstraWaypoint>();
    if (auto trip = currentTrip()) {
        waypoint->syncSina = trip->connectToSina();
        waypoint->syncTencent = trip->connectToTencent();
    }
    return waypoint;
}

// Takes the switches from the trip it is given, not from the current one; null leaves them at
// their defaults.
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

// Does not answer null: a missing asset gives a blank waypoint. The trip may be null too, in which
// case a photo without a position gets the device's zone and no coordinate.
std::shared_ptr<OstraWaypoint> OstraWaypoint::waypointFromAsset(const std::shared_ptr<media::Asset>& asset,
                                                                const OstraWaypointTrip* trip) {
    auto waypoint = std::make_shared<OstraWaypoint>();
    if (!asset) return waypoint;
    OstraWaypoint& w = *waypoint;

    // 1. The place the binding attached.
    w.includesEXIFDate_ = false;
    w.setPoi(POI::POI(*asset));
    // Read back from the waypoint after setPoi. A place without a sleep id gives 0, and no place
    // leaves the field alone.
    if (const auto& poi = w.storedPoi()) w.linkedSleepIdentifier = poi->linkSleepID().value_or(0);

    // 2. The capture date.
    std::optional<core::Date> photoDate = DateFormat::exifDateWithAsset(*asset);
    // The flag is true only when the date came from the photo's EXIF data. The library's own date
    // is the second choice and leaves it false.
    if (photoDate) {
        w.includesEXIFDate_ = true;
    } else {
        photoDate = asset->date();
    }

    // 3. Where: the photo's own position, else a located point of the trip
    // taken within 600 seconds of it.
    geo::Coordinate coordinate = kOstraInvalidCoordinate;
    if (auto location = asset->location()) {
        // Only the photo's own position is converted from WGS84. A neighbouring point's coordinate
        // is taken as it stands below, as converting it too would shift it again.
        coordinate = MarsCoordinateFromWGS84({location->latitude, location->longitude});
    } else if (trip && photoDate) {
        if (auto near = trip->locatedPointNear(*photoDate)) coordinate = near->coordinate();
    }

    // 4, 5. The zone of the place, else of the trip's points around the photo.
    const core::TimeZone system = core::TimeZone::systemTimeZone();
    // Set before the conversion below, so the date as read stays if convertDate gives nothing, or
    // if there is no coordinate to convert for.
    w.date = photoDate;
    if (geo::CoordinateIsValid(coordinate)) {
        w.timezone = Location::timeZoneFromLocation(coordinate);
        if (photoDate) {
            if (auto converted = RLDate::convertDate(*photoDate, system, *w.timezone)) w.date = converted;
        }
    } else {
        w.timezone = system;
        // The zone of the points around the photo's date.
        if (photoDate && trip) {
            // Looks for the first point later than the photo and takes the zone of the nearer of
            // that point and the one before it. The search stops there, so it relies on the points
            // being in order of date.
            waypointdetail::readPoints(*trip, [&](const OstraPointList& points) {
                for (size_t i = 0; i < points.size(); ++i) {
                    const auto date = points.dateAt(i);
                    if (!date) continue;
                    const double after = date->timeIntervalSinceDate(*photoDate);
                    if (after < 0) {
                        // Kept for the time being. If no later point follows, the zone of the last
                        // earlier one stands.
                        w.timezone = points.timezoneAt(i);
                        continue;
                    }
                    // A point at the very time of the photo sets no zone itself. If a later one
                    // follows directly, the comparison below picks it, since 0 + after is above
                    // zero.
                    if (after == 0) continue;
                    if (i == 0) {
                        // All dated points up to here are later than the photo, and there is none
                        // before to compare with, so the device's zone is used.
                        w.timezone = system;
                    } else {
                        // A null point before has no zone: the device's is taken below.
                        const auto before = points.dateAt(i - 1);
                        const double beforeAfter = before ? before->timeIntervalSinceDate(*photoDate) : 0;
                        // beforeAfter is negative for an earlier point, so the sum tells which gap
                        // is shorter. -100 and 300 give 200 and the earlier point's zone; -300 and
                        // 100 give -200 and the later one's. A tie gives 0 and goes to the later
                        // point.
                        w.timezone = beforeAfter + after > 0 ? points.timezoneAt(i - 1) : points.timezoneAt(i);
                    }
                    break;
                }
            });
        }
        // The chosen point may have had no zone, which would leave this empty.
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
    // A missing model, one that is not a text and an empty one all count as no camera name.
    w.setCameraName(model && model->is_string() && !model->get<std::string>().empty()
                        ? std::optional<std::string>(model->get<std::string>())
                        : std::nullopt);
    w.coordinate_ = coordinate;
    // The photo as edited in the library; its edits unreadable, the photo as taken.
    std::optional<gfx::Image> photo;
    if (auto edited = EditedImage::fullEditedImage(asset->defaultRepresentation()))
        photo = edited->rotatedToUp();
    else if (auto full = asset->defaultRepresentation().fullResolutionImage(); full.ok())
        photo = full->rotatedToUp();
    // Taken before setImage, because the photo is moved away there. It is "0" when no image could
    // be read, else a text such as "{4032, 3024}".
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

// Fills the waypoint from an answer; anything but an object is read as an empty one. The order
// decides the type: a text makes it Text, any photo address then makes it Photo, and "track" comes
// last and overrides both. If none applies, the type stays as it was.
void OstraWaypoint::setWithData(const Json& dict) {
    const Json& d = dict.is_object() ? dict : Json::object();
    // 1. Read from the server: uploaded as it is.
    syncDate = core::Date::now();
    // The same value as syncDate, so the archive can mark the upload time with one bit instead of
    // a second date.
    lastModified = syncDate;
    // 2-4.
    remoteId = core::idValue(d, "id");
    note = textValue(d, "text");
    if (isNonEmpty(note)) type_ = OstraWaypointType::Text;
    // Without a whole number from 0 to 2 the privacy becomes 0.
    privacy = static_cast<int>(RLModelValues::wholeIn(core::field(d, "privacy"), 0, 2).value_or(0));
    // 5-8. Photo URLs; the 1600 px one only on Wi-Fi.
    image_s = urlValue(d, "photo_s");
    image_m = urlValue(d, "photo");
    if (image_m) type_ = OstraWaypointType::Photo;
    setImage_w320(urlValue(d, "photo_w640"));
    if (image_w320()) type_ = OstraWaypointType::Photo;
    // Cleared first, so that a waypoint filled again away from Wi-Fi does not keep the large
    // photo's earlier address.
    setImage_pad(std::nullopt);
    if (reachableViaWiFi()) {
        setImage_pad(urlValue(d, "photo_1600"));
        if (image_pad()) type_ = OstraWaypointType::Photo;
    }
    // A photo whose address cannot be read (relative, malformed) is still a
    // photo, only without its address.
    for (const char* key : {"photo", "photo_w640"}) {
        // Looks at the text itself rather than at a parsed URL. The literal "<null>" does not
        // count as an address.
        const auto address = textValue(d, key);
        if (isNonEmpty(address) && *address != "<null>") type_ = OstraWaypointType::Photo;
    }
    // 9-11.
    auto model = textValue(d, "model");
    setCameraName(isNonEmpty(model) ? model : std::nullopt);
    if (core::boolValue(d, "track")) type_ = OstraWaypointType::Trackpoint;
    date = RLModelValues::dateFromNumber(core::field(d, "date_added"));
    // 12. Two coordinates, neither derived from the other.
    const Json* location = core::field(d, "location");
    // Without a location both coordinates are made invalid, so no earlier position is left on a
    // waypoint that is filled again.
    if (!location || !location->is_object()) {
        coordinate_ = kOstraInvalidCoordinate;
        realCoordinate_ = kOstraInvalidCoordinate;
    } else {
        coordinate_ = RLModelValues::coordinateOf(*location, "latitude", "longitude", kOstraInvalidCoordinate);
        realCoordinate_ = RLModelValues::coordinateOf(*location, "lat", "lng", kOstraInvalidCoordinate);
    }
    // 13, 14.
    if (core::hasKey(d, "trip_id")) travelId = core::idValue(d, "trip_id");
    // Like the trip id above, changed only when the key is there; an answer without it keeps the
    // value already set.
    if (core::hasKey(d, "trip_name")) travelName = textValue(d, "trip_name");
    // 15. Display size from the photo's pixels; a zero side keeps the default.
    if (const Json* info = core::field(d, "photo_info"); info && info->is_object()) {
        const auto w = static_cast<uint64_t>(countValue(*info, "w"));
        const auto h = static_cast<uint64_t>(countValue(*info, "h"));
        if (w > 0 && h > 0) {
            // Scales the height to a width of 290. A photo of 1160 by 870 has the divisor 1160 /
            // 580 * 2 = 4, and 870 / 4 = 217.5 is cut to 217. At a width of 290 the divisor would
            // be 1, so the height is taken directly.
            const float height = w == 290 ? static_cast<float>(h)
                                          : static_cast<float>(h) / ((static_cast<float>(w) / 580.0f) * 2.0f);
            imageSize = {kImageDisplayWidth, std::trunc(height)};
        }
    }
    // 16-21.
    city = textValue(d, "city");
    province = textValue(d, "province");
    countryCode = textValue(d, "country");
    // The answer's one country text serves as both code and name, which the archive stores once.
    countryName = countryCode;
    setRareCount(&Rare::replyCount, countValue(d, "comments"));
    setRareCount(&Rare::likeCount, countValue(d, "recommendations"));
    isRecommended_ = core::boolValue(d, "recommended");
    setRareCount(&Rare::sharedCount, countValue(d, "shared"));
    // Whether the server holds this photo as its trip's cover (the cover
    // chooser marks it, the trip's cover query finds it).
    cover = core::boolValue(d, "cover");
    // 22-24.
    if (const Json* user = core::field(d, "user")) userInfo = OstraUserInfo::userInfoFromDict(*user);
    if (auto text = textValue(d, "local_time")) rare().localTime = std::move(text);
    auto zoneName = textValue(d, "timezone");
    // A missing or empty zone name falls back to the device's zone.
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
    // Handled after the point of interest, so the hotel's place wins when the answer has both.
    if (const Json* hotel = core::field(d, "hotel"); hotel && hotel->is_object()) {
        if (auto stay = OstraSleepInfo::sleepFromDict(*hotel)) {
            setSleep(stay);
            setPoi(stay->hotel);
        }
    }
    // 28.
    if (const Json* list = core::field(d, "comments_content"); list && list->is_array() && !list->empty()) {
        // The old comments are dropped only once a list with something in it has arrived; a
        // missing or empty list leaves them.
        comments.clear();
        for (const auto& item : *list) {
            if (item.is_object()) comments.push_back(OstraCommentInfo::commentInfoFromDict(item));
        }
    }
    // 29.
    rare().jsonDict = d;
}

// Puts the server's copy in place of what this device holds; anything but an object changes
// nothing. Text, privacy, date, zone and location are replaced only when the copy has them,
// whereas city, province, country, place and cover are always overwritten, so a missing one is
// cleared.
void OstraWaypoint::takeStoredCopy(const Json& dict) {
    if (!dict.is_object()) return;
    const Json& d = dict;
    // A "text" key without a readable text gives an empty note, not a missing one.
    if (core::hasKey(d, "text")) note = textValue(d, "text").value_or(std::string());
    if (core::hasKey(d, "privacy"))
        privacy = static_cast<int>(RLModelValues::wholeIn(core::field(d, "privacy"), 0, 2).value_or(0));
    // A date that cannot be read keeps the present one, and so does an unknown zone name below.
    if (auto stored = RLModelValues::dateFromNumber(core::field(d, "date_added"))) date = *stored;
    if (auto zoneName = textValue(d, "timezone"); isNonEmpty(zoneName))
        if (auto zone = core::TimeZone::timeZoneWithName(*zoneName)) timezone = *zone;
    if (const Json* location = core::field(d, "location"); location && location->is_object()) {
        coordinate_ = RLModelValues::coordinateOf(*location, "latitude", "longitude", kOstraInvalidCoordinate);
        realCoordinate_ = RLModelValues::coordinateOf(*location, "lat", "lng", kOstraInvalidCoordinate);
    }
    city = textValue(d, "city");
    province = textValue(d, "province");
    countryCode = textValue(d, "country");
    countryName = countryCode;
    const Json* poi = core::field(d, "poi");
    // Unlike in setWithData, a copy without a place removes the one the waypoint had.
    setPoi(poi && poi->is_object() ? OstraPOI::poiFromDict(*poi) : nullptr);
    cover = core::boolValue(d, "cover");
    clearEditedFields();
    // Uploaded as of the stored copy: nothing of this device's edit waits.
    auto stored = RLModelValues::dateFromNumber(core::field(d, "last_modified"));
    // One moment is used for both dates, so neither is later than the other. Without a readable
    // "last_modified" it is the present time.
    const core::Date at = stored ? *stored : core::Date::now();
    lastModified = at;
    syncDate = at;
}

// Refreshes the counters from the same keys as setWithData and touches nothing else, not even the
// waypoint's own recommended flag. All three are set each time, so a counter missing from the
// answer becomes zero.
void OstraWaypoint::setCountWithDict(const Json& dict) {
    setRareCount(&Rare::replyCount, countValue(dict, "comments"));
    setRareCount(&Rare::likeCount, countValue(dict, "recommendations"));
    setRareCount(&Rare::sharedCount, countValue(dict, "shared"));
}
