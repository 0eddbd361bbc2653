#pragma once
// One leg of a flight's route: from one of its stopover airports to a later
// one. The itinerary offers a flight's legs by their description.
#include <memory>
#include <string>

class RLAirport;

class RLFlightPath {
public:
    // "<departure city>-<arrival city>"; a missing airport reads as "(null)".
    std::string description() const;

    std::shared_ptr<RLAirport> departureAirport;
    std::shared_ptr<RLAirport> arrivalAirport;
};
