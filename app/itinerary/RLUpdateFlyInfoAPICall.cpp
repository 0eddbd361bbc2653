/*
 * Sends the two ends of a flight to the server, by airport id when both ids are known and by city
 * name otherwise. call marks the flight as syncing and starts one request, and the result method
 * that runs afterwards clears the mark. fly must stay set until then, because those methods use it
 * unchecked.
 */
#include "app/itinerary/RLUpdateFlyInfoAPICall.h"

#include "app/itinerary/RLAirport.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "platform/core/Format.h"
#include "platform/outside/Analytics.h"

void RLUpdateFlyInfoAPICall::call() {
    if (isWorking) return;
    if (!fly) {
        finish();
        return;
    }
    OstraAPICall::call();
    fly->syncing = true;
    auto info = fly->flightInfo;
    // Without flight info both airports are null, and the request goes to the info path with no
    // city fields.
    auto departure = info ? info->departureAirport : nullptr;
    auto arrival = info ? info->arrivalAirport : nullptr;
    std::string id = core::format("%llu", fly->remoteId);
    std::shared_ptr<OstraJsonRequest> request;
    // The ids count only as a pair: with a departure id of 12 and an arrival id of 0, both ends
    // are sent by city name.
    if (departure && arrival && departure->airportId != 0 && arrival->airportId != 0) {
        request = requestWithPath(core::format("flights/%@/airports/", id));
        request->setPostValue(departure->airportId, "departure_airport");
        request->setPostValue(arrival->airportId, "arrival_airport");
    } else {
        request = requestWithPath(core::format("flights/%@/info/", id));
        if (departure && !departure->cityName.empty()) request->setPostValue(departure->cityName, "departure_city");
        if (arrival && !arrival->cityName.empty()) request->setPostValue(arrival->cityName, "arrival_city");
    }
    request->isPost = true;
    request->httpMethod = "PUT";
    accessor->startAsyncRequest(request);
}

void RLUpdateFlyInfoAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest>, std::shared_ptr<OstraJsonResponse>) {
    fly->syncing = false;
    // Cleared on success only, so after a failure or a cancel the flight is still marked as
    // needing the update.
    fly->needUpdateDepartureArrivalInformation = false;
    outside::Analytics::event("补充航班信息");
}

void RLUpdateFlyInfoAPICall::failedRequest(std::shared_ptr<OstraJsonRequest>, const core::Error*,
                                           std::shared_ptr<OstraJsonResponse>) {
    fly->syncing = false;
}

void RLUpdateFlyInfoAPICall::canceledRequest(std::shared_ptr<OstraJsonRequest>) { fly->syncing = false; }
