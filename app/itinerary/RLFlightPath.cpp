/*
 * Builds the text for one leg of a flight from the city names of its two airports.
 */
#include "app/itinerary/RLFlightPath.h"

#include <optional>

#include "app/itinerary/RLAirport.h"
#include "platform/core/Format.h"

std::string RLFlightPath::description() const {
    // A missing airport gives no value and an unnamed city an empty text, so the results differ:
    // "(null)-Paris" and "-Paris".
    auto city = [](const std::shared_ptr<RLAirport>& airport) -> std::optional<std::string> {
        if (!airport) return std::nullopt;
        return airport->cityName;
    };
    return core::format("%@-%@", city(departureAirport), city(arrivalAirport));
}
