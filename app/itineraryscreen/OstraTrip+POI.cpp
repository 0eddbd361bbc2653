/*
 * Gathers places for a trip, those the server finds near some locations first and the trip's own
 * after them. Without locations the completion runs before the call returns, with the trip's
 * places alone; otherwise it runs from the request's handlers. A failed request still delivers the
 * trip's places.
 */
#include "app/itineraryscreen/OstraTrip+POI.h"

#include "app/map/MarsCoordinate.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Json.h"

namespace OstraTripPOI {

std::string stringFromLocations(const std::vector<geo::Location>& locations) {
    Json pairs = Json::array();
    for (const auto& location : locations) {
        // Sent in the offset datum, latitude first; no locations would give "[]".
        const geo::Coordinate c = MarsCoordinateFromWGS84(location.coordinate);
        pairs.push_back(Json::array({c.latitude, c.longitude}));
    }
    return pairs.dump();
}

std::vector<std::shared_ptr<OstraPOI>> POIWithTrip(const OstraTrip& trip) {
    std::vector<std::shared_ptr<OstraPOI>> out;
    // Last waypoint first. The test precedes the decrement: size 3 visits 2, 1, 0, and size 0 ends
    // without wrapping. A place used by two waypoints is listed twice.
    for (size_t i = trip.points.size(); i-- > 0;) {
        const auto& point = trip.points[i];
        if (auto poi = point ? point->poi() : nullptr) out.push_back(std::move(poi));
    }
    return out;
}

void POIWithTripCompletion(const std::vector<geo::Location>& locations, const std::shared_ptr<OstraTrip>& trip,
                           Completion completion) {
    if (!completion) return;
    // Holds the trip until the answer comes and reads its points only then; a null trip yields an
    // empty list.
    auto tripPlaces = [trip] { return trip ? POIWithTrip(*trip) : std::vector<std::shared_ptr<OstraPOI>>{}; };
    if (locations.empty()) {
        completion(tripPlaces());
        return;
    }
    RLInterfaceManager::shared()->get(
        "trips/pois/nearby/", Json{{"locations", stringFromLocations(locations)}},
        [completion, tripPlaces](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            std::vector<std::shared_ptr<OstraPOI>> places;
            // An answer that is not an array counts as no nearby places.
            if (json.is_array())
                for (const auto& item : json)
                    if (item.is_object())
                        if (auto poi = OstraPOI::poiFromDict(item)) places.push_back(std::move(poi));
            auto own = tripPlaces();
            places.insert(places.end(), own.begin(), own.end());
            completion(std::move(places));
        },
        [completion, tripPlaces](const std::optional<std::string>&, const std::optional<core::Error>&) {
            completion(tripPlaces());
        });
}

}  // namespace OstraTripPOI
