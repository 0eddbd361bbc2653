#pragma once
// Places as the place routes name them: a path's type and name (a country by
// its code, other places by their id), the target their marks are kept
// under, and the points of interest inside a place.
#include <optional>
#include <string>
#include <vector>

#include "tools/roamlight-api/Store.h"

namespace standin {

struct Service;

// The place of a page path; nullopt when there is none of that type.
std::optional<Item> placeOf(Service& service, const std::string& type, const std::string& name);
// "1/<code>" for a country, "<type>/<id>" for the others.
std::string markTarget(const Item& place);
// The points of interest inside a country, province or city.
std::vector<Item> poisIn(Service& service, const Item& place);

}  // namespace standin
