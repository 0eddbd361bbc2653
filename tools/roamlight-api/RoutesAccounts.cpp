// Sign-in and session, the signed-in user's notifications, settings and
// device registration, and the unfinished trip offered after sign-in.
#include <algorithm>
#include <map>
#include <tuple>

#include "platform/core/Digest.h"
#include "platform/core/Strings.h"
#include "platform/graphics/Image.h"
#include "tools/roamlight-api/Auth.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Input.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

Answer ok() { return Answer::json({{"ok", true}}); }

// The viewer's newest trip that has not ended and is not excluded.
std::optional<Item> resumableTrip(Service& service, uint64_t viewer, const std::vector<uint64_t>& excluded) {
    // The first trip that passes is returned, so which one counts as newest rests on the order
    // ownedBy gives.
    for (const auto& trip : service.store.ownedBy("trip", viewer)) {
        if (core::hasKey(trip.doc, "date_complete")) continue;
        if (std::find(excluded.begin(), excluded.end(), trip.id) != excluded.end()) continue;
        return trip;
    }
    return std::nullopt;
}

// The inbox's filters: 1 messages, 2 comments, 3 follows and friends, 4 everything.
int notificationFilterOf(const Item& n) {
    switch (static_cast<int>(core::intValue(n.doc, "type"))) {
    case 16:
        return 1;
    case 1:
    case 2:
    case 11:
    case 18:
        return 2;
    case 22:
    case 23:
    case 24:
        return 3;
    // Any other type, and a notification without one, lands here: it is listed only under filter 4
    // or with no filter.
    default:
        return 4;
    }
}

// No filter and filter 4 both let everything through. Filter 2 passes types 1, 2, 11 and 18, while
// a number outside the four, such as 7, matches nothing.
bool notificationInFilter(const Item& n, std::optional<uint64_t> filter) {
    return !filter || *filter == 4 || notificationFilterOf(n) == static_cast<int>(*filter);
}

// One row of the history list, made either from a stored notification_group or from the messages
// exchanged with one user.
struct HistoryGroup {
    // The other user of the group, whose profile is shown beside it; never the viewer in a group
    // made from messages.
    uint64_t from = 0;
    int type = 0;
    Json summary;  // null when the group has none
    double date = 0;
    // Stays 0 for seeded groups; only the choice between messages in historyGroups reads it.
    uint64_t latest = 0;  // a conversation's latest message (the later of two in one instant)
};

// The user's earlier notifications: the seeded groups, and one group of
// messages (type 16) per conversation the user takes part in, started by
// either side, from the other user with the latest message as its summary,
// so a conversation the user began is found again. A conversation stands
// for the seeded message groups of its other user. Newest first.
std::vector<HistoryGroup> historyGroups(Service& service, uint64_t user) {
    std::map<uint64_t, HistoryGroup> conversations;
    // Offers one message to its conversation, which ends up holding the latest message whatever
    // order they come in. Messages without another party, or sent to oneself, are dropped.
    auto take = [&](const Item& message, uint64_t other) {
        if (other == 0 || other == user) return;
        const double date = core::doubleValue(message.doc, "date_added");
        auto [it, added] = conversations.try_emplace(other);
        // Date decides first and the id breaks ties: of messages 7 and 9 both dated 100, 9 stays,
        // since (100, 9) is greater than (100, 7).
        if (!added && std::tie(it->second.date, it->second.latest) > std::tie(date, message.id)) return;
        it->second = {other, 16, Json(core::stringValue(message.doc, "content")), date, message.id};
    };
    // Both directions go into the same map, keyed by the other user: the recipient of a sent
    // message, the owner of a received one.
    for (const auto& sent : service.store.ownedBy("message", user)) take(sent, core::idValue(sent.doc, "to"));
    for (const auto& received : service.store.withField("message", "to", Json(user))) take(received, received.owner);
    std::vector<HistoryGroup> groups;
    for (const auto& g : service.store.ownedBy("notification_group", user)) {
        const uint64_t from = core::idValue(g.doc, "from");
        const int type = static_cast<int>(core::intValue(g.doc, "type"));
        // Only message groups give way to a conversation; a group of another type from the same
        // user is still listed beside it.
        if (type == 16 && conversations.count(from)) continue;
        groups.push_back({from, type, g.doc.contains("summary") ? g.doc["summary"] : Json(nullptr),
                          core::doubleValue(g.doc, "date_added")});
    }
    for (auto& [other, group] : conversations) groups.push_back(std::move(group));
    // The sort is stable, so at equal dates seeded groups stay ahead of conversations, and
    // conversations keep the rising user id order of the map.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const HistoryGroup& a, const HistoryGroup& b) { return a.date > b.date; });
    return groups;
}

