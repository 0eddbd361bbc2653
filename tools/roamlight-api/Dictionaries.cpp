/*
 * Turns stored items into the JSON the API answers with, fitted to the viewer who asks. The
 * dictionaries nest: a trip page builds the trip, its owner and each visible waypoint, and a
 * waypoint builds its place, stay and latest comments. A trip's figures come from the content kept
 * in its record when the viewer may see every waypoint, and are otherwise worked out from the
 * visible ones by the same function. refreshTripContent() writes that kept copy, so it has to run
 * after a trip's waypoints or track change. Dates are taken on the clock of the zone where a
 * moment was written.
 */
#include "tools/roamlight-api/Dictionaries.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/TimeZone.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/UserLists.h"

namespace standin {

namespace {

// Point of interest categories the trip summary counts.
constexpr int64_t kCategoryRestaurant = 5, kCategoryShopping = 6, kCategorySight = 11;

std::string text(const Json& doc, const char* key) { return core::stringValue(doc, key); }

// The photo URL of a stored key, or nothing.
void putPhotoUrl(Json& out, const char* key, const Json& doc, const char* field, const Request& request) {
    std::string k = text(doc, field);
    if (!k.empty()) out[key] = Service::mediaUrl(request, k);
}

// Seconds east of GMT at that moment, so a zone's summer time is followed. An unknown zone counts
// as GMT.
int offsetAt(double seconds, const std::string& zone) {
    // Zones are looked up by name once per thread: a trip page asks thousands of times.
    thread_local std::map<std::string, std::optional<core::TimeZone>> zones;
    auto found = zones.find(zone);
    // A name that finds no zone is kept as an empty entry, so it is not looked up again either.
    // Being per thread, the map needs no lock.
    if (found == zones.end()) found = zones.emplace(zone, core::TimeZone::timeZoneWithName(zone)).first;
    return found->second ? found->second->secondsFromGMT(core::Date(seconds)) : 0;
}

// The calendar date on the zone's clock: 82800 (23:00 GMT on the first day of 1970) in a zone one
// hour east becomes 86400, which is the second day. Flooring keeps fractions before 1970 on the
// right side of midnight.
std::chrono::sys_days localDays(double seconds, const std::string& zone) {
    auto local = static_cast<int64_t>(std::floor(seconds)) + offsetAt(seconds, zone);
    return std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(local)));
}

double radians(double degrees) { return degrees * M_PI / 180.0; }

}  // namespace

// The haversine formula on a sphere of radius 6371 km. One degree of latitude along a meridian
// gives about 111.19 km.
double kilometresBetween(double lat1, double lng1, double lat2, double lng2) {
    double dLat = radians(lat2 - lat1), dLng = radians(lng2 - lng1);
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 6371.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

namespace {

// Goes by the keys, not the values, because 0 is a real latitude and longitude.
bool located(const Json& doc) { return core::hasKey(doc, "lat") && core::hasKey(doc, "lng"); }

// Id 0 means no link and finds nothing without asking the store, so callers can pass an optional
// field's id straight in.
std::optional<Item> placeById(Service& service, uint64_t id) {
    return id ? service.store.item("place", id) : std::nullopt;
}

}  // namespace

namespace {

// "yyyy-MM-dd HH:mm:ss" of seconds since 1970 on a wall clock.
std::string wallClockText(int64_t local) {
    // Floor, not plain division, for times before 1970: -1 falls on day -1 with 86399 seconds into
    // it, which reads 1969-12-31 23:59:59.
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(local)));
    const std::chrono::year_month_day day{days};
    const int64_t inDay = local - std::chrono::duration_cast<std::chrono::seconds>(days.time_since_epoch()).count();
    return core::format("%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(day.year()),
                        static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()),
                        static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
}

}  // namespace

// The first ten characters of the date and time are the "yyyy-MM-dd" part.
std::string localDay(double seconds, const std::string& zone) { return localDateTime(seconds, zone).substr(0, 10); }

std::string localDateTime(double seconds, const std::string& zone) {
    return wallClockText(static_cast<int64_t>(std::floor(seconds)) + offsetAt(seconds, zone));
}

// Uses the zone of the machine the service runs on, not one stored with a record, and asks for it
// on each call.
std::string serviceDateTime(double seconds) {
    const auto zone = core::TimeZone::systemTimeZone();
    return wallClockText(static_cast<int64_t>(std::floor(seconds)) + zone.secondsFromGMT(core::Date(seconds)));
}

// Counts calendar dates, not spans of 24 hours: from 23:00 to 01:00 the next morning is 1. Each
// end is dated in its own zone, and the result is negative when `to` falls on the earlier date.
int daysBetween(double from, const std::string& fromZone, double to, const std::string& toZone) {
    return static_cast<int>((localDays(to, toZone) - localDays(from, fromZone)).count());
}

// The order of the tests decides when several marks exist: a block hides a friendship, and a
// friendship hides a follow. Only marks made by the viewer are read, so being blocked by the other
// user does not show here. -1 means there is no viewer, and userDict() then leaves the field out.
int relationOf(Service& service, uint64_t viewer, uint64_t user) {
    if (viewer == 0) return -1;
    if (viewer == user) return 5;
    auto target = std::to_string(user);
    if (service.store.isMarked(kBlock, viewer, target)) return 0;
    if (service.store.isMarked(kFriend, viewer, target)) return 4;
    if (service.store.isMarked(kFollow, viewer, target)) return 2;
    return 1;
}

// The flag of a country or area stamp: the seeded country's icon, else the
// seeded flag of an area that is no country (Hong Kong), else "".
std::string stampIcon(Service& service, const std::string& code, const Json& country, const Request& request) {
    // `country` has to be an object; passportDicts() replaces a null one with {} before it calls.
    if (std::string icon = country.value("icon", ""); !icon.empty()) return icon;
    // "HK" looks for "flag-hk.png". The upload is checked first, so that no link is given to a
    // picture that is not there.
    const std::string key = "flag-" + core::asciiLowercase(code) + ".png";
    return service.store.upload(key) ? Service::mediaUrl(request, key) : std::string();
}

namespace {

// Null unless a CountriesLookedUpOnce lives on this thread; it points into that object's map and
// owns nothing.
thread_local std::map<std::string, Json>* tCountries = nullptr;

// The brief dictionary of the country place of `code`; null when no place has it.
Json briefCountry(Service& service, const std::string& code, const Request& request) {
    // The map is keyed by the code alone, while the dictionary holds URLs made from the request.
    // One CountriesLookedUpOnce should therefore not span requests whose media URLs differ.
    if (tCountries)
        if (auto it = tCountries->find(code); it != tCountries->end()) return it->second;
    auto found = service.store.withField("place", "code", code);
    // Made for viewer 0, so it carries nothing personal and one copy serves for whoever is asking.
    Json brief = found.empty() ? Json(nullptr) : placeDict(service, found.front(), 0, request, Detail::Brief);
    // A code that no place has is remembered as null, which saves the repeated search as well.
    if (tCountries) tCountries->emplace(code, brief);
    return brief;
}

bool seesKeptContent(Service& service, const Item& trip, uint64_t viewer);

}  // namespace

