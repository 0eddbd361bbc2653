#include "app/net/OstraLikeWaypointBusinessRequest.h"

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
        OstraModel::sharedInstance()->showLoginPrompt();
        if (auto registry = holder.lock()) registry->businessRequestComplete(shared_from_this());
        return;
    }
    if (!waypoint || waypoint == handlingWaypoint) return;
    handlingWaypoint = waypoint;
    auto request = requestWithPath(markAsLike ? "recommendations/add/" : "recommendations/delete/");
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    request->setPostValue(waypoint->remoteId, "id");
    request->setPostValue(1, "type");
    startRequest();
}

void OstraLikeWaypointBusinessRequest::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                          std::shared_ptr<OstraJsonResponse>) {
    if (auto waypoint = handlingWaypoint) {
        bool liked = !waypoint->isRecommended();
        waypoint->setIsRecommended(liked);
        waypoint->setLikeCount(waypoint->likeCount() + (liked ? 1 : -1));
        outside::Analytics::event("喜欢足迹", liked ? "喜欢" : "取消");
    }
    report(true);
}

void OstraLikeWaypointBusinessRequest::failWithRequest(std::shared_ptr<OstraJsonRequest>) { report(false); }
void OstraLikeWaypointBusinessRequest::cancelWithRequest(std::shared_ptr<OstraJsonRequest>) { report(false); }

void OstraLikeWaypointBusinessRequest::report(bool succeed) {
    auto self = std::static_pointer_cast<OstraLikeWaypointBusinessRequest>(shared_from_this());
    // Cleared first: the delegate may like again from its callback.
    handlingWaypoint = nullptr;
    if (auto d = delegate_.lock()) d->likeWaypointBusinessRequestFinished(self, succeed);
}
