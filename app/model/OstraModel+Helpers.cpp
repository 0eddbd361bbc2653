// Helpers of the app state: dates as pages show them, coordinates read from
// answers, the network status, digests and place names.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/model/OstraModel.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/TripDates.h"
#include "platform/core/Bundle.h"
#include "platform/core/Calendar.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Device.h"
#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/http/Reachability.h"
#include "platform/media/Asset.h"

std::optional<core::Date> OstraModel::dateFromNumber(const Json* number) {
    return RLModelValues::dateFromNumber(number);
}

namespace {
// One formatter for the whole process, as the texts are made on the main loop.
std::string formatDate(core::Date date, std::string_view pattern) {
    static std::mutex m;
    static core::DateFormatter formatter;
    // The pattern is state of the shared formatter, so setting it and formatting with it stay
    // under one lock; otherwise another call could change the pattern in between.
    std::lock_guard lock(m);
    formatter.setDateFormat(pattern);
    return formatter.stringFromDate(date);
}
}  // namespace

// The branches run from newest to oldest, and each relies on the earlier ones having failed. The
// start of today is tested before the elapsed time, so at 00:10 a date from 23:50 reads as
// yesterday with its time, not as 20 minutes ago.
std::optional<std::string> OstraModel::stringFromDate(std::optional<core::Date> date) const {
    if (!date) return std::nullopt;
    core::Calendar calendar = core::Calendar::gregorian();
    const core::Date now = core::Date::now();
    const core::Date startOfToday = calendar.startOfDayForDate(now);
    const core::Date startOfYear = calendar.startOfYearForDate(now);
    if (*date >= startOfToday) {
        long d = static_cast<long>(std::abs(now.timeIntervalSinceDate(*date)));
        if (d <= 60) return core::format("%d%@", static_cast<int>(d), core::localized(d == 1 ? "SECOND_AGO" : "SECONDS_AGO"));
        // 61 to 119 seconds give 1 with the singular key, 120 give 2 with the plural one, and 3600
        // still give 60 minutes; from 3601 on the clock time is shown.
        if (d <= 3600)
            return core::format("%d%@", static_cast<int>(d / 60), core::localized(d < 120 ? "MIN_AGO" : "MINS_AGO"));
        return core::format("%@ %@", core::localized("TODAY"), formatDate(*date, "HH:mm"));
    }
    if (startOfToday.timeIntervalSinceDate(*date) <= 86400)
        return core::format("%@ %@", core::localized("YESTERDAY"), formatDate(*date, "HH:mm"));
    // Yesterday has been handled above, so on 1 January the day before still reads as yesterday,
    // without its year.
    if (*date < startOfYear) return formatDate(*date, chinese ? "yyyy年MM月dd日 HH:mm" : "yyyy MMM d HH:mm");
    return formatDate(*date, chinese ? "MM月dd日 HH:mm" : "MMM d HH:mm");
}

std::optional<std::string> OstraModel::dayStringFromDate(std::optional<core::Date> date) const {
    auto text = stringFromDate(date);
    // Lengths are in UTF-16 units. "yyyy年MM月dd日 HH:mm" makes 17, and its first 11 are exactly the
    // date; "MM月dd日 HH:mm" makes 12, stays under the limit and keeps its time.
    if (text && core::utf16Length(*text) >= 13) return core::utf16Prefix(*text, 11);
    return text;
}

geo::Coordinate OstraModel::coordinateFromDict(const Json* dict) {
    if (!dict || core::isMissing(dict) || !dict->is_object()) return kOstraInvalidCoordinate;
    return RLModelValues::coordinateOf(*dict, "latitude", "longitude", kOstraInvalidCoordinate);
}

