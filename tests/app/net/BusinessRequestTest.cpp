// One-shot business requests against the API fixture: the registry keeps a
// request alive until its first callback, a delegate that goes away stops
// its requests (and hears NO during that call), and the three requests:
// delete a comment, like and unlike a waypoint, end a trip with its mileage
// prompt, plus the static-map query of a path.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraCommentInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraBusinessAccessor.h"
#include "app/net/OstraCompleteTripBusiness.h"
#include "app/net/OstraLikeWaypointBusinessRequest.h"
#include "app/net/OstraRemoveCommentBusinessRequest.h"
#include "app/net/OstraServicesHooks.h"
#include "platform/core/Bundle.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ViewController.h"
#include "tests/app/net/CommandsTestSupport.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// A screen or cell that receives every kind of business outcome.
class Listener : public OstraRemoveCommentBusinessRequestDelegate,
                 public OstraLikeWaypointBusinessRequestDelegate,
                 public OstraCompleteTripBusinessDelegate {
public:
    // Keeps the comment object itself with the result, so a test can check that the very same
    // object came back.
    std::vector<std::pair<std::shared_ptr<OstraCommentInfo>, bool>> comments;
    std::vector<bool> likes;
    std::vector<bool> ends;
    bool tearingDown = false;

    void comment(std::shared_ptr<OstraCommentInfo> c, bool removeSucceed) override {
        comments.emplace_back(c, removeSucceed);
    }
    void likeWaypointBusinessRequestFinished(std::shared_ptr<OstraLikeWaypointBusinessRequest>, bool succeed) override {
        likes.push_back(succeed);
    }
    void completeTripRequestFinished(std::shared_ptr<OstraCompleteTripBusiness>, bool succeed) override {
        ends.push_back(succeed);
    }
    // Adds up all three kinds, so a callback of an unexpected kind changes the number too.
    size_t heard() const { return comments.size() + likes.size() + ends.size(); }
};

// A cell that stops its requests from its destructor, as a torn-down view does.
class DyingCell : public OstraLikeWaypointBusinessRequestDelegate {
public:
    int callbacks = 0;
    // By now the last shared_ptr is gone and a weak pointer to the cell no longer locks, so the
    // raw address is the only key left for finding its requests. They have to be stopped without
    // calling back into the half-destroyed cell.
    ~DyingCell() override { OstraBusinessAccessor::sharedInstance()->removeDelegate(this); }
    void likeWaypointBusinessRequestFinished(std::shared_ptr<OstraLikeWaypointBusinessRequest>, bool) override {
        ++callbacks;
    }
};

