#pragma once
// Sends a trip's name to the server (POST "trips/update/" with "id", "name"
// and, when the user renamed it, "last_modified": when, so a rename made
// later on another device is not replaced by this one). On success the
// trip's changed flag (`dirty`) is cleared, but only when the name sent is
// still the trip's name: a rename made while the request ran stays pending.
// The answer's "name" is the name the server keeps: when it is another
// (a later rename from another device), the trip takes it and
// `replacedName` holds the name this device had sent.
// There is no working guard: a second call sends a second request. No
// server text is shown; a network failure shows a toast only when
// showNetworkErrorDialog is set.
#include <memory>
#include <optional>
#include <string>

#include "app/net/OstraAPICall.h"

class OstraTrip;

class OstraUpdateTripOperationAPICall : public OstraAPICall {
public:
    void call() override;

    // The trip whose name is sent.
    std::shared_ptr<OstraTrip> trip;
    bool showNetworkErrorDialog = false;
    // After a success: the name sent, when the server keeps another one.
    std::optional<std::string> replacedName;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
};
