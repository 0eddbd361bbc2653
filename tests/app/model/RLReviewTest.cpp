// Reviews and tips: reading, equality, copies, archives, and the like,
// upload and delete requests against the fixture server.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/model/OstraPOI.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/model/RLReview.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/core/TimeZone.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// The fixed "now" of these tests, in seconds since 1970. With the clock held still, dates that the
// model takes from it can be compared exactly.
constexpr double kReviewNow = 1500000000;

class RLReviewTest : public ::testing::Test {
protected:
    // Language and clock are process-wide, so they are set again for each test; otherwise a test
    // that moved the clock, such as the one that edits during an upload, would shift the dates of
    // the next.
    RLReviewTest() {
        core::setPreferredLanguages({"en"});
        core::RunLoop::main().setNow(kReviewNow);
    }
    // Goes through the same JSON reader as server data. The type is 5 for each of these, which is
    // the value the upload test later expects in the form's target_type.
    static std::shared_ptr<OstraPOI> poi(uint64_t id, const std::string& name = "Cafe", bool verified = false) {
        return OstraPOI::poiFromDict(Json{{"id", id}, {"name", name}, {"verified", verified}, {"type", 5}});
    }
    // The device-zone reading of a "datetime" text.
    static core::Date localDate(const std::string& text) {
        // The text must match this pattern, because the result is dereferenced without a check.
        // The formatter is made anew on each call and so picks up the zone in force at that
        // moment.
        core::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
        return *formatter.dateFromString(text);
    }
    rltest::TempHome home;
};

// The ids are chosen to break any reading through a double: 9007199254740993 is 2^53 + 1, which a
// double rounds to 9007199254740992, and 18446744073709551615 is the largest uint64_t. The first
// comes as text and the second as a number, so both forms have to be accepted.
TEST_F(RLReviewTest, ReadsACompleteReview) {
    auto review = RLReview::createWithData(Json::parse(R"({
        "id": "9007199254740993", "rating": 4.5, "content": "Great noodles", "liked": true, "liked_count": 12,
        "trip_id": 18446744073709551615, "poi": {"id": 77, "name": "Noodle House"}, "user": {"id": 5, "name": "Ada"},
        "datetime": "2014-05-01 10:20:30"})"));
    EXPECT_EQ(review->remoteId, 9007199254740993ULL);
    EXPECT_FLOAT_EQ(review->rating, 4.5f);
    EXPECT_EQ(review->text, "Great noodles");
    EXPECT_TRUE(review->isLiked());
    EXPECT_EQ(review->likedCount, 12);
    EXPECT_EQ(review->tripId, 18446744073709551615ULL);
    ASSERT_TRUE(review->poi);
    EXPECT_EQ(review->poi->id, 77u);
    ASSERT_TRUE(review->user);
    EXPECT_EQ(review->user->userName, "Ada");
    EXPECT_EQ(review->syncDate, localDate("2014-05-01 10:20:30"));
    // One "datetime" fills both dates, while lastModified comes from the clock and not from the
    // answer.
    EXPECT_EQ(review->date, review->syncDate);
    EXPECT_EQ(review->lastModified, core::Date(kReviewNow)) << "the moment of parsing";
}

// The server's text names no zone, so the same answer means a different moment in each device
// zone. 10:20:30 in Shanghai (UTC+8) is 8 * 3600 = 28800 s earlier than in UTC, and in New York,
// on summer time at UTC-4 in May, it is 4 * 3600 = 14400 s later.
TEST_F(RLReviewTest, DatesOfReviewsReadOneAfterAnotherFollowTheDeviceZone) {
    const std::string text = "2014-05-01 10:20:30";
    const Json answer = {{"id", 1}, {"datetime", text}};
    struct Case {
        const char* zone;
        double seconds;  // the wall time 2014-05-01 10:20:30 in that zone
    };
    // UTC comes back at the end so that a reader still holding the zone of an earlier case would
    // be caught on the way back as well as on the way out.
    const Case cases[] = {{"UTC", 1398939630}, {"Asia/Shanghai", 1398939630 - 8 * 3600},
                          {"America/New_York", 1398939630 + 4 * 3600}, {"UTC", 1398939630}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        core::TimeZone::setDefaultTimeZone(core::TimeZone::timeZoneWithName(c.zone));
        // The second reading in the same zone covers a reader that reuses something from the
        // first; both must give the same seconds.
        for (int i = 0; i < 2; ++i) {
            auto review = RLReview::createWithData(answer);
            ASSERT_TRUE(review->date);
            EXPECT_EQ(review->date->timeIntervalSince1970(), c.seconds);
        }
    }
    // Takes back the zone set in the loop, which is process-wide and would otherwise carry over to
    // tests that run later.
    core::TimeZone::setDefaultTimeZone(std::nullopt);
}

