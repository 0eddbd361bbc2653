// Values the trip derives from its content when asked: start date and zone,
// start coordinate, cover, recording state, pending items and lookups.
#include <algorithm>
#include <cmath>

#include "app/category/NSTimeZone+Location.h"
#include "app/itinerary/RLAirport.h"
#include "app/model/OstraFlightInfo.h"
#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLReview.h"

namespace {

// Null entries are passed over and the order of the list is kept.
template <typename T>
std::vector<std::shared_ptr<T>> pendingOf(const std::vector<std::shared_ptr<T>>& items) {
    std::vector<std::shared_ptr<T>> pending;
    for (const auto& item : items)
        if (item && item->needSyncToServer()) pending.push_back(item);
    return pending;
}

template <typename T>
bool anyPending(const std::vector<std::shared_ptr<T>>& items) {
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item && item->needSyncToServer(); });
}

}  // namespace

// --- Start ----------------------------------------------------------------------

core::Date OstraTrip::startDate() {
    // Points, stays and flights can each move this date earlier, never later. With no stored date
    // at 12:00, a first point at 10:00 and one flight at 08:00 give 08:00 and the departure
    // airport's zone, or the local zone if the airport has none. The call also sorts the points
    // and writes startDateTimeZone.
    core::Date candidate = startDate_.value_or(core::Date::now());

    if (!points.empty()) {
        points.stableSortByDate();
        if (const auto date = points.dateAt(0)) candidate = candidate.earlierDate(*date);
        // The first point's zone is taken even if its date was not the earliest; a stay or flight
        // replaces it only when strictly earlier than the date found so far.
        if (points.isRow(0) || points.objectAt(0)) startDateTimeZone = points.timezoneAt(0);
    }

    if (!sleeps.empty()) {
        std::optional<core::Date> earliest;
        for (const auto& stay : sleeps)
            if (stay && (!earliest || stay->checkinDate() < *earliest)) earliest = stay->checkinDate();
        if (earliest) {
            // The zone has to be settled before candidate is lowered: afterwards the two dates
            // would be equal and this test would fail.
            if (candidate > *earliest) {
                const auto& hotel = sleeps.front() ? sleeps.front()->hotel : nullptr;
                if (hotel && geo::CoordinateIsValid(hotel->coord))
                    startDateTimeZone = Location::timeZoneFromLocation(hotel->coord);
                else
                    startDateTimeZone = core::TimeZone::localTimeZone();
            }
            candidate = candidate.earlierDate(*earliest);
        }
    }

    if (!flies.empty()) {
        std::optional<core::Date> earliest;
        for (const auto& fly : flies)
            if (fly && fly->departureDate && (!earliest || *fly->departureDate < *earliest))
                earliest = fly->departureDate;
        if (earliest) {
            if (candidate > *earliest) {
                const auto& first = flies.front();
                auto airport = first && first->flightInfo ? first->flightInfo->departureAirport : nullptr;
                if (airport && airport->timeZone)
                    startDateTimeZone = airport->timeZone;
                else
                    startDateTimeZone = core::TimeZone::localTimeZone();
            }
            candidate = candidate.earlierDate(*earliest);
        }
    }
    return candidate;
}

core::TimeZone OstraTrip::datesTimeZone() const {
    return ownDatesTimeZone().value_or(core::TimeZone::defaultTimeZone());
}

std::optional<core::TimeZone> OstraTrip::ownDatesTimeZone() const {
    // The zone left by startDate() comes first, then that of the first point that has one. No
    // value means that neither exists, and datesTimeZone() then falls back to the default zone.
    if (startDateTimeZone) return startDateTimeZone;
    for (size_t i = 0; i < points.size(); ++i)
        if (auto zone = points.timezoneAt(i)) return zone;
    return std::nullopt;
}

