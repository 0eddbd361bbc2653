#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/SeedPlacePicker.h"
#include "tools/roamlight-api/SeedPOIPages.h"
#include "tools/roamlight-api/SeedPlacePages.h"
#include "tools/roamlight-api/SeedPadTrips.h"
#include "tools/roamlight-api/SeedPlaceTips.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

#include "app/map/MarsCoordinate.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/TimeZone.h"
#include "platform/graphics/Exif.h"
#include "platform/graphics/Image.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

struct SeedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Json readJson(const std::filesystem::path& file) {
    auto text = core::readText(file);
    if (!text) throw SeedError("cannot read " + file.string());
    auto parsed = core::parseJson(*text);
    if (!parsed.ok()) throw SeedError(file.string() + ": " + parsed.error().message);
    return *parsed;
}

// "yyyy-MM-dd HH:mm" in a zone -> seconds since 1970.
double parseLocal(const std::string& text, const std::string& zone) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) != 5) throw SeedError("bad local time " + text);
    using namespace std::chrono;
    auto days = sys_days(year(y) / month(static_cast<unsigned>(mo)) / day(static_cast<unsigned>(d)));
    double civil = static_cast<double>(duration_cast<seconds>(days.time_since_epoch()).count()) + h * 3600 + mi * 60;
    auto tz = core::TimeZone::timeZoneWithName(zone);
    if (!tz) throw SeedError("unknown zone " + zone);
    double guess = civil - tz->secondsFromGMT(core::Date(civil));
    return civil - tz->secondsFromGMT(core::Date(guess));
}

// Deterministic choices, so every seed gives the same content.
struct Dice {
    uint32_t state = 20140602;
    uint32_t next(uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return below ? (state >> 8) % below : 0;
    }
};

const char* kCameras[][2] = {{"Apple", "iPhone 5s"}, {"Apple", "iPhone 5"}, {"Canon", "Canon EOS 600D"},
                             {"FUJIFILM", "X100S"}, {"SONY", "DSC-RX100"}};

class Seeder {
public:
    Seeder(Service& service, std::filesystem::path seedDir, std::filesystem::path photoDir)
        : s_(service), store_(service.store), seedDir_(std::move(seedDir)), photoDir_(std::move(photoDir)) {}

    void run() {
        Json photos = readJson(seedDir_ / "photos.json");
        photoCount_ = static_cast<int>(core::arrayValue(photos, "photos").size());
        for (int i = 0; i < photoCount_; ++i) {
            auto bytes = core::readData(photoDir_ / core::format("photo-%02d.jpg", i));
            if (!bytes) throw SeedError("missing " + (photoDir_ / core::format("photo-%02d.jpg", i)).string() + " (build the project first)");
            auto exif = gfx::Exif::read(*bytes);
            basePhotos_.push_back({*bytes, exif.ok() ? exif->pixelWidth : 0, exif.ok() ? exif->pixelHeight : 0});
        }
        if (basePhotos_.empty()) throw SeedError("no seed photos listed");
        users(readJson(seedDir_ / "users.json"));
        places(readJson(seedDir_ / "places.json"));
        photoNotes_ = readJson(seedDir_ / "photo_notes.json");
        Json tripList = readJson(seedDir_ / "trips.json");
        for (const auto& trip : tripList) this->trip(trip);
        const Json socialSeed = readJson(seedDir_ / "social.json");
        social(socialSeed);
        photoSocial();
        inbox();
        commentThread(core::objectValue(socialSeed, "comment_thread"), core::arrayValue(socialSeed, "comments"));
        tripThreads(core::objectValue(socialSeed, "trip_threads"), core::arrayValue(socialSeed, "comments"));
        misc(readJson(seedDir_ / "misc.json"));
        if (core::fs::exists(seedDir_ / "pois.json")) searchPoints(readJson(seedDir_ / "pois.json"));
        if (core::fs::exists(seedDir_ / "featured.json")) featured(readJson(seedDir_ / "featured.json"));
        // Last, so they take none of the choices the content above makes.
        if (core::fs::exists(seedDir_ / "light_trips.json"))
            for (const auto& trip : readJson(seedDir_ / "light_trips.json")) this->trip(trip);
        // After everything else, for the same reason.
        if (core::fs::exists(seedDir_ / "people.json")) people(readJson(seedDir_ / "people.json"));
        if (core::fs::exists(seedDir_ / "destination_lists.json"))
            seedDestinationLists(s_, readJson(seedDir_ / "destination_lists.json"));
        if (core::fs::exists(seedDir_ / "destination_lists.json")) seedPlaceSubLists(s_);
        // Route maps name seeded trips and places: after all of them.
        if (core::fs::exists(seedDir_ / "routes.json"))
            seedRouteMaps(s_, readJson(seedDir_ / "routes.json"), [this](int64_t index) { return photoKey(index); });
        if (core::fs::exists(seedDir_ / "place_tips.json")) seedPlaceTips(s_, readJson(seedDir_ / "place_tips.json"));
        if (core::fs::exists(seedDir_ / "pad_trips.json")) {
            const Json pad = readJson(seedDir_ / "pad_trips.json");
            for (const auto& trip : core::arrayValue(pad, "trips")) this->trip(trip);
            seedPadTrips(s_, pad);
        }
    }

private:
    struct Base {
        core::Data bytes;
        int width = 0, height = 0;
    };

    // A file of the prepared folder, served under the same name.
    std::string shared(const std::string& name) {
        if (!store_.upload(name)) {
            auto bytes = core::readData(photoDir_ / name);
            if (!bytes) throw SeedError("missing " + (photoDir_ / name).string());
            if (s_.storeUpload(name, std::string(bytes->begin(), bytes->end()), contentTypeOf(name), 0,
                               KeyUse::OwnOrNew) != Service::Stored::Yes)
                throw SeedError("cannot write " + name);
        }
        return name;
    }
    static std::string contentTypeOf(const std::string& name) {
        if (name.ends_with(".png")) return "image/png";
        if (name.ends_with(".gif")) return "image/gif";
        return "image/jpeg";
    }
    std::string photoKey(int64_t index) { return shared(core::format("photo-%02d.jpg", static_cast<int>(index % photoCount_))); }

