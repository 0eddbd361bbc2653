// The newer screens' signed-in state: read from the app state's current
// user, set from a sign-in answer in a fixed order, and never replaced by a
// broken answer.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/OstraModelHooks.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraNetHooks.h"
#include "app/net/RLAuthService.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/TempHome.h"

namespace {

// Turns the sign-in step and the sign-in notice into lines of one shared log, so a test can check
// their order and number by comparing one vector. GoogleTest builds a new fixture for each test,
// so the log starts empty.
class AuthServiceTest : public ::testing::Test {
protected:
    AuthServiceTest() {
        OstraNetHooks::shared().userDidLogin = [this] {
            // The user is looked up while the hook runs, so "login with user 42" proves that the
            // user was stored first; a hook run too early would log "none" in that test.
            auto user = OstraModelHooks::shared().currentUserInfo();
            log.push_back("login with user " + (user ? std::to_string(user->userId) : std::string("none")));
        };
        core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_AUTH_DID_SIGNIN, nullptr, [this](const core::Notification& n) {
                log.push_back(n.object ? "signin with object" : "signin");
            });
    }

    rltest::TempHome home;
    std::shared_ptr<RLAuthService> auth = RLAuthService::shared();
    std::vector<std::string> log;
};

TEST_F(AuthServiceTest, IsSignedInReadsTheAppStatesUser) {
    EXPECT_FALSE(auth->isSignedIn());
    // The user goes straight into the app state, past the service, so a signed-in flag kept by the
    // service itself would fail here.
    OstraModelHooks::shared().setCurrentUserInfo(OstraUserInfo::userInfoFromDict(Json{{"id", 3}}));
    EXPECT_TRUE(auth->isSignedIn());
    OstraModelHooks::shared().setCurrentUserInfo(nullptr);
    EXPECT_FALSE(auth->isSignedIn());
}

TEST_F(AuthServiceTest, SignedInStoresTheUserThenRunsTheSignInStepThenPosts) {
    // The id comes as text and must be read as the number 42.
    auto status = auth->signedIn({{"id", "42"}, {"name", "小明"}, {"trips", 7}});
    ASSERT_TRUE(status.ok()) << status.error().message;

    EXPECT_TRUE(auth->isSignedIn());
    auto user = OstraModelHooks::shared().currentUserInfo();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->userId, 42u);
    EXPECT_EQ(user->userName, "小明");
    EXPECT_EQ(log, (std::vector<std::string>{"login with user 42", "signin"}));
}

TEST_F(AuthServiceTest, ABrokenAnswerLeavesTheSignedInUserAlone) {
    ASSERT_TRUE(auth->signedIn({{"id", 7}, {"name", "before"}}).ok());
    log.clear();
    // Each row lacks a usable id or is no object at all; the array row even holds a good id one
    // level down.
    const std::vector<std::pair<const char*, Json>> broken = {
        {"null", nullptr},
        {"array", Json::array({{{"id", 1}}})},
        {"text", "<null>"},
        {"no id", {{"name", "nobody"}}},
        {"null id", {{"id", nullptr}, {"name", "nobody"}}},
        {"null text id", {{"id", "<null>"}}},
        {"zero id", {{"id", 0}}},
        {"id of the wrong type", {{"id", {{"value", 5}}}}},
    };
    for (const auto& [name, answer] : broken) {
        SCOPED_TRACE(name);
        auto status = auth->signedIn(answer);
        EXPECT_FALSE(status.ok());
        // Read again after each answer, since the rows share the one user stored before the loop.
        auto user = OstraModelHooks::shared().currentUserInfo();
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->userId, 7u);
        EXPECT_EQ(user->userName, "before");
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(AuthServiceTest, ThereIsOneService) {
    EXPECT_EQ(RLAuthService::shared(), auth);
    EXPECT_EQ(RLAuthService::allocate(), nullptr);
}

}  // namespace
