// A session ended on another device (its password changed there): the
// requests on their way with it, on both stacks, are answered 401 at once.
// The user is signed out and told why once, in the interface's language;
// the screens that asked show nothing of their own, and the session cookie
// is not sent again.
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/http/CookieStorage.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/support/TwoStepAnswers.h"

namespace sessionend {
namespace {

using Reply = rltest::ApiFixture::Reply;

// Checks what a 401 does to the signed-in state by sending requests on both stacks to a fixture
// server and counting the effects. One test has three requests fail together; the other holds one
// answer back until the user has signed in again. Both put lambdas over a local flag in place of
// the signedIn and userDidLogout hooks, so that flag is the sign-in state and a sign-out shows as
// a flip and a count. The cookie lookup matches by name alone and cannot tell an old cookie from a
// new one.
bool hasSessionCookie() {
    for (const auto& c : http::CookieStorage::shared()->cookiesForURL(ostraAPIBase() + "/"))
        if (c.name == "sessionid") return true;
    return false;
}

TEST(SessionEnd, RequestsOnTheirWayWithAnEndedSessionSignOutAndSaySoOnce) {
    struct Case {
        const char* what;
        const char* language;
        Json answer;
        const char* notice;  // the string key the user reads
    };
    // The rows separate two error codes: 40101 must lead to the text about the changed password,
    // 40100 to the plain one. The expected text comes from the string key, not from the prompt
    // sent here, which is English even in the zh-Hans row.
    const Json elsewhere = {{"error_code", 40101}, {"prompt", "Signed out: the password was changed on another device."}};
    const Json plain = {{"error_code", 40100}, {"prompt", "Please sign in."}};
    const Case cases[] = {{"password changed elsewhere", "en", elsewhere, "LOGIN_AGAIN_PASSWORD_CHANGED"},
                          {"password changed elsewhere, Chinese", "zh-Hans", elsewhere, "LOGIN_AGAIN_PASSWORD_CHANGED"},
                          {"no reason given", "en", plain, "LOGIN_AGAIN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rltest::TempHome home;
        core::setPreferredLanguages({c.language});
        rltest::ApiFixture api;
        setOstraAPIBase(api.baseUrl());
        // This flag is what keeps the sign-out single: the first 401 runs the hook, which clears
        // it, and the other answers then find nobody signed in.
        bool signedIn = true;
        int logouts = 0, signOuts = 0;
        // HookRecorder installs hooks of its own, so it comes before the replacements below. With
        // userDidLogout replaced, the local count is the one to read; the toasts are still
        // recorded here.
        nettest::HookRecorder hooks;
        OstraNetHooks::shared().signedIn = [&] { return signedIn; };
        OstraNetHooks::shared().userDidLogout = [&] {
            ++logouts;
            signedIn = false;
        };
        auto observer = std::make_shared<int>(0);
        core::NotificationCenter::defaultCenter()->addObserver(
            observer, [&](const core::Notification&) { ++signOuts; }, VNOTIFICATION_AUTH_DID_SIGNOUT);

        // Signed in: the service set the session cookie.
        api.on("GET", "/accounts/check_sync/", Reply::json({{"ok", true}}).cookie("sessionid=old; Path=/; Max-Age=1209600"));
        auto accessor = std::make_shared<OstraHTTPAccessor>();
        auto delegate = std::make_shared<nettest::RecordingDelegate>();
        auto signIn = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("accounts/check_sync/")));
        signIn->delegate = delegate;
        accessor->startAsyncRequest(signIn);
        ASSERT_TRUE(rltest::runUntil([&] { return delegate->count("succeed") == 1; }, 10, "signed in"));
        // Without this, the check for a missing cookie further down could hold merely because none
        // was ever stored.
        ASSERT_TRUE(hasSessionCookie());

        // The profile, its trips (newer stack) and the unread count (older
        // stack) asked at once, all answered as the session ended.
        for (const char* path : {"/users/1/", "/users/1/trips/", "/notifications/unread_count/"})
            api.on("GET", path, Reply::json(c.answer, 401));
        rltest::ClientAnswerRecorder screens(&api);
        auto client = RLInterfaceManager::shared();
        client->get("users/1/", nullptr, false, screens.success(), screens.failure());
        client->get("users/1/trips/", nullptr, false, screens.success(), screens.failure());
        auto unread = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("notifications/unread_count/")));
        unread->delegate = delegate;
        accessor->startAsyncRequest(unread);
        // Two failures from the newer client and one from the older stack make up the three
        // requests. The delegate also took the sign-in, but that was counted under "succeed".
        ASSERT_TRUE(rltest::runUntil([&] { return screens.failures() == 2 && delegate->count("fail") == 1; }, 10,
                                     "every request answered"));
        // Runs what the answers left queued, so that a second toast or sign-out arriving late is
        // counted before the exact checks.
        rltest::drain();

        EXPECT_EQ(logouts, 1);
        EXPECT_EQ(signOuts, 1) << "the screens hear of the sign-out once";
        ASSERT_EQ(hooks.toasts.size(), 1u) << "the user is told once";
        EXPECT_EQ(hooks.toasts[0].text, core::localized(c.notice));
        // If the lookup handed the key back untranslated, both sides of the check above would be
        // equal and it would pass; this one would not.
        EXPECT_NE(hooks.toasts[0].text, c.notice) << "a text of the interface's language";
        for (const auto& a : screens.answers) {
            EXPECT_FALSE(a.success);
            EXPECT_FALSE(a.message) << "a screen has nothing of its own to say";
            EXPECT_FALSE(a.error);
        }
        EXPECT_FALSE(hasSessionCookie()) << "an ended session is not sent again";