// Five kinds of bad input must all end in the same untouched review: no keys, JSON nulls, nulls
// that arrive as the text "<null>", values of the wrong type, and a top level that is an array
// instead of an object. Reading must not fail as a whole, so the result is a review with defaults
// and not a null pointer.
TEST_F(RLReviewTest, ReaderLeavesDefaultsForMissingNullAndWrongValues) {
    for (const char* json :
         {R"({})",
          R"({"id": null, "rating": null, "content": null, "liked": null, "liked_count": null, "trip_id": null,
              "poi": null, "user": null, "datetime": null})",
          R"({"id": "<null>", "content": "<null>", "trip_id": "<null>", "poi": "<null>", "user": "<null>",
              "datetime": "<null>"})",
          R"({"id": [1], "rating": "x", "content": 5, "liked_count": {"a": 1}, "trip_id": {"a": 1}, "poi": [1],
              "user": "Ada", "datetime": "yesterday"})",
          R"([1, 2])"}) {
        SCOPED_TRACE(json);
        auto review = RLReview::createWithData(Json::parse(json));
        ASSERT_TRUE(review);
        EXPECT_EQ(review->remoteId, 0u);
        EXPECT_EQ(review->rating, 0.0f);
        // The text stays unset, which is not the same as empty: an upload leaves out the content
        // field for an unset text.
        EXPECT_FALSE(review->text);
        EXPECT_FALSE(review->isLiked());
        EXPECT_EQ(review->likedCount, 0);
        EXPECT_EQ(review->tripId, 0u);
        EXPECT_FALSE(review->poi);
        EXPECT_FALSE(review->user);
        EXPECT_FALSE(review->syncDate) << "counts as never uploaded";
        EXPECT_TRUE(review->needSyncToServer());
    }
}

// The rules apply in steps. When both remote ids are set they settle the matter, whatever the sync
// dates say. When just one is set the reviews differ, even with equal dates. When neither is set,
// differing sync dates make them unequal and equal ones make them equal; with no dates at all, it
// comes down to the local items.
TEST_F(RLReviewTest, EqualityFollowsIdsSyncDatesAndLocalItems) {
    auto withId = [](uint64_t id, bool synced) {
        auto r = std::make_shared<RLReview>();
        r->remoteId = id;
        if (synced) r->syncDate = core::Date(kReviewNow);
        return r;
    };
    EXPECT_TRUE(withId(7, true)->isEqual(withId(7, false))) << "two remote ids decide alone";
    EXPECT_FALSE(withId(7, true)->isEqual(withId(8, true)));
    EXPECT_FALSE(withId(5, true)->isEqual(withId(0, true)));
    EXPECT_FALSE(withId(0, true)->isEqual(withId(0, false)));
    EXPECT_TRUE(withId(0, true)->isEqual(withId(0, true)));

    auto a = std::make_shared<RLReview>();
    auto b = std::make_shared<RLReview>();
    // Neither review has a remote id or a sync date here, so a different local track id is enough
    // to tell them apart, while a copy still counts as the same tip.
    b->localTrackId = a->localTrackId + 1;
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_TRUE(a->isEqual(a->copy()));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_FALSE(a->isEqual(std::make_shared<OstraSyncModel>())) << "another class";

    // Two new tips made in the same second with the same digit are still two tips.
    b->localTrackId = a->localTrackId;
    EXPECT_FALSE(a->isEqual(b));
}

