// The stand-in's settings and payment routes refuse what the service
// refuses, with a prompt, and keep the account as it was.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

// One signed-in client sends every row of a table of refused requests, and each answer is checked
// for its status, its error code and a prompt. The rows share one server and one session, so what
// they leave behind adds up. The sign-in and link checks after the loop then cover all of them at
// once.
TEST(StandInSettings, RefusalsCarryAPromptAndChangeNothing) {
    // Declared before the StandIn, so it is set up first and destroyed last. Other tests here
    // change the demo password and still begin by signing in with the seeded one, so each test
    // needs a state of its own.
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    // The error code tells apart refusals that share status 400: 40000 for the password and
    // network rows, 40022 for a taken name, 40023 for a name that is not valid. The password rows
    // fail for different reasons. "lakes" has 5 characters, while the blanks are 7, as many as the
    // "secret1" a sign-up below is accepted with, so length alone does not explain that refusal.
    const struct {
        const char* what;
        const char* method;
        const char* path;
        Pairs form;
        int status;
        int errorCode;
    } cases[] = {
        {"wrong old password", "POST", "accounts/change_password/",
         {{"old_password", "nope"}, {"new_password", "a"}, {"new_password_confirm", "a"}}, 400, 40000},
        {"unequal new passwords", "POST", "accounts/change_password/",
         {{"old_password", demoUser().password}, {"new_password", "a"}, {"new_password_confirm", "b"}}, 400, 40000},
        {"a new password shorter than a first one may be", "POST", "accounts/change_password/",
         {{"old_password", demoUser().password}, {"new_password", "lakes"}, {"new_password_confirm", "lakes"}}, 400,
         40000},
        {"a new password with a line break", "POST", "accounts/change_password/",
         {{"old_password", demoUser().password}, {"new_password", "lakes\r\n"}, {"new_password_confirm", "lakes\r\n"}},
         400, 40000},
        {"a new password of blanks", "POST", "accounts/change_password/",
         {{"old_password", demoUser().password}, {"new_password", "       "}, {"new_password_confirm", "       "}}, 400,
         40000},
        {"a new password of zero-width spaces", "POST", "accounts/change_password/",
         {{"old_password", demoUser().password},
          {"new_password", "\u200b\u200b\u200b\u200b\u200b\u200b"},
          {"new_password_confirm", "\u200b\u200b\u200b\u200b\u200b\u200b"}},
         400, 40000},
        {"taken name", "PUT", "accounts/username/", {{"username", "MIKA"}}, 400, 40022},
        {"name not valid", "PUT", "accounts/username/", {{"username", "a b"}}, 400, 40023},
        {"unknown network", "POST", "accounts/remove_sync/", {{"type", "1"}}, 400, 40000},
        {"another user's order", "GET", "payment/wxpay/params/?oid=RL0", {}, 404, 40400},
        {"a method without parameters", "GET", "payment/alipay/params/?oid=RL201412050001", {}, 404, 40400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = demo.send(c.method, c.path, c.form);
        // EXPECT rather than ASSERT, so one wrong answer does not keep the remaining rows from
        // running. The body is printed because the status alone seldom says which rule answered.
        EXPECT_EQ(answer.statusCode, c.status) << answer.bodyText();
        EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), c.errorCode);
        // Only the presence of a prompt is required here, so its wording can change without
        // touching the table.
        EXPECT_FALSE(core::stringValue(jsonOf(answer), "prompt").empty());
    }
    // Still demo, still the same password, still linked.
    Client again(api.baseUrl());
    // A separate client has to sign in afresh, which proves both the name and the password. The
    // session of the first client would not show a changed password, since the device that changes
    // it stays signed in.
    EXPECT_EQ(again.signIn("demo", demoUser().password).statusCode, 200);
    // The same route with type 0 does unlink "sina" in the next test, so this shows that the
    // unknown type 1 was not taken for it.
    EXPECT_TRUE(core::boolValue(jsonOf(again.get("accounts/check_sync/")), "sina"));
    // Signed out, nothing of it answers.
    Client anonymous(api.baseUrl());
    EXPECT_EQ(anonymous.get("accounts/push_notifications/").statusCode, 401);
    // The answer is 401 here, not the 404 a signed-in user gets for an order or method it cannot
    // have.
    EXPECT_EQ(anonymous.get("payment/wxpay/params/?oid=RL201412050001").statusCode, 401);
}

