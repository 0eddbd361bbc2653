/*
 * Makes the itinerary screens available by class name and ties the keys their openers use to
 * fields of each screen. registerItineraryScreens registers nibs first and then the screens, whose
 * receivers move a passed value into place. Two templates keep the flight editors and the stay
 * editors on one set of keys each. Where an opener passes just a trip's id, tripOfId makes a bare
 * trip for the editor to hold.
 */
#include "app/itineraryscreen/ItineraryScreens.h"

#include "app/itineraryscreen/OstraDatePickerView.h"
#include "app/itineraryscreen/OstraLocationPickController.h"
#include "app/itineraryscreen/OstraNewPOIViewController.h"
#include "app/itineraryscreen/OstraNewFlyViewController.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/itineraryscreen/OstraSearchPOIViewController.h"
#include "app/itineraryscreen/OstraTripJourneyViewController.h"
#include "app/itineraryscreen/RLImagePOIBinderViewController.h"
#include "app/itineraryscreen/RLImagePOIPickerViewController.h"
#include "app/itineraryscreen/RLImagePOISelectedViewController.h"
#include "app/itineraryscreen/RLFlightInputDialog.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/shell/ShellClasses.h"

namespace itineraryscreen {

namespace {

// Nothing is loaded: beyond the id and the created-in-server mark, the trip has the defaults of a
// new OstraTrip, so an editor opened this way cannot count on its other details.
std::shared_ptr<OstraTrip> tripOfId(uint64_t id) {
    auto trip = std::make_shared<OstraTrip>();
    trip->travelId = id;
    trip->setIsCreatedInServer(true);
    return trip;
}

// T must have the fields targetTrip and originalFly. "targetTrip" and "tripId" both write
// targetTrip, so if both are passed, the one received last stands.
template <class T>
void registerFlyEditor(const char* name) {
    // The result's type depends on T, so each receive<...> in the chain needs the word template
    // before it to parse.
    shell::registerOlderScreen<T>(name)
        .template receive<std::shared_ptr<OstraTrip>>("targetTrip",
                                                      [](T& s, std::shared_ptr<OstraTrip> v) { s.targetTrip = std::move(v); })
        .template receive<std::shared_ptr<OstraFlyInfo>>(
            "originalFly", [](T& s, std::shared_ptr<OstraFlyInfo> v) { s.originalFly = std::move(v); })
        .template receive<uint64_t>("tripId", [](T& s, uint64_t id) { s.targetTrip = tripOfId(id); });
}

// As for flights, "targetTrip" and "tripId" share one field; T also needs originalSleep, poi and
// checkInDate.
template <class T>
void registerSleepEditor(const char* name) {
    shell::registerOlderScreen<T>(name)
        .template receive<std::shared_ptr<OstraTrip>>("targetTrip",
                                                      [](T& s, std::shared_ptr<OstraTrip> v) { s.targetTrip = std::move(v); })
        .template receive<std::shared_ptr<OstraSleepInfo>>(
            "originalSleep", [](T& s, std::shared_ptr<OstraSleepInfo> v) { s.originalSleep = std::move(v); })
        .template receive<std::shared_ptr<OstraPOI>>("poi", [](T& s, std::shared_ptr<OstraPOI> v) { s.poi = std::move(v); })
        .template receive<core::Date>("checkInDate", [](T& s, core::Date v) { s.checkInDate = v; })
        .template receive<uint64_t>("tripId", [](T& s, uint64_t id) { s.targetTrip = tripOfId(id); });
}

}  // namespace

void registerItineraryScreens() {
    OstraTripJourneyViewController::registerNib();
    RLFlightInputDialog::registerNib();
    OstraDatePickerView::registerNib();
    OstraNewFlyViewController::registerNib();
    OstraNewSleepViewController::registerNib();

    // Unlike the editors, the trip page gets a bare id through its own setTripId and not as a trip
    // from tripOfId.
    shell::registerOlderScreen<OstraTripJourneyViewController>("OstraTripJourneyViewController")
        .property("trip", &OstraTripJourneyViewController::trip)
        .receive<uint64_t>("tripId", [](OstraTripJourneyViewController& s, uint64_t id) { s.setTripId(id); });
    registerFlyEditor<OstraNewFlyViewController>("OstraNewFlyViewController");
    registerFlyEditor<RLRemoteFlyViewController>("RLRemoteFlyViewController");
    registerSleepEditor<OstraNewSleepViewController>("OstraNewSleepViewController");
    registerSleepEditor<RLRemoteSleepViewController>("RLRemoteSleepViewController");
    registerSleepEditor<OstraEditWaypointSleepViewController>("OstraEditWaypointSleepViewController");
    OstraSearchPOIViewController::registerClasses();
    OstraNewPOIViewController::registerClasses();
    OstraLocationPickController::registerClasses();
    RLImagePOIBinderViewController::registerClasses();
    RLImagePOIPickerViewController::registerClasses();
    RLImagePOISelectedViewController::registerNib();
    // The dialog is a view and not a screen, so it goes into the class registry under ui::View,
    // with a factory and no keys.
    ui::ClassRegistry::shared().registerClass<RLFlightInputDialog, ui::View>(
        RLFlightInputDialog::kClassName, [] { return RLFlightInputDialog::create(); });
}

}  // namespace itineraryscreen
