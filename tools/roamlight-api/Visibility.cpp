/*
 * Decides what a viewer may read of trips and what belongs to them. The comparison of owner,
 * privacy and viewer is made in mayRead; the other checks choose which owner and privacy to hand
 * it. The code relies on the Privacy numbers growing with strictness, since it compares levels
 * with max, <= and >=. Change stamps follow the same rule: markChanged writes a stamp per level
 * into the trip's document, and lastModifiedFor reads back the levels mayRead admits.
 */
#include "tools/roamlight-api/Visibility.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

Privacy privacyOf(const Item& item) { return privacyFromNumber(core::intValue(item.doc, "privacy", 0)); }

Privacy privacyFromNumber(int64_t value) {
    switch (value) {
    case 0:
        return Privacy::Everyone;
    case 1:
        return Privacy::Friends;
    // Takes 2 and also negative numbers, so a damaged value hides an item instead of showing it.
    default:
        return Privacy::Owner;
    }
}

bool mayRead(Service& service, uint64_t owner, Privacy privacy, uint64_t viewer) {
    // Without the test for 0, an item whose owner is 0 would count as owned by whoever is not
    // signed in.
    if (viewer != 0 && viewer == owner) return true;
    switch (privacy) {
    case Privacy::Everyone:
        return true;
    case Privacy::Friends:
        // The mark is read from the owner's side: a viewer who marked the owner as a friend gains
        // nothing by it.
        return viewer != 0 && service.store.isMarked(kFriend, owner, std::to_string(viewer));
    case Privacy::Owner:
        return false;
    }
    return false;
}

bool canReadTrip(Service& service, const Item& trip, uint64_t viewer) {
    return mayRead(service, trip.owner, privacyOf(trip), viewer);
}

Privacy waypointPrivacy(const Item& waypoint, const Item& trip) {
    // The larger number is the stricter: a waypoint of 0 in a trip of 1 gives Friends, and one of
    // 2 in a trip of 0 gives Owner.
    return std::max(privacyOf(waypoint), privacyOf(trip));
}

bool canReadWaypoint(Service& service, const Item& waypoint, const Item& trip, uint64_t viewer) {
    // The parent test keeps a waypoint from being judged by the privacy of some other trip; a
    // mismatched pair is refused even to the owner.
    return waypoint.parent == trip.id && mayRead(service, trip.owner, waypointPrivacy(waypoint, trip), viewer);
}

namespace {
constexpr const char* kStampsByPrivacy = "modified_by_privacy";
}  // namespace

void markChanged(Json& tripDoc, Privacy changed, double now) {
    Json& stamps = tripDoc[kStampsByPrivacy];
    if (!stamps.is_object()) {
        // Until now the one stamp was everybody's.
        const double before = core::doubleValue(tripDoc, "last_modified", core::doubleValue(tripDoc, "time"));
        // The three levels start from the old stamp, so the first private change does not move the
        // open ones. A trip stamped 100 and changed for Owner at 200 ends with 100 for Everyone,
        // 100 for Friends and 200 for Owner.
        stamps = Json::object();
        for (Privacy level : {Privacy::Everyone, Privacy::Friends, Privacy::Owner})
            stamps[std::to_string(static_cast<int64_t>(level))] = before;
    }
    // A reader who may see a more private level sees this change too: the
    // level and every more private one move.
    for (Privacy level : {Privacy::Everyone, Privacy::Friends, Privacy::Owner})
        if (level >= changed) stamps[std::to_string(static_cast<int64_t>(level))] = now;
    // These two move whatever the level, as they are what the owner is answered; lastModifiedFor
    // holds other readers to their own levels.
    tripDoc["last_modified"] = now;
    tripDoc["trivial_last_modified"] = now;
}

double lastModifiedFor(Service& service, const Item& trip, uint64_t viewer, const char* key, double fallback) {
    const double own = core::doubleValue(trip.doc, key, fallback);
    const Json* stamps = core::field(trip.doc, kStampsByPrivacy);
    // The owner may see each level, so the plain stamp is already the right answer.
    if (!stamps || !stamps->is_object() || (viewer != 0 && viewer == trip.owner)) return own;
    std::optional<double> seen;
    for (Privacy level : {Privacy::Everyone, Privacy::Friends, Privacy::Owner}) {
        const std::string name = std::to_string(static_cast<int64_t>(level));
        // The owner has returned above, so the Owner level is refused here: a friend is left with
        // the first two levels and a stranger with Everyone.
        if (!mayRead(service, trip.owner, level, viewer) || !core::hasKey(*stamps, name)) continue;
        seen = std::max(seen.value_or(0.0), core::doubleValue(*stamps, name));
    }
    // The stamps by privacy are shared by whichever `key` is asked for, so the result is capped by
    // that key's own value. With stamps 100, 100, 200 and an own value of 200, a friend gets 100;
    // were the own value 90, the answer would be 90.
    return seen ? std::min(*seen, own) : own;
}

bool canReadTip(Service& service, const Item& tip, uint64_t viewer) { return canReadTripPart(service, tip, viewer); }

bool canReadTripPart(Service& service, const Item& part, uint64_t viewer) {
    if (part.parent == 0) return true;
    auto trip = service.store.item("trip", part.parent);
    // A part left behind by a removed trip may have been private: its writer's alone.
    return trip ? canReadTrip(service, *trip, viewer) : mayRead(service, part.owner, Privacy::Owner, viewer);
}

Answer refusedChange(bool mayReadIt, std::string missing, std::string notYours) {
    return mayReadIt ? Answer::error(403, kErrorForbidden, std::move(notYours))
                     : Answer::error(404, kErrorNotFound, std::move(missing));
}

std::vector<Item> visibleWaypoints(Service& service, const Item& trip, uint64_t viewer) {
    std::vector<Item> shown;
    // This check must come first: the loop accepts a waypoint no more private than the trip
    // without asking again, which saves a friend lookup for each of those.
    if (!canReadTrip(service, trip, viewer)) return shown;
    // The trip's own rule, just checked, holds for all but the waypoints more private than it.
    for (auto& waypoint : service.store.children("waypoint", trip.id))
        if (privacyOf(waypoint) <= privacyOf(trip) || mayRead(service, trip.owner, privacyOf(waypoint), viewer))
            shown.push_back(std::move(waypoint));
    return shown;
}

std::vector<Item> visibleTips(Service& service, std::vector<Item> tips, uint64_t viewer) {
    std::map<uint64_t, bool> tripShown;  // tips of one trip share the answer
    std::erase_if(tips, [&](const Item& tip) {
        if (tip.parent == 0) return false;
        auto [known, fresh] = tripShown.try_emplace(tip.parent, true);
        if (fresh) known->second = canReadTip(service, tip, viewer);
        return !known->second;
    });
    return tips;
}

}  // namespace standin
