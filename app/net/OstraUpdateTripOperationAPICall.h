#pragma once
// Sends a trip's name to the server (POST "trips/update/" with "id" and
// "name"). On success the trip's changed flag (`dirty`) is cleared, but only
// when the name sent is still the trip's name: a rename made while the
// request ran stays pending. There is no working guard: a second call sends
// a second request. No server text is shown; a network failure shows a
// toast only when showNetworkErrorDialog is set.
#include <memory>

#include "app/net/OstraAPICall.h"

class OstraTrip;

class OstraUpdateTripOperationAPICall : public OstraAPICall {
public:
    void call() override;

    // The trip whose name is sent.
    std::shared_ptr<OstraTrip> trip;
    bool showNetworkErrorDialog = false;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
};
