/*
 * Adds one account with a great deal of content to a store that already holds the default seed:
 * followers, many small trips, one long trip, comments and notifications, in the amounts
 * heavy.json asks for. seedHeavyAccount() reads the config before it opens the transaction;
 * HeavySeeder then loads the cities and pictures and hands the ids of the user, followers and
 * trips from step to step. Lists are walked with remainders, so a few cities, pictures and notes
 * fill any amount. Each trip gets its track and waypoints first and is then closed, which makes
 * its summary.
 */
#include "tools/roamlight-api/SeedHeavy.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/map/MarsCoordinate.h"
#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/graphics/Exif.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Thrown by the steps to leave the transaction; seedHeavyAccount() catches it as a std::exception
// and puts the account's name for it in front of the message.
struct HeavyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A seeded city with the values waypoints copy from it. The position is in plain WGS84 degrees;
// waypoint() and trackPoint() work out the shown one.
struct City {
    uint64_t id = 0;
    Json doc;
    double lat = 0, lng = 0;
    std::string zone;
};

// A stored picture that many waypoints point to by key. The size stays 0 by 0 when its EXIF cannot
// be read.
struct Picture {
    std::string key;
    int width = 0, height = 0;
};

// In seconds, like the times and spans in this code.
constexpr double kDay = 86400;
// The big trip ended a month before the newest small one began.
constexpr double kNewestTripStart = 1.70e9;

const char* const kSeasons[] = {"spring", "summer", "autumn", "winter"};
const char* const kNotes[] = {"Morning light over the rooftops.", "Lunch by the water.", "Lost, happily.",
                              "The long way round.", "One more coffee before the train."};

class HeavySeeder {
public:
    HeavySeeder(Service& service, Json config, std::filesystem::path photoDir)
        : s_(service), store_(service.store), config_(std::move(config)), photoDir_(std::move(photoDir)) {}

    // The cities and pictures must be loaded first, since the steps after them index both lists
    // without a check. The config must ask for at least one small trip, because front() needs one.
    void run() {
        readCities();
        readPictures();
        const uint64_t me = addUser();
        const auto people = addPeople(me);
        const auto small = smallTrips(me);
        bigTrip(me);
        comments(small.front(), people);
        inbox(me, small, people);
    }

private:
    int count(const char* key) const { return static_cast<int>(core::intValue(config_, key)); }

    void readCities() {
        for (auto& place : store_.withField("place", "type", 3)) {
            City city{place.id, place.doc, core::doubleValue(place.doc, "lat"), core::doubleValue(place.doc, "lng"),
                      core::stringValue(place.doc, "zone")};
            // Trips and waypoints store their city's time zone, so a city without one is left out.
            if (!city.zone.empty()) cities_.push_back(std::move(city));
        }
        // The big trip runs along legs between cities, and a leg needs two of them.
        if (cities_.size() < 2) throw HeavyError("the heavy account needs the default seed's cities");
    }

    // The seed pictures, served under their own names.
    void readPictures() {
        // Counts up from photo-00.jpg and stops at the first missing number, so a gap in the files
        // hides those behind it.
        for (int i = 0;; ++i) {
            const std::string key = core::format("photo-%02d.jpg", i);
            auto bytes = core::readData(photoDir_ / key);
            if (!bytes) break;
            // The default seed may have stored the picture already; it is then not written again
            // but still joins the list.
            if (!store_.upload(key) &&
                s_.storeUpload(key, bytesText(*bytes), "image/jpeg", 0, KeyUse::OwnOrNew) != Service::Stored::Yes)
                throw HeavyError("cannot write " + key);
            auto exif = gfx::Exif::read(*bytes);
            pictures_.push_back({key, exif.ok() ? exif->pixelWidth : 0, exif.ok() ? exif->pixelHeight : 0});
        }
        if (pictures_.empty()) throw HeavyError("no seed pictures in " + photoDir_.string() + " (build the project first)");
    }

    // Wraps around: with 30 pictures, n = 31 gives the second one. readPictures() has made sure
    // that the list is not empty.
    const Picture& picture(size_t n) const { return pictures_[n % pictures_.size()]; }

