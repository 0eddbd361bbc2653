// The trip's own requests of the newer client: hot trips, a trip's
// waypoints and track points, likes, and sending and removing comments
// (a thread's pages are read by RLCommentPages).
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLOptimisticLike.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/ThreadCheck.h"

namespace {

constexpr int kFirstPageCount = 19;
constexpr int kNextPageCount = 18;

using Operation = std::shared_ptr<RLJSONRequestOperation>;

RLFailureBlock passOn(OstraTrip::FailureBlock failure) {
    return [failure = std::move(failure)](const std::optional<std::string>& message,
                                          const std::optional<core::Error>& error) {
        if (failure) failure(message, error);
    };
}

std::string tripPath(const OstraTrip& trip, const char* rest) {
    return "trips/" + std::to_string(trip.travelId) + "/" + rest;
}

void postCountChanged(const std::shared_ptr<OstraTrip>& trip) {
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_TRIP_COMMENTS_COUNT_CHANGED, trip);
}

}  // namespace

void OstraTrip::loadTrips(const std::vector<std::shared_ptr<OstraTrip>>& shown, TripsBlock success,
                          FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    Json parameters = {
        {"start", shown.size()}, {"count", shown.empty() ? kFirstPageCount : kNextPageCount}, {"is_ipad", true}};
    RLInterfaceManager::shared()->get(
        "trips/hot/", parameters,
        // Each answer (cached, then fresh) is added to the same shown trips,
        // so the second replaces the first.
        [shown, success](const Operation&, Json& json) {
            auto trips = shown;
            for (const Json& element : core::arrayValue(json, "trips"))
                if (element.is_object()) trips.push_back(travelInfoFromDict(element));
            if (success) success(std::move(trips));
        },
        passOn(std::move(failure)));
}

void OstraTrip::loadTripWaypoints(const std::shared_ptr<OstraTrip>& trip, TripBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    RLInterfaceManager::shared()->get(
        tripPath(*trip, "waypoints/"), Json::object(),
        [trip, success](const Operation&, Json& json) {
            trip->setWithDict(json.is_object() ? json : Json::object());
            if (success) success(trip);
        },
        passOn(std::move(failure)));
}

void OstraTrip::loadTripTrackpoints(const std::shared_ptr<OstraTrip>& trip, TripBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    RLInterfaceManager::shared()->get(
        tripPath(*trip, "trackpoints/"), Json::object(),
        [trip, success](const Operation&, Json& json) {
            const Json* rows = core::field(json, "trackpoints");
            trip->setTrackpointsWithJSON(rows && rows->is_array() ? *rows : Json::array());
            trip->addStartPointForTrip(*trip);
            if (success) success(trip);
        },
        passOn(std::move(failure)));
}

void OstraTrip::like(const std::shared_ptr<OstraTrip>& trip, TripBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    (void)likes::toggle(
        trip.get(), trip->isRecommended(), trip->recommenCount(),
        // Called for the like at once and again only to put it back: each
        // moves the user's own count, whatever a reload of the trip did meanwhile.
        [trip](bool liked, int count) {
            trip->setIsRecommended(liked);
            trip->setRecommenCount(count);
            OstraUserInfo::ownTripLikeChanged(liked, trip);
        },
        [trip, success] {
            if (success) success(trip);
        },
        Json{{"id", trip->travelId}, {"type", 0}}, std::move(failure));
}

void OstraTrip::postComment(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraCommentInfo>& comment,
                            const std::shared_ptr<OstraUserInfo>& replyTo, CommentBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip || !comment) return;
    Json fields = {{"id", trip->travelId}, {"type", comment->type}, {"comment", comment->text.value_or("")}};
    if (replyTo) fields["to"] = replyTo->userId;
    RLInterfaceManager::shared()->post(
        "comments/add/", fields,
        [trip, comment, success](const Operation&, Json& json) {
            comment->commentId = core::idValue(json, "id");
            trip->setReplyCount(trip->replyCount() + 1);
            postCountChanged(trip);
            if (success) success(comment);
        },
        passOn(std::move(failure)));
}

void OstraTrip::deleteComment(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraCommentInfo>& comment,
                              CommentBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip || !comment) return;
    const int before = trip->replyCount();
    trip->setReplyCount(std::max(0, before - 1));
    postCountChanged(trip);
    RLInterfaceManager::shared()->post(
        "comments/delete/", Json{{"id", comment->commentId}},
        [comment, success](const Operation&, Json&) {
            if (success) success(comment);
        },
        [trip, before, failure](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            trip->setReplyCount(before);
            postCountChanged(trip);
            if (failure) failure(message, error);
        });
}
