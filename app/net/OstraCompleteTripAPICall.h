#pragma once
// Ends a trip on the server (POST "trips/end/" with "time", its end date or
// now, and "id"). The trip is marked completingInServer while it runs. On
// success the trip is filled from the answer; on the phone the user is asked
// to share the new mileage (mileage above 0; the prompt keeps the command
// alive while it is up, and the trip stays completingInServer until it is
// answered or dismissed)
// or the finished trip is shared (mileage 0, with points); the current trip
// is cleared when it is the trip that was ended; V_COMPLETE_TRIP is posted on
// the system centre with the ended trip's id under "filterkey". Failure and cancel only clear completingInServer (a
// network failure shows its toast; a server error the request's alert).
#include <memory>

#include "app/net/OstraAPICall.h"
#include "platform/ui/AlertView.h"

class OstraTrip;

// Posted on the system notification centre (no object, no user info) when
// a trip was ended on the server.
inline constexpr const char* V_COMPLETE_TRIP = "V_COMPLETE_TRIP";

class OstraCompleteTripAPICall : public OstraAPICall, public ui::AlertViewDelegate {
public:
    void call() override;

    // The mileage prompt's answer: SHARE_NOW shares the new mileage, once
    // the prompt has gone.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    // The prompt has gone (answered or dismissed from code): the trip is no
    // longer completing, the chosen share starts and the alert lets the
    // command go.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;

    // The trip to end.
    std::shared_ptr<OstraTrip> trip;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
    void canceledRequest(std::shared_ptr<OstraJsonRequest> request) override;

private:
    bool shareChosen_ = false;
};
