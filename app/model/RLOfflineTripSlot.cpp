/*
 * Supplies the do-nothing answers that stand in until an offline store fills the slots, and holds
 * the one shared set that callers go through. Each slot gets a callable here, because calling an
 * empty std::function throws; a slot added to the struct needs a default here too.
 */
#include "app/model/RLOfflineTripSlot.h"

#include <mutex>

#include "platform/core/Reset.h"

RLOfflineTripSlot RLOfflineTripSlot::defaults() {
    RLOfflineTripSlot slot;
    slot.downloadStatusOfTrip = [](TripRef) { return RLTripDownloadStatus::Finished; };
    slot.setDownloadStatus = [](RLTripDownloadStatus, TripRef) {};
    slot.addProgressView = [](ViewRef, TripRef) {};
    slot.removeProgressView = [](ViewRef, TripRef) {};
    slot.checkUpdateOfTrip = [](TripRef) {};
    slot.isOfflineOfTrip = [](TripRef) { return false; };
    slot.saveModelDictOfTrip = [](TripRef) {};
    slot.startDownloadTrip = [](TripRef) {};
    slot.stopDownloadTrip = [](TripRef) {};
    slot.setDownloadDate = [](core::Date, TripRef) {};
    slot.setCurrentDownloadEntryType = [](int, TripRef) {};
    slot.setLastOfflineDownloadEntity = [](TripRef) {};
    slot.addProgressCount = [](int, int, TripRef) {};
    slot.removeProgressAndTotalCountOfTrip = [](TripRef) {};
    slot.updateAcculativeProgressOnStatusBar = [] {};
    return slot;
}

RLOfflineTripSlot& RLOfflineTripSlot::shared() {
    static RLOfflineTripSlot slot = defaults();
    static std::once_flag registered;
    // The hook assigns over the same static object, so references handed out earlier stay valid,
    // but whatever was installed is replaced and `installed` is false again.
    std::call_once(registered, [] { core::registerResetHook([] { slot = defaults(); }); });
    return slot;
}
