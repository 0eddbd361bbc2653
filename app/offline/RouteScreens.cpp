/*
 * Registers the route and trip screens by class name and fills the slots through which other code
 * reaches the trip store and the download total.
 */
#include "app/offline/RouteScreens.h"

#include "app/offline/OstraOfflineTripViewController.h"
#include "app/offline/RLDownloadAggregator.h"
#include "app/offline/RLOfflineContentViewController.h"
#include "app/offline/RLOfflineTripManager.h"
#include "app/offline/RLRouteListViewController.h"
#include "app/offline/RLRouteMapViewController.h"
#include "app/offline/RLRouteSummaryViewController.h"

namespace offline {

void registerRouteScreens() {
    RLRouteSummaryViewController::registerClass();
    RLRouteMapViewController::registerClass();
    RLRouteListViewController::registerClass();
}

void registerTripScreens() {
    // Slots come before the screens, so a screen opened by name finds them filled.
    RLOfflineTripManager::installTripSlot();
    RLDownloadAggregator::installRouteSlot();
    RLOfflineContentViewController::registerClass();
    OstraOfflineTripViewController::registerClass();
}

}  // namespace offline
