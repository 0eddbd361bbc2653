/*
 * Pages through one list belonging to a place: the kind and the owner's type and identifier give a
 * path, the path gives a request, and the answer is appended to the list and moves the cursor that
 * the next path carries. One table ties each kind to its server type, title key, path segment and
 * place type, so the lookups in both directions agree. The owner is held weakly, so a path can be
 * built only while the place is alive.
 */
#include "app/model/RLPlaceSubitem.h"

#include <array>
#include <utility>

#include "app/model/OstraPlace.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"

namespace {

struct SubitemKindRow {
    RLPlaceSubitemKind kind;
    const char* type;     // "type" of the answer's "abstract" entry
    const char* nameKey;  // title key
    const char* segment;  // path segment of a point-of-interest list
    int placeType;
};

// Unknown has no row, so lookups for it give null and callers fall back. City and Route have an
// empty segment because urlWithFilter builds their paths separately, and All has an empty type
// because no answer type maps to it.
constexpr std::array<SubitemKindRow, 8> kSubitemKinds{{
    {RLPlaceSubitemKind::City, "city", "DEST_CITY", "", 3},
    {RLPlaceSubitemKind::Route, "route_map", "DEST_ROUTE", "", 800},
    {RLPlaceSubitemKind::Sights, "sights", "DEST_ATTRACTION", "sights", 4},
    {RLPlaceSubitemKind::Restaurant, "restaurant", "DEST_RESTAURANT", "restaurant", 5},
    {RLPlaceSubitemKind::Mall, "mall", "DEST_MALL", "mall", 5},
    {RLPlaceSubitemKind::Hotel, "hotel", "DEST_HOTEL", "hotel", 5},
    {RLPlaceSubitemKind::Experience, "experience", "DEST_ACTIVITY", "experience", 3},
    {RLPlaceSubitemKind::All, "", "DEST_ALL", "all", 3},
}};

const SubitemKindRow* subitemRowOf(RLPlaceSubitemKind kind) {
    for (const auto& row : kSubitemKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

RLPlaceSubitemKind RLPlaceSubitem::kindForType(std::string_view type) {
    // Without this check an empty type would equal the empty type of the All row and be read as
    // All.
    if (type.empty()) return RLPlaceSubitemKind::Unknown;
    for (const auto& row : kSubitemKinds)
        if (type == row.type) return row.kind;
    return RLPlaceSubitemKind::Unknown;
}

const char* RLPlaceSubitem::nameKeyForKind(RLPlaceSubitemKind kind) {
    const auto* row = subitemRowOf(kind);
    return row ? row->nameKey : "";
}

std::shared_ptr<RLPlaceSubitem> RLPlaceSubitem::make(RLPlaceSubitemKind kind, const std::shared_ptr<OstraPlace>& place) {
    auto subitem = std::make_shared<RLPlaceSubitem>();
    subitem->setKind(kind);
    subitem->setPlace(place);
    if (const auto* row = subitemRowOf(kind)) subitem->name = core::localized(row->nameKey);
    return subitem;
}

RLPlaceSubitemKind RLPlaceSubitem::kind() const {
    // A stored kind wins over the name, so a later change of language or of `name` cannot alter
    // the path.
    if (kind_ != RLPlaceSubitemKind::Unknown) return kind_;
    // Made with a name only: the name tells, in the language of today.
    for (const auto& row : kSubitemKinds)
        if (name == core::localized(row.nameKey)) return row.kind;
    return RLPlaceSubitemKind::Unknown;
}

int RLPlaceSubitem::placeType() const {
    const auto* row = subitemRowOf(kind());
    // 3 is also the answer for an unknown kind, the same as for cities, experiences and All.
    return row ? row->placeType : 3;
}

// Example: an owner of type 3 with path segment "12", kind Sights, sort "x", cursor 20 and an
// invalid coordinate give "destination/place/3/12/pois/sights/?sort=x&start=20".
std::optional<std::string> RLPlaceSubitem::urlWithFilter(const std::string& sort, geo::Coordinate coord) const {
    auto owner = place();
    // The weak reference is locked once and kept in `owner`, so the place cannot go away while its
    // identifier and type are read.
    if (!owner) return std::nullopt;
    auto id = owner->identifier();
    auto segment = id ? ostraPathSegment(*id) : std::nullopt;
    if (!segment) return std::nullopt;
    const std::string type = core::format("%u", static_cast<unsigned>(owner->placeType()));
    const bool valid = geo::CoordinateIsValid(coord);
    const std::string location =
        valid ? core::format("&latitude=%f&longitude=%f", coord.latitude, coord.longitude) : std::string();
    const RLPlaceSubitemKind what = kind();
    if (what == RLPlaceSubitemKind::City) {
        // The server sorts cities by distance only when it has a real position.
        const bool located = valid && coord.latitude != 0 && coord.longitude != 0;
        // Sort and position go together or not at all: a valid coordinate with latitude 0 yields
        // just the start parameter here, while the point-of-interest path below would still carry
        // it.
        return core::format("destination/place/%@/%@/cities/?start=%d%@%@", type, *segment, nextStart,
                            located ? core::format("&sort=%@", sort) : std::string(),
                            located ? location : std::string());
    }
    if (what == RLPlaceSubitemKind::Route)
        return core::format("destination/place/%@/%@/route_maps/?start=%d", type, *segment, nextStart);
    const auto* row = subitemRowOf(what);
    // An unknown kind ends here with no row. The segment test keeps a row without a segment from
    // producing a path with an empty part.
    if (!row || !*row->segment) return std::nullopt;
    return core::format("destination/place/%@/%@/pois/%@/?sort=%@&start=%d%@", type, *segment, row->segment,
                        core::percentEscapeQueryValue(sort), nextStart, location);
}

void RLPlaceSubitem::readPage(const Json& answer) {
    loaded = true;
    // An answer that is not an object still counts as loaded and ends the paging, while entries
    // from earlier pages stay.
    if (!answer.is_object()) {
        nextStart = 0;
        return;
    }
    // Entries are appended without a check for duplicates, so call clearList before loading again
    // from the start.
    for (const Json& item : core::arrayValue(answer, "items"))
        if (auto entry = OstraPlace::placeFromDict(&item)) list.push_back(std::move(entry));
    nextStart = RLModelValues::countOrZero(answer, "next_start");
}

void RLPlaceSubitem::loadListWithCoord(geo::Coordinate coord, const std::string& sort, Block succeed, Block failed) {
    auto self = sharedAs<RLPlaceSubitem>();  // kept until the request ends
    auto path = urlWithFilter(sort, coord);
    auto url = path ? ostraAPIURL(*path) : std::nullopt;
    if (!url) {
        // Reported through the main loop rather than inside this call, so the caller sees `failed`
        // only after loadListWithCoord has returned, as with a request.
        core::dispatchMain([self, failed] {
            if (failed) failed();
        });
        return;
    }
    auto request = OstraJsonRequest::requestWithURL(url);
    request->setSucceedBlock([self, succeed](std::shared_ptr<OstraJsonResponse> response) {
        const Json* answer = response ? response->responseJSON() : nullptr;
        // A response without JSON is passed on as a null value, which readPage takes as an empty
        // last page; `succeed` still runs.
        self->readPage(answer ? *answer : Json());
        if (succeed) succeed();
    });
    request->setFailedBlock([self, failed](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (failed) failed();
    });
    accessor()->startAsyncRequest(request);
}
