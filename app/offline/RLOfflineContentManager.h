#pragma once
// Everything stored offline as one list: the route index and the trip index
// merged, newest download first (entries without "DownloadDate" last), as
// route and trip objects. Entries that are neither (no type 800, no trip id,
// not an object) are left out before counting and paging, so pages never
// repeat and the count matches what the pages hold.
//
// A page is worked out from a snapshot of both indexes; take the snapshot
// on the main loop (the stores change their indexes there) and build pages
// anywhere.
#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

class OstraPlaceRoute;
class OstraTrip;

struct RLOfflineItem {
    std::shared_ptr<OstraTrip> trip;         // a stored trip, or
    std::shared_ptr<OstraPlaceRoute> route;  // a stored route map
};

class RLOfflineContentManager {
public:
    struct Snapshot {
        std::shared_ptr<const nlohmann::json> routes, trips;
    };
    static constexpr size_t kPageSize = 20;

    // Copies both indexes. Main loop only.
    static Snapshot snapshot();
    // How many stored items the list shows.
    static size_t totalContentCount(const Snapshot& snapshot);
    // The items from `location`, at most `length`; empty past the end.
    static std::vector<RLOfflineItem> offlineContentWithRange(const Snapshot& snapshot, size_t location,
                                                              size_t length);
    static std::vector<RLOfflineItem> allofflineContent(const Snapshot& snapshot);
    // The trip an index entry describes (its base fields); nullptr for none.
    static std::shared_ptr<OstraTrip> tripFromEntry(const nlohmann::json& entry);
};
