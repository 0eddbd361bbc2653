// The newer client against the API fixture server: what it sends, the
// two-step cached GET and its outcomes, failure messages, the 401 rule,
// POST bodies, cancelling, reachability, cache sizes and the by-hand cache
// answer of 6.x systems.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/net/OstraNetHooks.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/http/HttpError.h"
#include "platform/http/Reachability.h"
#include "platform/http/UrlCache.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"
#include "tests/support/TwoStepAnswers.h"

namespace {

using rltest::ApiFixture;
using Reply = rltest::ApiFixture::Reply;

// What the device says about itself; set before the client is made, since
// the client builds its headers once.
struct DeviceSetup {
    // These settings are global, and the User-Agent is put together from them: the name and
    // version give "iPhone OS7.1". A 7.x version also keeps the client off the by-hand cache path
    // that 6.x systems take, so a test that wants that path sets another version itself.
    explicit DeviceSetup(std::vector<std::string> languages) {
        core::setPreferredLanguages(std::move(languages));
        core::Device::setMachineName("iPhone6,2");
        core::Device::setSystemName("iPhone OS");
        core::Device::setSystemVersion("7.1");
    }
};

// Flattens an answer to one line, so that a comparison covers outcome and content together. A
// missing message reads "(nil)", which keeps it apart from an empty one, where nothing follows
// "failure ".
std::string describe(const rltest::ClientAnswer& a) {
    if (a.success) return "success " + a.json.dump();
    return "failure " + a.message.value_or("(nil)");
}

// Keeps the order of arrival, so comparing the result with a list of lines checks how many answers
// came, in which order and what each one held.
std::vector<std::string> describe(const std::vector<rltest::ClientAnswer>& answers) {
    std::vector<std::string> out;
    for (const auto& a : answers) out.push_back(describe(a));
    return out;
}

// Shared set-up for the tests of the one client: a server fixture, a recorder for the caller's
// answers and a log for the order of events. The constructor body runs after the members are
// built, so the sign-out hook and observer are added when the client already exists.
class InterfaceManagerTest : public ::testing::Test {
protected:
    InterfaceManagerTest() {
        OstraNetHooks::shared().userDidLogout = [this] { log.push_back("logout"); };
        core::NotificationCenter::defaultCenter()->addObserverForName(
            VNOTIFICATION_AUTH_DID_SIGNOUT, nullptr, [this](const core::Notification& n) {
                log.push_back(n.object ? "signout with object" : "signout");
            });
    }

    // Blocks that also write into the order log.
    RLFailureBlock loggingFailure() {
        // The recorder's block is copied into the new one and called after the log line is
        // written, so the answer is found both in the log, between the sign-out events, and in the
        // recorder.
        auto inner = recorder.failure();
        return [this, inner](const std::optional<std::string>& m, const std::optional<core::Error>& e) {
            log.push_back("failure " + m.value_or("(nil)"));
            inner(m, e);
        };
    }
    // The success twin of loggingFailure(): it logs the JSON as text before passing the same
    // object on to the recorder.
    RLSuccessBlock loggingSuccess() {
        auto inner = recorder.success();
        return [this, inner](const std::shared_ptr<RLJSONRequestOperation>& op, Json& json) {
            log.push_back("success " + json.dump());
            inner(op, json);
        };
    }
    // Every started request has answered, and nothing more is on its way.
    void settle() {
        // A failed ASSERT leaves this helper but not the test that called it, so a test that
        // indexes into the answers needs its own ASSERT on their number. The drain afterwards
        // gives a surplus answer the chance to show up.
        ASSERT_TRUE(answers.runUntilAnswered());
        rltest::drain();
    }

    // The order of these members is the order in which they are built: the device's languages and
    // version and the API server have to be in place before shared() is asked for the client,
    // which takes its headers and its host from them.
    rltest::TempHome home;
    DeviceSetup device{{"en"}};
    ApiFixture api;
    rltest::TwoStepAnswers answers{api};
    std::shared_ptr<RLInterfaceManager> client = RLInterfaceManager::shared();
    rltest::ClientAnswerRecorder recorder{&api};
    std::vector<std::string> log;
};

// ---- what is sent ----

TEST_F(InterfaceManagerTest, SendsItsOwnHeadersAndNoneOfTheOlderStacks) {
    // A bait: this stored value must not turn up as an Authorization header on the request below.
    core::UserDefaults::standardUserDefaults()->setObject("Bearer stored", "authorizationString");
    api.on("GET", "/trips/hot/", Reply::json({{"trips", Json::array()}}));

    client->get("trips/hot/", nullptr, false, recorder.success(), recorder.failure());
    settle();

    ASSERT_EQ(api.requestCount("/trips/hot/"), 1u);
    auto sent = api.lastRequest();
    // The first "en" is the short language mark; the "en en_US" at the end is the preferred
    // language followed by the locale.
    EXPECT_EQ(sent.header("User-Agent"),
              "Roamlight/" + core::Bundle::shortVersion() + "/en (iPhone6,2; iPhone OS7.1; en en_US)");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("Accept-Language"), "en;q=1");
    EXPECT_FALSE(sent.header("Authorization"));
    EXPECT_FALSE(sent.header("Content-Type"));
    ASSERT_EQ(recorder.successes(), 1u);
    EXPECT_TRUE(recorder.answers[0].onMainThread);