// A page of 20 of `shown` from "start", with "more".
Json notificationPage(Service& service, Request& req, const std::vector<Item>& shown) {
    const int start = static_cast<int>(idField(req, "start").value_or(0));
    const int page = 20;
    Json list = Json::array();
    // With 45 items, start 20 gives items 20 to 39 and "more" true, since 40 < 45; start 40 gives
    // the last 5 and "more" false. A start past the end gives an empty list.
    for (int i = start; i < static_cast<int>(shown.size()) && i < start + page; ++i)
        list.push_back(notificationDict(service, shown[static_cast<size_t>(i)], req));
    return {{"notifications", list}, {"more", start + page < static_cast<int>(shown.size())}};
}

// The unread ones, in one filter.
Answer notificationList(Service& service, Request& req) {
    auto filter = idField(req, "filter_type");
    std::vector<Item> unread;
    for (auto& n : service.store.ownedBy("notification", req.userId))
        if (!core::boolValue(n.doc, "read")) unread.push_back(std::move(n));
    std::vector<Item> shown;
    for (const auto& n : unread)
        if (notificationInFilter(n, filter)) shown.push_back(n);
    Json out = notificationPage(service, req, shown);
    // The counts are taken over all unread notifications, not the filtered ones, so they stay the
    // same whichever filter the reader has open.
    if (idField(req, "with_counts").value_or(0) == 1) {
        int counts[5] = {0, 0, 0, 0, 0};
        // Slot 4 holds types with no count of their own; they show up only in "all". One message,
        // two comments and one such item give 1, 2, 0 and "all" 4.
        for (const auto& n : unread) ++counts[notificationFilterOf(n)];
        out["counts"] = {{"messages_count", counts[1]},
                         {"comments_count", counts[2]},
                         {"friends_count", counts[3]},
                         {"all", static_cast<int>(unread.size())}};
    }
    return Answer::json(out);
}

// Marks one of the viewer's notifications read; false when it is not the viewer's.
bool markNotificationRead(Service& service, uint64_t viewer, uint64_t id) {
    auto n = service.store.item("notification", id);
    // The owner is checked before anything is edited, so an id belonging to another user changes
    // nothing. A notification already read still returns true.
    if (!n || n->owner != viewer) return false;
    service.store.editItem("notification", n->id, [](Item& note) { note.doc["read"] = true; });
    return true;
}

// Follow, friend and block marks: POST "<family>/" with "user_id", DELETE "<family>/<id>/".
// "user_ids" (a JSON list of ids as text): each known user other than the
// signed-in one gets the mark (or loses it, with a follow's friendship).
Answer markMany(Service& service, Request& req, const char* kind, bool on) {
    // A refused list ends the request before any mark is touched; from here on, ids that cannot be
    // used are skipped without an error.
    ListField ids = jsonListField(req, "user_ids", kMaxIdList);
    if (ids.refusal) return *ids.refusal;
    int changed = 0;
    for (const auto& value : ids.list) {
        const uint64_t other = core::toId(&value);
        if (other == 0 || other == req.userId || !service.store.user(other)) continue;
        service.store.mark(kind, req.userId, std::to_string(other), on);
        // Unfollowing also ends the viewer's friend mark, because a friend is kept as someone also
        // followed (the friend handler sets both marks).
        if (!on && std::string(kind) == kFollow) service.store.mark(kFriend, req.userId, std::to_string(other), false);
        // Counts the ids acted on, not the marks that changed: an id listed twice adds 2, and one
        // already marked adds 1.
        ++changed;
    }
    return Answer::json({{"ok", true}, {"count", changed}});
}