    // No id is set here, unlike in the default seed: the store gives one and returns it, or
    // returns nothing when it refuses the user.
    uint64_t addUser() {
        const Json& u = core::objectValue(config_, "user");
        UserRecord r;
        r.name = core::stringValue(u, "name");
        r.email = core::stringValue(u, "email");
        r.salt = newSalt();
        r.hash = passwordHash(core::stringValue(u, "password"), r.salt);
        r.doc = {{"bio", core::stringValue(u, "bio")},
                 {"level", core::intValue(u, "level", 1)},
                 {"points", core::intValue(u, "points")},
                 {"avatar_key", avatar(static_cast<size_t>(core::intValue(u, "avatar")))},
                 {"cover_key", picture(static_cast<size_t>(core::intValue(u, "cover"))).key}};
        auto id = store_.addUser(r);
        if (!id) throw HeavyError("the heavy account's name is taken: " + r.name);
        return *id;
    }

    // Tries all sixteen names once, starting at n and wrapping: n = 14 tries 14, 15, 0, 1 and so
    // on. A picture already stored is used as it is, and one that cannot be read or written gives
    // way to the next.
    std::string avatar(size_t n) {
        for (size_t i = 0; i < 16; ++i) {
            const std::string key = core::format("avatar-%02d.png", static_cast<int>((n + i) % 16));
            if (store_.upload(key)) return key;
            if (auto bytes = core::readData(photoDir_ / key);
                bytes && s_.storeUpload(key, bytesText(*bytes), "image/png", 0, KeyUse::OwnOrNew) == Service::Stored::Yes)
                return key;
        }
        throw HeavyError("no avatar picture in " + photoDir_.string());
    }

    // Followers who are followed back; one password for all of them (hashed once).
    std::vector<uint64_t> addPeople(uint64_t me) {
        const std::string salt = newSalt();
        const std::string hash = passwordHash(core::stringValue(config_, "people_password"), salt);
        std::vector<uint64_t> ids;
        const int n = count("people");
        for (int i = 0; i < n; ++i) {
            UserRecord r;
            r.name = core::format("wanderer%04d", i + 1);
            r.email = r.name + "@roamlight.test";
            r.salt = salt;
            r.hash = hash;
            // The remainders spread levels over 1 to 5 and points over 0 to 960: i = 98 gives
            // level 4 and 10 points.
            r.doc = {{"bio", ""}, {"level", 1 + i % 5}, {"points", 10 * (i % 97)}, {"avatar_key", avatar(static_cast<size_t>(i))},
                     {"cover_key", picture(static_cast<size_t>(i)).key}};
            auto id = store_.addUser(r);
            if (!id) throw HeavyError("a heavy follower's name is taken: " + r.name);
            // A follow is kept as a mark of the follower on the followed user's id, so following
            // back takes a second mark.
            store_.mark(kFollow, *id, std::to_string(me), true);
            store_.mark(kFollow, me, std::to_string(*id), true);
            ids.push_back(*id);
        }
        return ids;
    }

    // The part photo and text waypoints have in common; the caller adds the picture or the text.
    // "latitude" and "longitude" hold the converted position for the map, "lat" and "lng" the
    // plain one, so the two pairs must not be swapped.
    Json waypoint(double time, const City& city, double lat, double lng) const {
        const geo::Coordinate shown = MarsCoordinateFromWGS84({lat, lng});
        return {{"time", time},
                {"last_modified", time},
                {"timezone", city.zone},
                {"latitude", shown.latitude},
                {"longitude", shown.longitude},
                {"lat", lat},
                {"lng", lng},
                {"country", core::stringValue(city.doc, "country")},
                {"province", core::stringValue(city.doc, "region")},
                {"city", core::stringValue(city.doc, "name_en")},
                {"city_id", city.id},
                {"privacy", 0}};
    }