    // The text is built once per process: later language changes do not reach it.
    core::setPreferredLanguages({"zh-Hans"});
    client->get("trips/hot/", nullptr, false, recorder.success(), recorder.failure());
    settle();
    EXPECT_EQ(api.lastRequest().header("User-Agent"), sent.header("User-Agent"));
}

// One list of preferred languages and the two headers it must lead to.
struct LanguageCase {
    std::vector<std::string> languages;
    std::string agentTail;  // "<zh|en> (...; <language> <locale>)" without the fixed middle
    std::string acceptLanguage;
};
// GoogleTest prints a parameter through this operator when a case fails; without it the report
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const LanguageCase& c) { return out << c.agentTail; }

// Holds no client, unlike the fixture above: the test body asks for it first, after device has set
// the languages of the case.
class LanguageHeaderTest : public ::testing::TestWithParam<LanguageCase> {
protected:
    rltest::TempHome home;
    DeviceSetup device{GetParam().languages};
    ApiFixture api;
    rltest::TwoStepAnswers answers{api};
};

TEST_P(LanguageHeaderTest, UserAgentAndAcceptLanguageFollowThePreferredLanguages) {
    const auto& c = GetParam();
    api.on("GET", "/ping/", Reply::json(Json::object()));
    rltest::ClientAnswerRecorder recorder;
    RLInterfaceManager::shared()->get("ping/", nullptr, false, recorder.success(), recorder.failure());
    ASSERT_TRUE(answers.runUntilAnswered());

    auto sent = api.lastRequest();
    // The tail is cut by position, so it must begin with exactly two letters and a space: "zh
    // zh-Hans zh_CN" gives "zh" for the slot after the version and "zh-Hans zh_CN" for the end of
    // the brackets.
    std::string zhOrEn = c.agentTail.substr(0, 2);
    std::string tail = c.agentTail.substr(3);
    EXPECT_EQ(sent.header("User-Agent"),
              "Roamlight/" + core::Bundle::shortVersion() + "/" + zhOrEn + " (iPhone6,2; iPhone OS7.1; " + tail + ")");
    EXPECT_EQ(sent.header("Accept-Language"), c.acceptLanguage);
}

// The short mark does not simply follow the first two letters: zh-Hans gives "zh", but zh-Hant
// gives "en" while its locale is still zh_TW. In the last row eight languages go in and six come
// out, as the sixth, ko, already stands at 0.5; it and es are left out.
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageHeaderTest,
    ::testing::Values(LanguageCase{{"zh-Hans", "en"}, "zh zh-Hans zh_CN", "zh-Hans;q=1, en;q=0.9"},
                      LanguageCase{{"zh-Hant", "zh-Hans"}, "en zh-Hant zh_TW", "zh-Hant;q=1, zh-Hans;q=0.9"},
                      LanguageCase{{"en-GB"}, "en en-GB en_GB", "en-GB;q=1"},
                      // The list ends with the first language at quality 0.5.
                      LanguageCase{{"en", "zh-Hans", "fr", "de", "ja", "ko", "it", "es"},
                                   "en en en_US",
                                   "en;q=1, zh-Hans;q=0.9, fr;q=0.8, de;q=0.7, ja;q=0.6, ko;q=0.5"}));

