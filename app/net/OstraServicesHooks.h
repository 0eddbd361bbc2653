#pragma once
// What commands and business requests ask of the app-services hub's sharing
// operations, which live with the hub. The hub installs its own slots when
// it is built; until then sharing does nothing, except that a WeChat share
// is still reported to the server (a fire-and-forget POST of
// "accounts/shared_to_wechat/" with "trip_id" and "type" "1" for a chat, "2"
// for moments). Tests install recorders. Main loop only; reset with the
// process state.
#include <cstdint>
#include <functional>
#include <memory>

class OstraTrip;

struct OstraServicesHooks {
    // Share the new mileage of an ended trip.
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareNewMilageWithTrip;
    // Share an ended trip (its points).
    std::function<void(const std::shared_ptr<OstraTrip>& trip)> shareFinishedTrip;
    // A trip was shared to WeChat: to a chat (isSession) or to moments.
    std::function<void(uint64_t tripId, bool isSession)> reportShareToWeixin;

    static OstraServicesHooks& shared();
    static OstraServicesHooks defaults();
};