// Adds the registry count, model builders and a listener to CommandTest, from which the server,
// the alert recorder, the model and the trip come.
class BusinessRequestTest : public commandtest::CommandTest {
protected:
    static size_t registered() { return OstraBusinessAccessor::sharedInstance()->requests().size(); }
    std::shared_ptr<OstraCommentInfo> commentWithId(uint64_t id) {
        auto c = std::make_shared<OstraCommentInfo>();
        c->commentId = id;
        return c;
    }
    std::shared_ptr<OstraWaypoint> waypoint(uint64_t remoteId, bool liked, int likes) {
        auto w = std::make_shared<OstraWaypoint>();
        w->remoteId = remoteId;
        w->setIsRecommended(liked);
        w->setLikeCount(likes);
        return w;
    }
    // Waits until the request is on the wire, so a stop reaches a transfer.
    ::testing::AssertionResult waitSent(const std::string& path, size_t count = 1) {
        // The count is a running total compared with >=. For a path that was used before, pass the
        // old count plus one, or the wait ends at once on an earlier request.
        return rltest::runUntil([&] { return api.requestCount(path) >= count; }, 10, "request to " + path);
    }

    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

// ---- Registry ------------------------------------------------------------------

TEST_F(BusinessRequestTest, TheRegistryKeepsARequestAliveUntilItsFirstCallback) {
    // The delay makes sure the block below has ended, and the test's own pointer with it, before
    // the answer comes.
    api.on("POST", "/comments/delete/", Reply::json({{"ok", 1}}).after(0.05));
    std::weak_ptr<OstraRemoveCommentBusinessRequest> weak;
    {
        auto request = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
        weak = request;
        request->setDelegate(listener);
        request->removeComment(commentWithId(5));
    }
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(registered(), 1u);
    ASSERT_TRUE(rltest::runUntil([&] { return listener->heard() == 1; }));
    // The entry is gone once the callback has been heard. The object can still be in use by
    // pending work, so its expiry is checked only after the drain.
    EXPECT_EQ(registered(), 0u);
    rltest::drain();
    EXPECT_TRUE(weak.expired());
}

TEST_F(BusinessRequestTest, RemovingADelegateStopsOnlyItsRequestsAndTellsItNoDuringTheCall) {
    // The like never gets an answer, so the only callback it can produce is the one from being
    // stopped. The delete is answered after 0.1 s and belongs to another listener.
    api.on("POST", "/recommendations/add/", Reply::neverAnswers());
    api.on("POST", "/comments/delete/", Reply::json({{"ok", 1}}).after(0.1));
    auto like = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
    like->setDelegate(listener);
    like->likeWayponit(waypoint(11, false, 3), true);
    auto other = std::make_shared<Listener>();
    auto remove = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    remove->setDelegate(other);
    remove->removeComment(commentWithId(6));
    ASSERT_TRUE(waitSent("/recommendations/add/"));

    // The two checks below run without turning the loop, so the callback and the removal from the
    // registry must be complete when this returns.
    OstraBusinessAccessor::sharedInstance()->removeDelegate(listener.get());
    EXPECT_EQ(listener->likes, std::vector<bool>{false});
    EXPECT_EQ(registered(), 1u);  // the other screen's request goes on

    ASSERT_TRUE(rltest::runUntil([&] { return other->heard() == 1; }));
    EXPECT_TRUE(other->comments[0].second);
    EXPECT_EQ(listener->likes, std::vector<bool>{false});  // and nothing more
}

TEST_F(BusinessRequestTest, ARequestStoppedBeforeItIsOnTheWireStillEndsAtOnce) {
    api.on("POST", "/comments/delete/", Reply::json({{"ok", 1}}));
    auto remove = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    remove->setDelegate(listener);
    remove->removeComment(commentWithId(6));
    // Nothing turns the loop between starting the request and this call, so the stop comes before
    // the request has had a chance to finish its preparation.
    OstraBusinessAccessor::sharedInstance()->removeDelegate(listener.get());
    ASSERT_EQ(listener->comments.size(), 1u);
    EXPECT_FALSE(listener->comments[0].second);
    EXPECT_EQ(registered(), 0u);
    // Requests are prepared in order: once a later one has been answered, the
    // stopped one is either on the wire or never will be. Its answer, if it
    // comes, is dropped and leaves the shared executor.
    auto other = std::make_shared<Listener>();
    auto later = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    later->setDelegate(other);
    later->removeComment(commentWithId(7));
    ASSERT_TRUE(rltest::runUntil([&] { return other->heard() == 1; }));
    auto executor = OstraBusinessAccessor::sharedInstance()->httpAccessor();
    // Counting the callbacks before the executor is empty could miss a late second one, so the
    // last check waits for this.
    EXPECT_TRUE(rltest::runUntil([&] { return executor->transportRequests().empty(); }));
    EXPECT_EQ(listener->heard(), 1u);
}

TEST_F(BusinessRequestTest, ARequestStoppedWhileItIsPreparedIsNeverSent) {
    api.on("POST", "/comments/delete/", Reply::json({{"ok", 1}}));
    auto remove = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    remove->setDelegate(listener);
    remove->removeComment(commentWithId(6));
    // Stops the request directly, where the test above goes through the registry. The delegate
    // hears NO before stop() returns in both cases.
    remove->stop();
    ASSERT_EQ(listener->comments.size(), 1u);
    EXPECT_FALSE(listener->comments[0].second);
    // Requests are prepared and sent in order: once a later one is answered,
    // the stopped one would have reached the server before it.
    auto other = std::make_shared<Listener>();
    auto later = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
    later->setDelegate(other);
    later->removeComment(commentWithId(7));
    ASSERT_TRUE(rltest::runUntil([&] { return other->heard() == 1; }));
    // Looks at every delete the server received: id 7 belongs to the later request, and id 6 would
    // be the stopped one.
    for (const auto& sent : api.requestsTo("/comments/delete/")) EXPECT_NE(sent.formValue("id"), "6");
    auto executor = OstraBusinessAccessor::sharedInstance()->httpAccessor();
    EXPECT_TRUE(rltest::runUntil([&] { return executor->transportRequests().empty(); }));
    EXPECT_EQ(listener->heard(), 1u);
}

TEST_F(BusinessRequestTest, EachLikeInFlightChangesItsOwnWaypoint) {
    // The reply is chosen from the form data: id 31 is answered after 0.3 s and id 32 at once, so
    // the answers come back in the opposite order to the calls.
    api.on("POST", "/recommendations/add/", [](const rltest::RecordedRequest& r) {
        // The first waypoint's answer comes last.
        return Reply::json({{"ok", 1}}).after(r.formValue("id") == "31" ? 0.3 : 0.0);
    });
    // The different counts make a mix-up visible: 5 must become 6 and 8 must become 9. If both
    // answers went to the waypoint liked last, a would stay at 5.
    auto a = waypoint(31, false, 5);
    auto b = waypoint(32, false, 8);
    // One request object carries both likes. Its handlingWaypoint can name only one waypoint at a
    // time, so each answer has to be matched to its own waypoint in another way.
    auto like = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
    like->setDelegate(listener);
    like->likeWayponit(a, true);
    like->likeWayponit(b, true);
    ASSERT_TRUE(rltest::runUntil([&] { return listener->likes.size() == 2; }));
    EXPECT_EQ(listener->likes, (std::vector<bool>{true, true}));
    EXPECT_TRUE(a->isRecommended());
    EXPECT_EQ(a->likeCount(), 6);
    EXPECT_TRUE(b->isRecommended());
    EXPECT_EQ(b->likeCount(), 9);
    // Cleared once no like is in flight any more.
    EXPECT_EQ(like->handlingWaypoint, nullptr);
}

TEST_F(BusinessRequestTest, ADelegateDestroyedWhileItsLikeIsInFlightIsNeverCalled) {
    api.on("POST", "/recommendations/add/", Reply::json({{"ok", 1}}).after(0.05));
    auto cell = std::make_shared<DyingCell>();
    auto like = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
    // The request must not keep its delegate alive. If it did, the reset() below would not run the
    // destructor and the request would stay registered.
    like->setDelegate(cell);
    auto w = waypoint(12, false, 0);
    like->likeWayponit(w, true);
    ASSERT_TRUE(waitSent("/recommendations/add/"));
    cell.reset();  // its destructor removes it from the registry
    EXPECT_EQ(registered(), 0u);
    // Gives up the test's own pointer as well, so nothing here keeps the stopped request alive
    // while the pending work runs.
    like.reset();
    rltest::drain();
    // The like was stopped before its answer was applied, so the waypoint is still not liked.
    EXPECT_FALSE(w->isRecommended());
}

// ---- Delete a comment ------------------------------------------------------------

TEST_F(BusinessRequestTest, DeletingACommentSendsItsIdAndReportsWithoutShowingTheServerText) {
    struct Case {
        const char* name;
        Reply reply;
        bool succeed;
    };
    const std::vector<Case> cases = {
        {"deleted", Reply::json({{"ok", 1}}), true},
        {"refused", Reply::json({{"error_code", 40300}, {"prompt", "Not yours"}}, 403), false},
        {"no connection", Reply::dropped(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("POST", "/comments/delete/", c.reply);
        listener->comments.clear();
        // The id is above 4294967295, the largest 32-bit value. Cut to 32 bits it would be sent as
        // 7, so the check of the form value below proves that the whole id travels.
        auto comment = commentWithId(4294967303ull);
        auto request = OstraBusinessRequest::create<OstraRemoveCommentBusinessRequest>();
        request->setDelegate(listener);
        request->removeComment(comment);
        ASSERT_TRUE(rltest::runUntil([&] { return listener->comments.size() == 1; }));
        // Compares pointers: the delegate gets back the object it passed in, not a copy with the
        // same id.
        EXPECT_EQ(listener->comments[0].first, comment);
        EXPECT_EQ(listener->comments[0].second, c.succeed);
        EXPECT_EQ(api.lastRequest().formValue("id"), "4294967303");
    }
    // An alert could still be pending after the last callback, so the loop is drained before
    // checking that the "Not yours" prompt was not shown.
    rltest::drain();
    EXPECT_TRUE(netHooks.alerts.empty());
}

// ---- Like and unlike ---------------------------------------------------------------

TEST_F(BusinessRequestTest, LikeAndUnlikeFlipTheWaypointAndItsCount) {
    // Each row gives the direction, the path and event label expected for it, and the count before
    // and after. The two rows mirror each other: 3 becomes 4 and 4 becomes 3.
    struct Case {
        bool like;
        const char* path;
        const char* label;
        bool likedBefore;
        int countBefore, countAfter;
    };
    const std::vector<Case> cases = {
        {true, "/recommendations/add/", "喜欢", false, 3, 4},
        {false, "/recommendations/delete/", "取消", true, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        api.on("POST", c.path, Reply::json({{"ok", 1}}));
        listener->likes.clear();
        // Another id that does not fit into 32 bits; cut short it would be sent as 9.
        auto w = waypoint(4294967305ull, c.likedBefore, c.countBefore);
        auto like = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
        like->setDelegate(listener);
        like->likeWayponit(w, c.like);
        // Set as soon as the call returns and cleared again by the time the answer has been
        // reported, as checked further down.
        EXPECT_EQ(like->handlingWaypoint, w);
        ASSERT_TRUE(rltest::runUntil([&] { return listener->likes.size() == 1; }));
        EXPECT_TRUE(listener->likes[0]);
        EXPECT_EQ(w->isRecommended(), c.like);
        EXPECT_EQ(w->likeCount(), c.countAfter);
        EXPECT_EQ(like->handlingWaypoint, nullptr);
        auto sent = api.lastRequest();
        EXPECT_EQ(sent.formValue("id"), "4294967305");
        EXPECT_EQ(sent.formValue("type"), "1");
        auto events = outside::Analytics::events("喜欢足迹");
        ASSERT_FALSE(events.empty());
        // Earlier likes may have left events under the same name, so only the newest one is
        // compared.
        EXPECT_EQ(events.back().label, c.label);
    }
}

TEST_F(BusinessRequestTest, LikingTheSameWaypointTwiceBeforeTheAnswerSendsOneRequest) {
    api.on("POST", "/recommendations/add/", Reply::json({{"ok", 1}}).after(0.05));
    auto w = waypoint(21, false, 0);
    auto like = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
    like->setDelegate(listener);
    like->likeWayponit(w, true);
    // The same waypoint is already in flight, so this call is ignored. A different waypoint would
    // get through, as the test with two likes shows.
    like->likeWayponit(w, true);
    ASSERT_TRUE(rltest::runUntil([&] { return listener->likes.size() == 1; }));
    // Gives a second request the chance to go out before the requests are counted. The like count
    // of 1 also shows that the answer was applied once.
    rltest::drain();
    EXPECT_EQ(api.requestCount("/recommendations/add/"), 1u);
    EXPECT_EQ(w->likeCount(), 1);
}

TEST_F(BusinessRequestTest, AFailedLikeLeavesTheWaypointAsItWasAndShowsThePrompt) {
    api.on("POST", "/recommendations/add/", Reply::json({{"error_code", 40001}, {"prompt", "Try later"}}, 400));
    auto w = waypoint(22, false, 7);
    auto like = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
    like->setDelegate(listener);
    like->likeWayponit(w, true);
    ASSERT_TRUE(rltest::runUntil([&] { return listener->likes.size() == 1; }));
    EXPECT_FALSE(listener->likes[0]);
    EXPECT_FALSE(w->isRecommended());
    // The count is the same 7 as before, so a refused like leaves no trace in the model.
    EXPECT_EQ(w->likeCount(), 7);
    EXPECT_EQ(like->handlingWaypoint, nullptr);
    // The alert may come later than the delegate's callback, so it gets a wait of its own.
    ASSERT_TRUE(rltest::runUntil([&] { return !netHooks.alerts.empty(); }));
    EXPECT_EQ(netHooks.alerts[0].title, core::localized("ALERT_DEFAULT_TITLE"));
    EXPECT_EQ(netHooks.alerts[0].message, "Try later");
}

TEST_F(BusinessRequestTest, LikingWithoutASignedInUserAsksToSignInAndSendsNothing) {
    int prompts = 0;
    // Stands in for the login screen and counts how often it is made. The lambda refers to the
    // local counter, so it is valid only while this test runs.
    ui::ClassRegistry::shared().registerClass<ui::ViewController>("OstraUserLoginController", [&] {
        ++prompts;
        return std::make_shared<ui::ViewController>();
    });
    model->setCurrentUserInfo(nullptr);
    auto w = waypoint(23, false, 0);
    auto like = OstraBusinessRequest::create<OstraLikeWaypointBusinessRequest>();
    like->setDelegate(listener);
    like->likeWayponit(w, true);
    // Checked before the loop turns: the login screen is asked for inside likeWayponit, and the
    // request does not stay in the registry.
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(registered(), 0u);
    rltest::drain();
    EXPECT_EQ(api.requestCount(), 0u);
    // The listener is not told anything, not even NO, because no request was ever started.
    EXPECT_EQ(listener->heard(), 0u);
}

// ---- End a trip ------------------------------------------------------------------

class CompleteTripBusinessTest : public BusinessRequestTest {
protected:
    // Replaces the shared hook with one that only stores the trip, so a test can see what would
    // have been shared. It captures this and is therefore tied to the life of the fixture.
    CompleteTripBusinessTest() {
        OstraServicesHooks::shared().shareNewMilageWithTrip = [this](const std::shared_ptr<OstraTrip>& t) {
            shared.push_back(t);
        };
    }
    // Ends the fixture's trip with the listener as delegate. The block writes through blockResult,
    // so that variable must still exist when the request ends. The returned pointer may be
    // dropped, because the registry holds the request until its callback.
    std::shared_ptr<OstraCompleteTripBusiness> endTrip(bool* blockResult = nullptr) {
        auto request = OstraBusinessRequest::create<OstraCompleteTripBusiness>();
        if (blockResult) request->finishBlock = [blockResult](bool ok) { *blockResult = ok; };
        request->completeTrip(trip, listener);
        return request;
    }
    std::vector<std::shared_ptr<OstraTrip>> shared;
};

TEST_F(CompleteTripBusinessTest, SendsTheEndDateWithItsFractionAndTheFullId) {
    api.on("POST", "/trips/end/", Reply::json({{"id", 4294967311ull}, {"mileage", 0}}));
    // As a 32-bit value this id would become 15, so the form value shows that it is sent in full.
    trip->travelId = 4294967311ull;
    // A fraction of .75 has an exact binary form, so the time can be compared as text without
    // rounding trouble.
    trip->endDate = core::Date(1400003600.75);
    // Starts with the opposite of the expected result, so the check at the end also proves that
    // the block ran.
    bool block = false;
    endTrip(&block);
    ASSERT_TRUE(rltest::runUntil([&] { return listener->ends.size() == 1; }));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.formValue("time"), "1400003600.75");
    EXPECT_EQ(sent.formValue("id"), "4294967311");
    EXPECT_FALSE(sent.part("photo"));
    EXPECT_TRUE(listener->ends[0]);
    EXPECT_TRUE(block);
}

TEST_F(CompleteTripBusinessTest, ATripWithoutEndDateIsEndedNow) {
    api.on("POST", "/trips/end/", Reply::json({{"mileage", 0}}));
    trip->travelId = 31;
    // No end date is set, so the exact time is unknown; it must lie between this reading and one
    // taken after the answer.
    double before = core::Date::now().timeIntervalSince1970();
    endTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return listener->ends.size() == 1; }));
    // A missing field is read as 0, which is far below the first reading and fails the check
    // instead of throwing.
    double sent = std::stod(api.lastRequest().formValue("time").value_or("0"));
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, core::Date::now().timeIntervalSince1970());
}