    void users(const Json& list) {
        for (const auto& u : list) {
            UserRecord r;
            r.id = core::idValue(u, "id");
            r.name = core::stringValue(u, "name");
            r.email = core::stringValue(u, "email");
            if (r.id == 0 || r.name.empty()) throw SeedError("a user needs an id and a name");
            r.salt = newSalt();
            r.hash = passwordHash(core::stringValue(u, "password"), r.salt);
            r.doc = {{"bio", core::stringValue(u, "bio")},
                     {"level", core::intValue(u, "level", 1)},
                     {"points", core::intValue(u, "points")},
                     {"sns_sync", core::objectValue(u, "sns_sync")},
                     {"avatar_key", shared(core::format("avatar-%02d.png",
                                                        static_cast<int>(core::intValue(u, "avatar") % photoCount_)))},
                     {"cover_key", photoKey(core::intValue(u, "cover"))}};
            if (auto title = core::optionalString(u, "verified_title")) r.doc["verified_title"] = *title;
            if (core::boolValue(u, "cdc2")) r.doc["cdc2"] = true;
            if (const Json* push = core::field(u, "push"); push && push->is_object()) r.doc["push"] = *push;
            // Stamps and kilometres of travels before the seeded trips.
            if (core::hasKey(u, "extra_passports")) r.doc["extra_passports"] = core::arrayValue(u, "extra_passports");
            if (core::hasKey(u, "extra_mileage")) r.doc["extra_mileage"] = core::doubleValue(u, "extra_mileage");
            store_.putUser(r);
        }
    }

    void places(const Json& all) {
        for (const auto& c : core::arrayValue(all, "countries")) {
            Json doc = c;
            doc["type"] = 1;
            doc["cover_key"] = photoKey(core::intValue(c, "photo"));
            doc.erase("photo");
            // Its flag, the badge trip pages show beside their cities.
            const std::string code = core::stringValue(c, "code");
            const auto flag = seedDir_ / "flags" / ("flag-" + code + "@2x.png");
            if (auto bytes = core::readData(flag)) {
                const std::string key = "flag-" + core::asciiLowercase(code) + ".png";
                if (s_.storeUpload(key, std::string(bytes->begin(), bytes->end()), "image/png", 0, KeyUse::OwnOrNew) !=
                    Service::Stored::Yes)
                    throw SeedError("cannot write " + key);
                doc["icon_key"] = key;
            }
            store_.insert("place", 0, 0, 0, doc);
        }
        for (const auto& c : core::arrayValue(all, "cities")) {
            Json doc = c;
            doc["type"] = 3;
            cities_[core::stringValue(c, "name_en")] = store_.insert("place", 0, 0, 0, doc);
            cityDocs_[core::stringValue(c, "name_en")] = doc;
        }
        for (const auto& a : core::arrayValue(all, "airports")) store_.insert("airport", 0, 0, 0, a);
        for (const auto& f : core::arrayValue(all, "schedules")) store_.insert("schedule", 0, 0, 0, f);
    }

    uint64_t poiFor(const Json& stop, const std::string& city, uint64_t cityId) {
        std::string key = city + "/" + core::stringValue(stop, "name");
        if (auto found = pois_.find(key); found != pois_.end()) return found->second;
        const Json& c = cityDocs_[city];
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
        uint64_t id = store_.insert("place", 0, 0, 0, doc);
        pois_[key] = id;
        return id;
    }