// The password, the switches and the links are each written through one session and then read
// back. The password is checked from outside that session, by new clients.
TEST(StandInSettings, APasswordChangeTakesEffectAndSwitchesReadAsStored) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    ASSERT_EQ(demo.post("accounts/change_password/",
                        {{"old_password", demoUser().password}, {"new_password", "new-lakes"}, {"new_password_confirm", "new-lakes"}})
                  .statusCode,
              200);
    // Each temporary client carries its own sign-in, so these two attempts leave the session of
    // demo alone. A wrong password at sign-in answers 400, whereas 401 is for requests that need a
    // session.
    EXPECT_EQ(Client(api.baseUrl()).signIn("demo", demoUser().password).statusCode, 400);
    EXPECT_EQ(Client(api.baseUrl()).signIn("demo", "new-lakes").statusCode, 200);
    ASSERT_EQ(demo.post("accounts/update_push_notifications/", {{"end_trip", "1"}}).statusCode, 200);
    EXPECT_TRUE(core::boolValue(jsonOf(demo.get("accounts/push_notifications/")), "end_trip"));
    // Unlinking answers the new state.
    Json state = jsonOf(demo.post("accounts/remove_sync/", {{"type", "0"}}));
    // The fallback is true, so an answer without "sina" fails instead of passing for unlinked.
    EXPECT_FALSE(core::boolValue(state, "sina", true));
    // Type 0 takes away one link only; the other must survive it.
    EXPECT_TRUE(core::boolValue(state, "qq"));
}

// One account on a phone and a tablet: the phone changes the password, its
// own session goes on, and the tablet hears why its session ended on every
// read and every signed-in write, in its language, until it signs in again.
TEST(StandInSettings, APasswordChangeEndsTheOtherSessionsAndTheyHearWhy) {
    rltest::TempHome home;
    StandIn api;
    Client phone(api.baseUrl()), tablet(api.baseUrl()), chineseTablet(api.baseUrl());
    chineseTablet.headers = {{"Accept-Language", "zh-Hans;q=1, en;q=0.9"}};
    for (Client* c : {&phone, &tablet, &chineseTablet})
        ASSERT_EQ(c->signIn(demoUser().name, demoUser().password).statusCode, 200);
    // A session ended by signing out says nothing of another device.
    Client left(api.baseUrl());
    // This session has to end before the password change below. It then has only its own sign-out
    // as a reason, which is what the 40100 check at the end relies on.
    ASSERT_EQ(left.signIn(demoUser().name, demoUser().password).statusCode, 200);
    ASSERT_EQ(left.post("accounts/logout/").statusCode, 200);
    // The three other clients have signed in by now. A session opened after this point would not
    // be ended by the change.
    ASSERT_EQ(phone.post("accounts/change_password/", {{"old_password", demoUser().password},
                                                        {"new_password", "lakes-2026"},
                                                        {"new_password_confirm", "lakes-2026"}})
                  .statusCode,
              200);
    const std::string profile = "users/" + std::to_string(demoUser().id) + "/";
    EXPECT_EQ(phone.get(profile).statusCode, 200);
    EXPECT_EQ(phone.get("accounts/push_notifications/").statusCode, 200);
    // The tablet appears in three rows, so the reason must be given on each request, not just the
    // first. The profile row matters because that path answers 200 to a client that signed out, so
    // its 401 can come only from the ended session.
    const struct {
        const char* what;
        Client* client;
        const char* method;
        std::string path;
        const char* prompt;
    } cases[] = {
        {"the profile (anyone may read it)", &tablet, "GET", profile,
         "Signed out: the password was changed on another device."},
        {"the user's own switches", &tablet, "GET", "accounts/push_notifications/",
         "Signed out: the password was changed on another device."},
        {"a signed-in write", &tablet, "POST", "accounts/update_push_notifications/",
         "Signed out: the password was changed on another device."},
        {"in Chinese", &chineseTablet, "GET", profile, "已退出登录：密码已在另一台设备上更改。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = c.client->send(c.method, c.path, {{"like", "0"}});
        EXPECT_EQ(answer.statusCode, 401);
        // 40101 means the session was ended by the password change; 40100 is the plain request to
        // sign in.
        EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 40101);
        EXPECT_EQ(core::stringValue(jsonOf(answer), "prompt"), c.prompt);
    }
    // Signed out by the device itself: read as anyone, or asked to sign in.
    EXPECT_EQ(left.get(profile).statusCode, 200);
    EXPECT_EQ(core::intValue(jsonOf(left.get("accounts/push_notifications/")), "error_code"), 40100);
    // The tablet signs in again with the new password, its old cookie still sent.
    ASSERT_EQ(tablet.signIn(demoUser().name, "lakes-2026").statusCode, 200);
    EXPECT_EQ(tablet.get(profile).statusCode, 200);
    EXPECT_EQ(tablet.get("accounts/push_notifications/").statusCode, 200);
}

