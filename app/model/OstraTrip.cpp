/*
 * Builds a trip from the API's dictionary and keeps a copy of that dictionary, dictionayValue, in
 * step with later changes. setWithDict stores the copy, reads the plain fields through setters
 * that write back into it, and hands "days" to tripreading::read, which makes the days and their
 * waypoints. That reader keeps its position in the caller's variable, so the same code serves one
 * full pass or slices spread over several turns. Ids, name and owner must be set before any day is
 * read, because the waypoints copy them. The default hooks let a trip work without the app state.
 */
#include "app/model/OstraTrip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/category/NSString+DateFormat.h"
#include "app/category/RLMileageText.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTripReading.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/TripDates.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Reset.h"

namespace {

// A cover address that counts: present, not null, not empty.
std::optional<core::Url> coverAddress(const Json& dict, const char* key) {
    const Json* value = core::field(dict, key);
    // A value that is not a string passes this test and is left to urlFromValue; no address from
    // here makes setWithDict try the next size.
    if (!value || (value->is_string() && value->get_ref<const std::string&>().empty())) return std::nullopt;
    return RLModelValues::urlFromValue(value);
}

}  // namespace

// --- Hooks ----------------------------------------------------------------------

OstraTripHooks& OstraTripHooks::shared() {
    // The initialiser runs once, so the reset hook is registered once. The hook assigns into the
    // same object, so references handed out earlier stay valid after a reset.
    static OstraTripHooks hooks = [] {
        core::registerResetHook([] { OstraTripHooks::shared() = OstraTripHooks::defaults(); });
        return OstraTripHooks::defaults();
    }();
    return hooks;
}

// Each slot gets a callable, even an empty one, because calling an unset std::function throws.
OstraTripHooks OstraTripHooks::defaults() {
    OstraTripHooks hooks;
    hooks.currentTrip = [] { return std::shared_ptr<OstraTrip>(); };
    hooks.currentTripDidSync = [] {};
    hooks.setProgressForData = [](float, bool) {};
    hooks.saveCurrentTripWaypointImage = [](const std::shared_ptr<OstraWaypoint>& waypoint) {
        if (!waypoint) return;
        // Thumbnails first: they are cut from the photo still in memory.
        if (!waypoint->bigImageStored() || !waypoint->smallImageStored()) waypoint->saveThumbails();
        if (!waypoint->originalImageStored()) waypoint->saveOriginalImage();
    };
    return hooks;
}

// --- Making ---------------------------------------------------------------------

OstraTrip::OstraTrip() {
    localId = static_cast<uint64_t>(std::floor(core::Date::now().timeIntervalSince1970()));
    name_ = defaultName();
    sleepPool_ = std::make_shared<RLSleepPool>();
}

// A duration_ of 0 counts as known, so duration() returns it without looking at the dates; -1
// would make it compute.
OstraTrip::OstraTrip(FromArchive) : sleepPool_(std::make_shared<RLSleepPool>()) {
    // An archived trip starts from empty values, not the creation defaults.
    duration_ = 0;
    showTipAddBanner = false;
}

// The pool is tied to its trip here and not in a constructor, because weak_from_this is empty
// until a shared_ptr owns the trip. For a trip not owned that way the pool comes back unlinked,
// and the next call tries again.
std::shared_ptr<RLSleepPool> OstraTrip::sleepPool() {
    if (!sleepPool_) sleepPool_ = std::make_shared<RLSleepPool>();
    if (!sleepPool_->trip()) {
        std::weak_ptr<OstraTrip> self = weak_from_this();
        if (auto strong = self.lock()) sleepPool_->setTrip(std::static_pointer_cast<RLSleepPoolTrip>(strong));
    }
    return sleepPool_;
}

std::shared_ptr<OstraTrip> OstraTrip::travelInfoFromDict(const Json* dict) {
    if (!dict || core::isMissing(dict)) return nullptr;
    auto trip = std::make_shared<OstraTrip>();
    trip->setWithDict(dict->is_object() ? *dict : Json::object());
    return trip;
}