    // The waypoint refers to the shared stored picture; no copy of it is made, however many
    // waypoints use it.
    void withPicture(Json& doc, size_t n) const {
        const Picture& p = picture(n);
        doc["photo_key"] = p.key;
        doc["photo_w"] = p.width;
        doc["photo_h"] = p.height;
    }

    // Here latitude and longitude are the plain position and the converted one is in the shown
    // fields, the other way round from the names in waypoint().
    TrackPoint trackPoint(double time, double lat, double lng) const {
        TrackPoint tp;
        tp.time = time;
        tp.latitude = lat;
        tp.longitude = lng;
        const geo::Coordinate shown = MarsCoordinateFromWGS84({lat, lng});
        tp.shownLatitude = shown.latitude;
        tp.shownLongitude = shown.longitude;
        return tp;
    }

    // Finishes a trip: its stamps and its kept summary.
    void close(uint64_t tripId, double last) {
        // Call this after the trip's last waypoint is in, since the summary is made from what the
        // trip holds. The document is read back from the store and changed, so the fields given at
        // the insert stay. The stamps lie one hour after the last moment.
        auto stored = store_.item("trip", tripId);
        stored->doc["last_modified"] = last + 3600;
        stored->doc["trivial_last_modified"] = last + 3600;
        stored->doc["date_complete"] = last + 3600;
        store_.update("trip", tripId, stored->doc);
        refreshTripContent(s_, tripId);
    }

    // A few days in one city each, newest first in the store's order.
    std::vector<uint64_t> smallTrips(uint64_t me) {
        const int trips = count("trips"), photos = count("photos_per_trip"), track = count("track_per_trip");
        std::vector<uint64_t> ids;
        // Runs on from trip to trip instead of starting again, so with 8 photos a trip the second
        // trip begins at picture 8 and not with the first trip's cover.
        size_t pictureCursor = 0;
        for (int t = 0; t < trips; ++t) {
            const City& city = cities_[static_cast<size_t>(t) % cities_.size()];
            // Twelve days apart, the newest first.
            const double start = kNewestTripStart - t * 12 * kDay;
            // Season and year follow from the trip's number alone: the season changes every 3
            // trips and the year every 30, so t = 31 gives "autumn, 2022".
            const std::string name = core::format("%@ in %@, %d", core::stringValue(city.doc, "name_en"),
                                                  kSeasons[(t / 3) % 4], 2023 - t / 30);
            const uint64_t tripId = store_.insert("trip", 0, me, start,
                                                  {{"name", name},
                                                   {"summary", ""},
                                                   {"privacy", 0},
                                                   {"time", start},
                                                   {"first_timezone", city.zone},
                                                   {"view_count", 20 + (t * 37) % 900}});
            ids.push_back(tripId);
            double last = start;
            std::vector<TrackPoint> points;
            // One point every ten minutes, each a little further north and east: point 6 is an
            // hour after the start.
            for (int k = 0; k < track; ++k)
                points.push_back(trackPoint(start + k * 600, city.lat + k * 0.0004, city.lng + k * 0.0006));
            store_.addTrackPoints(tripId, points);
            // The first photo comes an hour after the start and the others 90 minutes apart, so
            // the third is four hours in. With up to 190 photos a trip still ends before the next
            // newer one starts, twelve days later.
            for (int k = 0; k < photos; ++k) {
                last = start + 3600 + k * 5400;
                Json doc = waypoint(last, city, city.lat + k * 0.001, city.lng + k * 0.0015);
                withPicture(doc, pictureCursor++);
                if (k == 0) doc["cover"] = true;
                store_.insert("waypoint", tripId, me, last, std::move(doc));
            }
            // The closing note comes half an hour after the last photo, or after the start when
            // there are no photos, and its time is the trip's end for close().
            last += 1800;
            Json note = waypoint(last, city, city.lat, city.lng);
            note["text"] = kNotes[static_cast<size_t>(t) % std::size(kNotes)];
            store_.insert("waypoint", tripId, me, last, std::move(note));
            close(tripId, last);
        }
        return ids;
    }

