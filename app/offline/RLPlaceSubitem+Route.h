#pragma once
// The paged loading of a place's route maps into its sub-list.
#include <functional>

class RLPlaceSubitem;

namespace routes {

// GET "destination/place/<type>/<id>/route_maps/?start=<nextStart>" on the
// sub-list's accessor. On success: loaded, every object of "items" appended
// to `list` as a route map (type 800), nextStart = "next_start" (0 when
// missing or null), then `succeed`. On failure only `failed`: the list and
// the cursor stay. Either block may be empty; both run on the main loop.
void loadRouteListOnSucceed(RLPlaceSubitem& subitem, std::function<void()> succeed, std::function<void()> failed);

}  // namespace routes