OstraTrip::NewPointTime OstraTrip::timeForNewPoint(core::Date now) const {
    // Until the end date has passed, a new point takes the present time and no zone is given with
    // it.
    if (!endDate || *endDate >= now) return {now, std::nullopt};
    std::optional<size_t> latest;
    // After the end a new point joins the latest dated one: with an end at 18:00, a last point at
    // 17:30 and now at 20:00, it gets 17:30 and that point's zone. The whole list is searched, so
    // its order does not matter here.
    for (size_t i = 0; i < points.size(); ++i) {
        const auto date = points.dateAt(i);
        if (date && (!latest || *date > *points.dateAt(*latest))) latest = i;
    }
    if (!latest) return {*endDate, datesTimeZone()};
    return {*points.dateAt(*latest), points.timezoneAt(*latest).value_or(datesTimeZone())};
}

void OstraTrip::updateStartDate() {
    // With the stored date dropped, startDate() begins from now again. Its result is not used; the
    // call is there to sort the points and set startDateTimeZone.
    startDate_.reset();
    startDate();
}

geo::Coordinate OstraTrip::startCoordinate() const {
    for (size_t i = 0; i < points.size(); ++i)
        if (points.isLocatedAt(i)) return points.coordinateAt(i);
    return kOstraInvalidCoordinate;
}

// --- Cover ----------------------------------------------------------------------

std::optional<gfx::Image> OstraTrip::coverImage() {
    if (coverUrl) return std::nullopt;
    // A row is never a photo: rows stay rows.
    for (size_t i = 0; i < points.size(); ++i) {
        if (points.isRow(i)) continue;
        const auto& point = points.objectAt(i);
        if (!point || !point->cover) continue;
        if (auto image = point->bigImage()) return image;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        if (points.isRow(i)) continue;
        const auto& point = points.objectAt(i);
        if (!point) continue;
        if (auto image = point->bigImage()) {
            // The flag lets the next call find this point in the first loop, so the choice stays
            // the same when other photos are added before it.
            point->cover = true;
            return image;
        }
    }
    return std::nullopt;
}

void OstraTrip::setCoverWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!waypoint) return;
    waypoint->cover = true;
    // The address is replaced only if the trip already had one. Otherwise the flag is enough, as
    // coverImage() looks at flagged points first.
    if (coverUrl) coverUrl = waypoint->image_m;
}

// --- Recording state --------------------------------------------------------------

bool OstraTrip::isCurrentTrip() const {
    auto& provider = OstraTripHooks::shared().currentTrip;
    auto current = provider ? provider() : nullptr;
    // Compares the object itself, while the static isCurrentTrip() compares travelId. A second
    // object of the same trip is therefore not current here, but isLocal() accepts it.
    return current.get() == this;
}

bool OstraTrip::isLocal() const {
    auto& provider = OstraTripHooks::shared().currentTrip;
    auto current = provider ? provider() : nullptr;
    // With no trip current, only a trip whose travelId is 0 counts as local.
    if (!current) return travelId == 0;
    return current.get() == this || current->travelId == travelId;
}

bool OstraTrip::hasStarted() const { return !points.empty() || !flies.empty() || !sleeps.empty() || !tips.empty(); }

// A trip with a name of its own counts as created even while it is empty.
bool OstraTrip::hasCreated() const { return hasStarted() || !isDefaultName(); }

bool OstraTrip::isFinishing() {
    if (!endDate) return false;
    // firstPendingPointIndex() returns points.size() when no point is pending, hence the
    // comparison.
    return anyPending(flies) || anyPending(sleeps) || firstPendingPointIndex() < points.size();
}

std::vector<std::shared_ptr<OstraFlyInfo>> OstraTrip::pendingFlies() { return pendingOf(flies); }
std::vector<std::shared_ptr<OstraSleepInfo>> OstraTrip::pendingSleeps() { return pendingOf(sleeps); }
std::vector<std::shared_ptr<OstraWaypoint>> OstraTrip::pendingPoints() {
    std::vector<std::shared_ptr<OstraWaypoint>> pending;
    for (size_t i = firstPendingPointIndex(); i < points.size(); ++i)
        if (pointNeedsSync(i)) pending.push_back(points[i]);
    return pending;
}