// Copying and archiving keep different sets of fields. Both lose the tags, but the archive also
// loses syncTencentZone and placeName. Every one of these is given a value first, so finding it
// empty afterwards shows that it was dropped and not merely never set.
TEST_F(RLReviewTest, CopyAndArchiveKeepTheSharedFieldsAndDropTheEditorOnes) {
    auto review = RLReview::createWithData(Json::parse(R"({"id": 42, "rating": 3.5, "content": "ok", "liked": true,
        "liked_count": 2, "trip_id": 9, "poi": {"id": 77, "name": "Noodle House"}, "user": {"id": 5},
        "datetime": "2014-05-01 10:20:30"})"));
    review->syncSinaWeibo = true;
    review->syncTencentWeibo = true;
    review->syncTencentZone = true;
    review->placeName = "Noodle House";
    review->tags.push_back(RLTipTag::tipTagWithType(7, std::nullopt));

    // The static cast is unchecked and relies on copy() making an object of the review's own
    // class.
    auto copy = std::static_pointer_cast<RLReview>(review->copy());
    EXPECT_TRUE(copy->isEqual(review));
    EXPECT_EQ(copy->text, "ok");
    // Compares pointers: the copy shares its point of interest with the original, so a change made
    // to it through one review shows in the other.
    EXPECT_EQ(copy->poi, review->poi) << "objects by reference";
    EXPECT_TRUE(copy->syncTencentWeibo);
    EXPECT_TRUE(copy->tags.empty());

    auto data = core::KeyedArchiver::archivedDataWithRootObject(review);
    ASSERT_TRUE(data.ok());
    // Goes through real archive data and back, so poi and user come out as new objects and are
    // checked by their ids instead of by pointer.
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<RLReview>(*data);
    ASSERT_TRUE(back.ok());
    auto r = *back;
    EXPECT_EQ(r->remoteId, 42u);
    EXPECT_EQ(r->text, "ok");
    EXPECT_FLOAT_EQ(r->rating, 3.5f);
    EXPECT_TRUE(r->isLiked());
    EXPECT_EQ(r->likedCount, 2);
    EXPECT_EQ(r->tripId, 9u);
    ASSERT_TRUE(r->user);
    EXPECT_EQ(r->user->userId, 5u);
    ASSERT_TRUE(r->poi);
    EXPECT_EQ(r->poi->id, 77u);
    EXPECT_TRUE(r->syncSinaWeibo);
    EXPECT_TRUE(r->syncTencentWeibo);
    EXPECT_FALSE(r->syncTencentZone);
    EXPECT_FALSE(r->placeName);
    EXPECT_TRUE(r->tags.empty());
    EXPECT_EQ(r->syncDate, review->syncDate);
    // An upload under way belongs to the running process; a review read from an archive must start
    // out free, or it could wait for an answer that will not come.
    EXPECT_FALSE(r->syncing);
    // Equal although fields were dropped, because both sides carry remote id 42 and two set ids
    // decide alone.
    EXPECT_TRUE(r->isEqual(review));
}

// The archive is written out by hand, since it must lack the review id that today's archiver would
// store. With that id absent, "itemid" supplies the remote id: 31 here. The keys starting with "$"
// are the envelope the unarchiver reads to find the root object and its class.
TEST_F(RLReviewTest, OlderArchiveWithoutReviewIdKeepsTheItemId) {
    Json root = {{"$class", "RLReview"}, {"itemid", 31}, {"text", "old"}};
    Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", root}}}};
    std::string text = doc.dump();
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<RLReview>(core::Data(text.begin(), text.end()));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)->remoteId, 31u);
    EXPECT_EQ((*back)->text, "old");
    EXPECT_FALSE((*back)->user);
}

// Only the ids count. A missing point of interest has id 0, just like a newly made one, so a
// review without one matches both a null pointer and an empty OstraPOI. Once the review has id 77,
// another object with that id matches in spite of its different name, and null no longer does.
TEST_F(RLReviewTest, SamePOIComparesIdsWithMissingAsZero) {
    auto review = std::make_shared<RLReview>();
    EXPECT_TRUE(review->hasSamePOI(nullptr));
    EXPECT_TRUE(review->hasSamePOI(std::make_shared<OstraPOI>()));
    review->poi = poi(77);
    EXPECT_TRUE(review->hasSamePOI(poi(77, "other name")));
    EXPECT_FALSE(review->hasSamePOI(poi(78)));
    EXPECT_FALSE(review->hasSamePOI(nullptr));
    EXPECT_FALSE(review->hasTagType(7));
    // Without tags the name is unset, not an empty string.
    EXPECT_FALSE(review->tagsName());
}

