#pragma once
// Places near where photos were taken, for the tablet's place pickers:
// "trips/pois/nearby/?locations=[[lat,lng],...]" (offset datum) through the
// newer client's cached GET, followed by the places the trip already uses,
// newest waypoint first. Main thread only; the completion runs on the main
// thread, twice when a cached answer comes before the fresh one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geo/Location.h"

class OstraPOI;
class OstraTrip;

namespace OstraTripPOI {

using Completion = std::function<void(std::vector<std::shared_ptr<OstraPOI>>)>;

// The "locations" text: each location in the offset datum as [lat,lng], one
// JSON list, no spaces. Duplicates stay.
std::string stringFromLocations(const std::vector<geo::Location>& locations);
// The places of the trip's points, last point first; repeats stay.
std::vector<std::shared_ptr<OstraPOI>> POIWithTrip(const OstraTrip& trip);
// No locations: the trip's places at once, nothing sent. Otherwise each
// answer's places (an answer that is not a list gives none) then the
// trip's; a failure gives the trip's alone.
void POIWithTripCompletion(const std::vector<geo::Location>& locations, const std::shared_ptr<OstraTrip>& trip,
                           Completion completion);

}  // namespace OstraTripPOI