// Keeps the map in use before and puts its own in place, so these objects may nest: the inner one
// starts empty and the outer map returns afterwards. They must end on the thread that made them,
// in reverse order.
CountriesLookedUpOnce::CountriesLookedUpOnce() : outer_(tCountries) { tCountries = &found_; }
CountriesLookedUpOnce::~CountriesLookedUpOnce() { tCountries = outer_; }

// Lists each country code once, in the order it is first met over the user's trips, followed by
// the extra ones stored with the user.
Json passportDicts(Service& service, uint64_t userId, uint64_t viewer, const Request& request) {
    std::vector<std::string> codes;
    const auto add = [&](const std::string& code) {
        // A linear search in a vector, not a set, because the order of arrival is what the answer
        // shows.
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    };
    for (const auto& trip : service.store.ownedBy("trip", userId)) {
        // A viewer who sees every waypoint sees the kept countries, in the
        // order the trip reached them: no need to read the waypoints.
        const Json* kept = core::field(trip.doc, "content");
        // `kept` may be null. seesKeptContent() has to stand before hasKey() here, since it
        // returns false for content that is missing or no object.
        if (canReadTrip(service, trip, viewer) && seesKeptContent(service, trip, viewer) && core::hasKey(*kept, "countries")) {
            for (const auto& code : core::arrayValue(*kept, "countries"))
                if (code.is_string()) add(code.get<std::string>());
            continue;
        }
        // Also taken when the kept content has no list of countries.
        for (const auto& wp : visibleWaypoints(service, trip, viewer)) add(text(wp.doc, "country"));
    }
    // Stamps of trips the stand-in does not hold (the demo's).
    if (auto user = service.store.user(userId))
        for (const auto& code : core::arrayValue(user->doc, "extra_passports"))
            if (code.is_string() && std::find(codes.begin(), codes.end(), code.get<std::string>()) == codes.end())
                codes.push_back(code.get<std::string>());
    Json out = Json::array();
    for (const auto& code : codes) {
        // A code without a place record still gets a stamp, named by the code itself.
        Json country = briefCountry(service, code, request);
        if (country.is_null()) country = Json::object();
        out.push_back({{"code", code}, {"name", country.value("name", code)}, {"icon", stampIcon(service, code, country, request)}});
    }
    return out;
}

// The cities of a user's trips that the viewer can see, each once. A waypoint's city is sought by
// its own city_id, then by that of its point of interest, and last by its written name, either
// local or English.
std::vector<Item> citiesOf(Service& service, uint64_t userId, uint64_t viewer) {
    std::vector<Item> cities;
    std::set<uint64_t> seen;
    std::set<std::string> seenNames;
    std::optional<std::vector<Item>> cityPlaces;  // read once, when a waypoint has only a name
    auto cityNamed = [&](const std::string& name) -> std::optional<Item> {
        // Reads all places of type 3 at the first need and keeps them for the rest of the call, so
        // waypoints with ids never pay for it.
        if (!cityPlaces) cityPlaces = service.store.withField("place", "type", 3);
        for (const auto& place : *cityPlaces)
            if (text(place.doc, "name") == name || text(place.doc, "name_en") == name) return place;
        return std::nullopt;
    };
    for (const auto& trip : service.store.ownedBy("trip", userId)) {
        for (const auto& wp : visibleWaypoints(service, trip, viewer)) {
            std::optional<Item> city = placeById(service, core::idValue(wp.doc, "city_id"));
            if (!city)
                if (auto poi = placeById(service, core::idValue(wp.doc, "poi_id")))
                    city = placeById(service, core::idValue(poi->doc, "city_id"));
            const std::string name = text(wp.doc, "city");
            if (!city && !name.empty()) city = cityNamed(name);
            if (city) {
                // Cities with a record are told apart by id, so two of the same name both stay.
                // `city` is moved from only when the id was new.
                if (seen.insert(city->id).second) cities.push_back(std::move(*city));
            } else if (!name.empty() && seenNames.insert(name).second) {
                // A name that no record has becomes an item with id 0, at the position of the
                // first waypoint that names it. Later waypoints with that name add nothing, not
                // even a position.
                Json doc = {{"id", 0}, {"name", name}};
                if (located(wp.doc))
                    doc.update({{"lat", core::doubleValue(wp.doc, "lat")}, {"lng", core::doubleValue(wp.doc, "lng")}});
                cities.push_back(Item{0, "place", 0, 0, 0, std::move(doc)});
            }
        }
    }
    return cities;
}

std::string levelName(int64_t level) {
    static const char* const names[] = {"Walker", "Rambler", "Explorer", "Wanderer", "Voyager", "Globetrotter"};
    // Levels start at 1 and the array at 0, so level 3 is names[2], "Explorer". Anything below 1
    // reads as the first name and anything above 6 as the last.
    return names[static_cast<size_t>(std::clamp<int64_t>(level, 1, 6) - 1)];
}

Json listedUserDict(Service& service, uint64_t userId, const Request& request) {
    // The viewer is the request's own user. An unknown user gives an empty object, and the block
    // below then adds nothing to it.
    Json out = userDict(service, userId, request.userId, request);
    if (auto user = service.store.user(userId)) {
        out["bio"] = text(user->doc, "bio");
        // A follow tile shows both counts under the name.
        out["followers_count"] = followersOf(service, userId).size();
        out["followings_count"] = followingsOf(service, userId).size();
    }
    return out;
}

namespace {

// The points and the level with its name, as the profile pages read them
// ("value", "level_info"), beside the older "level" and "points".
Json experienceDict(int64_t level, int64_t points) {
    return {{"level", level},
            {"points", points},
            {"value", points},
            {"level_info", {{"value", level}, {"name", levelName(level)}}}};
}

}  // namespace

namespace {

// Counts only what the viewer may open, so the number agrees with a list of trips made for the
// same viewer.
int readableTrips(Service& service, uint64_t userId, uint64_t viewer) {
    const auto trips = service.store.ownedBy("trip", userId);
    return static_cast<int>(std::count_if(trips.begin(), trips.end(),
                                          [&](const Item& trip) { return canReadTrip(service, trip, viewer); }));
}

}  // namespace

