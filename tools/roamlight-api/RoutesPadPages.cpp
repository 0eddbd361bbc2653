// The tablet's web pages: the notification inbox of the user page
// ("message/ipad/"), whose links open the trip's or the waypoint's comments,
// the conversation with the sender, the sender's page or a system message's
// page, and which tells the app the unread count in
// "roamlight_notification_count". A row opened is marked read first
// ("accounts/read_notification/"): it leaves the page and the count drops.
// Signed out, it asks for the sign-in and tells no count, as the service's
// page does.
#include "tools/roamlight-api/Routes.h"

#include "platform/core/Json.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Language.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// Where one notification's row leads on the tablet.
std::string padInboxLink(Service& service, const Item& notification, const Request& req) {
    const Json& doc = notification.doc;
    const int type = static_cast<int>(core::intValue(doc, "type"));
    const uint64_t from = core::idValue(doc, "from");
    if (type == 16 && from != 0) return "app:message:" + std::to_string(from);
    // A system message with only an address opens that page in a pane.
    if (const Json* system = core::field(doc, "system"); system && system->is_object()) {
        const std::string url = core::stringValue(*system, "url");
        if (!url.empty()) return "app:jump:webview:" + (url.front() == '/' ? req.baseUrl + url : url);
    }
    if (uint64_t waypointId = core::idValue(doc, "waypoint_id"))
        if (auto waypoint = service.store.item("waypoint", waypointId))
            return "app:jump:trip:" + std::to_string(waypoint->parent) + ":waypoint:" + std::to_string(waypointId) +
                   ":comment";
    if (uint64_t tripId = core::idValue(doc, "trip_id")) return "app:jump:trip:" + std::to_string(tripId) + ":comment";
    if (from != 0) return "app:jump:user:" + std::to_string(from);
    return {};
}

std::string padInboxText(Service& service, const Item& notification, const Request& req) {
    const Json& doc = notification.doc;
    std::string who = say(req, "Someone");
    if (auto user = service.store.user(core::idValue(doc, "from"))) who = user->name;
    std::string what = core::stringValue(doc, "message");
    if (const Json* system = core::field(doc, "system"); what.empty() && system && system->is_object())
        what = say(req, core::stringValue(*system, "content"));
    if (what.empty()) {
        switch (static_cast<int>(core::intValue(doc, "type"))) {
        case 16:
            what = say(req, "sent you a message");
            break;
        case 1:
        case 2:
        case 11:
        case 18:
            what = say(req, "commented");
            break;
        default:
            what = say(req, "has news for you");
        }
    }
    return who + (languageOf(req) == Language::Chinese ? "：" : ": ") + what;
}

}  // namespace

void addPadPageRoutes(Router& router, Service& service) {
    router.get("message/ipad/", Access::Public, [&service](Request& req) {
        const std::string title = say(req, "Messages");
        std::string rows;
        std::string script = "var roamlight_banner_title = " + core::toCompactJson(Json(title)) + ";";
        if (req.userId == 0) {
            rows = "<p>" + say(req, "Sign in to see your messages.") + "</p>";
        } else {
            int unread = 0;
            for (const auto& n : service.store.ownedBy("notification", req.userId)) {
                if (core::boolValue(n.doc, "read")) continue;
                ++unread;
                const std::string link = padInboxLink(service, n, req);
                const std::string text = escapeHtml(padInboxText(service, n, req));
                rows += link.empty() ? "<p>" + text + "</p>"
                                     : "<a href=\"" + link + "\" data-id=\"" + std::to_string(n.id) +
                                           "\" onclick=\"return openRow(this)\">" + text + "</a>";
            }
            if (unread == 0) rows = "<p>" + say(req, "Nothing new.") + "</p>";
            script += " var roamlight_notification_count = '" + std::to_string(unread) + "';";
            // An opened row is read: the service is told first, then the row
            // goes and the count the app reads drops, then the link opens.
            script +=
                " function openRow(a) { var link = a.getAttribute('href'); var x = new XMLHttpRequest();"
                "  x.onloadend = function () {"
                "   if (x.status == 200) { a.parentNode.removeChild(a);"
                "    roamlight_notification_count = String(Math.max(0, Number(roamlight_notification_count) - 1)); }"
                "   location.href = link; };"
                "  x.open('POST', '/accounts/read_notification/');"
                "  x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');"
                "  x.send('id=' + encodeURIComponent(a.getAttribute('data-id'))); return false; }";
        }
        return Answer::html(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
            "<title>" + title + "</title><script>" + script + "</script>"
            "<style>body{font-family:sans-serif;margin:16px}a,p{display:block;margin:14px 0;color:#2a9dab}</style>"
            "</head><body>" +
            rows + "</body></html>");
    });
}

}  // namespace standin
