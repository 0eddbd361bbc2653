#pragma once
// Sends one flight (create or update) or one hotel stay (create, update or
// delete) of a trip to the server:
//   flight without a sync date   POST trips/<trip id>/flights/
//   flight with a sync date      PUT  flights/<flight id>/
//   active stay, no sync date    POST trips/<trip id>/hotels/
//   active stay with sync date   PUT  trips/hotels/<stay id>/
//   inactive stay, sync date and a server id: DELETE trips/hotels/<stay id>/
//   any other inactive stay: no request; it leaves the trip's stays and the
//   delegate hears apiCallSucceed on the next turn of the main loop.
// When both `fly` and `sleep` are set, the flight is sent; with neither,
// call ends the command without a request or a report. The item is
// `syncing` while its request runs; success records the new server id (for
// a creation) and the sync date; failure and cancel leave the item pending.
// A second call while working does nothing. No error alert is shown.
#include <memory>
#include <string>

#include "app/net/OstraAPICall.h"
#include "platform/core/Date.h"
#include "platform/core/TimeZone.h"

class OstraFlyInfo;
class OstraSleepInfo;
class OstraTrip;

class OstraNewFlysHotelAPICall : public OstraAPICall {
public:
    void call() override;

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraFlyInfo> fly;
    std::shared_ptr<OstraSleepInfo> sleep;

    // Form texts shared with the other flight calls: a day as "yyyy-MM-dd"
    // in the device's zone, a zone's description, and a price as the
    // shortest text of its single-precision value.
    static std::string dayText(core::Date date);
    static std::string zoneDescription(const core::TimeZone& zone);
    static std::string feeText(const std::optional<std::string>& price);

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
    void canceledRequest(std::shared_ptr<OstraJsonRequest> request) override;

private:
    void callForFly();
    void callForSleep();
    void removeSleepFromTrip();
    bool deleting_ = false;
    bool wasNew_ = false;
};
