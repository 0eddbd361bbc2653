// Both request stacks against one fixture server, as the app runs them: the
// older screens' accessor and the newer client share the "sessionid"
// cookie and the app state's sign-out, and each sends its own headers.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAnswerKind.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/DownloadCache.h"
#include "platform/http/UrlCache.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/support/TwoStepAnswers.h"

namespace {

using rltest::ApiFixture;
using Reply = rltest::ApiFixture::Reply;

struct English {
    English() { core::setPreferredLanguages({"en"}); }
};

class SideBySideTest : public ::testing::Test {
protected:
    SideBySideTest() {
        core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_AUTH_DID_SIGNOUT, nullptr, [this](const core::Notification&) { ++signouts; });
    }

    // An older-stack request to the API, delivered to `delegate`.
    std::shared_ptr<OstraJsonRequest> older(const std::string& path) {
        auto r = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
        r->delegate = delegate;
        return r;
    }
    // Bounded for a hang only: an answer of 200,000 values takes tens of
    // seconds under the sanitizers on a busy machine.
    ::testing::AssertionResult olderDelivered(const std::shared_ptr<OstraRequest>& r) {
        return rltest::runUntil([&] { return delegate->count("succeed", r) + delegate->count("fail", r) > 0; },
                                kAnswerWait);
    }
    static constexpr double kAnswerWait = 120;

    rltest::TempHome home;
    English english;
    ApiFixture api;
    rltest::TwoStepAnswers answers{api};  // both stacks read the API base it sets
    nettest::HookRecorder hooks;
    std::shared_ptr<OstraHTTPAccessor> accessor = std::make_shared<OstraHTTPAccessor>();
    std::shared_ptr<nettest::RecordingDelegate> delegate = std::make_shared<nettest::RecordingDelegate>();
    std::shared_ptr<RLInterfaceManager> client = RLInterfaceManager::shared();
    rltest::ClientAnswerRecorder recorder{&api};
    int signouts = 0;
};

