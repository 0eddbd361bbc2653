// The sign-in token belongs to the API host: it is sent there only, taken
// only from its answers, and only its 401 signs the user out. A second
// fixture server on another port poses as the outside geocoder.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/map/OstraGeo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/RLInterfaceManager.h"
#include "platform/core/UserDefaults.h"
#include "tests/app/net/NetTestSupport.h"
#include "tests/support/ApiFixture.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

namespace {

using Reply = rltest::ApiFixture::Reply;
// Checks that the sign-in token, and the sign-out that follows a 401, are tied to one origin, the
// API base. Two fixture servers run side by side, one set as the API base and one as the
// geocoder's, and a token is stored before each fixture test. Lookups through the real geocoder go
// to the second server and older-stack requests to the first, after which the tests compare the
// headers received, the token stored and the sign-outs recorded.
constexpr const char* kGeocodePath = "/maps/api/geocode/json";
constexpr const char* kToken = "Bearer signed-in";

// Success and failure count alike, because the tests need to know that a lookup is over, whatever
// the answer made of it.
struct GeoEnds : OstraGeoDelegate {
    int ends = 0;
    void geoSucceedForWaypoint(std::shared_ptr<OstraWaypoint>) override { ++ends; }
    void geoFailedForWaypoint(std::shared_ptr<OstraWaypoint>) override { ++ends; }
};

class SignInTokenHost : public ::testing::Test {
protected:
    // The members are built before this body runs, so both servers have their base URLs by now and
    // the token is stored after the temporary home exists.
    SignInTokenHost() {
        setOstraAPIBase(api.baseUrl());
        OstraGeo::setGeocoderBase(geocoderHost.baseUrl());
        core::UserDefaults::standardUserDefaults()->setObject(kToken, OstraJsonRequest::kAuthorizationKey);
        geocoder->setDelegate(ends);
    }
    std::optional<std::string> storedToken() const {
        return core::UserDefaults::standardUserDefaults()->stringForKey(OstraJsonRequest::kAuthorizationKey);
    }
    // One waypoint lookup through the real geocoder, to its end.
    void lookUp() {
        auto w = std::make_shared<OstraWaypoint>();
        w->setCoordinate({39.9, 116.4});
        // Waiting for a rise, not for a fixed count, lets a test call this more than once.
        const int before = ends->ends;
        geocoder->getGeoLocationForWaypoint(w);
        ASSERT_TRUE(rltest::runUntil([&] { return ends->ends > before; }, 10, "the geocoder's end"));
    }
    // One older-stack request to the API, to its delivery.
    void askTheApi(const std::string& path) {
        bool done = false;
        auto r = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
        r->setSucceedBlock([&](auto) { done = true; });
        r->setFailedBlock([&](auto, auto) { done = true; });
        accessor->startAsyncRequest(r);
        ASSERT_TRUE(rltest::runUntil([&] { return done; }, 10, "the API's answer"));
    }

