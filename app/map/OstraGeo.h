#pragma once
// The geocoder: coordinates to place names (a waypoint's, a trip's start)
// and an address text to a coordinate, over the outside geocoding service's
// JSON API. Its host is configuration (setGeocoderBase). Each lookup is an
// older-stack JSON request on the geocoder's own accessor; results come back
// on the main loop through OstraGeoDelegate.
//
// A waypoint lookup always ends in exactly one of geoSucceedForWaypoint,
// geoFailedForWaypoint or geoCanceledForWaypoint (an answer that cannot be
// read is a failure), so a caller waiting for it never waits forever.
//
// Main loop only. Made with std::make_shared (the requests hold it weakly).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"

class OstraHTTPAccessor;
class OstraRequest;
class OstraTrip;
class OstraWaypoint;

// Receiver of the geocoder's results; every method is optional.
class OstraGeoDelegate {
public:
    virtual ~OstraGeoDelegate() = default;
    // Names were written into the waypoint (any of them may now be empty).
    virtual void geoSucceedForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) { (void)waypoint; }
    // The coordinate was invalid, the request failed or its answer was unusable;
    // the waypoint's names are left as they were.
    virtual void geoFailedForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) { (void)waypoint; }
    // The lookup was cancelled (a newer waypoint lookup, cancelAndClearAll, or
    // the geocoder going away).
    virtual void geoCanceledForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) { (void)waypoint; }
    // Result of an address lookup; both values 2147483647 when nothing was found.
    virtual void geoCoordGot(geo::Coordinate coordinate) { (void)coordinate; }
    // The address request failed.
    virtual void geoCoordFailed() {}
};

class OstraGeo : public OstraRequestDelegate, public std::enable_shared_from_this<OstraGeo> {
public:
    // Request tags: a new lookup of a tag cancels the running one of that tag.
    enum Tag { kWaypointTag = 0, kTripTag = 1, kAddressTag = 2 };
    static constexpr int kWaypointTimeOutSeconds = 2;

    OstraGeo();
    // Cancels every running lookup; pending waypoints hear
    // geoCanceledForWaypoint while the delegate is still set.
    ~OstraGeo() override;
    OstraGeo(const OstraGeo&) = delete;
    OstraGeo& operator=(const OstraGeo&) = delete;

    // The shared geocoder (address search of the location picker). Made on
    // first call; forgotten with the process state.
    static std::shared_ptr<OstraGeo> sharedInstance();

    // Scheme and host of the geocoding service, without a trailing "/".
    // Configuration: the runner and tests replace it; reset with the process state.
    static std::string geocoderBase();
    static void setGeocoderBase(std::string base);

    std::shared_ptr<OstraGeoDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OstraGeoDelegate> delegate) { delegate_ = std::move(delegate); }

    // Fills the waypoint's countryCode, countryName, province and city from
    // its coordinate. Does nothing while an equal waypoint is pending; an
    // invalid coordinate fails at once (synchronously). A running waypoint
    // lookup of this geocoder is cancelled by the new one.
    void getGeoLocationForWaypoint(std::shared_ptr<OstraWaypoint> waypoint);
    // Fills the trip's countryCode, province and city from its start
    // coordinate and, for a trip on the server, posts them with
    // "trips/update/". Reports nothing to the delegate. The trip is
    // remembered until its answer (or failure) comes; a newer trip lookup
    // replaces it.
    void getGeoLocationForTrip(std::shared_ptr<OstraTrip> trip);
    // Looks up an address text; the answer comes through geoCoordGot or
    // geoCoordFailed. A running address lookup is cancelled silently.
    void getCoordForAddress(const std::string& address);
    // Cancels every running request; each pending waypoint hears
    // geoCanceledForWaypoint (also one whose request was not sent yet).
    void cancelAndClearAll();

    // The request URLs (exposed for callers that log them and for tests).
    static std::string coordinateURLText(geo::Coordinate coordinate);
    static std::string addressURLText(const std::string& address);

    // Names of the first result of a geocoder answer. `complete` is false
    // when the first result has no "address_components" (nothing usable).
    struct Names {
        bool complete = true;
        std::optional<std::string> countryCode, countryName, province, city;
    };
    // For a waypoint, a second-level area stands in while no first-level one
    // is known, and the country name is read too; not for a trip.
    enum class AnswerFor { Waypoint, Trip };
    static Names namesFromAnswer(const Json* answer, AnswerFor answerFor);

    // Request callbacks of the older stack.
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

    // Waypoints with a lookup in flight, by the request's identity ("%p").
    std::map<std::string, std::shared_ptr<OstraWaypoint>> request2waypointDict;
    // The trip of the running trip lookup; nullptr when none.
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraHTTPAccessor> accessor() const { return accessor_; }

private:
    static std::string keyOf(const OstraRequest* request);
    // Takes the waypoint of `request` out of the pending table.
    std::shared_ptr<OstraWaypoint> takeWaypoint(const OstraRequest* request);
    void handleWaypointAnswer(const std::shared_ptr<OstraRequest>& request, const Json* answer);
    void handleTripAnswer(const std::shared_ptr<OstraRequest>& request, const Json* answer);
    void handleAddressAnswer(const Json* answer);
    bool isTripRequest(const std::shared_ptr<OstraRequest>& request) const;
    void forgetTrip();

    std::weak_ptr<OstraGeoDelegate> delegate_;
    std::shared_ptr<OstraHTTPAccessor> accessor_;
    // The request of the remembered trip; answers of older ones are dropped.
    std::weak_ptr<OstraRequest> tripRequest_;
};

inline constexpr const char* kOstraDefaultGeocoderBase = "http://geocoder.roamlight.com";
