/*
 * Asks the server for the current trip's flights and copies the details onto the local flights
 * that still wait for them. call sends the request; succeedWithRequest compares each item of the
 * answer with the trip's flights and then posts the notification. The trip is read anew from
 * OstraModel when the answer arrives, and flights are matched by id and number, not by position.
 */
#include "app/itinerary/OstraGetFlightInfoAPICall.h"

#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"

namespace {

// A flight without flightInfo gives an empty text, so two such flights count as having the same
// number. Upper case on both sides lets "ca123" match "CA123".
std::string flightNumber(const OstraFlyInfo& fly) {
    return fly.flightInfo ? core::asciiUppercase(fly.flightInfo->flightNo) : "";
}

}  // namespace

void OstraGetFlightInfoAPICall::call() {
    if (isWorking) return;
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    if (!current || !current->isCreatedInServer() || current->travelId == 0) {
        // Nothing to ask yet: end without a request.
        finish();
        return;
    }
    OstraAPICall::call();
    auto request = requestWithPath(core::format("trips/%llu/flights/", current->travelId));
    accessor->startAsyncRequest(request);
}

void OstraGetFlightInfoAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                   std::shared_ptr<OstraJsonResponse> response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    if (answer && answer->is_object() && current) {
        for (const auto& item : core::arrayValue(*answer, "items")) {
            if (!item.is_object()) continue;
            auto read = OstraFlyInfo::flyFromDict(item);
            if (!read) continue;
            for (const auto& fly : current->flies) {
                // The flag selects the flights to fill and is cleared below, so a flight takes the
                // first item that matches and later ones pass it by.
                if (!fly || !fly->needFetchDetailFromServer) continue;
                if (fly->remoteId != read->remoteId || flightNumber(*fly) != flightNumber(*read)) continue;
                fly->flightInfo = read->flightInfo;
                fly->availabelStopovers = read->availabelStopovers;
                fly->needFetchDetailFromServer = false;
            }
        }
    }
    // Posted after the merge, so listeners that look at the trip's flights find the new details in
    // place.
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_FLIGHT_INFO_AVAILABLE);
}
