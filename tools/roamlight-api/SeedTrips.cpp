/*
 * Turns JSON descriptions of trips and places into stored places, trips, waypoints, photos,
 * tracks, flights, hotels and tips. A trip is written first as a parent record. Its stops are then
 * walked in order, and their places, waypoints and connecting track hang on its id. Places are
 * remembered by city and name, and again by stop name, so hotels and tips can point at stops
 * seeded before them. The random source and the photo cursor are shared across trips, so the order
 * of calls decides which values and pictures a record gets. Bad input ends the seeding with a
 * SeedError.
 */
#include "tools/roamlight-api/SeedInternal.h"

#include <algorithm>
#include <optional>

#include "app/map/MarsCoordinate.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Service.h"

namespace standin::seeding {

namespace {

// attachPhoto draws a row with a literal 5, so that number has to change whenever a row is added
// or removed.
const char* kCameras[][2] = {{"Apple", "iPhone 5s"}, {"Apple", "iPhone 5"}, {"Canon", "Canon EOS 600D"},
                             {"FUJIFILM", "X100S"}, {"SONY", "DSC-RX100"}};

}  // namespace

// The city and name form the key, so a second stop with the same pair gets the first one's id, and
// its own position and category are ignored. A hit also draws nothing from the dice.
uint64_t SeedContent::poiFor(const Json& stop, const std::string& city, uint64_t cityId) {
    std::string key = city + "/" + core::stringValue(stop, "name");
    if (auto found = pois_.find(key); found != pois_.end()) return found->second;
    const Json& c = cityDocs_[city];
    // The braces evaluate left to right, so the draws for rating, user count and cover happen in
    // that order; moving fields changes which draw each one gets. A rating draw of 3 gives 3.5 +
    // 1.5 = 5.0.
    Json doc = {{"type", 5},
                {"name", core::stringValue(stop, "name")},
                {"category", core::intValue(stop, "category", 11)},
                {"lat", core::doubleValue(stop, "lat")},
                {"lng", core::doubleValue(stop, "lng")},
                {"country", core::stringValue(c, "country")},
                {"city_id", cityId},
                {"verified", true},
                {"rating", 3.5 + dice_.next(4) * 0.5},
                {"rating_users", 5 + dice_.next(200)},
                {"address", core::stringValue(stop, "name") + ", " + core::stringValue(c, "name_en")},
                {"cover_key", photoKey(dice_.next(static_cast<uint32_t>(photoCount_)))}};
    // A sight named in Chinese carries its English name too: each reader sees their own.
    if (auto english = core::stringValue(stop, "name_en"); !english.empty()) doc["name_en"] = english;
    uint64_t id = store_.insert("place", 0, 0, 0, doc);
    pois_[key] = id;
    return id;
}

// A waypoint document at a real (global) position.
Json SeedContent::waypointDoc(double time, const std::string& zone, double lat, double lng, const Json& city, uint64_t cityId, uint64_t poi) {
    // Two positions are kept: "latitude" and "longitude" hold the converted one, "lat" and "lng"
    // the global one as passed in. Callers must therefore pass unconverted coordinates, or the
    // shift is applied twice.
    geo::Coordinate shown = MarsCoordinateFromWGS84({lat, lng});
    return {{"time", time},
            {"last_modified", time},
            {"timezone", zone},
            {"latitude", shown.latitude},
            {"longitude", shown.longitude},
            {"lat", lat},
            {"lng", lng},
            {"country", core::stringValue(city, "country")},
            {"province", core::stringValue(city, "region")},
            {"city", core::stringValue(city, "name_en")},
            {"city_id", cityId},
            {"poi_id", poi},
            {"privacy", 0}};
}

// The seed photo of a waypoint, with its own EXIF.
void SeedContent::attachPhoto(Json& doc, uint64_t waypointId, double time, const std::string& zone, double lat, double lng) {
    // The cursor is shared with attachSharedPhoto and is not reset here, so pictures keep rotating
    // from stop to stop. The modulo needs at least one base photo.
    const Base& base = basePhotos_[photoCursor_++ % basePhotos_.size()];
    const auto* camera = kCameras[dice_.next(5)];
    gfx::Exif exif;
    std::string local = localDateTime(time, zone);
    // EXIF dates use colons, so "2014-05-03" becomes "2014:05:03". Only the first ten characters
    // are rewritten; the rest, separator included, is kept.
    exif.dateTimeOriginal = core::replaceAll(local.substr(0, 10), "-", ":") + local.substr(10);
    exif.make = camera[0];
    exif.model = camera[1];
    gfx::GpsPosition gps;
    gps.latitude = lat;
    gps.longitude = lng;
    // EXIF keeps GPS time in UTC, unlike the local capture time above, so the date stamp can
    // differ from the local date near midnight. Index 11 skips the separator after the date.
    std::string utc = localDateTime(time, "UTC");
    gps.dateStamp = core::replaceAll(utc.substr(0, 10), "-", ":");
    gps.timeStamp = utc.substr(11);
    exif.gps = gps;
    // The base photo is const and stays as loaded, so the same picture can be tagged again for
    // another waypoint.
    auto written = exif.write(base.bytes);
    if (!written.ok()) throw SeedError("cannot write EXIF: " + written.error().message);
    // The waypoint's id makes the file name, which is why the caller must have the id before the
    // waypoint is inserted.
    std::string key = core::format("seed-%llu.jpg", static_cast<unsigned long long>(waypointId));
    if (s_.storeUpload(key, bytesText(*written), "image/jpeg", 0, KeyUse::OwnOrNew) !=
        Service::Stored::Yes)
        throw SeedError("cannot write " + key);
    doc["photo_key"] = key;
    doc["photo_w"] = base.width;
    doc["photo_h"] = base.height;
    doc["model"] = camera[1];
}

// A seed photo as it is (no EXIF of its own), for trips with many
// photos: seeding stays quick and the media folder small.
void SeedContent::attachSharedPhoto(Json& doc) {
    // One index picks both the key and the dimensions, so the size written always belongs to the
    // picture shown.
    const size_t index = photoCursor_++ % basePhotos_.size();
    doc["photo_key"] = photoKey(static_cast<int64_t>(index));
    doc["photo_w"] = basePhotos_[index].width;
    doc["photo_h"] = basePhotos_[index].height;
}

// The looping slideshow GIF, shared by the waypoints that show it.
void SeedContent::attachAnimation(Json& doc) {
    const std::string key = shared("animated-00.gif");
    auto bytes = core::readData(photoDir_ / key);
    // A file that cannot be read is turned into a failed result, so the one check below covers
    // missing, undecodable and still images alike.
    auto image = bytes ? gfx::Image::decode(*bytes) : core::Result<gfx::Image>(core::Error("Seed", 1, "missing"));
    if (!image.ok() || !image->isAnimated()) throw SeedError(key + " is not an animated GIF");
    doc["photo_key"] = key;
    doc["photo_w"] = image->pixelWidth();
    doc["photo_h"] = image->pixelHeight();
}

// The order matters: the trip record gives the id for its children, the stops fill stopPois_ for
// hotels and tips, and the final dates must be stored before tips read them.
void SeedContent::trip(const Json& t) {
    uint64_t owner = core::idValue(t, "owner");
    const Json& stops = core::arrayValue(t, "stops");
    if (stops.empty()) throw SeedError("a trip without stops");
    std::string firstCity = core::stringValue(stops[0], "city");
    std::string firstZone = core::stringValue(cityDocs_[firstCity], "zone");
    // The trip begins half an hour before the first stop, read in that stop's city zone: a first
    // stop at 09:00 gives a start of 08:30.
    double start = parseLocal(core::stringValue(stops[0], "at"), firstZone) - 1800;
    Json doc = {{"name", core::stringValue(t, "name")},
                {"summary", core::stringValue(t, "summary")},
                {"privacy", core::intValue(t, "privacy")},
                {"time", start},
                {"first_timezone", firstZone},
                {"view_count", 40 + dice_.next(900)}};
    if (core::boolValue(t, "featured")) doc["featured"] = true;
    // An advertisement over the trip's page: a seeded photo and the page it links to.
    if (core::hasKey(t, "top_ad_photo"))
        doc["top_ad"] = {{"photo_key", photoKey(core::intValue(t, "top_ad_photo"))},
                         {"url", core::stringValue(t, "top_ad_url")}};
    uint64_t tripId = store_.insert("trip", 0, owner, start, doc);
    // These two lists run in parallel: the same index gives a trip and its owner.
    tripIds_.push_back(tripId);
    tripOwners_.push_back(owner);
    // Seconds between track points, used for legs that have no exact count.
    double every = core::doubleValue(t, "track_every", 180);
    // A trip that asks for an exact track spreads it over its legs by their length in time.
    std::vector<int> legPoints = spreadTrack(stops, static_cast<int>(core::intValue(t, "track_points")));

    // `last` follows the latest photo and starts at the trip's start, so a trip without photos
    // still has a usable date. Text notes do not move it.
    double previousEnd = 0, last = start;
    size_t leg = 0;
    int photoOfTrip = 0;
    Json previous;
    std::vector<TrackPoint> track;
    bool coverSet = false;
    for (const auto& stop : stops) {
        std::string cityName = core::stringValue(stop, "city");
        if (!cityDocs_.count(cityName)) throw SeedError("unknown city " + cityName);
        const Json& city = cityDocs_[cityName];
        uint64_t cityId = cities_[cityName];
        std::string zone = core::stringValue(city, "zone");
        double at = parseLocal(core::stringValue(stop, "at"), zone);
        double lat = core::doubleValue(stop, "lat"), lng = core::doubleValue(stop, "lng");
        uint64_t poi = poiFor(stop, cityName, cityId);
        stopPois_[core::stringValue(stop, "name")] = poi;

        // Null only at the first stop, which has no leg before it. Leg 0 thus joins stops 0 and 1,
        // matching the order of spreadTrack's counts.
        if (!previous.is_null()) {
            std::optional<int> points;
            if (leg < legPoints.size()) points = legPoints[leg];
            // The leg ends a minute before the stop's time. spreadTrack computes its spans with
            // the same 60 seconds, so both must change together.
            roadBetween(previous, stop, previousEnd, at - 60, every, track, points);
            ++leg;
        }

        // The note is dated a minute before the first photo, so by time it comes ahead of the
        // stop's pictures.
        if (auto text = core::optionalString(stop, "text")) {
            Json wp = waypointDoc(at - 60, zone, lat, lng, city, cityId, poi);
            wp["text"] = *text;
            store_.insert("waypoint", tripId, owner, at - 60, wp);
        }
        int photos = static_cast<int>(core::intValue(stop, "photos"));
        for (int k = 0; k < photos; ++k) {
            // Photos are four minutes apart and laid out in a grid three wide: photo 4 is 16
            // minutes in, one step along in latitude (4 % 3) and one in longitude (4 / 3).
            double time = at + k * 240;
            // A few steps apart, as one walks between pictures.
            double plat = lat + (k % 3) * 0.00035, plng = lng + (k / 3) * 0.00045;
            Json wp = waypointDoc(time, zone, plat, plng, city, cityId, poi);
            // The id is reserved here because attachPhoto names its file after it; the insert
            // below must use the same id.
            uint64_t id = store_.nextId();
            // The animation wins over shared photos, but only for the stop's first picture.
            if (k == 0 && core::boolValue(stop, "animated"))
                attachAnimation(wp);
            else if (core::boolValue(t, "shared_photos"))
                attachSharedPhoto(wp);
            else
                attachPhoto(wp, id, time, zone, plat, plng);
            // The cover is the second photo of the first stop that has at least two. Since the
            // animation can only be photo 0, it is never chosen. Without such a stop, no waypoint
            // is marked.
            if (!coverSet && k == 1) {
                wp["cover"] = true;
                coverSet = true;
            }
            // The counter runs across the whole trip, not per stop, and advances even when no note
            // comes back.
            if (auto note = nextPhotoNote(photoOfTrip++)) wp["text"] = *note;
            store_.insert("waypoint", tripId, owner, time, wp, id);
            last = std::max(last, time);
        }
        // The stop ends two minutes after its last photo: three photos give at + 480 + 120. With
        // no photos it ends at at + 120. spreadTrack repeats this formula, and the two must agree.
        previousEnd = at + std::max(0, photos - 1) * 240 + 120;
        previous = stop;
    }
    store_.addTrackPoints(tripId, track);

    auto stored = store_.item("trip", tripId);
    // The final dates are known only after the stops have been walked, so the stored record is
    // patched. An ended trip completes an hour after its last photo, and last_modified moves with
    // it, while trivial_last_modified stays at the photo's time.
    stored->doc["last_modified"] = last;
    stored->doc["trivial_last_modified"] = last;
    if (core::boolValue(t, "ended")) {
        stored->doc["date_complete"] = last + 3600;
        stored->doc["last_modified"] = last + 3600;
    }
    store_.update("trip", tripId, stored->doc);
    refreshTripContent(s_, tripId);

    for (const auto& f : core::arrayValue(t, "flights"))
        store_.insert("flight", tripId, owner, start,
                      {{"flight", core::stringValue(f, "flight")}, {"departure_date", core::stringValue(f, "date")}});
    for (const auto& h : core::arrayValue(t, "hotels")) {
        // Stays are matched by stop name alone, without the city. If two stops share a name, the
        // one seeded later holds the entry.
        auto poi = stopPois_.find(core::stringValue(h, "stop"));
        if (poi == stopPois_.end()) throw SeedError("a stay at an unknown stop");
        store_.insert("hotel", tripId, owner, start,
                      {{"check_in_date", core::stringValue(h, "in")},
                       {"check_out_date", core::stringValue(h, "out")},
                       {"fee", core::stringValue(h, "fee")},
                       {"currency", core::stringValue(h, "currency")},
                       {"hotel_id", poi->second}});
    }
    // Comes after the update above, because insertTip takes its date from the stored
    // last_modified.
    for (const auto& tip : core::arrayValue(t, "tips")) insertTip(tripId, tip);
}

// Points for the place searches: a city's worth around one centre, two
// hotels of one name in two cities, and a hotel a user made for a stay.
void SeedContent::searchPoints(const Json& all) {
    const std::string centre = core::stringValue(all, "city");
    // These go through poiFor, so a point already seeded under the same city and name adds no
    // second place.
    for (const auto& p : core::arrayValue(all, "points")) poiFor(p, centre, cities_[centre]);
    for (const auto& p : core::arrayValue(all, "same_named_hotels")) {
        // Copied because the source is const; the category is then forced to 10 whatever the input
        // says. The city in poiFor's key keeps the equal names apart as two places.
        Json hotel = p;
        hotel["category"] = 10;
        poiFor(hotel, core::stringValue(p, "city"), cities_[core::stringValue(p, "city")]);
    }
    const Json& stay = core::objectValue(all, "user_made_stay");
    if (stay.empty()) return;
    const uint64_t owner = core::idValue(stay, "owner");
    // Zero means not found. The trip is looked up by owner and name, so it must already be seeded;
    // if several match, the last one listed is used.
    uint64_t tripId = 0;
    for (const auto& trip : store_.ownedBy("trip", owner))
        if (core::stringValue(trip.doc, "name") == core::stringValue(stay, "trip")) tripId = trip.id;
    if (tripId == 0) throw SeedError("a user-made stay of an unknown trip");
    const Json& h = core::objectValue(stay, "hotel");
    const std::string city = core::stringValue(h, "city");
    // Inserted directly, not through poiFor, because this place is unverified, has a creator and
    // carries no rating or cover. It is also not remembered in pois_.
    Json doc = {{"type", 5},
                {"name", core::stringValue(h, "name")},
                {"category", 10},
                {"lat", core::doubleValue(h, "lat")},
                {"lng", core::doubleValue(h, "lng")},
                {"country", core::stringValue(cityDocs_[city], "country")},
                {"city_id", cities_[city]},
                {"verified", false},
                {"creator", owner},
                {"address", core::stringValue(h, "address")},
                {"tel", core::stringValue(h, "tel")}};
    const uint64_t hotelId = store_.insert("place", 0, owner, 0, doc);
    // Takes the trip's own sort value, as the stays in trip() do by passing the start time.
    store_.insert("hotel", tripId, owner, store_.item("trip", tripId)->sort,
                  {{"check_in_date", core::stringValue(stay, "in")},
                   {"check_out_date", core::stringValue(stay, "out")},
                   {"fee", core::stringValue(stay, "fee")},
                   {"currency", core::stringValue(stay, "currency")},
                   {"hotel_id", hotelId}});
}

// A tip at a stop seeded before it, dated when the trip was last changed.
void SeedContent::insertTip(uint64_t tripId, const Json& tip) {
    auto poi = stopPois_.find(core::stringValue(tip, "stop"));
    if (poi == stopPois_.end()) throw SeedError("a tip at an unknown stop");
    double when = core::doubleValue(store_.item("trip", tripId)->doc, "last_modified");
    store_.insert("tip", tripId, core::idValue(tip, "user"), when,
                  {{"content", core::stringValue(tip, "content")},
                   {"rating", core::doubleValue(tip, "rating")},
                   {"datetime", when},
                   {"poi_id", poi->second}});
}

// Points of each leg (between neighbouring stops) that sum to `wanted`,
// in proportion to the legs' travel times; none when nothing is wanted.
std::vector<int> SeedContent::spreadTrack(const Json& stops, int wanted) {
    // An empty result tells trip() to fall back to points spaced by time.
    if (wanted <= 0 || stops.size() < 2) return {};
    std::vector<double> spans;
    double previousEnd = 0, total = 0;
    for (size_t i = 0; i < stops.size(); ++i) {
        const Json& stop = stops[i];
        std::string zone = core::stringValue(cityDocs_[core::stringValue(stop, "city")], "zone");
        double at = parseLocal(core::stringValue(stop, "at"), zone);
        if (i > 0) {
            // Where the next stop begins before the previous one ends, the leg counts as zero time
            // and gets no share.
            spans.push_back(std::max(0.0, at - 60 - previousEnd));
            total += spans.back();
        }
        previousEnd = at + std::max<int64_t>(0, core::intValue(stop, "photos") - 1) * 240 + 120;
    }
    // Also guards the division below.
    if (total <= 0) throw SeedError("a track over legs without travel time");
    std::vector<int> counts;
    int given = 0;
    for (double span : spans) {
        // The cast rounds down, so the sum never exceeds `wanted`. For 10 points over spans of
        // 3600, 1800 and 1800 seconds the counts are 5, 2 and 2; the one left over goes to the
        // first largest count, giving 6, 2 and 2.
        counts.push_back(static_cast<int>(wanted * span / total));
        given += counts.back();
    }
    // What rounding left goes to the longest legs.
    for (int extra = wanted - given; extra > 0; --extra) ++*std::max_element(counts.begin(), counts.end());
    return counts;
}

// Track points from one stop to the next along the listed road points,
// evenly spread by distance over the travel time.
// `points`, when given, is the exact number of points of the leg.
void SeedContent::roadBetween(const Json& from, const Json& to, double leave, double arrive, double every,
                              std::vector<TrackPoint>& out, std::optional<int> points) {
    // The road points are read from the destination stop, so "via" describes the way to a stop,
    // not from it. Entries that are not pairs are skipped.
    std::vector<std::pair<double, double>> path{{core::doubleValue(from, "lat"), core::doubleValue(from, "lng")}};
    for (const auto& p : core::arrayValue(to, "via"))
        if (p.is_array() && p.size() == 2) path.emplace_back(p[0].get<double>(), p[1].get<double>());
    path.emplace_back(core::doubleValue(to, "lat"), core::doubleValue(to, "lng"));
    // along[i] is the distance in kilometres from the start of the leg to path[i].
    std::vector<double> along{0};
    for (size_t i = 1; i < path.size(); ++i)
        along.push_back(along.back() + kilometresBetween(path[i - 1].first, path[i - 1].second, path[i].first, path[i].second));
    double total = along.back();
    // A leg without travel time or without distance adds no points.
    if (arrive <= leave || total <= 0) return;
    // This counts intervals, and the loop leaves out both ends, so it yields one point fewer. Four
    // wanted points make 5 intervals at 0.2 to 0.8 of the way. Without an exact count, an hour at
    // 180 seconds gives 20 intervals and 19 points.
    int count = points ? *points + 1 : std::clamp(static_cast<int>((arrive - leave) / every), 2, 400);
    // Never moves back, since the distance sought only grows with i; one pass over the path is
    // enough.
    size_t segment = 1;
    for (int i = 1; i < count; ++i) {
        double f = static_cast<double>(i) / count, at = f * total;
        while (segment + 1 < along.size() && along[segment] < at) ++segment;
        // `g` is the share of the segment already covered. With along {0, 2, 6} and 3 km sought,
        // segment 2 is used and g is (3 - 2) / 4 = 0.25. Repeated road points give a zero span,
        // and g stays 0.
        double span = along[segment] - along[segment - 1];
        double g = span > 0 ? (at - along[segment - 1]) / span : 0;
        TrackPoint tp;
        // Time and distance use the same fraction, so the leg is travelled at constant speed.
        tp.time = leave + f * (arrive - leave);
        tp.latitude = path[segment - 1].first + g * (path[segment].first - path[segment - 1].first);
        tp.longitude = path[segment - 1].second + g * (path[segment].second - path[segment - 1].second);
        // Interpolation is done on global coordinates and converted afterwards; both positions are
        // kept in the point.
        geo::Coordinate shown = MarsCoordinateFromWGS84({tp.latitude, tp.longitude});
        tp.shownLatitude = shown.latitude;
        tp.shownLongitude = shown.longitude;
        out.push_back(tp);
    }
}

}  // namespace standin::seeding
