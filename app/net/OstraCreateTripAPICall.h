#pragma once
// Creates the current trip on the server (POST "trips/create/"). On success
// the trip gets its server id, counts as created and is saved. An answer
// without a usable "id" is a failure (the trip stays local, so the next
// pass creates it again) rather than a trip created with id 0.
// While it runs, the status bar shows "SYNCING". A second call while it is
// working does nothing.
#include <memory>

#include "app/net/OstraAPICall.h"

class OstraTrip;

class OstraCreateTripAPICall : public OstraAPICall {
public:
    void call() override;

    // The local trip to create on the server.
    std::shared_ptr<OstraTrip> handlingTrip;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
    void canceledRequest(std::shared_ptr<OstraJsonRequest> request) override;
};
