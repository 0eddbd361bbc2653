// Class operations of the trip editors: server changes of an uploaded trip,
// making and naming a trip, and the tablet editor's sectioned waypoints.
#include <algorithm>
#include <charconv>
#include <map>

#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLOrderedDictionary.h"
#include "app/model/RLReview.h"
#include "app/model/TripDates.h"
#include "app/model/ostraUploadWaypointAPICall.h"
#include "app/net/OstraCompleteTripBusiness.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/ui/Toast.h"

namespace {

constexpr double kLocalRemovalDelay = 0.25;
constexpr size_t kTripNameMaxLength = 50;

// Callers may leave a block empty; testing it here lets the operations below end with one plain
// call.
void run(const OstraTrip::Block& block) {
    if (block) block();
}

// The key decides which section a waypoint falls into: place 12 on day 2 gives "2_12".
// indexPathForPlace() builds the same key to find a section again, and splitSectionKey() takes it
// apart, so all three depend on this format.
std::string sectionKey(int day, uint64_t placeId) { return std::to_string(day) + "_" + std::to_string(placeId); }

// "<day>_<place id>" split at "_"; parts that are not numbers read as 0.
std::pair<long long, uint64_t> splitSectionKey(const std::string& key) {
    // Without a "_" find() gives npos, which min() cuts to the key's length: the whole key is then
    // read as the day and the id stays 0.
    const auto cut = std::min(key.find('_'), key.size());
    long long day = 0;
    uint64_t id = 0;
    std::from_chars(key.data(), key.data() + cut, day);
    if (cut < key.size()) std::from_chars(key.data() + cut + 1, key.data() + key.size(), id);
    return {day, id};
}

// Sends one changed setting of an uploaded trip; a failure puts the old value back.
void sendTripUpdate(const std::shared_ptr<OstraTrip>& trip, Json fields, std::function<void()> restore,
                    OstraTrip::Block failure) {
    fields["id"] = trip->travelId;
    RLInterfaceManager::shared()->post(
        "trips/update/", fields, [](const std::shared_ptr<RLJSONRequestOperation>&, Json&) {},
        [restore = std::move(restore), failure = std::move(failure)](const std::optional<std::string>&,
                                                                     const std::optional<core::Error>&) {
            // The old value is back before the failure block runs, so the block can simply redraw
            // from the trip.
            restore();
            run(failure);
        });
}

}  // namespace

// --- Changes of an uploaded trip --------------------------------------------------

void OstraTrip::updateTrip(const std::shared_ptr<OstraTrip>& trip, int privacy, Block success, Block failure) {
    // A null trip ends here without running either block.
    if (!trip) return;
    const int old = trip->privacy;
    // The new value counts at once, and success runs before anything is sent. If the request then
    // fails, failure runs too, so a caller can get both blocks from one call.
    trip->privacy = privacy;
    run(success);
    if (!trip->isCreatedInServer()) return;  // the value goes with the trip's creation
    sendTripUpdate(trip, {{"privacy", static_cast<unsigned>(privacy)}},
                   [trip, old] { trip->privacy = old; }, std::move(failure));
}

void OstraTrip::updateTrip(const std::shared_ptr<OstraTrip>& trip, const std::string& name, Block success,
                           Block failure) {
    if (!trip) return;
    // Read before setName() replaces it. The restore closure holds this copy and a shared pointer,
    // which keeps the trip alive while the request can still fail.
    const auto old = trip->name();
    trip->setName(name);
    run(success);
    if (!trip->isCreatedInServer()) return;
    sendTripUpdate(trip, {{"name", name}}, [trip, old] { trip->setName(old); }, std::move(failure));
}

// Unlike updateTrip(), this changes nothing until the server has agreed. endDate takes the time at
// which the answer arrives, not the time of the call, and is already set when success runs.
void OstraTrip::endTrip(const std::shared_ptr<OstraTrip>& trip, Block success, Block failure) {
    auto request = OstraBusinessRequest::create<OstraCompleteTripBusiness>();
    request->finishBlock = [trip, success = std::move(success), failure = std::move(failure)](bool succeed) {
        if (!succeed) {
            run(failure);
            return;
        }
        ui::Toast::show(core::localized("INFO_TRIP_END"), ui::ToastPosition::Center, 2000);
        if (trip) trip->endDate = core::Date::now();
        run(success);
    };
    request->completeTrip(trip, nullptr);
}