class RLReviewRequestTest : public RLReviewTest {
protected:
    // The body runs after the members are built, so the fixture server is already there to give
    // its address. Requests made by the tests below all go to it.
    RLReviewRequestTest() { setOstraAPIBase(api.baseUrl()); }
    rltest::ApiFixture api;
    nettest::HookRecorder hooks;
};

// The like state changes when the server answers and not before, and the count moves with it by
// one.
TEST_F(RLReviewRequestTest, LikeAndUnlikeFollowTheAnswer) {
    auto review = std::make_shared<RLReview>();
    review->remoteId = 9007199254740993ULL;
    api.on("POST", "/tips/9007199254740993/liked/", Reply::json(Json::object()));
    api.on("DELETE", "/tips/9007199254740993/liked/", Reply::json(Json::object()));
    int ok = 0, failed = 0;
    review->like(true, [&] { ++ok; }, [&] { ++failed; });
    // Waiting for either outcome lets a wrong one end the wait at once and show up in the check
    // below, instead of running into the time limit.
    ASSERT_TRUE(rltest::runUntil([&] { return ok + failed == 1; }));
    EXPECT_EQ(ok, 1);
    EXPECT_TRUE(review->isLiked());
    EXPECT_EQ(review->likedCount, 1);
    EXPECT_TRUE(api.lastRequest().formFields.empty());

    // Two unlikes after a single like take the count from 1 to 0 and then hold it there. Both are
    // sent, which makes three answers in all: one like and two unlikes.
    review->like(false, [&] { ++ok; }, [&] { ++failed; });
    review->like(false, [&] { ++ok; }, [&] { ++failed; });
    ASSERT_TRUE(rltest::runUntil([&] { return ok + failed == 3; }));
    EXPECT_FALSE(review->isLiked());
    EXPECT_EQ(review->likedCount, 0) << "never below 0";
    // Counted by path whatever the method, so the POST and the two DELETEs add up to 3.
    EXPECT_EQ(api.requestCount("/tips/9007199254740993/liked/"), 3u);

    // Registering the same route again puts the failure in place of the earlier good answer. The
    // review must then keep the state that the unlikes left, neither liked nor counted.
    api.on("POST", "/tips/9007199254740993/liked/", Reply::json({{"prompt", "no"}}, 500));
    review->like(true, [&] { ++ok; }, [&] { ++failed; });
    ASSERT_TRUE(rltest::runUntil([&] { return failed == 1; }));
    EXPECT_FALSE(review->isLiked());
    EXPECT_EQ(review->likedCount, 0);
    EXPECT_TRUE(hooks.alerts.empty()) << "a failed like shows no alert";
}

// A review without a remote id is new, so it goes to /tips/add/ and sends no tip_id. The id it
// takes from the answer turns later uploads into updates.
TEST_F(RLReviewRequestTest, UploadOfANewTipSendsTheFormAndTakesTheNewId) {
    auto review = std::make_shared<RLReview>();
    review->text = "Try the dumplings";
    review->rating = 3.7f;
    review->tripId = 9007199254740993ULL;
    // The largest uint64_t must pass through the model into the form digit for digit; read as
    // signed it would come out as -1, and through a double it would be rounded.
    review->poi = poi(18446744073709551615ULL, "Dumpling Bar", true);
    review->syncTencentWeibo = true;
    review->syncSinaWeibo = true;
    // The id is again above 2^53 and sent as text. The extra key is there to show that the
    // callback receives the whole answer and not just the id.
    api.on("POST", "/tips/add/", Reply::json({{"id", "9007199254740995"}, {"extra", 1}}));
    Json answer;
    int failed = 0;
    review->syncWith([&](const Json& a) { answer = a; }, [&] { ++failed; });
    // Set before syncWith() returns; this is what makes a second call during the upload join it
    // instead of sending again.
    EXPECT_TRUE(review->syncing);
    ASSERT_TRUE(rltest::runUntil([&] { return !answer.is_null() || failed; }));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/tips/add/");
    EXPECT_EQ(sent.formValue("content"), "Try the dumplings");
    // The float nearest to 3.7 is about 3.70000005, so the form value has to be written with few
    // digits to read "3.7".
    EXPECT_EQ(sent.formValue("rating"), "3.7");
    EXPECT_EQ(sent.formValue("trip_id"), "9007199254740993");
    // The networks come in a fixed order, not in the order the flags were set above, where Tencent
    // was first.
    EXPECT_EQ(sent.formValue("share_to"), "sina,tencent");
    EXPECT_EQ(sent.formValue("target_type"), "5");
    EXPECT_EQ(sent.formValue("target_id"), "18446744073709551615");
    EXPECT_EQ(sent.formValue("place_name"), "Dumpling Bar");
    EXPECT_EQ(sent.formValue("is_poi_verified"), "1");
    EXPECT_FALSE(sent.formValue("tip_id"));
    EXPECT_FALSE(review->syncing);
    EXPECT_EQ(review->remoteId, 9007199254740995ULL);
    EXPECT_EQ(review->syncDate, core::Date(kReviewNow));
    // The sync date now equals lastModified, since the clock stood still, and equal dates count as
    // up to date.
    EXPECT_FALSE(review->needSyncToServer());
    EXPECT_EQ(answer.value("extra", 0), 1);
}

