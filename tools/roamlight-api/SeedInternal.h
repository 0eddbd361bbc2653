#pragma once
// The seeder's shared state and steps, split over Seed.cpp (photos, users,
// places, misc and featured content, and the order of the steps),
// SeedTrips.cpp (trips, their waypoints, photos, tracks and stays),
// SeedSocial.cpp (follows, comments, likes, the demo user's inbox),
// SeedPeople.cpp (the people lists) and SeedPrivacy.cpp (what a user keeps
// from others). Private to the stand-in's seeding;
// one seeder runs on one thread inside the seed's store transaction.
// A step throws SeedError on seed content it cannot use.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "tools/roamlight-api/Store.h"

namespace standin {

struct Service;

namespace seeding {

struct SeedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Json readJson(const std::filesystem::path& file);

// "yyyy-MM-dd HH:mm" in a zone -> seconds since 1970.
double parseLocal(const std::string& text, const std::string& zone);

// Deterministic choices, so every seed gives the same content.
struct Dice {
    uint32_t state = 20140602;
    uint32_t next(uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return below ? (state >> 8) % below : 0;
    }
};

// The steps share one dice: the order they run in decides the content.
class SeedContent {
protected:
    SeedContent(Service& service, std::filesystem::path seedDir, std::filesystem::path photoDir);

    struct Base {
        core::Data bytes;
        int width = 0, height = 0;
    };

    // Seed.cpp
    std::string shared(const std::string& name);
    static std::string contentTypeOf(const std::string& name);
    std::string photoKey(int64_t index);
    void users(const Json& list);
    void places(const Json& all);
    void misc(const Json& misc);
    void featured(Json featured);

    // SeedTrips.cpp
    uint64_t poiFor(const Json& stop, const std::string& city, uint64_t cityId);
    Json waypointDoc(double time, const std::string& zone, double lat, double lng, const Json& city, uint64_t cityId,
                     uint64_t poi);
    void attachPhoto(Json& doc, uint64_t waypointId, double time, const std::string& zone, double lat, double lng);
    void attachSharedPhoto(Json& doc);
    void attachAnimation(Json& doc);
    void trip(const Json& t);
    void searchPoints(const Json& all);
    void insertTip(uint64_t tripId, const Json& tip);
    std::vector<int> spreadTrack(const Json& stops, int wanted);
    void roadBetween(const Json& from, const Json& to, double leave, double arrive, double every,
                     std::vector<TrackPoint>& out, std::optional<int> points = std::nullopt);

    // SeedSocial.cpp
    void notify(uint64_t to, uint64_t from, int type, double when, Json doc);
    void social(const Json& social);
    void inbox();
    std::optional<std::string> nextPhotoNote(int n);
    void photoSocial();
    void commentThread(const Json& thread, const Json& moreLines);
    void tripThreads(const Json& threads, const Json& lines);

    // SeedPeople.cpp
    void people(const Json& seed);
    void shortTrips(const Json& seed);
    void likedPhotos(const Json& seed);
    void reviews(const Json& seed);

    // SeedPrivacy.cpp
    void privateItems(const Json& seed);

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

}  // namespace seeding
}  // namespace standin
