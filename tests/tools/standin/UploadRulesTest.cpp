// The photo upload service keeps every user's photos theirs: a token is a
// signed-in user's, good for one upload until it expires; an upload never
// replaces a key that is there; a waypoint names only its own user's keys.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Service.h"
#include "tools/roamlight-api/Store.h"

namespace standintest {
namespace {

class StandInUploadRules : public ::testing::Test {
protected:
    void SetUp() override {
        const auto users = seedUsers();
        ASSERT_EQ(demo.signIn(users.at(0).name, users.at(0).password).statusCode, 200);
        ASSERT_EQ(other.signIn(users.at(1).name, users.at(1).password).statusCode, 200);
    }

    // Asks for a new token at each call, under the client's own session. Tests that need several
    // uploads call it once for each, since a token is spent by a successful one.
    static std::string tokenOf(Client& client) {
        return core::stringValue(jsonOf(client.get("misc/qiniu_upload_token/")), "token");
    }
    static http::FilePart photo(const std::string& jpeg) {
        return {"file", "photo.jpg", "image/jpeg", core::Data(jpeg.begin(), jpeg.end())};
    }
    // The key travels as a form field of its own, while the file part is named photo.jpg
    // throughout, so the key alone tells the uploads apart.
    http::Response upload(Client& client, const std::string& token, const std::string& key, const std::string& jpeg) {
        return client.send("POST", "upload/", {{"token", token}, {"key", key}}, {photo(jpeg)});
    }
    // Read by the signed-out client, so the comparison of bytes doesn't depend on who uploaded the
    // photo.
    std::string served(const std::string& key) { return anonymous.get("media/" + key).bodyText(); }

