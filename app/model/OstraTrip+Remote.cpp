// The trip's own requests of the newer client: hot trips, a trip's
// waypoints and track points, likes, and sending and removing comments
// (a thread's pages are read by RLCommentPages).
#include <unordered_map>

#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraTripReading.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLOptimisticLike.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Format.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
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

// The latest answer being read into each trip in steps (a number of its own
// per answer): an earlier answer's steps see it and stop.
std::unordered_map<const OstraTrip*, uint64_t>& readingAnswers() {
    static auto& latest = *new std::unordered_map<const OstraTrip*, uint64_t>();
    return latest;
}

struct DaysInSteps {
    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<const Json> answer;  // holds `days`
    const Json* days = nullptr;
    size_t next = 0, slice = 0;
    uint64_t number = 0;
    std::function<void(std::shared_ptr<OstraTrip>, bool)> success;

    bool current() const {
        auto it = readingAnswers().find(trip.get());
        return it != readingAnswers().end() && it->second == number;
    }
    void finish() const {
        readingAnswers().erase(trip.get());
        if (success) success(trip, true);
    }
    static void nextTurn(std::shared_ptr<DaysInSteps> steps) {
        core::dispatchMain([steps = std::move(steps)] {
            if (!steps->current()) return;
            if (tripreading::read(*steps->trip, *steps->days, steps->next, steps->slice))
                steps->finish();
            else
                nextTurn(steps);
        });
    }
};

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

void tripreading::loadWaypointsInSteps(const std::shared_ptr<OstraTrip>& trip, size_t firstMoments, size_t sliceMoments,
                                    std::function<void(std::shared_ptr<OstraTrip> trip, bool complete)> success,
                                    OstraTrip::FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    RLInterfaceManager::shared()->get(
        tripPath(*trip, "waypoints/"), Json::object(),
        [trip, success, firstMoments, sliceMoments](const Operation&, Json& json) {
            static uint64_t answers = 0;
            auto steps = std::make_shared<DaysInSteps>();
            steps->trip = trip;
            steps->number = readingAnswers()[trip.get()] = ++answers;
            steps->slice = sliceMoments;
            steps->success = success;
            // Taken: its days are read over the next turns.
            auto answer = std::make_shared<const Json>(std::move(json));
            trip->setWithDict(withoutDays(*answer));
            steps->days = core::field(*answer, "days");
            steps->answer = std::move(answer);
            if (!steps->days) {
                steps->finish();  // the trip's days stay as they were
                return;
            }
            trip->days.clear();
            trip->points.clear();
            if (tripreading::read(*trip, *steps->days, steps->next, firstMoments)) {
                steps->finish();
                return;
            }
            if (success) success(trip, false);
            DaysInSteps::nextTurn(steps);
        },
        passOn(std::move(failure)));
}

void OstraTrip::loadTripTrackpoints(const std::shared_ptr<OstraTrip>& trip, TripBlock success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!trip) return;
    RLInterfaceManager::shared()->get(
        tripPath(*trip, "trackpoints/"), Json::object(),
        [trip, success](const Operation&, Json& json) {
            // A long track is read on the parse queue (the rows taken from the
            // answer, the trip's ids and name copied) and handed back whole:
            // the main loop only swaps the list in. The queue keeps the
            // answers of one request in order, so the fresh one lands last.
            auto rows = std::make_shared<Json>(Json::array());
            if (auto found = json.is_object() ? json.find("trackpoints") : json.end();
                found != json.end() && found->is_array())
                *rows = std::move(*found);
            // The trip and the block travel in a holder the worker only moves on.
            auto done = std::make_shared<std::pair<std::shared_ptr<OstraTrip>, TripBlock>>(trip, success);
            ostraParseQueue()->async([rows, id = trip->travelId, localId = trip->localId, name = trip->name_,
                                      done = std::move(done)]() mutable {
                auto list = std::make_shared<OstraPointList>(tripreading::readTrackRows(*rows, id, localId, name));
                // The map that shows a track asks for every point: made here.
                (void)list->objects();
                core::dispatchMain([done = std::move(done), list = std::move(list)] {
                    auto& [shown, block] = *done;
                    shown->trackpoints = std::move(*list);
                    shown->addStartPointForTrip(*shown);
                    if (block) block(shown);
                });
            });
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
