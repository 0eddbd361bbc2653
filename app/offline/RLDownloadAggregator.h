#pragma once
// The running total of every offline download: per trip the photo being
// fetched of its photo count, per route the bytes received of its bytes.
// After every refresh it shows one line in the app delegate's status-bar
// text (through RLDownloadProgressProtocol) and keeps the device awake while
// anything downloads. With trips and routes at once one kind shows, the kind
// touched last first; when that kind has nothing left the other takes over.
//
// Sums are 64-bit. Trips with id 0 and routes without a plain id are
// ignored. Nothing is stored. Main loop only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class OstraPlaceRoute;
class OstraTrip;

class RLDownloadAggregator {
public:
    struct Tally {
        int64_t progress = 0;
        int64_t total = 0;
    };

    static std::shared_ptr<RLDownloadAggregator> sharedDownloadAggregator();
    // Fills the route maps' slot of the total with this one.
    static void installRouteSlot();

    void addProgressCount(int64_t progress, int64_t total, const OstraTrip& trip);
    void removeProgressAndTotalCountOfTrip(const OstraTrip& trip);
    int64_t accumulativeProgressCount() const;
    int64_t accumulativeTotalCount() const;

    void addProgressCount(int64_t received, int64_t total, const OstraPlaceRoute& route);
    void removeProgressAndTotalCountOfRoute(const OstraPlaceRoute& route);
    int64_t accumulativeProgressSize() const;
    int64_t accumulativeTotalSize() const;

    // A trip makes trips first, anything else routes.
    void setLastOfflineDownloadEntity(bool isTrip) { fistShowTripsAccuProgress_ = isTrip; }
    bool tripsFirst() const { return fistShowTripsAccuProgress_; }
    const std::map<std::string, Tally>& trips() const { return tripsDcit_; }
    const std::map<std::string, Tally>& routes() const { return routesDcit_; }

    // Shows the tally in the status bar and sets the idle timer.
    void updateAcculativeProgressOnStatusBar();

private:
    std::map<std::string, Tally> tripsDcit_;
    std::map<std::string, Tally> routesDcit_;
    bool fistShowTripsAccuProgress_ = false;
};