// Reports one field at most: the first one filled in data, tried as privacy, date, location, text,
// image. setWaypoint() picks the value to write in the same order, so the two have to be kept
// alike. An empty result means that the value is the same or that data holds nothing.
OstraWaypointFields OstraTrip::waypointDataChanges(OstraWaypoint& waypoint, const WaypointData& data) {
    if (data.privacy) return waypoint.privacy != *data.privacy ? OstraWaypointField::Privacy : OstraWaypointFields();
    if (data.date)
        return OstraWaypoint::sameShownTime(waypoint.date.optional(), data.date) ? OstraWaypointFields()
                                                                                : OstraWaypointField::Time;
    if (data.location) {
        // A place is the same only if its id and both coordinates match; a known id at a new
        // position is a change.
        auto poi = waypoint.poi();
        const geo::Coordinate& at = waypoint.coordinate();
        const bool same = poi && poi->id == data.location->id && at.latitude == data.location->coord.latitude &&
                          at.longitude == data.location->coord.longitude;
        return same ? OstraWaypointFields() : OstraWaypointField::Place;
    }
    // A missing note equals an empty text: writing "" where there is no note changes nothing,
    // writing "a" does.
    if (data.text) return waypoint.note.value_or("") != *data.text ? OstraWaypointField::Text : OstraWaypointFields();
    // Pictures are not compared, so a given image always counts as a change.
    if (data.image) return OstraWaypointField::Photo;
    return {};
}

void OstraTrip::setWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const WaypointData* data,
                            const std::shared_ptr<OstraTrip>& trip, PrepareBlock prepare, ProgressBlock progress,
                            Block success, Block failure) {
    if (!waypoint) return;
    // The comparison needs the old values, so it comes before the assignments below. After them
    // old and new would be equal, and no field would be marked as edited.
    const OstraWaypointFields edited = data ? waypointDataChanges(*waypoint, *data) : OstraWaypointFields();
    // Only a waypoint with a syncDate can be left alone. One without it is uploaded even if the
    // data changes nothing, and so is any waypoint passed with null data.
    if (data && edited.empty() && waypoint->syncDate) {
        // Nothing changed: nothing to send.
        core::dispatchMain([prepare = std::move(prepare), success = std::move(success)] {
            if (prepare) prepare(false);
            run(success);
        });
        return;
    }
    // Everything a change below may touch, so a failed upload can put it back
    // (the coordinates and zone too: a moved waypoint must not stay moved).
    struct Backup {
        int privacy;
        std::optional<core::Date> date;
        std::shared_ptr<OstraPOI> poi;
        std::optional<std::string> note;
        geo::Coordinate coordinate, realCoordinate;
        std::optional<core::TimeZone> timezone;
    };
    // Copied before the first write; the failure closure carries this copy for as long as the
    // upload runs.
    const Backup backup{waypoint->privacy,        waypoint->date,
                        waypoint->poi(),          waypoint->note,
                        waypoint->coordinate(),   waypoint->realCoordinate(),
                        waypoint->timezone};

    // Tells prepare whether the waypoint may now belong elsewhere in the lists: true for a new
    // date or place, false for privacy, text or image.
    bool mayHaveMoved = false;
    if (data && data->privacy) {
        waypoint->privacy = *data->privacy;
    } else if (data && data->date) {
        waypoint->date = data->date;
        // updateStartDate() also sorts the points by date again, so the waypoint has its new
        // position in the trip before prepare runs.
        if (trip) trip->updateStartDate();
        mayHaveMoved = true;
    } else if (data && data->location) {
        waypoint->setPoi(data->location);
        waypoint->setCoordinate(data->location->coord);
        waypoint->updateTimeZone();
        mayHaveMoved = true;
    } else if (data && data->text) {
        waypoint->note = data->text;
    }
    waypoint->markEdited(edited);
    // Runs when the waypoint holds its new values but the upload has not begun, so the caller can
    // adjust its lists first.
    if (prepare) prepare(mayHaveMoved);

    auto call = OstraAPICall::create<ostraUploadWaypointAPICall>();
    call->handlingWaypoint = waypoint;
    call->trip = trip;
    call->progressBlock = std::move(progress);
    call->finishBlock = std::move(success);
    // Puts back every saved field, whichever one was edited, and runs failure last so that the
    // caller reads the old values.
    call->failedBlock = [waypoint, backup, failure = std::move(failure)] {
        waypoint->privacy = backup.privacy;
        waypoint->date = backup.date;
        waypoint->setPoi(backup.poi);
        waypoint->note = backup.note;
        // Each coordinate has its own copy, and the zone is written from the backup instead of
        // being worked out again.
        waypoint->setCoordinateOnly(backup.coordinate);
        waypoint->setRealCoordinate(backup.realCoordinate);
        waypoint->timezone = backup.timezone;
        run(failure);
    };
    call->call();
}