// The Brief form ends after the name, relationship, avatars and title. The rest walks the user's
// trips, marks and follows, which would be costly for every author nested in a list.
Json userDict(Service& service, uint64_t userId, uint64_t viewer, const Request& request, Detail detail) {
    auto user = service.store.user(userId);
    // An unknown user becomes {} and not null, so a "user" field that holds this is still an
    // object.
    if (!user) return Json::object();
    const Json& doc = user->doc;
    Json out = {{"id", userId}, {"name", user->name}};
    // 0 (blocked) is a value that is sent; only -1, no viewer, leaves the key out.
    if (int relation = relationOf(service, viewer, userId); relation >= 0) out["relationship"] = relation;
    // The three sizes all lead to the same stored picture.
    putPhotoUrl(out, "avatar_s", doc, "avatar_key", request);
    putPhotoUrl(out, "avatar_m", doc, "avatar_key", request);
    putPhotoUrl(out, "avatar_l", doc, "avatar_key", request);
    if (std::string title = text(doc, "verified_title"); !title.empty())
        out["title"] = {{"verified", true}, {"name", title}};
    if (detail == Detail::Brief) return out;

    // Starts from the kilometres stored with the user and adds each readable trip as this viewer
    // sees it. The sum is rounded to whole kilometres only in the answer: 12.4 and 3.3 make 15.7,
    // sent as 16.
    double mileage = core::doubleValue(doc, "extra_mileage");
    for (const auto& trip : service.store.ownedBy("trip", userId))
        if (canReadTrip(service, trip, viewer)) mileage += tripMileage(service, trip, viewer);
    out.update(Json{
        {"bio", text(doc, "bio")},
        {"trips", readableTrips(service, userId, viewer)},
        {"friends", service.store.countMarksBy(kFriend, userId)},
        // Each counts what its list shows this viewer.
        {"followers_count", followersOf(service, userId).size()},
        {"followings_count", followingsOf(service, userId).size()},
        {"likes", likedPhotosOf(service, userId, viewer).size()},
        {"recommendations", likedTripsOf(service, userId, viewer).size()},
        {"wish_to_go_count", wishedPlacesOf(service, userId).size()},
        {"mileage", std::round(mileage)},
        {"passports", passportDicts(service, userId, viewer, request)},
        {"sns_sync", core::objectValue(doc, "sns_sync")},
        {"experience", experienceDict(core::intValue(doc, "level", 1), core::intValue(doc, "points"))},
    });
    putPhotoUrl(out, "cover", doc, "cover_key", request);
    // A moderator may delete any comment.
    if (core::boolValue(doc, "cdc2")) out["cdc2"] = true;
    return out;
}

namespace {

// Kilometres along the trip's track and these of its waypoints, in time order.
double kilometresAlong(Service& service, uint64_t tripId, const std::vector<Item>& waypoints) {
    struct P {
        double t, lat, lng;
    };
    std::vector<P> points;
    for (const auto& tp : service.store.trackPoints(tripId)) points.push_back({tp.time, tp.latitude, tp.longitude});
    for (const auto& wp : waypoints)
        if (located(wp.doc))
            points.push_back({core::doubleValue(wp.doc, "time"), core::doubleValue(wp.doc, "lat"),
                              core::doubleValue(wp.doc, "lng")});
    // The distance depends on this order: the waypoints were appended after the whole track, and
    // summing them unsorted would add jumps back and forth.
    std::sort(points.begin(), points.end(), [](const P& a, const P& b) { return a.t < b.t; });
    double km = 0;
    // Begins at the second point, so an empty trip or a single point gives 0.
    for (size_t i = 1; i < points.size(); ++i)
        km += kilometresBetween(points[i - 1].lat, points[i - 1].lng, points[i].lat, points[i].lng);
    return km;
}

// 12.34 km becomes 123.4, then 123, then 12.3.
double tenths(double km) { return std::round(km * 10) / 10; }

// Whether the trip's kept content (made of every waypoint) is the viewer's to see.
bool seesKeptContent(Service& service, const Item& trip, uint64_t viewer) {
    const Json* kept = core::field(trip.doc, "content");
    // Content without "most_private" cannot be judged, so it is not used and callers work the
    // figures out from the visible waypoints.
    if (!kept || !kept->is_object() || !core::hasKey(*kept, "most_private")) return false;
    const Privacy mostPrivate = privacyFromNumber(core::intValue(*kept, "most_private"));
    // Judged by the greater of the trip's privacy and that of its most private waypoint: a viewer
    // who may read at that level may read them all.
    return mayRead(service, trip.owner, std::max(mostPrivate, privacyOf(trip)), viewer);
}

}  // namespace

// Renews the figures kept in the trip's record and returns the distance unrounded, while the
// record holds it in tenths.
double refreshTripContent(Service& service, uint64_t tripId) {
    double km = 0;
    // Made and written under one lock: a waypoint written meanwhile is in it
    // or comes after, and the trip's other fields stay as they are.
    service.store.transaction([&] {
        km = kilometresAlong(service, tripId, service.store.children("waypoint", tripId));
        const Json content = tripContent(service, tripId);
        // Mileage and content are set in one edit because tripMileage() trusts the first on the
        // strength of the second's "most_private".
        service.store.editItem("trip", tripId, [&](Item& trip) {
            trip.doc["mileage"] = tenths(km);
            trip.doc["content"] = content;
        });
    });
    return km;
}

// `points`, when given, must be the waypoints visible to this same viewer, for they are used
// unchecked. Null has them looked up, and only if the kept figure is not the viewer's to see.
double tripMileage(Service& service, const Item& trip, uint64_t viewer, const std::vector<Item>* points) {
    if (seesKeptContent(service, trip, viewer)) return core::doubleValue(trip.doc, "mileage");
    return tenths(kilometresAlong(service, trip.id, points ? *points : visibleWaypoints(service, trip, viewer)));
}

Json countryDict(Service& service, const std::string& code, uint64_t viewer, const Request& request) {
    auto found = service.store.withField("place", "code", code);
    // A code without a record still gives a country (type 1) that can be identified, since
    // countries go by their code as id.
    if (found.empty()) return Json{{"type", 1}, {"id", code}};
    return placeDict(service, found.front(), viewer, request);
}

namespace {

// How many waypoints at a point of interest the viewer may see.
int visibleWaypointsAt(Service& service, uint64_t poi, uint64_t viewer) {
    int count = 0;
    std::map<uint64_t, std::optional<Item>> trips;
    for (const auto& waypoint : service.store.withField("waypoint", "poi_id", poi)) {
        // Each trip is fetched once however many of its waypoints lie here. A trip that is gone is
        // remembered as empty, and its waypoints are not counted.
        auto [trip, fresh] = trips.try_emplace(waypoint.parent);
        if (fresh) trip->second = service.store.item("trip", waypoint.parent);
        if (trip->second && canReadWaypoint(service, waypoint, *trip->second, viewer)) ++count;
    }
    return count;
}

}  // namespace

