// The user model: reading user dictionaries, mileage texts, archives, the
// relation and its notification, and the actions against the fixture server.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModelHooks.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/RLUserExperience.h"
#include "platform/core/Bundle.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;

// Wraps the given keys as the root object of a keyed archive written out as JSON text, so a test
// can hand the decoder an archive with missing, misplaced or wrongly typed keys that the real
// archiver would not write. A failed decode is recorded and gives nullptr, so callers must assert
// on the result before using it.
std::shared_ptr<OstraUserInfo> decodeUser(Json keys) {
    keys["$class"] = "OstraUserInfo";
    Json doc = {{"$archiver", "RLKeyedArchiver"}, {"$version", 1}, {"$top", {{"root", keys}}}};
    std::string text = doc.dump();
    auto user = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraUserInfo>(core::Data(text.begin(), text.end()));
    EXPECT_TRUE(user.ok());
    return user.ok() ? *user : nullptr;
}

class OstraUserInfoTest : public ::testing::Test {
protected:
    // The mileage text and the alert titles depend on the language, so it is fixed before the body
    // of each test runs. A test that needs another language sets it itself.
    OstraUserInfoTest() { core::setPreferredLanguages({"en"}); }

    // Counts relation notifications sent by any user.
    int relationPosts() const { return *posts_; }
    // Starts the count. The observer names no sender, so a post from any user object counts, and
    // posts made before this call are missed. The block captures the shared counter instead of the
    // fixture.
    void watchRelation() {
        auto posts = posts_;
        token_ = core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_USER_RELATION_CHANGED, nullptr, [posts](const core::Notification&) { ++*posts; });
    }

    rltest::TempHome home;
    // Held by shared pointer because the observer block keeps its own reference to the same
    // number.
    std::shared_ptr<int> posts_ = std::make_shared<int>(0);
    // Holds the registration made by watchRelation; in tests that don't call it the token stays
    // empty and the count stays 0.
    core::ObserverToken token_;
};

// A relation of -1 means that none has been read yet, which differs from 0, the value a blocked
// user gets. The mileage is a text, so its starting value is "0" and not an empty string.
TEST_F(OstraUserInfoTest, NewUserHasTheCreationValues) {
    auto user = std::make_shared<OstraUserInfo>();
    EXPECT_EQ(user->relation(), -1);
    EXPECT_EQ(user->mileage, "0");
    EXPECT_EQ(user->description, "");
    EXPECT_EQ(user->verifiedTitle, "");
    EXPECT_TRUE(user->passports.empty());
    EXPECT_TRUE(user->snsSetting.empty());
    EXPECT_FALSE(user->connectedTo("sina"));
    EXPECT_FALSE(user->connectedToSNS());
    EXPECT_FALSE(user->experience);
}

// Every key the reader knows is given once, with a different number for each count, so two counts
// read from each other's key would show. One count, "recommendations", comes as text to prove that
// both forms are accepted.
TEST_F(OstraUserInfoTest, ReadsACompleteUserDictionary) {
    auto user = OstraUserInfo::userInfoFromDict(Json::parse(R"({
        "id": 9007199254740993, "name": "Ada", "bio": "walks",
        "avatar_l": "http://img.test/l.jpg", "avatar_m": "http://img.test/m.jpg", "avatar_s": "http://img.test/s.jpg",
        "cover": "http://img.test/c.jpg", "friends": 3, "recommendations": "4", "wish_to_go_count": 5,
        "trips": 6, "likes": 7, "followers_count": 8, "followings_count": 9, "relationship": 4,
        "sns_sync": {"sina": true, "qq": false}, "cdc2": true, "mileage": 12345,
        "passports": [{"name": "Japan", "icon": "http://img.test/jp.png", "code": "JP"},
                      {"name": "Hong Kong", "icon": "http://img.test/hk.png", "code": "HK"}],
        "experience": {"value": 120, "level_info": {"value": 3, "name": "Explorer"}},
        "title": {"verified": true, "name": "Guide"}})"));
    // The id is 2^53 + 1, the first whole number a double cannot hold. Had it passed through a
    // double anywhere on the way, it would come out as 9007199254740992.
    EXPECT_EQ(user->userId, 9007199254740993ULL);
    EXPECT_EQ(user->userName, "Ada");
    EXPECT_EQ(user->bio, "walks");
    // Asserted together because the next lines dereference three of these URLs.
    ASSERT_TRUE(user->avatar_l && user->avatar_m && user->avatar_s && user->cover);
    EXPECT_EQ(user->avatar_l->absoluteString(), "http://img.test/l.jpg");
    EXPECT_EQ(user->avatar_s->absoluteString(), "http://img.test/s.jpg");
    EXPECT_EQ(user->cover->absoluteString(), "http://img.test/c.jpg");
    EXPECT_EQ(user->friendsCount, 3);
    EXPECT_EQ(user->recommendations, 4);
    EXPECT_EQ(user->toGoCount, 5);
    EXPECT_EQ(user->tripsCount, 6);
    EXPECT_EQ(user->likeCount, 7);
    EXPECT_EQ(user->fanCount, 8);
    EXPECT_EQ(user->followingCount, 9);
    // Relation 4 is the one that counts as a friend; the action table further down reaches the
    // same value through the friend request.
    EXPECT_TRUE(user->isMyfriend());
    EXPECT_TRUE(user->connectedTo("sina"));
    // A network stored as false and a network not listed at all both read as not connected. One
    // true entry, here "sina", is enough for connectedToSNS.
    EXPECT_FALSE(user->connectedTo("qq"));
    EXPECT_FALSE(user->connectedTo("tencent"));
    EXPECT_TRUE(user->connectedToSNS());
    // This privilege comes from the key "cdc2".
    EXPECT_TRUE(user->privilegeDeleteComments);
    // 12345 / 1000 = 12.345, shown with one decimal as "12.3K".
    EXPECT_EQ(user->mileage, "12.3K");
    ASSERT_EQ(user->passports.size(), 2u);
    EXPECT_EQ(user->passports[0]->name, "Japan");
    EXPECT_EQ(user->passports[1]->name, "Hong Kong");
    ASSERT_TRUE(user->experience);
    EXPECT_EQ(user->experience->experienceValue, 120);
    EXPECT_EQ(user->experience->levelInfo->levelValue, 3);
    EXPECT_TRUE(user->isVerified());
    EXPECT_EQ(user->verifiedTitle, "Guide");
}

