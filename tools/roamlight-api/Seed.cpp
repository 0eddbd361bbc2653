/*
 * Fills the store from the JSON files of the seed folder and the pictures of the photo folder,
 * inside one store transaction. seed() builds a Seeder whose run() takes the steps in a fixed
 * order: the pictures first, because photoKey() divides by their count, then users, places, trips
 * and the content that refers to them. The steps share the store, the picture count and the cities
 * looked up by English name. Helpers report trouble by throwing, and seed() turns the exception
 * into an error status. Place pages, the private items and a last pass over the trips' summaries
 * follow run(), because they work on what it stored.
 */
#include "tools/roamlight-api/Seed.h"
#include "tools/roamlight-api/SeedPlacePicker.h"
#include "tools/roamlight-api/SeedPOIPages.h"
#include "tools/roamlight-api/SeedPlacePages.h"
#include "tools/roamlight-api/SeedPadTrips.h"
#include "tools/roamlight-api/SeedPlaceTips.h"

#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/core/Files.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/TimeZone.h"
#include "platform/graphics/Exif.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/RouteMaps.h"
#include "tools/roamlight-api/SeedInternal.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace seeding {

// A file that cannot be read and one that does not parse both throw with the path in the message,
// so seeding stops instead of going on with part of its content.
Json readJson(const std::filesystem::path& file) {
    auto text = core::readText(file);
    if (!text) throw SeedError("cannot read " + file.string());
    auto parsed = core::parseJson(*text);
    if (!parsed.ok()) throw SeedError(file.string() + ": " + parsed.error().message);
    return *parsed;
}

// "yyyy-MM-dd HH:mm" in a zone -> seconds since 1970.
double parseLocal(const std::string& text, const std::string& zone) {
    // All five numbers must be found or the text is refused; anything after the minutes is not
    // looked at.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &y, &mo, &d, &h, &mi) != 5) throw SeedError("bad local time " + text);
    using namespace std::chrono;
    auto days = sys_days(year(y) / month(static_cast<unsigned>(mo)) / day(static_cast<unsigned>(d)));
    // The wall clock's reading counted as if it were UTC; the zone's offset still has to come off.
    double civil = static_cast<double>(duration_cast<seconds>(days.time_since_epoch()).count()) + h * 3600 + mi * 60;
    auto tz = core::TimeZone::timeZoneWithName(zone);
    if (!tz) throw SeedError("unknown zone " + zone);
    // The offset is looked up twice because the first lookup asks at a moment that is itself wrong
    // by the offset. Say clocks go from +1 h to +2 h at 01:00 UTC and the local time is 01:30 that
    // night: the first lookup, at 01:30 UTC, gives +2 h and a guess of 23:30 the day before; the
    // second, at that guess, gives +1 h, and the result is 00:30 UTC, which is right.
    double guess = civil - tz->secondsFromGMT(core::Date(civil));
    return civil - tz->secondsFromGMT(core::Date(guess));
}

SeedContent::SeedContent(Service& service, std::filesystem::path seedDir, std::filesystem::path photoDir)
    : s_(service), store_(service.store), seedDir_(std::move(seedDir)), photoDir_(std::move(photoDir)) {}

// A file of the prepared folder, served under the same name.
std::string SeedContent::shared(const std::string& name) {
    // The bytes are read and stored only the first time a name is asked for, so many users, places
    // and pages can share one picture. A missing file ends the seeding.
    if (!store_.upload(name)) {
        auto bytes = core::readData(photoDir_ / name);
        if (!bytes) throw SeedError("missing " + (photoDir_ / name).string());
        if (s_.storeUpload(name, bytesText(*bytes), contentTypeOf(name), 0,
                           KeyUse::OwnOrNew) != Service::Stored::Yes)
            throw SeedError("cannot write " + name);
    }
    return name;
}

