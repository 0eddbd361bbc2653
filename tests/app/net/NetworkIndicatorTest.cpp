// The system's network spinner follows the newer client's requests once the
// launch switched it on.
#include <gtest/gtest.h>

#include "app/net/OstraAPIBase.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/ui/Application.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

// Runs one delayed GET with the indicator setting untouched and again with it switched on, so the
// setting is what separates the two halves.
TEST(NetworkIndicator, ShowsWhileTheClientsRequestsRun) {
    rltest::TempHome home;
    rltest::ApiFixture api;
    setOstraAPIBase(api.baseUrl());
    // The 0.3 second delay holds the answer back, so the flag is read while the request is still
    // running.
    api.on("GET", "/slow/", rltest::ApiFixture::Reply::json({{"ok", true}}).after(0.3));
    auto app = ui::Application::sharedApplication();
    auto client = RLInterfaceManager::shared();
    bool done = false;
    // Off by default: nothing shows.
    client->get("slow/", Json::object(), false, [&](const auto&, Json&) { done = true; }, nullptr);
    EXPECT_FALSE(app->networkActivityIndicatorVisible);
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));

    RLInterfaceManager::setNetworkActivityIndicatorEnabled(true);
    done = false;
    client->get("slow/", Json::object(), false, [&](const auto&, Json&) { done = true; }, nullptr);
    // Read straight after get() with no turn of the main loop between, so the spinner has to come
    // on inside the call.
    EXPECT_TRUE(app->networkActivityIndicatorVisible);
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    // The success callback sets done, so the spinner must be off by the time the wait sees it.
    EXPECT_FALSE(app->networkActivityIndicatorVisible);
}

}  // namespace
