/*
 * Follows cookies from the Set-Cookie text of an answer through CookieStorage into the Cookie
 * header of later requests, and through Cookies.json into the next launch. Parsing and matching
 * are tested on plain objects, the rest with HTTP exchanges against the fixture's api and with the
 * shared store. core::resetProcessState() plays the part of a relaunch: the next
 * CookieStorage::shared() is a new store that reads the file, so a test has to put the file in
 * place before that call. Times come from the main run loop's clock, which tests can set and
 * advance.
 */
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Reset.h"
#include "platform/http/CookieStorage.h"
#include "platform/http/UrlParts.h"
#include "tests/platform/http/HttpTestSupport.h"

namespace {

using namespace rltest;
using http::Cookie;
using http::CookieStorage;
using Reply = ApiFixture::Reply;

// Reads the run loop's clock and not the system's, so setNow() and advance() decide when a cookie
// expires.
double now() { return core::RunLoop::main().now(); }

// Without an expiry the result is a session cookie, which is not written for the next launch. The
// flags secure and httpOnly keep their defaults, and callers set them afterwards.
Cookie makeCookie(std::string name, std::string value, std::string domain, std::string path = "/",
                  std::optional<double> expires = std::nullopt) {
    Cookie c;
    c.name = std::move(name);
    c.value = std::move(value);
    c.domain = std::move(domain);
    c.path = std::move(path);
    c.expiresDate = expires;
    c.created = now();
    return c;
}

TEST(CookieParsing, SetCookieHeadersFromAnswers) {
    TempHome home;
    // A fixed round time makes the expiry values below easy to check: Max-Age=3600 has to give
    // 2000003600.
    core::RunLoop::main().setNow(2000000000);
    struct Case {
        const char* header;
        const char* url;
        std::optional<Cookie> expected;  // nullopt: refused
    };
    // Builds the cookie a row expects. A domain without a leading dot belongs to that one host;
    // with the dot it covers subdomains as well.
    auto expect = [](std::string name, std::string value, std::string domain, std::string path, std::optional<double> expires,
                     bool secure = false, bool httpOnly = false) {
        Cookie c = makeCookie(name, value, domain, path, expires);
        c.secure = secure;
        c.httpOnly = httpOnly;
        return std::optional<Cookie>(c);
    };
    // Without a usable Path the directory of the URL is taken: /x/y/z gives /x/y. A Domain
    // attribute is lowered in case and gets a leading dot, except for an IP address that equals
    // the host. Max-Age wins over Expires, so 100 gives 2000000100. Max-Age=0 gives a time one
    // second in the past, and Max-Age=soon is ignored.
    const std::vector<Case> cases = {
        {"sessionid=abc123; Path=/; HttpOnly", "http://api.example.com/accounts/login/",
         expect("sessionid", "abc123", "api.example.com", "/", std::nullopt, false, true)},
        {"a=b", "http://h.com/x/y/z", expect("a", "b", "h.com", "/x/y", std::nullopt)},
        {"a=b", "http://h.com/", expect("a", "b", "h.com", "/", std::nullopt)},
        {" a = b c ; Secure", "https://h.com/", expect("a", "b c", "h.com", "/", std::nullopt, true)},
        {"a=b; Domain=.Example.com", "http://api.example.com/", expect("a", "b", ".example.com", "/", std::nullopt)},
        {"a=b; Domain=example.com", "http://example.com/", expect("a", "b", ".example.com", "/", std::nullopt)},
        {"a=b; Max-Age=3600", "http://h.com/", expect("a", "b", "h.com", "/", 2000003600.0)},
        {"a=b; Expires=Wed, 21 Oct 2037 07:28:00 GMT", "http://h.com/", expect("a", "b", "h.com", "/", 2139722880.0)},
        {"a=b; Max-Age=100; Expires=Wed, 21 Oct 2037 07:28:00 GMT", "http://h.com/", expect("a", "b", "h.com", "/", 2000000100.0)},
        {"a=b; Max-Age=0", "http://h.com/", expect("a", "b", "h.com", "/", 1999999999.0)},
        {"a=b; Max-Age=soon", "http://h.com/", expect("a", "b", "h.com", "/", std::nullopt)},
        {"a=b; Path=relative", "http://h.com/p/q", expect("a", "b", "h.com", "/p", std::nullopt)},
        {"a=b; Domain=127.0.0.1", "http://127.0.0.1:8000/", expect("a", "b", "127.0.0.1", "/", std::nullopt)},
        {"a=; Path=/", "http://h.com/", expect("a", "", "h.com", "/", std::nullopt)},
        {"a=b; Domain=other.com", "http://api.example.com/", std::nullopt},
        {"a=b; Domain=ample.com", "http://example.com/", std::nullopt},
        {"a=b; Domain=0.0.1", "http://127.0.0.1/", std::nullopt},
        {"noequals", "http://h.com/", std::nullopt},
        {"=value", "http://h.com/", std::nullopt},
        {"a=b\x01", "http://h.com/", std::nullopt},
        {"a=b", "ftp://h.com/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto got = Cookie::fromSetCookie(c.header, c.url, now());
        // Refused rows end here. Among them are domains that do not cover the host: ample.com is
        // the tail of example.com as text, but not from a dot onwards, and an IP address has no
        // parent domains, so 0.0.1 fails too. So do a missing name or equals sign, a control
        // character and a URL that is not HTTP.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_EQ(got->name, c.expected->name);
        EXPECT_EQ(got->value, c.expected->value);
        EXPECT_EQ(got->domain, c.expected->domain);
        EXPECT_EQ(got->path, c.expected->path);
        EXPECT_EQ(got->expiresDate, c.expected->expiresDate);
        EXPECT_EQ(got->secure, c.expected->secure);
        EXPECT_EQ(got->httpOnly, c.expected->httpOnly);
    }
}

TEST(CookieParsing, PropertiesRoundTripAndBadDictionaries) {
    TempHome home;
    // The value contains an equals sign to show that it is kept whole on the way through the
    // dictionary.
    Cookie c = makeCookie("sessionid", "v=1", ".example.com", "/api", 2100000000.0);
    c.secure = true;
    c.httpOnly = true;
    Json p = c.properties();
    EXPECT_EQ(p["Name"], "sessionid");
    EXPECT_EQ(p["Domain"], ".example.com");
    EXPECT_EQ(p["Expires"], 2100000000.0);
    auto back = Cookie::fromProperties(p, now());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->sameIdentity(c));
    EXPECT_EQ(back->value, "v=1");
    EXPECT_EQ(back->expiresDate, c.expiresDate);
    EXPECT_TRUE(back->secure);
    EXPECT_TRUE(back->httpOnly);

    // A cookie without an expiry must come back without one, not with an expiry of zero, which
    // would make it long expired.
    Cookie session = makeCookie("s", "1", "h.com");
    auto sessionBack = Cookie::fromProperties(session.properties(), now());
    ASSERT_TRUE(sessionBack);
    EXPECT_TRUE(sessionBack->isSessionOnly());

    // Stored dictionaries come back from user defaults: anything may be in them.
    Json good = {{"Name", "a"}, {"Value", "b"}, {"Domain", "h.com"}};
    // Both helpers start from a copy of the valid dictionary, so a row differs from it in one key
    // and a refusal can be traced to that key.
    auto with = [&](const char* key, Json value) {
        Json d = good;
        d[key] = std::move(value);
        return d;
    };
    auto without = [&](const char* key) {
        Json d = good;
        d.erase(key);
        return d;
    };
    // Name, Value and Domain are required and must be text. The string "<null>" is refused as a
    // name like a real null. A semicolon would end the value early in a Cookie header and a
    // newline would break the header, so neither is accepted. The last two rows are not
    // dictionaries at all.
    for (const Json& bad : {without("Name"), without("Value"), without("Domain"), with("Name", nullptr), with("Name", "<null>"),
                            with("Name", 42), with("Value", Json::array()), with("Domain", ""), with("Value", "a;b"),
                            with("Name", "x\ny"), Json("sessionid"), Json::array()}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_FALSE(Cookie::fromProperties(bad, now()));
    }
    // An expiry stored as text is accepted when it reads as a number.
    auto textual = Cookie::fromProperties(with("Expires", "2100000000"), now());
    ASSERT_TRUE(textual);
    EXPECT_EQ(textual->expiresDate, 2100000000.0);
    // A path of the wrong type costs only the path, which falls back to "/", because unlike the
    // name it is not required.
    auto badPath = Cookie::fromProperties(with("Path", 7), now());
    ASSERT_TRUE(badPath);
    EXPECT_EQ(badPath->path, "/");
}

TEST(CookieStore, SendsOnlyMatchingLiveCookies) {
    TempHome home;
    CookieStorage store;
    double t = now();
    store.setCookie(makeCookie("root", "1", "api.example.com", "/"));
    store.setCookie(makeCookie("trips", "2", "api.example.com", "/trips"));
    store.setCookie(makeCookie("wide", "3", ".example.com", "/"));
    store.setCookie(makeCookie("other", "4", "other.com", "/"));
    store.setCookie(makeCookie("brief", "5", "api.example.com", "/", t + 60));
    Cookie secure = makeCookie("secure", "6", "api.example.com");
    secure.secure = true;
    store.setCookie(secure);

    // The longest path comes first and equal paths follow in the order they were stored. The
    // secure cookie is left out because the URL is plain http.
    EXPECT_EQ(store.cookieHeaderForURL("http://api.example.com/trips/7/"), "trips=2; root=1; wide=3; brief=5");
    // /trips is a prefix of /tripsx as text, but a path matches only up to a slash or its end, so
    // that cookie stays out. Over https the secure one joins.
    EXPECT_EQ(store.cookieHeaderForURL("https://api.example.com/tripsx"), "root=1; wide=3; brief=5; secure=6");
    // .example.com covers any subdomain and the bare domain, but not notexample.com, where no dot
    // comes before the matching part.
    EXPECT_EQ(store.cookieHeaderForURL("http://www.example.com/"), "wide=3");
    EXPECT_EQ(store.cookieHeaderForURL("http://example.com/"), "wide=3");
    EXPECT_EQ(store.cookieHeaderForURL("http://notexample.com/"), "");
    EXPECT_EQ(store.cookieHeaderForURL("not a url"), "");

    // One second past the 60 that the brief cookie was given.
    advance(61);
    EXPECT_EQ(store.cookieHeaderForURL("http://api.example.com/"), "root=1; wide=3") << "expired cookies are not sent";

    // Name, domain and path are the same as before, so this replaces the stored cookie instead of
    // adding a second one.
    store.setCookie(makeCookie("root", "changed", "api.example.com"));
    // The value is left empty since deletion goes by identity, not by value.
    store.deleteCookie(makeCookie("wide", "", ".example.com"));
    EXPECT_EQ(store.cookieHeaderForURL("http://api.example.com/"), "root=changed");
    // Servers delete a cookie by sending it again with a past expiry, so storing one has to remove
    // the old entry.
    store.setCookie(makeCookie("root", "x", "api.example.com", "/", now() - 1));
    EXPECT_EQ(store.cookiesForURL("http://api.example.com/").size(), 0u) << "an expired cookie deletes the stored one";
    store.deleteAllCookies();
    EXPECT_TRUE(store.cookies().empty());
}

class CookieExchange : public HttpTest {};

TEST_F(CookieExchange, CookiesOfAnswersGoBackWithMatchingRequests) {
    api.on("POST", "/accounts/login/",
           Reply::json({{"user", {{"id", 1}}}}).cookie("sessionid=s1; Path=/; Max-Age=864000").cookie("csrftoken=c1; Path=/accounts"));
    api.on("GET", "/trips/hot/", Reply::json({}));
    api.on("GET", "/accounts/me/", Reply::json({}));

    http::Request login = get("/accounts/login/");
    login.method = "POST";
    login.formFields = {{"username", "ann"}};
    auto answer = fetch(login);
    ASSERT_EQ(answer.cookies.size(), 2u);
    EXPECT_EQ(answer.cookies[0].name, "sessionid");
    // The store was still empty when the login went out, so the request carried no cookies; those
    // of the answer apply from the next request on.
    EXPECT_TRUE(api.lastRequest().cookies.empty());

    fetch(get("/trips/hot/"));
    // csrftoken is limited to /accounts, so it is not sent to /trips/hot/.
    EXPECT_EQ(api.lastRequest().cookies, (Pairs{{"sessionid", "s1"}}));
    fetch(get("/accounts/me/"));
    // Both match here, and /accounts, being the longer path, comes before /.
    EXPECT_EQ(api.lastRequest().cookies, (Pairs{{"csrftoken", "c1"}, {"sessionid", "s1"}}));

    auto stored = CookieStorage::shared()->cookiesForURL(api.url("/accounts/me/"));
    ASSERT_EQ(stored.size(), 2u);

    http::Request without = get("/trips/hot/");
    // The shared store still has a matching cookie, so an empty list proves that the flag keeps it
    // from being sent.
    without.handleCookies = false;
    fetch(without);
    EXPECT_TRUE(api.lastRequest().cookies.empty());

    // A private store instead of the shared one.
    auto own = std::make_shared<CookieStorage>();
    http::Request isolated = get("/accounts/login/");
    isolated.method = "POST";
    isolated.cookieStorage = own;
    // Takes the place of the answer registered for this method and path at the start of the test.
    api.on("POST", "/accounts/login/", Reply::json({}).cookie("sessionid=private; Path=/"));
    fetch(isolated);
    // The private store received the new cookie while the shared one still has s1 under the same
    // name, host and path: the answer went to one store only.
    EXPECT_EQ(own->cookieHeaderForURL(api.url("/")), "sessionid=private");
    EXPECT_EQ(CookieStorage::shared()->cookieHeaderForURL(api.url("/trips/")), "sessionid=s1");
}

TEST_F(CookieExchange, PersistentCookiesSurviveARelaunch) {
    auto store = CookieStorage::shared();
    store->setCookie(makeCookie("sessionid", "keep", "127.0.0.1", "/", now() + 86400));
    // No expiry makes this a session cookie, so it must be gone after the relaunch.
    store->setCookie(makeCookie("temp", "drop", "127.0.0.1"));
    std::filesystem::path file = core::AppHome::library() / "Cookies.json";
    ASSERT_TRUE(core::fileExists(file));

    core::resetProcessState();  // the next launch
    auto relaunched = CookieStorage::shared();
    // The old store is still held by the pointer above, so a new one cannot happen to sit at the
    // same address and the comparison is reliable.
    EXPECT_NE(relaunched, store);
    EXPECT_EQ(relaunched->cookieHeaderForURL(api.url("/")), "sessionid=keep");
    EXPECT_FALSE(relaunched->loadError());

    relaunched->deleteCookie(makeCookie("sessionid", "", "127.0.0.1"));
    core::resetProcessState();
    EXPECT_TRUE(CookieStorage::shared()->cookies().empty()) << "deletion is saved too";
}

TEST_F(CookieExchange, CorruptCookieFileIsKeptAsideNotFatal) {
    std::filesystem::path file = core::AppHome::library() / "Cookies.json";
    // The samples fail in different ways: no JSON at all, valid JSON of the wrong shape, a file
    // cut short, an empty file, a bare number, and a number too large for a double.
    for (const char* broken : {"not json", "{\"cookies\": 5}", "{\"cookies\": [{\"Name\":", "", "42",
                               "{\"cookies\": [{\"Expires\": 1e400}]}"}) {
        SCOPED_TRACE(broken);
        // Drops the store of the previous pass first, so that the next shared() call reads the
        // file written below.
        core::resetProcessState();
        for (const auto& name : core::listDirectory(core::AppHome::library())) {
            // Matching by prefix also removes the copies set aside by earlier passes, so the check
            // for broken-1 sees the copy from this pass.
            if (name.rfind("Cookies.json", 0) == 0) {
                EXPECT_TRUE(core::removeItem(core::AppHome::library() / name).ok());
            }
        }
        ASSERT_TRUE(core::writeAtomically(file, std::string(broken)).ok());
        auto store = CookieStorage::shared();
        EXPECT_TRUE(store->cookies().empty());
        ASSERT_TRUE(store->loadError());
        EXPECT_EQ(core::readText(core::AppHome::library() / "Cookies.json.broken-1"), broken);
        // A failed load must not stop later saves: the new cookie has to survive the next
        // relaunch.
        store->setCookie(makeCookie("sessionid", "fresh", "127.0.0.1", "/", now() + 100));
        core::resetProcessState();
        EXPECT_EQ(CookieStorage::shared()->cookieHeaderForURL(api.url("/")), "sessionid=fresh");
    }

    // One bad entry costs only itself.
    Json mixed = {{"version", 1},
                  {"cookies", {{{"Name", "ok"}, {"Value", "1"}, {"Domain", "127.0.0.1"}, {"Expires", now() + 100}},
                               {{"Name", nullptr}, {"Value", "2"}, {"Domain", "127.0.0.1"}},
                               "junk"}}};
    core::resetProcessState();
    ASSERT_TRUE(core::writeAtomically(file, mixed.dump()).ok());
    // The entry with a null name and the bare string are skipped and the good one is loaded. Since
    // the file as a whole could be read, no load error is reported.
    EXPECT_EQ(CookieStorage::shared()->cookieHeaderForURL(api.url("/")), "ok=1");
    EXPECT_FALSE(CookieStorage::shared()->loadError());
}

TEST_F(CookieExchange, AnUnreadableCookieFileIsKeptAsideNotWrittenOver) {
    std::filesystem::path file = core::AppHome::library() / "Cookies.json";
    CookieStorage::shared()->setCookie(makeCookie("sessionid", "signed-in", "127.0.0.1", "/", now() + 1000));
    const auto before = core::readText(file);
    ASSERT_TRUE(before);

    core::resetProcessState();
    // Active only while the shared store loads. It is switched off right after, so that the checks
    // below can read the files again.
    core::simulateUnreadable(file);
    auto store = CookieStorage::shared();
    core::simulateUnreadable(std::nullopt);
    ASSERT_TRUE(store->loadError());
    // This save writes a new Cookies.json, which would destroy the old session if the unreadable
    // file had not been moved aside first.
    store->setCookie(makeCookie("other", "1", "127.0.0.1", "/", now() + 100));
    EXPECT_EQ(core::readText(core::AppHome::library() / "Cookies.json.broken-1"), before)
        << "the session the file held is kept";
}

TEST_F(CookieExchange, InterruptedSaveKeepsThePreviousFile) {
    auto store = CookieStorage::shared();
    store->setCookie(makeCookie("sessionid", "old", "127.0.0.1", "/", now() + 100));
    std::filesystem::path file = core::AppHome::library() / "Cookies.json";
    auto before = core::readText(file);
    // Has to come after the first save, because it makes the next write fail partway.
    core::simulateCrashOnNextWrite(true);
    store->setCookie(makeCookie("sessionid", "new", "127.0.0.1", "/", now() + 100));
    EXPECT_TRUE(store->saveError());
    // The file still has the old content in full, so a write must not touch it before the new
    // content is complete.
    EXPECT_EQ(core::readText(file), before);
    core::resetProcessState();
    EXPECT_EQ(CookieStorage::shared()->cookieHeaderForURL(api.url("/")), "sessionid=old");
}

}  // namespace

