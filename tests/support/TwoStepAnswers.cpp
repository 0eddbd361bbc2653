/*
 * Pairs a page in the shared response cache with a fixture reply for the same path, and records
 * what the client's callbacks deliver. cache() takes its key from a request the client builds,
 * while routeOf() derives the fixture's route from the same path. setOnline() and
 * runUntilAnswered() then pump the main loop until the client reaches the wanted state, or return
 * a failed assertion on time-out.
 */
#include "tests/support/TwoStepAnswers.h"

#include "app/net/OstraAPIBase.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/http/CachedAnswer.h"
#include "platform/http/Reachability.h"
#include "platform/http/UrlCache.h"
#include "tests/support/RunLoopHelpers.h"

namespace rltest {

RLSuccessBlock ClientAnswerRecorder::success() {
    return [this](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) {
        ClientAnswer a;
        a.success = true;
        a.json = json;
        a.onMainThread = core::RunLoop::main().isMainThread();
        // Without a fixture the count is 0 and says nothing about timing.
        a.requestsSentBefore = api_ ? api_->requestCount() : 0;
        answers.push_back(std::move(a));
    };
}

RLFailureBlock ClientAnswerRecorder::failure() {
    return [this](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
        // success keeps its default of false here, which is what successes() and failures() tell
        // the answers apart by.
        ClientAnswer a;
        a.message = message;
        a.error = error;
        a.onMainThread = core::RunLoop::main().isMainThread();
        a.requestsSentBefore = api_ ? api_->requestCount() : 0;
        answers.push_back(std::move(a));
    };
}

size_t ClientAnswerRecorder::successes() const {
    size_t n = 0;
    for (const auto& a : answers) n += a.success ? 1 : 0;
    return n;
}

// Each answer is either a success or a failure, so three answers with two successes leave one
// failure.
size_t ClientAnswerRecorder::failures() const { return answers.size() - successes(); }

TwoStepAnswers::TwoStepAnswers(ApiFixture& api) : api_(api) { setOstraAPIBase(api.baseUrl()); }

void TwoStepAnswers::cache(const std::string& path, const Json& parameters, const Json& page) {
    // The URL exactly as the client builds it for either step.
    auto request = RLInterfaceManager::shared()->requestWithMethod("GET", core::percentEscapePath(path), parameters);
    // The page is stored as the body of a 200 JSON answer, stamped with the main loop's time
    // rather than read from the system clock, so that it agrees with a test's virtual clock.
    std::string body = page.dump();
    http::UrlCache::sharedURLCache()->storeCachedResponse(
        http::CachedAnswer::fromAnswer(request.url, 200, {{"Content-Type", "application/json"}},
                                       core::Data(body.begin(), body.end()), core::RunLoop::main().now()));
}

void TwoStepAnswers::cachedThenFresh(const std::string& path, const Json& parameters, const Json& cached,
                                     const Json& fresh) {
    cachedThenReply(path, parameters, cached, ApiFixture::Reply::json(fresh));
}

void TwoStepAnswers::cachedThenReply(const std::string& path, const Json& parameters, const Json& cached,
                                     ApiFixture::Reply reply) {
    // The cache entry is keyed with the path's query and the parameters, but the route is not: a
    // reply set here answers GETs of that path whatever their query.
    cache(path, parameters, cached);
    api_.on("GET", routeOf(path), std::move(reply));
}

std::string TwoStepAnswers::routeOf(const std::string& path) {
    // "trips/hot/?page=2" gives "/trips/hot/". Without a '?' find() returns npos and substr()
    // keeps the whole path; an empty path becomes "/".
    std::string route = path.substr(0, path.find('?'));
    return route.empty() || route.front() != '/' ? "/" + route : route;
}

::testing::AssertionResult TwoStepAnswers::setOnline(bool online, double timeoutSeconds) {
    auto client = RLInterfaceManager::shared();
    client->requestWithMethod("GET", "", nullptr);  // settles which host the client watches
    http::Reachability::setForcedStatus(online ? http::NetworkStatus::ReachableViaWiFi : http::NetworkStatus::NotReachable);
    return runUntil([&] { return client->isOnline() == online; }, timeoutSeconds,
                    online ? "the client going online" : "the client going offline");
}

::testing::AssertionResult TwoStepAnswers::runUntilAnswered(double timeoutSeconds) {
    auto client = RLInterfaceManager::shared();
    // With no operation started the list is already empty and the wait ends at once, so start the
    // load first.
    return runUntil([&] { return client->operations().empty(); }, timeoutSeconds, "the client's answers");
}

}  // namespace rltest
