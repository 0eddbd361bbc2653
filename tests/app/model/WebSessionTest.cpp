// What the service's web pages see of the session: the API host's
// "sessionid", for the web host and the API host only, while a user is
// signed in; and the notice a change of the signed-in user gives.
#include <string>
#include <vector>

#include "app/model/OstraWebSession.h"
#include "platform/core/NotificationCenter.h"
#include "platform/http/Cookie.h"
#include "tests/app/model/AppStateTestSupport.h"

namespace appstate {
namespace {

class WebSessionTest : public AppStateTest {
protected:
    // A cookie as a sign-in answer of `host` would have left it.
    static http::Cookie stored(const std::string& name, const std::string& value, const std::string& host,
                               std::optional<double> expires = std::nullopt) {
        http::Cookie cookie;
        cookie.name = name;
        cookie.value = value;
        cookie.domain = host;
        cookie.expiresDate = expires;
        cookie.httpOnly = true;
        return cookie;
    }
    static std::vector<std::string> hostsOf(const std::vector<http::Cookie>& cookies) {
        std::vector<std::string> hosts;
        for (const auto& c : cookies) hosts.push_back(c.domain + "=" + c.value);
        return hosts;
    }
};

TEST_F(WebSessionTest, TheAPIHostsSessionGoesToTheServiceHostsWhileSignedIn) {
    auto store = http::CookieStorage::shared();
    const double now = core::Date::now().timeIntervalSince1970();
    struct Case {
        const char* what;
        std::string webBase;
        std::vector<http::Cookie> cookies;
        bool signedIn;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"signed out: none, though the store keeps it", "http://www.roamlight.com",
         {stored("sessionid", "s1", "127.0.0.1", now + 3600)}, false, {}},
        {"web and API host each get it", "http://www.roamlight.com",
         {stored("sessionid", "s1", "127.0.0.1", now + 3600)}, true, {"www.roamlight.com=s1", "127.0.0.1=s1"}},
        {"one host serving both gets it once", api.baseUrl(),
         {stored("sessionid", "s1", "127.0.0.1")}, true, {"127.0.0.1=s1"}},
        {"other cookies and other hosts' sessions stay", "http://www.roamlight.com",
         {stored("csrftoken", "t", "127.0.0.1"), stored("sessionid", "x", "tracker.example")}, true, {}},
        {"an expired session is none", "http://www.roamlight.com",
         {stored("sessionid", "old", "127.0.0.1", now - 60)}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store->deleteAllCookies();
        for (const auto& cookie : c.cookies) store->setCookie(cookie);
        setOstraWebBase(c.webBase);
        const auto pages = webSession::cookiesForPages(c.signedIn);
        EXPECT_EQ(hostsOf(pages), c.expected);
        for (const auto& cookie : pages) {
            EXPECT_EQ(cookie.name, "sessionid");
            EXPECT_EQ(cookie.path, "/");
            EXPECT_TRUE(cookie.isSessionOnly()) << "the engine keeps it in memory only";
            EXPECT_TRUE(cookie.httpOnly);
        }
    }
}

TEST_F(WebSessionTest, AChangeOfTheSignedInUserIsToldOnce) {
    auto model = launch();
    int told = 0;
    core::NotificationCenter::defaultCenter()->addObserverForName(VNOTIFICATION_SIGNED_IN_USER_CHANGED, nullptr,
                                                                  [&](const core::Notification&) { ++told; });
    const struct {
        const char* what;
        uint64_t user;  // 0: nobody
        int told;
    } steps[] = {{"sign-in", 7, 1}, {"the same user again", 7, 1}, {"another user", 8, 2}, {"sign-out", 0, 3},
                 {"still nobody", 0, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        model->setCurrentUserInfo(step.user ? makeUser(step.user) : nullptr);
        EXPECT_EQ(told, step.told);
        EXPECT_EQ(OstraModel::signedInUserId(), step.user);
    }
}

}  // namespace
}  // namespace appstate