TEST_F(InterfaceManagerTest, EscapesPathsAndParametersAsUtf8) {
    api.on("GET", "/places/成都 center/", Reply::json({{"ok", 1}}));
    // One value of each JSON kind. True goes out as 1 and the array repeats its key as ids[]. The
    // & and = inside the text of q must become %26 and %3D, or the server would read x as a
    // parameter of its own.
    Json parameters = {{"q", "成都 café&x=1"}, {"page", 2},    {"ratio", 0.5},
                       {"flag", true},         {"ids", {1, 2}}, {"filter", {{"k", "v w"}}},
                       {"none", nullptr}};
    client->get("places/成都 center/", parameters, false, recorder.success(), recorder.failure());
    settle();

    ASSERT_EQ(recorder.successes(), 1u) << describe(recorder.answers).front();
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.path, "/places/成都 center/");
    // The path above is compared in its readable form, this one as it was sent: each UTF-8 byte of
    // the Chinese characters is escaped, the space is %20 and the slashes stay.
    EXPECT_EQ(sent.target.substr(0, sent.target.find('?')), "/places/%E6%88%90%E9%83%BD%20center/");
    // Keys in order, nested keys with brackets, a null value as a bare key.
    EXPECT_EQ(sent.query,
              "filter[k]=v%20w&flag=1&ids[]=1&ids[]=2&none&page=2&"
              "q=%E6%88%90%E9%83%BD%20caf%C3%A9%26x%3D1&ratio=0.5");
    EXPECT_EQ(sent.queryValue("q"), "成都 café&x=1");

    // A path with its own query keeps it; the parameters follow it.
    api.on("GET", "/search/", Reply::json({{"ok", 1}}));
    client->get("search/?type=trip", {{"q", "a b"}}, false, recorder.success(), recorder.failure());
    settle();
    EXPECT_EQ(api.lastRequest().query, "type=trip&q=a%20b");
}

TEST_F(InterfaceManagerTest, FullPathAppendsOneEscapedComponentToTheBase) {
    // The slashes inside the path are kept and one is put after the base; the next line shows that
    // a path which brings its own leading slash does not get a second.
    EXPECT_EQ(client->fullPath("trips/7/成都 map/"), api.baseUrl() + "/trips/7/%E6%88%90%E9%83%BD%20map/");
    EXPECT_EQ(client->fullPath("/users/"), api.baseUrl() + "/users/");
}

// ---- the two-step GET ----

struct TwoStepCase {
    const char* name;
    bool cached;     // the page is in the response cache
    // Set before the GET starts and left alone during it.
    bool online;
    // Passed to get() as it is. False skips the cached page while online, but offline the cache is
    // still asked.
    bool fromCache;
    // What the server would answer if it were asked. The offline rows say Fresh too, though their
    // request count of 0 shows that the reply is not fetched.
    enum { Fresh, ServerError } network;
    std::vector<std::string> expected;  // the caller's answers, in order
    // Counted at the server, so an answer that came from the cache does not add to it.
    size_t networkRequests;
};
std::ostream& operator<<(std::ostream& out, const TwoStepCase& c) { return out << c.name; }

// The two pages differ in their number of trips, so an answer shows by its content whether it came
// from the cache or from the server.
const Json kCachedPage = {{"trips", {{{"id", 1}}}}};
const Json kFreshPage = {{"trips", {{{"id", 1}}, {{"id", 2}}}}};

// A cache miss is told as a network failure (the error names the miss).
const std::string kNotCachedText = "failure (the network text)";

// Adds the parameter by WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the one of the fixture.
class TwoStepOutcomeTest : public InterfaceManagerTest, public ::testing::WithParamInterface<TwoStepCase> {};

TEST_P(TwoStepOutcomeTest, AnswersAsTheCaseWants) {
    const auto& c = GetParam();
    Reply reply = c.network == TwoStepCase::Fresh ? Reply::json(kFreshPage)
                                                  : Reply::json({{"prompt", "服务器忙"}, {"error_code", 5}}, 500);
    // The page is stored under the same path and parameters that the GET below asks for. Without a
    // stored page the route alone is set, so the first step finds nothing.
    if (c.cached) answers.cachedThenReply("trips/hot/", {{"page", 1}}, kCachedPage, reply);
    else api.on("GET", "/trips/hot/", reply);
    ASSERT_TRUE(answers.setOnline(c.online));

    client->get("trips/hot/", {{"page", 1}}, c.fromCache, recorder.success(), recorder.failure());
    settle();

    std::vector<std::string> expected = c.expected;
    // The localized text is looked up here, while the test runs, and not in the case table; the
    // table carries a marker line that is replaced now.
    for (auto& answer : expected)
        if (answer == kNotCachedText) answer = "failure " + core::localized("ERROR_NETWORK_FAIL");
    EXPECT_EQ(describe(recorder.answers), expected);
    EXPECT_EQ(api.requestCount("/trips/hot/"), c.networkRequests);
    for (const auto& a : recorder.answers) {
        EXPECT_TRUE(a.onMainThread);
        // The stored page is shown before the network is even asked.
        if (a.success && a.json == kCachedPage) {
            EXPECT_EQ(a.requestsSentBefore, 0u);
        }
    }
    // The text alone cannot tell a cache miss from a broken connection, as both give the network
    // text. When the last answer is a failure and the server was not asked, the error code must
    // therefore name the miss.
    if (!recorder.answers.empty() && !recorder.answers.back().success && c.networkRequests == 0) {
        ASSERT_TRUE(recorder.answers.back().error);
        EXPECT_EQ(recorder.answers.back().error->code, http::kNotCached);
    }
}