// Registers the pair of handlers for one kind of mark. The mark is set from the signed-in user
// towards the other one; nothing here writes the other user's marks.
void addRelationRoutes(Router& router, Service& service, const std::string& family, const char* kind) {
    router.post(family, Access::SignedIn, [&service, kind](Request& req) {
        // Only the follow family takes a list. For friends and blocks "user_ids" is not looked at
        // and "user_id" is required.
        if (std::string(kind) == kFollow && req.formValue("user_ids")) return markMany(service, req, kind, true);
        auto other = idField(req, "user_id");
        if (!other || !service.store.user(*other)) return Answer::error(404, kErrorNotFound, "No such user");
        if (*other == req.userId) return Answer::error(400, kErrorBadRequest, "That is you");
        service.store.mark(kind, req.userId, std::to_string(*other), true);
        // Making a friend implies following them, so the follow mark is set as well.
        if (std::string(kind) == kFriend) service.store.mark(kFollow, req.userId, std::to_string(*other), true);
        // Blocking ends the viewer's own follow and friendship towards that user; otherwise a
        // blocked user would stay in both lists.
        if (std::string(kind) == kBlock) {
            service.store.mark(kFollow, req.userId, std::to_string(*other), false);
            service.store.mark(kFriend, req.userId, std::to_string(*other), false);
        }
        // The relationship is worked out after the marks are written, so the app receives the new
        // state and need not ask again.
        return Answer::json({{"ok", true}, {"relationship", relationOf(service, req.userId, *other)}});
    });
    router.add("DELETE", family + "{id}/", Access::SignedIn, [&service, kind](Request& req) {
        uint64_t other = req.idParam(0);
        if (!service.store.user(other)) return Answer::error(404, kErrorNotFound, "No such user");
        service.store.mark(kind, req.userId, std::to_string(other), false);
        return Answer::json({{"ok", true}, {"relationship", relationOf(service, req.userId, other)}});
    });
}

// Shares kept per user, and the longest field of one (a trip's waypoint ids).
constexpr size_t kShareLogLength = 100;
// A limit in bytes for each single form field, 65536, not for the form as a whole.
constexpr size_t kMaxShareField = 64 * 1024;
// A post's text: the networks take less.
constexpr TextBound kShareText{"text", 2000, "A post", "分享内容"};

// Whether the trip or waypoint a share names (if any) is one the user may see.
bool sharedItemVisible(Service& service, const Request& req) {
    // Each id is checked only when given, so a share naming neither passes, and one naming both
    // must pass both tests.
    if (auto id = idField(req, "trip_id")) {
        auto trip = service.store.item("trip", *id);
        if (!trip || !canReadTrip(service, *trip, req.userId)) return false;
    }
    if (auto id = idField(req, "waypoint_id")) {
        auto waypoint = service.store.item("waypoint", *id);
        // A waypoint is judged together with the trip it belongs to. When the waypoint is missing,
        // trip stays empty too, so the one test below covers both cases.
        auto trip = waypoint ? service.store.item("trip", waypoint->parent) : std::nullopt;
        if (!trip || !canReadWaypoint(service, *waypoint, *trip, req.userId)) return false;
    }
    return true;
}

// A number stored as meta text; nullopt for anything else.
std::optional<uint64_t> metaNumber(const std::string& text) {
    // The text must be a plain non-negative whole number: "42" gives 42, while "-3", "1.5", a
    // quoted "42" and broken text give nullopt.
    auto parsed = core::parseJson(text);
    if (!parsed.ok() || !parsed->is_number_unsigned()) return std::nullopt;
    return parsed->get<uint64_t>();
}

}  // namespace

