/*
 * Sends a like or unlike for a waypoint and applies the change to the model only once the server
 * has accepted it. likeWayponit pairs each request with its waypoint in inFlight_, and the
 * success, failure and cancel callbacks all end in report, which drops the pair and tells the
 * delegate. The pair must outlive the model update, so report runs last.
 */
#include "app/net/OstraLikeWaypointBusinessRequest.h"

#include <algorithm>

#include "app/model/OstraModel.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraBusinessAccessor.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"

void OstraLikeWaypointBusinessRequest::setDelegate(
    const std::shared_ptr<OstraLikeWaypointBusinessRequestDelegate>& delegate) {
    delegate_ = delegate;
    rememberDelegate(delegate);
}

void OstraLikeWaypointBusinessRequest::likeWayponit(std::shared_ptr<OstraWaypoint> waypoint, bool markAsLike) {
    auto& currentUser = OstraModelHooks::shared().currentUserInfo;
    if (!currentUser || !currentUser()) {
        // The delegate is not called on this path; only the registry, if it still exists, hears
        // that this object is done.
        OstraModel::sharedInstance()->showLoginPrompt();
        if (auto registry = holder.lock()) registry->businessRequestComplete(shared_from_this());
        return;
    }
    if (!waypoint) return;
    // Compares the object, not the direction: an unlike asked while a like of the same waypoint is
    // in flight is dropped too.
    for (const auto& [request, pending] : inFlight_)
        if (pending == waypoint) return;
    handlingWaypoint = waypoint;
    auto request = requestWithPath(markAsLike ? "recommendations/add/" : "recommendations/delete/");
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    request->setPostValue(waypoint->remoteId, "id");
    request->setPostValue(1, "type");
    inFlight_.emplace_back(request, waypoint);
    startRequest();
}

void OstraLikeWaypointBusinessRequest::succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                                                          std::shared_ptr<OstraJsonResponse>) {
    auto it = std::find_if(inFlight_.begin(), inFlight_.end(), [&](const auto& p) { return p.first == request; });
    if (it != inFlight_.end()) {
        auto& waypoint = it->second;
        // The new state comes from the waypoint as it is now: not liked with count 4 becomes liked
        // with 5, and liked with 5 becomes not liked with 4.
        bool liked = !waypoint->isRecommended();
        waypoint->setIsRecommended(liked);
        waypoint->setLikeCount(waypoint->likeCount() + (liked ? 1 : -1));
        if (const auto& moved = OstraModelHooks::shared().ownPhotoLikeChanged) moved(liked);
        outside::Analytics::event("喜欢足迹", liked ? "喜欢" : "取消");
    }
    report(request, OstraRequestOutcome::Succeeded);
}

void OstraLikeWaypointBusinessRequest::failWithRequest(std::shared_ptr<OstraJsonRequest> request) {
    report(request, OstraRequestOutcome::Failed);
}
void OstraLikeWaypointBusinessRequest::cancelWithRequest(std::shared_ptr<OstraJsonRequest> request) {
    report(request, OstraRequestOutcome::Failed);
}

void OstraLikeWaypointBusinessRequest::report(const std::shared_ptr<OstraJsonRequest>& request,
                                              OstraRequestOutcome outcome) {
    const bool succeed = outcome == OstraRequestOutcome::Succeeded;
    auto self = std::static_pointer_cast<OstraLikeWaypointBusinessRequest>(shared_from_this());
    // Cleared first: the delegate may like again from its callback.
    std::erase_if(inFlight_, [&](const auto& p) { return p.first == request; });
    // Falls back to the newest like still in flight: with A then B pending, B finishing leaves A,
    // and A finishing leaves nullptr.
    handlingWaypoint = inFlight_.empty() ? nullptr : inFlight_.back().second;
    if (auto d = delegate_.lock()) d->likeWaypointBusinessRequestFinished(self, succeed);
}
