// Signing in and binding through the social networks' web pages, as the
// app's web views see them: a page asks the user to allow or cancel, and
// goes on to ".../statuses/success/" or ".../statuses/failure/", the
// addresses the app watches for (a device the page cannot take goes on to
// the failure at once). A device's sign-in is then asked for
// with its id and a checksum, once per visit of the sign-in page; the first
// sign-in of a device with a network makes a new account whose name must be
// changed before it is used, later ones of that device sign that account in.
// Nothing ties two devices together: another device never gets the account.
#include <algorithm>

#include "platform/core/Digest.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// The app's checksum salt: md5(id + salt) in lower-case hex.
inline constexpr const char* kChecksumSalt = "k7Rq!%+m9Tz4-Hb";
inline constexpr int kErrorBadChecksum = 40301;
inline constexpr int kErrorNameInvalid = 40023;

// A page that goes on to `next` at once.
Answer movingPage(const std::string& title, const std::string& next) {
    return Answer::html(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0;url=" + next +
        "\"><title>" + title + "</title></head><body><p>" + title + "</p></body></html>");
}

// The network's question to its user, in Chinese when the page's reader
// prefers it: "Allow" (允许) goes on to the success, "Cancel" (取消) to the failure.
Answer consentPage(const Request& req, const std::string& net, const std::string& base) {
    const bool chinese = core::asciiLowercase(req.header("Accept-Language").value_or("")).rfind("zh", 0) == 0;
    const std::string title = chinese ? "使用 " + net + " 帐号登录" : "Sign in with " + net;
    const std::string question =
        chinese ? "Roamlight 想使用你的 " + net + " 帐号：你的名字和头像。未经你同意，它不会发布任何内容。"
                : "Roamlight asks to use your " + net +
                      " account: your name and picture. It posts nothing without asking you.";
    return Answer::html(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\"><title>" + title + "</title><style>"
        "body{font-family:sans-serif;margin:24px;color:#333;line-height:1.4}"
        "a{display:block;margin:16px 0;padding:12px;border-radius:6px;text-align:center;text-decoration:none;"
        "font-size:18px}#allow{background:#4bbfcf;color:#fff}#cancel{border:1px solid #bbb;color:#333}"
        "</style></head><body><h2>" + title + "</h2><p>" + question + "</p>"
        "<a id=\"allow\" href=\"/" + base + "statuses/success/\">" + (chinese ? "允许" : "Allow") + "</a>"
        "<a id=\"cancel\" href=\"/" + base + "statuses/failure/\">" + (chinese ? "取消" : "Cancel") + "</a>"
        "</body></html>");
}

