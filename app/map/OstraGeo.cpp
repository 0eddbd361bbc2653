/*
 * Looks up place names for waypoints and trips, and coordinates for typed addresses, by asking a
 * geocoding web service for JSON. Each request carries a tag, and the request callbacks use it to
 * choose the handler. Waypoint lookups can run side by side and are matched to their waypoints
 * through request2waypointDict, whereas only one trip lookup counts at a time. Waypoint and
 * address results go to the delegate; trip results are written into the trip and, if the server
 * knows it, posted back there. The lookups and callbacks belong on the main thread, which guards
 * the shared state.
 */
#include "app/map/OstraGeo.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "app/model/OstraModelHooks.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "platform/core/Format.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"

namespace {

core::ResettableValue<std::string>& baseSetting() {
    // Allocated once and never destroyed, so the setting stays usable even while other statics are
    // torn down at exit.
    static auto& setting = *new core::ResettableValue<std::string>(kOstraDefaultGeocoderBase);
    return setting;
}

// Stands in both fields of the coordinate when an address has no match. It lies far outside the
// range of latitudes and longitudes, so a receiver can tell it from a real place.
constexpr double kNotFound = 2147483647.0;
// Escaped within an address because a bare & would begin another query parameter and a # would end
// the query.
constexpr const char* kAddressReserved = "!*'();:@&=+$,/?%#[] ";

// One component can carry several types at once, so the whole list is searched; entries that are
// not strings are skipped.
bool hasType(const Json& component, std::string_view type) {
    const Json* types = core::field(component, "types");
    if (!types || !types->is_array()) return false;
    for (const auto& t : *types)
        if (t.is_string() && t.get_ref<const std::string&>() == type) return true;
    return false;
}

// A name of the answer; absent, null and "<null>" give none.
std::optional<std::string> nameOf(const Json& component, std::string_view key) {
    return core::optionalString(component, key);
}

// Only the first result is used. The pointer leads into the answer itself, so it must not outlive
// the answer.
const Json* firstResult(const Json* answer) {
    if (!answer || !answer->is_object()) return nullptr;
    const Json* results = core::field(*answer, "results");
    if (!results || !results->is_array() || results->empty()) return nullptr;
    return core::element(*results, 0);
}

}  // namespace

OstraGeo::OstraGeo() : accessor_(std::make_shared<OstraHTTPAccessor>()) {}

OstraGeo::~OstraGeo() {
    // The requests can no longer reach us (the weak self is gone), so the
    // pending waypoints hear of the cancel from here.
    auto pending = std::move(request2waypointDict);
    request2waypointDict.clear();
    accessor_->clearAllRequests();
    if (auto d = delegate_.lock())
        for (const auto& [key, waypoint] : pending) d->geoCanceledForWaypoint(waypoint);
}

std::shared_ptr<OstraGeo> OstraGeo::sharedInstance() {
    static core::SharedInstance<OstraGeo> instance;
    return instance.get([] { return std::make_shared<OstraGeo>(); });
}

std::string OstraGeo::geocoderBase() { return baseSetting().get(); }

void OstraGeo::setGeocoderBase(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    // Trailing slashes are dropped because the paths appended later begin with one: "base//" is
    // stored as "base".
    baseSetting().set(std::move(base));
}

std::string OstraGeo::coordinateURLText(geo::Coordinate coordinate) {
    const auto& chinese = OstraModelHooks::shared().chinese;
    // A hook that was not set counts as not Chinese, and the language parameter is then left out.
    bool zh = chinese && chinese();
    return geocoderBase() + core::format("/maps/api/geocode/json?latlng=%@,%@&sensor=true%@", coordinate.latitude,
                                         coordinate.longitude, zh ? "&language=zh-CN" : "");
}

std::string OstraGeo::addressURLText(const std::string& address) {
    return geocoderBase() +
           core::format("/maps/api/geocode/json?address=%@&sensor=true", core::percentEscape(address, kAddressReserved));
}

// The key is the request's address as text, so it identifies the object and not its contents; two
// requests for the same URL have different keys.
std::string OstraGeo::keyOf(const OstraRequest* request) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", static_cast<const void*>(request));
    return buffer;
}

// Finding a waypoint also removes it, so a second callback for the same request gets nullptr and
// the delegate hears one outcome per lookup.
std::shared_ptr<OstraWaypoint> OstraGeo::takeWaypoint(const OstraRequest* request) {
    auto it = request2waypointDict.find(keyOf(request));
    if (it == request2waypointDict.end()) return nullptr;
    auto waypoint = it->second;
    request2waypointDict.erase(it);
    return waypoint;
}