    rltest::TempHome home;
    rltest::ApiFixture api;
    rltest::ApiFixture geocoderHost;
    nettest::HookRecorder hooks;
    std::shared_ptr<OstraHTTPAccessor> accessor = std::make_shared<OstraHTTPAccessor>();
    std::shared_ptr<OstraGeo> geocoder = std::make_shared<OstraGeo>();
    std::shared_ptr<GeoEnds> ends = std::make_shared<GeoEnds>();
};

TEST(SignInTokenOrigin, TheApiHostIsItsSchemeHostAndPort) {
    rltest::TempHome home;
    setOstraAPIBase("http://api.example.com");
    struct Case {
        const char* url;
        bool api;
    } cases[] = {
        {"http://api.example.com/trips/", true},
        {"http://api.example.com:80/trips/", true},
        {"HTTP://API.Example.com/trips/", true},
        {"http://api.example.com:8080/trips/", false},
        {"https://api.example.com/trips/", false},
        {"http://maps.example.com/trips/", false},
        {"http://api.example.com.evil.net/trips/", false},
        {"http://evil.net/api.example.com/", false},
        {"not a url", false},
    };
    // The base names no port, so :80 is the same origin and :8080 is not, and letter case in
    // scheme and host does not count. The evil.net rows rule out shortcuts: a prefix comparison
    // would accept the first, a search for the host name anywhere in the URL both.
    for (const auto& c : cases) EXPECT_EQ(isOstraAPIURL(c.url), c.api) << c.url;
}

TEST_F(SignInTokenHost, TheTokenGoesToTheApiHostOnlyNotToTheGeocoderOnAnotherPort) {
    geocoderHost.on("GET", kGeocodePath, Reply::json({{"results", Json::array()}}));
    api.on("GET", "/me/", Reply::json({{"id", 1}}));
    lookUp();
    askTheApi("me/");
    ASSERT_EQ(geocoderHost.requestCount(kGeocodePath), 1u);
    EXPECT_EQ(geocoderHost.lastRequest().header("Authorization"), std::nullopt);
    EXPECT_EQ(api.lastRequest().header("Authorization"), kToken);

    // A URL changed after the request was made still never carries it away.
    auto moved = OstraJsonRequest::requestWithURL(ostraAPIURL("me/"));
    // The request was made with an API URL, so a header chosen at that moment would travel along;
    // it has to depend on the URL in place when the request is sent.
    moved->url = core::Url::fromString(geocoderHost.url(kGeocodePath));
    bool done = false;
    moved->setFailedBlock([&](auto, auto) { done = true; });
    moved->setSucceedBlock([&](auto) { done = true; });
    accessor->startAsyncRequest(moved);
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    EXPECT_EQ(geocoderHost.lastRequest().header("Authorization"), std::nullopt);
}

TEST_F(SignInTokenHost, OnlyTheApiHostsAnswerReplacesTheToken) {
    // Both hosts serve this same body, so the body cannot explain a difference. Type and token are
    // joined with a space for storing: "Bearer" and "planted" become "Bearer planted".
    const Json token = {{"access_token", {{"token_type", "Bearer"}, {"access_token", "planted"}}}};
    geocoderHost.on("GET", kGeocodePath, Reply::json(token));
    lookUp();
    EXPECT_EQ(storedToken(), kToken) << "an outside host cannot plant a token";

    api.on("POST", "/accounts/login/", Reply::json(token));
    bool done = false;
    auto login = OstraJsonRequest::requestWithURL(ostraAPIURL("accounts/login/"));
    // Setting a post value makes the request a POST, the method the handler above is registered
    // for.
    login->setPostValue("x", "password");
    login->setSucceedBlock([&](auto) { done = true; });
    accessor->startAsyncRequest(login);
    ASSERT_TRUE(rltest::runUntil([&] { return done; }));
    EXPECT_EQ(storedToken(), "Bearer planted") << "the API's sign-in answer still sets it";
}

TEST_F(SignInTokenHost, OnlyTheApiHostsUnauthorizedSignsOut) {
    geocoderHost.on("GET", kGeocodePath, Reply::json({{"error", "key"}}, 401));
    geocoderHost.on("GET", "/outside/", Reply::json({{"prompt", "no"}}, 401));
    lookUp();
    // The newer client, sent off its host by a full URL in a path.
    bool failed = false;
    RLInterfaceManager::shared()->get(geocoderHost.url("/outside/"), nullptr, false, nullptr,
                                      [&](const auto&, const auto&) { failed = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return failed; }));
    // Shows that the request did leave for the other host; without it, the absence of a sign-out
    // would prove nothing.
    ASSERT_EQ(geocoderHost.requestCount("/outside/"), 1u);
    rltest::drain();
    EXPECT_EQ(hooks.logouts, 0);
    EXPECT_TRUE(hooks.toasts.empty()) << "no \"sign in again\"";

    api.on("GET", "/me/", Reply::json({{"prompt", "Session expired"}}, 401));
    askTheApi("me/");
    EXPECT_EQ(hooks.logouts, 1);
    // The flag is still true from the request above and would end the wait at once.
    failed = false;
    RLInterfaceManager::shared()->get("me/", nullptr, false, nullptr, [&](const auto&, const auto&) { failed = true; });
    ASSERT_TRUE(rltest::runUntil([&] { return failed; }));
    // Two, not one: no hook here marks the user signed out after the first 401, so the newer
    // client's own 401 signs out again.
    EXPECT_EQ(hooks.logouts, 2);
}

}  // namespace
