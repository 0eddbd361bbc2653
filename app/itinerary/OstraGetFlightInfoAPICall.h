#pragma once
// Fetches the details the server worked out for the current trip's flights
// (GET trips/<id>/flights/) and merges them into the flights still waiting
// for them (same server id, same flight number ignoring case). Posts
// VNOTIFICATION_FLIGHT_INFO_AVAILABLE after every successful answer, even
// when nothing matched. Without a current trip on the server, call sends
// nothing and the command ends (no report). Failures change nothing.
#include <memory>

#include "app/net/OstraAPICall.h"

// Posted on the system notification centre (no object, no user info).
inline constexpr const char* VNOTIFICATION_FLIGHT_INFO_AVAILABLE = "VNOTIFICATION_FLIGHT_INFO_AVAILABLE";

class OstraGetFlightInfoAPICall : public OstraAPICall {
public:
    void call() override;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
};
