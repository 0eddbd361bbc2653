#pragma once
// One airport as the server describes it: name, IATA code, city, id and
// time zone. Flights keep their departure, arrival and stopover airports as
// these. The time zone is neither archived nor copied: an airport read back
// from the device's store, or a copy, has none.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/TimeZone.h"

class RLAirport : public core::Archivable {
public:
    // airportId 0, everything else empty.
    RLAirport() = default;
    // Reads "name", "iata", "cityName" and "airportId"; no time zone.
    explicit RLAirport(core::KeyedUnarchiver& coder);
    static std::shared_ptr<RLAirport> initWithCoder(core::KeyedUnarchiver& coder);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // "name", "iata" and "city_name" as texts, "id" as a 64-bit id (number or
    // decimal text), "timezone" as a zone name (no zone when missing or
    // unknown). Never nullptr: a missing or non-object value gives an empty
    // airport.
    static std::shared_ptr<RLAirport> airportFromDict(const Json* dict);
    static std::shared_ptr<RLAirport> airportFromDict(const Json& dict) { return airportFromDict(&dict); }

    // name, iata, cityName and airportId; the copy has no time zone.
    std::shared_ptr<RLAirport> copy() const;

    std::string name;
    std::string iata;
    std::string cityName;
    uint64_t airportId = 0;
    std::optional<core::TimeZone> timeZone;
};
