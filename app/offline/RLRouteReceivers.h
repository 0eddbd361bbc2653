#pragma once
// What a route download reports to: the views that show it (route row,
// download bar, map page) and the running download total of every offline
// download. Light on purpose: the store, the downloader and the pages all
// include it.
//
// Main loop only.
#include <cstdint>
#include <functional>
#include <memory>

class OstraPlaceRoute;

// A view that shows a route's download. Every call is optional: the
// downloader calls them all, the defaults do nothing. Receivers are held
// weakly; a freed receiver drops out of the list.
class RLRouteProgressReceiver {
public:
    virtual ~RLRouteProgressReceiver() = default;
    // Bytes counted as received of the bytes this download fetches.
    virtual void setReceivedSize(int64_t received, int64_t total) { (void)received, (void)total; }
    // The same summed over every running download.
    virtual void setAccuReceivedSize(int64_t received, int64_t total) { (void)received, (void)total; }
    // Received bytes of the whole route's size, 0 to 1.
    virtual void setProgress(float progress) { (void)progress; }
    // The route's stored status changed.
    virtual void updateStatus() {}
};

// The running download total of the offline downloads (RLDownloadAggregator,
// built with the offline trips). Until it is installed every slot is empty
// and the totals read 0. Tests install recorders. Reset with the process
// state.
struct RLRouteDownloadTotalSlot {
    using RouteRef = const std::shared_ptr<OstraPlaceRoute>&;

    std::function<void(RouteRef)> setLastOfflineDownloadEntity;
    std::function<void(int64_t received, int64_t total, RouteRef)> addProgressCount;
    std::function<void(RouteRef)> removeProgressAndTotalCountOfRoute;
    std::function<void()> updateAcculativeProgressOnStatusBar;
    std::function<int64_t()> accumulativeProgressSize;
    std::function<int64_t()> accumulativeTotalSize;

    static RLRouteDownloadTotalSlot& shared();
    static RLRouteDownloadTotalSlot defaults();
};
