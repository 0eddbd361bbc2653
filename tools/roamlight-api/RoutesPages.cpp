// The service's web pages that talk to the app through its page commands:
// a campaign (title, share texts, jumps to a trip and a user, follow, a
// confirmed alert, a question before leaving), travel products and clubs
// (the browser's title pickers), favourites (the bookmark button) and the
// travel-products list of the app's deals tab, and a user's bookmarked
// topics.
#include "tools/roamlight-api/Routes.h"

#include <optional>
#include <vector>

#include "platform/core/Json.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Language.h"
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

// The topic pages of the featured seed, each {"id", "name", "text"}.
std::vector<Json> topicPages(Service& service) {
    auto featured = core::parseJson(service.store.meta("featured").value_or("{}"));
    std::vector<Json> out;
    if (featured.ok())
        for (const auto& topic : core::arrayValue(*featured, "topic_pages")) out.push_back(topic);
    return out;
}

std::optional<Json> topicPage(Service& service, uint64_t id) {
    for (auto& topic : topicPages(service))
        if (core::idValue(topic, "id") == id) return topic;
    return std::nullopt;
}

// A topic's page: its bookmark button (the app sends the bookmark, naming
// the topic by "bookmark_topic_id"), the reader's bookmark reported once
// the page has loaded.
Answer topicAnswer(Service& service, Request& req, const Json& topic) {
    const std::string title = say(req, core::stringValue(topic, "name"));
    const bool saved = req.userId != 0 && service.store.isMarked(kBookmarkTopic, req.userId, core::stringValue(topic, "name"));
    std::string script = "var roamlight_banner_title = '" + title + "'; var bookmark_flag = '1'; var bookmark_topic_id = '" +
                         std::to_string(core::idValue(topic, "id")) + "';"
                         "document.addEventListener('DOMContentLoaded', function () { go('app:bookmark:state:" +
                         (saved ? "1" : "0") + "'); });";
    return Answer::html(servicePage(title, script, "<p>" + escapeHtml(say(req, core::stringValue(topic, "text"))) + "</p>"));
}

// The first public trip of the demo user, for the campaign's links.
uint64_t campaignTrip(Service& service) {
    for (const auto& trip : service.store.ownedBy("trip", 1))
        if (core::intValue(trip.doc, "privacy") == 0) return trip.id;
    return 0;
}

}  // namespace

