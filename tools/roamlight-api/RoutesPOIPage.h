#pragma once
// The point-of-interest page's parts of the stand-in (RoutesPOIPage.cpp).
#include "platform/core/Json.h"

namespace standin {

struct Item;
struct Request;
struct Service;

// Adds to a point's detail answer its five newest "tips" and their count,
// and "nearby": the seeded "nearby_pois" with their "nearby_pois_count".
void addPOIPageParts(Service& service, const Item& poi, Json& page, const Request& request);

}  // namespace standin