// Missing, null, "<null>" and wrongly typed values all read as absent; none
// becomes a URL or the text "(null)".
TEST_F(OstraUserInfoTest, ReaderToleratesMissingNullAndWrongValues) {
    // Only the id, the relation and the friend count vary by row. The loop expects every other
    // checked field to be empty, so a new row must not carry a usable name, URL, network, passport
    // or title.
    struct Case {
        const char* name;
        const char* json;
        uint64_t id;
        int relation;
        int friends;
    };
    // The pairs worth keeping together are "12" and "12abc": the first reads as 12, the second as
    // 0 and not as a leading 12. The largest 64-bit id must also survive as a plain number,
    // without turning negative or being rounded.
    const Case cases[] = {
        {"id only, as text", R"({"id": "42"})", 42, -1, 0},
        {"nulls", R"({"id": null, "name": null, "avatar_l": null, "avatar_m": null, "avatar_s": null, "cover": null,
                      "friends": null, "relationship": null, "sns_sync": null, "cdc2": null, "mileage": null,
                      "passports": null, "experience": null, "title": null, "bio": null})", 0, -1, 0},
        {"<null> texts", R"({"id": "<null>", "name": "<null>", "avatar_l": "<null>", "cover": "<null>",
                      "friends": "<null>", "relationship": "<null>", "sns_sync": "<null>", "mileage": "<null>",
                      "passports": "<null>", "title": "<null>"})", 0, -1, 0},
        {"big id as text", R"({"id": "9007199254740993"})", 9007199254740993ULL, -1, 0},
        {"u64 id as number", R"({"id": 18446744073709551615})", 18446744073709551615ULL, -1, 0},
        // A text that is not a number is no count nor relation: missing, as
        // when absent.
        {"wrong types", R"({"id": {"x": 1}, "name": ["a"], "avatar_l": {"u": 1}, "cover": "", "friends": "12abc",
                      "relationship": "x", "sns_sync": [1], "passports": {"a": 1}, "title": "yes",
                      "mileage": "abc", "experience": 5})", 0, -1, 0},
        {"counts as numeric texts", R"({"id": 3, "friends": "12", "relationship": "2"})", 3, 2, 12},
        {"not a dictionary", R"([1, 2])", 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = OstraUserInfo::userInfoFromDict(Json::parse(c.json));
        // Even a JSON array in place of a dictionary gives a user with its creation values, so
        // callers get an object to work with.
        ASSERT_TRUE(user);
        EXPECT_EQ(user->userId, c.id);
        EXPECT_EQ(user->relation(), c.relation);
        EXPECT_EQ(user->friendsCount, c.friends);
        EXPECT_EQ(user->userName, "");
        EXPECT_FALSE(user->avatar_l);
        EXPECT_FALSE(user->avatar_m);
        EXPECT_FALSE(user->avatar_s);
        EXPECT_FALSE(user->cover);
        // The setting stays an empty dictionary, never null or the list that was sent, so that
        // lookups by network name remain valid.
        EXPECT_TRUE(user->snsSetting.is_object());
        EXPECT_TRUE(user->snsSetting.empty());
        EXPECT_TRUE(user->passports.empty());
        EXPECT_FALSE(user->isVerified());
        EXPECT_EQ(user->verifiedTitle, "");
    }
    // A null argument behaves like an empty dictionary: the result is a user, and its relation is
    // still -1.
    EXPECT_EQ(OstraUserInfo::userInfoFromDict(nullptr)->relation(), -1);
}