    // Through every city in turn: the track spread evenly in time along the
    // straight legs between them, the moments among it, every other one a photo.
    void bigTrip(uint64_t me) {
        const Json& big = core::objectValue(config_, "big_trip");
        const int moments = static_cast<int>(core::intValue(big, "moments"));
        const int photos = static_cast<int>(core::intValue(big, "photos"));
        const int trackPoints = static_cast<int>(core::intValue(big, "track_points"));
        const double span = core::doubleValue(big, "days") * kDay;
        // Counts back from the newest small trip past all the small ones, then by the trip's own
        // length and 30 days more. With 10 small trips the oldest starts 108 days before the
        // newest, and the big one ends 150 days before it, so they do not overlap.
        const double start = kNewestTripStart - count("trips") * 12 * kDay - span - 30 * kDay;
        const size_t legs = cities_.size() - 1;
        // Where the route is at fraction f of the trip, and the city of that leg.
        auto at = [&](double f, double& lat, double& lng) -> const City& {
            // With 5 cities there are 4 legs: f = 0.4 gives 1.6, which is leg 1 and 60 % of the
            // way along it, and so the city at its far end. At f = 1 the product is 4, and the
            // limit below keeps the leg at 3, so the route ends in the last city and does not read
            // past the list.
            const double along = std::clamp(f, 0.0, 1.0) * static_cast<double>(legs);
            const size_t leg = std::min(legs - 1, static_cast<size_t>(along));
            const double g = along - static_cast<double>(leg);
            const City &a = cities_[leg], &b = cities_[leg + 1];
            lat = a.lat + g * (b.lat - a.lat);
            lng = a.lng + g * (b.lng - a.lng);
            return g < 0.5 ? a : b;
        };
        const uint64_t tripId = store_.insert("trip", 0, me, start,
                                              {{"name", core::stringValue(big, "name")},
                                               {"summary", ""},
                                               {"privacy", 0},
                                               {"time", start},
                                               {"first_timezone", cities_.front().zone},
                                               {"view_count", 5400}});
        std::vector<TrackPoint> track;
        track.reserve(static_cast<size_t>(trackPoints));
        for (int i = 0; i < trackPoints; ++i) {
            // Each point sits in the middle of its share of the trip: 4 points fall at 0.125,
            // 0.375, 0.625 and 0.875.
            const double f = (i + 0.5) / trackPoints;
            double lat = 0, lng = 0;
            at(f, lat, lng);
            track.push_back(trackPoint(start + f * span, lat, lng));
        }
        store_.addTrackPoints(tripId, track);
        // Photos on even moments while there are photos to give, texts on the rest.
        const int photoEvery = photos > 0 ? std::max(1, moments / photos) : 0;
        int given = 0;
        double last = start;
        for (int i = 0; i < moments; ++i) {
            // A quarter into each moment's share, so times rise strictly and the last moment still
            // lies within the trip's span.
            const double f = (i + 0.25) / moments;
            double lat = 0, lng = 0;
            const City& city = at(f, lat, lng);
            last = start + f * span;
            Json doc = waypoint(last, city, lat, lng);
            // With 1000 moments and 400 photos, photoEvery is 2: moments 0 to 798 take turns, and
            // from 799 on all are texts. With 600 photos it is 1, and the first 600 moments are
            // photos. The first test also keeps a zero photoEvery out of the remainder.
            if (photoEvery && i % photoEvery == 0 && given < photos) {
                withPicture(doc, static_cast<size_t>(given));
                if (given == 0) doc["cover"] = true;
                ++given;
            } else {
                // Days count from 1: a moment 200000 seconds after the start is 2.3 days in and
                // reads "Day 3".
                doc["text"] = core::format("Day %d: %@", static_cast<int>((last - start) / kDay) + 1,
                                           kNotes[static_cast<size_t>(i) % std::size(kNotes)]);
            }
            store_.insert("waypoint", tripId, me, last, std::move(doc));
        }
        close(tripId, last);
    }