// Forms and "Cookie" headers as a server reads them (the fixture and the
// stand-in web API do).
TEST(RequestTextParsing, FormsAndCookieHeadersReadAsNameValuePairs) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // A plus sign and %20 both mean a space, and %C3%BC are the two UTF-8 bytes of ü. A field
    // without an equals sign gets an empty value, the gap between two ampersands gives nothing,
    // and broken escapes such as %zz stay as they are.
    const std::vector<std::pair<std::string, Pairs>> forms = {
        {"a=1&b=x%20y", {{"a", "1"}, {"b", "x y"}}},
        {"name=Z%C3%BCrich+HB", {{"name", "Zürich HB"}}},
        {"flag&&empty=", {{"flag", ""}, {"empty", ""}}},
        {"bad=%zz%4", {{"bad", "%zz%4"}}},
        {"", {}},
    };
    for (const auto& [text, expected] : forms) EXPECT_EQ(http::formDecode(text), expected) << text;
    // A pair is split at its first equals sign, so x=y stays whole as a value. A pair without a
    // name is dropped, and a semicolon at the end adds no empty pair.
    const std::vector<std::pair<std::string, Pairs>> cookies = {
        {"sessionid=abc; csrftoken=x=y", {{"sessionid", "abc"}, {"csrftoken", "x=y"}}},
        {"=nameless; ok=1;", {{"ok", "1"}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cookies) EXPECT_EQ(http::cookieHeaderPairs(text), expected) << text;
}
