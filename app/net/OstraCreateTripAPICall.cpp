/*
 * Sends a local trip to the server and writes the server's id back into it. call() shows the
 * status bar text and starts the request; each way the request can end hides that text again. Only
 * an answer with a nonzero id changes the trip and saves it.
 */
#include "app/net/OstraCreateTripAPICall.h"

#include <cmath>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/StatusBarTextWindow.h"

void OstraCreateTripAPICall::call() {
    // Tested before anything else, as two requests in flight could create the same trip twice.
    if (isWorking) return;
    OstraAPICall::call();
    ui::StatusBarTextWindow::shared().showText(core::localized("SYNCING"));

    auto request = requestWithPath("trips/create/");
    request->titleForErrorMsg = core::localized("ERROR_CREATE_TRIP_FAIL");
    const auto& trip = handlingTrip;
    if (trip) {
        request->setPostValue(trip->name().value_or(""), "name");
        request->setPostValue(trip->wifiOnly ? 1 : 0, "wifi_sync");
        request->setPostValue(static_cast<unsigned>(trip->privacy), "privacy");
        // Whole seconds, rounded down: 100.9 is sent as 100.
        request->setPostValue(static_cast<int64_t>(std::floor(trip->startDate().timeIntervalSince1970())), "time");
        // Place fields are left out when unknown, unlike the name, which is sent empty.
        if (trip->countryCode) request->setPostValue(*trip->countryCode, "country");
        if (trip->province) request->setPostValue(*trip->province, "province");
        if (trip->city) request->setPostValue(*trip->city, "city");
    }
    accessor->startAsyncRequest(request);
}

void OstraCreateTripAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                std::shared_ptr<OstraJsonResponse> response) {
    ui::StatusBarTextWindow::shared().hide();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // A missing answer and one that is not an object both become 0, so the single test below
    // covers them.
    uint64_t id = answer && answer->is_object() ? core::idValue(*answer, "id") : 0;
    if (id == 0 || !handlingTrip) {
        // Without a server id the trip is not on the server: keep it local.
        rejectAnswer(0);
        return;
    }
    // Id and created mark are set before the save, so that the archive holds both.
    handlingTrip->travelId = id;
    handlingTrip->setIsCreatedInServer(true);
    // Saved into its user's archive even when that user signed out meanwhile:
    // otherwise the trip is created on the server a second time.
    OstraModel::sharedInstance()->saveTrip(handlingTrip);
    outside::Analytics::event("新建旅程");
}

void OstraCreateTripAPICall::failedRequest(std::shared_ptr<OstraJsonRequest>, const core::Error*,
                                           std::shared_ptr<OstraJsonResponse>) {
    // Nothing else on this path takes "SYNCING" down, so leaving this out would keep it on screen.
    ui::StatusBarTextWindow::shared().hide();
}

void OstraCreateTripAPICall::canceledRequest(std::shared_ptr<OstraJsonRequest>) {
    ui::StatusBarTextWindow::shared().hide();
}