// Only tells the server. The waypoint stays in the trip's points and in the sections until
// tripRemoveWaypoint() and the sectioned removeWaypoint() take it out.
void OstraTrip::removeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, const std::shared_ptr<OstraTrip>& trip,
                               Block success, Block failure) {
    if (!waypoint || !waypoint->syncDate || !trip) {
        // Never on the server: nothing to send.
        core::dispatchAfter(kLocalRemovalDelay, [success = std::move(success)] { run(success); });
        return;
    }
    RLInterfaceManager::shared()->post(
        "trips/" + std::to_string(trip->travelId) + "/delete_waypoint/", {{"id", waypoint->remoteId}},
        [success = std::move(success)](const std::shared_ptr<RLJSONRequestOperation>&, Json&) { run(success); },
        [failure = std::move(failure)](const std::optional<std::string>&, const std::optional<core::Error>&) {
            run(failure);
        });
}

// --- Making and naming ----------------------------------------------------------------

bool OstraTrip::isCurrentTrip(const std::shared_ptr<OstraTrip>& trip) {
    if (!trip) return false;
    const auto& source = OstraTripHooks::shared().currentTrip;
    const auto current = source ? source() : nullptr;
    // Compared by id, not by object. With no current trip the id to match is 0, so a trip whose
    // travelId is 0 then counts as the current one.
    return trip->travelId == (current ? current->travelId : 0);
}

// Only builds the object: nothing is sent here and the current trip stays what it was. The name is
// taken as given; isTripNameValid() is a separate step.
std::shared_ptr<OstraTrip> OstraTrip::createWithName(const std::string& name, int privacy) {
    auto trip = std::make_shared<OstraTrip>();
    trip->setName(name);
    trip->privacy = privacy;
    trip->shouldUpload = true;
    trip->wifiOnly = true;
    return trip;
}

bool OstraTrip::isTripNameValid(const std::optional<std::string>& name, std::string* errorMessage) {
    // Counted in UTF-16 units, so a character outside the basic plane, such as most emoji, counts
    // as two and reaches the minimum alone.
    const size_t length = name ? core::utf16Length(*name) : 0;
    // Only U+0020 makes a name blank; other white space counts as content.
    const bool blank = !name || name->find_first_not_of(' ') == std::string::npos;
    const char* error = nullptr;
    // Blank comes first: a single space has length 1 but is reported as empty, not as short. A
    // single tab is not blank and is reported as short. 50 units pass, 51 are too long.
    if (blank) error = "ERROR_TRIP_NAME_EMPTY";
    else if (length == 1) error = "ERROR_TRIP_NAME_SHORT";
    else if (length > kTripNameMaxLength) error = "ERROR_TRIP_NAME_LONG";
    if (!error) return true;
    // Written only for a refused name; a valid one leaves the caller's string untouched.
    if (errorMessage) *errorMessage = core::localized(error);
    return false;
}

// --- Sectioned waypoints ------------------------------------------------------------------

