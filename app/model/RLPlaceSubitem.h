#pragma once
// One sub-list of a place page: the place's cities, its route maps, or its
// points of interest of one kind. The place model makes them from a place
// page answer ("abstract") and owns them; each refers back to its place
// without owning it. A sub-list builds the path of its next page for a sort
// order and an optional position, loads pages on its own accessor and keeps
// the places loaded so far.
//
// The kind is kept as read from the answer's "type", so a sub-list made
// before a change of interface language keeps its path and place type. A
// sub-list made with a name only (no kind) is matched by its localised name.
//
// Threads: main loop only. Make sub-lists with std::make_shared (a request
// holds its sub-list until it ends).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/RLModelBase.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"

class OstraPlace;

// What a sub-list lists. The numbers are this class's own.
enum class RLPlaceSubitemKind { Unknown = 0, All, City, Route, Sights, Restaurant, Mall, Hotel, Experience };

class RLPlaceSubitem : public RLModelBase {
public:
    using Block = std::function<void()>;

    // An empty sub-list: not loaded, cursor 0, no kind.
    RLPlaceSubitem() = default;

    // The kind of an "abstract" entry's "type" ("city", "route_map",
    // "sights", "restaurant", "mall", "hotel", "experience"); Unknown for
    // any other.
    static RLPlaceSubitemKind kindForType(std::string_view type);
    // The title key of a kind ("DEST_CITY", ...; "DEST_ALL" for All); empty
    // for Unknown.
    static const char* nameKeyForKind(RLPlaceSubitemKind kind);
    // A sub-list of `kind` for `place`, named with the kind's localised title.
    static std::shared_ptr<RLPlaceSubitem> make(RLPlaceSubitemKind kind, const std::shared_ptr<OstraPlace>& place);

    std::shared_ptr<OstraPlace> place() const { return place_.lock(); }
    void setPlace(const std::shared_ptr<OstraPlace>& place) { place_ = place; }

    // The kind set by the reader; without one, the kind whose localised
    // title equals `name` (Unknown when none does).
    RLPlaceSubitemKind kind() const;
    void setKind(RLPlaceSubitemKind kind) { kind_ = kind; }

    // The place type of the entries: 800 route maps, 4 sights, 5
    // restaurants, shopping and hotels, 3 anything else.
    int placeType() const;

    // The API path (without the base) of the next page:
    //   cities   destination/place/<type>/<id>/cities/?start=<n>, plus
    //            &sort=<sort>&latitude=..&longitude=.. when the coordinate
    //            is valid and neither part is 0;
    //   routes   destination/place/<type>/<id>/route_maps/?start=<n>;
    //   others   destination/place/<type>/<id>/pois/<segment>/?sort=<sort>&start=<n>,
    //            plus &latitude=..&longitude=.. (six decimals) when valid.
    // nullopt without a place, without a usable identifier, or for a
    // sub-list of no known kind.
    std::optional<std::string> urlWithFilter(const std::string& sort, geo::Coordinate coord) const;

    // Requests the next page on the sub-list's accessor. Success: loaded,
    // the page's places appended (readPage), then `succeed`. Failure (also
    // a sub-list without a path, on the next turn of the loop): `failed`
    // only; the list, the cursor and `loaded` stay. Either block may be empty.
    void loadListWithCoord(geo::Coordinate coord, const std::string& sort, Block succeed, Block failed);

    // Reads one page answer: "items" made into places (entries of no known
    // type and non-objects skipped) and appended; "next_start" the next
    // cursor (0 when missing, null or not an object answer). Sets loaded.
    void readPage(const Json& answer);

    // There is a next page (the cursor is above 0).
    bool hasMore() const { return nextStart > 0; }
    // Forgets what was loaded: not loaded, no entries, cursor 0.
    void clearList() {
        loaded = false;
        list.clear();
        nextStart = 0;
    }

    std::string name;  // localised list title
    std::string description;  // summary text of the place page
    int count = 0;  // number of entries the place page announced
    int nextStart = 0;  // paging cursor sent as the start
    bool loaded = false;
    // The entries loaded so far, in order (a route list's are route maps).
    std::vector<std::shared_ptr<OstraPlace>> list;

private:
    std::weak_ptr<OstraPlace> place_;
    RLPlaceSubitemKind kind_ = RLPlaceSubitemKind::Unknown;
};
