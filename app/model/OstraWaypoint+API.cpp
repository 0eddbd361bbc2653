// The waypoint's own requests of the newer client: one waypoint by its ids,
// likes and comments.
#include <algorithm>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/model/RLOptimisticLike.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"

// Sends waypoint requests through the shared RLInterfaceManager and turns the answers into model
// objects or into changes of the waypoint passed in. The requests start on the main thread. A
// fetch makes a new waypoint through waypointFromDict, while likes and the comment list write into
// the caller's waypoint, which their blocks keep alive by holding its shared pointer. Bad ids are
// reported through the failure block, but the other requests return on a null argument without
// calling either block.
void OstraWaypoint::waypoint(const Json& ids, WaypointBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    // Both ids are checked before the path is built, so a missing or unusable one stops the
    // request here.
    auto tripId = idValue::positiveId(core::field(ids, "tripid"));
    auto waypointId = idValue::positiveId(core::field(ids, "waypointid"));
    if (!tripId || !waypointId) {
        // The block is handed to dispatchMain rather than called in place. It gets no message,
        // only the error with code 1.
        core::dispatchMain([failure = std::move(failure)] {
            if (failure)
                failure(std::nullopt, core::Error("OstraWaypoint", 1, "the trip or waypoint id is not a number"));
        });
        return;
    }
    // Trip 12 and waypoint 34 give "trips/12/waypoints/34/".
    std::string path = core::format("trips/%@/waypoints/%@/", std::to_string(*tripId), std::to_string(*waypointId));
    RLInterfaceManager::shared()->get(
        path, Json::object(), false,
        [success](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            if (success) success(waypointFromDict(json));
        },
        [failure](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            if (failure) failure(message, error);
        });
}

// ---- Likes and comments ----

namespace {

// Wraps a block that may be empty in one that can be called either way, so the request can be
// given it without a check first.
RLFailureBlock passWaypointFailureOn(OstraWaypoint::FailureBlock failure) {
    return [failure = std::move(failure)](const std::optional<std::string>& message,
                                          const std::optional<core::Error>& error) {
        if (failure) failure(message, error);
    };
}

}  // namespace

void OstraWaypoint::likeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint, WaypointBlock success,
                                 FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    // A null waypoint ends the call with neither block run, so a caller that waits for an answer
    // has to check first.
    if (!waypoint) return;
    (void)likes::toggle(
        waypoint.get(), waypoint->isRecommended(), waypoint->likeCount(),
        [waypoint](bool liked, int count) {
            // Compared before the setter below overwrites the flag. With the flag false, a call
            // with true counts as a move and a second call with true does not, so the user's own
            // total changes once.
            const bool moved = liked != waypoint->isRecommended();
            waypoint->setIsRecommended(liked);
            waypoint->setLikeCount(count);
            if (moved) OstraUserInfo::ownPhotoLikeChanged(liked);
        },
        [waypoint, success] {
            if (success) success(waypoint);
        },
        Json{{"id", waypoint->remoteId}, {"type", 1}}, std::move(failure));
}

void OstraWaypoint::loadWaypointComments(const std::shared_ptr<OstraWaypoint>& waypoint, const std::string& query,
                                         std::function<void(Replies replies)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint) return;
    // The query goes in as it stands, between the question mark and the last parameter: "start=5"
    // ends the path with "replies/?start=5&recommenders_count=14". It must already be escaped.
    std::string path = core::format("trips/%llu/waypoints/%llu/replies/?", waypoint->travelId, waypoint->remoteId) +
                       query + "&recommenders_count=14";
    RLInterfaceManager::shared()->get(
        path, Json::object(),
        [waypoint, success](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            // The waypoint is brought up to date before success runs, so the block already sees
            // the new flag and counts on it.
            waypoint->setIsRecommended(core::boolValue(json, "recommended"));
            waypoint->setReplyCount(RLModelValues::countOrZero(json, "comment_count"));
            waypoint->setLikeCount(RLModelValues::countOrZero(json, "recommender_count"));
            Replies replies;
            replies.count = RLModelValues::countOf(json, "comment_count");
            // Elements that are not objects are skipped, so the list can be shorter than the count
            // beside it.
            for (const Json& element : core::arrayValue(json, "comments"))
                if (element.is_object()) replies.comments.push_back(OstraCommentInfo::commentInfoFromDict(element));
            for (const Json& element : core::arrayValue(json, "recommenders"))
                if (element.is_object()) replies.userlist.push_back(OstraUserInfo::userInfoFromDict(element));
            if (success) success(std::move(replies));
        },
        passWaypointFailureOn(std::move(failure)));
}

void OstraWaypoint::postComment(const std::string& text, uint64_t replyUserId,
                                const std::shared_ptr<OstraWaypoint>& waypoint,
                                std::function<void(std::shared_ptr<OstraCommentInfo> comment)> success,
                                FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint) return;
    // Read once and used twice: the request and the comment built from its answer carry the same
    // time.
    const core::Date sent = core::Date::now();
    Json fields = {{"id", waypoint->remoteId}, {"type", 1}, {"time", sent.timeIntervalSince1970()}, {"comment", text}};
    // Zero means the comment answers nobody, and the "to" field is then left out.
    if (replyUserId != 0) fields["to"] = replyUserId;
    RLInterfaceManager::shared()->post(
        "comments/add/", fields,
        [text, sent, success](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
            // Only the id comes from the answer. The text, date and author are filled in from this
            // device, without another request.
            auto comment = std::make_shared<OstraCommentInfo>();
            comment->commentId = core::idValue(json, "id");
            const auto& current = OstraModelHooks::shared().currentUserInfo;
            // The hook may be unset, in which case the comment has no author.
            comment->userInfo = current ? current() : nullptr;
            comment->date = sent;
            comment->text = text;
            if (success) success(comment);
        },
        passWaypointFailureOn(std::move(failure)));
}

void OstraWaypoint::deleteComment(const std::shared_ptr<OstraCommentInfo>& comment,
                                  std::function<void(std::shared_ptr<OstraCommentInfo> comment)> success,
                                  FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!comment) return;
    RLInterfaceManager::shared()->post(
        "comments/delete/", Json{{"id", comment->commentId}},
        [comment, success](const std::shared_ptr<RLJSONRequestOperation>&, Json&) {
            // The caller gets back the object it passed in, to find it in its own list. No list or
            // count is changed here.
            if (success) success(comment);
        },
        passWaypointFailureOn(std::move(failure)));
}