        // What is asked next is asked as anyone.
        api.on("GET", "/users/1/", Reply::json({{"id", 1}, {"name", "roamer7"}}));
        // The request answered 401 is already in this list, so the count is taken first; a longer
        // list later proves that its last entry is the new request.
        const size_t asked = api.requestsTo("/users/1/").size();
        client->get("users/1/", nullptr, false, screens.success(), screens.failure());
        ASSERT_TRUE(rltest::runUntil([&] { return screens.successes() == 1; }, 10, "the profile as anyone"));
        const auto sent = api.requestsTo("/users/1/");
        ASSERT_GT(sent.size(), asked);
        EXPECT_EQ(sent.back().header("Cookie").value_or("").find("sessionid"), std::string::npos);
        EXPECT_EQ(logouts, 1);
        EXPECT_EQ(hooks.toasts.size(), 1u);
        // The block writes to signOuts, a local of this pass, so it is unregistered before the
        // next one; the int's address is what identifies it.
        core::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        accessor->cancelAllRequests();
    }
    core::setPreferredLanguages({"en"});
}

// A request sent before the session ended, answered 401 after the user signed
// in again, belongs to the ended session: the new one stays, cookie and all,
// and nothing more is said. On both stacks.
TEST(SessionEnd, ALate401OfAnEndedSessionLeavesTheNextSessionSignedIn) {
    for (const bool olderStack : {false, true}) {
        SCOPED_TRACE(olderStack ? "older stack" : "newer stack");
        rltest::TempHome home;
        rltest::ApiFixture api;
        setOstraAPIBase(api.baseUrl());
        bool signedIn = true;
        int logouts = 0;
        nettest::HookRecorder hooks;
        OstraNetHooks::shared().signedIn = [&] { return signedIn; };
        OstraNetHooks::shared().userDidLogout = [&] {
            ++logouts;
            signedIn = false;
        };
        const Json ended = {{"error_code", 40101}, {"prompt", "Signed out."}};
        // The late request's answer waits until the test lets it go.
        std::promise<void> letGo;
        // A shared_future can be copied into the handler, which a plain future cannot. While the
        // handler waits, the fixture has to go on serving /first/ and the sign-in, so those
        // answers arrive before this one.
        std::shared_future<void> gate = letGo.get_future().share();
        api.on("GET", "/late/", [gate, ended](const rltest::RecordedRequest&) {
            gate.wait_for(std::chrono::seconds(30));  // a bound for a failing test only
            return Reply::json(ended, 401);
        });
        api.on("GET", "/first/", Reply::json(ended, 401));
        auto accessor = std::make_shared<OstraHTTPAccessor>();
        auto delegate = std::make_shared<nettest::RecordingDelegate>();
        rltest::ClientAnswerRecorder screens(&api);
        auto client = RLInterfaceManager::shared();
        auto ask = [&](const char* path) {
            if (olderStack) {
                auto request = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url(path)));
                request->delegate = delegate;
                accessor->startAsyncRequest(request);
            } else {
                client->get(path, nullptr, false, screens.success(), screens.failure());
            }
        };
        // One pass uses one stack for both requests, so the other term stays 0 and the sum goes 1,
        // then 2; the sign-in counts as "succeed" and is left out.
        auto answered = [&] { return screens.failures() + delegate->count("fail"); };
        ask("late/");
        // The late request must have reached the server before the session ends; sent afterwards,
        // it would not belong to the ended session.
        ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/late/") == 1; }, 10, "the late request sent"));
        ask("first/");
        ASSERT_TRUE(rltest::runUntil([&] { return answered() == 1; }, 10, "the first 401"));
        rltest::drain();
        ASSERT_EQ(logouts, 1);

        // Signed in again: a new session cookie.
        signedIn = true;
        // The sign-in goes through the older stack on both passes; the cookie store is shared, so
        // the newer stack's pass depends on it too.
        api.on("GET", "/accounts/check_sync/", Reply::json({{"ok", true}}).cookie("sessionid=new; Path=/; Max-Age=1209600"));
        auto signIn = OstraJsonRequest::requestWithURL(core::Url::fromString(api.url("accounts/check_sync/")));
        signIn->delegate = delegate;
        accessor->startAsyncRequest(signIn);
        ASSERT_TRUE(rltest::runUntil([&] { return delegate->count("succeed") == 1; }, 10, "signed in again"));
        ASSERT_TRUE(hasSessionCookie());

        letGo.set_value();
        // The caller still gets its failure: what is held back is the sign-out, not the answer.
        ASSERT_TRUE(rltest::runUntil([&] { return answered() == 2; }, 10, "the late 401"));
        rltest::drain();
        EXPECT_TRUE(signedIn) << "the new session stays";
        EXPECT_EQ(logouts, 1);
        EXPECT_TRUE(hasSessionCookie()) << "the new session's cookie stays";
        EXPECT_EQ(hooks.toasts.size(), 1u) << "only the first end was told";
        accessor->cancelAllRequests();
    }
}

}  // namespace
}  // namespace sessionend
