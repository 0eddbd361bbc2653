// The service's web pages that talk to the app through its page commands:
// a campaign (title, share texts, jumps to a trip and a user, follow, a
// confirmed alert, a question before leaving), travel products and clubs
// (the browser's title pickers), favourites (the bookmark button) and the
// travel-products list of the app's deals tab, and a user's bookmarked
// topics.
#include "tools/roamlight-api/Routes.h"

#include "platform/core/Json.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

std::string quoted(const std::string& text) { return core::toCompactJson(Json(text)); }

std::string servicePage(const std::string& title, const std::string& script, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" +
           title + "</title><script>function go(u) { location.href = u; }\n" + script +
           "</script><style>body{font-family:sans-serif;margin:16px}a{display:block;margin:14px "
           "0;color:#2a9dab}</style>"
           "</head><body><h2>" +
           title + "</h2>" + body + "</body></html>";
}

// The first public trip of the demo user, for the campaign's links.
uint64_t campaignTrip(Service& service) {
    for (const auto& trip : service.store.ownedBy("trip", 1))
        if (core::intValue(trip.doc, "privacy") == 0) return trip.id;
    return 0;
}

// "3" -> "三", for the tours' Chinese titles.
std::string chineseDays(const std::string& days) {
    if (days == "5") return "五";
    if (days == "8") return "八";
    return "三";
}

}  // namespace

