// The trips' and waypoints' requests of the newer client: hot-trip paging
// (a cached page replaced by the fresh one), optimistic likes, comments with
// and without a replied user, and answers of the wrong shape.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLCommentPages.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/support/TwoStepAnswers.h"

namespace {

using Reply = rltest::ApiFixture::Reply;
using Trips = std::vector<std::shared_ptr<OstraTrip>>;

// Makes the body of a hot-trips answer with one small trip for each id, so a test can tell from
// the ids which answer a result came from.
Json page(std::initializer_list<uint64_t> ids) {
    Json trips = Json::array();
    for (uint64_t id : ids) trips.push_back({{"id", id}, {"name", "Trip " + std::to_string(id)}});
    return {{"trips", trips}};
}

class TripRequests : public ::testing::Test {
protected:
    // Builds the trip through the same dictionary reader the client uses, with the like state and
    // count a server would have sent.
    std::shared_ptr<OstraTrip> trip(uint64_t id, bool liked = false, int likes = 0) {
        auto t = OstraTrip::travelInfoFromDict(Json{{"id", id}, {"recommendations", likes}, {"recommended", liked}});
        return t;
    }
    int failures = 0;
    std::optional<std::string> failureMessage;
    // Each block made here writes into the fixture's two failure members, so it must not be called
    // after the test is over. The count lets a test tell one failure from several, and the message
    // is that of the latest.
    OstraTrip::FailureBlock failure() {
        return [this](const std::optional<std::string>& message, const std::optional<core::Error>&) {
            ++failures;
            failureMessage = message;
        };
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    // Built from api, and members are initialised in the order they are declared, so it has to
    // stay below it.
    rltest::TwoStepAnswers answers{api};
};

TEST_F(TripRequests, PagingStartsWhereTheShownTripsEnd) {
    api.on("GET", "/trips/hot/", Reply::json(page({1, 2})));
    Trips got;
    OstraTrip::loadTrips(
        {}, [&](Trips trips) { got = std::move(trips); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    auto first = api.requestsTo("/trips/hot/").back();
    // The offset is the number of trips already shown. The size differs as well: 19 are asked for
    // when nothing is shown, and 18 for each later page.
    EXPECT_EQ(first.queryValue("start"), std::optional<std::string>("0"));
    EXPECT_EQ(first.queryValue("count"), std::optional<std::string>("19"));
    ASSERT_EQ(got.size(), 2u);

    Trips shown;
    // Ids 100 to 118 make 19 trips, just what a first page asks for.
    for (uint64_t id = 100; id < 119; ++id) shown.push_back(trip(id));
    OstraTrip::loadTrips(
        shown, [&](Trips trips) { got = std::move(trips); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    auto next = api.requestsTo("/trips/hot/").back();
    EXPECT_EQ(next.queryValue("start"), std::optional<std::string>("19"));
    EXPECT_EQ(next.queryValue("count"), std::optional<std::string>("18"));
    // The callback gets the whole list, not just the new page: the 19 shown trips, the same
    // objects in the same places, followed by the 2 that were loaded.
    ASSERT_EQ(got.size(), 21u);
    EXPECT_EQ(got[0], shown[0]);
    EXPECT_EQ(got[20]->travelId, 2u);
}

TEST_F(TripRequests, TheFreshPageReplacesTheCachedOne) {
    Trips shown = {trip(100)};
    // These have to equal what loadTrips will send for one shown trip, which is why start is 1 and
    // count 18; the prepared pair of answers is meant for that very request.
    const Json parameters = {{"start", 1}, {"count", 18}, {"is_ipad", true}};
    answers.cachedThenFresh("trips/hot/", parameters, page({7, 8}), page({9, 10, 11}));
    std::vector<Trips> results;
    OstraTrip::loadTrips(
        shown, [&](Trips trips) { results.push_back(std::move(trips)); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    // One load calls the block twice. Each time the page is added to the trips that were shown at
    // the start, so the sizes are 1 + 2 = 3 and then 1 + 3 = 4, not 6.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].size(), 3u);
    ASSERT_EQ(results[1].size(), 4u) << "the second answer replaces the first, never adds to it";
    EXPECT_EQ(results[1][1]->travelId, 9u);
}

TEST_F(TripRequests, AnswersOfTheWrongShapeGiveEmptyLists) {
    // The three bodies lack the list, give text in its place, and give a list whose entries are
    // not trips. The optional is new in each round, so an empty list can be told from a block that
    // was never called.
    for (const Json& body : {Json::object(), Json{{"trips", "none"}}, Json{{"trips", {1, "x", nullptr}}}}) {
        api.on("GET", "/trips/hot/", Reply::json(body));
        std::optional<Trips> got;
        OstraTrip::loadTrips(
            {}, [&](Trips trips) { got = std::move(trips); }, failure());
        ASSERT_TRUE(answers.runUntilAnswered());
        ASSERT_TRUE(got) << body.dump();
        EXPECT_TRUE(got->empty()) << body.dump();
    }
    api.on("GET", "/trips/5/comments/", Reply::json({{"comments", {{"id", "x"}}}}));
    std::optional<size_t> count;
    RLCommentPages::tripPage(
        trip(5), "start=0&count=1000", [&](auto list, auto) { count = list.size(); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(count, std::optional<size_t>(0));
    api.on("GET", "/trips/hot/", Reply::withStatus(500, R"({"prompt": "Busy"})"));
    // The success block may be null. The message given to the failure block is the prompt from the
    // body of the error answer.
    OstraTrip::loadTrips({}, nullptr, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    // Exactly one: the wrongly shaped answers above went to their success blocks with empty lists
    // and were not reported as failures.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(failureMessage, std::optional<std::string>("Busy"));
}

TEST_F(TripRequests, ALikedTripIsUnlikedAtOnceAndRestoredOnFailure) {
    api.on("POST", "/recommendations/delete/", Reply::withStatus(500));
    auto t = trip(40, true, 5);
    ASSERT_TRUE(t->isRecommended());
    int shown = 0;
    OstraTrip::like(
        t,
        [&](std::shared_ptr<OstraTrip> same) {
            ++shown;
            EXPECT_EQ(same, t);
            EXPECT_FALSE(same->isRecommended());
            EXPECT_EQ(same->recommenCount(), 4);
        },
        failure());
    // The block runs inside like() itself, with the state already changed from liked with 5 to not
    // liked with 4. It is not called again when the answer comes.
    EXPECT_EQ(shown, 1) << "before any answer";
    // A second tap while the first is under way does nothing.
    OstraTrip::like(
        t, [&](std::shared_ptr<OstraTrip>) { ++shown; }, failure());
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(t->isRecommended());
    EXPECT_EQ(t->recommenCount(), 5);
    auto sent = api.requestsTo("/recommendations/delete/");
    // Only one request was sent, so the second tap was ignored altogether and not queued. Had it
    // gone through, restoring the state after the failure could have left the count wrong.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("id"), std::optional<std::string>("40"));
    EXPECT_EQ(sent[0].formValue("type"), std::optional<std::string>("0"));
}

TEST_F(TripRequests, LikeCountsNeverGoBelowZero) {
    api.on("POST", "/recommendations/delete/", Reply::json({{"status", "ok"}}));
    api.on("POST", "/recommendations/add/", Reply::json({{"status", "ok"}}));
    // Liked yet with a count of 0, a state the server can send. Taking one off would give -1, so
    // the count stops at 0, and the next like brings it to 1.
    auto t = trip(41, true, 0);
    OstraTrip::like(t, nullptr, failure());
    EXPECT_EQ(t->recommenCount(), 0);
    // The wait is needed between the two calls, because a like is ignored while an earlier one for
    // the same trip is still under way.
    ASSERT_TRUE(answers.runUntilAnswered());
    OstraTrip::like(t, nullptr, failure());
    EXPECT_TRUE(t->isRecommended());
    EXPECT_EQ(t->recommenCount(), 1);
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(api.requestCount("/recommendations/add/"), 1u);
}

TEST_F(TripRequests, WaypointLikesSendTypeOne) {
    api.on("POST", "/recommendations/add/", Reply::withStatus(500));
    auto w = OstraWaypoint::waypointFromDict(Json{{"id", 900}});
    w->setLikeCount(2);
    OstraWaypoint::likeWaypoint(w, nullptr, failure());
    // The change shows before the answer, 2 to 3, and is taken back after the 500. Trips send type
    // 0 to the same address, so the type alone tells the server which kind of thing the id names.
    EXPECT_TRUE(w->isRecommended());
    EXPECT_EQ(w->likeCount(), 3);
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_FALSE(w->isRecommended());
    EXPECT_EQ(w->likeCount(), 2);
    EXPECT_EQ(api.lastRequest().formValue("type"), std::optional<std::string>("1"));
    EXPECT_EQ(api.lastRequest().formValue("id"), std::optional<std::string>("900"));
}

TEST_F(TripRequests, TripCommentsCarryTheRepliedUserOnlyWhenThereIsOne) {
    api.on("POST", "/comments/add/", Reply::json({{"id", 5501}}));
    auto t = trip(42);
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_TRIP_COMMENTS_COUNT_CHANGED, nullptr, [&](const core::Notification&) { ++posted; });
    auto comment = std::make_shared<OstraCommentInfo>();
    comment->text = "Lovely";
    std::shared_ptr<OstraCommentInfo> got;
    OstraTrip::postComment(
        t, comment, nullptr, [&](auto c) { got = c; }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    // The block gets the very object that was passed in, now carrying the id the server gave it.
    ASSERT_EQ(got, comment);
    EXPECT_EQ(comment->commentId, 5501u);
    EXPECT_EQ(t->replyCount(), 1);
    EXPECT_EQ(posted, 1);
    auto sent = api.lastRequest();
    EXPECT_FALSE(sent.formValue("to").has_value());
    EXPECT_EQ(sent.formValue("comment"), std::optional<std::string>("Lovely"));
    EXPECT_EQ(sent.formValue("id"), std::optional<std::string>("42"));

    auto other = OstraUserInfo::userInfoFromDict(Json{{"id", 77}});
    OstraTrip::postComment(t, std::make_shared<OstraCommentInfo>(), other, nullptr, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(api.lastRequest().formValue("to"), std::optional<std::string>("77"));
    // The observer writes to a local variable of this test, and the notification center outlives
    // the test, so it must be removed before returning.
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(TripRequests, AFailedCommentDeletionPutsTheCountBackAndTellsTwice) {
    api.on("POST", "/comments/delete/", Reply::withStatus(403, R"({"prompt": "Not yours"})"));
    auto t = trip(43);
    t->setReplyCount(3);
    int posted = 0;
    auto token = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_TRIP_COMMENTS_COUNT_CHANGED, nullptr, [&](const core::Notification&) { ++posted; });
    auto comment = OstraCommentInfo::commentInfoFromDict(Json{{"id", 9}});
    OstraTrip::deleteComment(t, comment, nullptr, failure());
    // The count drops from 3 to 2 before the server is asked to confirm.
    EXPECT_EQ(t->replyCount(), 2);
    ASSERT_TRUE(answers.runUntilAnswered());
    EXPECT_EQ(t->replyCount(), 3);
    // One notification for the drop and one for putting the count back. Without the second, a
    // screen that listens would go on showing 2.
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(failureMessage, std::optional<std::string>("Not yours"));
    core::NotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(TripRequests, WaypointRepliesSetTheCountsAndListTheLikers) {
    auto w = OstraWaypoint::waypointFromDict(Json{{"id", 900}});
    // The request path contains the trip's id as well as the waypoint's, so it must be set before
    // the replies are loaded.
    w->travelId = 12;
    api.on("GET", "/trips/12/waypoints/900/replies/",
           Reply::json({{"recommended", true},
                        {"comment_count", 2},
                        {"recommender_count", 0},
                        {"comments", {{{"id", 1}, {"comment", "a"}}, {{"id", 2}, {"comment", "b"}}}}}));
    std::optional<OstraWaypoint::Replies> got;
    OstraWaypoint::loadWaypointComments(
        w, "start=0&count=50", [&](OstraWaypoint::Replies r) { got = std::move(r); }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->userlist.empty());
    ASSERT_EQ(got->comments.size(), 2u);
    EXPECT_EQ(got->comments[1]->text, std::optional<std::string>("b"));
    EXPECT_TRUE(w->isRecommended());
    EXPECT_EQ(w->replyCount(), 2);
    // The number of likers wanted is added by the client; the caller's query covers only the range
    // of comments.
    EXPECT_EQ(api.lastRequest().queryValue("recommenders_count"), std::optional<std::string>("14"));
}

TEST_F(TripRequests, AWaypointCommentWithoutReplyUserHasNoTo) {
    auto user = OstraUserInfo::userInfoFromDict(Json{{"id", 8}, {"username", "me"}});
    // The new comment takes its author from the current user, since the server's answer holds
    // nothing but an id.
    OstraModel::sharedInstance()->setCurrentUserInfo(user);
    api.on("POST", "/comments/add/", Reply::json({{"id", "6601"}}));
    auto w = OstraWaypoint::waypointFromDict(Json{{"id", 901}});
    std::shared_ptr<OstraCommentInfo> got;
    // A replied-user id of 0 means that nobody is being replied to, and the "to" field is then
    // left out and not sent as 0.
    OstraWaypoint::postComment(
        "Nice view", 0, w, [&](auto c) { got = c; }, failure());
    ASSERT_TRUE(answers.runUntilAnswered());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->commentId, 6601u);
    EXPECT_EQ(got->userInfo, user);
    EXPECT_EQ(got->text, std::optional<std::string>("Nice view"));
    // The answer has no date, so the client sets one itself, and the request carries a time too.
    EXPECT_TRUE(got->date.has_value());
    auto sent = api.lastRequest();
    EXPECT_FALSE(sent.formValue("to").has_value());
    EXPECT_EQ(sent.formValue("type"), std::optional<std::string>("1"));
    EXPECT_TRUE(sent.formValue("time").has_value());
}

}  // namespace
