// The signed-in user's settings (push switches, unlinking a social network,
// the password) and paying orders: the order centre's page, each order's
// WeChat Pay parameters, and the featured travel apps page.
#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Http.h"
#include "tools/roamlight-api/Language.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

constexpr const char* kPushKeys[] = {"system_ad", "message",     "comment", "like",    "bookmark",
                                     "start_trip", "update_trip", "friend",  "end_trip"};

// The link state as "accounts/check_sync/" answers it: every network, false when never linked.
Json linkState(const Json& userDoc) {
    Json sns = core::objectValue(userDoc, "sns_sync");
    for (const char* net : {"sina", "tencent", "qq"})
        if (!sns.contains(net)) sns[net] = false;
    return sns;
}

// The nine switches as stored, each one never stored on.
Json pushSwitches(const Json& userDoc) {
    const Json stored = core::objectValue(userDoc, "push");
    Json all = Json::object();
    for (const char* key : kPushKeys) all[key] = core::boolValue(stored, key, true);
    return all;
}

// The browser's bar shows the page's "roamlight_banner_title".
std::string settingsPage(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
           "<title>" + title + "</title><script>var roamlight_banner_title = " + core::toCompactJson(Json(title)) +
           ";</script><style>body{font-family:sans-serif;margin:16px;color:#5c5c5c}"
           "a{display:block;margin:14px 0;color:#2a9dab}.item{border-bottom:1px solid #ddd;padding:8px 0}</style>"
           "</head><body><h2>" + title + "</h2>" + body + "</body></html>";
}

}  // namespace

Json ordersOf(Service& service, uint64_t userId) {
    auto text = service.store.meta("orders");
    if (!text || userId == 0) return Json::array();
    auto all = core::parseJson(*text);
    Json mine = Json::array();
    if (all.ok() && all->is_array())
        for (const auto& order : *all)
            if (core::idValue(order, "user_id") == userId) mine.push_back(order);
    return mine;
}

