#pragma once
// The status record of a flight: its number, the two airports and the
// departure time, as the server works them out from the number and day the
// user gave. Lives inside an OstraFlyInfo.
#include <memory>
#include <optional>
#include <string>

#include "app/model/OstraPOI.h"
#include "platform/core/Date.h"

class RLAirport;

class OstraFlightInfo : public OstraPOI {
public:
    // Two new empty airports.
    OstraFlightInfo();
    // The point-of-interest keys, then two new airports filled from
    // "departureCity", "arrivalCity", "departureCode", "arrivalCode" and,
    // when "departureAirportId" is present, the two airport ids; then
    // "flightNo" and "departureDate".
    explicit OstraFlightInfo(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraFlightInfo> initWithCoder(core::KeyedUnarchiver& coder);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // A flight object of the flights or schedule answers: "flight", the
    // airports of "flight_statuses"; when they name no cities, the user's
    // cities of "flight_statuses_user" (completeByUser). The departure time
    // comes from "flight_statuses" > "departure_date" > "date_local" (device
    // zone), else "date_utc" (GMT), else the object's "departure_date" (GMT):
    // a text "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd", or Unix seconds.
    static std::shared_ptr<OstraFlightInfo> flightFromDict(const Json& dict);

    // Both airports have a non-empty city name.
    bool hasInfo() const;
    // Full-width parentheses become ASCII ones; the airport's city name is
    // set when it differs.
    void setDepartureCity(const std::string& city);
    void setArrivalCity(const std::string& city);

    // The point-of-interest fields, the flight number, copies of both
    // airports and the departure time.
    std::shared_ptr<OstraPOI> copy() const override;
    const char* className() const override { return "OstraFlightInfo"; }

    std::string flightNo;
    std::shared_ptr<RLAirport> departureAirport;
    std::shared_ptr<RLAirport> arrivalAirport;
    std::optional<core::Date> departureDate;
    bool completeByUser = false;

protected:
    std::shared_ptr<OstraPOI> newInstance() const override;
};