// Type 1 is a country, 3 a city and 5 a point of interest. Larger places are nested inside by
// calling this again in brief and for viewer 0, so personal marks appear on the outer place only.
Json placeDict(Service& service, const Item& place, uint64_t viewer, const Request& request, Detail detail) {
    const Json& doc = place.doc;
    int type = static_cast<int>(core::intValue(doc, "type"));
    Json out = {{"type", type}, {"name", text(doc, "name")}, {"name_en", text(doc, "name_en")}};
    // The key under which wishes and visits are looked up: type and id, as in "5/42". A country
    // uses its code instead, as in "1/JP".
    std::string markTarget = core::format("%d/%llu", type, static_cast<unsigned long long>(place.id));
    if (type == 1) {
        out["id"] = text(doc, "code");
        markTarget = "1/" + text(doc, "code");
    } else {
        out["id"] = place.id;
    }
    if (core::hasKey(doc, "lat")) out["location"] = {{"lat", core::doubleValue(doc, "lat")}, {"lng", core::doubleValue(doc, "lng")}};
    putPhotoUrl(out, "cover", doc, "cover_key", request);
    putPhotoUrl(out, "cover_s", doc, "cover_key", request);
    putPhotoUrl(out, "icon", doc, "icon_key", request);
    out["description"] = text(doc, "description");
    // These counts search the marks and waypoints of the place, so nested and listed places go
    // without them.
    if (detail == Detail::Full) {
        out["visited_count"] = service.store.countMarksOn(kBeen, markTarget);
        out["wish_to_go_count"] = service.store.countMarksOn(kWish, markTarget);
        out["waypoints"] = visibleWaypointsAt(service, place.id, viewer);
    }
    // Without a viewer both keys are absent, not false. "have_been_to" is a number, 2 or 0, not a
    // boolean.
    if (viewer) {
        out["wished_to_go"] = service.store.isMarked(kWish, viewer, markTarget);
        out["have_been_to"] = service.store.isMarked(kBeen, viewer, markTarget) ? 2 : 0;
    }
    if (type == 5) {
        out["category"] = core::intValue(doc, "category");
        // As stored: old records hold the text "<null>", which readers take as no address.
        const auto address = doc.find("address");
        // A value that is missing or no string is sent as "", so the field is text in any case.
        out["address"] = address != doc.end() && address->is_string() ? *address : Json("");
        out["tel"] = text(doc, "tel");
        // Counts as verified unless the record says otherwise.
        out["verified"] = core::boolValue(doc, "verified", true);
        // The stars are the mean of the reviews the reader sees, so a new review moves them; a
        // point nobody has reviewed yet has none.
        const auto tips = visibleTips(service, service.store.withField("tip", "poi_id", place.id), viewer);
        const int reviews = static_cast<int>(tips.size());
        double stars = 0;
        for (const auto& tip : tips) stars += core::doubleValue(tip.doc, "rating");
        // Rounded to hundredths: ratings of 4, 5 and 5 give 14 / 3, sent as 4.67. The test for
        // zero reviews avoids dividing by 0.
        out["rating"] = reviews > 0 ? std::round(stars / reviews * 100) / 100 : 0.0;
        out["rating_users"] = reviews;
        // Brief too: a tile that shows the stars says how many reviews gave them.
        out["tips_count"] = reviews;
        out["opening_time"] = text(doc, "opening_time");
        out["website"] = text(doc, "website");
    }
    // The larger places, nearest first.
    if (type >= 3)
        if (auto city = placeById(service, core::idValue(doc, "city_id")); city && city->id != place.id)
            out["city"] = placeDict(service, *city, 0, request, Detail::Brief);
    // The comparison of ids stops a province whose province_id is its own from nesting in itself
    // without end. The city above is guarded in the same way.
    if (type >= 2)
        if (auto province = placeById(service, core::idValue(doc, "province_id")); province && province->id != place.id)
            out["province"] = placeDict(service, *province, 0, request, Detail::Brief);
    // Countries are kept out by type: one whose "country" is its own code would otherwise find
    // itself here again.
    if (type >= 2 && core::hasKey(doc, "country")) {
        auto found = service.store.withField("place", "code", text(doc, "country"));
        if (!found.empty()) out["country"] = placeDict(service, found.front(), 0, request, Detail::Brief);
    }
    return out;
}

// `author`, when given, is used as it is instead of building the owner's dictionary. tripPage()
// makes it once and passes it for each of its waypoints.
Json waypointDict(Service& service, const Item& waypoint, const Item& trip, uint64_t viewer, const Request& request,
                  const Json* author) {
    const Json& doc = waypoint.doc;
    std::string zone = text(doc, "timezone");
    double time = core::doubleValue(doc, "time");
    auto target = std::to_string(waypoint.id);
    // Read once, for the answer and for deciding below whether the comments need to be fetched.
    const int commentCount = service.store.countChildren("comment", waypoint.id);
    Json out = {
        {"id", waypoint.id},
        {"text", text(doc, "text")},
        {"privacy", core::intValue(doc, "privacy")},
        {"date_added", time},
        {"last_modified", core::doubleValue(doc, "last_modified", time)},
        {"trip_id", trip.id},
        {"trip_name", text(trip.doc, "name")},
        {"timezone", zone},
        {"local_time", localDateTime(time, zone)},
        {"comments", commentCount},
        {"recommendations", service.store.countMarksOn(kLikeWaypoint, target)},
        {"recommended", viewer != 0 && service.store.isMarked(kLikeWaypoint, viewer, target)},
        {"shared", core::intValue(doc, "shared")},
        {"cover", core::boolValue(doc, "cover")},
        {"user", author ? *author : userDict(service, waypoint.owner, viewer, request)},
    };
    // Whether there is a position is judged by "lat" and "lng" alone; the "latitude" and
    // "longitude" pair is sent along from the same record.
    if (located(doc))
        out["location"] = {{"latitude", core::doubleValue(doc, "latitude")},
                           {"longitude", core::doubleValue(doc, "longitude")},
                           {"lat", core::doubleValue(doc, "lat")},
                           {"lng", core::doubleValue(doc, "lng")}};
    // One stored picture serves all four sizes. Without a photo none of these keys exist, which is
    // why notificationDict() reads "photo_s" with a default.
    if (std::string key = text(doc, "photo_key"); !key.empty()) {
        std::string url = Service::mediaUrl(request, key);
        out["photo"] = url;
        out["photo_s"] = url;
        out["photo_w640"] = url;
        out["photo_1600"] = url;
        out["photo_info"] = {{"w", core::intValue(doc, "photo_w", 580)}, {"h", core::intValue(doc, "photo_h", 435)}};
        if (std::string model = text(doc, "model"); !model.empty()) out["model"] = model;
    }
    // The names stand at the top level and the ids under "place" below; each is sent only when it
    // is known.
    for (const char* key : {"city", "province", "country"})
        if (std::string value = text(doc, key); !value.empty()) out[key] = value;
    Json place = Json::object();
    if (std::string code = text(doc, "country"); !code.empty()) place["country"] = {{"id", code}};
    if (uint64_t id = core::idValue(doc, "province_id")) place["province"] = {{"id", id}};
    if (uint64_t id = core::idValue(doc, "city_id")) place["city"] = {{"id", id}};
    if (!place.empty()) out["place"] = place;
    if (auto poi = placeById(service, core::idValue(doc, "poi_id")))
        out["poi"] = placeDict(service, *poi, viewer, request, Detail::Brief);
    if (uint64_t hotelId = core::idValue(doc, "hotel_id"))
        if (auto hotel = service.store.item("hotel", hotelId)) out["hotel"] = hotelDict(service, *hotel, request);
    if (commentCount > 0) {  // most waypoints have none: no second look
        Json comments = Json::array();
        // At most three, taken in descending order. "comments" above still tells the full number,
        // so ten comments give 10 and three entries.
        for (const auto& comment : service.store.children("comment", waypoint.id, Order::Descending, 3))
            comments.push_back(commentDict(service, comment, request));
        out["comments_content"] = comments;
    }
    return out;
}

