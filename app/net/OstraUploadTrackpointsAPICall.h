#pragma once
// Uploads a batch of track points of the current trip (POST
// "trips/<current trip id>/add_trackpoints/" with the one form field
// "trackpoints": a JSON list of {"lat", "lng", "time"}). On success every
// point gets the same sync date and the store saves the current trip's
// points; on failure the points stay unsent. While it runs, the status bar
// shows "UPLOAD_TRACKPOINT". A second call while it is working does nothing.
#include <memory>
#include <string>
#include <vector>

#include "app/net/OstraAPICall.h"

class OstraWaypoint;

class OstraUploadTrackpointsAPICall : public OstraAPICall {
public:
    void call() override;

    // Waypoints of the track-point kind, sent in this order.
    std::vector<std::shared_ptr<OstraWaypoint>> points;

    // The "trackpoints" text for `points`: coordinates as single-precision
    // numbers, times in seconds since 1970 with their fraction.
    static std::string trackpointsJson(const std::vector<std::shared_ptr<OstraWaypoint>>& points);

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
    void canceledRequest(std::shared_ptr<OstraJsonRequest> request) override;
};