// Two rules meet here. Most fields mirror the latest dictionary and fall back to empty or 0 when
// their key is absent, while the mileage text and the title name are only overwritten by a usable
// value.
TEST_F(OstraUserInfoTest, ReadingReplacesFieldsButKeepsMileageAndTitleWhenAbsent) {
    auto user = OstraUserInfo::userInfoFromDict(
        Json::parse(R"({"id": 7, "name": "Bo", "friends": 2, "mileage": 800,
                        "title": {"verified": true, "name": "Guide"}})"));
    // No name, friends or mileage this time. The name goes from "Bo" to empty and the count from 2
    // to 0, but "800" stays. The verified flag is taken over even though the empty title name
    // beside it is ignored.
    user->fillAttrsWithDict(Json::parse(R"({"id": 7, "title": {"verified": false, "name": ""}})"));
    EXPECT_EQ(user->userName, "");
    EXPECT_EQ(user->friendsCount, 0);
    EXPECT_EQ(user->mileage, "800");
    EXPECT_FALSE(user->isVerified());
    EXPECT_EQ(user->verifiedTitle, "Guide") << "an empty title name keeps the old one";
}

// Runs one table through the same user in English and then in Chinese, so that each row has to
// overwrite the text left by the row before.
TEST_F(OstraUserInfoTest, MileageTextsInBothLanguages) {
    struct Case {
        Json value;
        const char* english;
        const char* chinese;
    };
    // The value is rounded before it is compared with 10000: 10000.4 becomes 10000 and stays
    // plain, 10000.6 becomes 10001 and is shortened. English divides by 1000 and Chinese by 10000,
    // so 123456 gives 123.456 and "123K", but 12.3456 and "12.3万". Decimals shrink as the number
    // grows: 1.23万, 12.3万, 123万.
    const Case cases[] = {
        {0, "0", "0"},
        {9999.6, "10000", "10000"},
        {10000.4, "10000", "10000"},
        {10000.6, "10.0K", "1.00万"},
        {12345, "12.3K", "1.23万"},
        {"12345", "12.3K", "1.23万"},
        {123456, "123K", "12.3万"},
        {250000, "250K", "25.0万"},
        {1234567, "1235K", "123万"},
    };
    auto user = std::make_shared<OstraUserInfo>();
    for (bool chinese : {false, true}) {
        core::setPreferredLanguages({chinese ? "zh-Hans" : "en"});
        // The hook is set along with the preferred language so that both agree within a pass. It
        // captures the loop variable by value because it stays installed after the iteration has
        // ended.
        OstraModelHooks::shared().chinese = [chinese] { return chinese; };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value.dump() + (chinese ? " zh" : " en"));
            user->fillMileage(&c.value);
            EXPECT_EQ(user->mileage, chinese ? c.chinese : c.english);
        }
    }
    // Three forms of a missing value: JSON null, the text "<null>" and no value at all. The text
    // they must leave alone is that of the last row of the Chinese pass, 1234567.
    Json null = nullptr, nullText = "<null>";
    user->fillMileage(&null);
    user->fillMileage(&nullText);
    user->fillMileage(nullptr);
    EXPECT_EQ(user->mileage, "123万") << "missing values keep the text";
}