// Takes every waypoint, whoever may see it: fit for the kept copy, while a viewer with less access
// needs the form below with a list of visible ones.
Json tripContent(Service& service, uint64_t tripId) { return tripContent(service, service.store.children("waypoint", tripId)); }

// Sums up exactly the waypoints given, so the kept content and one made for a single viewer have
// the same fields.
Json tripContent(Service& service, const std::vector<Item>& points) {
    Json content = {{"count", points.size()}};
    double last = 0;
    std::string lastZone;
    std::optional<double> first;
    std::string firstZone;
    // The latest date a moment was written on, where it was written: an
    // earlier moment further east may fall on a later date than the latest one.
    std::optional<int64_t> lastDay;
    for (const auto& p : points) {
        const double t = core::doubleValue(p.doc, "time");
        // At equal times the later point in the list gives the last zone, while the strict
        // comparison further down lets the earlier one give the first zone.
        if (t >= last) {
            last = t;
            lastZone = text(p.doc, "timezone");
        }
        // Days since 1970 on the moment's own clock. A moment at 16:00 GMT written nine hours east
        // is dated the next day, while one at 18:00 GMT written in London in winter is not,
        // although it came later.
        const int64_t day = localDays(t, text(p.doc, "timezone")).time_since_epoch().count();
        lastDay = std::max(lastDay.value_or(day), day);
        if (!first || t < *first) {
            first = t;
            firstZone = text(p.doc, "timezone");
        }
    }
    content["last_time"] = last;
    content["last_zone"] = lastZone;
    // Left out for a trip without waypoints, and tripDict() then takes the day from the trip's own
    // start.
    if (lastDay) content["last_day"] = *lastDay;
    if (first) {
        content["first_time"] = *first;
        content["first_zone"] = firstZone;
    }
    // Cover: the waypoint marked as cover, else the first photo.
    const Item* cover = nullptr;
    // Points without a photo are passed over even when marked as cover. The first photo is held
    // until a marked one replaces it and ends the search.
    for (const auto& p : points) {
        if (text(p.doc, "photo_key").empty()) continue;
        if (!cover || core::boolValue(p.doc, "cover")) cover = &p;
        if (core::boolValue(p.doc, "cover")) break;
    }
    if (cover) content["cover_key"] = text(cover->doc, "photo_key");
    // Countries and cities in the order the trip reached them.
    Json countries = Json::array(), cities = Json::array();
    // Each place counts once however often the trip came back to it, and
    // only under its own kind: a hotel is no sight (stays count hotels).
    std::set<uint64_t> sights, restaurants, malls;
    for (const auto& p : points) {
        std::string code = text(p.doc, "country");
        if (!code.empty() && std::find(countries.begin(), countries.end(), code) == countries.end()) countries.push_back(code);
        std::string city = text(p.doc, "city");
        if (!city.empty() && std::find(cities.begin(), cities.end(), city) == cities.end()) cities.push_back(city);
        // Sorted by the category of the linked place. Waypoints without a link, and categories
        // other than these three, add to no count.
        if (auto poi = placeById(service, core::idValue(p.doc, "poi_id"))) {
            switch (core::intValue(poi->doc, "category")) {
            case kCategorySight: sights.insert(poi->id); break;
            case kCategoryRestaurant: restaurants.insert(poi->id); break;
            case kCategoryShopping: malls.insert(poi->id); break;
            default: break;
            }
        }
    }
    content["countries"] = countries;
    content["cities"] = cities;
    content["sights"] = sights.size();
    content["restaurants"] = restaurants.size();
    content["malls"] = malls.size();
    // With no waypoints this stays at Everyone, and the trip's own privacy alone decides in
    // seesKeptContent().
    Privacy mostPrivate = Privacy::Everyone;
    for (const auto& p : points) mostPrivate = std::max(mostPrivate, privacyOf(p));
    content["most_private"] = static_cast<int64_t>(mostPrivate);
    return content;
}

namespace {

// What the trip's lists show to the viewer: as the writers keep it when the
// viewer may see every waypoint, else worked out from those they may see.
Json contentFor(Service& service, const Item& trip, uint64_t viewer, const std::vector<Item>* points) {
    if (seesKeptContent(service, trip, viewer)) return *core::field(trip.doc, "content");
    return points ? tripContent(service, *points) : tripContent(service, visibleWaypoints(service, trip, viewer));
}

// A trip starts at its first moment: a point older than the day it was
// made on (a photo taken before) moves its start back, as on the phone.
TripStart startOf(const Item& trip, const Json& content) {
    // Begins with the trip's own time and zone; only an earlier first moment moves them. If that
    // moment has no zone, the trip's zone stays with the new time.
    TripStart start{core::doubleValue(trip.doc, "time"), text(trip.doc, "first_timezone")};
    if (core::hasKey(content, "first_time") && core::doubleValue(content, "first_time") < start.time) {
        start.time = core::doubleValue(content, "first_time");
        if (std::string first = core::stringValue(content, "first_zone"); !first.empty()) start.zone = first;
    }
    return start;
}

}  // namespace

// Goes through the same two steps as tripDict(), so both give a trip the same start for the same
// viewer.
TripStart tripStart(Service& service, const Item& trip, uint64_t viewer, const std::vector<Item>* points) {
    return startOf(trip, contentFor(service, trip, viewer, points));
}