TEST_F(CompleteTripBusinessTest, TheMileagePromptShowsOnlyOnAPhoneForMileageAboveZero) {
    struct Case {
        const char* name;
        core::Idiom idiom;
        int mileage;
        bool prompt;
    };
    // Mileage and idiom are varied separately. The last row shows that an unspecified idiom counts
    // as a phone; of the idioms tried, only Pad holds the prompt back.
    const std::vector<Case> cases = {
        {"phone, mileage", core::Idiom::Phone, 120, true},
        {"phone, no mileage", core::Idiom::Phone, 0, false},
        {"tablet, mileage", core::Idiom::Pad, 120, false},
        {"no idiom, mileage", core::Idiom::Unspecified, 120, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Device::setIdiom(c.idiom);
        api.on("POST", "/trips/end/", Reply::json({{"id", 31}, {"name", "Silk Road"}, {"mileage", c.mileage}}));
        listener->ends.clear();
        // Alerts from earlier rows may still be counted, so the test compares the growth, one or
        // none, and not the total.
        size_t alertsBefore = ui::AlertView::shownAlerts().size();
        bool block = false;
        auto request = endTrip(&block);
        ASSERT_TRUE(rltest::runUntil([&] { return listener->ends.size() == 1; }));
        EXPECT_TRUE(listener->ends[0]);
        EXPECT_TRUE(block);
        EXPECT_EQ(ui::AlertView::shownAlerts().size(), alertsBefore + (c.prompt ? 1 : 0));
        // A request with a prompt on screen keeps a reference to itself, since it must live until
        // the user answers. Without a prompt it has nothing to wait for.
        EXPECT_EQ(request->holdingSelf(), c.prompt);
        if (c.prompt) {
            auto alert = ui::AlertView::frontAlert();
            ASSERT_TRUE(alert);
            EXPECT_FALSE(alert->title);
            // The mileage comes before the name here; the Chinese test below passes them the other
            // way round.
            EXPECT_EQ(alert->message, core::localizedFormat("SHARE_NEW_MILEAGE_PROMPT", 120, "Silk Road"));
            EXPECT_EQ(alert->buttonTitleAtIndex(alert->cancelButtonIndex), core::localized("LATER"));
            EXPECT_EQ(alert->buttonTitleAtIndex(alert->firstOtherButtonIndex()), core::localized("SHARE_NOW"));
            // Closes the prompt so that the next row starts without it. Tapping Later in every row
            // is also why nothing has been shared at the end.
            alert->tapButtonAtIndex(alert->cancelButtonIndex);
        }
    }
    EXPECT_TRUE(shared.empty());
}

TEST_F(CompleteTripBusinessTest, LaterSharesNothingAndFreesTheRequestShareNowSharesTheMileage) {
    api.on("POST", "/trips/end/", Reply::json({{"id", 31}, {"name", "Silk Road"}, {"mileage", 42}}));
    // The three ways a prompt can go away. All must free the request, but only ShareNow may reach
    // the sharing hook.
    enum class Answer { Later, ShareNow, DismissedFromCode };
    struct Case {
        const char* name;
        Answer answer;
    };
    for (const Case c : {Case{"later", Answer::Later}, Case{"share now", Answer::ShareNow},
                         Case{"dismissed from code", Answer::DismissedFromCode}}) {
        SCOPED_TRACE(c.name);
        listener->ends.clear();
        // The returned pointer becomes a weak one at once, so the test does not keep the request
        // alive and the expiry checks below mean something.
        std::weak_ptr<OstraCompleteTripBusiness> weak = endTrip();
        ASSERT_TRUE(rltest::runUntil([&] { return listener->ends.size() == 1; }));
        // Lets the registry and the pending work drop their references first. If the request is
        // still there afterwards, it is its own reference that holds it.
        rltest::drain();
        ASSERT_FALSE(weak.expired());  // kept for its prompt after leaving the registry
        EXPECT_TRUE(weak.lock()->holdingSelf());
        EXPECT_EQ(registered(), 0u);
        auto alert = ui::AlertView::frontAlert();
        ASSERT_TRUE(alert);
        // Closing the alert from code takes a different route from a tap, yet it must also end the
        // self-reference; otherwise the request would never be freed.
        if (c.answer == Answer::DismissedFromCode)
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex, false);
        else
            alert->tapButtonAtIndex(c.answer == Answer::ShareNow ? alert->firstOtherButtonIndex() : alert->cancelButtonIndex);
        rltest::drain();
        EXPECT_TRUE(weak.expired()) << "the prompt has gone, and the request with it";
    }
    // Three prompts and one share: only the middle pass adds an entry, and it is the trip object
    // that was ended.
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0], trip);
}

