#pragma once
// The route map screens reached by class name (the runner's --open, the
// route list and the offline list), with the keys their openers set:
//   RLRouteSummaryViewController  "route", "offlineMode", "mapId" (the
//                                 stored route, else the server's info)
//   RLRouteMapViewController      "mapId" (the stored route)
//   RLRouteListViewController     "data" (a place), or "placeType" and
//                                 "placeName" (its key in API paths)
// Main thread only; registering again replaces the factories.
namespace offline {

void registerRouteScreens();

// Fills the trip screens' and the route maps' slots with the offline trip
// store and the download total, and registers the offline list and the
// offline trip page:
//   RLOfflineContentViewController  (no keys)
//   OstraOfflineTripViewController  "tripId" (a stored trip)
void registerTripScreens();

}  // namespace offline