// Fills every archived field with a value of its own, archives the user, restores it and compares.
// The counts run from 1 to 11 without repeats, so a key written for one count and read for another
// cannot go unnoticed.
TEST_F(OstraUserInfoTest, ArchiveRoundTripKeepsTheArchivedFields) {
    auto user = OstraUserInfo::userInfoFromDict(Json::parse(R"({
        "id": "9007199254740993", "name": "Ada", "bio": "b", "avatar_l": "http://i.test/l", "avatar_m": "http://i.test/m",
        "avatar_s": "http://i.test/s", "cover": "http://i.test/c", "friends": 1, "wish_to_go_count": 2,
        "recommendations": 3, "trips": 4, "likes": 5, "followings_count": 6, "followers_count": 7,
        "sns_sync": {"qq": true}, "cdc2": true, "mileage": 4321, "relationship": 2,
        "passports": [{"name": "Macau", "icon": "http://i.test/mo.png", "code": "MO"}],
        "experience": {"value": 1}, "title": {"verified": true, "name": "T"}})"));
    // These four counts are set by hand, since the dictionary above has no entry for them.
    user->waypointLikedCount = 8;
    user->tripDownloadedCount = 9;
    user->tripBookmarkCount = 10;
    user->tripShareCount = 11;
    // Set to a visible value so that the empty description after restoring shows that it was left
    // out of the archive, and was not simply empty from the start.
    user->description = "set by a screen";

    auto data = core::KeyedArchiver::archivedDataWithRootObject(user);
    ASSERT_TRUE(data.ok());
    auto back = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraUserInfo>(*data);
    ASSERT_TRUE(back.ok());
    auto r = *back;
    // The id must pass through the archive as a whole number too; a double would change its last
    // digit here as well.
    EXPECT_EQ(r->userId, 9007199254740993ULL);
    EXPECT_EQ(r->userName, "Ada");
    EXPECT_EQ(r->bio, "b");
    EXPECT_EQ(r->avatar_l, user->avatar_l);
    EXPECT_EQ(r->avatar_m, user->avatar_m);
    EXPECT_EQ(r->avatar_s, user->avatar_s);
    EXPECT_EQ(r->cover, user->cover);
    EXPECT_EQ(r->friendsCount, 1);
    EXPECT_EQ(r->toGoCount, 2);
    EXPECT_EQ(r->recommendations, 3);
    EXPECT_EQ(r->tripsCount, 4);
    EXPECT_EQ(r->likeCount, 5);
    EXPECT_EQ(r->followingCount, 6);
    EXPECT_EQ(r->fanCount, 7);
    EXPECT_EQ(r->waypointLikedCount, 8);
    EXPECT_EQ(r->tripDownloadedCount, 9);
    EXPECT_EQ(r->tripBookmarkCount, 10);
    EXPECT_EQ(r->tripShareCount, 11);
    EXPECT_TRUE(r->connectedTo("qq"));
    EXPECT_TRUE(r->privilegeDeleteComments);
    // The archive keeps the finished text. 4321 is below the limit for shortening, so it reads the
    // same as the number.
    EXPECT_EQ(r->mileage, "4321");
    ASSERT_EQ(r->passports.size(), 1u);
    EXPECT_EQ(r->passports[0]->name, "Macau");
    // Not archived: a restored user is the signed-in user's own record.
    EXPECT_EQ(r->relation(), 5);
    // The source user had a description, a verified title and an experience, so the empty values
    // here come from the archive not holding them. Code that needs them after a restore has to
    // load the profile again.
    EXPECT_EQ(r->description, "");
    EXPECT_EQ(r->verifiedTitle, "");
    EXPECT_FALSE(r->isVerified());
    EXPECT_FALSE(r->experience);
    EXPECT_FALSE(r->loaded);
}

// Archives may lack keys or hold other types than expected. Decoding must still succeed and give
// each such field its default, instead of failing the whole user.
TEST_F(OstraUserInfoTest, OlderArchivesGetTheirDefaults) {
    // Only the id is under a key that the decoder reads. The passport list is well formed, but it
    // sits under a different key and must be passed over.
    auto user = decodeUser({{"userid", 42}, {"passports", Json::array({{{"$class", "OstraPassportInfo"}, {"name", "X"}}})}});
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, 42u);
    EXPECT_EQ(user->toGoCount, 0);
    EXPECT_EQ(user->mileage, "0");
    EXPECT_TRUE(user->passports.empty()) << "passports under another key are not read";
    EXPECT_EQ(user->relation(), 5);
    EXPECT_FALSE(user->cover);
    EXPECT_TRUE(user->snsSetting.is_object());

    // The decoder is stricter than the dictionary reader: "3" for a count gives 0 here, while
    // userInfoFromDict accepts numbers written as text. The number 12 is likewise no mileage,
    // because the archive stores that as a text.
    auto wrong = decodeUser({{"userid", "forty-two"}, {"mileage", 12}, {"snssetting", "x"}, {"togocount", "3"}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->userId, 0u);
    EXPECT_EQ(wrong->mileage, "0");
    EXPECT_TRUE(wrong->snsSetting.empty());
    EXPECT_EQ(wrong->toGoCount, 0);
}

