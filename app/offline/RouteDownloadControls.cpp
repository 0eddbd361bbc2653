/*
 * Stops or starts a route's download and keeps the running total, the status bar and the analytics
 * in step with it. Pausing stops the downloader before the route leaves the total; resuming enters
 * the route in the total before the downloader starts. A null route changes nothing and sends no
 * event.
 */
#include "app/offline/RouteDownloadControls.h"

#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteReceivers.h"
#include "platform/outside/Analytics.h"

namespace routes {

namespace {

constexpr const char* kRouteEventStart = "离线下载开始";
constexpr const char* kRouteEventPause = "离线下载暂停";
constexpr const char* kRouteEventLabel = "地图";

}  // namespace

void pauseRouteDownload(const std::shared_ptr<OstraPlaceRoute>& route) {
    if (!route) return;
    RLOfflineRouteManager::sharedOfflineRouteManager()->stopDownloadRoute(route);
    auto& total = RLRouteDownloadTotalSlot::shared();
    total.setLastOfflineDownloadEntity(route);
    total.removeProgressAndTotalCountOfRoute(route);
    total.updateAcculativeProgressOnStatusBar();
    outside::Analytics::event(kRouteEventPause, kRouteEventLabel);
}

void resumeRouteDownload(const std::shared_ptr<OstraPlaceRoute>& route,
                         const std::shared_ptr<RLRouteProgressReceiver>& receiver) {
    if (!route) return;
    auto& total = RLRouteDownloadTotalSlot::shared();
    total.setLastOfflineDownloadEntity(route);
    total.addProgressCount(0, 0, route);
    total.updateAcculativeProgressOnStatusBar();
    auto store = RLOfflineRouteManager::sharedOfflineRouteManager();
    // Joined before the start, so the receiver is in place when the first progress comes.
    if (receiver) store->addProgressView(receiver, route);
    store->startDownloadRoute(route);
    outside::Analytics::event(kRouteEventStart, kRouteEventLabel);
}

void resumeRouteUpdate(const std::shared_ptr<OstraPlaceRoute>& route,
                       const std::shared_ptr<RLRouteProgressReceiver>& receiver) {
    if (!route) return;
    auto store = RLOfflineRouteManager::sharedOfflineRouteManager();
    // startDownloadRoute() is given no stage, so the stage has to be set on the store before the
    // common resume runs.
    store->setCurrentDownloadEntryType(int(routeStartStageForMask(store->updateMaskOfRoute(*route))), *route);
    resumeRouteDownload(route, receiver);
}

}  // namespace routes