TEST_F(CompleteTripBusinessTest, TheChineseInterfaceGivesTheNameFirst) {
    core::setPreferredLanguages({"zh-Hans"});
    model->chinese = true;
    api.on("POST", "/trips/end/", Reply::json({{"id", 31}, {"name", "丝路"}, {"mileage", 8}}));
    endTrip();
    ASSERT_TRUE(rltest::runUntil([&] { return listener->ends.size() == 1; }));
    auto alert = ui::AlertView::frontAlert();
    ASSERT_TRUE(alert);
    // The name is the first argument and the mileage the second, the reverse of the English case,
    // so the arguments have to change places with the language.
    EXPECT_EQ(alert->message, core::localizedFormat("SHARE_NEW_MILEAGE_PROMPT", "丝路", 8));
    EXPECT_NE(alert->message->find("丝路"), std::string::npos);
    // The comparison above uses the same formatter as the code under test. This check looks at the
    // finished text itself and shows that the name stands before the number.
    EXPECT_LT(alert->message->find("丝路"), alert->message->find("8"));
    alert->tapButtonAtIndex(alert->cancelButtonIndex);
}

TEST_F(CompleteTripBusinessTest, FailureAndCancelReportNoToTheDelegateAndTheBlock) {
    api.on("POST", "/trips/end/", Reply::json({{"error_code", 40500}, {"prompt", "Already ended"}}, 400));
    // Starts as true, so false afterwards proves that the block was called with NO and not merely
    // left alone.
    bool block = true;
    endTrip(&block);
    ASSERT_TRUE(rltest::runUntil([&] { return listener->ends.size() == 1; }));
    EXPECT_FALSE(listener->ends[0]);
    EXPECT_FALSE(block);
    ASSERT_TRUE(rltest::runUntil([&] { return !netHooks.alerts.empty(); }));
    EXPECT_EQ(netHooks.alerts[0].title, core::localized("ERROR_END_TRIP_FAIL"));

    // The second half covers a stop in place of an answer. The server never replies, so the NO can
    // come only from removing the delegate.
    api.on("POST", "/trips/end/", Reply::neverAnswers());
    listener->ends.clear();
    block = true;
    endTrip(&block);
    // Removing the delegate stops the request, and the block hears of it as well; both results are
    // in place when the call returns.
    OstraBusinessAccessor::sharedInstance()->removeDelegate(listener.get());
    EXPECT_EQ(listener->ends, std::vector<bool>{false});
    EXPECT_FALSE(block);
}