void OstraTrip::setWithDict(const Json& input) {
    static const Json kEmpty = Json::object();
    const Json& dict = input.is_object() ? input : kEmpty;

    // Copied before the setters run, since they write into this copy: a missing "view_count" is
    // then stored in it as 0.
    dictionayValue = dict;
    travelId = core::idValue(dict, "id");
    // Must come before the days are read, because addDayWaypoint derives the waypoints' local ids
    // from it.
    localId = travelId;
    setName(RLModelValues::textOf(dict, "name"));
    startDate_ = RLModelValues::dateFromNumber(core::field(dict, "date_added"));

    // "<null>" and null leave the zone alone; a missing or unknown name clears it.
    if (const Json* zone = dict.contains("first_timezone") ? &dict["first_timezone"] : nullptr;
        !zone || !core::isMissing(zone)) {
        startDateTimeZone = zone && zone->is_string() ? core::TimeZone::timeZoneWithName(zone->get<std::string>())
                                                       : std::nullopt;
    }

    endDate = RLModelValues::dateFromNumber(core::field(dict, "date_complete"));
    // Without the key a date already held stays, and a trip that has none is dated now. The
    // trivial date below follows the same rule.
    if (core::hasKey(dict, "last_modified"))
        lastUpdated = RLModelValues::dateFromNumber(core::field(dict, "last_modified"));
    else if (!lastUpdated)
        lastUpdated = core::Date::now();
    if (core::hasKey(dict, "trivial_last_modified"))
        trivialLastUpdated = RLModelValues::dateFromNumber(core::field(dict, "trivial_last_modified"));
    else if (!trivialLastUpdated)
        trivialLastUpdated = core::Date::now();

    setViewCount(RLModelValues::countOrZero(dict, "view_count"));
    setReplyCount(RLModelValues::countOrZero(dict, "comment_count"));
    setRecommenCount(RLModelValues::countOrZero(dict, "recommendations"));

    // Only the tablet shows the 1600 px cover.
    coverUrl.reset();
    // The first key that gives an address wins. On a tablet with only "cover_image_w640", the
    // first try gives none and the second fills coverUrl; with none of the three, a refreshed trip
    // loses its old cover.
    if (core::Device::isPad()) coverUrl = coverAddress(dict, "cover_image_1600");
    if (!coverUrl) coverUrl = coverAddress(dict, "cover_image_w640");
    if (!coverUrl) coverUrl = coverAddress(dict, "cover_image");

    // Emptied first, so refreshing a trip replaces its countries, and its cities below, instead of
    // appending to them.
    countries.clear();
    for (const Json& element : core::arrayValue(dict, "covered_countries"))
        if (auto place = OstraPlace::placeFromDict(element)) countries.push_back(std::move(place));

    cities.clear();
    for (const Json& element : core::arrayValue(dict, "cities"))
        if (auto text = RLModelValues::textFromValue(&element)) cities.push_back(*text);

    setIsRecommended(core::boolValue(dict, "recommended"));
    // Read before the days, because addDayWaypoint hands this owner to the waypoints.
    userInfo = OstraUserInfo::userInfoFromDict(core::field(dict, "user"));

    // The key can also hold an array; that is not a count and leaves waypointsCount alone.
    if (const Json* count = core::field(dict, "waypoints"); count && !count->is_array())
        waypointsCount = RLModelValues::countIn(count).value_or(0);
    privacy = static_cast<int>(RLModelValues::wholeIn(core::field(dict, "privacy"), 0, 2).value_or(0));
    // Unknown (-1) without a sound count: the dates give it then.
    duration_ = RLModelValues::tripDaysOf(core::field(dict, "day_count")).value_or(-1);
    // Set even when the answer had no id; isCreatedInServer() still answers false while travelId
    // is 0.
    isCreatedInServer_ = true;

    // Without "days" the lists stay as they were, which loadWaypointsInSteps relies on when it
    // passes a dictionary from withoutDays. A value that is present but not an array empties both
    // lists. SIZE_MAX lets a single call read to the end.
    if (const Json* dayList = core::field(dict, "days")) {
        days.clear();
        points.clear();
        size_t next = 0;
        (void)tripreading::read(*this, *dayList, next, SIZE_MAX);
    }

    // Rounded as a user's mileage is, so one trip's distance reads one figure.
    if (auto value = RLModelValues::numberIn(core::field(dict, "mileage"), 0, INT32_MAX))
        mileage = static_cast<int>(RLMileageText::wholeKilometres(*value));

    const Json& kinds = core::objectValue(dict, "poi_infos_count");
    flightsCount = RLModelValues::countOrZero(kinds, "flight");
    hotelsCount = RLModelValues::countOrZero(kinds, "hotel");
    attractionsCount = RLModelValues::countOrZero(kinds, "sights");
    resturantsCount = RLModelValues::countOrZero(kinds, "restaurant");
    shopCount = RLModelValues::countOrZero(kinds, "mall");

    shouldUpload = true;
    summary = RLModelValues::textOf(dict, "summary");
    mainLocationString = RLModelValues::textOf(dict, "popular_place_str");

    // From here on a missing value keeps the old one, unlike the counts above that fall to 0. A
    // refresh without "view_count" therefore zeroes viewCount_ but leaves viewTripCount.
    if (const Json* v = core::field(dict, "is_hot_trip")) isHotTrip = core::toBool(v);
    if (const Json* v = core::field(dict, "is_featured_trip")) isFeaturedTrip = core::toBool(v);
    if (auto v = RLModelValues::countOf(dict, "liked_count")) likeTripCount = *v;
    if (auto v = RLModelValues::countOf(dict, "view_count")) viewTripCount = *v;
    if (auto v = RLModelValues::countOf(dict, "total_comments_count")) commentTripCount = *v;
}