    void comments(uint64_t tripId, const std::vector<uint64_t>& people) {
        const int n = count("commented_trip_comments");
        // Reads the stamp that close() set, so the trip must be closed already; the comments then
        // follow it by a minute and more, 90 seconds apart.
        const double after = core::doubleValue(store_.item("trip", tripId)->doc, "last_modified");
        // The check for no followers keeps the remainder below from dividing by zero.
        for (int c = 0; c < n && !people.empty(); ++c) {
            const double when = after + 60 + c * 90;
            store_.insert("comment", tripId, people[static_cast<size_t>(c) % people.size()], when,
                          {{"target_type", 0},
                           {"comment", kNotes[static_cast<size_t>(c) % std::size(kNotes)]},
                           {"date_added", when}});
        }
    }

    // Comments, likes and follows, the newest first, the latest hundred unread.
    void inbox(uint64_t me, const std::vector<uint64_t>& trips, const std::vector<uint64_t>& people) {
        const int n = count("notifications");
        // Counted from the moment of seeding, unlike the trips' fixed times: the newest is ten
        // minutes old and each next one half an hour older, so the hundred unread ones reach back
        // about two days.
        const double newest = nowSeconds() - 600;
        for (int i = 0; i < n && !people.empty(); ++i) {
            const uint64_t from = people[static_cast<size_t>(i) % people.size()];
            const uint64_t trip = trips[static_cast<size_t>(i) % trips.size()];
            const double when = newest - i * 1800;
            Json doc = {{"from", from}, {"date_added", when}, {"read", i >= 100}};
            // The kinds take turns, and each has its counterpart in the store, so that what a
            // notification tells of can be found there.
            switch (i % 3) {
                case 0: {
                    // The comment is stored before the notification, which needs its id.
                    const uint64_t comment = store_.insert("comment", trip, from, when,
                                                           {{"target_type", 0},
                                                            {"comment", kNotes[static_cast<size_t>(i) % std::size(kNotes)]},
                                                            {"date_added", when}});
                    doc["type"] = 2;
                    doc["trip_id"] = trip;
                    doc["comment_id"] = comment;
                    break;
                }
                case 1: {
                    // Only the trip's first waypoint is fetched and liked. A trip without any
                    // still gets the notification, but with no "waypoint_id" and no like.
                    auto waypoints = store_.children("waypoint", trip, Order::Ascending, 1);
                    doc["type"] = 4;
                    doc["trip_id"] = trip;
                    if (!waypoints.empty()) {
                        doc["waypoint_id"] = waypoints.front().id;
                        store_.mark(kLikeWaypoint, from, std::to_string(waypoints.front().id), true);
                    }
                    break;
                }
                default:
                    // No mark is made here, since addPeople() has already stored this sender's
                    // follow.
                    doc["type"] = 22;
                    break;
            }
            store_.insert("notification", 0, me, when, std::move(doc));
        }
    }

    Service& s_;
    Store& store_;
    Json config_;
    std::filesystem::path photoDir_;
    // In the order the store returned them, which is also the big trip's route. Not changed after
    // readCities(), so references to its cities stay good.
    std::vector<City> cities_;
    std::vector<Picture> pictures_;
};

}  // namespace

// Trouble with the config file is returned before the transaction opens, so nothing has been
// touched; trouble in the steps arrives as an exception and leaves through the transaction first.
core::Status seedHeavyAccount(Service& service, const std::filesystem::path& seedDir,
                              const std::filesystem::path& photoDir) {
    try {
        auto text = core::readText(seedDir / "heavy.json");
        if (!text) return core::Error("standin.seed", 1, "cannot read " + (seedDir / "heavy.json").string());
        auto config = core::parseJson(*text);
        if (!config.ok()) return core::Error("standin.seed", 1, "heavy.json: " + config.error().message);
        service.store.transaction([&] {
            HeavySeeder(service, *config, photoDir).run();
            // Set after the steps and in the same transaction, so the mark is stored only together
            // with the finished account.
            service.store.setMeta(kHeavySeededMeta, "1");
        });
    } catch (const std::exception& e) {
        return core::Error("standin.seed", 1, std::string("the heavy account: ") + e.what());
    }
    return {};
}

}  // namespace standin