void addSettingsRoutes(Router& router, Service& service) {
    // All nine switches, always: a key the user never set is on, so that an
    // account that changed one switch keeps the other eight as they were.
    router.get("accounts/push_notifications/", Access::SignedIn, [&service](Request& req) {
        auto user = service.store.user(req.userId);
        if (!user) return Answer::error(404, kErrorNotFound, "No such user");
        return Answer::json(pushSwitches(user->doc));
    });
    // The switches sent; other fields are no switches and are not kept.
    router.post("accounts/update_push_notifications/", Access::SignedIn, [&service](Request& req) {
        Json switches;
        const bool found = service.store.editUserDoc(req.userId, [&](Json& doc) {
            Json settings = core::objectValue(doc, "push");
            for (const char* key : kPushKeys)
                if (auto value = req.formValue(key)) settings[key] = core::boolValue(*value);
            doc["push"] = settings;
            switches = pushSwitches(doc);
        });
        if (!found) return Answer::error(404, kErrorNotFound, "No such user");
        return Answer::json({{"ok", true}, {"push", switches}});
    });
    // "type": 0 Sina Weibo, 2 Tencent Weibo, 4 QQ.
    router.post("accounts/remove_sync/", Access::SignedIn, [&service](Request& req) {
        const std::string type = req.formValue("type").value_or("");
        const char* net = type == "0" ? "sina" : type == "2" ? "tencent" : type == "4" ? "qq" : nullptr;
        if (!net) return Answer::error(400, kErrorBadRequest, "Unknown network type.");
        Json sns;
        const bool found = service.store.editUserDoc(req.userId, [&](Json& doc) {
            sns = linkState(doc);
            sns[net] = false;
            doc["sns_sync"] = sns;
        });
        if (!found) return Answer::error(404, kErrorNotFound, "No such user");
        return Answer::json(sns);
    });
    // Accounts made by a social sign-in have no password of their own.
    router.get("accounts/change_password/", Access::SignedIn, [&service](Request& req) {
        auto user = service.store.user(req.userId);
        if (!user) return Answer::error(404, kErrorNotFound, "No such user");
        return Answer::json({{"has_usable_password", !core::boolValue(user->doc, "no_usable_password")}});
    });
    router.post("accounts/change_password/", Access::SignedIn, [&service](Request& req) {
        auto user = service.store.user(req.userId);
        if (!user) return Answer::error(404, kErrorNotFound, "No such user");
        const std::string old = req.formValue("old_password").value_or("");
        const std::string fresh = req.formValue("new_password").value_or("");
        const std::string again = req.formValue("new_password_confirm").value_or("");
        const bool usable = !core::boolValue(user->doc, "no_usable_password");
        // Guessing the current password here counts as at the sign-in.
        const std::string account = "user:" + std::to_string(user->id);
        const double now = nowSeconds();
        if (usable) {
            if (double wait = service.passwords->waitFor(account, req.clientAddress, now); wait > 0)
                return tooManyTries(req, wait);
            if (old.size() > kMaxPasswordBytes || !passwordMatches(old, user->salt, user->hash)) {
                service.passwords->failed(account, req.clientAddress, now);
                return Answer::error(400, kErrorBadRequest, "The current password is not right.");
            }
        }
        if (fresh.empty() || fresh != again)
            return Answer::error(400, kErrorBadRequest, "The two new passwords must be the same and not empty.");
        // As at sign-up: long enough, and nothing that cannot be typed.
        if (auto problem = newPasswordProblem(fresh)) return Answer::error(400, kErrorBadRequest, *problem);
        const std::string salt = newSalt(), hash = passwordHash(fresh, salt);
        // Only the password is written, on the row as it is now: a switch or a
        // name changed while the hash was made stays changed. A password
        // changed meanwhile by another session wins over this one.
        bool changedMeanwhile = false;
        service.store.transaction([&] {
            service.store.editUser(user->id, [&](UserRecord& now) {
                if (now.hash != user->hash) {
                    changedMeanwhile = true;
                    return;
                }
                now.salt = salt;
                now.hash = hash;
                now.doc.erase("no_usable_password");
            });
            // The one changing it stays signed in; every other session of the account ends.
            if (!changedMeanwhile) service.store.removeSessionsOf(user->id, req.cookie("sessionid").value_or(""),
                                                                  kSessionEndedByPassword);
        });
        if (changedMeanwhile)
            return Answer::error(400, kErrorBadRequest, "The password was changed meanwhile. Please try again.");
        service.passwords->succeeded(account);
        return Answer::json({{"ok", true}});
    });

    // WeChat Pay's six parameters of one of the user's orders.
    router.get("payment/{name}/params/", Access::SignedIn, [&service](Request& req) {
        const std::string oid = req.queryValue("oid").value_or("");
        if (!req.params.empty() && req.params[0] == "wxpay")
            for (const auto& order : ordersOf(service, req.userId))
                if (core::stringValue(order, "oid") == oid && !oid.empty()) {
                    const std::string digest = core::md5Hex(oid);
                    return Answer::json({{"partnerId", "1900000109"},
                                         {"prepayId", "wx" + digest.substr(0, 24)},
                                         {"package", "Sign=WXPay"},
                                         {"nonceStr", digest.substr(8, 16)},
                                         {"timeStamp", 1765700000},
                                         {"sign", core::md5Hex("sign:" + oid)}});
                }
        return Answer::error(404, kErrorNotFound, "No such order to pay.");
    });
    // The order centre: the signed-in user's orders, each paid through the
    // app. Signed out, the page asks for the sign-in, as the service's does.
    router.get("orders/", Access::Public, [&service](Request& req) {
        const std::string title = say(req, "Orders");
        if (req.userId == 0)
            return Answer::html(settingsPage(title, "<p>" + say(req, "Sign in to see your orders.") +
                                                        "</p><a href=\"app:login\">" + say(req, "Sign in") + "</a>"));
        std::string body;
        const Json orders = ordersOf(service, req.userId);
        for (const auto& order : orders) {
            const std::string oid = core::stringValue(order, "oid");
            body += "<div class=\"item\"><b>" + escapeHtml(say(req, core::stringValue(order, "title"))) + "</b><br>" +
                    escapeHtml(core::stringValue(order, "price")) + "<a href=\"app:transaction:wxpay:" + oid + "\">" +
                    say(req, "Pay with WeChat") + "</a></div>";
        }
        if (orders.empty()) body = "<p>" + say(req, "No orders yet.") + "</p>";
        return Answer::html(settingsPage(title, body));
    });
    router.get("featured_apps/", Access::Public, [](Request&) {
        std::string body;
        const char* apps[][2] = {{"Rail Atlas", "Timetables of the world's railways, offline."},
                                 {"Phrasebook Go", "Say it right in thirty languages."},
                                 {"Tide Tables", "High and low water for every harbour."}};
        for (const auto& app : apps)
            body += std::string("<div class=\"item\"><b>") + app[0] + "</b><br>" + app[1] + "</div>";
        return Answer::html(settingsPage("Featured travel apps", body));
    });
}

}  // namespace standin