// A non-zero remote id sends the upload to /tips/update/ with a tip_id. The review starts as
// pending because it was modified at now - 10, after its last sync at now - 100.
TEST_F(RLReviewRequestTest, UploadOfAnEditSendsTheTipIdAndKeepsItWithoutAnAnsweredId) {
    auto review = std::make_shared<RLReview>();
    review->remoteId = 31;
    review->syncDate = core::Date(kReviewNow - 100);
    review->lastModified = core::Date(kReviewNow - 10);
    api.on("POST", "/tips/update/", Reply::json({{"ok", true}}));
    bool done = false;
    review->syncWith([&](const Json&) { done = true; }, [&] { done = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.path, "/tips/update/");
    EXPECT_EQ(sent.formValue("tip_id"), "31");
    // formValue() tells an empty field from a missing one. share_to, target_type and
    // is_poi_verified are sent even when there is nothing to report, while target_id, place_name
    // and content are left out altogether.
    EXPECT_EQ(sent.formValue("share_to"), "") << "neither network";
    EXPECT_EQ(sent.formValue("target_type"), "0") << "no point of interest";
    EXPECT_EQ(sent.formValue("is_poi_verified"), "0");
    EXPECT_FALSE(sent.formValue("target_id"));
    EXPECT_FALSE(sent.formValue("place_name"));
    EXPECT_FALSE(sent.formValue("content")) << "no text, no field";
    EXPECT_EQ(review->remoteId, 31u) << "an answer without an id keeps the server id";
    EXPECT_FALSE(review->needSyncToServer());
}

// The second caller joins the upload that is already running. Had it sent its own request, that
// one would have drawn the good answer from the sequence, the caller would have heard "second ok",
// and two requests would have been counted.
TEST_F(RLReviewRequestTest, OneUploadAtATimeAndEveryCallerHearsItsOutcome) {
    auto review = std::make_shared<RLReview>();
    api.onSequence("POST", "/tips/add/", {Reply::json({{"prompt", "Busy"}}, 500), Reply::json({{"id", 8}})});
    std::vector<std::string> heard;
    review->syncWith([&](const Json&) { heard.push_back("first ok"); }, [&] { heard.push_back("first failed"); });
    review->syncWith([&](const Json&) { heard.push_back("second ok"); }, [&] { heard.push_back("second failed"); });
    EXPECT_TRUE(heard.empty()) << "the second call answers nothing at once";
    ASSERT_TRUE(rltest::runUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"first failed", "second failed"}));
    EXPECT_EQ(api.requestCount("/tips/add/"), 1u);
    EXPECT_FALSE(review->syncing) << "a failed upload can be tried again";
    EXPECT_EQ(review->remoteId, 0u);
    EXPECT_TRUE(review->needSyncToServer());
    // One alert for the one failed request, though two callers heard of it. Its message is the
    // answer's prompt, under the default title.
    ASSERT_EQ(hooks.alerts.size(), 1u);
    EXPECT_EQ(hooks.alerts[0].title, core::localized("ALERT_DEFAULT_TITLE"));
    EXPECT_EQ(hooks.alerts[0].message, "Busy");

    // The failure left the remote id at 0, so the retry goes to /tips/add/ again and draws the
    // second answer of the sequence.
    review->syncWith([&](const Json&) { heard.push_back("retry ok"); }, [&] { heard.push_back("retry failed"); });
    ASSERT_TRUE(rltest::runUntil([&] { return heard.size() == 3; }));
    EXPECT_EQ(heard.back(), "retry ok");
    EXPECT_EQ(review->remoteId, 8u);
}

