#pragma once
// Places as the place routes name them: the target their marks are kept
// under, and the points of interest inside a place. A path's place is
// `placeOfPath` (Dictionaries.h).
#include <string>
#include <vector>

#include "tools/roamlight-api/Store.h"

namespace standin {

struct Service;

// "1/<code>" for a country, "<type>/<id>" for the others.
std::string markTarget(const Item& place);
// The points of interest inside a country, province or city.
std::vector<Item> poisIn(Service& service, const Item& place);

}  // namespace standin
