/*
 * Creates, edits, merges and removes hotel stays directly in the trip's own lists. Each method
 * here first locks the weak trip pointer and does nothing, or answers nullptr, once the trip is
 * gone. Creating and editing follow one pattern: set the values, look for another active stay that
 * sameSleep accepts, and let that stay take the price and currency. Waypoints refer to a stay by
 * its local track id, so merging and removing also rewrite those links and stamp the waypoints
 * they touch.
 */
#include "app/model/RLSleepPool.h"

#include <algorithm>

#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraWaypoint.h"

std::shared_ptr<OstraSleepInfo> RLSleepPool::sleepWithId(uint64_t localTrackId) const {
    auto trip = trip_.lock();
    if (!trip) return nullptr;
    for (const auto& sleep : trip->sleepsOfTrip())
        if (sleep && sleep->localTrackId == localTrackId) return sleep;
    return nullptr;
}

namespace {

// Check-in order; equal check-ins keep their order.
void sortByCheckin(std::vector<std::shared_ptr<OstraSleepInfo>>& sleeps) {
    std::stable_sort(sleeps.begin(), sleeps.end(), [](const auto& a, const auto& b) {
        return a && b && a->compareDateWith(*b) < 0;
    });
}

}  // namespace

std::shared_ptr<OstraSleepInfo> RLSleepPool::createSleep(std::shared_ptr<OstraHotelInfo> hotel, core::Date checkin,
                                                         core::Date checkout,
                                                         const std::optional<std::string>& currency,
                                                         const std::optional<std::string>& fee) {
    auto trip = trip_.lock();
    if (!trip) return nullptr;
    // A reference, not a copy: the append and the sort below must change the trip's own list.
    auto& sleeps = trip->sleepsOfTrip();

    auto sleep = std::make_shared<OstraSleepInfo>();
    sleep->hotel = std::move(hotel);
    // Check-out first: when the pair is invalid the check-in the user chose
    // stays and the check-out moves (10 to 10 becomes 10 to 11).
    sleep->setCheckoutDate(checkout);
    sleep->setCheckinDate(checkin);
    sleep->setCurrency(currency);
    sleep->price = fee;
    sleep->lastModified = core::Date::now();

    std::shared_ptr<OstraSleepInfo> result = sleep;
    for (const auto& found : sleeps) {
        // Inactive stays are passed over, so entering a stay again does not write into one that
        // was given up. The stay found keeps its local track id, and with it the waypoints linked
        // to it.
        if (!found || !found->isActive || !found->sameSleep(*sleep)) continue;
        found->price = sleep->price;
        found->setCurrency(currency);
        found->lastModified = sleep->lastModified;
        result = found;
        break;
    }
    // Appended after the loop, because growing the vector inside it would invalidate the
    // iteration. When an existing stay took the values, the new object is simply dropped.
    if (result == sleep) sleeps.push_back(sleep);

    trip->setDefaultCurrencyOfTrip(currency);
    sortByCheckin(sleeps);
    return result;
}

std::shared_ptr<OstraSleepInfo> RLSleepPool::editSleep(uint64_t localTrackId, std::shared_ptr<OstraHotelInfo> hotel,
                                                       core::Date checkin, core::Date checkout,
                                                       const std::optional<std::string>& currency,
                                                       const std::optional<std::string>& fee) {
    auto trip = trip_.lock();
    if (!trip) return nullptr;
    auto& sleeps = trip->sleepsOfTrip();
    auto edited = sleepWithId(localTrackId);
    if (!edited) return nullptr;

    // One moment for the edit, the merge and the relinked waypoints, so that all of them carry the
    // same last change.
    core::Date now = core::Date::now();
    edited->hotel = std::move(hotel);
    edited->setCheckoutDate(checkout);
    edited->setCheckinDate(checkin);
    edited->setCurrency(currency);
    edited->price = fee;
    edited->lastModified = now;

    std::shared_ptr<OstraSleepInfo> merged;
    for (const auto& other : sleeps) {
        // The edited stay is in this list too and would match itself, hence the pointer
        // comparison. The first match in list order wins.
        if (other && other != edited && other->isActive && other->sameSleep(*edited)) {
            merged = other;
            break;
        }
    }
    if (merged) {
        merged->price = edited->price;
        merged->setCurrency(currency);
        merged->lastModified = now;

        edited->isActive = false;
        edited->lastModified = now;
        // An uploaded stay stays in the list, inactive, so that the stay
        // command deletes it on the server.
        if (!edited->syncDate && !edited->syncing)
            sleeps.erase(std::remove(sleeps.begin(), sleeps.end(), edited), sleeps.end());

        // Links are ids, so they have to be moved by hand: when stay 5 merges into stay 8, each
        // waypoint linked to 5 is linked to 8 and counts as changed.
        for (const auto& point : trip->pointsOfTrip()) {
            if (!point || point->linkedSleepIdentifier != localTrackId) continue;
            point->linkedSleepIdentifier = merged->localTrackId;
            point->lastModified = now;
        }
        trip->setDefaultCurrencyOfTrip(currency);
        return merged;
    }
    trip->setDefaultCurrencyOfTrip(currency);
    return edited;
}

void RLSleepPool::removeSleep(const std::shared_ptr<OstraSleepInfo>& sleep) {
    auto trip = trip_.lock();
    if (!trip || !sleep) return;
    core::Date now = core::Date::now();
    sleep->isActive = false;
    sleep->lastModified = now;
    auto& sleeps = trip->sleepsOfTrip();
    sleeps.erase(std::remove(sleeps.begin(), sleeps.end(), sleep), sleeps.end());
    for (const auto& point : trip->pointsOfTrip()) {
        if (!point || point->linkedSleepIdentifier != sleep->localTrackId) continue;
        // 0 stands for no linked stay.
        point->linkedSleepIdentifier = 0;
        point->lastModified = now;
    }
}

void RLSleepPool::editHotel(uint64_t hotelId, const std::string& name, const std::optional<std::string>& address,
                            const std::optional<std::string>& tel, geo::Coordinate coord) {
    auto trip = trip_.lock();
    if (!trip) return;
    // Stays and waypoints share this one assignment, since a hotel is passed as a point of
    // interest too. An object reached by both loops is written twice with the same values, which
    // changes nothing further.
    auto apply = [&](OstraPOI& poi) {
        poi.name = name;
        poi.tel = tel;
        poi.address = address;
        poi.coord = coord;
    };
    for (const auto& sleep : trip->sleepsOfTrip())
        if (sleep && sleep->isActive && sleep->hotel && sleep->hotel->id == hotelId) apply(*sleep->hotel);
    for (const auto& point : trip->pointsOfTrip())
        if (point)
            if (auto poi = point->poi(); poi && poi->id == hotelId) apply(*poi);
}
