/*
 * Sends one flight or one stay to the server and keeps the item's sync state in step with the
 * request. call picks the flight or the stay path, which marks the item as syncing, notes the kind
 * of request in wasNew_ and deleting_, and starts it. succeedWithRequest reads those two flags to
 * decide what to record; failure and cancel only clear the syncing mark. An inactive stay that
 * cannot be deleted on the server takes a path of its own, which reports success without a
 * request.
 */
#include "app/itinerary/OstraNewFlysHotelAPICall.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "app/category/NSTimeZone+Location.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"

// The zone decides the day: 23:30 UTC on 1 May becomes 2 May on a device at UTC+8.
std::string OstraNewFlysHotelAPICall::dayText(core::Date date) {
    core::DateFormatter formatter("yyyy-MM-dd");
    formatter.setTimeZone(core::TimeZone::localTimeZone());
    return formatter.stringFromDate(date);
}

std::string OstraNewFlysHotelAPICall::zoneDescription(const core::TimeZone& zone) { return zone.description(); }

std::string OstraNewFlysHotelAPICall::feeText(const std::optional<std::string>& price) {
    // strtof reads only the leading number, so "199.90" ends up as "199.9", "12abc" as "12", and a
    // missing price or a text without a number as "0".
    float value = price ? std::strtof(price->c_str(), nullptr) : 0.0f;
    char buffer[32];
    // The shortest text of a float takes far fewer than 32 characters, so the conversion cannot
    // run out of buffer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void OstraNewFlysHotelAPICall::call() {
    if (isWorking) return;
    if (!fly && !sleep) {
        // Nothing to send: the command just ends.
        finish();
        return;
    }
    OstraAPICall::call();
    // The object can be called again after a delete, so the flag is cleared before a path is
    // chosen; left set, it would make the next success remove the stay.
    deleting_ = false;
    if (fly)
        callForFly();
    else
        callForSleep();
}

void OstraNewFlysHotelAPICall::callForFly() {
    fly->syncing = true;
    // Without a sync date the item counts as not yet created on the server. The answer is kept in
    // a member because succeedWithRequest needs it to know whether to read a new id.
    wasNew_ = !fly->syncDate.has_value();
    uint64_t tripId = trip ? trip->travelId : 0;
    auto request = wasNew_ ? requestWithPath(core::format("trips/%llu/flights/", tripId))
                           : requestWithPath(core::format("flights/%llu/", fly->remoteId));
    if (fly->flightInfo) request->setPostValue(fly->flightInfo->flightNo, "flight");
    if (fly->departureDate) request->setPostValue(dayText(*fly->departureDate), "departure_date");
    // dayText works in the device's zone, so the same zone goes with the day.
    request->setPostValue(zoneDescription(core::TimeZone::localTimeZone()), "departure_date_timezone");
    request->isPost = true;
    if (!wasNew_) request->httpMethod = "PUT";
    accessor->startAsyncRequest(request);
}