// Reads whole days from position next until about `moments` are used, and answers true once the
// end is reached. A day costs one plus its waypoints, so empty days use up the budget too, and a
// day is never split. With moments 10 and three days of 6 waypoints, the count goes 7, then 14:
// the call stops with next at 2 and answers false, and the next call reads the third day. A budget
// of 0 makes no progress.
bool tripreading::read(OstraTrip& trip, const Json& days, size_t& next, size_t moments,
                    const std::function<void(const Json& element)>& each) {
    if (!days.is_array()) return true;
    size_t read = 0;
    while (next < days.size() && read < moments) {
        // Advanced before the element is checked, so a skipped element is not met again by the
        // next slice.
        const Json& element = days[next++];
        if (!element.is_object()) continue;
        OstraTripDay day = OstraTrip::dayOf(element);
        const Json& items = core::arrayValue(element, "waypoints");
        for (const Json& item : items) trip.addDayWaypoint(day, item);
        read += 1 + items.size();
        if (!day.waypoints.empty()) trip.days.push_back(std::move(day));
        // Runs for a day that was dropped too, after its waypoints have been handled.
        if (each) each(element);
    }
    return next >= days.size();
}

// Lets setWithDict refresh the other fields without touching the day lists. The answer itself
// stays whole, because its days are still read from it in later turns.
Json tripreading::withoutDays(const Json& answer) {
    Json head = Json::object();
    if (!answer.is_object()) return head;
    for (const auto& [key, value] : answer.items())
        if (key != "days") head[key] = value;
    return head;
}

// Makes the header alone; read adds the waypoints afterwards. "day" is kept as the JSON value it
// was, whatever its type.
OstraTripDay OstraTrip::dayOf(const Json& element) {
    OstraTripDay day;
    if (const Json* number = core::field(element, "day")) day.dayIndex = *number;
    day.date = DateFormat::dateWithDateFormat(RLModelValues::textOrEmpty(element, "date"), "yyyy-MM-dd");
    return day;
}