// Two users are equal when their ids match, whatever their names are. The id may come as the
// number 5 or the text "5", since both are turned into the same integer on reading.
TEST_F(OstraUserInfoTest, EqualityAndSelfCompareIdsOnly) {
    auto a = OstraUserInfo::userInfoFromDict(Json{{"id", 5}, {"name", "A"}});
    auto b = OstraUserInfo::userInfoFromDict(Json{{"id", "5"}, {"name", "B"}});
    auto c = OstraUserInfo::userInfoFromDict(Json{{"id", 6}});
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(a->isEqual(a));
    EXPECT_FALSE(a->isEqual(c));
    EXPECT_FALSE(a->isEqual(nullptr));
    // The class is checked as well as the id, so that a comparison with another model gives false
    // and does not read an id that isn't there.
    EXPECT_FALSE(a->isEqual(std::make_shared<RLUserExperience>())) << "another kind of model";

    EXPECT_FALSE(a->isSelf()) << "nobody signed in";
    // The archive round trip makes a separate object with id 5 for the signed-in user. This shows
    // that isSelf compares ids with the current record and does not need the same object.
    auto data = core::KeyedArchiver::archivedDataWithRootObject(b);
    ASSERT_TRUE(data.ok());
    auto signedIn = *core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraUserInfo>(*data);
    OstraModelHooks::shared().setCurrentUserInfo(signedIn);
    EXPECT_TRUE(a->isSelf());
    EXPECT_FALSE(c->isSelf());
}

// Posts are tied to a change of value and not to the call that sets it. Observers can therefore
// react to each one without checking for repeats.
TEST_F(OstraUserInfoTest, RelationChangesPostOnlyWhenTheValueChanges) {
    watchRelation();
    // Reading counts as a change: the new user starts at -1 and goes to 4, which makes the first
    // post. The observer has to be registered before this line to see it.
    auto user = OstraUserInfo::userInfoFromDict(Json{{"relationship", 4}});
    EXPECT_EQ(relationPosts(), 1);
    EXPECT_TRUE(user->isMyfriend());
    // The same relation read again, 4 over 4, is no change, so reloading a user causes no extra
    // post.
    user->fillAttrsWithDict(Json{{"relationship", 4}});
    EXPECT_EQ(relationPosts(), 1);
    user->setRelation(2);
    EXPECT_EQ(relationPosts(), 2);
    EXPECT_FALSE(user->isMyfriend());

    auto other = std::make_shared<OstraUserInfo>();
    other->setRelation(0);
    EXPECT_EQ(relationPosts(), 3);
    // The value does change here, from 2 to 0, yet the count stays at 3. Whoever copies a relation
    // this way must not rely on the notification to refresh anything.
    user->updateRelationship(*other);
    EXPECT_EQ(user->relation(), 0);
    EXPECT_EQ(relationPosts(), 3) << "copying a relation is silent";
}

// The actions against the fixture server.
class OstraUserActionTest : public OstraUserInfoTest {
protected:
    // The server member is built before this body runs, so its address is known here. The API base
    // has to be set before the first action makes a URL. The id is again 2^53 + 1, so a rounded id
    // would miss the routes.
    OstraUserActionTest() {
        setOstraAPIBase(api.baseUrl());
        user = OstraUserInfo::userInfoFromDict(Json{{"id", "9007199254740993"}, {"relationship", 1}});
    }

    struct Outcome {
        int succeeded = 0;
        int failed = 0;
        // Starts at a number that no case expects, so a success block that never ran cannot pass
        // for a correct relation.
        int relationWhenSucceeded = -100;
    };
    // Runs one action and waits for a block.
    Outcome run(const std::function<void(OstraUserInfo::ActionBlock, OstraUserInfo::ActionBlock)>& action) {
        // Shared with both blocks, because a block may still run after the wait below has given up
        // and this function has returned.
        auto outcome = std::make_shared<Outcome>();
        // The blocks hold the user weakly, so that waiting for an action does not itself lengthen
        // the life of the user under test.
        std::weak_ptr<OstraUserInfo> weak = user;
        action([outcome, weak] {
                ++outcome->succeeded;
                // Read inside the block and not after the wait; this is what lets a test tell that
                // the relation was set before the block was called.
                if (auto u = weak.lock()) outcome->relationWhenSucceeded = u->relation();
            },
               [outcome] { ++outcome->failed; });
        // Ends at the first block of either kind. If the time runs out, a failure is recorded and
        // the empty outcome is returned, so the caller's own checks fail too.
        EXPECT_TRUE(rltest::runUntil([&] { return outcome->succeeded + outcome->failed > 0; }));
        return *outcome;
    }

    // Declared before the user, so the user is released first and the server is still there while
    // that happens.
    rltest::ApiFixture api;
    nettest::HookRecorder hooks;
    std::shared_ptr<OstraUserInfo> user;
};

