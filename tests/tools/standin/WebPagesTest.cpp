// The stand-in's web pages that show the user's own data depend on the
// session, as the service's do: the order centre, the tablet's inbox and
// the deals page, the bookmarked topics; each in the reader's language.
#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "tests/support/TempHome.h"
#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {
namespace {

class StandInWebPages : public ::testing::Test {
protected:
    rltest::TempHome home;
    StandIn api;

    static bool has(const std::string& page, const std::string& text) { return page.find(text) != std::string::npos; }
    // The page at `path` as `client` gets it, in `language`.
    static std::string page(Client& client, const std::string& path, const std::string& language) {
        client.headers = {{"Accept-Language", language}};
        auto answer = client.get(path);
        EXPECT_EQ(answer.statusCode, 200) << path;
        EXPECT_NE(answer.header("Content-Type").value_or("").find("text/html"), std::string::npos) << path;
        return answer.bodyText();
    }
};

TEST_F(StandInWebPages, SignedInTheyShowTheUsersOwnDataAndSignedOutTheyAskForTheSignIn) {
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    Client nobody(api.baseUrl());
    const struct {
        const char* language;
        const char* pay;
        const char* order;
        const char* signIn;
        const char* ordersLink;
        const char* inboxSignIn;
        const char* news;
        const char* newsTitle;
    } languages[] = {
        {"en-US,en;q=0.9", "Pay with WeChat", "Glacier Express, first class", "Sign in to see your orders.",
         "Your orders (2)", "Sign in to see your messages.", "Read what changed in the app this month.",
         "What changed this month"},
        {"zh-CN,zh;q=0.9", "微信支付", "冰川快车，头等座", "登录后查看你的订单。", "我的订单（2）", "登录后查看你的消息。",
         "看看本月应用有哪些变化。", "本月更新"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        // The order centre: demo's two orders, each paid through the app.
        std::string orders = page(demo, "orders/", l.language);
        EXPECT_TRUE(has(orders, l.order));
        EXPECT_TRUE(has(orders, "app:transaction:wxpay:RL201412050001"));
        EXPECT_TRUE(has(orders, "app:transaction:wxpay:RL201412110002"));
        EXPECT_TRUE(has(orders, l.pay));
        EXPECT_TRUE(has(orders, "roamlight_banner_title"));
        orders = page(nobody, "orders/", l.language);
        EXPECT_TRUE(has(orders, l.signIn));
        EXPECT_TRUE(has(orders, "href=\"app:login\""));
        EXPECT_FALSE(has(orders, "app:transaction:"));

        // The tablet's inbox: the count only for a signed-in reader.
        std::string inbox = page(demo, "message/ipad/", l.language);
        EXPECT_TRUE(has(inbox, "var roamlight_notification_count = '47';")) << "the seeded unread";
        EXPECT_TRUE(has(inbox, "href=\"app:"));
        // A system message with only an address opens its page, which is there.
        // Its row is marked read with the service before the page opens.
        EXPECT_TRUE(has(inbox, "<a href=\"app:jump:webview:" + api.baseUrl() + "/pages/news/\" data-id=\""));
        EXPECT_TRUE(has(inbox, "onclick=\"return openRow(this)\""));
        EXPECT_TRUE(has(inbox, std::string(l.news) + "</a>"));
        EXPECT_TRUE(has(page(demo, "pages/news/", l.language), l.newsTitle));
        inbox = page(nobody, "message/ipad/", l.language);
        EXPECT_FALSE(has(inbox, "roamlight_notification_count"));
        EXPECT_TRUE(has(inbox, l.inboxSignIn));

        // The deals: the same products, and the way to the orders when signed in.
        EXPECT_TRUE(has(page(demo, "tp/list/", l.language), "href=\"/orders/\">" + std::string(l.ordersLink)));
        EXPECT_FALSE(has(page(nobody, "tp/list/", l.language), "/orders/"));
    }
}

TEST_F(StandInWebPages, ASessionThatEndedIsASignedOutReader) {
    Client demo(api.baseUrl());
    ASSERT_EQ(demo.signIn(demoUser().name, demoUser().password).statusCode, 200);
    ASSERT_TRUE(has(page(demo, "orders/", "en"), "Pay with WeChat"));
    ASSERT_EQ(demo.post("accounts/logout/").statusCode, 200);
    const std::string orders = page(demo, "orders/", "en");
    EXPECT_FALSE(has(orders, "Pay with WeChat"));
    EXPECT_TRUE(has(orders, "Sign in to see your orders."));
}


// The likes tab's topics page lists the reader's own bookmarks: none for a
// new account (and the page says so), the seeded ones for a seeded user,
// and one user's bookmarks never show on another's page.
TEST_F(StandInWebPages, BookmarkedTopicsAreEachUsersOwn) {
    Client newcomer(api.baseUrl());
    auto made = newcomer.post("accounts/signup/",
                              {{"email", "topics@roamlight.test"}, {"username", "topicless"}, {"password", "secret1"}});
    ASSERT_EQ(made.statusCode, 200) << made.bodyText();
    const uint64_t fresh = core::idValue(jsonOf(made), "id");
    ASSERT_GT(fresh, 0u);
    Client reader(api.baseUrl());

    const struct {
        const char* language;
        const char* none;
        const char* tea;
        const char* steamers;
        const char* huts;
    } languages[] = {
        // The hint names the tab as the tab bar does ("Featured", "推荐").
        {"en", "No bookmarked topics yet.</p><p>Open a topic on the Featured page and tap its heart to keep it here.",
         "Longjing tea fields", "Lake steamers", "Mountain huts"},
        {"zh-CN,zh;q=0.9", "还没有收藏的话题。</p><p>在推荐页打开一个话题，点它的心形按钮，就会收藏在这里。", "龙井茶园", "湖上汽船",
         "山间小屋"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        const struct {
            std::string who;
            uint64_t id;
            std::vector<const char*> has;
            std::vector<const char*> lacks;
        } cases[] = {
            {"a new account", fresh, {l.none}, {l.tea, l.steamers, l.huts}},
            {"demo", 1, {l.tea, l.steamers, l.huts}, {l.none}},
            {"mika", 2, {l.huts}, {l.tea, l.steamers, l.none}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.who);
            const std::string topics = page(reader, "u/" + std::to_string(c.id) + "/bookmarks/topics/", l.language);
            for (const char* text : c.has) EXPECT_TRUE(has(topics, text)) << text;
            for (const char* text : c.lacks) EXPECT_FALSE(has(topics, text)) << text;
        }
    }
}
}  // namespace
}  // namespace standintest
