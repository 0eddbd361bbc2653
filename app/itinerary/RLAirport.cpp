/*
 * Fills an airport from the server's JSON or from an archive, and writes it to an archive. The two
 * sources use different keys: the city is "city_name" in the JSON and "cityName" in the archive,
 * the id "id" and "airportId".
 */
#include "app/itinerary/RLAirport.h"

#include "app/category/NSNumber+idValue.h"
#include "app/model/RLModelValues.h"

RL_ARCHIVABLE_CLASS(RLAirport);

RLAirport::RLAirport(core::KeyedUnarchiver& coder) {
    name = coder.decodeStringForKey("name");
    iata = coder.decodeStringForKey("iata");
    cityName = coder.decodeStringForKey("cityName");
    airportId = coder.decodeUInt64ForKey("airportId");
}

std::shared_ptr<RLAirport> RLAirport::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<RLAirport>(coder);
}

// The keys and value types must match those of the decoding constructor; changing one on a single
// side would lose that field when the airport is read back.
void RLAirport::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeString(name, "name");
    coder.encodeString(iata, "iata");
    coder.encodeString(cityName, "cityName");
    coder.encodeUInt64(airportId, "airportId");
}

std::shared_ptr<RLAirport> RLAirport::airportFromDict(const Json* dict) {
    auto airport = std::make_shared<RLAirport>();
    // The test for a missing value comes first, because is_object already needs a real object
    // behind the pointer.
    if (core::isMissing(dict) || !dict->is_object()) return airport;
    airport->name = RLModelValues::textOrEmpty(*dict, "name");
    airport->iata = RLModelValues::textOrEmpty(*dict, "iata");
    airport->cityName = RLModelValues::textOrEmpty(*dict, "city_name");
    airport->airportId = idValue::idValue(core::field(*dict, "id"));
    if (auto zone = RLModelValues::textOf(*dict, "timezone"))
        airport->timeZone = core::TimeZone::timeZoneWithName(*zone);
    return airport;
}

// Fields are copied one by one, so a field added to the class is left out of copies until it is
// added here.
std::shared_ptr<RLAirport> RLAirport::copy() const {
    auto airport = std::make_shared<RLAirport>();
    airport->name = name;
    airport->iata = iata;
    airport->cityName = cityName;
    airport->airportId = airportId;
    return airport;
}