// The ending is compared with its case, and a name that ends in neither .png nor .gif counts as
// JPEG.
std::string SeedContent::contentTypeOf(const std::string& name) {
    if (name.ends_with(".png")) return "image/png";
    if (name.ends_with(".gif")) return "image/gif";
    return "image/jpeg";
}

// The index wraps around the set, so seed files may use numbers beyond it: with 30 photos, index
// 32 gives photo-02.jpg. It must not be negative, since the remainder keeps the sign, and
// photoCount_ must already be set and above zero.
std::string SeedContent::photoKey(int64_t index) { return shared(core::format("photo-%02d.jpg", static_cast<int>(index % photoCount_))); }

// Needs photoCount_, which picks both the avatar and the cover. Ids come from the seed file, so
// other seed files can name the users by them.
void SeedContent::users(const Json& list) {
    for (const auto& u : list) {
        UserRecord r;
        r.id = core::idValue(u, "id");
        r.name = core::stringValue(u, "name");
        r.email = core::stringValue(u, "email");
        if (r.id == 0 || r.name.empty()) throw SeedError("a user needs an id and a name");
        // Each user gets a salt of their own, and only the salt and the hash go into the record,
        // not the password.
        r.salt = newSalt();
        r.hash = passwordHash(core::stringValue(u, "password"), r.salt);
        r.doc = {{"bio", core::stringValue(u, "bio")},
                 {"level", core::intValue(u, "level", 1)},
                 {"points", core::intValue(u, "points")},
                 {"sns_sync", core::objectValue(u, "sns_sync")},
                 {"avatar_key", shared(core::format("avatar-%02d.png",
                                                    static_cast<int>(core::intValue(u, "avatar") % photoCount_)))},
                 {"cover_key", photoKey(core::intValue(u, "cover"))}};
        // The optional fields from here on are written only when the seed has them, so a reader
        // can tell an absent field from an empty one.
        if (auto title = core::optionalString(u, "verified_title")) r.doc["verified_title"] = *title;
        if (core::boolValue(u, "cdc2")) r.doc["cdc2"] = true;
        if (const Json* push = core::field(u, "push"); push && push->is_object()) r.doc["push"] = *push;
        // Stamps and kilometres of travels before the seeded trips.
        if (core::hasKey(u, "extra_passports")) r.doc["extra_passports"] = core::arrayValue(u, "extra_passports");
        if (core::hasKey(u, "extra_mileage")) r.doc["extra_mileage"] = core::doubleValue(u, "extra_mileage");
        // The store refuses a duplicate here, and the throw ends the whole seeding rather than
        // leaving the user out.
        if (!store_.addUser(r)) throw SeedError("a seeded user's id or name is taken: " + r.name);
        for (const auto& topic : core::arrayValue(u, "bookmarked_topics"))
            if (topic.is_string()) store_.mark(kBookmarkTopic, r.id, topic.get<std::string>(), true);
    }
}