// These lines are built from the pages above during static initialization, which runs from top to
// bottom within a file, so they must stay below kCachedPage and kFreshPage.
const std::string kCached = "success " + kCachedPage.dump();
const std::string kFresh = "success " + kFreshPage.dump();
const std::string kPrompt = "failure 服务器忙";

// A cached page stays an answer of its own when the network then fails: that row expects the page,
// then the prompt, with one request. A miss while online is not told to the caller, who hears the
// network's answer alone. The names become part of the test names, so they must be unique and hold
// no spaces.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TwoStepOutcomeTest,
    ::testing::Values(
        TwoStepCase{"CachedOnlineGivesCachedThenFresh", true, true, true, TwoStepCase::Fresh, {kCached, kFresh}, 1},
        TwoStepCase{"CachedOnlineThenFailureFollowsTheCachedPage", true, true, true, TwoStepCase::ServerError,
                    {kCached, kPrompt}, 1},
        TwoStepCase{"NotCachedOnlineGivesOneFreshAnswer", false, true, true, TwoStepCase::Fresh, {kFresh}, 1},
        TwoStepCase{"NotCachedOnlineGivesOneFailure", false, true, true, TwoStepCase::ServerError, {kPrompt}, 1},
        TwoStepCase{"CachedOfflineGivesTheCachedPageOnly", true, false, true, TwoStepCase::Fresh, {kCached}, 0},
        TwoStepCase{"NotCachedOfflineFailsWithoutTheNetwork", false, false, true, TwoStepCase::Fresh,
                    {kNotCachedText}, 0},
        TwoStepCase{"NotFromCacheOnlineAsksTheNetworkOnce", true, true, false, TwoStepCase::Fresh, {kFresh}, 1},
        TwoStepCase{"NotFromCacheOfflineAnswersFromTheCache", true, false, false, TwoStepCase::Fresh, {kCached}, 0},
        TwoStepCase{"NotFromCacheOfflineWithoutCacheFails", false, false, false, TwoStepCase::Fresh,
                    {kNotCachedText}, 0}),
    [](const ::testing::TestParamInfo<TwoStepCase>& info) { return std::string(info.param.name); });

// Three GETs give four answers: "first" from the network, then "first" from the cache and "second"
// from the network, and at last, offline, "second" from the cache. The server sees two requests,
// and the last answer shows that a fresh reply replaces the stored one.
TEST_F(InterfaceManagerTest, AnswersFromTheNetworkAreWhatTheCacheGivesLater) {
    api.on("GET", "/users/3/", Reply::json({{"name", "first"}}));
    client->get("users/3/", nullptr, false, recorder.success(), recorder.failure());
    settle();
    api.on("GET", "/users/3/", Reply::json({{"name", "second"}}));

    // Online with fromCache: the page stored by the first request, then the new one.
    client->get("users/3/", nullptr, recorder.success(), recorder.failure());
    settle();
    ASSERT_TRUE(answers.setOnline(false));
    client->get("users/3/", nullptr, recorder.success(), recorder.failure());
    settle();

    EXPECT_EQ(describe(recorder.answers),
              (std::vector<std::string>{R"(success {"name":"first"})", R"(success {"name":"first"})",
                                        R"(success {"name":"second"})", R"(success {"name":"second"})"}));
    EXPECT_EQ(api.requestCount("/users/3/"), 2u);
}

TEST_F(InterfaceManagerTest, OfflineFlagIsReadWhenTheFirstStepEnds) {
    // Going offline while the cached page is on its way: no second step.
    answers.cachedThenFresh("feed/", nullptr, kCachedPage, kFreshPage);
    client->get(
        "feed/", nullptr,
        [&](const std::shared_ptr<RLJSONRequestOperation>& op, Json& json) {
            // Switched off inside the caller's own success block, so the client must run that
            // block before it reads the flag. A flag read at the start of the GET would bring the
            // fresh page as a second answer and one request at the server.
            client->setIsOnline(false);
            recorder.success()(op, json);
        },
        recorder.failure());
    settle();
    EXPECT_EQ(describe(recorder.answers), std::vector<std::string>{kCached});
    EXPECT_EQ(api.requestCount("/feed/"), 0u);
}

// ---- failures ----

