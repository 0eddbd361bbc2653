#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Url.h"

using core::QueryItem;
using core::Url;

TEST(Url, SplitsValidUrlsIntoTheirParts) {
    struct Case {
        std::string text, scheme, host;
        std::optional<int> port;
        std::string path;
        std::optional<std::string> query, fragment;
    };
    const std::vector<Case> cases = {
        {"http://api.example.com:8080/trips/12/?page=2&count=20#top", "http", "api.example.com", 8080, "/trips/12",
         "page=2&count=20", "top"},
        {"https://h/", "https", "h", std::nullopt, "/", std::nullopt, std::nullopt},
        {"http://h", "http", "h", std::nullopt, "", std::nullopt, std::nullopt},
        {"http://h/?", "http", "h", std::nullopt, "/", "", std::nullopt},
        {"http://h:/x", "http", "h", std::nullopt, "/x", std::nullopt, std::nullopt},
        {"mailto:a@b.c", "mailto", "", std::nullopt, "a@b.c", std::nullopt, std::nullopt},
        {"tel://10086", "tel", "10086", std::nullopt, "", std::nullopt, std::nullopt},
        {"http://[::1]:3000/x", "http", "::1", 3000, "/x", std::nullopt, std::nullopt},
        {"roamlight://trip?id=5", "roamlight", "trip", std::nullopt, "", "id=5", std::nullopt},
        {"HTTP://Host.COM/A%20B/", "HTTP", "Host.COM", std::nullopt, "/A B", std::nullopt, std::nullopt},
        {"javascript:alert(1)", "javascript", "", std::nullopt, "alert(1)", std::nullopt, std::nullopt},
        {"itms-apps://itunes.example.com/app/id1", "itms-apps", "itunes.example.com", std::nullopt, "/app/id1",
         std::nullopt, std::nullopt},
        {"http://h/a#", "http", "h", std::nullopt, "/a", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto url = Url::fromString(c.text);
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
    }
    auto withUser = Url::fromString("ftp://me:secret@files.example.com/pub");
    ASSERT_TRUE(withUser);
    EXPECT_EQ(withUser->user(), "me");
    EXPECT_EQ(withUser->password(), "secret");
    EXPECT_EQ(withUser->host(), "files.example.com");
    EXPECT_TRUE(Url::fromString("HTTP://h")->isScheme("http"));
    EXPECT_EQ(Url::fromString("http://h/a%20b/")->encodedPath(), "/a%20b/");
}

TEST(Url, TextThatIsNotAUrlGivesNone) {
    const std::vector<std::string> bad = {
        "",
        " ",
        "http://a b.com/",
        " http://h/",
        "www.example.com/x",       // no scheme
        "//h/x",                   // no scheme
        "/just/a/path",
        "1http://h/",              // a scheme starts with a letter
        "ht tp://h/",
        std::string("http://h/\x01", 10),
        std::string("http://h/a\0b", 12),
        "http://h/\x7F",
        "http://h/\xE4\xB8\xAD",   // non-ASCII must be escaped first
        "http://h/<script>",
        "http://h/\"q\"",
        "http://h/{x}",
        "http://h/a|b",
        "http://h/a\\b",
        "http://h/%zz",
        "http://h/%4",
        "http://h/100%",
        "http://h/a#b#c",
        "http://h:99999/",
        "http://h:80a/",
        "http://h:123456/",
        "http://h/a[1]",
        "http://[::1/",
        "http://[zz]/",
        "http://h/\n",
    };
    for (const auto& text : bad) EXPECT_FALSE(Url::fromString(text).has_value()) << '"' << text << '"';
}

TEST(Url, QueryItemsAreDecodedAndToleratePoorlyFormedPieces) {
    auto url = Url::fromString("roamlight://open?a=1&b&c=%E4%B8%AD&&d=x=y&e=a+b&f=%FF&a=2&=v");
    ASSERT_TRUE(url);
    const std::vector<QueryItem> expected = {
        {"a", "1"}, {"b", std::nullopt}, {"c", "\xE4\xB8\xAD"}, {"d", "x=y"}, {"e", "a+b"},
        {"f", "%FF"},  // does not decode as UTF-8: kept as written
        {"a", "2"}, {"", "v"},
    };
    EXPECT_EQ(url->queryItems(), expected);
    EXPECT_EQ(url->queryValue("a"), "1");
    EXPECT_EQ(url->queryValue("b"), std::nullopt);
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);
    EXPECT_TRUE(Url::fromString("http://h/x")->queryItems().empty());
    EXPECT_TRUE(Url::fromString("http://h/x?")->queryItems().empty());
}

TEST(Url, AppendingAPathComponentEscapesItAndKeepsTheQuery) {
    struct Case { std::string base, component, expected; };
    const std::vector<Case> cases = {
        {"http://h/api", "trips/1/", "http://h/api/trips/1/"},
        {"http://h/api/", "x", "http://h/api/x"},
        {"http://h", "x", "http://h/x"},
        {"http://h/a/", "/b", "http://h/a/b"},
        {"http://h/a?q=1#f", "b c", "http://h/a/b%20c?q=1#f"},
        {"http://h/a", "\xE4\xB8\xAD?#%", "http://h/a/%E4%B8%AD%3F%23%25"},
        {"http://h/a", "", "http://h/a"},
        {"http://h:81/v2", "search/?key=x", "http://h:81/v2/search/%3Fkey=x"},
    };
    for (const auto& c : cases) {
        auto base = Url::fromString(c.base);
        ASSERT_TRUE(base) << c.base;
        auto joined = base->appendingPathComponent(c.component);
        EXPECT_EQ(joined.absoluteString(), c.expected) << c.base << " + " << c.component;
        EXPECT_EQ(joined.host(), base->host());
        EXPECT_EQ(joined.port(), base->port());
    }
}

TEST(Url, RelativeReferencesResolveAgainstABase) {
    auto base = Url::fromString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    struct Case { std::string reference, expected; };
    const std::vector<Case> cases = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"https://other.example/x", "https://other.example/x"},
    };
    for (const auto& c : cases) {
        auto resolved = base->resolve(c.reference);
        ASSERT_TRUE(resolved) << c.reference;
        EXPECT_EQ(resolved->absoluteString(), c.expected) << c.reference;
    }
    EXPECT_EQ(Url::fromString("http://h")->resolve("x")->absoluteString(), "http://h/x");
    EXPECT_FALSE(base->resolve("a b"));
    EXPECT_FALSE(base->resolve("<x>"));
    EXPECT_FALSE(base->resolve("http://h:70000/"));
}

TEST(Url, FileUrlsEscapeTheirPath) {
    auto url = Url::fileUrl("/tmp/my trip/\xE4\xB8\xAD#1.jpg");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/my%20trip/%E4%B8%AD%231.jpg");
    EXPECT_TRUE(url.isFileUrl());
    EXPECT_EQ(url.host(), "");
    EXPECT_EQ(url.path(), "/tmp/my trip/\xE4\xB8\xAD#1.jpg");
    EXPECT_FALSE(Url::fromString("http://h/")->isFileUrl());
}