// Countries are stored as places of type 1 and cities as places of type 3. This also fills cities_
// and cityDocs_, so it has to run before any step that finds a city by its English name.
void SeedContent::places(const Json& all) {
    for (const auto& c : core::arrayValue(all, "countries")) {
        // The document starts as a copy of the seed's entry, so fields not touched here are stored
        // just as the file gives them. Only the "photo" number is swapped for a cover key.
        Json doc = c;
        doc["type"] = 1;
        doc["cover_key"] = photoKey(core::intValue(c, "photo"));
        doc.erase("photo");
        // Its flag, the badge trip pages show beside their cities.
        const std::string code = core::stringValue(c, "code");
        const auto flag = seedDir_ / "flags" / ("flag-" + code + "@2x.png");
        if (auto bytes = core::readData(flag)) {
            const std::string key = "flag-" + core::asciiLowercase(code) + ".png";
            if (s_.storeUpload(key, bytesText(*bytes), "image/png", 0, KeyUse::OwnOrNew) !=
                Service::Stored::Yes)
                throw SeedError("cannot write " + key);
            doc["icon_key"] = key;
        }
        store_.insert("place", 0, 0, 0, doc);
    }
    // The flags of areas that are no country (a passport stamp's picture).
    for (const auto& a : core::arrayValue(all, "stamp_areas")) {
        const std::string code = core::toString(&a);
        // Only the picture is stored, under the same form of key as a country's flag; no place is
        // made for the area. A code without a file is passed over.
        if (auto bytes = core::readData(seedDir_ / "flags" / ("flag-" + code + "@2x.png"))) {
            const std::string key = "flag-" + core::asciiLowercase(code) + ".png";
            if (s_.storeUpload(key, bytesText(*bytes), "image/png", 0, KeyUse::OwnOrNew) != Service::Stored::Yes)
                throw SeedError("cannot write " + key);
        }
    }
    // Moves on for every city, even one with a photo of its own, because the fallback is worked
    // out before the call. The first three cities fall back to 2, 7 and 12, so giving one city a
    // photo does not change the others' covers.
    int64_t cityIndex = 0;
    for (const auto& c : core::arrayValue(all, "cities")) {
        Json doc = c;
        doc["type"] = 3;
        // Every city has a cover for its tile: its own photo, else one of the set in turn.
        doc["cover_key"] = photoKey(core::intValue(c, "photo", 2 + 5 * cityIndex++));
        doc.erase("photo");
        // The new place's id is kept by English name. If two cities shared a name, both would be
        // stored but the maps would hold the later one.
        cities_[core::stringValue(c, "name_en")] = store_.insert("place", 0, 0, 0, doc);
        cityDocs_[core::stringValue(c, "name_en")] = doc;
    }
    // Airports and schedules are stored unchanged, each under a kind of its own.
    for (const auto& a : core::arrayValue(all, "airports")) store_.insert("airport", 0, 0, 0, a);
    for (const auto& f : core::arrayValue(all, "schedules")) store_.insert("schedule", 0, 0, 0, f);
}

// Each part is kept as text under its own meta key, apart from the places and trips. The splash
// picture needs photoCount_, as photoKey() is called here.
void SeedContent::misc(const Json& misc) {
    store_.setMeta("version", core::objectValue(misc, "version").dump());
    Json splash = core::objectValue(misc, "splash");
    // Without a "photo" number the splash is kept as it is and gets no "photo_key".
    if (splash.contains("photo")) {
        splash["photo_key"] = photoKey(core::intValue(splash, "photo"));
        splash.erase("photo");
    }
    store_.setMeta("splash", splash.dump());
    // Which user a social sign-on with a token never linked before signs in.
    store_.setMeta("sso", core::objectValue(misc, "sso").dump());
    // The orders the order centre lists and WeChat Pay pays.
    store_.setMeta("orders", core::arrayValue(misc, "orders").dump());
    // Written as plain digits without a fraction or an exponent: 1700000000 becomes "1700000000".
    store_.setMeta("destination_last_modified", core::format("%.0f", core::doubleValue(misc, "destination_last_modified")));
    store_.setMeta("tp_last_modified", core::format("%.0f", core::doubleValue(misc, "tp_last_modified")));
}

// The featured page's own content; its pictures become photo keys.
void SeedContent::featured(Json featured) {
    // The same change is made in all four lists: the "photo" number goes and the key of the stored
    // picture takes its place. Other parts of the document are kept untouched.
    for (const char* list : {"banners", "products", "topics", "clubs"})
        for (auto& entry : featured[list]) {
            entry["photo_key"] = photoKey(core::intValue(entry, "photo"));
            entry.erase("photo");
        }
    store_.setMeta("featured", featured.dump());
}

namespace {

// The steps in their order: each takes the dice's choices the steps before it left.
class Seeder : public SeedContent {
public:
    Seeder(Service& service, std::filesystem::path seedDir, std::filesystem::path photoDir)
        : SeedContent(service, std::move(seedDir), std::move(photoDir)) {}

