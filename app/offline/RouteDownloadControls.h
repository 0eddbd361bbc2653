#pragma once
// Pausing and resuming a route's download as the route's controls do it
// (the download bar, the map page's update button, the route row): the
// running total is told first (routes first, the route added with 0 of 0
// or taken out, the status bar refreshed), then the store's downloader,
// then the analytics event. Main loop only.
#include <memory>

class OstraPlaceRoute;
class RLRouteProgressReceiver;

namespace routes {

void pauseRouteDownload(const std::shared_ptr<OstraPlaceRoute>& route);
// `receiver` (may be null) joins the route's progress receivers first.
void resumeRouteDownload(const std::shared_ptr<OstraPlaceRoute>& route,
                         const std::shared_ptr<RLRouteProgressReceiver>& receiver);
// An update resumes at the stage of its mask's lowest part bit.
void resumeRouteUpdate(const std::shared_ptr<OstraPlaceRoute>& route,
                       const std::shared_ptr<RLRouteProgressReceiver>& receiver);

}  // namespace routes