Json tripDict(Service& service, const Item& trip, uint64_t viewer, const Request& request, const std::vector<Item>* points) {
    const Json& doc = trip.doc;
    auto target = std::to_string(trip.id);
    // Made once and used for the start, days, cover, places and counts, so that they all describe
    // the same set of waypoints.
    const Json content = contentFor(service, trip, viewer, points);
    const TripStart first = startOf(trip, content);
    const double start = first.time;
    const std::string& zone = first.zone;
    // An unknown zone is sent as null, not as "". The start is the one worked out above, which may
    // lie before the time stored in the trip.
    Json out = {
        {"id", trip.id},
        {"name", text(doc, "name")},
        {"date_added", start},
        {"first_timezone", zone.empty() ? Json(nullptr) : Json(zone)},
        {"last_modified", lastModifiedFor(service, trip, viewer, "last_modified", start)},
        {"trivial_last_modified", lastModifiedFor(service, trip, viewer, "trivial_last_modified", start)},
        {"view_count", core::intValue(doc, "view_count")},
        {"comment_count", service.store.countChildren("comment", trip.id)},
        {"total_comments_count", service.store.countChildren("comment", trip.id)},
        {"recommendations", service.store.countMarksOn(kLikeTrip, target)},
        {"liked_count", service.store.countMarksOn(kLikeTrip, target)},
        {"recommended", viewer != 0 && service.store.isMarked(kLikeTrip, viewer, target)},
        {"user", userDict(service, trip.owner, viewer, request)},
        {"waypoints", core::intValue(content, "count")},
        {"privacy", core::intValue(doc, "privacy")},
        {"wifi_sync", core::intValue(doc, "wifi_sync")},
        {"mileage", tripMileage(service, trip, viewer, points)},
        {"summary", text(doc, "summary")},
        {"is_hot_trip", core::boolValue(doc, "hot")},
        {"is_featured_trip", core::boolValue(doc, "featured")},
    };
    std::optional<double> end;
    if (core::hasKey(doc, "date_complete")) {
        end = core::doubleValue(doc, "date_complete");
        out["date_complete"] = *end;
    }
    // As many days as the page lists: to the last date a moment was written
    // on (or the day the trip ended, when later), each date where it was.
    const double last = std::max(start, core::doubleValue(content, "last_time"));
    const std::string lastZone = core::stringValue(content, "last_zone", zone);
    int64_t lastDay = core::hasKey(content, "last_day") ? core::intValue(content, "last_day")
                                                        : localDays(last, lastZone).time_since_epoch().count();
    // The day the trip was completed is read in the zone of the last moment and can only lengthen
    // the trip.
    if (end) lastDay = std::max<int64_t>(lastDay, localDays(*end, lastZone).time_since_epoch().count());
    // Both ends count: a start on day 100 and a last moment on day 102 make 3 days. The max keeps
    // it at 1 when the last date falls before the start's.
    out["day_count"] = std::max<int64_t>(1, lastDay - localDays(start, zone).time_since_epoch().count() + 1);
    if (std::string key = core::stringValue(content, "cover_key"); !key.empty()) {
        std::string url = Service::mediaUrl(request, key);
        out["cover_image"] = url;
        out["cover_image_w640"] = url;
        out["cover_image_1600"] = url;
    }
    Json countries = Json::array();
    // Keeps the order in which the trip reached them. A code without a record still gets an entry,
    // so the list is as long as the kept one.
    for (const auto& code : core::arrayValue(content, "countries")) {
        Json country = code.is_string() ? briefCountry(service, code.get<std::string>(), request) : Json(nullptr);
        countries.push_back(country.is_null() ? Json{{"type", 1}, {"id", code}} : std::move(country));
    }
    out["covered_countries"] = countries;
    const Json& cities = core::arrayValue(content, "cities");
    out["cities"] = cities;
    // Only the first three names go into the short text, so four cities show as three joined by
    // dots.
    std::vector<std::string> firstCities;
    for (const auto& city : cities)
        if (firstCities.size() < 3 && city.is_string()) firstCities.push_back(city.get<std::string>());
    out["popular_place_str"] = core::join(firstCities, " · ");
    // Flights and stays are counted from the trip's own records, the same for each viewer. The
    // other three come from the content and so follow what this viewer may see.
    out["poi_infos_count"] = {{"flight", service.store.countChildren("flight", trip.id)},
                              {"hotel", service.store.countChildren("hotel", trip.id)},
                              {"sights", core::intValue(content, "sights")},
                              {"restaurant", core::intValue(content, "restaurants")},
                              {"mall", core::intValue(content, "malls")}};
    return out;
}

Json tripPage(Service& service, const Item& trip, uint64_t viewer, const Request& request) {
    // Read once and given to tripDict() too, so the figures at the top and the days below rest on
    // the same waypoints.
    const auto points = visibleWaypoints(service, trip, viewer);
    Json out = tripDict(service, trip, viewer, request, &points);
    // Days count from the start the trip answers with.
    const double start = core::doubleValue(out, "date_added");
    const std::string zone = core::stringValue(out, "first_timezone");
    // Ordered by day number, so the list comes out sorted. Days on which nothing was written have
    // no entry, and the numbers can have gaps.
    std::map<int, Json> days;
    const Json author = userDict(service, trip.owner, viewer, request);
    for (const auto& p : points) {
        double t = core::doubleValue(p.doc, "time");
        std::string pz = text(p.doc, "timezone");
        // The start's date is day 1: a moment two dates later is day 3. One whose local date lies
        // before the start's, as can happen across zones, is put on day 1 as well.
        int day = std::max(0, daysBetween(start, zone, t, pz)) + 1;
        Json& entry = days[day];
        // The first waypoint to reach a day makes its entry and gives it its date.
        if (entry.is_null()) entry = {{"day", day}, {"date", localDay(t, pz)}, {"waypoints", Json::array()}};
        entry["waypoints"].push_back(waypointDict(service, p, trip, viewer, request, &author));
    }
    Json list = Json::array();
    for (auto& [day, entry] : days) list.push_back(std::move(entry));
    out["days"] = std::move(list);
    Json tips = Json::array();
    for (const auto& tip : service.store.children("tip", trip.id)) tips.push_back(tipDict(service, tip, viewer, request));
    out["tips"] = std::move(tips);
    if (const Json& ad = core::objectValue(trip.doc, "top_ad"); !ad.empty()) {
        // An ad without a link of its own leads to the page of this trip.
        std::string link = core::stringValue(ad, "url");
        if (link.empty()) link = request.baseUrl + "/trips/" + std::to_string(trip.id) + "/";
        out["top_ad"] = {{"html_url", link},
                         {"image_url", Service::mediaUrl(request, core::stringValue(ad, "photo_key"))}};
    }
    return out;
}

// The first visible waypoint linked to the place, or 0 when there is none. Countries are compared
// by code and the rest by id written as decimal text; any type other than 1, 2 or 3 is taken as a
// point of interest.
uint64_t waypointAtPlace(Service& service, const Item& trip, int placeType, const std::string& placeId,
                         uint64_t viewer) {
    for (const auto& p : visibleWaypoints(service, trip, viewer)) {
        const Json& doc = p.doc;
        bool here = false;
        switch (placeType) {
        case 1:
            here = text(doc, "country") == placeId;
            break;
        case 2:
            here = std::to_string(core::idValue(doc, "province_id")) == placeId;
            break;
        case 3:
            here = std::to_string(core::idValue(doc, "city_id")) == placeId;
            break;
        default:
            here = std::to_string(core::idValue(doc, "poi_id")) == placeId;
            break;
        }
        if (here) return p.id;
    }
    return 0;
}