TEST_F(CompleteTripBusinessTest, APhotoIsSentAsTheJpegPartPhoto) {
    api.on("POST", "/trips/end/", Reply::json({{"mileage", 0}}));
    trip->travelId = 31;
    auto request = OstraBusinessRequest::create<OstraCompleteTripBusiness>();
    // completeTripWithImage takes only the image, so the trip and the delegate have to be set
    // beforehand; completeTrip takes them as arguments instead.
    request->handlingTrip = trip;
    request->setDelegate(listener);
    request->completeTripWithImage(gfx::Image::fromColor({0.9, 0.4, 0.1, 1}, 32, 24));
    ASSERT_TRUE(rltest::runUntil([&] { return listener->ends.size() == 1; }));
    auto sent = api.lastRequest();
    auto* photo = sent.part("photo");
    ASSERT_TRUE(photo);
    // Makes sure there is enough data before the first bytes are read by index.
    ASSERT_GE(photo->bytes.size(), 3u);
    // JPEG data starts with FF D8. The cast matters where char is signed: the byte would otherwise
    // be -1 and never equal 0xFF.
    EXPECT_EQ(static_cast<unsigned char>(photo->bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(photo->bytes[1]), 0xD8);
    EXPECT_EQ(sent.formValue("id"), "31");
}

// ---- Static-map query ----------------------------------------------------------------

TEST(CompleteTripStaticMap, MarkersAndTheRoundedDownPolylineOfThePath) {
    rltest::TempHome home;
    // The host is set on the class and not on an object, because the query is built by a static
    // function that gets only the waypoints.
    OstraCompleteTripBusiness::setMarkerIconHost("http://m.test");
    auto photo = std::make_shared<OstraWaypoint>();
    photo->setType(OstraWaypointType::Photo);
    photo->setCoordinate({38.5, -120.25});
    auto text = std::make_shared<OstraWaypoint>();
    text->setType(OstraWaypointType::Text);
    text->note = "Lunch";
    text->setCoordinate({40.75, -121.0});
    // Lies at the same place as the text waypoint, so only the type can explain why it gets no
    // marker of its own.
    auto track = std::make_shared<OstraWaypoint>();
    track->setType(OstraWaypointType::Trackpoint);
    track->setCoordinate({40.75, -121.0});

    // The photo's position appears in two marker groups, with s.png and again with p.png, while
    // the text waypoint has its own with t.png. Marker coordinates have four decimals, so 38.5 is
    // written as 38.5000, and the | between the fields is escaped as %7C.
    EXPECT_EQ(OstraCompleteTripBusiness::stringForWaypoints({photo, text}),
              "markers=shadow:false%7Cicon:http://m.test/images/s.png%7C38.5000,-120.2500"
              "&markers=shadow:false%7Cicon:http://m.test/images/p.png%7C38.5000,-120.2500"
              "&markers=shadow:false%7Cicon:http://m.test/images/t.png%7C40.7500,-121.0000"
              "&path=color:0x0695f8ff%7Cweight:4%7Cenc:_p~iFni%7D%7CU??omvLnnqC");
    // A track point adds to the path only; no text waypoints leaves that part empty.
    auto onlyPhoto = OstraCompleteTripBusiness::stringForWaypoints({photo, track});
    // The two & in a row are the separators on either side of the empty text part.
    EXPECT_NE(onlyPhoto.find("%7C38.5000,-120.2500&&path="), std::string::npos) << onlyPhoto;
    // An empty list gives an empty string, without even a bare path parameter.
    EXPECT_EQ(OstraCompleteTripBusiness::stringForWaypoints({}), "");
}

}  // namespace