// Unlike coordinateFromDict, this reads "lat" and "lng" and answers 0, 0 when there is no object
// at all; the invalid coordinate is only the fallback handed to coordinateOf.
geo::Coordinate OstraModel::realCoordinateFromDict(const Json* dict) {
    if (!dict || !dict->is_object()) return {0, 0};
    return RLModelValues::coordinateOf(*dict, "lat", "lng", kOstraInvalidCoordinate);
}

// Gives false only when one of the two keys is present with a value that counts as missing. No
// dictionary, or an absent key, gives true, so true does not promise that coordinateFromDict finds
// a usable pair.
bool OstraModel::hasCoordinateInDict(const Json* dict) {
    if (!dict || !dict->is_object()) return true;
    auto lat = dict->find("latitude");
    auto lng = dict->find("longitude");
    return !((lat != dict->end() && core::isMissing(*lat)) || (lng != dict->end() && core::isMissing(*lng)));
}

int OstraModel::indexForDay(core::Date date, core::Date from, const core::TimeZone& timezone) {
    return TripDates::daysBetween(from, timezone, date, timezone);
}

OstraNetworkStatus OstraModel::networkStatus() const {
    if (!reachability) return OstraNetworkStatus::NotReachable;
    auto status = reachability->currentReachabilityStatus();
    // A forced status is consulted only while the real one is unknown, and never overrides a known
    // one. If none is forced, Unknown falls to the default below and counts as not reachable.
    if (status == http::NetworkStatus::Unknown) {
        if (auto forced = http::Reachability::forcedStatus()) status = *forced;
    }
    switch (status) {
        case http::NetworkStatus::ReachableViaWiFi: return OstraNetworkStatus::WiFi;
        case http::NetworkStatus::ReachableViaOther: return OstraNetworkStatus::Other;
        default: return OstraNetworkStatus::NotReachable;
    }
}

std::string OstraModel::md5(const std::string& text) { return core::md5Hex(text); }
std::string OstraModel::sha1(const std::string& text) { return core::sha1Hex(text); }

std::optional<core::Date> OstraModel::dateFromAsset(const std::shared_ptr<media::Asset>& asset) {
    if (!asset) return std::nullopt;
    Json metadata = asset->defaultRepresentation().metadata();
    if (!metadata.is_object()) return std::nullopt;
    const Json& exif = core::objectValue(metadata, "{Exif}");
    auto text = core::optionalString(exif, "DateTimeOriginal");
    if (!text) return std::nullopt;
    static std::mutex m;
    static core::DateFormatter formatter("yy:MM:dd HH:mm:ss");
    // The pattern is fixed at construction, so the lock only has to cover the parse.
    std::lock_guard lock(m);
    return formatter.dateFromString(*text);
}

// Names the places above this one, not the place itself, and is empty for types other than 2 to 5.
// Type 2 takes its direct parent alone; the others climb until a place has no parent, so the chain
// must not loop.
std::string OstraModel::parentAddressOfPlace(const std::shared_ptr<OstraPlace>& place) const {
    if (!place) return {};
    std::vector<std::string> names;
    const int type = place->placeType();
    if (type == 4 || type == 5 || type == 3) {
        for (auto parent = place->parentPlace; parent; parent = parent->parentPlace) {
            // Places of type 4 and 5 leave out ancestors of type 2, while type 3 keeps them. With
            // parents A (type 3), B (type 2) and C (type 1), a type 4 place gives "A, C", or "C，A"
            // in Chinese.
            if (type != 3 && parent->placeType() == 2) continue;
            names.push_back(parent->name);
        }
    } else if (type == 2) {
        if (place->parentPlace) names.push_back(place->parentPlace->name);
    }
    // Chinese reads from the country down, parted by the full-width comma.
    if (chinese) std::reverse(names.begin(), names.end());
    return core::join(names, chinese ? "，" : ", ");
}

// Failure comes back as the text "error", not as an empty string, so callers have to compare with
// it before using the result as an address.
std::string OstraModel::getIPv4Address() { return core::Device::ipv4Address("en0").value_or("error"); }