// The sync date must be that of the version sent, not the time of the answer. Here the upload
// starts at now, the edit is made at now + 5 and the answer comes afterwards; if the answer's time
// were stored, the edit would look uploaded and be lost to the server.
TEST_F(RLReviewRequestTest, AnEditMadeWhileTheUploadRunsStaysPending) {
    auto review = std::make_shared<RLReview>();
    review->text = "First words";
    api.onSequence("POST", "/tips/add/", {Reply::json({{"id", 8}}).after(0.3), Reply::json({{"id", 8}})});
    api.on("POST", "/tips/update/", Reply::json({{"id", 8}}));
    bool done = false;
    review->syncWith([&](const Json&) { done = true; }, [&] { done = true; });
    // The edit waits until the server has the request, so the first text is surely the one that
    // was sent. The delay of 0.3 s leaves room to make the edit before the answer.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/tips/add/") == 1; }));
    core::RunLoop::main().setNow(kReviewNow + 5);
    review->text = "Second thoughts";
    // Setting the text does not by itself mark the review as changed here; the new date does, and
    // it is what needSyncToServer() weighs against the sync date.
    review->lastModified = core::Date::now();
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    EXPECT_EQ(review->remoteId, 8u);
    EXPECT_EQ(review->syncDate, core::Date(kReviewNow)) << "the change the server was sent";
    EXPECT_TRUE(review->needSyncToServer()) << "the edit made meanwhile is not on the server";

    done = false;
    // The first answer gave the review id 8, so this upload goes out as an update and carries the
    // newer text.
    review->syncWith([&](const Json&) { done = true; }, [&] { done = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    EXPECT_EQ(api.lastRequest().formValue("content"), "Second thoughts");
    EXPECT_FALSE(review->needSyncToServer());
}

// The answer is held back for 5 s so that the cancel comes well before it. A cancelled upload has
// to report failure and clear syncing; if the flag stayed set, later calls would go on waiting for
// an upload that no longer exists.
TEST_F(RLReviewRequestTest, ACancelledUploadFailsAndFreesTheReview) {
    auto review = std::make_shared<RLReview>();
    api.on("POST", "/tips/add/", Reply::json({{"id", 1}}).after(5));
    int failed = 0;
    review->syncWith([](const Json&) {}, [&] { ++failed; });
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }));
    review->accessor()->cancelAllRequests();
    ASSERT_TRUE(rltest::runUntil([&] { return failed == 1; }));
    EXPECT_FALSE(review->syncing);
}

TEST_F(RLReviewRequestTest, DeleteSendsOnlyForUploadedReviews) {
    auto local = std::make_shared<RLReview>();
    bool localDone = false;
    // This review has neither a remote id nor a sync date, so there is nothing to delete on the
    // server and success is reported before the call returns. The failure callback may be null.
    local->removeWith([&] { localDone = true; }, nullptr);
    EXPECT_TRUE(localDone) << "at once, without a request";
    EXPECT_EQ(api.requestCount(), 0u);

    auto uploaded = std::make_shared<RLReview>();
    uploaded->remoteId = 9007199254740993ULL;
    uploaded->syncDate = core::Date(kReviewNow);
    api.on("DELETE", "/tips/9007199254740993/delete/", Reply::json(Json::object()));
    int ok = 0, failed = 0;
    uploaded->removeWith([&] { ++ok; }, [&] { ++failed; });
    ASSERT_TRUE(rltest::runUntil([&] { return ok + failed == 1; }));
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(api.lastRequest().method, "DELETE");

    // The successful delete left the remote id in place, so the same object can send its delete
    // again, this time to be refused. A failure with a prompt would normally raise an alert, as
    // the upload test shows; this error code keeps it silent, but the caller still hears of the
    // failure.
    api.on("DELETE", "/tips/9007199254740993/delete/", Reply::json({{"prompt", "Gone"}, {"error_code", 40011}}, 400));
    uploaded->removeWith([&] { ++ok; }, [&] { ++failed; });
    ASSERT_TRUE(rltest::runUntil([&] { return failed == 1; }));
    EXPECT_TRUE(hooks.alerts.empty()) << "error code 40011 shows no alert";
    EXPECT_EQ(uploaded->remoteId, 9007199254740993ULL);
}

}  // namespace
