// Sign-in against the stand-in: passwords are checked, the session cookie
// is what the app keeps, a signed-in path without it signs the app out, and
// repeated failures must wait before the next try.
#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Date.h"
#include "platform/core/NotificationCenter.h"
#include "platform/http/CookieStorage.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"
#include "tools/roamlight-api/Auth.h"

namespace standintest {
namespace {

struct SignInCase {
    const char* what;
    std::string name, password;
    int status;
    int errorCode;  // 0: a user answer
};

TEST(StandInSignIn, PasswordsAreCheckedAndOnlyASuccessGivesASession) {
    rltest::TempHome home;
    StandIn api;
    const SeedUser demo = demoUser(), other = seedUsers().at(2);
    const std::vector<SignInCase> cases = {
        {"right password", demo.name, demo.password, 200, 0},
        {"name in other case", "DEMO", demo.password, 200, 0},
        {"e-mail instead of name", "demo@roamlight.test", demo.password, 200, 0},
        {"another user's password", demo.name, other.password, 400, 40011},
        {"password in other case", demo.name, "ROAMLIGHT", 400, 40011},
        {"unknown user", "nobody", "whatever", 400, 40011},
        {"empty password", demo.name, "", 400, 40000},
        {"empty name", "", demo.password, 400, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Client client(api.baseUrl());
        auto answer = client.signIn(c.name, c.password);
        Json body = jsonOf(answer);
        ASSERT_EQ(answer.statusCode, c.status) << answer.bodyText();
        const http::Cookie* session = nullptr;
        for (const auto& cookie : answer.cookies)
            if (cookie.name == "sessionid") session = &cookie;
        if (c.errorCode == 0) {
            EXPECT_EQ(core::idValue(body, "id"), demo.id);
            ASSERT_NE(session, nullptr);
            EXPECT_TRUE(session->httpOnly);
            ASSERT_TRUE(session->expiresDate.has_value());
            EXPECT_GT(*session->expiresDate - core::Date::now().timeIntervalSince1970(), 24 * 3600.0);
            EXPECT_EQ(client.get("accounts/notifications/v2/count/").statusCode, 200);
        } else {
            // The documented error answer: a code and a text for the user, no session.
            EXPECT_EQ(core::intValue(body, "error_code"), c.errorCode);
            EXPECT_FALSE(core::stringValue(body, "prompt").empty());
            EXPECT_EQ(session, nullptr);
            EXPECT_EQ(client.get("accounts/notifications/v2/count/").statusCode, 401);
        }
    }
}

// A try that must wait says so: 429, the seconds in "Retry-After", a prompt.
void expectToWait(const http::Response& answer) {
    EXPECT_EQ(answer.statusCode, 429) << answer.bodyText();
    EXPECT_EQ(core::intValue(jsonOf(answer), "error_code"), 42900);
    EXPECT_FALSE(core::stringValue(jsonOf(answer), "prompt").empty());
    EXPECT_GE(std::atoi(answer.header("Retry-After").value_or("0").c_str()), 1);
    for (const auto& cookie : answer.cookies) EXPECT_NE(cookie.name, "sessionid");
}

TEST(StandInSignIn, RepeatedFailuresMustWaitWhileAFewDoNot) {
    rltest::TempHome home;
    StandIn api;
    const SeedUser demo = demoUser(), mika = seedUsers().at(1), lucia = seedUsers().at(2);
    Client client(api.baseUrl());
    // A few failures, then the right password: signed in at once, and the failures forgotten.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(client.signIn(demo.name, "wrong").statusCode, 400);
    ASSERT_EQ(client.signIn(demo.name, demo.password).statusCode, 200);
    // Failures count against the account whichever of its names is typed; the
    // one beyond the free ones starts the wait.
    constexpr int kFailures = standin::PasswordGuard::kFreeFailures + 1;
    for (int i = 0; i < kFailures; ++i)
        ASSERT_EQ(client.signIn(i % 2 ? "DEMO" : "demo@roamlight.test", "wrong").statusCode, 400) << i;
    expectToWait(client.signIn(demo.name, demo.password));
    expectToWait(client.signIn(demo.name, "wrong"));
    // Another account of the same machine is not held up.
    Client other(api.baseUrl());
    ASSERT_EQ(other.signIn(mika.name, mika.password).statusCode, 200);
    // Guessing through a password change waits the same way.
    for (int i = 0; i < kFailures; ++i)
        ASSERT_EQ(other
                      .post("accounts/change_password/",
                            {{"old_password", "guess"}, {"new_password", "x1"}, {"new_password_confirm", "x1"}})
                      .statusCode,
                  400);
    expectToWait(other.post("accounts/change_password/",
                            {{"old_password", mika.password}, {"new_password", "x1"}, {"new_password_confirm", "x1"}}));
    expectToWait(Client(api.baseUrl()).signIn(mika.name, mika.password));
    // A sweep over many names from one address makes every try from it wait.
    const int sweep = standin::PasswordGuard::kFreeAddressFailures + 1 - 3 - 2 * kFailures;
    for (int i = 0; i < sweep; ++i) ASSERT_EQ(client.signIn("nobody" + std::to_string(i), "x").statusCode, 400) << i;
    expectToWait(client.signIn(lucia.name, lucia.password));
}

TEST(StandInSignIn, AWaitDoublesWithEachFailureAndEnds) {
    standin::PasswordGuard guard;
    const std::string user = "user:1", address = "loopback";
    double now = 1000;
    for (int i = 0; i < standin::PasswordGuard::kFreeFailures; ++i) {
        EXPECT_EQ(guard.waitFor(user, address, now), 0);
        guard.failed(user, address, now);
    }
    EXPECT_EQ(guard.waitFor(user, address, now), 0) << "the free failures alone make no wait";
    for (double wait : {1.0, 2.0, 4.0, 8.0}) {
        guard.failed(user, address, now);
        EXPECT_EQ(guard.waitFor(user, address, now), wait);
        EXPECT_EQ(guard.waitFor("user:2", "elsewhere", now), 0) << "another account from elsewhere";
        now += wait;
        EXPECT_EQ(guard.waitFor(user, address, now), 0);
    }
    for (int i = 0; i < 20; ++i) guard.failed(user, address, now);
    EXPECT_EQ(guard.waitFor(user, address, now), standin::PasswordGuard::kLongestWait);
    // Failures long past are forgotten; so are an account's after its success.
    now += standin::PasswordGuard::kFailureMemory + standin::PasswordGuard::kLongestWait + 1;
    guard.failed(user, address, now);
    EXPECT_EQ(guard.waitFor(user, address, now), 0);
    for (int i = 0; i < standin::PasswordGuard::kFreeFailures; ++i) guard.failed(user, address, now);
    EXPECT_GT(guard.waitFor(user, address, now), 0);
    guard.succeeded(user);
    EXPECT_EQ(guard.waitFor(user, address, now), 0);
}

TEST(StandInSignIn, SigningOutEndsTheSessionOnTheServer) {
    rltest::TempHome home;
    StandIn api;
    Client client(api.baseUrl());
    ASSERT_EQ(client.signIn(demoUser().name, demoUser().password).statusCode, 200);
    auto cookies = client.cookies()->cookies();
    ASSERT_EQ(client.post("accounts/logout/").statusCode, 200);
    // Even the old cookie sent again is refused.
    for (const auto& cookie : cookies) client.cookies()->setCookie(cookie);
    EXPECT_EQ(client.get("accounts/check_sync/").statusCode, 401);
}

TEST(StandInSignIn, ASignedInPathWithoutSessionAnswers401AndTheAppSignsOut) {
    rltest::TempHome home;
    StandIn api;
    setOstraAPIBase(api.baseUrl());
    int signedOut = 0, notified = 0;
    OstraNetHooks::shared().userDidLogout = [&] { ++signedOut; };
    auto observer = core::NotificationCenter::defaultCenter()->addObserverForName(
        VNOTIFICATION_AUTH_DID_SIGNOUT, nullptr, [&](const core::Notification&) { ++notified; });

    // No session at all: the app's newer client hears 401 and signs out.
    std::optional<std::string> failure;
    RLInterfaceManager::shared()->get("accounts/notifications/v2/count/", Json::object(), false, nullptr,
                                      [&](const std::optional<std::string>& message, const std::optional<core::Error>&) {
                                          failure = message.value_or("(no message)");
                                      });
    ASSERT_TRUE(rltest::runUntil([&] { return failure.has_value(); }, 10, "the failure"));
    EXPECT_EQ(signedOut, 1);
    EXPECT_EQ(notified, 1);

    // A public path answers without a session and signs nobody out.
    bool loaded = false;
    RLInterfaceManager::shared()->get("trips/hot/", Json{{"start", 0}, {"count", 3}}, false,
                                      [&](const std::shared_ptr<RLJSONRequestOperation>&, Json& answer) {
                                          loaded = !core::arrayValue(answer, "trips").empty();
                                      },
                                      nullptr);
    ASSERT_TRUE(rltest::runUntil([&] { return loaded; }, 10, "the hot trips"));
    EXPECT_EQ(signedOut, 1);
    core::NotificationCenter::defaultCenter()->removeObserver(observer);
    OstraNetHooks::shared() = OstraNetHooks::defaults();
}

}  // namespace
}  // namespace standintest
