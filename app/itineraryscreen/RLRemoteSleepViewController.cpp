// The two variants of the stay editor: an uploaded trip's (sent at once) and
// the waypoint editor's.
#include "app/category/NSDate+RLDate.h"
#include "app/itinerary/OstraNewFlysHotelAPICall.h"
#include "app/itineraryscreen/Currencies.h"
#include "app/itineraryscreen/OstraNewSleepViewController.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLSleepPool.h"
#include "app/shell/RLContext.h"
#include "platform/core/ThreadCheck.h"
#include "platform/ui/NavigationController.h"

// ---- Uploaded trip ----

std::shared_ptr<RLRemoteSleepViewController> RLRemoteSleepViewController::initWithDefaultView() {
    return initWithNibName<RLRemoteSleepViewController>(kNibName);
}

// A request may outlive the screen. It is detached here, not cancelled, so its result is no longer
// reported to this screen.
RLRemoteSleepViewController::~RLRemoteSleepViewController() {
    if (call) call->delegate.reset();
}

// Stores the form, marks the trip as changed and then either pops at once, when the stay needs no
// sync, or sends it. While a request runs the screen stays open, and apiCallSucceed closes it.
void RLRemoteSleepViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!targetTrip || !editingSleep) return;
    // Id 0 stands for no earlier hotel. A new stay at hotel 12 therefore records it as the trip's
    // latest place, while editing a stay that keeps hotel 12 does not.
    const uint64_t originalHotel = originalSleep && originalSleep->hotel ? originalSleep->hotel->id : 0;
    if (editingSleep->hotel && !editingSleep->hotel->name.empty() && editingSleep->hotel->id != originalHotel)
        targetTrip->setLatestAddedPOI(editingSleep->hotel);
    if (!storeFormIntoCopy()) return;
    storeThroughPool(originalSleep != nullptr);
    targetTrip->changedInServer = true;
    if (!editingSleep->needSyncToServer()) {
        if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        return;
    }
    // An earlier request may still be running when done() is called again. It is detached before
    // the cancel, so the cancel cannot report back to this screen.
    if (call) {
        call->delegate.reset();
        call->cancel();
    }
    call = OstraAPICall::create<OstraNewFlysHotelAPICall>();
    call->trip = targetTrip;
    call->sleep = editingSleep;
    call->delegate = selfAs<RLRemoteSleepViewController>();
    showWVProgressHUD();
    call->call();
}

void RLRemoteSleepViewController::apiCallSucceed(std::shared_ptr<OstraAPICall>) {
    hideWVProgressHUD();
    returnToAsker(true);
}

// The screen stays open and done() can be tried again; the stay has already gone through the pool
// by then.
void RLRemoteSleepViewController::apiCallFailed(std::shared_ptr<OstraAPICall>, int) { hideWVProgressHUD(); }

// Opens an editor on a new stay at `poi`, of the plain kind for the current trip and the uploading
// kind for another. Trips are compared by pointer, so a second object for the same trip counts as
// another. Without a context or a date under `dateKey`, newStayAt derives the days from the trip.
std::shared_ptr<OstraNewSleepViewController> RLRemoteSleepViewController::checkInHotel(int dateKey) {
    RL_ASSERT_MAIN_THREAD();
    if (!targetTrip || !poi) return nullptr;
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    std::shared_ptr<OstraNewSleepViewController> editor;
    if (current && current == targetTrip)
        editor = OstraNewSleepViewController::initWithDefaultView();
    else
        editor = RLRemoteSleepViewController::initWithDefaultView();
    editor->context = context;
    editor->targetTrip = targetTrip;
    editor->poi = poi;
    // `originalSleep` is not set here; while it is null, done() treats the stay as new.
    editor->editingSleep = newStayAt(poi, *targetTrip, context ? context->get(dateKey).get<core::Date>() : std::nullopt);
    editor->showInNavigationStackAnimated(true);
    return editor;
}

std::shared_ptr<OstraSleepInfo> OstraNewSleepViewController::newStayAt(const std::shared_ptr<OstraPOI>& poi,
                                                                       OstraTrip& trip,
                                                                       std::optional<core::Date> checkin) {
    // The check-in must be settled before the check-out, which is derived from it: 31 May gives 1
    // June. A null `poi` leaves the stay without a hotel.
    auto stay = std::make_shared<OstraSleepInfo>();
    // The money of the hotel's country (CHF in Zürich), else the trip's last.
    if (auto money = Currencies::forNewStay(poi.get(), trip.defaultCurrency)) stay->setCurrency(money);
    if (checkin)
        stay->setCheckinDate(*checkin);
    else
        stay->calculateDataWithTrip(trip);
    // One night from the check-in: an ended trip's stay starts at its start and
    // must not run up to today.
    stay->setCheckoutDate(RLDate::tomorrow(stay->checkinDate()));
    if (poi) stay->hotel = OstraHotelInfo::hotelFromPOI(poi);
    return stay;
}

// ---- The waypoint editor's stay ----

std::shared_ptr<OstraEditWaypointSleepViewController> OstraEditWaypointSleepViewController::initWithDefaultView() {
    return initWithNibName<OstraEditWaypointSleepViewController>(kNibName);
}

void OstraEditWaypointSleepViewController::done() {
    RL_ASSERT_MAIN_THREAD();
    if (!targetTrip || !editingSleep) return;
    if (!storeFormIntoCopy()) return;
    // Hotel id and both days must match for the stored stay to be updated. Moving the check-out
    // from 5 to 6 May makes `same` false, and so does a hotel missing on either side.
    const bool same = originalSleep && originalSleep->hotel && editingSleep->hotel &&
                      originalSleep->hotel->id == editingSleep->hotel->id &&
                      OstraSleepInfo::sameDay(originalSleep->checkinDate(), editingSleep->checkinDate()) &&
                      OstraSleepInfo::sameDay(originalSleep->checkoutDate(), editingSleep->checkoutDate());
    // A changed hotel or other days make a new stay; the stored one stays as it was.
    storeThroughPool(same);
    returnToAsker(false);
}
