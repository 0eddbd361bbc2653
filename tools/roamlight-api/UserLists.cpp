/*
 * Turns one user's stored marks into the lists a reader is shown. Each list starts from the
 * targets or user ids the store gives, looks them up one at a time and drops what is no longer
 * found; trips and photos must also pass the viewer's read check. Nothing is kept between calls,
 * so a result is as current as the store it was read from.
 */
#include "tools/roamlight-api/UserLists.h"

#include "platform/core/Json.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Visibility.h"

namespace standin {

namespace {

std::vector<uint64_t> idsOf(const std::vector<std::string>& targets) {
    std::vector<uint64_t> ids;
    for (const auto& t : targets) {
        const Json text = t;
        // toId takes Json, hence the wrapping of each text. A target that yields 0 is dropped, and
        // the order of the rest is kept.
        if (uint64_t id = core::toId(&text)) ids.push_back(id);
    }
    return ids;
}

std::vector<uint64_t> existingUsers(Service& service, const std::vector<uint64_t>& ids) {
    std::vector<uint64_t> out;
    for (uint64_t id : ids)
        if (service.store.user(id)) out.push_back(id);
    return out;
}

}  // namespace

std::vector<Item> likedTripsOf(Service& service, uint64_t user, uint64_t viewer) {
    std::vector<Item> trips;
    for (uint64_t id : idsOf(service.store.targetsOf(kLikeTrip, user)))
        if (auto trip = service.store.item("trip", id); trip && canReadTrip(service, *trip, viewer))
            trips.push_back(std::move(*trip));
    return trips;
}

std::vector<LikedPhoto> likedPhotosOf(Service& service, uint64_t user, uint64_t viewer, int64_t before, int limit) {
    std::vector<LikedPhoto> photos;
    for (const auto& like : service.store.marksBy(kLikeWaypoint, user, before)) {
        // The limit counts photos kept, not likes read, so hidden or removed ones use up no room:
        // with limit 2 and likes hidden, visible, visible, visible, the loop ends on reaching the
        // fourth. A limit of 0 gives an empty list.
        if (limit >= 0 && static_cast<int>(photos.size()) >= limit) break;
        const Json target = like.target;
        auto wp = service.store.item("waypoint", core::toId(&target));
        // A missing waypoint leaves the trip empty too, so the one test of `trip` below also
        // guards the use of `*wp`.
        auto trip = wp ? service.store.item("trip", wp->parent) : std::nullopt;
        if (!trip || !canReadWaypoint(service, *wp, *trip, viewer)) continue;
        photos.push_back({std::move(*wp), std::move(*trip), like.sequence});
    }
    return photos;
}

std::optional<Item> wishedPlace(Service& service, const std::string& target) {
    const size_t slash = target.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string type = target.substr(0, slash), name = target.substr(slash + 1);
    // Only type "1" is looked up by code, taking the first match. For another type the number
    // itself is not used: "2/45" and "3/45" both look up place 45.
    if (type == "1") {
        auto found = service.store.withField("place", "code", name);
        return found.empty() ? std::nullopt : std::optional<Item>(found.front());
    }
    const Json id = name;
    return service.store.item("place", core::toId(&id));
}

std::vector<Item> wishedPlacesOf(Service& service, uint64_t user) {
    std::vector<Item> places;
    for (const auto& target : service.store.targetsOf(kWish, user))
        if (auto place = wishedPlace(service, target)) places.push_back(std::move(*place));
    return places;
}

std::vector<uint64_t> followersOf(Service& service, uint64_t user) {
    // A follow mark has the followed user's id as its text target, so followers are found by that
    // text, while followingsOf reads the targets and turns them back into ids.
    return existingUsers(service, service.store.usersMarking(kFollow, std::to_string(user)));
}

std::vector<uint64_t> followingsOf(Service& service, uint64_t user) {
    return existingUsers(service, idsOf(service.store.targetsOf(kFollow, user)));
}

}  // namespace standin