// Each of the six actions is called through a member pointer, so one loop can check the method,
// path, form, resulting relation and number of requests for all of them.
TEST_F(OstraUserActionTest, RelationActionsSendTheirRequestsAndApplyTheAnswer) {
    using Action = void (OstraUserInfo::*)(OstraUserInfo::ActionBlock, OstraUserInfo::ActionBlock);
    struct Case {
        const char* name;
        Action action;
        const char* method;
        const char* path;
        bool sendsUserId;
        int relationAfter;
    };
    // The POST actions name the user in the form, the DELETE actions in the path. Ending a
    // friendship leads to 2, the same value as following, and not back to 1; lifting a block leads
    // to 1 and does not restore what was there before the block.
    const Case cases[] = {
        {"follow", &OstraUserInfo::followWithBlock, "POST", "/accounts/followings/", true, 2},
        {"unfollow", &OstraUserInfo::unFollowWithBlock, "DELETE", "/accounts/followings/9007199254740993/", false, 1},
        {"friend", &OstraUserInfo::friendWithBlock, "POST", "/accounts/friends/", true, 4},
        {"defriend", &OstraUserInfo::defriendWithBlock, "DELETE", "/accounts/friends/9007199254740993/", false, 2},
        {"block", &OstraUserInfo::blockUserWithBlock, "POST", "/accounts/blacklist/", true, 0},
        {"unblock", &OstraUserInfo::cancelBlockUserWithBlock, "DELETE", "/accounts/blacklist/9007199254740993/", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting relation must differ from the expected one, or the check would pass without
        // the action doing anything. Cases that end at 1 start from 2, all others from 1.
        user->setRelation(c.relationAfter == 1 ? 2 : 1);
        api.on(c.method, c.path, Reply::json({{"ok", true}}));
        // Clears what earlier cases sent, so the count of one below belongs to this action alone.
        api.clearRequests();
        auto outcome = run([&](auto ok, auto fail) { ((*user).*c.action)(ok, fail); });
        EXPECT_EQ(outcome.succeeded, 1);
        EXPECT_EQ(outcome.failed, 0);
        EXPECT_EQ(outcome.relationWhenSucceeded, c.relationAfter) << "the relation is set before the block runs";
        ASSERT_EQ(api.requestCount(), 1u);
        auto sent = api.lastRequest();
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.path, c.path);
        if (c.sendsUserId)
            EXPECT_EQ(sent.formValue("user_id"), "9007199254740993");
        else
            EXPECT_TRUE(sent.formFields.empty());
    }
    // Checked once after all six cases: a success shows no alert for any action.
    EXPECT_TRUE(hooks.alerts.empty());
}

// A refused action must leave the relation as it was, since nothing changed on the server. The
// same kind of prompt is sent back for follow and defriend, but only defriend shows it to the
// person using the app.
TEST_F(OstraUserActionTest, FailedActionsLeaveTheRelationAndOnlyDefriendAlerts) {
    core::setPreferredLanguages({"en"});
    api.on("POST", "/accounts/followings/", Reply::json({{"prompt", "No way"}}, 500));
    api.on("DELETE", "/accounts/friends/9007199254740993/", Reply::json({{"prompt", "Not friends"}}, 403));
    user->setRelation(1);
    auto follow = run([&](auto ok, auto fail) { user->followWithBlock(ok, fail); });
    EXPECT_EQ(follow.failed, 1);
    EXPECT_EQ(follow.succeeded, 0);
    EXPECT_EQ(user->relation(), 1);
    // The answer did carry the prompt "No way"; follow leaves it to the failure block to tell
    // anyone.
    EXPECT_TRUE(hooks.alerts.empty());

    user->setRelation(4);
    auto defriend = run([&](auto ok, auto fail) { user->defriendWithBlock(ok, fail); });
    EXPECT_EQ(defriend.failed, 1);
    EXPECT_EQ(user->relation(), 4);
    // Asserted because the next lines read the first alert. The title is the general one, and the
    // message is the server's prompt word for word.
    ASSERT_EQ(hooks.alerts.size(), 1u);
    EXPECT_EQ(hooks.alerts[0].title, core::localized("ALERT_DEFAULT_TITLE"));
    EXPECT_EQ(hooks.alerts[0].message, "Not friends");

    // From here there is no answer at all, in contrast to the error statuses above. The failure
    // block still has to run and the relation still has to stay.
    api.stop();
    user->setRelation(2);
    auto offline = run([&](auto ok, auto fail) { user->unFollowWithBlock(ok, fail); });
    EXPECT_EQ(offline.failed, 1);
    EXPECT_EQ(user->relation(), 2);
}