// The row is an array without names, so the order of its values must stay: id, trip, photo or
// null, text, then the position with each longitude before its latitude.
Json placeRow(const Item& waypoint, const Request& request) {
    const Json& doc = waypoint.doc;
    const std::string key = text(doc, "photo_key");
    return Json::array({waypoint.id, waypoint.parent, key.empty() ? Json() : Json(Service::mediaUrl(request, key)),
                        text(doc, "text"),
                        Json::array({core::doubleValue(doc, "longitude"), core::doubleValue(doc, "latitude"),
                                     core::doubleValue(doc, "lng"), core::doubleValue(doc, "lat")})});
}

// Track points and waypoints share one row of nine values in the same order, which lets them be
// mixed. A track point has empty text and photo, and category 0.
Json trackRows(Service& service, const Item& trip, uint64_t viewer, const Request& request) {
    struct Row {
        double time;
        Json row;
    };
    std::vector<Row> rows;
    for (const auto& tp : service.store.trackPoints(trip.id))
        rows.push_back({tp.time, Json::array({tp.id, tp.shownLongitude, tp.shownLatitude, tp.longitude, tp.latitude, "", "",
                                              tp.time, 0})});
    for (const auto& p : visibleWaypoints(service, trip, viewer)) {
        const Json& doc = p.doc;
        if (!located(doc)) continue;
        std::string key = text(doc, "photo_key");
        // Stays 0 for a waypoint that is linked to no place.
        int category = 0;
        if (auto poi = placeById(service, core::idValue(doc, "poi_id"))) category = static_cast<int>(core::intValue(poi->doc, "category"));
        double t = core::doubleValue(doc, "time");
        rows.push_back({t, Json::array({p.id, core::doubleValue(doc, "longitude"), core::doubleValue(doc, "latitude"),
                                        core::doubleValue(doc, "lng"), core::doubleValue(doc, "lat"), text(doc, "text"),
                                        key.empty() ? std::string() : Service::mediaUrl(request, key), t, category})});
    }
    // At equal times a track point comes before a waypoint, because the track was added first and
    // the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });
    Json out = Json::array();
    for (auto& r : rows) out.push_back(std::move(r.row));
    return out;
}

Json commentDict(Service& service, const Item& comment, const Request& request) {
    Json out = {{"id", comment.id},
                {"comment", text(comment.doc, "comment")},
                {"date_added", core::doubleValue(comment.doc, "date_added")},
                {"user", userDict(service, comment.owner, 0, request)}};
    if (uint64_t to = core::idValue(comment.doc, "to")) out["to"] = userDict(service, to, 0, request);
    return out;
}

// The item's owner sent the message, and "user_id" is the one it went to.
Json messageDict(const Item& message) {
    return {{"id", message.id},
            {"content", text(message.doc, "content")},
            {"date_added", core::doubleValue(message.doc, "date_added")},
            {"sender_id", message.owner},
            {"user_id", core::idValue(message.doc, "to")},
            {"has_readed", core::boolValue(message.doc, "read")}};
}

Json notificationDict(Service& service, const Item& notification, const Request& request) {
    const Json& doc = notification.doc;
    // The notification's owner is the one who reads it, so the linked trips and waypoints are
    // checked against their rights at the time of the answer. One they may no longer see is left
    // out, and the notification itself stays.
    const uint64_t viewer = notification.owner;
    Json out = {{"id", notification.id},
                {"type", core::intValue(doc, "type")},
                {"read", core::boolValue(doc, "read")},
                {"date_added", core::doubleValue(doc, "date_added")},
                {"from_user", userDict(service, core::idValue(doc, "from"), viewer, request)}};
    if (std::string message = text(doc, "message"); !message.empty()) out["message"] = message;
    if (core::hasKey(doc, "title")) out["title"] = doc["title"];
    // A page of this host is seeded by its path; the app takes whole addresses only.
    if (std::string url = text(doc, "url"); !url.empty()) out["url"] = url.front() == '/' ? request.baseUrl + url : url;
    // A passport stamp: the country (or area) by its code, with its flag.
    if (std::string code = text(doc, "passport_code"); !code.empty()) {
        auto found = service.store.withField("place", "code", code);
        // A stamp for an area without a place record is put together from the name stored in the
        // notification.
        Json place = found.empty() ? Json{{"type", 1}, {"code", code}, {"name", text(doc, "passport_name")}}
                                   : placeDict(service, found.front(), viewer, request, Detail::Brief);
        // placeDict() gives a country's code under "id" only, so it is set here under its own name
        // as well.
        place["code"] = code;
        out["passport"] = {{"name", place.value("name", code)}, {"icon", stampIcon(service, code, place, request)}, {"code", code}};
    }
    if (uint64_t ext = core::idValue(doc, "ext_user")) out["ext_user"] = userDict(service, ext, viewer, request);
    // The waypoints a trip update added: the first few with their photos, and how many.
    if (const Json& ids = core::arrayValue(doc, "waypoint_ids"); !ids.empty()) {
        Json items = Json::array();
        for (const auto& id : ids)
            if (auto wp = service.store.item("waypoint", core::toId(&id)))
                if (auto trip = service.store.item("trip", wp->parent);
                    trip && canReadWaypoint(service, *wp, *trip, viewer)) {
                    Json w = waypointDict(service, *wp, *trip, viewer, request);
                    items.push_back({{"id", wp->id}, {"trip_id", trip->id}, {"photo_s", w.value("photo_s", "")}});
                }
        // The stored number can be larger than the list: 12 updates with 3 readable waypoints give
        // three items and a count of 12. Without it the items are counted.
        out["waypoints"] = {{"items", items}, {"count", core::intValue(doc, "updated_count", static_cast<int64_t>(items.size()))}};
    }
    // A system message: its text and the page it leads to (a place, a trip or an address) with a cover.
    if (const Json& system = core::objectValue(doc, "system"); !system.empty()) {
        Json out2 = {{"content", text(system, "content")}};
        if (auto place = service.store.item("place", core::idValue(system, "dest_id")))
            out2["dest"] = placeDict(service, *place, viewer, request, Detail::Brief);
        if (auto trip = service.store.item("trip", core::idValue(system, "trip_id"));
            trip && canReadTrip(service, *trip, viewer))
            out2["trip"] = tripDict(service, *trip, viewer, request);
        for (const char* key : {"url", "cover"})
            if (core::hasKey(system, key)) out2[key] = system[key];
        out["system_message"] = out2;
    }
    if (auto trip = service.store.item("trip", core::idValue(doc, "trip_id"));
        trip && canReadTrip(service, *trip, viewer))
        out["trip"] = tripDict(service, *trip, viewer, request);
    // The right to read a waypoint is judged together with its trip, so one whose trip is gone is
    // left out.
    if (auto wp = service.store.item("waypoint", core::idValue(doc, "waypoint_id")))
        if (auto trip = service.store.item("trip", wp->parent); trip && canReadWaypoint(service, *wp, *trip, viewer))
            out["waypoint"] = waypointDict(service, *wp, *trip, viewer, request);
    if (auto comment = service.store.item("comment", core::idValue(doc, "comment_id")))
        out["comment"] = {{"id", comment->id}, {"content", text(comment->doc, "comment")}};
    else if (uint64_t gone = core::idValue(doc, "comment_id"))
        out["comment"] = {{"id", gone}};  // removed since: the id alone
    return out;
}

