#pragma once
// What one user's lists hold for a reader: liked trips, liked photos,
// wished places, followings and followers. The lists answer these and the
// profile's counters count them, so a counter never counts an item its list
// leaves out for the same reader (a trip or photo they may not see, a place
// or user that is gone).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/roamlight-api/Store.h"

namespace standin {

struct Service;

// The trips the user liked that `viewer` may read, in the order they were liked.
std::vector<Item> likedTripsOf(Service& service, uint64_t user, uint64_t viewer);
// A liked photo: the waypoint, its trip and the place of its like in the order likes were made.
struct LikedPhoto {
    Item waypoint, trip;
    int64_t sequence = 0;
};
// The photos the user liked before the like `before` (all when 0) that
// `viewer` may see, the latest liked first; at most `limit` (-1: all).
std::vector<LikedPhoto> likedPhotosOf(Service& service, uint64_t user, uint64_t viewer, int64_t before = 0,
                                      int limit = -1);
// A wish's target: "1/<country code>" or "<type>/<place id>".
std::optional<Item> wishedPlace(Service& service, const std::string& target);
// The places the user wants to go to that are still there.
std::vector<Item> wishedPlacesOf(Service& service, uint64_t user);
// The users who follow `user`, and those `user` follows, that are still there.
std::vector<uint64_t> followersOf(Service& service, uint64_t user);
std::vector<uint64_t> followingsOf(Service& service, uint64_t user);

}  // namespace standin
