#pragma once
// The points of interest of one category near one point of interest, paged
// by the server's cursor:
//   GET destination/place/nearbypoi/<type>/<id>/<category>?sort=<key>&start=<n>
//       [&latitude=..&longitude=..]   (no slash before "?")
// through the newer client's cached two-step GET. A page may be answered
// twice (stored, then fresh): each answer replaces what was held from the
// request's start on, so rows and cursor never double. The cursor is the
// answer's "next_start" (0 when missing, null, "<null>" or no number).
// Entries that are not objects are skipped; an answer that is no object, or
// whose "items" is no array, adds nothing.
//
// Categories: 0 all, 5 restaurants, 6 shopping, 10 hotels, 11 sights,
// 21 experiences. Main loop only; make it with nearby().
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/RLModelBase.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"

class OstraPlace;

class RLPOIsNearby : public RLModelBase {
public:
    using Block = std::function<void()>;
    static std::shared_ptr<RLPOIsNearby> nearby(const std::shared_ptr<OstraPlace>& parentPoi);

    // Not kept: the grid that owns this model holds the point.
    std::weak_ptr<OstraPlace> parentPoi;
    int currentType = 0;
    std::vector<std::shared_ptr<OstraPlace>> list;
    int nextStart = 0;
    bool loaded = false;
    int count = 0;

    bool hasMore() const { return nextStart > 0; }
    int placeType() const;
    void clearList() {
        loaded = false;
        list.clear();
        nextStart = 0;
    }
    // The path of the next page; nullopt without a usable parent.
    std::optional<std::string> path(geo::Coordinate coord, const std::string& sort) const;
    // Requests the next page. Each answer: loaded, readPage, then `succeed`
    // (once per answer). A failure, or no path (on the next loop turn): `failed`.
    void loadListWithCoord(geo::Coordinate coord, const std::string& sort, Block succeed, Block failed);
    // One answer to the request sent while `held` entries were held.
    void readPage(const Json& answer, size_t held);
};
