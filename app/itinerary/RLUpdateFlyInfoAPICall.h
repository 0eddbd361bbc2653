#pragma once
// Completes the departure and arrival of a flight already on the server:
// PUT flights/<id>/airports/ with both airport ids when both are known
// (other than 0), else PUT flights/<id>/info/ with the two city names (an
// empty name is left out). Success clears needUpdateDepartureArrivalInformation
// (the sync date is not touched); every way out clears `syncing`. A second
// call while working does nothing.
#include <memory>

#include "app/net/OstraAPICall.h"

class OstraFlyInfo;

class RLUpdateFlyInfoAPICall : public OstraAPICall {
public:
    void call() override;

    std::shared_ptr<OstraFlyInfo> fly;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
    void canceledRequest(std::shared_ptr<OstraJsonRequest> request) override;
};