bool OstraTrip::pointNeedsSync(size_t i) {
    // The stored row is asked first; if it gives no answer, the waypoint object decides.
    if (points.isRow(i))
        if (auto need = OstraWaypoint::needSyncToServer(points.row(i))) return *need;
    const auto& point = points[i];
    return point && point->needSyncToServer();
}

// Remembers the leading run of uploaded points so that repeated calls need not ask them all. With
// points 0 to 2 uploaded and 3 pending it stores three keys and returns 3, and the next call goes
// on from 3 if nothing has changed.
size_t OstraTrip::firstPendingPointIndex() {
    const uint64_t changes = pendingChangeCount();
    auto& known = uploadedPoints_;
    size_t from = 0;
    // Another change count makes the stored run worthless: from stays 0 and the points are asked
    // again from the start.
    if (known.changes == changes) {
        // Still uploaded: the points before the first one that is not the
        // same point, and before the first text that became pending.
        const size_t same = std::min(known.points.size(), points.size());
        while (from < same && points.keyAt(from) == known.points[from]) ++from;
        // The indexes were added in ascending order, so the loop can stop at the first one that is
        // not below from.
        for (size_t index : known.askedAgain) {
            if (index >= from) break;
            if (pointNeedsSync(index)) from = index;
        }
    }
    // Whatever lies behind the valid run is dropped before the scan adds to it, which keeps the
    // number of stored keys equal to the next index to ask.
    known.points.resize(from);
    std::erase_if(known.askedAgain, [from](size_t index) { return index >= from; });
    known.changes = changes;
    size_t index = from;
    for (; index < points.size(); ++index) {
        if (pointNeedsSync(index)) break;
        // A point without a last change is compared by its date, whose writes are not counted.
        if (points.isRow(index)) {
            const auto& row = points.row(index);
            if (OstraWaypoint::mayBecomeBarePoint(row.type) || !row.lastModified) known.askedAgain.push_back(index);
        } else if (const auto& point = points.objectAt(index);
                   point && (point->mayBecomeBarePoint() || !point->lastModified)) {
            known.askedAgain.push_back(index);
        }
        known.points.push_back(points.keyAt(index));
    }
    return index;
}
std::vector<std::shared_ptr<RLReview>> OstraTrip::pendingTips() { return pendingOf(tips); }

std::vector<std::shared_ptr<OstraWaypoint>> OstraTrip::photoPoints() const {
    std::vector<std::shared_ptr<OstraWaypoint>> photos;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points.isRow(i)) continue;  // never a photo
        const auto& point = points.objectAt(i);
        if (point && point->hasPhoto()) photos.push_back(point);
    }
    return photos;
}

int OstraTrip::totalImageCount() const {
    int count = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points.isRow(i)) continue;  // never a photo
        const auto& point = points.objectAt(i);
        // A photo without an image_m address is not counted, so the result can be smaller than the
        // size of photoPoints().
        if (point && point->hasPhoto() && point->image_m && !point->image_m->absoluteString().empty()) ++count;
    }
    return count;
}

// --- Lookups --------------------------------------------------------------------

std::shared_ptr<OstraWaypoint> OstraTrip::latestWaypoint() {
    for (size_t i = 0; i < points.size(); ++i) {
        if (points.isRow(i) && !points.row(i).has(OstraTrackRow::NeedAnimation)) continue;
        const auto& point = points[i];
        if (point && point->needAnimation) {
            // The flag is used up here: this point is returned for it once, and a later call moves
            // on to another flagged point or to the search by date.
            point->needAnimation = false;
            return point;
        }
    }
    std::optional<size_t> chosen;
    long long best = 0;
    const double now = core::Date::now().timeIntervalSince1970();
    for (size_t i = 0; i < points.size(); ++i) {
        if (points.typeAt(i) == OstraWaypointType::Trackpoint || !points.isLocatedAt(i)) continue;
        const auto date = points.dateAt(i);
        // An undated point counts as 1970, so one dated near the present wins over it. Differences
        // are cut to whole seconds, and on a tie the earlier index stays.
        double when = date ? date->timeIntervalSince1970() : 0;
        long long distance = std::llabs(static_cast<long long>(when - now));
        if (!chosen || distance < best) {
            chosen = i;
            best = distance;
        }
    }
    return chosen ? points[*chosen] : nullptr;
}