// ---- WeChat share report -----------------------------------------------------------

// Until the services hub installs its own, the report is a POST nobody waits for.
TEST_F(BusinessRequestTest, AWeChatShareIsReportedWithTheTripAndTheScene) {
    api.on("POST", "/accounts/shared_to_wechat/", Reply::json({{"ok", true}}));
    // Both values of the flag with the type the server expects for it: a session is 1, anything
    // else is 2.
    const struct {
        bool isSession;
        const char* type;
    } cases[] = {{true, "1"}, {false, "2"}};
    for (const auto& c : cases) {
        // The total is taken before each report, so the wait below is for this pass's request and
        // not the one before.
        const size_t before = api.requestCount("/accounts/shared_to_wechat/");
        OstraServicesHooks::shared().reportShareToWeixin(4294967311ull, c.isSession);
        ASSERT_TRUE(waitSent("/accounts/shared_to_wechat/", before + 1));
        auto sent = api.lastRequest();
        EXPECT_EQ(sent.formValue("trip_id"), "4294967311");
        EXPECT_EQ(sent.formValue("type"), c.type);
        // The report is registered like other requests but has no listener here, so an empty
        // registry is the sign that it has ended.
        ASSERT_TRUE(rltest::runUntil([&] { return registered() == 0; })) << "the report ends on its own";
    }
    // A failed report is dropped without a word.
    api.on("POST", "/accounts/shared_to_wechat/", Reply::json({{"error_code", 500}}, 500));
    OstraServicesHooks::shared().reportShareToWeixin(9, true);
    // The loop above sent two reports to this path, so this one is the third.
    ASSERT_TRUE(waitSent("/accounts/shared_to_wechat/", 3));
    // Waits until the failure has been dealt with; looking for an alert any earlier would prove
    // nothing.
    ASSERT_TRUE(rltest::runUntil([&] { return registered() == 0; }));
    EXPECT_FALSE(ui::AlertView::frontAlert());
}
