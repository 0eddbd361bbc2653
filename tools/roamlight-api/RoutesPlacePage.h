#pragma once
// The place page's parts of the stand-in (RoutesPlacePage.cpp).
#include "platform/core/Json.h"

namespace standin {

struct Item;
struct Request;
struct Service;

// Adds a place's seeded page parts to its page answer: "tools" (relative
// addresses made absolute), "has_route_maps", "has_experience", the
// "abstract" entries "route_map" and "experience", its sights of type 4
// counted under "sights", and "hottest_sites".
void addPlacePageParts(Service& service, const Item& place, Json& page, const Request& request);

}  // namespace standin