struct FailureCase {
    const char* name;
    Reply reply;
    // Left empty in the table when the localized network text is expected; the test puts that text
    // in while it runs.
    std::string message;  // what the caller is told
    std::string domain;
    int code;
};
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class FailureMessageTest : public InterfaceManagerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureMessageTest, TellsTheCallerThePromptOrTheNetworkText) {
    const auto& c = GetParam();
    api.on("GET", "/broken/", c.reply);
    client->get("broken/", nullptr, false, recorder.success(), recorder.failure());
    settle();

    ASSERT_EQ(recorder.answers.size(), 1u);
    const auto& a = recorder.answers[0];
    ASSERT_FALSE(a.success) << a.json.dump();
    ASSERT_TRUE(a.message);
    EXPECT_EQ(*a.message, c.message.empty() ? core::localized("ERROR_NETWORK_FAIL") : c.message);
    ASSERT_TRUE(a.error);
    EXPECT_EQ(a.error->domain, c.domain);
    EXPECT_EQ(a.error->code, c.code);
    // This test passes the recorder's plain blocks, so a line in the log could come from the
    // sign-out hook or the observer alone.
    EXPECT_TRUE(log.empty()) << "no sign-out for other statuses";
}

// The rows follow an answer through its checks. A bad status is reported as such, with the prompt
// if there is one; null and the text "<null>" count as none. Plain text fails on its content type
// before it is parsed, while the cut-off JSON has the right type, reaches the parser and fails
// under "core.json".
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureMessageTest,
    ::testing::Values(
        FailureCase{"PromptOfAServerError", Reply::json({{"prompt", "服务器忙"}, {"error_code", 5}}, 500), "服务器忙",
                    http::kErrorDomain, http::kUnacceptableStatus},
        FailureCase{"NoPromptGivesTheNetworkText", Reply::json({{"detail", "gone"}}, 404), "", http::kErrorDomain,
                    http::kUnacceptableStatus},
        FailureCase{"NullPromptCountsAsMissing", Reply::json({{"prompt", nullptr}}, 400), "", http::kErrorDomain,
                    http::kUnacceptableStatus},
        FailureCase{"NullTextPromptCountsAsMissing", Reply::json({{"prompt", "<null>"}}, 400), "", http::kErrorDomain,
                    http::kUnacceptableStatus},
        FailureCase{"TextBodyIsNotJson", Reply::text("hello"), "", http::kErrorDomain, http::kUnacceptableContentType},
        FailureCase{"BrokenJsonFailsTheParse", Reply::text("{\"trips\": [", "application/json"), "", "core.json", 3840},
        FailureCase{"DroppedConnection", Reply::dropped(), "", http::kErrorDomain, http::kConnectionLost}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// With the server stopped no connection can be made, which has another code than the
// DroppedConnection row above, where the connection was lost after it had been opened.
TEST_F(InterfaceManagerTest, ADeadServerIsAConnectionFailure) {
    api.stop();
    client->get("trips/hot/", nullptr, false, recorder.success(), recorder.failure());
    settle();
    ASSERT_EQ(recorder.failures(), 1u);
    ASSERT_TRUE(recorder.answers[0].error);
    EXPECT_EQ(recorder.answers[0].error->code, http::kConnectionFailure);
    EXPECT_EQ(recorder.answers[0].message, core::localized("ERROR_NETWORK_FAIL"));
}

TEST_F(InterfaceManagerTest, OnlyAJsonObjectIsASuccessAndForAReadAnArray) {
    // A delete or a like acts on its success block: without an answer of the
    // API's shape it must never run. Reads may answer a list.
    struct Case {
        const char* what;
        Reply reply;
        // The two differ in the array row alone: a list will do for a GET but not for a POST.
        bool postSucceeds, getSucceeds;
    } cases[] = {
        {"an object", Reply::json({{"ok", 1}}), true, true},
        {"an empty object", Reply::json(Json::object()), true, true},
        {"an array", Reply::json({1, 2, 3}), false, true},
        {"an empty body", Reply::text("", "application/json"), false, false},
        {"no content", Reply::withStatus(204), false, false},
        {"blank", Reply::text(" \r\n", "application/json"), false, false},
        {"null", Reply::text("null", "application/json"), false, false},
        {"a text", Reply::text("\"deleted\"", "application/json"), false, false},
        {"a number", Reply::text("123", "application/json"), false, false},
        {"true", Reply::text("true", "application/json"), false, false},
        {"a number beyond a double", Reply::text(R"({"a": 1e400})", "application/json"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.on("POST", "/waypoints/delete/", c.reply);
        api.on("GET", "/waypoints/", c.reply);
        // Emptied for each row, and the POST is settled before the GET starts, so answer 0 belongs
        // to the POST and answer 1 to the GET.
        recorder.answers.clear();
        client->post("waypoints/delete/", {{"id", 7}}, recorder.success(), recorder.failure());
        settle();
        client->get("waypoints/", nullptr, false, recorder.success(), recorder.failure());
        settle();
        ASSERT_EQ(recorder.answers.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const auto& a = recorder.answers[i];
            const bool succeeds = i == 0 ? c.postSucceeds : c.getSucceeds;
            SCOPED_TRACE(i == 0 ? "POST" : "GET");
            EXPECT_EQ(a.success, succeeds) << describe(a);
            if (succeeds) continue;
            ASSERT_TRUE(a.error);
            // These failures are laid to the content and not to HTTP. Even the 204, a good status
            // without a body, ends up under "core.json", and so does 1e400, which is well-formed
            // JSON but too large for a double.
            EXPECT_EQ(a.error->domain, "core.json");
            EXPECT_EQ(a.message, core::localized("ERROR_NETWORK_FAIL"));
        }
    }
}

// ---- 401 ----

// A GET's 401 ends the session: the caller hears of the failure with nothing
// of its own to show (the sign-out says it once), then the user is signed out.
TEST_F(InterfaceManagerTest, UnauthorizedGetTellsTheCallerThenSignsOut) {
    // The reply carries a prompt on purpose: the GET cases must hold it back and report "(nil)",
    // while the POST case passes the same text on.
    Reply unauthorized = Reply::json({{"prompt", "请重新登录"}}, 401);
    struct Case {
        const char* name;
        // Kept as a function so that the request starts inside the loop, after the log is cleared
        // and the routes below are set.
        std::function<void()> start;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"get, one step",
         [&] { client->get("me/", nullptr, false, loggingSuccess(), loggingFailure()); },
         {"failure (nil)", "logout", "signout"}},
        {"get, second step after the cached page",
         [&] {
             // Stored inside this case's own start, so the one-step case before it runs without a
             // cached page.
             answers.cache("me/", nullptr, {{"name", "cached"}});
             client->get("me/", nullptr, true, loggingSuccess(), loggingFailure());
         },
         {R"(success {"name":"cached"})", "failure (nil)", "logout", "signout"}},
        {"post never signs out",
         [&] { client->post("me/", {{"a", 1}}, loggingSuccess(), loggingFailure()); },
         {"failure 请重新登录"}},
        {"the plain getPath never signs out",
         [&] {
             // The plain call hands over the operation instead of a message, so the status is read
             // from there; no logout or signout line may follow.
             client->getPath("me/", nullptr, loggingSuccess(),
                             [&](const std::shared_ptr<RLJSONRequestOperation>& op, const std::optional<core::Error>&) {
                                 log.push_back("failure status " + std::to_string(op->statusCode()));
                             });
         },
         {"failure status 401"}},
    };
    api.on("GET", "/me/", unauthorized);
    api.on("POST", "/me/", unauthorized);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.start();
        settle();
        // Comparing the whole log checks the order, that the sign-out happens once, and that its
        // notice carries no object, which would read "signout with object".
        EXPECT_EQ(log, c.expected);
    }
}

// ---- POST ----

TEST_F(InterfaceManagerTest, PostSendsAFormOrJsonWhenAsked) {
    api.on("POST", "/trips/成都/", Reply::json({{"ok", 1}}));
    client->post("trips/成都/", {{"name", "成都 trip"}, {"days", 3}}, recorder.success(), recorder.failure());
    settle();
    auto form = api.lastRequest();
    EXPECT_EQ(form.path, "/trips/成都/");
    EXPECT_EQ(form.formValue("name"), "成都 trip");
    EXPECT_EQ(form.formValue("days"), "3");
    EXPECT_EQ(form.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(form.header("Accept"), "application/json");
    // The parameters of a POST travel in the body and must not show up in the URL as well.
    EXPECT_TRUE(form.query.empty());

    // The presence of the JSONEncoding key switches the body to JSON, even with a null value as
    // here. The nested list is compared as parsed JSON below, so the order of keys in the body
    // does not matter.
    Json withJson = {{"JSONEncoding", nullptr}, {"spots", {{{"id", 1}}, {{"id", 2}}}}, {"note", "好"}};
    client->post("trips/成都/", withJson, recorder.success(), recorder.failure());
    settle();
    auto json = api.lastRequest();
    EXPECT_EQ(json.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(Json::parse(json.body), withJson);  // the key travels along

    // The switch held for that request only.
    client->post("trips/成都/", {{"name", "x"}}, recorder.success(), recorder.failure());
    settle();
    EXPECT_EQ(api.lastRequest().formValue("name"), "x");
    EXPECT_EQ(recorder.successes(), 3u);
}

TEST_F(InterfaceManagerTest, PhotoPostSendsTheParametersAndThePhotoPartWithProgress) {
    api.on("POST", "/photos/", Reply::json({{"photo_id", 9}}));
    core::Data photo(300 * 1024);
    // The cast keeps the low byte. As 7 is odd, the pattern runs through all 256 byte values
    // before it repeats, among them zero and the line-end bytes, so a transfer that treats the
    // photo as text would damage it.
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<uint8_t>(i * 7);
    std::vector<float> progress;
    client->post("photos/", {{"trip_id", 12}, {"caption", "山"}}, photo,
                 [&](float f) { progress.push_back(f); }, recorder.success(), recorder.failure());
    settle();

    ASSERT_EQ(recorder.successes(), 1u);
    EXPECT_EQ(recorder.answers[0].json, Json({{"photo_id", 9}}));
    auto sent = api.lastRequest();
    EXPECT_EQ(sent.formValue("trip_id"), "12");
    EXPECT_EQ(sent.formValue("caption"), "山");
    const auto* part = sent.part("photo");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->fileName, "photo.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    EXPECT_EQ(part->bytes, std::string(photo.begin(), photo.end()));
    ASSERT_FALSE(progress.empty());
    // Equal neighbours are allowed, steps backwards are not, and the last report must be the full
    // 1.0.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
}

// ---- cancel, reachability, cache sizes, the one client ----

TEST_F(InterfaceManagerTest, CancelByPrefixSilencesOnlyThoseRequests) {
    api.on("GET", "/trips/5/waypoints/", Reply::neverAnswers());
    api.on("GET", "/users/5/", Reply::json({{"id", 5}}));
    client->get("trips/5/waypoints/", nullptr, false, recorder.success(), recorder.failure());
    client->get("users/5/", nullptr, false, recorder.success(), recorder.failure());
    // Listed at once; the quick answer may leave the list before the slow request reaches the server.
    auto listed = client->operations();
    // The list is in the order of starting: entry 0 is the trips request and entry 1 the users
    // request, which the checks at the end rely on.
    ASSERT_EQ(listed.size(), 2u);
    // Waits until the server has the slow request, so that the cancel meets one that is really on
    // its way and not one still waiting to be sent.
    ASSERT_TRUE(rltest::runUntil([&] { return api.requestCount("/trips/5/waypoints/") == 1; }));

    client->cancelAllHTTPOperationsWithPrefixPath("/trips/");
    settle();

    // The cancelled request runs neither of its blocks, not even the failure block, so the other
    // request's success stands alone.
    EXPECT_EQ(describe(recorder.answers), std::vector<std::string>{R"(success {"id":5})"});
    EXPECT_TRUE(listed[0]->isCancelled());
    EXPECT_FALSE(listed[1]->isCancelled());
    EXPECT_TRUE(client->operations().empty());
}

TEST_F(InterfaceManagerTest, IsOnlineFollowsTheReachabilityOfTheApiHost) {
    EXPECT_TRUE(client->isOnline());
    ASSERT_TRUE(client->reachability());
    EXPECT_EQ(client->reachability()->host(), "127.0.0.1");
    EXPECT_EQ(client->reachability()->port(), api.port());
    // NotReachable comes before each of the other statuses, so every expected true is a real
    // change back to online and not a value left over from the step before.
    struct Step {
        http::NetworkStatus status;
        bool online;
    };
    // Not known yet counts as online, like every status but "not reachable".
    for (auto step : {Step{http::NetworkStatus::NotReachable, false}, Step{http::NetworkStatus::ReachableViaOther, true},
                      Step{http::NetworkStatus::NotReachable, false}, Step{http::NetworkStatus::Unknown, true},
                      Step{http::NetworkStatus::NotReachable, false}, Step{http::NetworkStatus::ReachableViaWiFi, true}}) {
        SCOPED_TRACE(http::describe(step.status));
        http::Reachability::setForcedStatus(step.status);
        // The forced status reaches the client through the run loop, so isOnline() is read after
        // the client itself reports the new status.
        ASSERT_TRUE(rltest::runUntil([&] { return client->networkReachabilityStatus() == step.status; }));
        EXPECT_EQ(client->isOnline(), step.online);
    }
}

TEST_F(InterfaceManagerTest, CacheIsSizedOnceAndShrinksOnMemoryWarnings) {
    auto cache = http::UrlCache::sharedURLCache();
    // 10485760 is 10 MiB in memory and 209715200 is 200 MiB on disk; the warnings below must leave
    // the disk size as it is.
    EXPECT_EQ(cache->memoryCapacity(), 10485760u);
    EXPECT_EQ(cache->diskCapacity(), 209715200u);

    auto center = core::NotificationCenter::defaultCenter();
    center->post(core::UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache->memoryCapacity(), 8388608u);
    uint64_t previous = cache->memoryCapacity();
    int warnings = 1;
    // From 8388608 the sizes run 6710887, 5368710, 4294968, 3435975, 2748780, 2199024 and then
    // 2097152. The limit of 100 ends the loop if the size should stop falling.
    while (previous > 2097152u && warnings < 100) {
        center->post(core::UIApplicationDidReceiveMemoryWarningNotification);
        ++warnings;
        uint64_t now = cache->memoryCapacity();
        // A fifth less, rounded up, but never under 2 MiB.
        EXPECT_LT(now, previous);
        EXPECT_GE(now, 2097152u);
        // The last step is shorter than a fifth: 2199024 * 0.8 is about 1759219, which the floor
        // lifts to 2097152, so the ratio is checked above the floor alone.
        if (now > 2097152u) {
            EXPECT_NEAR(static_cast<double>(now), previous * 0.8, 1.0);
        }
        previous = now;
    }
    EXPECT_EQ(warnings, 8);  // 10 MiB * 0.8^7 is just above 2 MiB; the 8th warning hits the floor
    center->post(core::UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(cache->memoryCapacity(), 2097152u);
    EXPECT_EQ(cache->diskCapacity(), 209715200u);
}

TEST_F(InterfaceManagerTest, ThereIsOneClient) {
    EXPECT_EQ(RLInterfaceManager::shared(), client);
    // A second client is refused with null, and the next line checks that the attempt left the
    // shared one in place.
    EXPECT_EQ(RLInterfaceManager::allocate(), nullptr);
    EXPECT_EQ(RLInterfaceManager::shared(), client);
}

// ---- 6.x systems answer cache-only requests by hand ----

TEST_F(InterfaceManagerTest, SixSystemsAnswerFromTheCacheWithoutStartingTheRequest) {
    struct Case {
        const char* version;
        bool byHand;
    };
    // 5.1 and 7.0 stand on either side of the 6.x range, so a plain "older than 7" or "6 and
    // newer" test in the client would fail here.
    for (auto c : {Case{"6.0", true}, Case{"6.1.3", true}, Case{"5.1", false}, Case{"7.0", false}}) {
        SCOPED_TRACE(c.version);
        core::Device::setSystemVersion(c.version);
        // Stored anew for each version, because the two-step GET at the end of a round puts the
        // fresh page in the cache.
        answers.cachedThenFresh("notes/", nullptr, kCachedPage, kFreshPage);
        api.clearRequests();
        recorder.answers.clear();

        // The marker in front of the path makes this a cache-only request, the first step of the
        // two-step GET, started here on its own.
        auto first = client->getPath(std::string(RLInterfaceManager::kStepOneMarker) + "notes/", nullptr,
                                     recorder.success(), nullptr);
        // Read before the run loop turns: by hand the operation is already finished when getPath()
        // returns and has no transfer, while on the other versions a transfer exists and the end
        // comes during settle().
        EXPECT_EQ(first->finished, c.byHand);
        EXPECT_EQ(first->transfer() == nullptr, c.byHand);
        settle();
        EXPECT_TRUE(first->isFinished());
        EXPECT_EQ(describe(recorder.answers), std::vector<std::string>{kCached});

        // The whole two-step GET behaves the same either way.
        recorder.answers.clear();
        client->get("notes/", nullptr, recorder.success(), recorder.failure());
        settle();
        EXPECT_EQ(describe(recorder.answers), (std::vector<std::string>{kCached, kFresh}));
        // The requests were cleared at the top of the round, so this one is the second step;
        // neither of the cache-only steps reached the server.
        EXPECT_EQ(api.requestCount("/notes/"), 1u);
    }
}

TEST_F(InterfaceManagerTest, SixSystemCacheMissOfflineFailsWithNothingToSay) {
    // On 7.1 the same miss gives the network text and http::kNotCached, as the case table above
    // shows. On 6.x the failure block still runs once, but with neither message nor error, so a
    // caller must cope with both being absent.
    core::Device::setSystemVersion("6.1");
    ASSERT_TRUE(answers.setOnline(false));
    client->get("missing/", nullptr, recorder.success(), recorder.failure());
    settle();
    ASSERT_EQ(recorder.answers.size(), 1u);
    EXPECT_FALSE(recorder.answers[0].success);
    EXPECT_FALSE(recorder.answers[0].message);
    EXPECT_FALSE(recorder.answers[0].error);
    EXPECT_EQ(api.requestCount(), 0u);
}

}  // namespace