// A new name and a new password: signing in with them gives the same
// account, with its trips, switches and links; the old ones sign in no more.
TEST(StandInSettings, ANewNameAndPasswordSignInToTheSameAccountWithAllOfIt) {
    rltest::TempHome home;
    StandIn api;
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    const std::string profile = "users/" + std::to_string(demoUser().id) + "/v2/";
    const size_t trips = core::arrayValue(jsonOf(demo.get(profile)), "trips").size();
    // With no trips at the start, the later comparison of counts would hold for an empty account
    // too.
    ASSERT_GT(trips, 0u);
    // A switch turned off is a mark on the account: a new account reads every switch as on, so
    // finding this one off later shows the settings came along.
    ASSERT_EQ(demo.post("accounts/update_push_notifications/", {{"like", "0"}}).statusCode, 200);
    ASSERT_EQ(demo.send("PUT", "accounts/username/", {{"username", "demo_walker"}}).statusCode, 200);
    ASSERT_EQ(demo.post("accounts/change_password/", {{"old_password", demoUser().password},
                                                       {"new_password", "lakes-2014"},
                                                       {"new_password_confirm", "lakes-2014"}})
                  .statusCode,
              200);
    EXPECT_EQ(Client(api.baseUrl()).signIn(demoUser().name, demoUser().password).statusCode, 400);
    // The password is right this time, so the refusal can only be due to the name.
    EXPECT_EQ(Client(api.baseUrl()).signIn(demoUser().name, "lakes-2014").statusCode, 400) << "the old name";
    Client again(api.baseUrl());
    auto signedIn = again.signIn("demo_walker", "lakes-2014");
    ASSERT_EQ(signedIn.statusCode, 200);
    EXPECT_EQ(core::idValue(jsonOf(signedIn), "id"), demoUser().id);
    EXPECT_EQ(core::stringValue(jsonOf(signedIn), "name"), "demo_walker");
    EXPECT_EQ(core::arrayValue(jsonOf(again.get(profile)), "trips").size(), trips);
    const Json push = jsonOf(again.get("accounts/push_notifications/"));
    // The fallback of true makes a missing "like" fail, just as a switch that went back to on
    // would.
    EXPECT_FALSE(core::boolValue(push, "like", true));
    EXPECT_TRUE(core::boolValue(push, "comment"));
    EXPECT_TRUE(core::boolValue(jsonOf(again.get("accounts/check_sync/")), "sina"));
}

