#pragma once
// The double answer of the newer client's two-step GET, for tests of the
// screens that use it: a page is put in the response cache exactly where the
// client will look for it, and the fixture serves the fresh page (or a
// failure) after it. A screen that appends instead of replacing on the second
// answer shows both pages; its test catches that.
//
//   rltest::TempHome home;
//   rltest::ApiFixture api;
//   rltest::TwoStepAnswers answers(api);   // points the API base at `api`
//   answers.cachedThenFresh("trips/hot/", nullptr, oldPage, newPage);
//   screen->load();                        // calls RLInterfaceManager::get
//   ASSERT_TRUE(answers.runUntilAnswered());
//   // the screen shows newPage only, and showed oldPage first
//
// ClientAnswerRecorder records what a caller's blocks heard, for tests that
// call the client directly. Main loop only. For the app's test programs:
// it needs the app library linked.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/net/RLInterfaceManager.h"
#include "platform/core/Error.h"
#include "platform/core/Json.h"
#include "tests/support/ApiFixture.h"

namespace rltest {

// One answer a caller of the newer client heard.
struct ClientAnswer {
    bool success = false;
    Json json;                               // success: the page
    std::optional<std::string> message;      // failure: the text for the user
    std::optional<core::Error> error;        // failure: the error, if any
    bool onMainThread = false;
    size_t requestsSentBefore = 0;           // fixture requests recorded when it arrived
};

// Success and failure blocks that record into `answers`, in order.
class ClientAnswerRecorder {
public:
    // `api` (optional) lets each answer note how many requests the fixture
    // had recorded when it arrived: a cached page arrives before any.
    explicit ClientAnswerRecorder(const ApiFixture* api = nullptr) : api_(api) {}
    ClientAnswerRecorder(const ClientAnswerRecorder&) = delete;
    ClientAnswerRecorder& operator=(const ClientAnswerRecorder&) = delete;

    // The blocks refer to this recorder: keep it alive until they have run.
    RLSuccessBlock success();
    RLFailureBlock failure();

    std::vector<ClientAnswer> answers;
    size_t successes() const;
    size_t failures() const;

private:
    const ApiFixture* api_;
};

class TwoStepAnswers {
public:
    // Points the API base at `api`. Make it before the client's first use
    // in the test, or the client follows the new base from its next request.
    explicit TwoStepAnswers(ApiFixture& api);

    // Stores `page` in the shared response cache as the answer to the
    // client's GET of `path` (unescaped, as callers pass it) with `parameters`.
    void cache(const std::string& path, const Json& parameters, const Json& page);
    // The next two-step GET answers `cached` at once, then `fresh` from the fixture.
    void cachedThenFresh(const std::string& path, const Json& parameters, const Json& cached, const Json& fresh);
    // ... or `cached`, then whatever `reply` is (an error status, a dropped connection).
    void cachedThenReply(const std::string& path, const Json& parameters, const Json& cached, ApiFixture::Reply reply);
    // The fixture's route for `path` (its own query left out).
    static std::string routeOf(const std::string& path);

    // Forces the network status for every monitor and runs the loop until
    // the client has taken it in.
    ::testing::AssertionResult setOnline(bool online, double timeoutSeconds = 10);
    // Runs the loop until every request the client started has delivered
    // its answers (the second step included).
    ::testing::AssertionResult runUntilAnswered(double timeoutSeconds = 10);

private:
    ApiFixture& api_;
};

}  // namespace rltest