void OstraGeo::getGeoLocationForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint) return;
    // A waypoint equal to one already pending is dropped without a call to the delegate; the
    // lookup under way reports for it. The scan is linear over the pending waypoints.
    for (const auto& [key, pending] : request2waypointDict)
        if (pending && pending->isEqual(waypoint.get())) return;
    // This failure is reported before the method returns, so callers must be ready for the
    // delegate call inside their own call.
    if (!geo::CoordinateIsValid(waypoint->coordinate())) {
        if (auto d = delegate_.lock()) d->geoFailedForWaypoint(waypoint);
        return;
    }
    auto request = OstraJsonRequest::requestWithURL(core::Url::fromString(coordinateURLText(waypoint->coordinate())));
    request->tag = kWaypointTag;
    request->delegate = weak_from_this();
    request->timeOutSeconds = kWaypointTimeOutSeconds;
    request->networkErrorMessage.reset();
    // Entered before the request starts, so that a callback arriving during the start already
    // finds its waypoint.
    request2waypointDict[keyOf(request.get())] = std::move(waypoint);
    accessor_->startAsyncRequest(request);
}

void OstraGeo::getGeoLocationForTrip(std::shared_ptr<OstraTrip> newTrip) {
    RL_ASSERT_MAIN_THREAD();
    trip = std::move(newTrip);
    // The earlier request is not cancelled, only forgotten: its late answer no longer passes
    // isTripRequest and cannot write its names into the new trip.
    tripRequest_.reset();
    if (!trip || !geo::CoordinateIsValid(trip->startCoordinate())) return;
    auto request = OstraJsonRequest::requestWithURL(core::Url::fromString(coordinateURLText(trip->startCoordinate())));
    request->tag = kTripTag;
    request->delegate = weak_from_this();
    request->networkErrorMessage.reset();
    tripRequest_ = request;
    accessor_->startAsyncRequest(request);
}

bool OstraGeo::isTripRequest(const std::shared_ptr<OstraRequest>& request) const {
    // The null check matters because an expired tripRequest_ locks to null, and a null request
    // would then compare equal.
    return request && request == tripRequest_.lock();
}

void OstraGeo::forgetTrip() {
    RL_ASSERT_MAIN_THREAD();
    tripRequest_.reset();
    trip.reset();
}

void OstraGeo::getCoordForAddress(const std::string& address) {
    RL_ASSERT_MAIN_THREAD();
    // Only the newest address counts; without this, a slow answer for an earlier address could
    // arrive last and win.
    accessor_->cancelRequestByTag(kAddressTag);
    auto request = OstraJsonRequest::requestWithURL(core::Url::fromString(addressURLText(address)));
    request->tag = kAddressTag;
    request->delegate = weak_from_this();
    request->networkErrorMessage.reset();
    accessor_->startAsyncRequest(request);
}

void OstraGeo::cancelAndClearAll() {
    RL_ASSERT_MAIN_THREAD();
    auto self = weak_from_this().lock();  // a delegate may drop us while hearing of it
    accessor_->cancelAllRequests();
    // Requests still waiting for preparation were dropped without a word.
    auto left = std::move(request2waypointDict);
    // The entries are moved out before the delegate is told, since it may start a new lookup from
    // its callback and so change the map during the loop. Waypoints whose requests reported their
    // cancel above were already taken out and are not told twice.
    request2waypointDict.clear();
    forgetTrip();
    if (auto d = delegate_.lock())
        for (const auto& [key, waypoint] : left) d->geoCanceledForWaypoint(waypoint);
}

// Collects names from the first result's components. Without a result the names come back empty
// and complete is left alone; a first result without a component list sets complete to false,
// which tells the handlers to keep the old names.
OstraGeo::Names OstraGeo::namesFromAnswer(const Json* answer, AnswerFor answerFor) {
    const bool forWaypoint = answerFor == AnswerFor::Waypoint;
    Names names;
    const Json* first = firstResult(answer);
    if (!first) return names;
    const Json* components = core::field(*first, "address_components");
    if (!components || !components->is_array()) {
        names.complete = false;
        return names;
    }
    bool firstLevel = false;
    for (const auto& component : *components) {
        if (!component.is_object() || !core::field(component, "types")) continue;
        if (hasType(component, "locality")) names.city = nameOf(component, "long_name");
        // The first-level area wins in either order. If a second-level area comes first, its name
        // fills province and is overwritten here; if this one comes first, firstLevel shuts the
        // second-level name out, even when this component had no long name.
        if (hasType(component, "administrative_area_level_1")) {
            names.province = nameOf(component, "long_name");
            firstLevel = true;
        }
        // Only waypoints fall back to the second-level area; a trip without a first-level area
        // gets no province.
        if (forWaypoint && !firstLevel && !names.province && hasType(component, "administrative_area_level_2"))
            names.province = nameOf(component, "long_name");
        if (hasType(component, "country")) {
            names.countryCode = nameOf(component, "short_name");
            if (forWaypoint) names.countryName = nameOf(component, "long_name");
        }
    }
    return names;
}