// A new account never set a switch: all nine read on, and each write
// changes the switches it sends and no other.
TEST(StandInSettings, ASwitchNeverSetIsOnAndAWriteChangesOnlyWhatItSends) {
    rltest::TempHome home;
    StandIn api;
    Client fresh(api.baseUrl());
    // No sign-in follows, so the sign-up itself must leave the client with a session for the
    // requests below.
    ASSERT_EQ(fresh.post("accounts/signup/",
                         {{"email", "fresh@roamlight.test"}, {"username", "fresh"}, {"password", "secret1"}})
                  .statusCode,
              200);
    const char* keys[] = {"system_ad", "message",     "comment", "like",    "bookmark",
                          "start_trip", "update_trip", "friend",  "end_trip"};
    // Takes the complete set of switches that should be off; every other key must read true, so a
    // write that touches too much is caught as well. A failing ASSERT in here leaves only the
    // lambda, and the steps after it still run.
    auto expectOff = [&](const std::set<std::string>& off) {
        const Json answer = jsonOf(fresh.get("accounts/push_notifications/"));
        for (const char* key : keys) {
            const Json* value = core::field(answer, key);
            // The value must be a JSON boolean: a missing key, or a 0 or 1 sent as a number, fails
            // here.
            ASSERT_TRUE(value && value->is_boolean()) << key;
            EXPECT_EQ(value->get<bool>(), !off.contains(key)) << key;
        }
    };
    expectOff({});
    // The steps build on each other, and each set is the whole state after its write. Off goes
    // from {like} to {like, end_trip}, then to {end_trip} once like is back on, and ends empty.
    // The unknown key in the third step must be ignored without failing the request.
    const struct {
        Pairs form;
        std::set<std::string> off;
    } steps[] = {
        {{{"like", "0"}}, {"like"}},
        {{{"end_trip", "0"}}, {"like", "end_trip"}},
        {{{"like", "1"}, {"not_a_switch", "0"}}, {"end_trip"}},
        {{{"end_trip", "1"}}, {}},
    };
    for (const auto& step : steps) {
        // The label uses only the first pair, so a form needs at least one.
        SCOPED_TRACE(step.form.front().first + "=" + step.form.front().second);
        ASSERT_EQ(fresh.post("accounts/update_push_notifications/", step.form).statusCode, 200);
        expectOff(step.off);
    }
}

// Two sessions of one account and one of another are open when the password changes, so the test
// shows both who is signed out and who is not.
TEST(StandInSettings, APasswordChangeEndsEveryOtherSessionOfTheAccount) {
    rltest::TempHome home;
    StandIn api;
    Client phone(api.baseUrl()), tablet(api.baseUrl()), mika(api.baseUrl());
    ASSERT_EQ(phone.signIn(demoUser().name, demoUser().password).statusCode, 200);
    ASSERT_EQ(tablet.signIn(demoUser().name, demoUser().password).statusCode, 200);
    ASSERT_EQ(mika.signIn(seedUsers().at(1).name, seedUsers().at(1).password).statusCode, 200);
    // Shows the session working before the change, so the 401 below can be put down to the change.
    ASSERT_EQ(tablet.get("accounts/check_sync/").statusCode, 200);
    ASSERT_EQ(phone
                  .post("accounts/change_password/", {{"old_password", demoUser().password},
                                                      {"new_password", "new-lakes"},
                                                      {"new_password_confirm", "new-lakes"}})
                  .statusCode,
              200);
    // The app that changed it stays signed in (it goes on with its session); the others are out.
    EXPECT_EQ(phone.get("accounts/check_sync/").statusCode, 200);
    EXPECT_EQ(tablet.get("accounts/check_sync/").statusCode, 401);
    EXPECT_EQ(mika.get("accounts/check_sync/").statusCode, 200) << "another account keeps its session";
    EXPECT_EQ(tablet.signIn(demoUser().name, "new-lakes").statusCode, 200);
    // The same client recovers by signing in again; the ended session does not stand in its way.
    EXPECT_EQ(tablet.get("accounts/check_sync/").statusCode, 200);
}

}  // namespace
}  // namespace standintest
