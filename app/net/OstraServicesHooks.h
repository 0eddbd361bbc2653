#pragma once
// What commands and business requests ask of the app-services hub's sharing
// operations, which live with the hub. The hub installs its own slots when
// it is built; until then sharing does nothing. Tests install recorders.
// Main loop only; reset with the process state.
#include <functional>
#include <memory>

class OstraTrip;

struct OstraServicesHooks {
    // Share the new mileage of an ended trip.
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareNewMilageWithTrip;
    // Share an ended trip (its points).
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareFinishedTrip;

    static OstraServicesHooks& shared();
    static OstraServicesHooks defaults();
};
