#pragma once
// Places as the place routes name them: the target their marks are kept
// under, and the points of interest inside a place. A path's place is
// `placeOfPath` (Dictionaries.h).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/roamlight-api/Store.h"

namespace standin {

struct Service;

// "1/<code>" for a country, "<type>/<id>" for the others.
std::string markTarget(const Item& place);
// The points of interest inside a country, province or city.
std::vector<Item> poisIn(Service& service, const Item& place);
// The photo waypoints at a city (type 3) or a sight or point of interest
// (types 4, 5) that `viewer` may see, each with its trip, newest first;
// none for larger places. The photo wall pages them, the place's details
// count them and a point's details show the newest.
std::vector<std::pair<Item, Item>> visiblePhotosAt(Service& service, const Item& place, uint64_t viewer);

}  // namespace standin