// Device ids are what the app makes: 32 hex digits (any case), or close to it.
bool validDeviceId(const std::string& id) {
    return id.size() >= 8 && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The name a network gives its user, the stand-in's one user of each network.
std::string networkNameFor(const std::string& net) { return net + "_traveller"; }

// A name for a new account of `net` no user has: the network's prefix and the
// start of the device id, longer while another device's start took it, then
// numbered. Ask inside the transaction that adds the account.
std::string freeNameFor(Service& service, const std::string& net, const std::string& deviceId) {
    const std::string id = core::asciiLowercase(deviceId);
    const std::string prefix = net + "_";
    constexpr size_t kLongestName = 30;  // as a name may be (validName)
    for (size_t length = 6; length <= id.size() && prefix.size() + length <= kLongestName; length += 2) {
        std::string name = prefix + id.substr(0, length);
        if (!service.store.userNamed(name)) return name;
    }
    const std::string start = prefix + id.substr(0, 6) + "_";
    for (int n = 2;; ++n) {
        std::string name = start + std::to_string(n);
        if (!service.store.userNamed(name)) return name;
    }
}

Answer signedInAnswer(Service& service, uint64_t userId, Json body) {
    std::string token = startSession(service.store, userId);
    Answer answer = Answer::json(body);
    answer.headers.emplace_back("Set-Cookie", sessionCookie(token, nowSeconds() + kSessionSeconds));
    return answer;
}

void addNetwork(Router& router, Service& service, const std::string& net) {
    const std::string base = "accounts/oauth2_" + net + "/";
    router.get(base + "connect/", Access::Public,
               [net, base](Request& req) { return consentPage(req, net, base); });
    router.get(base + "login/", Access::Public, [&service, net, base](Request& req) {
        const std::string id = req.queryValue("id").value_or("");
        if (!validDeviceId(id)) return movingPage("Signing in with " + net, "/" + base + "statuses/failure/");
        // The page is the question; the status asked for next tells whether
        // the user allowed it (the app asks only after the success address).
        service.store.setMeta("oauth_" + net + "_" + core::asciiLowercase(id), "authorized");
        return consentPage(req, net, base);
    });
    router.get(base + "login/status/", Access::Public, [&service, net](Request& req) {
        const std::string id = req.queryValue("id").value_or("");
        const std::string checksum = req.queryValue("checksum").value_or("");
        if (checksum != core::md5Hex(id + kChecksumSalt))
            return Answer::error(403, kErrorBadChecksum, "The sign-in could not be checked.");
        const std::string key = "oauth_" + net + "_" + core::asciiLowercase(id);
        const std::string accountKey = "oauth_" + net + "_account_" + core::asciiLowercase(id);
        // Made before the lock (it is slow); used only for a new account. The
        // password is the service's own: the user never knew it.
        UserRecord fresh;
        fresh.salt = newSalt();
        fresh.hash = passwordHash(core::md5Hex(id), fresh.salt);
        const std::string networkName = networkNameFor(net);
        // The consent is used up, and the account found or made, under one
        // lock: two sign-ins at once of one device use it once, and two new
        // ones never make the same account.
        bool consented = false, needsName = false;
        uint64_t userId = 0;
        service.store.transaction([&] {
            if (service.store.meta(key).value_or("") != "authorized") return;
            consented = true;
            service.store.setMeta(key, "used");
            // The account this device signed in with this network before, else a
            // new one under the network's own name for the user; only when that
            // name is taken here does the new account need another.
            if (auto known = service.store.meta(accountKey)) {
                const uint64_t knownId = std::stoull(*known);
                if (service.store.user(knownId)) {
                    userId = knownId;
                    return;
                }
            }
            needsName = service.store.userNamed(networkName).has_value();
            fresh.name = needsName ? freeNameFor(service, net, id) : networkName;
            fresh.doc = {{"bio", ""}, {"level", 1}, {"points", 0}, {"sns_sync", {{net, true}}}};
            if (needsName) fresh.doc["needs_name"] = true;
            fresh.doc["no_usable_password"] = true;
            auto added = service.store.addUser(fresh);
            if (!added) throw StoreError("the new account's name " + fresh.name + " is taken");
            userId = *added;
            service.store.setMeta(accountKey, std::to_string(userId));
        });
        if (!consented) return Answer::error(400, kErrorBadRequest, "This device has not signed in with " + net + ".");
        if (needsName) return signedInAnswer(service, userId, {{"need_change_name", true}});
        return signedInAnswer(
            service, userId,
            {{"need_change_name", false}, {"user", userDict(service, userId, userId, req, Detail::Full)}});
    });
}

}  // namespace

void addSocialSignInRoutes(Router& router, Service& service) {
    for (const char* net : {"sina", "tencent", "qq"}) addNetwork(router, service, net);
    // The binding page the app opens for a network it was not told (its default).
    router.get("accounts/connect_sina/", Access::Public,
               [](Request& req) { return consentPage(req, "sina", "accounts/oauth2_sina/"); });
    // A new name after a social sign-up, or the settings' change of name;
    // nullopt when renamed, else the refusal.
    auto rename = [&service](Request& req) -> std::optional<Answer> {
        const std::string name = req.formValue("username").value_or("");
        if (!validName(name))
            return Answer::error(400, kErrorNameInvalid,
                                 "A user name has 2 to 30 letters, digits, \"_\", \"-\" or \".\".");
        // Checked and renamed under one lock: two users never take one name.
        std::optional<Answer> refused;
        service.store.transaction([&] {
            for (const auto& other : service.store.users())
                if (other.id != req.userId && core::asciiLowercase(other.name) == core::asciiLowercase(name)) {
                    refused = Answer::error(400, kErrorNameTaken, "That user name is taken.");
                    return;
                }
            if (!service.store.editUser(req.userId, [&](UserRecord& user) {
                    user.name = name;
                    user.doc.erase("needs_name");
                }))
                refused = Answer::error(404, kErrorNotFound, "No such user");
        });
        return refused;
    };
    router.post("accounts/change_username/", Access::SignedIn, [&service, rename](Request& req) {
        if (auto refused = rename(req)) return *refused;
        return signedInAnswer(service, req.userId,
                              {{"user", userDict(service, req.userId, req.userId, req, Detail::Full)}});
    });
    router.add("PUT", "accounts/username/", Access::SignedIn, [&service, rename](Request& req) {
        if (auto refused = rename(req)) return *refused;
        return Answer::json(userDict(service, req.userId, req.userId, req, Detail::Full));
    });
}

}  // namespace standin