// Adds this family's handlers to the router. They capture `service` by reference, so it must
// outlive the router that holds them.
void addAccountRoutes(Router& router, Service& service) {
    router.post("accounts/login/", Access::Public, [&service](Request& req) {
        auto name = req.formValue("username");
        auto password = req.formValue("password");
        if (!name || !password || name->empty() || password->empty())
            return Answer::error(400, kErrorBadRequest, "Please enter your user name and password.");
        auto user = service.store.userNamed(*name);
        // Failures count against the account whichever of its names was typed.
        const std::string account = user ? "user:" + std::to_string(user->id) : "name:" + core::asciiLowercase(*name);
        // One time is used both for the wait check and for recording a failure, so the two agree
        // within a request.
        const double now = nowSeconds();
        // The wait is checked before the password is compared, so even the right password is
        // turned away until the wait is over.
        if (double wait = service.passwords->waitFor(account, req.clientAddress, now); wait > 0)
            return tooManyTries(req, wait);
        // The order matters: `user` must be known before its salt and hash are read, and an
        // overlong password is rejected before it is hashed. An unknown name and a wrong password
        // get the same answer.
        if (!user || password->size() > kMaxPasswordBytes || !passwordMatches(*password, user->salt, user->hash)) {
            // Unknown names are counted as well, under their lowercased spelling, so "Ann" and
            // "ANN" share one count.
            service.passwords->failed(account, req.clientAddress, now);
            return Answer::error(400, kErrorWrongPassword, "The user name or password is not right.");
        }
        service.passwords->succeeded(account);
        std::string token = startSession(service.store, user->id);
        Answer answer = Answer::json(userDict(service, user->id, user->id, req, Detail::Full));
        // The cookie's expiry is an absolute time, kSessionSeconds from now.
        answer.headers.emplace_back("Set-Cookie", sessionCookie(token, nowSeconds() + kSessionSeconds));
        return answer;
    });
    router.post("accounts/logout/", Access::Public, [&service](Request& req) {
        // Logging out is public so that it also works when the session is already gone; the cookie
        // is cleared either way.
        if (auto token = req.cookie("sessionid")) service.store.removeSession(*token);
        Answer answer = ok();
        // An empty value with expiry time 0, long past, makes the client drop its cookie.
        answer.headers.emplace_back("Set-Cookie", sessionCookie("", 0));
        return answer;
    });

    router.get("accounts/check_sync/", Access::SignedIn, [&service](Request& req) {
        auto user = service.store.user(req.userId);
        Json sns = user ? core::objectValue(user->doc, "sns_sync") : Json::object();
        // Networks the user's document does not mention are filled in as false, so the answer
        // always names all three.
        for (const char* net : {"sina", "tencent", "qq"})
            if (!sns.contains(net)) sns[net] = false;
        return Answer::json(sns);
    });
    for (const char* path : {"add_device_token/", "accounts/add_device_token/"}) {
        // The path decides the access: the one under "accounts/" needs a signed-in user, the bare
        // one does not.
        Access access = std::string(path).rfind("accounts/", 0) == 0 ? Access::SignedIn : Access::Public;
        router.post(path, access, [&service](Request& req) {
            auto token = req.formValue("token");
            // The device token is the key and the user the value, so a device is recorded under
            // the user who registered it last. A missing or empty token is ignored and still
            // answered with ok.
            if (token && !token->empty()) service.store.setMeta("device_token:" + *token, std::to_string(req.userId));
            return ok();
        });
    }

    // --- notifications ---------------------------------------------------------------
    router.get("accounts/notifications/v2/count/", Access::SignedIn, [&service](Request& req) {
        int unread = 0;
        for (const auto& n : service.store.ownedBy("notification", req.userId))
            if (!core::boolValue(n.doc, "read")) ++unread;
        return Answer::json({{"notification_count", unread}});
    });
    router.get("accounts/notifications/v2/", Access::SignedIn,
               [&service](Request& req) { return notificationList(service, req); });
    router.get("accounts/notifications/{id}/", Access::SignedIn, [&service](Request& req) {
        auto n = service.store.item("notification", req.idParam(0));
        // Another user's notification gets the same answer as one that does not exist.
        if (!n || n->owner != req.userId) return Answer::error(404, kErrorNotFound, "No such notification");
        return Answer::json(notificationDict(service, *n, req));
    });
    router.post("accounts/read_notification/", Access::SignedIn, [&service](Request& req) {
        // Many at once: "ids" is the JSON text of an array of ids.
        if (req.formValue("ids")) {
            ListField ids = jsonListField(req, "ids", kMaxIdList);
            if (ids.refusal) return *ids.refusal;
            // The whole list is marked in one transaction. Ids that are not the viewer's are
            // passed over and the answer is still ok, unlike the single "id" below, which gets a
            // 404.
            service.store.transaction([&] {
                for (const auto& id : ids.list) markNotificationRead(service, req.userId, core::toId(&id));
            });
            return ok();
        }
        auto id = idField(req, "id");
        if (!id || !markNotificationRead(service, req.userId, *id))
            return Answer::error(404, kErrorNotFound, "No such notification");
        return ok();
    });
    router.post("accounts/clear_notifications/", Access::SignedIn, [&service](Request& req) {
        auto filter = idField(req, "filter_type");
        for (auto& n : service.store.ownedBy("notification", req.userId)) {
            // Clearing marks as read and deletes nothing, so the items remain reachable by id and
            // in the per-user list. Those already read are skipped to spare a write.
            if (!notificationInFilter(n, filter) || core::boolValue(n.doc, "read")) continue;
            service.store.editItem("notification", n.id, [](Item& note) { note.doc["read"] = true; });
        }
        return ok();
    });
    // What one user did that concerns the viewer, read or not.
    router.get("accounts/notifications/users/{id}/", Access::SignedIn, [&service](Request& req) {
        const uint64_t other = req.idParam(0);
        std::vector<Item> shown;
        for (auto& n : service.store.ownedBy("notification", req.userId))
            if (core::idValue(n.doc, "from") == other) shown.push_back(std::move(n));
        return Answer::json(notificationPage(service, req, shown));
    });
    // Earlier notifications as the groups the service forms: the seeded
    // groups and one per conversation, newest first.
    router.get("accounts/notifications/history/group/", Access::SignedIn, [&service](Request& req) {
        const int start = static_cast<int>(idField(req, "start").value_or(0));
        auto groups = historyGroups(service, req.userId);
        Json items = Json::array();
        // Profiles are built only for the groups of this page, at most 20, though all groups are
        // formed first to get the order right.
        for (int i = start; i < static_cast<int>(groups.size()) && i < start + 20; ++i) {
            const HistoryGroup& g = groups[static_cast<size_t>(i)];
            items.push_back({{"from_user", userDict(service, g.from, req.userId, req)},
                             {"type", g.type},
                             {"summary", g.summary},
                             {"date_added", g.date}});
        }
        return Answer::json({{"items", items}, {"more", start + 20 < static_cast<int>(groups.size())}});
    });

    // --- the unfinished trip offered after sign-in --------------------------------------
    router.get("accounts/trips/resumable/", Access::SignedIn, [&service](Request& req) {
        std::vector<uint64_t> excluded;
        // An entry for which toId gives 0 is left out, so the empty part in "12,,15" does not end
        // up among the excluded ids.
        for (const auto& part : core::split(req.queryValue("exclude").value_or(""), ",")) {
            Json id = part;
            if (uint64_t v = core::toId(&id)) excluded.push_back(v);
        }
        auto trip = resumableTrip(service, req.userId, excluded);
        // Having nothing to resume is a normal outcome, answered with an empty object and not an
        // error.
        if (!trip) return Answer::json(Json::object());
        return Answer::json({{"trip_id", trip->id}, {"name", core::stringValue(trip->doc, "name")}});
    });
    router.get("accounts/trips/resumable/{id}/", Access::SignedIn, [&service](Request& req) {
        auto trip = service.store.item("trip", req.idParam(0));
        if (!trip || trip->owner != req.userId) return Answer::error(404, kErrorNotFound, "No such trip");
        // The same test as in resumableTrip: a trip with "date_complete" has ended and can no
        // longer be taken up, even by its owner.
        if (core::hasKey(trip->doc, "date_complete")) return Answer::error(404, kErrorNotFound, "The trip has ended");
        Json flights = Json::array(), hotels = Json::array();
        for (const auto& f : service.store.children("flight", trip->id)) flights.push_back(flightDict(service, f));
        for (const auto& h : service.store.children("hotel", trip->id)) hotels.push_back(hotelDict(service, h, req));
        // Everything needed to continue the trip goes into one answer: its waypoints, flights,
        // hotels and track.
        return Answer::json({{"waypoints", tripPage(service, *trip, req.userId, req)},
                             {"flights", {{"items", flights}}},
                             {"hotels", {{"items", hotels}}},
                             {"trackpoints", {{"trackpoints", trackRows(service, *trip, req.userId, req)}}}});
    });

    // --- shares reported by the app ---------------------------------------------------------
    // A trip sent to WeChat: "type" 1 to a chat, 2 to moments. Counted on the trip.
    router.post("accounts/shared_to_wechat/", Access::Public, [&service](Request& req) {
        auto id = idField(req, "trip_id");
        auto type = idField(req, "type");
        if (!id || !type || (*type != 1 && *type != 2))
            return Answer::error(400, kErrorBadRequest, "trip_id and type (1 or 2) are needed");
        auto trip = service.store.item("trip", *id);
        if (!trip || !canReadTrip(service, *trip, req.userId))
            return Answer::error(404, kErrorNotFound, "No such trip");
        const char* key = *type == 1 ? "wechat_sessions" : "wechat_timelines";
        auto counted =
            service.store.editItem("trip", trip->id, [key](Item& t) { t.doc[key] = core::intValue(t.doc, key) + 1; });
        // Reached when the trip was there for the check above but the edit no longer found it.
        if (!counted) return Answer::error(404, kErrorNotFound, "No such trip");
        return Answer::json({{"ok", true},
                             {"wechat_sessions", core::intValue(counted->doc, "wechat_sessions")},
                             {"wechat_timelines", core::intValue(counted->doc, "wechat_timelines")}});
    });

    // A one-time token with which the web site signs the user in.
    router.get("accounts/temp_auth_token/", Access::SignedIn, [&service](Request& req) {
        std::string token = core::md5Hex(std::to_string(req.userId) + ":" + std::to_string(nowSeconds()));
        service.store.setMeta("temp_token:" + token, std::to_string(req.userId));
        return Answer::json({{"token", token}});
    });

    // --- social sign-on, the official accounts, posts to the networks ----------------------
    // A token linked before signs in its user; any other the network's seeded
    // user ("sso" of misc.json). A token starting with "rename" stands for a
    // new account that needs a user name first.
    auto network = [](const std::string& net) { return net == "sina" || net == "tencent" || net == "qq"; };
    router.post("accounts/sso/{net}/", Access::Public, [&service, network](Request& req) {
        const std::string net = req.params[0];
        if (!network(net)) return Answer::error(404, kErrorNotFound, "No such network");
        auto token = req.formValue("access_token");
        if (!token || token->empty()) return Answer::error(400, kErrorBadRequest, "access_token is needed");
        // Answered before any lookup, so a token with this prefix starts no session here, even if
        // it was linked earlier.
        if (token->rfind("rename", 0) == 0) return Answer::json({{"need_change_name", true}});
        std::optional<uint64_t> userId;
        if (auto linked = service.store.meta("sso:" + net + ":" + *token)) userId = metaNumber(*linked);
        // The seeded user steps in when the token has no link, when the link is not a number, or
        // when the linked user no longer exists.
        if (!userId || !service.store.user(*userId)) {
            auto text = service.store.meta("sso");
            // Missing or broken seed text becomes an empty object, so no name is found for the
            // network and the lookup below decides the refusal.
            auto parsed = core::parseJson(text.value_or("{}"));
            const Json seeded = parsed.ok() ? *parsed : Json::object();
            auto user = service.store.userNamed(core::stringValue(seeded, net));
            if (!user) return Answer::error(400, kErrorBadRequest, "This account is not known");
            userId = user->id;
        }
        std::string session = startSession(service.store, *userId);
        Answer answer = Answer::json(
            {{"need_change_name", false}, {"user", userDict(service, *userId, *userId, req, Detail::Full)}});
        answer.headers.emplace_back("Set-Cookie", sessionCookie(session, nowSeconds() + kSessionSeconds));
        return answer;
    });
    router.post("accounts/sso/{net}/connect/", Access::SignedIn, [&service, network](Request& req) {
        const std::string net = req.params[0];
        if (!network(net)) return Answer::error(404, kErrorNotFound, "No such network");
        auto token = req.formValue("access_token");
        if (!token || token->empty()) return Answer::error(400, kErrorBadRequest, "access_token is needed");
        auto user = service.store.user(req.userId);
        if (!user) return Answer::error(404, kErrorNotFound, "No such user");
        // A token linked to someone else stays theirs: linking it here would
        // sign this user in as them. Checked and linked under one lock.
        const std::string link = "sso:" + net + ":" + *token;
        // Set inside the transaction and read after it, because the return in the lambda leaves
        // only the lambda and cannot answer the request.
        bool theirs = false;
        service.store.transaction([&] {
            auto linked = service.store.meta(link);
            // Linking one's own token again passes. A link whose text is not a number compares
            // unequal to any id, so it counts as someone else's and is not overwritten.
            theirs = linked && metaNumber(*linked) != user->id;
            if (theirs) return;
            service.store.setMeta(link, std::to_string(user->id));
            service.store.editUserDoc(user->id, [&](Json& doc) {
                // The object is copied, changed and put back, which keeps the flags of the other
                // networks. The share handler below requires this flag.
                Json sns = core::objectValue(doc, "sns_sync");
                sns[net] = true;
                doc["sns_sync"] = sns;
            });
        });
        if (theirs) return Answer::error(403, kErrorForbidden, "This account is linked to another user.");
        return Answer::json(
            {{"need_change_name", false}, {"user", userDict(service, user->id, user->id, req, Detail::Full)}});
    });
    router.post("accounts/sns/attention_rl/", Access::SignedIn, [&service](Request& req) {
        auto user = service.store.user(req.userId);
        if (!user) return Answer::error(404, kErrorNotFound, "No such user");
        const std::string net = req.formValue("mode").value_or("");
        // "mode" names the network. After follow_system_account/sina/ has been posted, mode "sina"
        // answers true; a network never followed answers false.
        return Answer::json({{"followed", core::boolValue(core::objectValue(user->doc, "follows_official"), net)}});
    });
    router.post("accounts/follow_system_account/{net}/", Access::SignedIn, [&service](Request& req) {
        const std::string net = req.params[0];
        // A shorter list than the one for sign-on: "qq" is accepted there but has no account to
        // follow here.
        if (net != "sina" && net != "tencent") return Answer::error(404, kErrorNotFound, "No such network");
        const bool found = service.store.editUserDoc(req.userId, [&](Json& doc) {
            Json follows = core::objectValue(doc, "follows_official");
            follows[net] = true;
            doc["follows_official"] = follows;
        });
        if (!found) return Answer::error(404, kErrorNotFound, "No such user");
        return ok();
    });
    // Posts to the networks on the user's behalf: kept (path, fields, photo
    // size) under "share_log:<user>", the latest kShareLogLength, never sent
    // anywhere. "share_to" is a list joined by "," whose empty entries are
    // ignored; every named network must be linked, and at least one named.
    // A trip or waypoint shared must be one the user may see.
    for (const char* path : {"accounts/share_to_sns/", "accounts/share_to_sns/{kind}/"}) {
        router.post(path, Access::SignedIn, [&service](Request& req) {
            auto user = service.store.user(req.userId);
            if (!user) return Answer::error(404, kErrorNotFound, "No such user");
            std::vector<std::string> nets;
            // Entries are trimmed as well as filtered: "sina, ,qq " becomes "sina" and "qq".
            for (const auto& net : core::split(req.formValue("share_to").value_or(""), ","))
                if (!core::trimWhitespace(net).empty()) nets.push_back(core::trimWhitespace(net));
            if (nets.empty()) return Answer::error(400, kErrorBadRequest, "Choose a network to share to.");
            // Every field is measured, not only the known ones, because all of them are copied
            // into the log below.
            for (const auto& [name, value] : req.form)
                if (value.size() > kMaxShareField)
                    return Answer::error(400, kErrorBadRequest, "\"" + name + "\" is too long.");
            if (auto refusal = refuseLongTexts(req, {kShareText})) return *refusal;
            if (!sharedItemVisible(service, req)) return Answer::error(404, kErrorNotFound, "Nothing to share there");
            // One network that is not linked refuses the whole share, before anything is logged. A
            // name that is no network at all fails the same way, as it has no flag in "sns_sync".
            for (const auto& net : nets)
                if (!core::boolValue(core::objectValue(user->doc, "sns_sync"), net))
                    return Answer::error(400, kErrorBadRequest, "Link your " + net + " account first.");
            Json share = {{"path", req.path}, {"share_to", nets}, {"fields", Json::object()}};
            for (const auto& [name, value] : req.form) share["fields"][name] = value;
            if (const auto* photo = req.file("photo")) {
                // The photo is decoded to prove it is a picture and to learn its size in pixels;
                // its bytes are not kept. This comes before the log is written, so a bad photo
                // leaves no entry.
                auto image = gfx::Image::decode(reinterpret_cast<const std::uint8_t*>(photo->bytes.data()),
                                                photo->bytes.size());
                if (!image.ok()) return Answer::error(400, kErrorBadRequest, "The photo is not a picture.");
                share["photo"] = {{"width", image->pixelWidth()}, {"height", image->pixelHeight()}};
            }
            const std::string key = "share_log:" + std::to_string(user->id);
            Json log = Json::array();
            // A log that is missing, broken or not an array is replaced by a new one, so it cannot
            // block further shares.
            if (auto before = service.store.meta(key))
                if (auto parsed = core::parseJson(*before); parsed.ok() && parsed->is_array()) log = *parsed;
            log.push_back(share);
            // Drops entries from the front, where the oldest are: with 101 entries, end - 100 is
            // the second one, so just the first goes. "shares" in the answer therefore never
            // exceeds 100.
            if (log.size() > kShareLogLength) log.erase(log.begin(), log.end() - kShareLogLength);
            service.store.setMeta(key, log.dump());
            return Answer::json({{"ok", true}, {"shares", log.size()}});
        });
    }
    // What the signed-in user shared, oldest first (for a look from outside the app).
    router.get("accounts/share_to_sns/log/", Access::SignedIn, [&service](Request& req) {
        auto log = service.store.meta("share_log:" + std::to_string(req.userId));
        // A user who has shared nothing gets an empty list, and so does one whose stored log
        // cannot be parsed.
        auto parsed = log ? core::parseJson(*log) : core::parseJson("[]");
        return Answer::json({{"shares", parsed.ok() ? *parsed : Json::array()}});
    });

    // --- relations -------------------------------------------------------------------------
    addRelationRoutes(router, service, "accounts/followings/", kFollow);
    // Unfollows many at once. It always expects "user_ids", and through markMany it also ends the
    // friendships with those users.
    router.post("accounts/followings/delete/", Access::SignedIn,
                [&service](Request& req) { return markMany(service, req, kFollow, false); });
    addRelationRoutes(router, service, "accounts/friends/", kFriend);
    addRelationRoutes(router, service, "accounts/blacklist/", kBlock);
    // Invitations are checked and counted but neither stored nor sent; "invited" is the length of
    // the list as given.
    router.post("accounts/recommended_friends/{name}/invites/", Access::SignedIn, [](Request& req) {
        ListField ids = jsonListField(req, "openids", kMaxIdList);
        if (ids.refusal) return *ids.refusal;
        if (auto refusal = refuseLongTexts(req, {kInvitationText})) return *refusal;
        return Answer::json({{"ok", true}, {"invited", ids.list.size()}});
    });
}

}  // namespace standin