TEST_F(SideBySideTest, TheSessionCookieIsSharedAndEachStackSendsItsOwnHeaders) {
    core::UserDefaults::standardUserDefaults()->setObject("Bearer t-1", "authorizationString");
    api.on("POST", "/accounts/login/", Reply::json({{"user", {{"id", 1}}}}).cookie("sessionid=abc123; Path=/"));
    api.on("GET", "/me/", Reply::json({{"id", 1}}));
    api.on("POST", "/accounts/refresh/", Reply::json({{"ok", 1}}).cookie("sessionid=def456; Path=/"));
    api.on("GET", "/trips/", Reply::json({{"trips", Json::array()}}));

    // The older stack signs in; the newer one carries its session.
    auto login = older("accounts/login/");
    login->setPostValue("a@b.c", "email");
    accessor->startAsyncRequest(login);
    ASSERT_TRUE(olderDelivered(login));
    auto olderSent = api.lastRequest();

    client->get("me/", nullptr, false, recorder.success(), recorder.failure());
    ASSERT_TRUE(answers.runUntilAnswered(kAnswerWait));
    auto newerSent = api.lastRequest();
    EXPECT_EQ(newerSent.cookie("sessionid"), "abc123");

    // The newer stack's answer renews the session; the older stack sends the new one.
    client->post("accounts/refresh/", nullptr, recorder.success(), recorder.failure());
    ASSERT_TRUE(answers.runUntilAnswered(kAnswerWait));
    auto trips = older("trips/");
    accessor->startAsyncRequest(trips);
    ASSERT_TRUE(olderDelivered(trips));
    EXPECT_EQ(api.lastRequest().cookie("sessionid"), "def456");
    EXPECT_EQ(recorder.successes(), 2u);

    // Headers: Authorization and the form type only on the older road; the
    // newer User-Agent is the older one with the language and locale added.
    EXPECT_EQ(olderSent.header("Authorization"), "Bearer t-1");
    EXPECT_EQ(olderSent.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(newerSent.header("Authorization"));
    EXPECT_EQ(newerSent.header("Accept"), "application/json");
    std::string olderAgent = olderSent.header("User-Agent").value_or("");
    ASSERT_FALSE(olderAgent.empty());
    EXPECT_EQ(olderAgent, OstraHTTPAccessor::agentInfo());
    EXPECT_EQ(newerSent.header("User-Agent"), olderAgent.substr(0, olderAgent.size() - 1) + "; en en_US)");
}

// Both roads end a session through one step: whichever hears its 401 first
// signs out and says so, the other finds nobody signed in and says nothing.
TEST_F(SideBySideTest, UnauthorizedAnswersSignOutThroughTheSameStepOnEachRoad) {
    api.on("GET", "/me/", Reply::json({{"prompt", "Please sign in"}}, 401));
    bool signedIn = true;
    auto& net = OstraNetHooks::shared();
    net.signedIn = [&] { return signedIn; };
    net.userDidLogout = [&, recorded = net.userDidLogout] {
        signedIn = false;
        recorded();
    };

    auto old = older("me/");
    accessor->startAsyncRequest(old);
    client->get("me/", nullptr, false, recorder.success(), recorder.failure());
    ASSERT_TRUE(olderDelivered(old));
    ASSERT_TRUE(answers.runUntilAnswered(kAnswerWait));

    EXPECT_EQ(hooks.logouts, 1);
    EXPECT_EQ(signouts, 1);
    ASSERT_EQ(hooks.toasts.size(), 1u);
    EXPECT_EQ(hooks.toasts[0].text, core::localized("LOGIN_AGAIN"));
    ASSERT_EQ(recorder.failures(), 1u);
    EXPECT_FALSE(recorder.answers[0].message) << "the sign-out says it, not the caller";
}

// One answer costs at most what an answer of its kind may: past its budget
// both stacks fail it as an answer that is not JSON (the network text, no
// success block), and neither keeps it for a later request. The same bytes
// are a track's answer elsewhere, within a track's budget.
TEST_F(SideBySideTest, AnAnswerPastTheBudgetOfItsKindFailsOnBothStacksAndIsNotKept) {
    std::string many = "[";
    for (int i = 0; i < 300000; ++i) many += i ? ",{}" : "{}";
    many += "]";
    const Reply reply = Reply::text(many, "application/json").header("Cache-Control", "max-age=600");
    api.on("GET", "/feeds/", reply);
    api.on("GET", "/trips/5/trackpoints/", reply);
    struct Case {
        const char* path;
        bool fits;
    };
    for (const Case& c : {Case{"feeds/", false}, Case{"trips/5/trackpoints/", true}}) {
        SCOPED_TRACE(c.path);
        const std::string url = ostraAPIURL(c.path)->absoluteString();

        auto request = older(c.path);
        accessor->startAsyncRequest(request);
        ASSERT_TRUE(olderDelivered(request));
        EXPECT_EQ(delegate->count(c.fits ? "succeed" : "fail", request), 1u);
        EXPECT_EQ(http::DownloadCache::sharedCache()->cachedAnswerForURL(url).has_value(), c.fits);

        recorder.answers.clear();
        client->get(c.path, nullptr, false, recorder.success(), recorder.failure());
        ASSERT_TRUE(answers.runUntilAnswered(kAnswerWait));
        ASSERT_EQ(recorder.answers.size(), 1u);
        const auto& answer = recorder.answers[0];
        EXPECT_EQ(answer.success, c.fits);
        if (c.fits) {
            EXPECT_EQ(answer.json.size(), 300000u);
        } else {
            ASSERT_TRUE(answer.error);
            EXPECT_EQ(answer.error->code, core::kJsonOverBudget);
            EXPECT_EQ(answer.message, RLInterfaceManager::failureText());
        }
        EXPECT_EQ(http::UrlCache::sharedURLCache()->cachedResponseForRequest(url).has_value(), c.fits);
    }
}

TEST(AnswerKinds, ASmallTableOfPathsNamesTheLargeAnswers) {
    struct Case {
        const char* url;
        OstraAnswerKind kind;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8000/trips/12/trackpoints/", OstraAnswerKind::Track},
        {"https://api.example.com/v2/accounts/trips/resumable/9/", OstraAnswerKind::Track},
        {"trips/12/waypoints/?gallery_mode=1", OstraAnswerKind::Trip},
        {"/trips/12/schedule/?offline=1", OstraAnswerKind::Trip},
        {"route_maps/42/?download=1", OstraAnswerKind::Trip},
        {"users/7/places/?point=1,2&radius=3", OstraAnswerKind::Trip},
        {"trips/12/waypoints/5/replies/?count=20", OstraAnswerKind::Page},
        {"route_maps/42/info/", OstraAnswerKind::Page},
        {"accounts/trips/resumable/", OstraAnswerKind::Page},
        {"trips//trackpoints/", OstraAnswerKind::Page},
        {"feeds/around/?lat=1&lng=2", OstraAnswerKind::Page},
        {"http://127.0.0.1:8000", OstraAnswerKind::Page},
        {"", OstraAnswerKind::Page},
    };
    for (const auto& c : cases) EXPECT_EQ(ostraAnswerKindForURL(c.url), c.kind) << c.url;
    EXPECT_LT(ostraAnswerBudget(OstraAnswerKind::Page).maxValues, ostraAnswerBudget(OstraAnswerKind::Trip).maxValues);
    EXPECT_LT(ostraAnswerBudget(OstraAnswerKind::Trip).maxValues, ostraAnswerBudget(OstraAnswerKind::Track).maxValues);
}

}  // namespace
