#include "app/offline/RouteScreens.h"

#include "app/offline/RLRouteListViewController.h"
#include "app/offline/RLRouteMapViewController.h"
#include "app/offline/RLRouteSummaryViewController.h"

namespace offline {

void registerRouteScreens() {
    RLRouteSummaryViewController::registerClass();
    RLRouteMapViewController::registerClass();
    RLRouteListViewController::registerClass();
}

}  // namespace offline
