/*
 * Fills each slot with a callable that does nothing or returns 0, so callers can invoke a slot
 * without testing it first.
 */
#include "app/offline/RLRouteReceivers.h"

#include <mutex>

#include "platform/core/Reset.h"

RLRouteDownloadTotalSlot RLRouteDownloadTotalSlot::defaults() {
    RLRouteDownloadTotalSlot slot;
    slot.setLastOfflineDownloadEntity = [](RouteRef) {};
    slot.addProgressCount = [](int64_t, int64_t, RouteRef) {};
    slot.removeProgressAndTotalCountOfRoute = [](RouteRef) {};
    slot.updateAcculativeProgressOnStatusBar = [] {};
    slot.accumulativeProgressSize = [] { return int64_t(0); };
    slot.accumulativeTotalSize = [] { return int64_t(0); };
    return slot;
}

RLRouteDownloadTotalSlot& RLRouteDownloadTotalSlot::shared() {
    static RLRouteDownloadTotalSlot slot = defaults();
    static std::once_flag registered;
    // Runs once, on first use. The hook assigns into the same static object, so references handed
    // out earlier stay valid after a reset.
    std::call_once(registered, [] { core::registerResetHook([] { slot = defaults(); }); });
    return slot;
}