    // A waypoint document at a real (global) position.
    Json waypointDoc(double time, const std::string& zone, double lat, double lng, const Json& city, uint64_t cityId, uint64_t poi) {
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
    void attachPhoto(Json& doc, uint64_t waypointId, double time, const std::string& zone, double lat, double lng) {
        const Base& base = basePhotos_[photoCursor_++ % basePhotos_.size()];
        const auto* camera = kCameras[dice_.next(5)];
        gfx::Exif exif;
        std::string local = localDateTime(time, zone);
        exif.dateTimeOriginal = core::replaceAll(local.substr(0, 10), "-", ":") + local.substr(10);
        exif.make = camera[0];
        exif.model = camera[1];
        gfx::GpsPosition gps;
        gps.latitude = lat;
        gps.longitude = lng;
        std::string utc = localDateTime(time, "UTC");
        gps.dateStamp = core::replaceAll(utc.substr(0, 10), "-", ":");
        gps.timeStamp = utc.substr(11);
        exif.gps = gps;
        auto written = exif.write(base.bytes);
        if (!written.ok()) throw SeedError("cannot write EXIF: " + written.error().message);
        std::string key = core::format("seed-%llu.jpg", static_cast<unsigned long long>(waypointId));
        if (s_.storeUpload(key, std::string(written->begin(), written->end()), "image/jpeg", 0, KeyUse::OwnOrNew) !=
            Service::Stored::Yes)
            throw SeedError("cannot write " + key);
        doc["photo_key"] = key;
        doc["photo_w"] = base.width;
        doc["photo_h"] = base.height;
        doc["model"] = camera[1];
    }

    // A seed photo as it is (no EXIF of its own), for trips with many
    // photos: seeding stays quick and the media folder small.
    void attachSharedPhoto(Json& doc) {
        const size_t index = photoCursor_++ % basePhotos_.size();
        doc["photo_key"] = photoKey(static_cast<int64_t>(index));
        doc["photo_w"] = basePhotos_[index].width;
        doc["photo_h"] = basePhotos_[index].height;
    }

    // The looping slideshow GIF, shared by the waypoints that show it.
    void attachAnimation(Json& doc) {
        const std::string key = shared("animated-00.gif");
        auto bytes = core::readData(photoDir_ / key);
        auto image = bytes ? gfx::Image::decode(*bytes) : core::Result<gfx::Image>(core::Error("Seed", 1, "missing"));
        if (!image.ok() || !image->isAnimated()) throw SeedError(key + " is not an animated GIF");
        doc["photo_key"] = key;
        doc["photo_w"] = image->pixelWidth();
        doc["photo_h"] = image->pixelHeight();
    }

    void trip(const Json& t) {
        uint64_t owner = core::idValue(t, "owner");
        const Json& stops = core::arrayValue(t, "stops");
        if (stops.empty()) throw SeedError("a trip without stops");
        std::string firstCity = core::stringValue(stops[0], "city");
        std::string firstZone = core::stringValue(cityDocs_[firstCity], "zone");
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
        tripIds_.push_back(tripId);
        tripOwners_.push_back(owner);
        double every = core::doubleValue(t, "track_every", 180);
        // A trip that asks for an exact track spreads it over its legs by their length in time.
        std::vector<int> legPoints = spreadTrack(stops, static_cast<int>(core::intValue(t, "track_points")));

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

            if (!previous.is_null()) {
                std::optional<int> points;
                if (leg < legPoints.size()) points = legPoints[leg];
                roadBetween(previous, stop, previousEnd, at - 60, every, track, points);
                ++leg;
            }

            if (auto text = core::optionalString(stop, "text")) {
                Json wp = waypointDoc(at - 60, zone, lat, lng, city, cityId, poi);
                wp["text"] = *text;
                store_.insert("waypoint", tripId, owner, at - 60, wp);
            }
            int photos = static_cast<int>(core::intValue(stop, "photos"));
            for (int k = 0; k < photos; ++k) {
                double time = at + k * 240;
                // A few steps apart, as one walks between pictures.
                double plat = lat + (k % 3) * 0.00035, plng = lng + (k / 3) * 0.00045;
                Json wp = waypointDoc(time, zone, plat, plng, city, cityId, poi);
                uint64_t id = store_.nextId();
                if (k == 0 && core::boolValue(stop, "animated"))
                    attachAnimation(wp);
                else if (core::boolValue(t, "shared_photos"))
                    attachSharedPhoto(wp);
                else
                    attachPhoto(wp, id, time, zone, plat, plng);
                if (!coverSet && k == 1) {
                    wp["cover"] = true;
                    coverSet = true;
                }
                if (auto note = nextPhotoNote(photoOfTrip++)) wp["text"] = *note;
                store_.insert("waypoint", tripId, owner, time, wp, id);
                last = std::max(last, time);
            }
            previousEnd = at + std::max(0, photos - 1) * 240 + 120;
            previous = stop;
        }
        store_.addTrackPoints(tripId, track);

        auto stored = store_.item("trip", tripId);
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
            auto poi = stopPois_.find(core::stringValue(h, "stop"));
            if (poi == stopPois_.end()) throw SeedError("a stay at an unknown stop");
            store_.insert("hotel", tripId, owner, start,
                          {{"check_in_date", core::stringValue(h, "in")},
                           {"check_out_date", core::stringValue(h, "out")},
                           {"fee", core::stringValue(h, "fee")},
                           {"currency", core::stringValue(h, "currency")},
                           {"hotel_id", poi->second}});
        }
        for (const auto& tip : core::arrayValue(t, "tips")) insertTip(tripId, tip);
    }

    // Points for the place searches: a city's worth around one centre, two
    // hotels of one name in two cities, and a hotel a user made for a stay.
    void searchPoints(const Json& all) {
        const std::string centre = core::stringValue(all, "city");
        for (const auto& p : core::arrayValue(all, "points")) poiFor(p, centre, cities_[centre]);
        for (const auto& p : core::arrayValue(all, "same_named_hotels")) {
            Json hotel = p;
            hotel["category"] = 10;
            poiFor(hotel, core::stringValue(p, "city"), cities_[core::stringValue(p, "city")]);
        }
        const Json& stay = core::objectValue(all, "user_made_stay");
        if (stay.empty()) return;
        const uint64_t owner = core::idValue(stay, "owner");
        uint64_t tripId = 0;
        for (const auto& trip : store_.ownedBy("trip", owner))
            if (core::stringValue(trip.doc, "name") == core::stringValue(stay, "trip")) tripId = trip.id;
        if (tripId == 0) throw SeedError("a user-made stay of an unknown trip");
        const Json& h = core::objectValue(stay, "hotel");
        const std::string city = core::stringValue(h, "city");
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
        store_.insert("hotel", tripId, owner, store_.item("trip", tripId)->sort,
                      {{"check_in_date", core::stringValue(stay, "in")},
                       {"check_out_date", core::stringValue(stay, "out")},
                       {"fee", core::stringValue(stay, "fee")},
                       {"currency", core::stringValue(stay, "currency")},
                       {"hotel_id", hotelId}});
    }

    // A tip at a stop seeded before it, dated when the trip was last changed.
    void insertTip(uint64_t tripId, const Json& tip) {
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
    std::vector<int> spreadTrack(const Json& stops, int wanted) {
        if (wanted <= 0 || stops.size() < 2) return {};
        std::vector<double> spans;
        double previousEnd = 0, total = 0;
        for (size_t i = 0; i < stops.size(); ++i) {
            const Json& stop = stops[i];
            std::string zone = core::stringValue(cityDocs_[core::stringValue(stop, "city")], "zone");
            double at = parseLocal(core::stringValue(stop, "at"), zone);
            if (i > 0) {
                spans.push_back(std::max(0.0, at - 60 - previousEnd));
                total += spans.back();
            }
            previousEnd = at + std::max<int64_t>(0, core::intValue(stop, "photos") - 1) * 240 + 120;
        }
        if (total <= 0) throw SeedError("a track over legs without travel time");
        std::vector<int> counts;
        int given = 0;
        for (double span : spans) {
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
    void roadBetween(const Json& from, const Json& to, double leave, double arrive, double every,
                     std::vector<TrackPoint>& out, std::optional<int> points = std::nullopt) {
        std::vector<std::pair<double, double>> path{{core::doubleValue(from, "lat"), core::doubleValue(from, "lng")}};
        for (const auto& p : core::arrayValue(to, "via"))
            if (p.is_array() && p.size() == 2) path.emplace_back(p[0].get<double>(), p[1].get<double>());
        path.emplace_back(core::doubleValue(to, "lat"), core::doubleValue(to, "lng"));
        std::vector<double> along{0};
        for (size_t i = 1; i < path.size(); ++i)
            along.push_back(along.back() + kilometresBetween(path[i - 1].first, path[i - 1].second, path[i].first, path[i].second));
        double total = along.back();
        if (arrive <= leave || total <= 0) return;
        int count = points ? *points + 1 : std::clamp(static_cast<int>((arrive - leave) / every), 2, 400);
        size_t segment = 1;
        for (int i = 1; i < count; ++i) {
            double f = static_cast<double>(i) / count, at = f * total;
            while (segment + 1 < along.size() && along[segment] < at) ++segment;
            double span = along[segment] - along[segment - 1];
            double g = span > 0 ? (at - along[segment - 1]) / span : 0;
            TrackPoint tp;
            tp.time = leave + f * (arrive - leave);
            tp.latitude = path[segment - 1].first + g * (path[segment].first - path[segment - 1].first);
            tp.longitude = path[segment - 1].second + g * (path[segment].second - path[segment - 1].second);
            geo::Coordinate shown = MarsCoordinateFromWGS84({tp.latitude, tp.longitude});
            tp.shownLatitude = shown.latitude;
            tp.shownLongitude = shown.longitude;
            out.push_back(tp);
        }
    }

    void notify(uint64_t to, uint64_t from, int type, double when, Json doc) {
        if (to == from) return;
        doc["type"] = type;
        doc["from"] = from;
        doc["date_added"] = when;
        doc["read"] = dice_.next(3) == 0;
        store_.insert("notification", 0, to, when, std::move(doc));
    }

    void social(const Json& social) {
        auto users = store_.users();
        for (const auto& pair : core::arrayValue(social, "follows")) {
            store_.mark(kFollow, pair[0].get<uint64_t>(), std::to_string(pair[1].get<uint64_t>()), true);
            notify(pair[1].get<uint64_t>(), pair[0].get<uint64_t>(), 22, 1412000000 + dice_.next(86400 * 60), Json::object());
        }
        for (const auto& pair : core::arrayValue(social, "friends")) {
            store_.mark(kFriend, pair[0].get<uint64_t>(), std::to_string(pair[1].get<uint64_t>()), true);
            notify(pair[1].get<uint64_t>(), pair[0].get<uint64_t>(), 23, 1412000000 + dice_.next(86400 * 60), Json::object());
        }

        const Json& texts = core::arrayValue(social, "comments");
        int perTrip = static_cast<int>(core::intValue(social, "comments_per_trip", 4));
        int likes = static_cast<int>(core::intValue(social, "likes_per_trip", 4));
        for (size_t i = 0; i < tripIds_.size(); ++i) {
            uint64_t tripId = tripIds_[i], owner = tripOwners_[i];
            auto trip = store_.item("trip", tripId);
            if (core::intValue(trip->doc, "privacy") == 2) continue;
            double after = core::doubleValue(trip->doc, "last_modified");
            auto waypoints = store_.children("waypoint", tripId);
            for (int c = 0; c < perTrip && !texts.empty(); ++c) {
                uint64_t author = users[dice_.next(static_cast<uint32_t>(users.size()))].id;
                if (author == owner) author = users[(author) % users.size()].id;
                bool onWaypoint = c % 2 == 1 && !waypoints.empty();
                uint64_t target = onWaypoint ? waypoints[dice_.next(static_cast<uint32_t>(waypoints.size()))].id : tripId;
                double when = after + 600 + c * 1800;
                uint64_t id = store_.insert("comment", target, author, when,
                                            {{"target_type", onWaypoint ? 1 : 0},
                                             {"comment", texts[dice_.next(static_cast<uint32_t>(texts.size()))]},
                                             {"date_added", when}});
                Json note = {{"trip_id", tripId}, {"comment_id", id}};
                if (onWaypoint) note["waypoint_id"] = target;
                notify(owner, author, 2, when, note);
            }
            for (int l = 0; l < likes; ++l) {
                uint64_t fan = users[(i + static_cast<size_t>(l) + 1) % users.size()].id;
                if (fan == owner) continue;
                store_.mark(kLikeTrip, fan, std::to_string(tripId), true);
                if (!waypoints.empty()) {
                    uint64_t wp = waypoints[dice_.next(static_cast<uint32_t>(waypoints.size()))].id;
                    store_.mark(kLikeWaypoint, fan, std::to_string(wp), true);
                    notify(owner, fan, 4, after + 7200 + l * 60, {{"trip_id", tripId}, {"waypoint_id", wp}});
                }
            }
        }

        double now = nowSeconds();
        for (const auto& m : core::arrayValue(social, "messages")) {
            uint64_t from = core::idValue(m, "from"), to = core::idValue(m, "to");
            double when = now - core::doubleValue(m, "hours_ago") * 3600;
            store_.insert("message", conversationId(from, to), from, when,
                          {{"to", to}, {"content", core::stringValue(m, "content")}, {"date_added", when}, {"read", false}});
            notify(to, from, 16, when, {{"message", core::stringValue(m, "content")}});
        }
        for (const auto& tip : core::arrayValue(social, "tips")) {
            size_t index = static_cast<size_t>(core::intValue(tip, "trip"));
            if (index >= tripIds_.size()) throw SeedError("a tip of an unknown trip");
            insertTip(tripIds_[index], tip);
        }
        // Places users wish to go to: a country by its code or a city by its English name.
        for (const auto& wish : core::arrayValue(social, "wishes")) {
            std::string target;
            if (auto code = core::optionalString(wish, "country")) {
                target = "1/" + *code;
            } else if (auto city = cities_.find(core::stringValue(wish, "city")); city != cities_.end()) {
                target = "3/" + std::to_string(city->second);
            } else {
                throw SeedError("a wish of an unknown place");
            }
            store_.mark(kWish, core::idValue(wish, "user"), target, true);
        }
    }

    // The demo user's inbox: 45 unread notifications of every kind a row
    // shows (three pages), 25 notifications from mika, 25 groups of earlier
    // ones, and 60 messages with mika over two days.
    void inbox() {
        constexpr uint64_t kDemo = 1, kMika = 2;
        // What the random social content left for demo is earlier history.
        for (auto& n : store_.ownedBy("notification", kDemo)) {
            n.doc["read"] = true;
            store_.update("notification", n.id, n.doc);
        }
        std::vector<uint64_t> demoTrips;
        for (size_t i = 0; i < tripIds_.size(); ++i)
            if (tripOwners_[i] == kDemo) demoTrips.push_back(tripIds_[i]);
        std::vector<Item> demoWaypoints, photoWaypoints, textWaypoints;
        for (uint64_t trip : demoTrips)
            for (auto& wp : store_.children("waypoint", trip)) {
                (core::hasKey(wp.doc, "photo_key") ? photoWaypoints : textWaypoints).push_back(wp);
                demoWaypoints.push_back(std::move(wp));
            }
        if (demoTrips.empty() || photoWaypoints.empty()) throw SeedError("the demo user needs a trip with photos");
        // A followed user's trip with photos, for the trip-update rows.
        uint64_t otherTrip = 0;
        std::vector<uint64_t> otherPhotos;
        for (size_t i = 0; i < tripIds_.size() && otherPhotos.size() < 3; ++i) {
            if (tripOwners_[i] == kDemo) continue;
            otherPhotos.clear();
            for (const auto& wp : store_.children("waypoint", tripIds_[i]))
                if (core::hasKey(wp.doc, "photo_key") && otherPhotos.size() < 3) otherPhotos.push_back(wp.id);
            otherTrip = tripIds_[i];
        }
        const Item& photo = photoWaypoints.front();
        const Item& textual = textWaypoints.empty() ? photoWaypoints.back() : textWaypoints.front();
        const double now = nowSeconds();
        double when = now - 3600;
        uint64_t from = 3;
        auto next = [&]() {
            from = from >= 8 ? 3 : from + 1;
            when -= 1800 + dice_.next(3600);
            return from;
        };
        auto add = [&](int type, Json doc, std::optional<uint64_t> sender = std::nullopt) {
            const uint64_t who = sender ? *sender : next();
            doc["type"] = type;
            doc["from"] = who;
            doc["date_added"] = when;
            doc["read"] = false;
            store_.insert("notification", 0, kDemo, when, std::move(doc));
        };
        auto comment = [&](uint64_t target, int targetType, const std::string& text) {
            return store_.insert("comment", target, from, when,
                                 {{"target_type", targetType}, {"comment", text}, {"date_added", when}});
        };
        const uint64_t trip = demoTrips.front();
        // Comments on a photo and on a text, likes of both, a bookmark.
        next();
        add(1, {{"trip_id", trip}, {"waypoint_id", photo.id}, {"comment_id", comment(photo.id, 1, "What a light on the water!")}}, from);
        next();
        add(2, {{"trip_id", trip}, {"waypoint_id", textual.id}, {"comment_id", comment(textual.id, 1, "I walked the same street last spring.")}}, from);
        add(3, {{"trip_id", trip}});
        add(4, {{"trip_id", trip}, {"waypoint_id", photo.id}});
        add(5, {{"trip_id", trip}, {"waypoint_id", textual.id}});
        // A followed user's trip starting and growing.
        if (otherTrip) {
            add(8, {{"trip_id", otherTrip}});
            add(9, {{"trip_id", otherTrip}, {"waypoint_ids", otherPhotos}, {"updated_count", 5}});
            add(10, {{"trip_id", otherTrip}});
        }
        // Replies to demo's comments, with and without the trip.
        next();
        add(11, {{"trip_id", trip}, {"comment_id", comment(trip, 0, "Thanks, the trip was worth it.")}}, from);
        next();
        add(11, {{"waypoint_id", textual.id}, {"comment_id", comment(textual.id, 1, "Agreed, go early in the morning.")}}, from);
        // Two private messages (the messages filter holds two rows).
        add(16, {{"message", "Are you still in Hangzhou next week?"}}, kMika);
        add(16, {{"message", "Sent you the map of the old town."}}, 3);
        // Passports: demo's own area, a friend's country.
        add(17, {{"passport_code", "HK"}, {"passport_name", "Hong Kong"}});
        add(19, {{"passport_code", "JP"}, {"passport_name", "Japan"}, {"ext_user", 4}});
        // System messages with a place, a trip and only an address.
        const uint64_t city = cities_.empty() ? 0 : cities_.begin()->second;
        add(20, {{"system", {{"content", "New this week: the city guide of the old town."}, {"dest_id", city}}}});
        add(20, {{"system", {{"content", "An editor's pick for your weekend."}, {"trip_id", otherTrip ? otherTrip : trip}}}});
        add(20, {{"system", {{"content", "Read what changed in the app this month."}, {"url", "/pages/news/"}}}});
        // Follows, friendships, a friend joining.
        add(22, Json::object());
        add(23, Json::object());
        add(24, Json::object());
        add(25, {{"title", "replied on the story page"}, {"url", "/pages/story/"}, {"comment_id", comment(trip, 0, "A lovely story.")}});
        // A kind of notification this version does not know.
        add(26, Json::object());
        // The rest: likes, bookmarks and follows, to fill three pages.
        for (int n = 0; n < 100; ++n) {
            int unread = 0;
            for (const auto& item : store_.ownedBy("notification", kDemo))
                if (!core::boolValue(item.doc, "read")) ++unread;
            if (unread >= 45) break;
            const int kinds[] = {4, 3, 22, 5, 10, 23};
            const int type = kinds[n % 6];
            if (type == 4 || type == 5)
                add(type, {{"trip_id", trip}, {"waypoint_id", (type == 4 ? photoWaypoints : demoWaypoints)[static_cast<size_t>(n) % (type == 4 ? photoWaypoints.size() : demoWaypoints.size())].id}});
            else if (type == 3 || type == 10)
                add(type, {{"trip_id", type == 10 && otherTrip ? otherTrip : trip}});
            else
                add(type, Json::object());
        }
        // What mika did that concerns demo: 25 in all.
        int fromMika = 0;
        for (const auto& item : store_.ownedBy("notification", kDemo))
            if (core::idValue(item.doc, "from") == kMika) ++fromMika;
        for (double at = now - 86400 * 3; fromMika < 25; ++fromMika, at -= 3600) {
            const Item& wp = photoWaypoints[static_cast<size_t>(fromMika) % photoWaypoints.size()];
            store_.insert("notification", 0, kDemo, at,
                          {{"type", 4}, {"from", kMika}, {"trip_id", wp.parent}, {"waypoint_id", wp.id},
                           {"date_added", at}, {"read", true}});
        }
        // Earlier notifications, grouped by sender.
        const char* summaries[] = {"liked 3 of your photos", "commented on your trip", "sent you 2 messages",
                                   "is following you", "liked your trip"};
        const int groupTypes[] = {4, 2, 16, 22, 3};
        for (int g = 0; g < 25; ++g) {
            const double at = now - 86400 * (4 + g);
            Json doc = {{"from", 2 + g % 9}, {"type", groupTypes[g % 5]}, {"date_added", at}};
            // One group the service sends without a summary.
            doc["summary"] = g == 7 ? Json(nullptr) : Json(summaries[g % 5]);
            store_.insert("notification_group", 0, kDemo, at, std::move(doc));
        }
        // The conversation with mika: 60 messages over two days, in runs.
        const uint64_t conversation = conversationId(kDemo, kMika);
        const auto held = store_.children("message", conversation).size();
        const char* lines[] = {"Morning! Where are you now?", "At the station, the train is late.",
                               "Take the slow one along the coast.", "Good idea, thanks.",
                               "Send me a photo of the bay.", "Here it is, the light is amazing.",
                               "Dinner at the night market?", "Yes, at eight."};
        double at = now - 2 * 86400;
        uint64_t sender = kMika;
        for (size_t m = held; m < 60; ++m) {
            // Runs of one sender; a pause of hours now and then.
            if (dice_.next(3) == 0) sender = sender == kMika ? kDemo : kMika;
            at += dice_.next(4) == 0 ? 3600 * (1 + dice_.next(3)) : 30 + dice_.next(240);
            const uint64_t to = sender == kMika ? kDemo : kMika;
            store_.insert("message", conversation, sender, at,
                          {{"to", to}, {"content", lines[m % 8]}, {"date_added", at}, {"read", true}});
        }
    }

    // The note of a trip's n-th photo: the next one of the list, except every
    // skip_every-th photo, which has none.
    std::optional<std::string> nextPhotoNote(int n) {
        const Json& notes = core::arrayValue(photoNotes_, "notes");
        const int skip = static_cast<int>(core::intValue(photoNotes_, "skip_every", 0));
        if (notes.empty() || (skip > 0 && n % skip == skip - 1)) return std::nullopt;
        return notes[noteCursor_++ % notes.size()].get<std::string>();
    }

    // Likes and comments of other users on photo waypoints of public trips,
    // from choices of their own (the other seeded content stays as it was).
    void photoSocial() {
        Dice dice;
        dice.state = 20140603;
        auto users = store_.users();
        const Json& texts = core::arrayValue(photoNotes_, "comments");
        const int likes = static_cast<int>(core::intValue(photoNotes_, "likes_per_trip"));
        const int comments = static_cast<int>(core::intValue(photoNotes_, "comments_per_trip"));
        for (size_t i = 0; i < tripIds_.size(); ++i) {
            auto trip = store_.item("trip", tripIds_[i]);
            if (!trip || core::intValue(trip->doc, "privacy") == 2) continue;
            std::vector<Item> photos;
            for (auto& wp : store_.children("waypoint", trip->id))
                if (core::hasKey(wp.doc, "photo_key")) photos.push_back(std::move(wp));
            if (photos.empty() || users.size() < 2) continue;
            // Some photos were shared a few times already.
            for (size_t p = 0; p < photos.size(); p += 3) {
                photos[p].doc["shared"] = 1 + static_cast<int>(dice.next(4));
                store_.update("waypoint", photos[p].id, photos[p].doc);
            }
            const double after = core::doubleValue(trip->doc, "last_modified");
            for (int l = 0; l < likes; ++l) {
                const Item& photo = photos[dice.next(static_cast<uint32_t>(photos.size()))];
                uint64_t fan = users[dice.next(static_cast<uint32_t>(users.size()))].id;
                if (fan == tripOwners_[i]) continue;
                store_.mark(kLikeWaypoint, fan, std::to_string(photo.id), true);
            }
            for (int c = 0; c < comments && !texts.empty(); ++c) {
                const Item& photo = photos[dice.next(static_cast<uint32_t>(photos.size()))];
                uint64_t author = users[dice.next(static_cast<uint32_t>(users.size()))].id;
                if (author == tripOwners_[i]) continue;
                const double when = after + 86400 + c * 900;
                store_.insert("comment", photo.id, author, when,
                              {{"target_type", 1},
                               {"comment", texts[dice.next(static_cast<uint32_t>(texts.size()))]},
                               {"date_added", when}});
            }
        }
    }

    // A long thread on the first waypoint of one trip (two pages of replies),
    // with replies that name the author before them; the trip's last
    // waypoint without comments or likes, another liked by `likers` users.
    // Runs after the other social content, which it replaces there.
    void commentThread(const Json& thread, const Json& moreLines) {
        if (thread.empty()) return;
        const size_t index = static_cast<size_t>(core::intValue(thread, "trip"));
        if (index >= tripIds_.size()) throw SeedError("a comment thread on an unknown trip");
        const uint64_t tripId = tripIds_[index], owner = tripOwners_[index];
        auto waypoints = store_.children("waypoint", tripId);
        if (waypoints.size() < 3 || !core::hasKey(waypoints.front().doc, "photo_key"))
            throw SeedError("a comment thread needs a trip of three waypoints or more that starts with a photo");
        std::vector<UserRecord> others;
        for (auto& user : store_.users())
            if (user.id != owner) others.push_back(std::move(user));
        std::vector<std::string> lines;
        for (const auto& line : core::arrayValue(thread, "lines")) lines.push_back(line.get<std::string>());
        for (const auto& line : moreLines) lines.push_back(line.get<std::string>());
        if (others.empty() || lines.empty()) throw SeedError("a comment thread needs users and lines");

        auto clearComments = [&](const Item& waypoint) {
            for (const auto& c : store_.children("comment", waypoint.id)) store_.remove("comment", c.id);
        };
        const Item& first = waypoints.front();
        clearComments(first);
        const int count = static_cast<int>(core::intValue(thread, "comments"));
        const int replyEvery = static_cast<int>(core::intValue(thread, "reply_every", 4));
        const double start = core::doubleValue(store_.item("trip", tripId)->doc, "last_modified") + 3 * 86400;
        for (int i = 0; i < count; ++i) {
            const UserRecord& author = others[static_cast<size_t>(i) % others.size()];
            std::string text = lines[static_cast<size_t>(i) % lines.size()];
            const double when = start + i * 1500;
            Json doc = {{"target_type", 1}, {"date_added", when}};
            if (replyEvery > 0 && i > 0 && i % replyEvery == replyEvery - 1) {
                const UserRecord& answered = others[static_cast<size_t>(i - 1) % others.size()];
                text = "Reply " + answered.name + ": " + text;
                doc["to"] = answered.id;
            }
            doc["comment"] = text;
            store_.insert("comment", first.id, author.id, when, doc);
        }

        const Item& quiet = waypoints.back();
        clearComments(quiet);
        for (uint64_t fan : store_.usersMarking(kLikeWaypoint, std::to_string(quiet.id)))
            store_.mark(kLikeWaypoint, fan, std::to_string(quiet.id), false);

        const size_t likedIndex = static_cast<size_t>(core::intValue(thread, "liked_waypoint", 1));
        if (likedIndex + 1 >= waypoints.size())
            throw SeedError("the liked waypoint of a comment thread is past its end");
        const size_t likers = std::min(others.size(), static_cast<size_t>(core::intValue(thread, "likers")));
        const std::string liked = std::to_string(waypoints[likedIndex].id);
        for (size_t l = 0; l < likers; ++l) store_.mark(kLikeWaypoint, others[l].id, liked, true);
    }

    // Trip comment threads: one public trip without comments, one with a long
    // thread (replies naming the author before them, one comment by the
    // moderator), and for that trip's owner a notification naming a comment
    // on its first waypoint and one naming a trip comment removed since.
    // Runs after the other social content, which it replaces on those trips.
    void tripThreads(const Json& threads, const Json& lines) {
        if (threads.empty()) return;
        auto tripAt = [&](const char* key) {
            const size_t index = static_cast<size_t>(core::intValue(threads, key, -1));
            if (index >= tripIds_.size()) throw SeedError(std::string("trip_threads: an unknown trip for ") + key);
            auto trip = store_.item("trip", tripIds_[index]);
            if (core::intValue(trip->doc, "privacy") != 0) throw SeedError("trip_threads: the trips must be public");
            for (const auto& c : store_.children("comment", trip->id)) store_.remove("comment", c.id);
            return std::make_pair(trip->id, tripOwners_[index]);
        };
        tripAt("quiet_trip");
        const auto [tripId, owner] = tripAt("long_trip");
        std::vector<UserRecord> others;
        std::optional<UserRecord> moderator;
        for (auto& user : store_.users()) {
            if (core::boolValue(user.doc, "cdc2")) moderator = user;
            else if (user.id != owner) others.push_back(std::move(user));
        }
        if (others.empty() || lines.empty() || !moderator) throw SeedError("trip_threads: needs users, lines and a moderator");
        const int count = static_cast<int>(core::intValue(threads, "comments"));
        const int replyEvery = static_cast<int>(core::intValue(threads, "reply_every", 3));
        const int moderatorAt = static_cast<int>(core::intValue(threads, "moderator_at", count / 2));
        const double start = core::doubleValue(store_.item("trip", tripId)->doc, "last_modified") + 2 * 86400;
        const UserRecord* previous = nullptr;
        for (int i = 0; i < count; ++i) {
            const UserRecord& author = i == moderatorAt ? *moderator : others[static_cast<size_t>(i) % others.size()];
            std::string text = lines[static_cast<size_t>(i) % lines.size()].get<std::string>();
            const double when = start + i * 2400;
            Json doc = {{"target_type", 0}, {"date_added", when}};
            if (previous && replyEvery > 0 && i % replyEvery == replyEvery - 1) {
                text = "Reply " + previous->name + ": " + text;
                doc["to"] = previous->id;
            }
            doc["comment"] = text;
            store_.insert("comment", tripId, author.id, when, doc);
            previous = &author;
        }
        // The notifications, the latest of the owner's, unread (no dice: the
        // content seeded after this takes the same choices as before).
        auto tell = [&](uint64_t from, double when, Json doc) {
            doc["type"] = 2;
            doc["from"] = from;
            doc["date_added"] = when;
            doc["read"] = false;
            store_.insert("notification", 0, owner, when, std::move(doc));
        };
        const double late = start + count * 2400;
        auto waypoints = store_.children("waypoint", tripId);
        if (waypoints.empty()) throw SeedError("trip_threads: the long trip has no waypoint");
        const UserRecord& author = others.front();
        uint64_t onWaypoint = store_.insert("comment", waypoints.front().id, author.id, late,
                                            {{"target_type", 1}, {"comment", lines[0]}, {"date_added", late}});
        tell(author.id, late, {{"trip_id", tripId}, {"waypoint_id", waypoints.front().id}, {"comment_id", onWaypoint}});
        uint64_t gone = store_.insert("comment", tripId, author.id, late + 60,
                                      {{"target_type", 0}, {"comment", lines[1 % lines.size()]}, {"date_added", late + 60}});
        store_.remove("comment", gone);
        tell(author.id, late + 60, {{"trip_id", tripId}, {"comment_id", gone}});
    }

    void misc(const Json& misc) {
        store_.setMeta("version", core::objectValue(misc, "version").dump());
        Json splash = core::objectValue(misc, "splash");
        if (splash.contains("photo")) {
            splash["photo_key"] = photoKey(core::intValue(splash, "photo"));
            splash.erase("photo");
        }
        store_.setMeta("splash", splash.dump());
        // Which user a social sign-on with a token never linked before signs in.
        store_.setMeta("sso", core::objectValue(misc, "sso").dump());
        // The orders the order centre lists and WeChat Pay pays.
        store_.setMeta("orders", core::arrayValue(misc, "orders").dump());
        store_.setMeta("destination_last_modified", core::format("%.0f", core::doubleValue(misc, "destination_last_modified")));
        store_.setMeta("tp_last_modified", core::format("%.0f", core::doubleValue(misc, "tp_last_modified")));
    }

    // The featured page's own content; its pictures become photo keys.
    void featured(Json featured) {
        for (const char* list : {"banners", "products", "topics", "clubs"})
            for (auto& entry : featured[list]) {
                entry["photo_key"] = photoKey(core::intValue(entry, "photo"));
                entry.erase("photo");
            }
        store_.setMeta("featured", featured.dump());
    }

    // The people lists' content (people.json): travellers who follow or are
    // followed by a user, one of them with many short trips, and more liked
    // photos and reviews of that user, so each list has two pages. It makes
    // no random choices: the content seeded before stays as it was.
    void people(const Json& seed) {
        const Json& names = core::arrayValue(seed, "travellers");
        const Json& bios = core::arrayValue(seed, "bios");
        const uint64_t firstId = core::idValue(seed, "first_id");
        if (firstId == 0 || names.empty()) throw SeedError("people.json needs travellers and a first id");
        for (size_t i = 0; i < names.size(); ++i) {
            UserRecord r;
            r.id = firstId + i;
            r.name = names[i].get<std::string>();
            r.email = r.name + "@roamlight.test";
            // No password: these accounts cannot sign in.
            r.doc = {{"bio", bios.empty() ? std::string() : bios[i % bios.size()].get<std::string>()},
                     {"level", 1 + static_cast<int>(i % 4)},
                     {"points", 40 + static_cast<int>(i) * 15},
                     {"avatar_key", shared(core::format("avatar-%02d.png", static_cast<int>(i % photoCount_)))},
                     {"cover_key", photoKey(static_cast<int64_t>(i))}};
            if (store_.user(r.id)) throw SeedError("a traveller's id is taken: " + std::to_string(r.id));
            store_.putUser(r);
        }
        const Json& followed = core::objectValue(seed, "followed_by");
        const Json& following = core::objectValue(seed, "following");
        const uint64_t fan = core::idValue(followed, "user"), idol = core::idValue(following, "user");
        const size_t followedCount = static_cast<size_t>(core::intValue(followed, "count"));
        const size_t followingCount = static_cast<size_t>(core::intValue(following, "count"));
        if (followedCount + followingCount > names.size()) throw SeedError("people.json has too few travellers");
        for (size_t i = 0; i < followedCount; ++i) store_.mark(kFollow, fan, std::to_string(firstId + i), true);
        for (size_t i = 0; i < followingCount; ++i)
            store_.mark(kFollow, firstId + followedCount + i, std::to_string(idol), true);
        shortTrips(core::objectValue(seed, "short_trips"));
        likedPhotos(core::objectValue(seed, "liked_photos"));
        reviews(core::objectValue(seed, "reviews"));
    }

    // Trips of one stop with one photo each, a week or so apart; they stay
    // out of the hot trips, which page through the other seeded trips.
    void shortTrips(const Json& seed) {
        const uint64_t owner = core::idValue(seed, "owner");
        const Json& names = core::arrayValue(seed, "names");
        const std::string cityName = core::stringValue(seed, "city");
        if (!cityDocs_.count(cityName) || names.empty()) throw SeedError("short trips need a known city and names");
        const Json& city = cityDocs_[cityName];
        const std::string zone = core::stringValue(city, "zone");
        const double first = parseLocal(core::stringValue(seed, "first_day"), zone);
        const double every = core::doubleValue(seed, "days_between", 7) * 86400;
        const double lat = core::doubleValue(seed, "lat"), lng = core::doubleValue(seed, "lng");
        for (int64_t n = 0; n < core::intValue(seed, "count"); ++n) {
            const double start = first + static_cast<double>(n) * every;
            const std::string name =
                names[static_cast<size_t>(n) % names.size()].get<std::string>() + " " + std::to_string(n + 1);
            Json doc = {{"name", name},
                        {"summary", "A short trip in " + cityName + "."},
                        {"privacy", 0},
                        {"time", start},
                        {"first_timezone", zone},
                        {"view_count", 10 + n},
                        {"unlisted", true}};
            const uint64_t tripId = store_.insert("trip", 0, owner, start, doc);
            Json wp = waypointDoc(start + 3600, zone, lat, lng, city, cities_[cityName], 0);
            attachSharedPhoto(wp);
            wp["cover"] = true;
            store_.insert("waypoint", tripId, owner, start + 3600, wp);
            auto stored = store_.item("trip", tripId);
            stored->doc["last_modified"] = start + 7200;
            stored->doc["trivial_last_modified"] = start + 7200;
            stored->doc["date_complete"] = start + 10800;
            store_.update("trip", tripId, stored->doc);
            refreshTripContent(s_, tripId);
        }
    }

    // Likes of photos of other users' public trips until the user likes at
    // least `total` waypoints, one of them a text (liked after `text_after`
    // new photos when the likes seeded before hold none).
    void likedPhotos(const Json& seed) {
        const uint64_t user = core::idValue(seed, "user");
        const size_t total = static_cast<size_t>(core::intValue(seed, "total"));
        const size_t textAfter = static_cast<size_t>(core::intValue(seed, "text_after"));
        size_t liked = 0;
        bool textLiked = false;
        for (const auto& mark : store_.marksBy(kLikeWaypoint, user)) {
            ++liked;
            const Json target = mark.target;
            if (auto wp = store_.item("waypoint", core::toId(&target)); wp && !core::hasKey(wp->doc, "photo_key"))
                textLiked = true;
        }
        std::vector<uint64_t> photos, texts;
        for (size_t i = 0; i < tripIds_.size(); ++i) {
            if (tripOwners_[i] == user) continue;
            auto trip = store_.item("trip", tripIds_[i]);
            if (!trip || core::intValue(trip->doc, "privacy") != 0) continue;
            for (const auto& wp : store_.children("waypoint", tripIds_[i])) {
                if (store_.isMarked(kLikeWaypoint, user, std::to_string(wp.id))) continue;
                (core::hasKey(wp.doc, "photo_key") ? photos : texts).push_back(wp.id);
            }
        }
        size_t photo = 0;
        for (size_t made = 0; liked < total || !textLiked; ++made, ++liked) {
            const bool text = !textLiked && (made == textAfter || liked + 1 >= total);
            if (text ? texts.empty() : photo >= photos.size()) throw SeedError("too few waypoints to like");
            store_.mark(kLikeWaypoint, user, std::to_string(text ? texts.front() : photos[photo++]), true);
            textLiked = textLiked || text;
        }
    }

    // Reviews of the places of the user's trips up to `total`, newest
    // first; one of them names no place, one was written on 30 December.
    void reviews(const Json& seed) {
        const uint64_t user = core::idValue(seed, "user");
        const Json& texts = core::arrayValue(seed, "texts");
        const int64_t total = core::intValue(seed, "total");
        std::vector<uint64_t> places;
        for (size_t i = 0; i < tripIds_.size(); ++i) {
            if (tripOwners_[i] != user) continue;
            for (const auto& wp : store_.children("waypoint", tripIds_[i]))
                if (uint64_t poi = core::idValue(wp.doc, "poi_id");
                    poi != 0 && std::find(places.begin(), places.end(), poi) == places.end())
                    places.push_back(poi);
        }
        if (places.empty() || texts.empty()) throw SeedError("reviews need places and texts");
        const int64_t withoutPlace = core::intValue(seed, "without_place_at", -1);
        const int64_t december = core::intValue(seed, "december_30_at", -1);
        const double newest = parseLocal("2014-05-20 18:00", "UTC");
        for (int64_t n = static_cast<int64_t>(store_.ownedBy("tip", user).size()), k = 0; n < total; ++n, ++k) {
            double when = newest - static_cast<double>(k) * 3 * 86400;
            if (k == december) when = parseLocal("2013-12-30 20:15", "UTC");
            Json doc = {{"content", texts[static_cast<size_t>(k) % texts.size()]},
                        {"rating", 3 + static_cast<double>(k % 5) * 0.5},
                        {"datetime", when}};
            if (k != withoutPlace) doc["poi_id"] = places[static_cast<size_t>(k) % places.size()];
            store_.insert("tip", 0, user, when, doc);
        }
    }

    Service& s_;
    Store& store_;
    std::filesystem::path seedDir_, photoDir_;
    int photoCount_ = 0;
    std::vector<Base> basePhotos_;
    size_t photoCursor_ = 0;
    Dice dice_;
    std::map<std::string, uint64_t> cities_;
    std::map<std::string, Json> cityDocs_;
    std::map<std::string, uint64_t> pois_;
    std::map<std::string, uint64_t> stopPois_;
    std::vector<uint64_t> tripIds_, tripOwners_;
    Json photoNotes_;
    size_t noteCursor_ = 0;
};

}  // namespace

core::Status seed(Service& service, const std::filesystem::path& seedDir, const std::filesystem::path& photoDir) {
    try {
        service.store.transaction([&] {
            Seeder(service, seedDir, photoDir).run();
            seedPlacePages(service, seedDir);
            seedPOIPages(service, seedDir);
            if (core::fs::exists(seedDir / "pois.json")) seedPlacePicker(service);
        });
    } catch (const std::exception& e) {
        return core::Error("standin.seed", 1, e.what());
    }
    return {};
}

}  // namespace standin
