// The place requests against the fixture server: detail load, wish to go and
// been here, with the counts they change.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/RLPlaceSubitem.h"
#include "app/net/OstraAPIBase.h"
#include "app/people/OstraPassportInfo.h"
#include "platform/core/Bundle.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;
using Operation = void (OstraPlace::*)(OstraPlace::ActionBlock, OstraPlace::ActionBlock);

// gtest builds a new fixture object for each test, so the flags start false and the server starts
// without registered replies. Members are built in the order they are declared and destroyed in
// reverse: the server goes before the home.
class OstraPlaceRequestsTest : public ::testing::Test {
protected:
    // The server member already exists when SetUp runs, so its address can be read here, before a
    // test sends its first request.
    void SetUp() override { setOstraAPIBase(server.baseUrl()); }

    // Type 3 and id 12 become the "3/12" in the paths the tests register. Changing either value
    // means changing those paths too.
    static std::shared_ptr<OstraPlace> city() {
        return OstraPlace::placeFromDict(Json::parse(R"({"type": 3, "id": 12, "name": "Suzhou"})"));
    }

    // Runs one request of `place` and waits for either block.
    void run(const std::shared_ptr<OstraPlace>& place, Operation operation) {
        // Both flags are cleared first because some tests call this repeatedly. A flag left over
        // from the previous request would end the wait below at once.
        succeeded = failed = false;
        ((*place).*operation)([this] { succeeded = true; }, [this] { failed = true; });
        // ASSERT_TRUE leaves only this helper on a timeout, not the calling test, so callers still
        // have to check the flags themselves.
        ASSERT_TRUE(rltest::runUntil([this] { return succeeded || failed; }));
    }

    rltest::TempHome home;
    rltest::ApiFixture server;
    bool succeeded = false;
    bool failed = false;
};

// Gathers the four fields that the wish and been-here requests can change, so one comparison also
// catches a change in the pair a request should leave alone. The tables fill it by position, so
// the order of the fields matters.
struct Counts {
    bool inMyWishList;
    int wishCount;
    bool beenHere;
    int visitedCount;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(const OstraPlace& place) {
    return {place.inMyWishList, place.wishCount, place.beenHere, place.visitedCount};
}

// Writes the fields directly, so a test can start from any state without a request.
void setCounts(OstraPlace& place, const Counts& counts) {
    place.inMyWishList = counts.inMyWishList;
    place.wishCount = counts.wishCount;
    place.beenHere = counts.beenHere;
    place.visitedCount = counts.visitedCount;
}

// gtest finds this operator through the namespace of Counts and uses it in failure messages.
// {true, 5, false, 9} prints as "{wish 1/5, been 0/9}".
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "{wish " << c.inMyWishList << "/" << c.wishCount << ", been " << c.beenHere << "/"
               << c.visitedCount << "}";
}