void OstraGeo::requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    // Holds a reference until the handler returns, because the delegate may release the last other
    // one during its call.
    auto self = weak_from_this().lock();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    switch (request->tag) {
        case kWaypointTag: handleWaypointAnswer(request, answer); break;
        case kTripTag: handleTripAnswer(request, answer); break;
        case kAddressTag: handleAddressAnswer(answer); break;
        default: break;
    }
}

void OstraGeo::handleWaypointAnswer(const std::shared_ptr<OstraRequest>& request, const Json* answer) {
    auto waypoint = takeWaypoint(request.get());
    if (!waypoint) return;
    Names names = namesFromAnswer(answer, AnswerFor::Waypoint);
    auto d = delegate_.lock();
    if (!names.complete) {
        // Nothing to read: the names stay as they were.
        if (d) d->geoFailedForWaypoint(waypoint);
        return;
    }
    // All four fields are overwritten, also with nothing: an answer that names no city clears the
    // city stored before.
    waypoint->countryCode = names.countryCode;
    waypoint->countryName = names.countryName;
    waypoint->province = names.province;
    waypoint->city = names.city;
    if (d) d->geoSucceedForWaypoint(waypoint);
}

void OstraGeo::handleTripAnswer(const std::shared_ptr<OstraRequest>& request, const Json* answer) {
    if (!trip || !isTripRequest(request)) return;
    // The local pointer keeps the trip alive after forgetTrip drops the member. Forgetting comes
    // first, so the lookup is over even if the answer turns out unreadable.
    auto lookedUp = trip;
    forgetTrip();
    Names names = namesFromAnswer(answer, AnswerFor::Trip);
    if (!names.complete) return;  // nothing to read: the trip stays as it was
    lookedUp->countryCode = names.countryCode;
    lookedUp->province = names.province;
    lookedUp->city = names.city;
    // A trip the server does not have yet keeps the names locally and sends nothing.
    if (!lookedUp->isCreatedInServer()) return;
    // Nobody reads the answer of the write-back.
    auto update = OstraJsonRequest::requestWithURL(ostraAPIURL("trips/update/"));
    update->networkErrorMessage.reset();
    update->setPostValue(Json(lookedUp->travelId), "id");
    // Names that were not found are left out of the post instead of being sent empty.
    if (names.countryCode) update->setPostValue(*names.countryCode, "country");
    if (names.province) update->setPostValue(*names.province, "province");
    if (names.city) update->setPostValue(*names.city, "city");
    accessor_->startAsyncRequest(update);
}

void OstraGeo::handleAddressAnswer(const Json* answer) {
    // An answer without a usable location still reaches geoCoordGot, with kNotFound in both
    // fields; geoCoordFailed is for requests that failed.
    geo::Coordinate coordinate{kNotFound, kNotFound};
    if (const Json* first = firstResult(answer)) {
        const Json* geometry = core::field(*first, "geometry");
        const Json* location = geometry ? core::field(*geometry, "location") : nullptr;
        if (location && location->is_object())
            coordinate = {core::doubleValue(*location, "lat"), core::doubleValue(*location, "lng")};
    }
    if (auto d = delegate_.lock()) d->geoCoordGot(coordinate);
}

void OstraGeo::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error*, std::shared_ptr<OstraResponse>) {
    RL_ASSERT_MAIN_THREAD();
    auto self = weak_from_this().lock();
    switch (request->tag) {
        case kWaypointTag:
            if (auto waypoint = takeWaypoint(request.get()))
                if (auto d = delegate_.lock()) d->geoFailedForWaypoint(waypoint);
            break;
        case kTripTag:
            // The trip keeps its old names and the delegate is not told. A failure of a superseded
            // request must not forget the newer trip, hence the check.
            if (isTripRequest(request)) forgetTrip();
            break;
        case kAddressTag:
            if (auto d = delegate_.lock()) d->geoCoordFailed();
            break;
        default: break;
    }
}

void OstraGeo::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    RL_ASSERT_MAIN_THREAD();
    auto self = weak_from_this().lock();
    switch (request->tag) {
        case kWaypointTag:
            // During cancelAndClearAll this takes the waypoint out of the map, so the loop there
            // finds only those that have not been reported.
            if (auto waypoint = takeWaypoint(request.get()))
                if (auto d = delegate_.lock()) d->geoCanceledForWaypoint(waypoint);
            break;
        case kTripTag:
            if (isTripRequest(request)) forgetTrip();
            break;
        default: break;  // cancelled address lookups are silent
    }
}