// The same text goes out under "content" and "text", and the stars are the reviewer's own, not the
// place's mean.
Json tipDict(Service& service, const Item& tip, uint64_t viewer, const Request& request) {
    const Json& doc = tip.doc;
    auto target = std::to_string(tip.id);
    Json out = {{"id", tip.id},
                {"content", text(doc, "content")},
                {"text", text(doc, "content")},
                {"rating", core::doubleValue(doc, "rating")},
                // A wall-clock text without a zone, read in the device's: the
                // service's own clock, the one the device beside it keeps.
                {"datetime", serviceDateTime(core::doubleValue(doc, "datetime"))},
                {"trip_id", tip.parent},
                {"liked_count", service.store.countMarksOn(kLikeTip, target)},
                {"liked", viewer != 0 && service.store.isMarked(kLikeTip, viewer, target)},
                {"user", userDict(service, tip.owner, viewer, request)}};
    if (auto poi = placeById(service, core::idValue(doc, "poi_id")))
        out["poi"] = placeDict(service, *poi, viewer, request, Detail::Brief);
    return out;
}

Json flightDict(Service& service, const Item& flight) {
    const Json& doc = flight.doc;
    Json out = {{"id", flight.id}, {"flight", text(doc, "flight")}, {"departure_date", text(doc, "departure_date")}};
    // Looks an airport up by its IATA code and gives null when there is none, so callers can tell
    // it from a found one.
    auto airport = [&](const std::string& iata) -> Json {
        auto found = service.store.withField("airport", "iata", iata);
        if (found.empty()) return nullptr;
        const Json& a = found.front().doc;
        return {{"id", found.front().id}, {"name", text(a, "name")}, {"iata", iata}, {"city_name", text(a, "city_name")},
                {"timezone", text(a, "timezone")}};
    };
    // The schedule is found by the flight number and its first match is used. Without one, the
    // cities stored with the flight are sent instead, under a key of their own.
    auto schedule = service.store.withField("schedule", "flight", text(doc, "flight"));
    if (!schedule.empty()) {
        const Json& s = schedule.front().doc;
        Json departure = airport(text(s, "from")), arrival = airport(text(s, "to"));
        // An airport stored with this flight goes before the schedule's. It is looked up again by
        // its code so that both kinds have the same fields.
        if (uint64_t id = core::idValue(doc, "departure_airport"))
            if (auto a = service.store.item("airport", id)) departure = airport(text(a->doc, "iata"));
        if (uint64_t id = core::idValue(doc, "arrival_airport"))
            if (auto a = service.store.item("airport", id)) arrival = airport(text(a->doc, "iata"));
        // An unknown airport stays in the answer as null here, while the list of stopovers below
        // drops it.
        Json statuses = {{"departure_airport", departure}, {"arrival_airport", arrival}};
        // A route with stopovers lists every airport of it, first to last.
        if (core::hasKey(s, "stopovers")) {
            Json airports = Json::array();
            for (const auto& code : core::arrayValue(s, "stopovers"))
                if (code.is_string())
                    if (Json a = airport(code.get<std::string>()); !a.is_null()) airports.push_back(a);
            statuses["stopovers"] = {{"airports", airports}};
        }
        // Needs both the flight's date and the schedule's time; "08:30" is joined to the date as
        // "08:30:00". It is the local time of departure, with no zone given.
        if (!text(doc, "departure_date").empty() && !text(s, "departs").empty())
            statuses["departure_date"] = {{"date_local", text(doc, "departure_date") + " " + text(s, "departs") + ":00"}};
        out["flight_statuses"] = statuses;
    } else if (core::hasKey(doc, "departure_city") || core::hasKey(doc, "arrival_city")) {
        out["flight_statuses_user"] = {{"departure_city", text(doc, "departure_city")}, {"arrival_city", text(doc, "arrival_city")}};
    }
    return out;
}

Json hotelDict(Service& service, const Item& hotel, const Request& request) {
    const Json& doc = hotel.doc;
    // The amount is sent under both "fee" and "price".
    Json out = {{"id", hotel.id},
                {"check_in_date", text(doc, "check_in_date")},
                {"check_out_date", text(doc, "check_out_date")},
                {"currency", text(doc, "currency")},
                {"fee", text(doc, "fee")},
                {"price", text(doc, "fee")}};
    // In a stay, "hotel_id" names a place, whereas in a waypoint the same key names the stay.
    if (auto poi = placeById(service, core::idValue(doc, "hotel_id"))) {
        Json h = placeDict(service, *poi, 0, request, Detail::Brief);
        // A stay's hotel is read like a point of interest: its map coordinate
        // under "latitude"/"longitude", the global one under "lat"/"lng".
        if (core::hasKey(poi->doc, "lat")) {
            const double lat = core::doubleValue(poi->doc, "lat"), lng = core::doubleValue(poi->doc, "lng");
            // Replaces the shorter location set by placeDict(). The place has one pair of
            // coordinates, so both names get the same numbers.
            h["location"] = {{"latitude", lat}, {"longitude", lng}, {"lat", lat}, {"lng", lng}};
        }
        out["hotel"] = h;
    }
    return out;
}

// Finds a place from the two parts of a path: "1" with a country's code, or another type with a
// numeric id.
std::optional<Item> placeOfPath(Service& service, const std::string& type, const std::string& name) {
    if (type == "1") {
        auto found = service.store.withField("place", "code", name);
        if (found.empty()) return std::nullopt;
        return found.front();
    }
    // toId() reads a Json value, so the text from the path is wrapped in one.
    Json text = name;
    auto place = service.store.item("place", core::toId(&text));
    // The type has to fit the record: "3" with the id of a point of interest finds nothing, so one
    // place cannot be reached under several types.
    if (!place || std::to_string(core::intValue(place->doc, "type")) != type) return std::nullopt;
    return place;
}

}  // namespace standin