TEST_F(OstraPlaceRequestsTest, WishAndBeenHereSendTheirRequestAndChangeTheCountsOnSuccess) {
    struct Case {
        const char* what;
        Operation operation;
        const char* method;
        const char* path;
        Counts before, after;
    };
    // Marking sets its flag and adds one to its count; cancelling clears the flag and takes one
    // away, but not below zero. So "cancel wish" goes from 5 to 4, while "cancel wish at 0" clears
    // the flag and stays at 0. The other pair is the same before and after in each row.
    const Case cases[] = {
        {"mark wish", &OstraPlace::markWishToGoSucceedBlock, "POST", "/tinysites/v2/sites/3/12/wish_to_go/add/",
         {false, 4, false, 9}, {true, 5, false, 9}},
        {"cancel wish", &OstraPlace::cancelWishToGoSucceedBlock, "POST",
         "/tinysites/v2/sites/3/12/wish_to_go/remove/", {true, 5, true, 9}, {false, 4, true, 9}},
        {"cancel wish at 0", &OstraPlace::cancelWishToGoSucceedBlock, "POST",
         "/tinysites/v2/sites/3/12/wish_to_go/remove/", {true, 0, false, 0}, {false, 0, false, 0}},
        {"mark been here", &OstraPlace::markBeenHereSucceedBlock, "POST", "/tinysites/v2/sites/3/12/have_been_to/",
         {true, 2, false, 0}, {true, 2, true, 1}},
        {"cancel been here", &OstraPlace::cancelkBeenHereSucceedBlock, "DELETE",
         "/tinysites/v2/sites/3/12/have_been_to/", {false, 0, true, 3}, {false, 0, false, 2}},
        {"cancel been here at 0", &OstraPlace::cancelkBeenHereSucceedBlock, "DELETE",
         "/tinysites/v2/sites/3/12/have_been_to/", {false, 0, true, 0}, {false, 0, false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the requests of earlier rows, so that the count of exactly one below belongs to
        // this row.
        server.clearRequests();
        server.on(c.method, c.path, Reply::json({{"result", "ok"}}));
        auto place = city();
        setCounts(*place, c.before);
        run(place, c.operation);
        EXPECT_TRUE(succeeded);
        EXPECT_EQ(countsOf(*place), c.after);
        ASSERT_EQ(server.requestCount(), 1u);
        EXPECT_EQ(server.lastRequest().method, c.method);
        EXPECT_EQ(server.lastRequest().path, c.path);
        EXPECT_TRUE(server.lastRequest().formFields.empty()) << "these requests have no body";
    }
}

TEST_F(OstraPlaceRequestsTest, AFailedRequestRunsOnlyTheFailureBlockAndChangesNothing) {
    // Each operation meets a different failure from the replies registered below, in the same
    // order: status 500, status 403, a dropped connection, a body that is not JSON, and status
    // 502.
    const std::pair<Operation, const char*> operations[] = {
        {&OstraPlace::markWishToGoSucceedBlock, "POST"},
        {&OstraPlace::cancelWishToGoSucceedBlock, "POST"},
        {&OstraPlace::markBeenHereSucceedBlock, "POST"},
        {&OstraPlace::cancelkBeenHereSucceedBlock, "DELETE"},
        {&OstraPlace::loadDetailsSucceedBlock, "GET"},
    };
    server.on("POST", "/tinysites/v2/sites/3/12/wish_to_go/add/", Reply::json({{"prompt", "no"}}, 500));
    // The body is valid JSON here, so the status alone has to make the request fail.
    server.on("POST", "/tinysites/v2/sites/3/12/wish_to_go/remove/", Reply::withStatus(403, "{}"));
    server.on("POST", "/tinysites/v2/sites/3/12/have_been_to/", Reply::dropped());
    server.on("DELETE", "/tinysites/v2/sites/3/12/have_been_to/", Reply::text("not json", "text/html"));
    server.on("GET", "/destination/place/3/12/", Reply::withStatus(502));
    for (const auto& [operation, method] : operations) {
        SCOPED_TRACE(method);
        auto place = city();
        // With both flags set and both counts at 3, a wrongly applied mark would show as 4 and a
        // wrongly applied cancel as 2 with a cleared flag.
        setCounts(*place, {true, 3, true, 3});
        run(place, operation);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(countsOf(*place), (Counts{true, 3, true, 3}));
        EXPECT_EQ(place->name, "Suzhou");
        // Matters for the detail load, the last operation: a failed load must not leave the place
        // looking loaded.
        EXPECT_FALSE(place->detailsLoaded());
    }
}

TEST_F(OstraPlaceRequestsTest, BeenHereHandsANewPassportToTheHub) {
    std::vector<std::string> received;
    // A null passport would be recorded as "?", so handing one on would break the comparison at
    // the end instead of crashing in the lambda.
    OstraPlace::setNewPassportHandler(
        [&](std::shared_ptr<OstraPassportInfo> passport) { received.push_back(passport ? passport->name : "?"); });

    // One answer for each pass of the loop: a passport, an explicit null, and no key at all.
    server.onSequence("POST", "/tinysites/v2/sites/1/JP/have_been_to/",
                      {Reply::json({{"new_passport", {{"name", "Japan"}, {"code", "JP"}}}}),
                       Reply::json({{"new_passport", nullptr}}), Reply::json(Json::object())});
    auto country = OstraPlace::placeFromDict(Json::parse(R"({"type": 1, "id": "JP"})"));
    // The same place is marked three times. The count rises with each success, even though
    // beenHere is already true after the first, and so ends at 3.
    for (int i = 0; i < 3; ++i) {
        run(country, &OstraPlace::markBeenHereSucceedBlock);
        EXPECT_TRUE(succeeded);
    }
    EXPECT_EQ(received, std::vector<std::string>{"Japan"}) << "only a non-null passport is handed on";
    EXPECT_EQ(country->visitedCount, 3);
}

TEST_F(OstraPlaceRequestsTest, DetailLoadReadsThePageWithCitiesAndWithoutAnAllList) {
    server.on("GET", "/destination/place/3/12/", Reply::json(Json::parse(R"({
        "type": 3, "id": 12, "name": "Suzhou City", "visited_count": 8, "wish_to_go_count": 2,
        "has_introduction": false,
        "hottest_places": [{"content_type": "place", "type": 4, "id": 3, "name": "Garden"}],
        "abstract": [{"type": "city", "text": "Districts", "count": 5},
                     {"type": "sights", "text": "Gardens", "count": 31}]
    })")));
    // Starts as "Suzhou" with no lists, so what is checked below comes from the loaded answer.
    auto place = city();
    run(place, &OstraPlace::loadDetailsSucceedBlock);
    ASSERT_TRUE(succeeded);
    EXPECT_EQ(server.lastRequest().method, "GET");
    EXPECT_TRUE(place->detailsLoaded());
    // Two entries for the two "abstract" elements. placeDetailFromDict treats the same kind of
    // page differently: it drops the city list and puts an "all" list first.
    ASSERT_EQ(place->subItemList->size(), 2u);
    EXPECT_EQ((*place->subItemList)[0]->name, core::localized("DEST_CITY"));
    EXPECT_EQ((*place->subItemList)[0]->count, 5);
    EXPECT_EQ((*place->subItemList)[1]->name, core::localized("DEST_ATTRACTION"));
    // Comparing with the very same object shows that the answer was read into the existing place,
    // not into a new one.
    EXPECT_EQ((*place->subItemList)[1]->place(), place);
    EXPECT_EQ(place->hotPlaceList->size(), 1u);
    EXPECT_EQ(place->visitedCount, 8);
    EXPECT_EQ(place->wishCount, 2);
    EXPECT_FALSE(place->hasDescription);
    EXPECT_EQ(place->name, "Suzhou City") << "the whole answer is read as the place";
}

TEST_F(OstraPlaceRequestsTest, RestoredAndCopiedPlacesBuildTheirOwnTypeIntoPaths) {
    // Provinces and cities share one class, so the class cannot supply the type. If the archive
    // lost it, the restored place could not build the "2/5" path.
    auto province = OstraPlace::placeFromDict(Json::parse(R"({"type": 2, "id": 5, "name": "Gansu"})"));
    auto data = core::KeyedArchiver::archivedDataWithRootObject(province);
    ASSERT_TRUE(data.ok());
    auto restored = core::KeyedUnarchiver::unarchiveObjectOfClassWithData<OstraPlace>(*data);
    ASSERT_TRUE(restored.ok());
    server.on("GET", "/destination/place/2/5/", Reply::json({{"type", 2}}));
    run(*restored, &OstraPlace::loadDetailsSucceedBlock);
    EXPECT_TRUE(succeeded) << server.lastRequest().path;

    // A default OstraPOI has type 3, so a copy that did not carry the type over would ask for
    // "3/31" instead of "5/31".
    auto poi = OstraPOI::poiFromDict(Json::parse(R"({"id": 31, "category": 5})"));
    server.on("POST", "/tinysites/v2/sites/5/31/wish_to_go/add/", Reply::json(Json::object()));
    run(poi->copy(), &OstraPlace::markWishToGoSucceedBlock);
    EXPECT_TRUE(succeeded) << server.lastRequest().path;
}

TEST_F(OstraPlaceRequestsTest, APlaceWithoutAnIdentifierSendsNothing) {
    // A default place has no identifier to put into a path. The failure block still has to run, or
    // a caller would wait forever.
    auto place = std::make_shared<OstraPlace>();
    place->wishCount = 1;
    run(place, &OstraPlace::markWishToGoSucceedBlock);
    EXPECT_TRUE(failed);
    EXPECT_EQ(place->wishCount, 1);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(OstraPlaceRequestsTest, AnIdentifierFromAnAnswerStaysOnePathSegment) {
    // A country's key is the answer's "id" text: it must never steer the
    // request to another path of the API.
    struct Case {
        // Reserved characters are percent-encoded inside the segment, so "a/b#c" is sent as
        // "a%2Fb%23c" and "50%" as "50%25". The names "." and ".." contain nothing to encode and
        // would still act as path steps, so they are refused, as is an empty id.
        const char* id;
        std::optional<std::string> sentTarget;  // nullopt: refused, nothing sent
    } cases[] = {
        {"JP", "/tinysites/v2/sites/1/JP/have_been_to/"},
        {"../../accounts/x?y=", "/tinysites/v2/sites/1/..%2F..%2Faccounts%2Fx%3Fy%3D/have_been_to/"},
        {"a/b#c", "/tinysites/v2/sites/1/a%2Fb%23c/have_been_to/"},
        {"50%", "/tinysites/v2/sites/1/50%25/have_been_to/"},
        {"..", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
    };
    // Gives a request that did stray to this path an answer, so it is the request counts below
    // that show it.
    server.on("POST", "/accounts/x", Reply::json(Json::object()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        server.clearRequests();
        auto country = OstraPlace::placeFromDict(Json{{"type", 1}, {"id", c.id}});
        // Even an unusable id gives a place; the refusal comes later, when a request is built.
        ASSERT_NE(country, nullptr);
        run(country, &OstraPlace::markBeenHereSucceedBlock);
        if (!c.sentTarget) {
            EXPECT_TRUE(failed);
            EXPECT_EQ(server.requestCount(), 0u);
            continue;
        }
        ASSERT_EQ(server.requestCount(), 1u);
        // The target is the encoded form as sent, while the path compared below is the decoded
        // form and so contains the raw id.
        EXPECT_EQ(server.lastRequest().target, *c.sentTarget);
        run(country, &OstraPlace::loadDetailsSucceedBlock);
        EXPECT_EQ(server.lastRequest().path, "/destination/place/1/" + std::string(c.id) + "/");
        EXPECT_EQ(server.requestCount("/accounts/x"), 0u);
        // This is where an unencoded "../../accounts/x" would lead from "/destination/place/1/":
        // the two steps up remove "1" and "place".
        EXPECT_EQ(server.requestCount("/destination/accounts/x"), 0u);
    }
}

TEST_F(OstraPlaceRequestsTest, ARunningRequestKeepsItsPlaceAndEmptyBlocksAreAllowed) {
    server.on("POST", "/tinysites/v2/sites/3/12/wish_to_go/add/", Reply::json(Json::object()));
    std::weak_ptr<OstraPlace> weak;
    {
        // The only strong reference of the test ends with this scope, so afterwards nothing but
        // the request can keep the place alive.
        auto place = city();
        weak = place;
        place->markWishToGoSucceedBlock(nullptr, nullptr);
    }
    ASSERT_FALSE(weak.expired()) << "the request holds the place";
    // Waits for the release as well as the arrival: a request that held its place after finishing
    // would leak it.
    ASSERT_TRUE(rltest::runUntil([&] { return server.requestCount() == 1 && weak.expired(); }));
}

}  // namespace
