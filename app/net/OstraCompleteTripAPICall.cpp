/*
 * Posts the end of a trip and settles the trip's local state from the outcome. call() raises
 * completingInServer and gives the request to the accessor; success, failure and cancel lower it,
 * but the mileage prompt raises it again until the alert is answered or dismissed. The alert
 * callbacks work as a pair: the click records the choice in shareChosen_ and the dismissal acts on
 * it.
 */
#include "app/net/OstraCompleteTripAPICall.h"

#include <utility>

#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/net/OstraServicesHooks.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"

void OstraCompleteTripAPICall::call() {
    OstraAPICall::call();
    auto request = requestWithPath("trips/end/");
    request->titleForErrorMsg = core::localized("ERROR_END_TRIP_FAIL");
    core::Date end = trip && trip->endDate ? *trip->endDate : core::Date::now();
    request->setPostValue(end.timeIntervalSince1970(), "time");
    // Both branches are uint64_t, so a call without a trip posts the id 0 in the same form as a
    // real one.
    request->setPostValue(trip ? trip->travelId : uint64_t(0), "id");
    if (trip) trip->completingInServer = true;
    accessor->startAsyncRequest(request);
}

void OstraCompleteTripAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                                                  std::shared_ptr<OstraJsonResponse> response) {
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (trip) {
        // Runs before mileage and points are tested below, so the choice between prompt and plain
        // share sees what the answer put into the trip.
        if (answer && answer->is_object()) trip->setWithDict(*answer);
        trip->completingInServer = false;
    }

    bool phone = core::Device::idiom() != core::Idiom::Pad;
    if (phone && trip) {
        if (trip->mileage > 0) {
            auto model = OstraModel::sharedInstance();
            std::string name = trip->name().value_or("");
            // The arguments follow the word order of the localized sentence: name first in
            // Chinese, mileage first otherwise. A translation that moves its placeholders needs
            // the matching order here.
            std::string text = model->chinese ? core::localizedFormat("SHARE_NEW_MILEAGE_PROMPT", name, trip->mileage)
                                              : core::localizedFormat("SHARE_NEW_MILEAGE_PROMPT", trip->mileage, name);
            auto self = std::static_pointer_cast<OstraCompleteTripAPICall>(shared_from_this());
            auto alert =
                ui::AlertView::create(std::nullopt, text, std::static_pointer_cast<ui::AlertViewDelegate>(self),
                                      core::localized("LATER"), {core::localized("SHARE_NOW")});
            // Ended, but not done with the user yet.
            trip->completingInServer = true;
            // The alert holds the command, never the other way round: its delegate is weak.
            alert->onClick = [self](ui::AlertView&, int) {};
            alert->show();
        } else if (!trip->points.empty()) {
            if (auto& share = OstraServicesHooks::shared().shareFinishedTrip) share(trip);
        }
    }

    // Taken from what was posted rather than from trip, which the answer may have refilled or
    // which may be null.
    uint64_t postedId = request ? core::idValue(request->postDictionary, "id") : 0;
    auto model = OstraModel::sharedInstance();
    if (auto current = model->currentTripInfo(); current && current->travelId == postedId) model->clearCurrentTrip();

    // The ended trip's id, so an editor of another trip stays open.
    core::NotificationCenter::defaultCenter()->post(V_COMPLETE_TRIP, nullptr, core::UserInfo(Json{{"filterkey", postedId}}));
}

void OstraCompleteTripAPICall::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (trip) trip->completingInServer = false;
    // The alert has one other button, SHARE_NOW; LATER leaves the flag false.
    shareChosen_ = index == alert.firstOtherButtonIndex();
}

// Lowers the flag here as well, because a dismissal from code brings no click. The exchange clears
// the choice while reading it, so one click leads to one share at the most.
void OstraCompleteTripAPICall::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) {
    if (trip) trip->completingInServer = false;
    // The share once the prompt has gone: what the user chose comes before a
    // link that waited for the answer.
    if (std::exchange(shareChosen_, false) && trip)
        if (auto& share = OstraServicesHooks::shared().shareNewMilageWithTrip) share(trip);
    // Its dismissal holds this delegate until it returns.
    alert.onClick = nullptr;
}

void OstraCompleteTripAPICall::failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error*,
                                             std::shared_ptr<OstraJsonResponse>) {
    if (trip) trip->completingInServer = false;
    if (request) request->showNetworkErrorIfNeeded();
}

void OstraCompleteTripAPICall::canceledRequest(std::shared_ptr<OstraJsonRequest>) {
    if (trip) trip->completingInServer = false;
}