void addPageRoutes(Router& router, Service& service) {
    // Where a recommendation of the app leads.
    router.get("downloads/", Access::Public, [](Request&) {
        return Answer::html(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Roamlight</title></head><body>"
            "<h1>Roamlight</h1><p>Your travel journal, on your phone and tablet.</p></body></html>");
    });
    router.get("pages/campaign/", Access::Public, [&service](Request&) {
        std::string trip = std::to_string(campaignTrip(service));
        Json alert = {{"zhcn",
                       {{"title", "报名"},
                        {"message", "报名参加夏季活动？"},
                        {"cancel", "取消"},
                        {"confirm", "报名"},
                        {"callback_method", "signedUp"}}},
                      {"en",
                       {{"title", "Sign up"},
                        {"message", "Join the summer trip?"},
                        {"cancel", "Not now"},
                        {"confirm", "Join"},
                        {"callback_method", "signedUp"}}}};
        std::string script =
            "var roamlight_banner_title = 'Summer on the lakes'; var activity_name = 'Summer on the lakes';"
            "var shr_flag = '1'; var shr_text = 'Lakes and rails all summer'; var shr_title = 'Summer on the lakes';"
            "var shr_wechat_title_friend = 'Summer on the lakes'; var shr_wechat_summary_friend = 'Lakes and rails';"
            "function signedUp(ok) { document.getElementById('state').textContent = ok ? 'Signed up' : 'Maybe later'; }"
            "function changeFriendshipCallback(kind, relation) {"
            "  document.getElementById('state').textContent = relation == 2 ? 'Following' : 'Not followed'; }"
            "function roamlight_back(lang) { return document.getElementById('state').textContent == 'Signed up' ? '' :"
            "  (lang == 'zh' ? '还没报名，离开吗？' : 'Leave without signing up?'); }"
            "var alertJson = " +
            quoted(core::toCompactJson(alert)) + ";";
        std::string body =
            "<p id=\"state\">Three days by the water.</p>"
            "<a href=\"app:jump:trip:" +
            trip +
            "\">The trip of last summer</a>"
            "<a href=\"app:jump:user:2\">Our guide</a>"
            "<a href=\"app:follow:2\">Follow the guide</a>"
            "<a href=\"#\" onclick=\"go('app:alert:' + encodeURIComponent(alertJson)); return false;\">Sign up</a>"
            "<a href=\"/pages/tours/?days=3\">Tours</a><a href=\"/pages/clubs/\">Clubs</a>"
            // The route section of a place: the app opens its route list.
            "<a href=\"app:jump:place:/destination/place/1/CH/:offlinemap\">Route maps of the Alps</a>";
        return Answer::html(servicePage("Summer on the lakes", script, body));
    });
    router.get("pages/tours/", Access::Public, [](Request& req) {
        const bool zh = req.prefersChinese();
        std::string days = req.queryValue("days").value_or("3");
        if (days != "5" && days != "8") days = "3";
        auto tourTitle = [zh](const std::string& d) { return zh ? "湖区" + chineseDays(d) + "日" : d + " days by the lakes"; };
        Json list = Json::array();
        for (const char* d : {"3", "5", "8"})
            list.push_back({{"title", tourTitle(d)},
                            {"is_current", days == d},
                            {"return_value", "/pages/tours/?days=" + std::string(d)}});
        std::string script = "var _roamlight_header_list = " + quoted(core::toCompactJson(list)) + ";";
        return Answer::html(servicePage(tourTitle(days), script,
                                        zh ? "<p>火车、游船和一间山间小屋，共 " + days + " 天。</p>"
                                           : "<p>Trains, boats and one mountain hut; " + days + " days in all.</p>"));
    });
    // The deals tab's page: six products, two for each length of tour, each
    // with a trip that went there, its guide and the tour in a page of its
    // own. Signed in, it leads to the user's orders first.
    router.get("tp/list/", Access::Public, [&service](Request& req) {
        const bool zh = req.prefersChinese();
        struct Product {
            const char* days;
            const char* title;
            const char* titleZh;
            const char* price;
        };
        const Product products[] = {{"3", "3 days by the lakes", "湖区三日", "CHF 690"},
                                    {"3", "3 days of tea and temples", "茶园与寺庙三日", "¥ 2,380"},
                                    {"5", "5 days by the lakes", "湖区五日", "CHF 1,150"},
                                    {"5", "5 days on the Tokaido", "东海道五日", "¥ 98,000"},
                                    {"8", "8 days by the lakes", "湖区八日", "CHF 1,890"},
                                    {"8", "8 days round Iceland", "环冰岛八日", "ISK 289,000"}};
        const std::string trip = std::to_string(campaignTrip(service));
        std::string body;
        if (req.userId != 0) {
            const size_t orders = ordersOf(service, req.userId).size();
            body += "<p><a class=\"orders\" href=\"/orders/\">" +
                    std::string(zh ? "我的订单（" + std::to_string(orders) + "）" : "Your orders (" + std::to_string(orders) + ")") +
                    "</a></p>";
        }
        // The summer campaign above the products: on the tablet a page of its own, with its share button.
        body += "<p><a class=\"banner\" href=\"app:jump:webview:" + req.baseUrl + "/pages/campaign/\">" +
                (zh ? "湖上夏日" : "Summer on the lakes") + "</a></p><ul style=\"list-style:none;padding:0\">";
        int guide = 2;
        for (const auto& p : products) {
            const std::string tour = req.baseUrl + "/pages/tours/?days=" + p.days;
            body += std::string("<li><a href=\"/pages/tours/?days=") + p.days + "\">" + (zh ? p.titleZh : p.title) +
                    "</a><small>" + p.price + "</small> <a class=\"more\" href=\"app:jump:trip:" + trip + "\">" +
                    (zh ? "那次旅程" : "The trip") + "</a><a class=\"more\" href=\"app:jump:user:" + std::to_string(guide) +
                    "\">" + (zh ? "向导" : "The guide") + "</a><a class=\"more\" href=\"app:jump:webview:" + tour + "\">" +
                    (zh ? "详情" : "Details") + "</a></li>";
            guide = guide % 7 + 2;
        }
        body += "</ul>";
        return Answer::html(servicePage(zh ? "特价旅行" : "Travel deals", "", body));
    });
    router.get("pages/clubs/", Access::Public, [](Request& req) {
        std::string club = req.queryValue("club").value_or("Hiking");
        Json clubs = {
            {"current", {{"label", club}, {"place", "Beijing"}}},
            {"history",
             {{{"label", "Beijing"},
               {"activities",
                {{{"label", "Hiking"}, {"title", "The Great Wall on foot"}, {"link", "/pages/clubs/?club=Hiking"}},
                 {{"label", "Cycling"}, {"title", "Hutongs by bike"}, {"link", "/pages/clubs/?club=Cycling"}}}}},
              {{"label", "Hangzhou"},
               {"activities",
                {{{"label", "Tea"}, {"title", "Longjing tea fields"}, {"link", "/pages/clubs/?club=Tea"}}}}}}}};
        std::string script = "var rlAppSchema = { getClubActivityList: function () { return " +
                             quoted(core::toCompactJson(clubs)) + "; } };";
        return Answer::html(servicePage("Clubs", script, "<p>This month's club: " + club + ".</p>"));
    });
    // A user's bookmarked topics (the likes tab's web pages): a short list of
    // topic pages; a user that is not there gets a page that says so.
    router.get("u/{id}/bookmarks/topics/", Access::Public, [&service](Request& req) {
        auto user = service.store.user(req.idParam(0));
        if (!user) return Answer::html(servicePage("Topics", "", "<p>There is no such traveller.</p>"));
        std::string body = "<p>Topics " + escapeHtml(user->name) + " bookmarked.</p>";
        for (const char* topic : {"Longjing tea fields", "Lake steamers", "Mountain huts"})
            body += std::string("<a href=\"/pages/favourites/\">") + topic + "</a>";
        return Answer::html(servicePage("Bookmarked topics", "", body));
    });
    // The achievement page's links: a verified title, levels and points.
    router.get("pages/achievement/{name}/", Access::Public, [](Request& req) {
        const std::string topic = req.params.empty() ? std::string() : req.params[0];
        if (topic == "verified")
            return Answer::html(servicePage("Verified travellers", "",
                                            "<p>Writers and guides who publish often can ask for a title.</p>"));
        if (topic == "levels")
            return Answer::html(servicePage("Levels", "", "<p>Every trip, review and photo adds experience.</p>"));
        if (topic == "points")
            return Answer::html(servicePage("Points", "", "<p>Points come with likes and bookmarks of your trips.</p>"));
        return Answer::error(404, kErrorNotFound, "No such page");
    });
    router.get("pages/favourites/", Access::Public, [](Request&) {
        std::string script =
            "var roamlight_banner_title = 'Longjing tea fields'; var bookmark_flag = '1'; var saved = false;"
            "var rlAppSchema = { toggleBookmark: function () { saved = !saved; go('app:bookmark:state:' + (saved ? 1 : "
            "0)); } };";
        return Answer::html(servicePage("Longjing tea fields", script, "<p>Tea terraces above West Lake.</p>"));
    });
}

}  // namespace standin
