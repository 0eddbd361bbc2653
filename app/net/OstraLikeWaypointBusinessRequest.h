#pragma once
// Likes or unlikes a waypoint (POST "recommendations/add/" or
// "recommendations/delete/" with "id" and "type" 1). Without a signed-in
// user the sign-in prompt shows instead and nothing is sent. While a like of
// a waypoint is in flight, asking again for the same waypoint does nothing.
// Success flips the like and count of the waypoint that request was for
// (one object may have likes of several waypoints in flight); failure and
// cancel change nothing. The delegate hears the outcome either way.
#include <memory>
#include <utility>
#include <vector>

#include "app/net/OstraBusinessRequest.h"

class OstraLikeWaypointBusinessRequest;
class OstraWaypoint;

class OstraLikeWaypointBusinessRequestDelegate {
public:
    virtual ~OstraLikeWaypointBusinessRequestDelegate() = default;
    virtual void likeWaypointBusinessRequestFinished(std::shared_ptr<OstraLikeWaypointBusinessRequest> request,
                                                     bool succeed) = 0;
};

class OstraLikeWaypointBusinessRequest : public OstraBusinessRequest {
public:
    void likeWayponit(std::shared_ptr<OstraWaypoint> waypoint, bool markAsLike);

    std::shared_ptr<OstraLikeWaypointBusinessRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<OstraLikeWaypointBusinessRequestDelegate>& delegate);

    // The waypoint whose like was asked last and is in flight; nullptr when none.
    std::shared_ptr<OstraWaypoint> handlingWaypoint;

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failWithRequest(std::shared_ptr<OstraJsonRequest> request) override;
    void cancelWithRequest(std::shared_ptr<OstraJsonRequest> request) override;

private:
    // Forgets the request's waypoint and tells the delegate.
    void report(const std::shared_ptr<OstraJsonRequest>& request, OstraRequestOutcome outcome);
    std::weak_ptr<OstraLikeWaypointBusinessRequestDelegate> delegate_;
    // The waypoint of each request in flight, oldest first.
    std::vector<std::pair<std::shared_ptr<OstraJsonRequest>, std::shared_ptr<OstraWaypoint>>> inFlight_;
};
