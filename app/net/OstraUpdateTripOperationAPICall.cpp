#include "app/net/OstraUpdateTripOperationAPICall.h"

#include "app/model/OstraTrip.h"

void OstraUpdateTripOperationAPICall::call() {
    OstraAPICall::call();
    auto request = requestWithPath("trips/update/");
    if (trip) {
        request->setPostValue(trip->travelId, "id");
        request->setPostValue(trip->name().value_or(""), "name");
    }
    request->networkErrorMessage =
        showNetworkErrorDialog ? std::optional<std::string>("ERROR_NETWORK_FAIL_2") : std::nullopt;
    accessor->startAsyncRequest(request);
}

void OstraUpdateTripOperationAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                                                         std::shared_ptr<OstraJsonResponse>) {
    if (!trip || !request) return;
    // The name this request carried, not the one the trip has now.
    std::string sent = core::stringValue(request->postDictionary, "name");
    if (trip->name().value_or("") == sent) trip->dirty = false;
}

void OstraUpdateTripOperationAPICall::failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error*,
                                                    std::shared_ptr<OstraJsonResponse>) {
    if (request) request->showNetworkErrorIfNeeded();
}