geo::Coordinate OstraTrip::defaultLocationForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                      core::Date date) const {
    geo::Coordinate best = kOstraInvalidCoordinate;
    // The limit starts at the distance of an undated point, which counts as second 0. For a date
    // at second 1000 and points at 400, 900 and 1300 the distances are 600, 100 and 300: the third
    // ends the loop and the point at 900 gives the coordinate.
    double bestDistance = date.timeIntervalSince1970();
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points.isLocatedAt(i)) continue;
        const auto pointDate = points.dateAt(i);
        double when = pointDate ? pointDate->timeIntervalSince1970() : 0;
        double distance = std::fabs(when - date.timeIntervalSince1970());
        // Points are in date order: once they move away from the date, none is nearer.
        if (distance > bestDistance) break;
        // Passed over, or the waypoint would get its own position back as the default.
        if (!points.isRow(i) && points.objectAt(i) == waypoint) continue;
        best = points.coordinateAt(i);
        bestDistance = distance;
    }
    return best;
}

std::shared_ptr<OstraWaypoint> OstraTrip::locatedPointNear(core::Date date, double seconds) const {
    for (size_t i = 0; i < points.size(); ++i) {
        const auto pointDate = points.dateAt(i);
        if (!points.isLocatedAt(i) || !pointDate) continue;
        // The first match in list order is returned, not the nearest, and a point exactly this
        // many seconds away is outside.
        if (std::fabs(pointDate->timeIntervalSinceDate(date)) < seconds) return points[i];
    }
    return nullptr;
}

std::optional<OstraIndexPath> OstraTrip::indexPathForDateWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) const {
    if (!waypoint) return std::nullopt;
    for (size_t section = 0; section < days.size(); ++section) {
        const auto& list = days[section].waypoints;
        // Rows start at 1 here: the first waypoint of the first day is section 0, row 1. The paths
        // of the sectioned waypoints start at row 0, so the two kinds cannot be exchanged.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->isEqual(waypoint.get()))
                return OstraIndexPath{static_cast<long>(section), static_cast<long>(i + 1)};
    }
    return std::nullopt;
}

void OstraTrip::setCountWithDict(const Json& dict) {
    if (!dict.is_object()) return;
    setReplyCount(RLModelValues::countOrZero(dict, "comment_count"));
    setRecommenCount(RLModelValues::countOrZero(dict, "recommendations"));
    for (const Json& element : core::arrayValue(dict, "waypoints")) {
        if (!element.is_object()) continue;
        uint64_t id = core::idValue(element, "id");
        // Searched from the end up to the first match, so if several points had the same id only
        // the last would get the counts.
        for (size_t i = points.size(); i-- > 0;) {
            if ((points.isRow(i) || points.objectAt(i)) && points.remoteIdAt(i) == id) {
                points[i]->setCountWithDict(element);
                break;
            }
        }
    }
}

void OstraTrip::syncImportantDataFrom(const OstraTrip& other) {
    // Copies only between objects with the same travelId, and only the name and privacy.
    if (other.travelId != travelId) return;
    setName(other.name_);
    privacy = other.privacy;
}

void OstraTrip::onMemoryWarningClearPoints() {
    // The current trip's points are its only copy until the store saves them.
    if (isCurrentTrip()) return;
    // days keeps its own lists of waypoints; emptying it as well stops indexPathForDateWaypoint()
    // from finding points the trip has dropped.
    points.clear();
    days.clear();
    trackpoints.clear();
}