OstraTrip::SectionedWaypoints OstraTrip::waypointsGroupedByDatePlaceAndOrderedByTime(
    const std::shared_ptr<OstraTrip>& trip) {
    // Waypoints of the same day and place share one section, even if the trip went elsewhere in
    // between. A null trip gives an empty dictionary, not a null pointer.
    auto sections = std::make_shared<RLOrderedDictionary>();
    if (!trip) return sections;
    auto& points = trip->points;
    points.stableSortByDate();  // the order stays in the trip

    // Day 1 is the first waypoint's date; each waypoint's day is its own
    // date where it was written, as the trip's other screens count it.
    std::optional<std::pair<core::Date, core::TimeZone>> first;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto type = points.typeAt(i);
        if (!type || *type == OstraWaypointType::Trackpoint) continue;  // track points stay rows
        const auto& point = points[i];
        const core::Date date = points.dateAt(i).value_or(core::Date());
        const core::TimeZone zone = points.timezoneAt(i).value_or(core::TimeZone::defaultTimeZone());
        if (!first) first.emplace(date, zone);
        // With the first waypoint on a Monday, one on Tuesday gives 1 + 1 = 2. A later waypoint
        // can still show an earlier calendar day in its own zone, as after flying east across the
        // date line; 1 - 1 = 0 is then raised to 1.
        const int day = std::max(1, 1 + TripDates::daysBetween(first->first, first->second, date, zone));
        const auto place = point->poi();
        // All waypoints of a day that have no place gather under the id 0.
        const std::string key = sectionKey(day, place ? place->id : 0);
        auto* section = sections->objectForKey(key);
        if (!section) section = &sections->setObject(OstraWaypointSection{}, key);
        section->dateIndex = day;
        if (place) section->place = place;
        section->waypoints.push_back(point);
    }

    // The first waypoint's date of each section, read before the entries move.
    std::map<std::string, core::Date> firstDates;
    // front() needs a waypoint in each section; the loop above makes a section only to add one to
    // it right away.
    for (const auto& [key, section] : *sections)
        firstDates[key] = section.waypoints.front()->date.value_or(core::Date());
    // Keys are compared as numbers, since as text "10_5" would come before "2_5". Within a day the
    // section without a place comes first, then the others by the date of their first waypoint.
    sections->sortUsingComparator([&](const std::string& a, const std::string& b) {
        const auto [dayA, idA] = splitSectionKey(a);
        const auto [dayB, idB] = splitSectionKey(b);
        if (dayA != dayB) return dayA < dayB;
        if (idA == 0 || idB == 0) return idA == 0 && idB != 0;
        return firstDates[a].timeIntervalSince1970() < firstDates[b].timeIntervalSince1970();
    });
    return sections;
}

void OstraTrip::removeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                               const std::optional<OstraIndexPath>& indexPath, const SectionedWaypoints& sections) {
    if ((!waypoint && !indexPath) || !sections) return;
    // A given index path is used as it stands and the waypoint is ignored; the search runs only
    // without one.
    const auto path = indexPath ? indexPath : indexPathForWaypoint(waypoint, sections);
    // Negative values must be refused before the casts, because -1 as size_t becomes a huge index.
    if (!path || path->section < 0 || path->row < 0) return;
    const auto s = static_cast<size_t>(path->section);
    const auto r = static_cast<size_t>(path->row);
    if (s >= sections->count()) return;
    auto& rows = sections->objectAtIndex(s).waypoints;
    if (r >= rows.size()) return;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(r));
    // An emptied section goes too and the later ones move up by one, so index paths taken earlier
    // may point elsewhere afterwards.
    if (rows.empty()) sections->removeObjectAtIndex(s);
}

// The reverse of indexPathForWaypoint(), with rows counted from 0. A path outside the sections
// gives null.
std::shared_ptr<OstraWaypoint> OstraTrip::waypointForIndexPath(const OstraIndexPath& indexPath,
                                                               const SectionedWaypoints& sections) {
    if (!sections || indexPath.section < 0 || indexPath.row < 0) return nullptr;
    const auto s = static_cast<size_t>(indexPath.section);
    const auto r = static_cast<size_t>(indexPath.row);
    if (s >= sections->count()) return nullptr;
    const auto& rows = sections->objectAtIndex(s).waypoints;
    return r < rows.size() ? rows[r] : nullptr;
}

std::optional<OstraIndexPath> OstraTrip::indexPathForWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                              const SectionedWaypoints& sections) {
    if (!waypoint || !sections) return std::nullopt;
    for (size_t s = 0; s < sections->count(); ++s) {
        const auto& rows = sections->objectAtIndex(s).waypoints;
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r] && rows[r]->isEqual(waypoint.get()))
                return OstraIndexPath{static_cast<long>(s), static_cast<long>(r)};
    }
    return std::nullopt;
}

std::vector<OstraTrip::SectionPlace> OstraTrip::placesForSectionedWaypoints(const SectionedWaypoints& sections) {
    std::vector<SectionPlace> places;
    if (!sections) return places;
    for (const auto& [key, section] : *sections) {
        // Sections without a place are left out, so a position in the result need not be the
        // section's index; indexPathForPlace() looks that up.
        if (!section.place) continue;
        SectionPlace entry{section.place, section.dateIndex, static_cast<int>(section.waypoints.size())};
        for (const auto& waypoint : section.waypoints) {
            if (!waypoint) continue;
            // A photo with text counts only as a photo. Three waypoints, one photo with text, one
            // with text alone and one with neither, give a size of 3, one photo and one text.
            if (waypoint->hasPhoto()) ++entry.photos;
            else if (waypoint->hasText()) ++entry.texts;
        }
        places.push_back(entry);
    }
    return places;
}

