// The one-time move of trips from the old layout: Documents/OFFLINETRIPS
// with its "TRIPS" folder (one folder per trip id) and the photos as files
// "IMAGES<name>" directly in the old root.
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/photo/XJImageCache.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Url.h"
#include "platform/core/UserDefaults.h"

namespace {

constexpr const char* kMigrationLog = "offline.trips";
constexpr const char* kMigrateTripsKey = "migrate_offline_trips.1";

// A folder name that is a trip id: plain decimal digits, not 0.
std::optional<uint64_t> migratedTripId(const std::string& name) {
    // The largest uint64_t, 18446744073709551615, has 20 digits, so a longer name cannot be an id.
    // A 20-digit name above that value still passes here and is refused by from_chars below with a
    // range error.
    if (name.empty() || name.size() > 20) return std::nullopt;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    // The end check refuses trailing text: "42a" parses as 42 but stops before the "a". Zero is
    // refused because tripKey() has no key for it.
    if (error != std::errc() || end != name.data() + name.size() || value == 0) return std::nullopt;
    return value;
}

// Gives the name under which the old layout filed a photo. The query or fragment goes first, so a
// slash inside it is not taken for a path separator: "photos/12/a.jpg?w=200" becomes
// "photos/12/a.jpg", then "a.jpg". Text without a slash comes back whole.
std::string lastPathComponentOfPhoto(const std::string& url) {
    auto end = url.find_first_of("?#");
    std::string path = url.substr(0, end);
    while (!path.empty() && path.back() == '/') path.pop_back();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Carries one trip's result from the background queue to the main loop. `complete` turns false at
// the first photo that could not be moved, while `moved` goes on counting those that were.
struct MovedTrip {
    std::shared_ptr<OstraTrip> trip;
    double added = 0;
    bool complete = true;
    int64_t moved = 0;
};

}  // namespace

struct RLOfflineTripMigration {
    // The file work, on a background queue; entries are made on the main loop.
    static void run(std::shared_ptr<RLOfflineTripManager> store) {
        namespace fs = std::filesystem;
        const fs::path oldRoot = core::AppHome::documents() / "OFFLINETRIPS";
        const fs::path oldTrips = oldRoot / "TRIPS";
        const fs::path base = store->basePath();
        std::vector<std::string> names = core::isDirectory(oldTrips) ? core::listDirectory(oldTrips)
                                                                     : std::vector<std::string>{};
        // Set as soon as one move of trips fails. It blocks the removal at the end, which would
        // otherwise delete the trips that are still in the old root.
        bool keepOldRoot = false;
        std::vector<std::pair<uint64_t, double>> moved;  // id, stamp A
        double now = core::Date::now().timeIntervalSince1970();
        if (!names.empty()) {
            // The stamps are read before anything moves, because the paths they are read from are
            // gone afterwards. A trip without a readable "data" file gets the current time.
            std::vector<std::pair<std::string, double>> trips;
            for (const auto& name : names) {
                if (!migratedTripId(name)) continue;  // not a trip: stays with the old root
                trips.emplace_back(name, core::modificationDate(oldTrips / name / "data").value_or(now));
            }
            // With a store folder in place the trips are merged one by one. The manager's
            // constructor creates only the parent folder, so a store that has saved nothing yet
            // takes the other branch, where a single move carries the whole "TRIPS" folder over.
            if (core::isDirectory(base)) {
                for (const auto& [name, stamp] : trips) {
                    if (core::fileExists(base / name)) continue;  // the new store's copy wins
                    auto status = core::moveItem(oldTrips / name, base / name);
                    if (status.ok()) {
                        moved.emplace_back(*migratedTripId(name), stamp);
                    } else {
                        core::logIfFailed(status, kMigrationLog, "move an old trip");
                        keepOldRoot = true;
                    }
                }
            } else if (!trips.empty()) {
                core::logIfFailed(core::createDirectories(base.parent_path()), kMigrationLog, "create the offline folder");
                auto status = core::moveItem(oldTrips, base);
                if (status.ok()) {
                    for (const auto& [name, stamp] : trips) moved.emplace_back(*migratedTripId(name), stamp);
                } else {
                    // The trips are still there: the old root stays.
                    core::logIfFailed(status, kMigrationLog, "move the old trips");
                    keepOldRoot = true;
                }
            }
        }
        for (const auto& [id, stamp] : moved) {
            if (!core::fileExists(base / std::to_string(id) / "data")) continue;  // no model: no entry
            MovedTrip item;
            item.trip = std::make_shared<OstraTrip>();
            // The id has to be set before the model is read, since modelDictOfTrip() finds the
            // folder by it.
            item.trip->travelId = id;
            item.added = stamp;
            auto dict = store->modelDictOfTrip(*item.trip);
            if (dict.is_object()) {
                // A model without this stamp gets the file's modification date, so the index entry
                // made from the trip later has a local value to compare with the server's.
                if (!dict.contains("trivial_last_modified")) dict["trivial_last_modified"] = stamp;
                item.trip->setWithDict(dict);
                item.trip->travelId = id;  // the folder's id, whatever the model says
            }
            for (size_t i = 0; i < item.trip->points.size(); ++i) {
                const auto& point = item.trip->points[i];
                if (!point || !point->hasPhoto() || !point->image_m) continue;
                // `+=` appends plain text to the path, unlike `/`, so the prefix and the photo's
                // name form one file name: "a.jpg" is looked up as "OFFLINETRIPS/IMAGESa.jpg".
                auto from = oldRoot;
                from += "/IMAGES" + lastPathComponentOfPhoto(point->image_m->absoluteString());
                auto to = store->imagePathOfWaypoint(*point, *item.trip);
                if (to && core::fileExists(from) && core::moveItem(from, *to).ok()) {
                    ++item.moved;
                } else {
                    item.complete = false;
                }
            }
            // The index has no lock, so the entry is made on the main loop. The lambda holds its
            // own copy of the item and a reference to the store, which keeps both alive until it
            // runs. The first setter also creates the entry from the trip's fields.
            core::dispatchMain([store, item] {
                store->setDownloadDate(core::Date(item.added), *item.trip);
                if (item.complete) {
                    store->setDownloadStatus(4, *item.trip);
                } else {
                    // Status 2 is also what the constructor gives to a download cut off by the end
                    // of the process. With five photos of which three moved, the entry gets status
                    // 2 and serial number 3.
                    store->setDownloadStatus(2, *item.trip);
                    store->setCurrentDownloadImageSerialNumber(item.moved, *item.trip);
                }
                if (auto folder = store->bundlePathOfTrip(*item.trip))
                    XJImageCache::sharedImageCache()->addReadOnlyCachePath(folder->string());
            });
        }
        if (!keepOldRoot && core::isDirectory(oldRoot))
            core::logIfFailed(core::removeItem(oldRoot), kMigrationLog, "remove the old trips");
    }
};

void RLOfflineTripManager::migrateOfflineTrips() {
    auto defaults = core::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kMigrateTripsKey)) return;
    defaults->setBool(true, kMigrateTripsKey);
    // Written before anything moves: an interrupted migration is not repeated.
    defaults->synchronizeOrLog();
    // The job holds a strong reference, so the manager outlives it. shared_from_this() needs a
    // manager that a shared_ptr already owns, as sharedOfflineTripManager() provides.
    core::dispatchGlobal([store = shared_from_this()] { RLOfflineTripMigration::run(store); });
}
