// Users and their lists, and private messages.
#include <algorithm>

#include "platform/core/SearchFold.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Input.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// "users/<id>/places/?point=<lng>,<lat>&radius=<m>&detail=1": the user's
// located waypoints (of trips the viewer may see) within the radius of the
// point, as rows the places map reads.
Answer placesAround(Service& service, const Request& req, uint64_t user) {
    // A missing "point" becomes an empty text, which has no comma and so ends in the 400 below, as
    // does a missing radius.
    const std::string point = req.queryValue("point").value_or("");
    const size_t comma = point.find(',');
    // Without a comma, find gives npos and substr(0, npos) is the whole text, which is harmless.
    // The latitude must test for npos itself, because npos + 1 wraps to 0 and would read the
    // longitude again as a latitude.
    auto lng = numberText(std::string_view(point).substr(0, comma));
    auto lat = comma == std::string::npos ? std::nullopt : numberText(std::string_view(point).substr(comma + 1));
    auto radius = numberField(req, "radius");
    // A radius of 0 is accepted and keeps only waypoints at the point itself; a negative one is
    // refused.
    if (!lng || !lat || !radius || *radius < 0)
        return Answer::error(400, kErrorBadRequest, "point=<longitude>,<latitude> and radius=<metres> are needed");
    Json items = Json::array();
    for (const auto& trip : service.store.ownedBy("trip", user)) {
        // Visibility is decided trip by trip for the viewer, so the same query can give the owner
        // more rows than a stranger.
        for (const auto& wp : visibleWaypoints(service, trip, req.userId)) {
            if (!core::hasKey(wp.doc, "latitude") || !core::hasKey(wp.doc, "longitude")) continue;
            const double km = kilometresBetween(*lat, *lng, core::doubleValue(wp.doc, "latitude"),
                                                core::doubleValue(wp.doc, "longitude"));
            // The distance is in kilometres and the radius in metres: 0.45 km becomes 450 and is
            // kept for radius=500. The edge of the circle counts as inside.
            if (km * 1000 <= *radius) items.push_back(placeRow(wp, req));
        }
    }
    return Answer::json({{"items", items}});
}

}  // namespace