    // The files read without an exists check are required, since readJson() throws when one is
    // missing; the checked ones may be left out of the folder. A new step placed between others
    // can shift the choices and ids of those after it.
    void run() {
        Json photos = readJson(seedDir_ / "photos.json");
        // The count comes from the list in photos.json, not from the folder, so the files must be
        // numbered from 00 without a gap.
        photoCount_ = static_cast<int>(core::arrayValue(photos, "photos").size());
        for (int i = 0; i < photoCount_; ++i) {
            auto bytes = core::readData(photoDir_ / core::format("photo-%02d.jpg", i));
            if (!bytes) throw SeedError("missing " + (photoDir_ / core::format("photo-%02d.jpg", i)).string() + " (build the project first)");
            auto exif = gfx::Exif::read(*bytes);
            // The bytes stay in memory with their size in pixels; the size is 0 by 0 when the EXIF
            // cannot be read, which is no error here.
            basePhotos_.push_back({*bytes, exif.ok() ? exif->pixelWidth : 0, exif.ok() ? exif->pixelHeight : 0});
        }
        // An empty list has to stop here, because photoKey() would divide by zero.
        if (basePhotos_.empty()) throw SeedError("no seed photos listed");
        users(readJson(seedDir_ / "users.json"));
        places(readJson(seedDir_ / "places.json"));
        photoNotes_ = readJson(seedDir_ / "photo_notes.json");
        Json tripList = readJson(seedDir_ / "trips.json");
        for (const auto& trip : tripList) this->trip(trip);
        // Read once and kept, because both thread steps below draw on its "comments" as well.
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
        // This step has no file of its own: it follows the destination lists and is left out
        // together with them.
        if (core::fs::exists(seedDir_ / "destination_lists.json")) seedPlaceSubLists(s_);
        // Route maps name seeded trips and places: after all of them.
        if (core::fs::exists(seedDir_ / "routes.json"))
            seedRouteMaps(s_, readJson(seedDir_ / "routes.json"), [this](int64_t index) { return photoKey(index); });
        if (core::fs::exists(seedDir_ / "place_tips.json")) seedPlaceTips(s_, readJson(seedDir_ / "place_tips.json"));
        if (core::fs::exists(seedDir_ / "pad_trips.json")) {
            const Json pad = readJson(seedDir_ / "pad_trips.json");
            // The trips are stored first through the usual trip step; seedPadTrips() then gets the
            // whole document and can count on them being there.
            for (const auto& trip : core::arrayValue(pad, "trips")) this->trip(trip);
            seedPadTrips(s_, pad);
        }
    }
    // Last of all, after the place pages too, so that no id seeded before moves.
    void runLast() {
        if (core::fs::exists(seedDir_ / "privacy.json")) privateItems(readJson(seedDir_ / "privacy.json"));
    }
};

}  // namespace

}  // namespace seeding

// The try block stands outside the transaction so that an exception passes through the transaction
// before it becomes a status. Caught inside, it would let the transaction end as if all had gone
// well and keep the half-made content.
core::Status seed(Service& service, const std::filesystem::path& seedDir, const std::filesystem::path& photoDir) {
    try {
        service.store.transaction([&] {
            seeding::Seeder seeder(service, seedDir, photoDir);
            seeder.run();
            seedPlacePages(service, seedDir);
            seedPOIPages(service, seedDir);
            // Depends on the same file as the search points in run(); without pois.json both are
            // left out.
            if (core::fs::exists(seedDir / "pois.json")) seedPlacePicker(service);
            seeder.runLast();
            // Seeders add and move waypoints after a trip's first summary:
            // every trip's kept summary is made again from what it holds.
            for (const auto& trip : service.store.children("trip", 0)) refreshTripContent(service, trip.id);
        });
    } catch (const std::exception& e) {
        return core::Error("standin.seed", 1, e.what());
    }
    return {};
}

}  // namespace standin