void OstraNewFlysHotelAPICall::callForSleep() {
    if (!sleep->isActive) {
        // The delete path is built from the server id, so a stay with a sync date but an id of 0
        // is dropped locally too.
        if (sleep->syncDate && sleep->remoteId != 0) {
            sleep->syncing = true;
            deleting_ = true;
            wasNew_ = false;
            auto request = requestWithPath(core::format("trips/hotels/%llu/", sleep->remoteId));
            request->httpMethod = "DELETE";
            // A stored answer must never stand in for a delete.
            request->disableCache = true;
            accessor->startAsyncRequest(request);
            return;
        }
        // The server never had it: drop it here and report at once.
        sleep->syncDate = core::Date::now();
        sleep->syncing = false;
        removeSleepFromTrip();
        // The captured pointer keeps the command alive until the block has run, even if its owner
        // lets go of it.
        auto self = shared_from_this();
        core::dispatchMain([self] {
            if (!self->isWorking) return;  // cancelled meanwhile: no outcome
            // Cleared before the delegate is told, so the delegate sees a command that is no
            // longer working.
            self->isWorking = false;
            // The delegate is held weakly; if it is gone, the report is skipped and the command
            // still finishes.
            if (auto d = self->delegate.lock()) d->apiCallSucceed(self);
            self->finish();
        });
        return;
    }

    sleep->syncing = true;
    wasNew_ = !sleep->syncDate.has_value();
    uint64_t tripId = trip ? trip->travelId : 0;
    auto request = wasNew_ ? requestWithPath(core::format("trips/%llu/hotels/", tripId))
                           : requestWithPath(core::format("trips/hotels/%llu/", sleep->remoteId));
    request->setPostValue(dayText(sleep->checkinDate()), "check_in_date");
    // Without a hotel, or with coordinates that are not valid, there is no place to take a zone
    // from and the field is left out.
    if (sleep->hotel && geo::CoordinateIsValid(sleep->hotel->coord))
        request->setPostValue(zoneDescription(Location::timeZoneFromLocation(sleep->hotel->coord)),
                              "check_in_date_timezone");
    request->setPostValue(dayText(sleep->checkoutDate()), "check_out_date");
    if (auto currency = sleep->currency()) request->setPostValue(*currency, "currency");
    request->setPostValue(feeText(sleep->price), "fee");
    // A stay without a hotel still sends both hotel fields, as 0, whereas a missing currency is
    // left out.
    request->setPostValue(sleep->hotel ? sleep->hotel->id : uint64_t(0), "hotel_id");
    request->setPostValue(sleep->hotel && sleep->hotel->verified ? 1 : 0, "hotel_verified");
    if (!wasNew_) request->httpMethod = "PUT";
    accessor->startAsyncRequest(request);
}

void OstraNewFlysHotelAPICall::removeSleepFromTrip() {
    if (!trip || !sleep) return;
    auto& sleeps = trip->sleeps;
    // Elements are compared with the command's own pointer, so this stay goes and others with the
    // same dates or hotel remain in order.
    sleeps.erase(std::remove(sleeps.begin(), sleeps.end(), sleep), sleeps.end());
}

void OstraNewFlysHotelAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                  std::shared_ptr<OstraJsonResponse> response) {
    // The flight comes first here as in call, so the item updated is the one that was sent when
    // both are set.
    OstraSyncModel* item = fly ? static_cast<OstraSyncModel*>(fly.get()) : static_cast<OstraSyncModel*>(sleep.get());
    if (!item) return;
    if (deleting_) {
        item->syncDate = core::Date::now();
        item->syncing = false;
        // A stay deleted through the server leaves the trip only here, after the success; if the
        // request fails or is cancelled, it stays in the list.
        removeSleepFromTrip();
        return;
    }
    if (wasNew_) {
        const Json* answer = response ? response->responseDictionary() : nullptr;
        // Only a creation takes its id from the answer, and an answer that is not an object gives
        // 0. An update keeps the id it was sent with.
        item->remoteId = answer && answer->is_object() ? core::idValue(*answer, "id") : 0;
    }
    item->syncDate = core::Date::now();
    item->syncing = false;
}

// The sync date is left alone, so calling again picks the same kind of request: a failed creation
// is sent as a creation once more.
void OstraNewFlysHotelAPICall::failedRequest(std::shared_ptr<OstraJsonRequest>, const core::Error*,
                                             std::shared_ptr<OstraJsonResponse>) {
    if (fly)
        fly->syncing = false;
    else if (sleep)
        sleep->syncing = false;
}

// Without this a cancelled item would go on looking as if its request were still running.
void OstraNewFlysHotelAPICall::canceledRequest(std::shared_ptr<OstraJsonRequest>) {
    if (fly)
        fly->syncing = false;
    else if (sleep)
        sleep->syncing = false;
}