void addPageRoutes(Router& router, Service& service) {
    // Where a recommendation of the app leads.
    router.get("downloads/", Access::Public, [](Request& req) {
        return Answer::html(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Roamlight</title></head><body>"
            "<h1>Roamlight</h1><p>" + say(req, "Your travel journal, on your phone and tablet.") + "</p></body></html>");
    });
    router.get("pages/campaign/", Access::Public, [&service](Request& req) {
        std::string trip = std::to_string(campaignTrip(service));
        const std::string title = say(req, "Summer on the lakes");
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
            "var roamlight_banner_title = '" + title + "'; var activity_name = '" + title + "';"
            "var shr_flag = '1'; var shr_text = '" + say(req, "Lakes and rails all summer") + "'; var shr_title = '" +
            title + "'; var shr_wechat_title_friend = '" + title + "'; var shr_wechat_summary_friend = '" +
            say(req, "Lakes and rails") + "';"
            // Joining is kept in the page's own storage: a reload (a sign-in
            // loads the page again) still knows it, and asks nothing on leaving.
            "var joined = false; try { joined = localStorage.getItem('summer_joined') == '1'; } catch (e) {}"
            "function showJoined() { if (joined) document.getElementById('state').textContent = '" +
            say(req, "Signed up") + "'; }"
            "document.addEventListener('DOMContentLoaded', showJoined);"
            "function signedUp(ok) { if (ok) { joined = true; try { localStorage.setItem('summer_joined', '1'); } catch (e) {} }"
            "  document.getElementById('state').textContent = joined ? '" + say(req, "Signed up") + "' : '" +
            say(req, "Maybe later") + "'; }"
            "function changeFriendshipCallback(kind, relation) {"
            "  document.getElementById('state').textContent = relation == 2 ? '" + say(req, "Following") + "' : '" +
            say(req, "Not followed") + "'; }"
            "function roamlight_back(lang) { return joined ? '' :"
            "  (lang == 'zh' ? '还没报名，离开吗？' : 'Leave without signing up?'); }"
            "var alertJson = " +
            quoted(core::toCompactJson(alert)) + ";";
        std::string body =
            "<p id=\"state\">" + say(req, "Three days by the water.") + "</p>"
            "<a href=\"app:jump:trip:" +
            trip + "\">" + say(req, "The trip of last summer") + "</a>"
            "<a href=\"app:jump:user:2\">" + say(req, "Our guide") + "</a>"
            "<a href=\"app:follow:2\">" + say(req, "Follow the guide") + "</a>"
            "<a href=\"#\" onclick=\"go('app:alert:' + encodeURIComponent(alertJson)); return false;\">" +
            say(req, "Sign up") + "</a>"
            "<a href=\"/pages/tours/?days=3\">" + say(req, "Tours") + "</a><a href=\"/pages/clubs/\">" +
            say(req, "Clubs") + "</a>"
            // The route section of a place: the app opens its route list.
            "<a href=\"app:jump:place:/destination/place/1/CH/:offlinemap\">" + say(req, "Route maps of the Alps") + "</a>";
        return Answer::html(servicePage(title, script, body));
    });
    router.get("pages/tours/", Access::Public, [](Request& req) {
        std::string days = req.queryValue("days").value_or("3");
        // The page writes the length: only the lengths it offers.
        if (days != "5" && days != "8") days = "3";
        Json list = Json::array();
        for (const char* d : {"3", "5", "8"})
            list.push_back({{"title", say(req, std::string(d) + " days by the lakes")},
                            {"is_current", days == d},
                            {"return_value", "/pages/tours/?days=" + std::string(d)}});
        std::string script = "var _roamlight_header_list = " + quoted(core::toCompactJson(list)) + ";";
        return Answer::html(servicePage(say(req, days + " days by the lakes"), script,
                                        "<p>" + say(req, "Trains, boats and one mountain hut.") + "</p>"));
    });
    // The deals tab's page: six products, two for each length of tour, each
    // with a trip that went there, its guide and the tour in a page of its
    // own. Signed in, it leads to the user's orders first.
    router.get("tp/list/", Access::Public, [&service](Request& req) {
        struct Product {
            const char* days;
            const char* title;
            const char* price;
        };
        const Product products[] = {{"3", "3 days by the lakes", "CHF 690"},   {"3", "3 days of tea and temples", "¥ 2,380"},
                                    {"5", "5 days by the lakes", "CHF 1,150"}, {"5", "5 days on the Tokaido", "¥ 98,000"},
                                    {"8", "8 days by the lakes", "CHF 1,890"}, {"8", "8 days round Iceland", "ISK 289,000"}};
        const std::string trip = std::to_string(campaignTrip(service));
        std::string body;
        if (req.userId != 0) {
            const std::string count = std::to_string(ordersOf(service, req.userId).size());
            const bool chinese = languageOf(req) == Language::Chinese;
            body += "<p><a class=\"orders\" href=\"/orders/\">" + say(req, "Your orders") +
                    (chinese ? "（" + count + "）" : " (" + count + ")") + "</a></p>";
        }
        // The summer campaign above the products: on the tablet a page of its own, with its share button.
        body += "<p><a class=\"banner\" href=\"app:jump:webview:" + req.baseUrl + "/pages/campaign/\">" +
                say(req, "Summer on the lakes") + "</a></p><ul style=\"list-style:none;padding:0\">";
        int guide = 2;
        for (const auto& p : products) {
            const std::string tour = req.baseUrl + "/pages/tours/?days=" + p.days;
            body += std::string("<li><a href=\"/pages/tours/?days=") + p.days + "\">" + say(req, p.title) +
                    "</a><small>" + p.price + "</small> <a class=\"more\" href=\"app:jump:trip:" + trip + "\">" +
                    say(req, "The trip") + "</a><a class=\"more\" href=\"app:jump:user:" + std::to_string(guide) +
                    "\">" + say(req, "The guide") + "</a><a class=\"more\" href=\"app:jump:webview:" + tour + "\">" +
                    say(req, "Details") + "</a></li>";
            guide = guide % 7 + 2;
        }
        body += "</ul>";
        return Answer::html(servicePage(say(req, "Travel deals"), "", body));
    });
    router.get("pages/clubs/", Access::Public, [](Request& req) {
        std::string club = req.queryValue("club").value_or("Hiking");
        // The pickers show the labels as the page gives them: in the reader's language.
        auto activity = [&req](const std::string& label, const std::string& title) {
            return Json{{"label", say(req, label)}, {"title", say(req, title)}, {"link", "/pages/clubs/?club=" + label}};
        };
        Json clubs = {
            {"current", {{"label", say(req, club)}, {"place", say(req, "Beijing")}}},
            {"history",
             {{{"label", say(req, "Beijing")},
               {"activities", {activity("Hiking", "The Great Wall on foot"), activity("Cycling", "Hutongs by bike")}}},
              {{"label", say(req, "Hangzhou")}, {"activities", {activity("Tea", "Longjing tea fields")}}}}}};
        std::string script = "var rlAppSchema = { getClubActivityList: function () { return " +
                             quoted(core::toCompactJson(clubs)) + "; } };";
        return Answer::html(servicePage(say(req, "Clubs"), script, "<p>" + escapeHtml(say(req, club)) + "</p>"));
    });
    // A user's bookmarked topics (the likes tab's web pages): a short list of
    // topic pages; a user that is not there gets a page that says so.
    router.get("u/{id}/bookmarks/topics/", Access::Public, [&service](Request& req) {
        auto user = service.store.user(req.idParam(0));
        if (!user)
            return Answer::html(servicePage(say(req, "Topics"), "", "<p>" + say(req, "There is no such traveller.") + "</p>"));
        std::string body = "<p>" + escapeHtml(user->name) + "</p>";
        // Each user's own bookmarks, the latest first.
        const auto marks = service.store.marksBy(kBookmarkTopic, user->id);
        // What is missing, and where topics are found to keep.
        if (marks.empty())
            body += "<p>" + say(req, "No bookmarked topics yet.") + "</p><p>" +
                    say(req, "Open a topic on the Featured page and tap its heart to keep it here.") + "</p>";
        for (const auto& mark : marks) {
            uint64_t id = 0;
            for (const auto& topic : topicPages(service))
                if (core::stringValue(topic, "name") == mark.target) id = core::idValue(topic, "id");
            // In a page of its own, with its bookmark button and a way back to the list.
            body += "<a href=\"app:jump:webview:" + req.baseUrl + "/pages/topics/" + std::to_string(id) + "/\">" +
                    escapeHtml(say(req, mark.target)) + "</a>";
        }
        return Answer::html(servicePage(say(req, "Bookmarked topics"), "", body));
    });
    // The achievement page's links: a verified title, levels and points.
    router.get("pages/achievement/{name}/", Access::Public, [](Request& req) {
        const std::string topic = req.params.empty() ? std::string() : req.params[0];
        if (topic == "verified")
            return Answer::html(servicePage(say(req, "Verified travellers"), "",
                                            "<p>" + say(req, "Writers and guides who publish often can ask for a title.") + "</p>"));
        if (topic == "levels")
            return Answer::html(servicePage(say(req, "Levels"), "",
                                            "<p>" + say(req, "Every trip, review and photo adds experience.") + "</p>"));
        if (topic == "points")
            return Answer::html(servicePage(say(req, "Points"), "",
                                            "<p>" + say(req, "Points come with likes and favourites of your trips.") + "</p>"));
        return Answer::error(404, kErrorNotFound, "No such page");
    });
    // The page a system notification points at.
    router.get("pages/news/", Access::Public, [](Request& req) {
        return Answer::html(servicePage(say(req, "What changed this month"), "",
                                        "<p>" + say(req, "A place now follows the photos you move to it.") + "</p>"));
    });
    router.get("pages/topics/{id}/", Access::Public, [&service](Request& req) {
        auto topic = topicPage(service, req.idParam(0));
        if (!topic) return Answer::error(404, kErrorNotFound, "No such topic");
        return topicAnswer(service, req, *topic);
    });
    // The older address of the tea fields' topic.
    router.get("pages/favourites/", Access::Public, [&service](Request& req) {
        auto topic = topicPage(service, 1);
        if (!topic) return Answer::error(404, kErrorNotFound, "No such topic");
        return topicAnswer(service, req, *topic);
    });
    // A topic bookmarked or let go by the signed-in reader ("id": its page's
    // topic); the answer says where it stands and how many keep it.
    for (bool on : {true, false}) {
        router.post(on ? "topics/bookmarks/add/" : "topics/bookmarks/delete/", Access::SignedIn,
                    [&service, on](Request& req) {
                        auto id = idField(req, "id");
                        if (!id) return Answer::error(400, kErrorBadRequest, "id is needed");
                        auto topic = topicPage(service, *id);
                        if (!topic) return Answer::error(404, kErrorNotFound, say(req, "No such topic."));
                        const std::string name = core::stringValue(*topic, "name");
                        service.store.mark(kBookmarkTopic, req.userId, name, on);
                        return Answer::json({{"ok", true},
                                             {"id", *id},
                                             {"bookmarked", on},
                                             {"bookmarks", service.store.countMarksOn(kBookmarkTopic, name)}});
                    });
    }
}

}  // namespace standin