// A screen may drop a user while its action runs: the request keeps the
// user until the answer, then lets go of it, whatever the answer was.
TEST_F(OstraUserActionTest, AnActionKeepsItsUserUntilTheAnswerThenLetsGo) {
    const struct {
        const char* name;
        int status;
    } cases[] = {{"accepted", 200}, {"refused", 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api.on("DELETE", "/accounts/followings/9007199254740993/", Reply::json({{"ok", c.status == 200}}, c.status));
        api.clearRequests();
        // A user apart from the fixture's own, which would otherwise stay alive to the end of the
        // test. It has the same id, so the path is the same.
        auto dropped = OstraUserInfo::userInfoFromDict(Json{{"id", "9007199254740993"}, {"relationship", 2}});
        std::weak_ptr<OstraUserInfo> weak = dropped;
        auto blocks = std::make_shared<int>(0);
        // Both blocks add to one counter, because this test asks only that exactly one of them
        // runs, not which. They capture the counter and not the user, which would keep it alive by
        // itself.
        dropped->unFollowWithBlock([blocks] { ++*blocks; }, [blocks] { ++*blocks; });
        dropped.reset();
        // Checked before the run loop is turned again. The test has given up its only reference,
        // so whatever keeps the user alive now belongs to the running request.
        ASSERT_FALSE(weak.expired()) << "the running request holds its user";
        ASSERT_TRUE(rltest::runUntil([&] { return *blocks == 1; }));
        // The counter rises inside the block, when the request may not have finished its own
        // cleanup. Draining the loop lets it end before the user is expected to be gone.
        rltest::drain();
        EXPECT_TRUE(weak.expired()) << "the ended request lets go of its user";
        EXPECT_EQ(api.requestCount(), 1u);
    }
}

// Starting the same action twice on one user leaves only the later one in effect: the earlier call
// hears neither success nor failure.
TEST_F(OstraUserActionTest, ASecondFollowReplacesTheFirst) {
    api.onSequence("POST", "/accounts/followings/",
                   {Reply::json({{"first", true}}).after(2), Reply::json({{"second", true}})});
    int firstBlocks = 0;
    user->followWithBlock([&] { ++firstBlocks; }, [&] { ++firstBlocks; });
    // The first request must have reached the server before the second starts, otherwise the
    // second could receive the delayed first answer of the sequence.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }));
    auto second = run([&](auto ok, auto fail) { user->followWithBlock(ok, fail); });
    EXPECT_EQ(second.succeeded, 1);
    rltest::drain();
    EXPECT_EQ(firstBlocks, 0);
}

// Loading fills the same object in place. If its id is that of the signed-in user, the object also
// becomes the current record.
TEST_F(OstraUserActionTest, LoadModelFillsTheUserAndReplacesTheSignedInRecord) {
    auto signedIn = OstraUserInfo::userInfoFromDict(Json{{"id", "9007199254740993"}, {"name", "old"}});
    OstraModelHooks::shared().setCurrentUserInfo(signedIn);
    api.on("GET", "/users/9007199254740993/",
           Reply::json({{"id", "9007199254740993"}, {"name", "Fresh"}, {"trips", 12}}));
    auto outcome = run([&](auto ok, auto fail) { user->loadModelWithBlock(ok, fail); });
    EXPECT_EQ(outcome.succeeded, 1);
    EXPECT_TRUE(user->loaded);
    EXPECT_EQ(user->userName, "Fresh");
    EXPECT_EQ(user->tripsCount, 12);
    // Compares the objects and not their ids: the earlier record with the name "old" has been
    // replaced by the user that was loaded.
    EXPECT_EQ(OstraModelHooks::shared().currentUserInfo(), user);

    // Another user's profile leaves the signed-in record alone; an answer
    // that is not a dictionary wipes nothing.
    auto other = OstraUserInfo::userInfoFromDict(Json{{"id", 77}, {"name", "Other"}});
    api.on("GET", "/users/77/", Reply::text("[1,2]", "application/json"));
    // The helper watches the fixture's user, so that member has to be the one whose action runs.
    user = other;
    auto second = run([&](auto ok, auto fail) { other->loadModelWithBlock(ok, fail); });
    // A list is valid JSON with a good status, so the request succeeds, but its content is not
    // applied and the name stays "Other".
    EXPECT_EQ(second.succeeded, 1);
    EXPECT_EQ(other->userName, "Other");
    EXPECT_NE(OstraModelHooks::shared().currentUserInfo(), other);
}

TEST_F(OstraUserActionTest, LoadMapPinsKeepsTheItems) {
    // The nested braces build a list of two dictionaries with one key each, which is where the
    // expected size of 2 comes from.
    api.on("GET", "/users/9007199254740993/places/", Reply::json({{"items", {{{"id", 1}}, {{"id", 2}}}}}));
    auto outcome = run([&](auto ok, auto fail) { user->loadMapPinListWithBlock(ok, fail); });
    EXPECT_EQ(outcome.succeeded, 1);
    ASSERT_TRUE(user->mapPinList);
    EXPECT_EQ(user->mapPinList->size(), 2u);

    api.on("GET", "/users/9007199254740993/places/", Reply::withStatus(500));
    auto failed = run([&](auto ok, auto fail) { user->loadMapPinListWithBlock(ok, fail); });
    EXPECT_EQ(failed.failed, 1);
    // The list of the earlier load survives a failed reload, so a screen can go on showing its
    // pins.
    EXPECT_EQ(user->mapPinList->size(), 2u);
}

// The network name goes into the path. The endpoint takes lists, so the single id and name are
// each wrapped in a JSON list of one, while the text is sent as it is.
TEST_F(OstraUserActionTest, InviteSendsJsonListsOfOneFriend) {
    api.on("POST", "/accounts/recommended_friends/sina/invites/", Reply::json(Json::object()));
    auto outcome = run([&](auto ok, auto fail) {
        user->invite(Json{{"sns", "sina"}, {"open_id", "abc"}, {"name", "Bo"}, {"text", "hi"}}, ok, fail);
    });
    EXPECT_EQ(outcome.succeeded, 1);
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.formValue("openids"), R"(["abc"])");
    EXPECT_EQ(sent.formValue("usernames"), R"(["Bo"])");
    EXPECT_EQ(sent.formValue("text"), "hi");
}