    rltest::TempHome home;
    StandIn api;
    // The initialisers call api.baseUrl(), so the clients have to stay declared after api.
    Client demo{api.baseUrl()}, other{api.baseUrl()}, anonymous{api.baseUrl()};
    // The two pictures have the same size but different content, so a replaced photo shows as a
    // change in the served bytes.
    const std::string mine = jpegBytes(64, 48, 10), theirs = jpegBytes(64, 48, 200);
};

TEST_F(StandInUploadRules, ATokenIsASignedInUsersForOneUploadUntilItExpires) {
    auto refused = anonymous.get("misc/qiniu_upload_token/");
    EXPECT_EQ(refused.statusCode, 401);
    EXPECT_EQ(core::intValue(jsonOf(refused), "error_code"), 40100);

    const std::string token = tokenOf(demo);
    ASSERT_FALSE(token.empty());
    ASSERT_EQ(upload(demo, token, "photo_d_first.jpg", mine).statusCode, 200);
    EXPECT_EQ(api.server().store().upload("photo_d_first.jpg")->owner, demoUser().id);
    // The key is a new one, so the refusal can only come from the used token and not from a key
    // that is taken.
    auto again = upload(demo, token, "photo_d_second.jpg", mine);
    EXPECT_EQ(again.statusCode, 401) << "a token is used up by its upload";
    EXPECT_FALSE(api.server().store().upload("photo_d_second.jpg"));

    // An expired token is refused.
    auto& store = api.server().store();
    // Put straight into the store with an expiry one second in the past, which spares the test a
    // wait.
    store.putUploadToken("expired-token", demoUser().id, standin::nowSeconds() - 1);
    EXPECT_EQ(upload(demo, "expired-token", "photo_d_late.jpg", mine).statusCode, 401);
    EXPECT_FALSE(store.upload("photo_d_late.jpg"));

    // Two uploads racing with one token: one is stored.
    const std::string shared = tokenOf(demo);
    // The answers arrive while the run loop runs, so each slot is shared with its request and
    // stays empty until that request ends.
    auto first = std::make_shared<std::optional<http::Response>>();
    auto second = std::make_shared<std::optional<http::Response>>();
    demo.start("POST", "upload/", {{"token", shared}, {"key", "photo_d_race_1.jpg"}}, {photo(mine)}, first);
    demo.start("POST", "upload/", {{"token", shared}, {"key", "photo_d_race_2.jpg"}}, {photo(mine)}, second);
    ASSERT_TRUE(rltest::runUntil([&] { return first->has_value() && second->has_value(); }));
    // Adds two truth values: 1 means one upload was accepted, whichever it was. 0 or 2 fails.
    EXPECT_EQ(((*first)->statusCode == 200) + ((*second)->statusCode == 200), 1)
        << (*first)->statusCode << " " << (*second)->statusCode;
    // The store is counted as well as the answers, since a refused upload that was stored all the
    // same would give 2 here.
    EXPECT_EQ(!!store.upload("photo_d_race_1.jpg") + !!store.upload("photo_d_race_2.jpg"), 1);
}

TEST_F(StandInUploadRules, AnUploadNeverReplacesAKeyThatIsThere) {
    ASSERT_EQ(upload(demo, tokenOf(demo), "photo_d_demo.jpg", mine).statusCode, 200);
    std::string seeded;
    for (const auto& entry : std::filesystem::directory_iterator(api.dataDir() / "media"))
        if (entry.path().extension() == ".jpg") seeded = entry.path().filename();
    ASSERT_FALSE(seeded.empty());
    const std::string seededBytes = served(seeded);

    struct Case {
        const char* what;
        Client* client;
        std::string key;
        std::string before;
    };
    const std::vector<Case> cases = {
        {"another user's photo", &other, "photo_d_demo.jpg", mine},
        {"a seeded photo", &other, seeded, seededBytes},
        {"one's own photo, by a second upload", &demo, "photo_d_demo.jpg", mine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh token of the same client leaves the taken key as the one reason to refuse, hence
        // 409 and not 401.
        const std::string token = tokenOf(*c.client);
        auto answer = upload(*c.client, token, c.key, theirs);
        EXPECT_EQ(answer.statusCode, 409) << answer.bodyText();
        EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 40900);
        EXPECT_EQ(served(c.key), c.before) << "the photo is unchanged";
        // The refused upload did not use the token up.
        EXPECT_EQ(upload(*c.client, token, "photo_d_fresh_" + std::to_string(&c - cases.data()) + ".jpg", theirs).statusCode,
                  200);
    }
}

TEST_F(StandInUploadRules, AWaypointNamesOnlyAPhotoOfItsOwnUser) {
    ASSERT_EQ(upload(demo, tokenOf(demo), "photo_d_demo_only.jpg", mine).statusCode, 200);
    ASSERT_EQ(upload(other, tokenOf(other), "photo_d_other_own.jpg", theirs).statusCode, 200);
    const uint64_t trip =
        core::idValue(jsonOf(other.post("trips/create/", {{"name", "Borrowed"}, {"time", "1500000000"}})), "id");
    ASSERT_NE(trip, 0u);
    const std::string path = "trips/" + std::to_string(trip) + "/add_waypoint/";
    auto borrowed = other.post(path, {{"time", "1500000100"}, {"photo_qn_key", "photo_d_demo_only.jpg"}});
    EXPECT_EQ(borrowed.statusCode, 400) << borrowed.bodyText();
    EXPECT_EQ(api.server().store().countChildren("waypoint", trip), 0);
    // Same trip, path and time as the refused post; just the key differs, so its owner is what
    // decided.
    auto own = other.post(path, {{"time", "1500000100"}, {"photo_qn_key", "photo_d_other_own.jpg"}});
    EXPECT_EQ(own.statusCode, 200) << own.bodyText();

    // A photo sent inside the post is its sender's own, even when another user sent the same picture.
    const uint64_t demoTrip = core::idValue(jsonOf(demo.get("accounts/trips/resumable/")), "trip_id");
    // Demo posts first. If pictures were shared by their content alone, the second post would lead
    // to demo's record and the owner check would fail for other.
    for (auto* client : {&demo, &other}) {
        const uint64_t into = client == &demo ? demoTrip : trip;
        auto answer = client->send("POST", "trips/" + std::to_string(into) + "/add_waypoint/", {{"time", "1500000200"}},
                                   {{"photo", "photo.jpg", "image/jpeg", core::Data(mine.begin(), mine.end())}});
        ASSERT_EQ(answer.statusCode, 200) << answer.bodyText();
        // Follows the answer's id to the stored waypoint, and its photo_key to the upload record
        // that names the owner.
        auto wp = api.server().store().item("waypoint", core::idValue(jsonOf(answer), "id"));
        ASSERT_TRUE(wp);
        auto stored = api.server().store().upload(core::stringValue(wp->doc, "photo_key"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->owner, client == &demo ? demoUser().id : seedUsers().at(1).id);
    }
}

}  // namespace
}  // namespace standintest