OstraIndexPath OstraTrip::indexPathForPlace(const SectionPlace& place, const SectionedWaypoints& sections) {
    OstraIndexPath path{kOstraNotFound, kOstraNotFound};  // row: the whole section
    if (!sections) return path;
    const size_t index = sections->indexOfKey(sectionKey(place.dateIndex, place.place ? place.place->id : 0));
    // Without a section for this key, for example after its last waypoint was removed, the path
    // keeps kOstraNotFound in both parts.
    if (index != RLOrderedDictionary::kNotFound) path.section = static_cast<long>(index);
    return path;
}

std::shared_ptr<OstraWaypoint> OstraTrip::addWaypoint(const std::shared_ptr<OstraWaypoint>&,
                                                      const SectionedWaypoints&) {
    return nullptr;
}

void OstraTrip::setWaypoint(const std::shared_ptr<OstraWaypoint>&, const std::shared_ptr<OstraPOI>&,
                            const SectionedWaypoints&) {}

// --- The trip's points ------------------------------------------------------------------

void OstraTrip::tripAddWaypoint(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!trip || !waypoint) return;
    // The date has to be there before the sort. The waypoint is added at the end and the sort is
    // stable, so it lands behind others of the same date.
    if (!waypoint->date) waypoint->date = core::Date::now();
    waypoint->travelId = trip->travelId;
    trip->points.push_back(waypoint);
    trip->points.stableSortByDate();
    trip->updateStartDate();
}

void OstraTrip::tripRemoveWaypoint(const std::shared_ptr<OstraTrip>& trip,
                                   const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!trip || !waypoint) return;
    auto& points = trip->points;
    // Going from the end keeps the indexes still to be visited right while entries are erased. The
    // loop does not stop at a match, so every equal entry goes.
    for (size_t i = points.size(); i-- > 0;) {
        const bool equal = points.isRow(i) ? OstraWaypoint::isEqual(points.row(i), *waypoint)
                                           : points.objectAt(i) && points.objectAt(i)->isEqual(waypoint.get());
        if (equal) points.eraseAt(i);
    }
    trip->updateStartDate();
}

// --- The trip lost on the server ------------------------------------------------------

namespace {

// Keeps the pending items as new ones (no server id or sync date); the
// others go. The count of those kept.
template <typename T>
size_t keepPendingAsNew(std::vector<std::shared_ptr<T>>& items) {
    std::erase_if(items, [](const auto& item) { return !item || !item->needSyncToServer(); });
    for (auto& item : items) {
        item->remoteId = 0;
        item->syncDate.reset();
    }
    return items.size();
}

template <typename T>
size_t countPending(const std::vector<std::shared_ptr<T>>& items) {
    return static_cast<size_t>(
        std::count_if(items.begin(), items.end(), [](const auto& item) { return item && item->needSyncToServer(); }));
}

}  // namespace

size_t OstraTrip::unsentItemCount() {
    size_t count = countPending(flies) + countPending(sleeps) + countPending(tips);
    // Points before this index are already uploaded. Those after it may be mixed, so each is still
    // asked.
    for (size_t i = firstPendingPointIndex(); i < points.size(); ++i) {
        if (!pointNeedsSync(i)) continue;
        const auto type = points.typeAt(i);
        // Pending track points are left out of the number although keepUnsentAsNewTrip() keeps
        // them, so 0 does not mean that nothing is pending.
        if (type && *type != OstraWaypointType::Trackpoint) ++count;
    }
    return count;
}

void OstraTrip::keepUnsentAsNewTrip() {
    OstraPointList::Objects kept;
    for (size_t i = firstPendingPointIndex(); i < points.size(); ++i) {
        if (!pointNeedsSync(i)) continue;
        auto point = points[i];
        // Without an id and a sync date the point looks like one never sent, which is also how
        // removeWaypoint() recognises points the server does not know.
        point->remoteId = 0;
        point->syncDate.reset();
        point->travelId = 0;
        point->clearEditedFields();  // new: every field goes up
        kept.push_back(std::move(point));
    }
    // The list is replaced only after the loop, because the indexes above refer to the old one.
    points = std::move(kept);
    keepPendingAsNew(flies);
    keepPendingAsNew(sleeps);
    keepPendingAsNew(tips);
    // With the created flag down, updateTrip() changes values only locally until the trip is made
    // on the server again.
    travelId = 0;
    setIsCreatedInServer(false);
    dirty = false;
    completingInServer = false;
    changedInServer = false;
    lastUpdated.reset();
    trivialLastUpdated.reset();
}