TEST_F(OstraUserActionTest, AnInvitesNetworkNameStaysOnePathSegment) {
    // The route is matched against the decoded path, while the check below looks at the raw target
    // as it was sent.
    api.on("POST", "/accounts/recommended_friends/a/../../x/invites/", Reply::json(Json::object()));  // decoded
    auto escaped = run([&](auto ok, auto fail) { user->invite(Json{{"sns", "a/../../x"}}, ok, fail); });
    EXPECT_EQ(escaped.succeeded, 1);
    // The slashes within the name become %2F, so the server sees one segment between
    // "recommended_friends" and "invites". Left as they are, they would split the name into
    // several segments and lead to a different path.
    EXPECT_EQ(api.lastRequest().target, "/accounts/recommended_friends/a%2F..%2F..%2Fx/invites/");
    // Escaping does not help these two: ".." has no character to escape and still means the parent
    // folder, and an empty name leaves no segment. Both run the failure block without sending
    // anything.
    for (const char* sns : {"..", ""}) {
        api.clearRequests();
        auto refused = run([&](auto ok, auto fail) { user->invite(Json{{"sns", sns}}, ok, fail); });
        EXPECT_EQ(refused.failed, 1) << sns;
        EXPECT_EQ(api.requestCount(), 0u) << sns;
    }
}

// A request can report to the user as its delegate instead of through blocks of its own. Its tag
// then selects the pair of action blocks: 0 stands for follow and 4 for loading the model.
TEST_F(OstraUserActionTest, RequestsWithTheUserAsDelegateRunTheActionBlockOfTheirTag) {
    std::vector<std::string> ran;
    user->followSucceedActionBlock = [&] { ran.push_back("follow ok"); };
    user->loadModelFailedActionBlock = [&] { ran.push_back("load failed"); };
    api.on("GET", "/a/", Reply::json(Json::object()));
    api.on("GET", "/b/", Reply::withStatus(500));
    api.on("GET", "/c/", Reply::json(Json::object()));
    auto send = [&](const char* path, int tag) {
        auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
        request->tag = tag;
        request->delegate = user;
        user->accessor()->startAsyncRequest(request);
        return request;
    };
    send("a/", 0);
    send("b/", 4);
    send("c/", 9);  // no block for other tags
    // Waits for all three requests to arrive as well as for both blocks, since the one with tag 9
    // leaves no trace in the list. The drain after it gives a wrongly chosen block the chance to
    // show up.
    ASSERT_TRUE(rltest::runUntil([&] { return ran.size() == 2 && api.requestCount() == 3; }));
    rltest::drain();
    EXPECT_EQ(ran.size(), 2u);
}

// The user is released while its request is still open, and the late answer must not reach its
// block.
TEST_F(OstraUserActionTest, AReleasedUserHearsNothingOfItsDelegateRequests) {
    api.on("GET", "/slow/", Reply::json(Json::object()).after(0.3));
    bool ran = false;
    {
        auto transient = std::make_shared<OstraUserInfo>();
        transient->followSucceedActionBlock = [&] { ran = true; };
        auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("slow/"));
        request->tag = 0;
        request->delegate = transient;
        transient->accessor()->startAsyncRequest(request);
        // The request has to be at the server before the scope ends, so that the user goes away in
        // the middle of it and not before it was sent.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount() == 1; }));
    }
    // A silent request gives nothing to wait for, so a second one serves as the clock. It starts
    // after the first has arrived and takes 0.5 against 0.3, so the first answer is due well
    // before the probe's.
    api.on("GET", "/after/", Reply::json(Json::object()).after(0.5));
    auto probe = std::make_shared<OstraUserInfo>();
    bool probed = false;
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("after/"));
    request->setSucceedBlock([&](auto) { probed = true; });
    probe->accessor()->startAsyncRequest(request);
    ASSERT_TRUE(rltest::runUntil([&] { return probed; }));
    EXPECT_FALSE(ran);
}

}  // namespace
