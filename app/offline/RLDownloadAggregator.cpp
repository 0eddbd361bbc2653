/*
 * Keeps two maps of running downloads, trips counted in photos and routes in bytes, and turns
 * their sums into one status-bar line. Download code records or removes a tally and then calls the
 * status-bar refresh, since changing a tally redraws nothing by itself. Route code can reach the
 * same shared object through the handlers put into the route slot. One flag chooses which kind is
 * shown first, and the refresh itself may switch it once the preferred map is empty.
 */
#include "app/offline/RLDownloadAggregator.h"

#include "app/model/OstraPlaceRoute.h"
#include "app/model/OstraTrip.h"
#include "app/offline/RLOfflineRouteManager.h"
#include "app/offline/RLRouteReceivers.h"
#include "app/widgets/RLDownloadProgressProtocol.h"
#include "platform/core/Bundle.h"
#include "platform/core/SharedInstance.h"
#include "platform/ui/Application.h"

namespace {

// The key is the id in decimal, so trip 42 is stored under "42". An empty result makes the callers
// leave the map alone.
std::optional<std::string> aggregatorTripKey(const OstraTrip& trip) {
    if (trip.travelId == 0) return std::nullopt;
    return std::to_string(trip.travelId);
}

// The member pointer picks which half of each tally is added, so one loop serves both progress and
// total. An empty map gives 0.
template <typename Map, typename Field>
int64_t sumOf(const Map& map, Field field) {
    int64_t sum = 0;
    for (const auto& [key, tally] : map) sum += tally.*field;
    return sum;
}

// The status-bar text's owner: the app delegate, when it takes the calls.
std::shared_ptr<RLDownloadProgressProtocol> statusBarDelegate() {
    auto app = ui::Application::sharedApplication();
    return app ? std::dynamic_pointer_cast<RLDownloadProgressProtocol>(app->delegate()) : nullptr;
}

}  // namespace

std::shared_ptr<RLDownloadAggregator> RLDownloadAggregator::sharedDownloadAggregator() {
    static core::SharedInstance<RLDownloadAggregator> instance;
    return instance.get([] { return std::make_shared<RLDownloadAggregator>(); });
}

void RLDownloadAggregator::installRouteSlot() {
    auto& slot = RLRouteDownloadTotalSlot::shared();
    // Each handler looks the aggregator up when it is called, so the slot holds no pointer to it
    // and installing the handlers does not create it.
    auto shared = [] { return sharedDownloadAggregator(); };
    slot.setLastOfflineDownloadEntity = [shared](RLRouteDownloadTotalSlot::RouteRef) {
        shared()->setLastOfflineDownloadEntity(false);
    };
    slot.addProgressCount = [shared](int64_t received, int64_t total, RLRouteDownloadTotalSlot::RouteRef route) {
        // The tally methods take a reference, so a null route has to be dropped before it is
        // dereferenced.
        if (route) shared()->addProgressCount(received, total, *route);
    };
    slot.removeProgressAndTotalCountOfRoute = [shared](RLRouteDownloadTotalSlot::RouteRef route) {
        if (route) shared()->removeProgressAndTotalCountOfRoute(*route);
    };
    slot.updateAcculativeProgressOnStatusBar = [shared] { shared()->updateAcculativeProgressOnStatusBar(); };
    slot.accumulativeProgressSize = [shared] { return shared()->accumulativeProgressSize(); };
    slot.accumulativeTotalSize = [shared] { return shared()->accumulativeTotalSize(); };
}

void RLDownloadAggregator::addProgressCount(int64_t progress, int64_t total, const OstraTrip& trip) {
    // The pair replaces the earlier one and is not added to it: 3 of 10 followed by 4 of 10 leaves
    // 4 of 10. Callers pass the current state, not a step.
    if (auto key = aggregatorTripKey(trip)) tripsDcit_[*key] = Tally{progress, total};
}

void RLDownloadAggregator::removeProgressAndTotalCountOfTrip(const OstraTrip& trip) {
    if (auto key = aggregatorTripKey(trip)) tripsDcit_.erase(*key);
}

int64_t RLDownloadAggregator::accumulativeProgressCount() const { return sumOf(tripsDcit_, &Tally::progress); }
int64_t RLDownloadAggregator::accumulativeTotalCount() const { return sumOf(tripsDcit_, &Tally::total); }

void RLDownloadAggregator::addProgressCount(int64_t received, int64_t total, const OstraPlaceRoute& route) {
    if (auto key = RLOfflineRouteManager::routeKey(route)) routesDcit_[*key] = Tally{received, total};
}

void RLDownloadAggregator::removeProgressAndTotalCountOfRoute(const OstraPlaceRoute& route) {
    if (auto key = RLOfflineRouteManager::routeKey(route)) routesDcit_.erase(*key);
}

int64_t RLDownloadAggregator::accumulativeProgressSize() const { return sumOf(routesDcit_, &Tally::progress); }
int64_t RLDownloadAggregator::accumulativeTotalSize() const { return sumOf(routesDcit_, &Tally::total); }

void RLDownloadAggregator::updateAcculativeProgressOnStatusBar() {
    // Two trips at 3 of 10 and 5 of 20 show as 8 of 30.
    const int64_t counted = accumulativeProgressCount(), photos = accumulativeTotalCount();
    const int64_t received = accumulativeProgressSize(), bytes = accumulativeTotalSize();
    auto app = ui::Application::sharedApplication();
    auto delegate = statusBarDelegate();
    // Set before any choice is made; of the paths below, only hide() lets the device sleep again.
    app->setIdleTimerDisabled(true);
    auto showCounts = [&] {
        if (delegate) delegate->setAccuProgressCount(counted, photos);
    };
    auto showSizes = [&] {
        if (delegate) delegate->setAccuReceivedSize(received, bytes);
    };
    auto showText = [&](const char* key) {
        if (delegate) delegate->displayTextInStatusBar(core::localized(key));
    };
    auto hide = [&] {
        app->setIdleTimerDisabled(false);
        if (delegate) delegate->hideTextInStatusBar();
    };
    if (fistShowTripsAccuProgress_) {
        if (photos >= 1) return showCounts();
        if (bytes >= 1) {
            showSizes();
            // The preference moves only when no trip entry is left. A trip whose photo total is
            // still 0 keeps it, so its count takes the line back as soon as the total is known.
            if (tripsDcit_.empty() && !routesDcit_.empty()) fistShowTripsAccuProgress_ = false;
            return;
        }
        // Trips are registered but none has a photo total yet, so a starting text stands in for
        // numbers.
        if (!tripsDcit_.empty()) return showText("OFFLINE_TRIP_DOWNLOAD_START");
        return hide();
    }
    if (bytes >= 1) return showSizes();
    if (photos >= 1) {
        showCounts();
        // Mirror of the switch above: photos are shown because no bytes are known, and trips
        // become the preferred kind only if the route map is empty.
        if (routesDcit_.empty() && !tripsDcit_.empty()) fistShowTripsAccuProgress_ = true;
        return;
    }
    if (!routesDcit_.empty()) return showText("OFFLINE_MAP_DOWNLOAD_START");
    hide();
}
