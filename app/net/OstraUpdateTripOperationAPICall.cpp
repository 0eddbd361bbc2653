/*
 * Posts a trip's id and name and settles the trip when the answer comes. The success handler
 * compares against the name stored in the request itself, so it can tell an edit made meanwhile
 * from the value that was sent.
 */
#include "app/net/OstraUpdateTripOperationAPICall.h"

#include "app/model/OstraTrip.h"

void OstraUpdateTripOperationAPICall::call() {
    OstraAPICall::call();
    auto request = requestWithPath("trips/update/");
    if (trip) {
        request->setPostValue(trip->travelId, "id");
        request->setPostValue(trip->name().value_or(""), "name");
        if (trip->renamedAt) request->setPostValue(trip->renamedAt->timeIntervalSince1970(), "last_modified");
    }
    request->networkErrorMessage =
        showNetworkErrorDialog ? std::optional<std::string>("ERROR_NETWORK_FAIL_2") : std::nullopt;
    accessor->startAsyncRequest(request);
}

void OstraUpdateTripOperationAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                                                         std::shared_ptr<OstraJsonResponse> response) {
    // Cleared before the early returns, so a name left by an earlier call of this object is not
    // taken for this answer's.
    replacedName.reset();
    if (!trip || !request) return;
    // The name this request carried, not the one the trip has now.
    std::string sent = core::stringValue(request->postDictionary, "name");
    if (trip->name().value_or("") != sent) return;
    trip->dirty = false;
    const Json* answer = response ? response->responseJSON() : nullptr;
    const Json* kept = answer && answer->is_object() ? core::field(*answer, "name") : nullptr;
    // With "Rome" sent, an answer of "Rome", "" or a non-text name ends here; "Paris" goes on to
    // rename the trip.
    if (!kept || !kept->is_string() || kept->get<std::string>().empty() || kept->get<std::string>() == sent) return;
    trip->setName(kept->get<std::string>());
    replacedName = std::move(sent);
}

void OstraUpdateTripOperationAPICall::failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error*,
                                                    std::shared_ptr<OstraJsonResponse>) {
    if (request) request->showNetworkErrorIfNeeded();
}
