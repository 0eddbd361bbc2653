#pragma once
// Fills a new, empty store from the seed folder (resources/standin):
// users.json (users with their passwords, stored hashed), places.json
// (countries, cities, airports and flight schedules), trips.json (trips as
// stops with local times; each stop becomes a text waypoint when it has a
// text, photo waypoints a few minutes apart and a point of interest; the
// track between stops follows the listed road points), social.json
// (follows, friends, comments, likes, messages, tips; notifications follow
// from them), misc.json (version check, splash picture, update marks),
// featured.json (the featured page's banners, products, topics, clubs
// and rank lists) and,
// when present, light_trips.json (trips of other users in the same form,
// two stops and shared photos each, some marked "featured", that make the
// hot-trips list long enough to page through; seeded last).
// Photos come from the prepared folder (photo-NN.jpg, avatar-NN.png and
// animated-00.gif); each photo waypoint gets its own copy with its date,
// place and camera written into its EXIF, except the first photo of a stop
// marked "animated", which shows the shared animated GIF. The database part runs in one transaction: a failed seed
// leaves no half-seeded database (the next start seeds again).
#include <filesystem>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace standin {

struct Service;

core::Status seed(Service& service, const std::filesystem::path& seedDir, const std::filesystem::path& photoDir);

// destination_lists.json (seeded after the rest, inside the same
// transaction): the activities it lists become points of interest of their
// cities, and its rules for the lists of a place (previews, the categories
// around a point of interest, where experiences are offered, the feed's
// radius) are kept under the store's meta key kDestinationListsMeta.
// Throws on a city that is not seeded.
inline constexpr const char* kDestinationListsMeta = "destination_lists";
void seedDestinationLists(Service& service, const Json& seed);

// After the destination lists: a sight of Zürich named kPlaceSubListHotSight
// with kPlaceSubListSights sights around it, so the lists around it take
// three pages. Throws when Zürich is not seeded.
// Every city gets an introduction page but kPlaceWithoutIntroduction.
inline constexpr int kPlaceSubListSights = 45;
inline constexpr const char* kPlaceSubListHotSight = "Kilchberg Lookout";
inline constexpr const char* kPlaceWithoutIntroduction = "Lauterbrunnen";
void seedPlaceSubLists(Service& service);

}  // namespace standin