// Needs the trip's localId, travelId, name_ and userInfo already set, since it copies them as they
// are now.
void OstraTrip::addDayWaypoint(OstraTripDay& day, const Json& item) {
    auto waypoint = OstraWaypoint::waypointFromDict(item);
    if (!waypoint) return;
    // Named after this trip, not the one current now: the trip's photo
    // files are found by that prefix.
    waypoint->localId = OstraSyncModel::nextId(localId);
    waypoint->travelId = travelId;
    waypoint->travelName = name_;
    waypoint->userInfo = userInfo;
    // Bare track points are not shown in the day lists; a waypoint with any
    // of its photo URLs or a text is, and so is a photo whose address could
    // not be read.
    const bool anyPhoto = waypoint->image_m || waypoint->image_s || waypoint->image_w320() || waypoint->image_pad() ||
                          waypoint->hasPhoto();
    // Left out of both lists, so points and the day's waypoints agree.
    if (!anyPhoto && !waypoint->hasText()) return;
    // Both lists share one object, so a change made through either shows in the other. This copy
    // must precede the move below, which empties the pointer.
    points.push_back(waypoint);
    day.waypoints.push_back(std::move(waypoint));
}

// The name alone is mirrored into dictionayValue; the other values change just the fields.
void OstraTrip::setWithTrip(const OstraTrip& other) {
    setName(other.name_);
    wifiOnly = other.wifiOnly;
    privacy = other.privacy;
    connectToSina_ = other.connectToSina_;
    connectToTencent_ = other.connectToTencent_;
}

// --- Names ----------------------------------------------------------------------

std::string OstraTrip::defaultName() { return core::Bundle::localizedString("TRIP_NAME_DEFAULT", ""); }

bool OstraTrip::isDefaultName() const { return name_ && *name_ == defaultName(); }

// isDefaultName compares with the text of the language in use, so a trip holding one of these
// literals could otherwise count as named by the user.
void OstraTrip::resetDefaultName() {
    if (name_ && (*name_ == "旅程名称" || *name_ == "Trip Name")) setName(defaultName());
}

std::string OstraTrip::description() const { return core::format("<OstraTrip %@>", name_); }

// --- Mirrored setters -----------------------------------------------------------

void OstraTrip::writeJson(const char* key, Json value) {
    // Does nothing for a trip without a dictionary, such as one made on the device. A key that is
    // absent is added.
    if (dictionayValue && dictionayValue->is_object()) (*dictionayValue)[key] = std::move(value);
}

// Clearing the name leaves the old one in dictionayValue.
void OstraTrip::setName(std::optional<std::string> name) {
    name_ = std::move(name);
    if (name_) writeJson("name", *name_);
}

// For the user's own change. Reading an answer goes through setName instead, which leaves dirty
// alone, so a server name is not marked as waiting for upload.
void OstraTrip::rename(const std::string& name) {
    setName(name);
    dirty = true;
    renamedAt = core::Date::now();
}

void OstraTrip::setIsRecommended(bool value) {
    isRecommended_ = value;
    writeJson("recommended", value);
}

void OstraTrip::setViewCount(int value) {
    viewCount_ = value;
    writeJson("view_count", value);
}

void OstraTrip::setRecommenCount(int value) {
    recommenCount_ = value;
    writeJson("recommendations", value);
}

// Posts no notification, because setWithDict calls it while reading; postComment and deleteComment
// post their own after it.
void OstraTrip::setReplyCount(int value) {
    replyCount_ = value;
    writeJson("comment_count", value);
}

// --- Single-field getters -------------------------------------------------------

int OstraTrip::duration() {
    // -1 means not yet known, as after an answer without a sound "day_count".
    if (duration_ != -1) return duration_;
    // A running trip answers 0 without keeping it, so its end gives the real count.
    if (!endDate) return 0;
    // Uses the stored start, not startDate(), which would sort the points. Both dates are counted
    // in the device's zone, not startDateTimeZone. The result is kept, so changing endDate later
    // has no effect until duration_ is set again.
    const core::TimeZone device = core::TimeZone::defaultTimeZone();
    duration_ = startDate_ ? TripDates::daysBetween(*startDate_, device, *endDate, device) : 0;
    return duration_;
}

int OstraTrip::daysShown() { return std::max(1, duration()); }

// The stored value survives while hidden, so turning showTipAddBanner back on brings it back.
std::shared_ptr<OstraPOI> OstraTrip::latestAddedPOI() const { return showTipAddBanner ? latestAddedPOI_ : nullptr; }