// Each handler that needs the store captures the service by reference, so the service must outlive
// the router. Handlers for a user's id look the user up first and answer noUser() before building
// anything from it.
void addPeopleRoutes(Router& router, Service& service) {
    router.get("users/{id}/", Access::Public, [&service](Request& req) {
        if (!service.store.user(req.idParam(0))) return noUser();
        Json answer = userDict(service, req.idParam(0), req.userId, req, Detail::Full);
        // Runs after userDict because it adds its keys to the finished answer; without "is_ipad"
        // in the query it leaves the answer as it is.
        addPadProfileFields(service, req, req.idParam(0), answer);
        return Answer::json(answer);
    });
    // The profile page: the full user and every trip the viewer may see, at once.
    router.get("users/{id}/v2/", Access::Public, [&service](Request& req) {
        uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        // A named local lives until the handler returns, so it spans each tripDict call and the
        // userDict below. An unnamed temporary would be gone before the loop began.
        const CountriesLookedUpOnce countries;
        Json trips = Json::array();
        for (const auto& trip : service.store.ownedBy("trip", user))
            if (canReadTrip(service, trip, req.userId)) trips.push_back(tripDict(service, trip, req.userId, req));
        return Answer::json({{"user_info", userDict(service, user, req.userId, req, Detail::Full)}, {"trips", trips}});
    });
    router.get("users/{id}/places/", Access::Public, [&service](Request& req) {
        uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        // Only the exact value "1" chooses the waypoint rows; any other value, or none, falls
        // through to the city pins, which need no point or radius.
        if (req.queryValue("detail") == "1") return placesAround(service, req, user);
        // The cities the user's waypoints were taken in, as map pins:
        // [longitude, latitude] pairs.
        Json items = Json::array();
        // A city lacking either coordinate is left out, so each pair is complete. The order is
        // longitude first, as in addPadProfileFields.
        for (const auto& city : citiesOf(service, user, req.userId))
            if (core::hasKey(city.doc, "lat") && core::hasKey(city.doc, "lng"))
                items.push_back(Json::array({core::doubleValue(city.doc, "lng"), core::doubleValue(city.doc, "lat")}));
        return Answer::json({{"items", items}});
    });
    // Users whose name holds the text (any case or accents), 20 at a time from "start".
    router.get("users/search/", Access::Public, [&service](Request& req) {
        // The query and each name go through the same folding, otherwise the comparison would miss
        // names that differ only in case or accents. A query that folds to nothing matches nobody
        // rather than everybody.
        const std::string q = core::foldedForSearch(req.queryValue("q").value_or(""));
        const double from = numberField(req, "start").value_or(0);
        // The range is checked before the cast, since casting a negative, huge or NaN double to
        // size_t is undefined. So 40.7 starts at 40, while -5 and 2e9 both start at 0.
        const size_t start = from > 0 && from < 1e9 ? static_cast<size_t>(from) : 0;
        std::vector<uint64_t> found;
        if (!q.empty())
            for (const auto& user : service.store.users())
                if (core::contains(core::foldedForSearch(user.name), q)) found.push_back(user.id);
        Json list = Json::array();
        for (size_t i = start; i < found.size() && i < start + 20; ++i)
            list.push_back(listedUserDict(service, found[i], req));
        // The count covers all the matches, not just this page: with 45 found and start=40 the
        // answer lists 5 users and says 45.
        return Answer::json({{"users", list}, {"user_count", found.size()}});
    });
    // The user's trips the viewer may read, newest first: "count" (20 when
    // not given, at most 100) from "start", and "trip_count" of them all.
    router.get("users/{id}/trips/", Access::Public, [&service](Request& req) {
        uint64_t user = req.idParam(0);
        if (!service.store.user(user)) return noUser();
        const double from = numberField(req, "start").value_or(0);
        const size_t start = from > 0 && from < 1e9 ? static_cast<size_t>(from) : 0;
        const double wanted = numberField(req, "count").value_or(20);
        // Limited while still a double, so a huge value never reaches the cast: 250 gives 100, 2.9
        // gives 2, and 0 or a negative number gives the usual 20.
        const size_t count = wanted >= 1 ? static_cast<size_t>(std::min(wanted, 100.0)) : 20;
        const CountriesLookedUpOnce countries;
        std::vector<Item> readable;
        // Unreadable trips are dropped before paging, so "start" and "trip_count" both count only
        // what this viewer may read. Nothing is sorted here: the order is the one ownedBy returns.
        for (auto& trip : service.store.ownedBy("trip", user))
            if (canReadTrip(service, trip, req.userId)) readable.push_back(std::move(trip));
        Json trips = Json::array();
        for (size_t i = start; i < readable.size() && i < start + count; ++i)
            trips.push_back(tripDict(service, readable[i], req.userId, req));
        return Answer::json({{"trips", trips}, {"trip_count", readable.size()}});
    });

    // --- private messages --------------------------------------------------------------------
    router.get("message/{id}", Access::SignedIn, [&service](Request& req) {
        uint64_t other = req.idParam(0);
        if (!service.store.user(other)) return noUser();
        // 0 stands for "no bound" on either side. Both bounds are exclusive, so an app can pass
        // the id of a message it already holds without getting it again.
        uint64_t since = idField(req, "since_id").value_or(0), before = idField(req, "before_id").value_or(0);
        int count = static_cast<int>(std::clamp<uint64_t>(idField(req, "count").value_or(20), 1, 100));
        auto all = service.store.children("message", conversationId(req.userId, other));
        std::vector<Item> picked;
        // With before_id=120 and count=20 this first keeps every message below 120, then the erase
        // leaves the last 20 of them. Picked messages are moved out of "all", so only their ids
        // may be read from it afterwards.
        for (auto& m : all)
            if ((since == 0 || m.id > since) && (before == 0 || m.id < before)) picked.push_back(std::move(m));
        // The newest page, oldest first.
        if (static_cast<int>(picked.size()) > count) picked.erase(picked.begin(), picked.end() - count);
        Json items = Json::array();
        for (auto& m : picked) {
            items.push_back(messageDict(m));
            // Only the other user's messages become read; the viewer's own stay unread until their
            // recipient opens the conversation. The row is built before the edit, so this answer
            // still shows the message as it was before being opened.
            if (m.owner == other && !core::boolValue(m.doc, "read")) {
                service.store.editItem("message", m.id, [](Item& message) { message.doc["read"] = true; });
            }
        }
        Json answer = {{"items", items}, {"sender", userDict(service, other, req.userId, req)}};
        // Taken from the whole conversation rather than the page, so a page that begins with this
        // id has nothing earlier to load.
        if (!all.empty()) answer["oldest_id"] = all.front().id;
        return Answer::json(answer);
    });
    router.post("message/{id}/send/", Access::SignedIn, [&service](Request& req) {
        uint64_t other = req.idParam(0);
        if (!service.store.user(other)) return noUser();
        auto content = req.formValue("content");
        if (!content || content->empty()) return Answer::error(400, kErrorBadRequest, "The message is empty");
        if (auto refusal = refuseLongTexts(req, {kMessageText})) return *refusal;
        // The mark belongs to the recipient and names the sender, so this asks whether the other
        // user has blocked the writer, not the reverse.
        if (service.store.isMarked(kBlock, other, std::to_string(req.userId)))
            return Answer::error(403, kErrorForbidden, "This user does not take your messages");
        // Every refusal comes before the first insert, so a refused message leaves neither a
        // message nor a notification behind.
        if (auto refusal = refuseWritingTooFast(service, req)) return *refusal;
        double now = nowSeconds();
        Json doc = {{"to", other}, {"content", *content}, {"date_added", now}, {"read", false}};
        uint64_t id = service.store.insert("message", conversationId(req.userId, other), req.userId, now, doc);
        // Owned by the recipient and stored unread, which is what addPadProfileFields counts for
        // "notifications_count". Reading the conversation edits the message only, not this
        // notification.
        service.store.insert("notification", 0, other, now,
                             {{"type", 16}, {"from", req.userId}, {"message", *content}, {"read", false}, {"date_added", now}});
        // The conversation after "since_id", the new message included.
        const uint64_t since = idField(req, "since_id").value_or(id - 1);
        // Without "since_id" the bound is id - 1, so the new message passes the test m.id > since.
        // The conversation is read again after the insert for the same reason.
        Json items = Json::array();
        auto all = service.store.children("message", conversationId(req.userId, other));
        for (const auto& m : all)
            if (m.id > since) items.push_back(messageDict(m));
        Json answer = {{"items", items}, {"sender", userDict(service, other, req.userId, req)}};
        if (!all.empty()) answer["oldest_id"] = all.front().id;
        return Answer::json(answer);
    });
}

}  // namespace standin
