/*
 * Merges the route and trip indexes into one sorted list and cuts pages of model objects from it.
 * Counting and paging both go through the same filter and sort over a snapshot, which is what
 * keeps the total and the pages in step. The list itself holds only pointers into the snapshot's
 * JSON; route and trip objects are built just for the requested range.
 */
#include "app/offline/RLOfflineContentManager.h"

#include <algorithm>
#include <limits>

#include "app/model/OstraPlace.h"
#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLModelValues.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLOfflineTripManager.h"
#include "platform/core/Json.h"
#include "platform/core/Url.h"

namespace {

// Points into the snapshot's JSON, so it is valid only while that snapshot is alive.
struct ListedEntry {
    const nlohmann::json* entry;
    bool route;
    double date;
};

// The usable entries of both indexes, sorted newest first.
std::vector<ListedEntry> listedEntries(const RLOfflineContentManager::Snapshot& snapshot) {
    std::vector<ListedEntry> listed;
    auto add = [&](const std::shared_ptr<const nlohmann::json>& index) {
        if (!index || !index->is_object()) return;
        for (const auto& entry : *index) {
            if (!entry.is_object()) continue;
            // The entry's own content decides its kind, not the index it came from. Type 800 wins
            // even if the entry also has a travel id.
            bool route = core::idValue(entry, "type") == 800;
            if (!route && core::idValue(entry, "travelId") == 0) continue;
            // Without a download date an entry sorts last.
            const nlohmann::json* date = core::field(entry, "DownloadDate");
            double when = date && date->is_number() ? date->get<double>() : -std::numeric_limits<double>::infinity();
            listed.push_back({&entry, route, when});
        }
    };
    add(snapshot.routes);
    add(snapshot.trips);
    // Stable, so entries with equal dates keep the order they were added in, routes before trips.
    // Pages are sorted anew on each call and would overlap or skip rows if ties could change
    // places.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
    return listed;
}

// A missing key gives the current time, while a key that is present is converted and may still
// yield no date.
std::optional<core::Date> stampOrNow(const nlohmann::json& entry, const char* key) {
    if (!core::hasKey(entry, key)) return core::Date::now();
    return RLModelValues::dateFromNumber(core::field(entry, key));
}

}  // namespace

RLOfflineContentManager::Snapshot RLOfflineContentManager::snapshot() {
    return {std::make_shared<const nlohmann::json>(RLOfflineRouteManager::sharedOfflineRouteManager()->routesInfoDict()),
            RLOfflineTripManager::sharedOfflineTripManager()->tripsInfoSnapshot()};
}

// Builds and sorts the whole list just to count it, so the cost grows with the number of stored
// entries.
size_t RLOfflineContentManager::totalContentCount(const Snapshot& snapshot) { return listedEntries(snapshot).size(); }

std::shared_ptr<OstraTrip> RLOfflineContentManager::tripFromEntry(const nlohmann::json& entry) {
    uint64_t id = core::idValue(entry, "travelId");
    if (id == 0) return nullptr;
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = id;
    trip->localId = id;
    trip->setName(core::optionalString(entry, "name"));
    if (auto cover = core::optionalString(entry, "coverUrl"); cover && !cover->empty())
        trip->coverUrl = core::Url::fromString(*cover);
    double start = core::doubleValue(entry, "startDate");
    // A start that is zero or negative leaves the trip without a start date instead of giving it
    // one at the epoch.
    if (start > 0) trip->setStartDate(core::Date(start));
    // Entries written before the zone was kept read in the device's zone.
    if (auto zone = core::optionalString(entry, "startTimeZone"))
        trip->startDateTimeZone = core::TimeZone::timeZoneWithName(*zone);
    trip->lastUpdated = stampOrNow(entry, "last_modified");
    trip->trivialLastUpdated = stampOrNow(entry, "trivial_last_modified");
    trip->setDuration(int(core::intValue(entry, "duration")));
    trip->waypointsCount = int(core::intValue(entry, "waypointsCount"));
    trip->setRecommenCount(int(core::intValue(entry, "recommenCount")));
    trip->mileage = int(core::intValue(entry, "mileage"));
    return trip;
}

std::vector<RLOfflineItem> RLOfflineContentManager::offlineContentWithRange(const Snapshot& snapshot, size_t location,
                                                                            size_t length) {
    auto listed = listedEntries(snapshot);
    std::vector<RLOfflineItem> items;
    if (location >= listed.size()) return items;
    // The length is capped before it is added, so a huge value cannot wrap around. With 45
    // entries, location 40 and length 20 the end is min(45, 60) = 45, which gives five items.
    size_t end = std::min(listed.size(), location + std::min(length, listed.size()));
    for (size_t i = location; i < end; ++i) {
        RLOfflineItem item;
        if (listed[i].route) {
            item.route = std::dynamic_pointer_cast<OstraPlaceRoute>(OstraPlace::placeFromDict(*listed[i].entry));
        } else {
            item.trip = tripFromEntry(*listed[i].entry);
        }
        // Counted entries always make an object: the page keeps its length.
        if (item.route || item.trip) items.push_back(std::move(item));
    }
    return items;
}

std::vector<RLOfflineItem> RLOfflineContentManager::allofflineContent(const Snapshot& snapshot) {
    // The largest possible length is cut down to the list size by the range method.
    return offlineContentWithRange(snapshot, 0, std::numeric_limits<size_t>::max());
}
