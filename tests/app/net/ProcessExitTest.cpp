// A program that used the app's shared instances ends cleanly: a child
// process (this test program, running the disabled entry below) makes the
// shared instances in a given order, talks to the fixture server through
// both request stacks, and returns from its test as a program returns from
// main. Static objects then go in the reverse order of their making, so each
// order tries another one; a request may still be on its way. The child must
// end with status 0 (under the sanitizers too: any fault there is status 1).
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraSyncService.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAPICallCenter.h"
#include "app/net/OstraBusinessAccessor.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/core/Files.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/DownloadCache.h"
#include "platform/http/Transport.h"
#include "platform/http/UrlCache.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempHome.h"

namespace {

constexpr const char* kHomeVariable = "RL_EXIT_CHILD_HOME";
constexpr const char* kApiVariable = "RL_EXIT_CHILD_API";
constexpr const char* kOrderVariable = "RL_EXIT_CHILD_ORDER";
constexpr const char* kInFlightVariable = "RL_EXIT_CHILD_IN_FLIGHT";
constexpr const char* kSay = "exit-child: ";

// The shared instances, each by a letter the parent orders.
const std::map<char, std::function<void()>>& makers() {
    static const std::map<char, std::function<void()>> all = {
        {'c', [] { (void)RLInterfaceManager::shared(); }},
        {'a', [] { (void)RLAuthService::shared(); }},
        {'n', [] { (void)core::NotificationCenter::defaultCenter(); }},
        {'d', [] { (void)core::UserDefaults::standardUserDefaults(); }},
        {'l', [] { (void)core::RunLoop::main(); }},
        {'t', [] { (void)http::Transport::shared(); }},
        {'k', [] { (void)http::CookieStorage::shared(); }},
        {'u', [] { (void)http::UrlCache::sharedURLCache(); }},
        {'w', [] { (void)http::DownloadCache::sharedCache(); }},
        {'m', [] { (void)OstraModel::sharedInstance(); }},
        {'s', [] { (void)OstraSyncService::sharedInstance(); }},
        {'b', [] { (void)OstraBusinessAccessor::sharedInstance(); }},
        {'e', [] { (void)OstraAPICallCenter::center(); }},
        {'o', [] { (void)OstraNotificationCenter::sharedInstance(); }},
        {'g', [] { (void)OstraGeo::sharedInstance(); }},
    };
    return all;
}

std::string allLetters() {
    std::string letters;
    for (const auto& [letter, make] : makers()) letters += letter;
    return letters;
}

TEST(DISABLED_ProcessExitChildEntry, UsesTheSharedInstancesAndReturns) {
    const char* home = std::getenv(kHomeVariable);
    const char* api = std::getenv(kApiVariable);
    const char* order = std::getenv(kOrderVariable);
    if (!home || !api || !order) GTEST_SKIP() << "run by ProcessExit only";
    core::AppHome::setRoot(home);
    setOstraAPIBase(api);
    for (const char* c = order; *c; ++c) {
        const auto& make = makers().at(*c);
        make();
    }

    // Both stacks answered once, as a program that did its work.
    bool newer = false, older = false;
    RLInterfaceManager::shared()->get(
        "page/", nullptr, false, [&](const auto&, Json&) { newer = true; },
        [&](const auto&, const auto&) { newer = true; });
    auto accessor = std::make_shared<OstraHTTPAccessor>();
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("page/"));
    request->disableCache = true;
    request->setSucceedBlock([&](auto) { older = true; });
    request->setFailedBlock([&](auto, auto) { older = true; });
    accessor->startAsyncRequest(request);
    core::NotificationCenter::defaultCenter()->post(core::UIApplicationDidReceiveMemoryWarningNotification);
    // Bounded for a hang only: a sanitized child on a busy machine is slow.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return newer && older; }, 120));
    if (std::getenv(kInFlightVariable)) {
        // Left on its way when the program ends.
        RLInterfaceManager::shared()->get("silent/", nullptr, false, nullptr, nullptr);
        accessor->startAsyncRequest(OstraJsonRequest::requestWithURL(ostraAPIURL("silent/")));
        core::RunLoop::main().runUntil([] { return false; }, 0.2);
    }
    rltest::childSay(kSay, "done");
}

using Reply = rltest::ApiFixture::Reply;

TEST(ProcessExit, AProgramThatUsedTheSharedInstancesEndsCleanlyWhateverTheirOrder) {
    rltest::TempHome home;
    rltest::ApiFixture api;
    api.on("GET", "/page/", Reply::json({{"ok", 1}}));
    api.on("GET", "/silent/", Reply::neverAnswers());

    const std::string letters = allLetters();
    std::string reversed(letters.rbegin(), letters.rend());
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::string shuffled = letters;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    struct Case {
        std::string what;
        std::string order;
        bool inFlight;
    };
    const std::vector<Case> cases = {
        {"the newer client before the notification centre", "cn", false},
        {"the notification centre before the newer client", "nc", false},
        {"every instance", letters, false},
        {"every instance, the other way round", reversed, false},
        {"every instance, shuffled with seed " + std::to_string(seed), shuffled, false},
        {"a request of each stack still on its way", "cn", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + " (" + c.order + ")");
        std::vector<std::pair<std::string, std::string>> environment = {
            {kHomeVariable, home.root().string()}, {kApiVariable, api.baseUrl()}, {kOrderVariable, c.order}};
        if (c.inFlight) environment.emplace_back(kInFlightVariable, "1");
        rltest::ChildProcess child("DISABLED_ProcessExitChildEntry.*", kSay, environment);
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.next(), "done") << "the child did not finish its work";
        EXPECT_EQ(child.wait(), 0) << "the program did not end cleanly";
    }
}

}  // namespace
