#pragma once
// The per-trip object through which the stay editors create, edit and
// remove hotel stays, so that two entries for the same hotel on the same
// nights become one stay and the waypoints linked to a stay follow it. The
// pool keeps no lists of its own: it works on its trip's stays and points.
//
// Threads: main loop (the editors').
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/geo/Coordinate.h"

class OstraHotelInfo;
class OstraSleepInfo;
class OstraWaypoint;

// What stays and the stay pool need of their trip. The trip model
// implements it; the pool refers to its trip without owning it (the trip
// owns its pool).
class RLSleepPoolTrip {
public:
    virtual ~RLSleepPoolTrip() = default;
    // The trip's stays (`sleeps`), changed in place.
    virtual std::vector<std::shared_ptr<OstraSleepInfo>>& sleepsOfTrip() = 0;
    // The trip's waypoints and track points (`points`).
    virtual std::vector<std::shared_ptr<OstraWaypoint>>& pointsOfTrip() = 0;
    // Sets the trip's `defaultCurrency`.
    virtual void setDefaultCurrencyOfTrip(const std::optional<std::string>& currency) = 0;
    // The trip's `startDate` and `endDate`.
    virtual std::optional<core::Date> startDateOfTrip() = 0;
    virtual std::optional<core::Date> endDateOfTrip() = 0;
};

class RLSleepPool {
public:
    void setTrip(std::weak_ptr<RLSleepPoolTrip> trip) { trip_ = std::move(trip); }
    std::shared_ptr<RLSleepPoolTrip> trip() const { return trip_.lock(); }

    // The stay of the trip with that local track id; nullptr when none has
    // it. Stays made within one second may share an id: the first in the
    // list wins.
    std::shared_ptr<OstraSleepInfo> sleepWithId(uint64_t localTrackId) const;

    // A new stay with these values (the dates through their setters, check-out
    // first, so the pair ends valid and an invalid pair keeps its check-in),
    // last changed now. When an active stay of the trip is
    // the same stay, that stay takes the new price, currency and last change
    // and is returned instead; otherwise the new stay is appended. Either way
    // the trip's default currency becomes `currency` and its stays are sorted
    // by check-in. nullptr without a trip.
    std::shared_ptr<OstraSleepInfo> createSleep(std::shared_ptr<OstraHotelInfo> hotel, core::Date checkin,
                                                core::Date checkout, const std::optional<std::string>& currency,
                                                const std::optional<std::string>& fee);
    // Changes the stay with that local track id (last changed now). When
    // another active stay is then the same stay, the two merge: the other
    // takes price and currency and is returned; the edited one becomes
    // inactive and leaves the list unless it is on the server or being
    // uploaded (the stay command then deletes it there); waypoints linked to
    // it are linked to the other. nullptr when no stay has the id.
    std::shared_ptr<OstraSleepInfo> editSleep(uint64_t localTrackId, std::shared_ptr<OstraHotelInfo> hotel,
                                              core::Date checkin, core::Date checkout,
                                              const std::optional<std::string>& currency,
                                              const std::optional<std::string>& fee);
    // The stay becomes inactive (last changed now) and leaves the trip's
    // stays; the waypoints linked to it are unlinked (last changed now).
    void removeSleep(const std::shared_ptr<OstraSleepInfo>& sleep);
    // Every active stay whose hotel has `hotelId`, and every waypoint whose
    // point of interest has it, gets the name, address, telephone and
    // coordinate. No date changes.
    void editHotel(uint64_t hotelId, const std::string& name, const std::optional<std::string>& address,
                   const std::optional<std::string>& tel, geo::Coordinate coord);

private:
    std::weak_ptr<RLSleepPoolTrip> trip_;
};
