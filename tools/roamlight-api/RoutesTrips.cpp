// Reading trips (lists, the trip page, track, comments) and what anyone
// signed in does to them (likes, comments).
#include <algorithm>

#include "platform/core/Digest.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Input.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

// A trip the viewer may not read is not there for them.
std::optional<Item> visibleTrip(Service& service, uint64_t id, uint64_t viewer) {
    auto trip = service.store.item("trip", id);
    if (!trip || !canReadTrip(service, *trip, viewer)) return std::nullopt;
    return trip;
}

Answer noTrip() { return Answer::error(404, kErrorNotFound, "No such trip"); }

// A waypoint of the trip the viewer may see, with its trip; none otherwise.
struct VisiblePoint {
    std::optional<Item> waypoint, trip;
};
VisiblePoint visiblePoint(Service& service, uint64_t tripId, uint64_t waypointId, uint64_t viewer) {
    VisiblePoint v;
    v.trip = service.store.item("trip", tripId);
    v.waypoint = service.store.item("waypoint", waypointId);
    if (!v.trip || !v.waypoint || !canReadWaypoint(service, *v.waypoint, *v.trip, viewer)) return {};
    return v;
}

Answer noWaypoint() { return Answer::error(404, kErrorWaypointGone, "No such waypoint"); }

// The most comments one page of a waypoint's replies holds.
constexpr uint64_t kRepliesPage = 50;
// A trip's comments in one answer: far more than a person's thread holds,
// far below the app's bound on an answer (a comment is some 300 bytes).
constexpr uint64_t kCommentsPage = 1000;

// A notification for the owner of what was liked or commented, not for oneself.
void notify(Service& service, uint64_t owner, uint64_t from, int type, Json doc) {
    if (owner == 0 || owner == from) return;
    doc["type"] = type;
    doc["from"] = from;
    doc["read"] = false;
    doc["date_added"] = nowSeconds();
    service.store.insert("notification", 0, owner, nowSeconds(), std::move(doc));
}

// Target of a like or comment: "type" 0 a trip, 1 a waypoint.
struct Target {
    std::optional<Item> item;
    std::optional<Item> trip;
};
Target targetOf(Service& service, const Request& req, int type, uint64_t id) {
    Target t;
    if (type == 0) {
        t.trip = visibleTrip(service, id, req.userId);
        t.item = t.trip;
    } else if (type == 1) {
        auto waypoint = service.store.item("waypoint", id);
        VisiblePoint v = waypoint ? visiblePoint(service, waypoint->parent, id, req.userId) : VisiblePoint{};
        t.item = std::move(v.waypoint);
        t.trip = std::move(v.trip);
    }
    return t;
}

}  // namespace

void addTripRoutes(Router& router, Service& service) {
    router.get("trips/hot/", Access::Public, [&service](Request& req) {
        int start = static_cast<int>(idField(req, "start").value_or(0));
        int count = static_cast<int>(std::min<uint64_t>(idField(req, "count").value_or(18), 100));
        // Public trips, the liked and newest first.
        std::vector<std::pair<int, Item>> ranked;
        for (auto& trip : service.store.children("trip", 0, Order::Descending)) {
            // Trips seeded only to fill a user's trip list stay out.
            if (core::intValue(trip.doc, "privacy") != 0 || core::boolValue(trip.doc, "unlisted")) continue;
            ranked.emplace_back(service.store.countMarksOn(kLikeTrip, std::to_string(trip.id)), std::move(trip));
        }
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        Json trips = Json::array();
        for (int i = start; i < static_cast<int>(ranked.size()) && i < start + count; ++i) {
            Json t = tripDict(service, ranked[static_cast<size_t>(i)].second, req.userId, req);
            t["is_hot_trip"] = true;
            trips.push_back(std::move(t));
        }
        return Answer::json({{"trips", trips}, {"more", start + count < static_cast<int>(ranked.size())}});
    });
    // The owner's friends-only trip: its web link with the owner and a key.
    router.get("trips/{id}/private_url/", Access::SignedIn, [&service](Request& req) {
        auto trip = service.store.item("trip", req.idParam(0));
        if (!trip || !canReadTrip(service, *trip, req.userId)) return noTrip();
        if (trip->owner != req.userId || core::intValue(trip->doc, "privacy") != 1)
            return Answer::error(403, kErrorForbidden, "Only the owner of a friends-only trip has its link.");
        const std::string key = core::md5Hex(std::to_string(req.userId) + std::to_string(trip->id) + "h3#w!Zq&m");
        return Answer::json({{"url", req.baseUrl + "/trips/" + std::to_string(trip->id) + "/?user=" +
                                         std::to_string(req.userId) + "&key=" + key}});
    });
    router.get("trips/{id}/waypoints/", Access::Public, [&service](Request& req) {
        auto trip = visibleTrip(service, req.idParam(0), req.userId);
        if (!trip) return noTrip();
        Json page = tripPage(service, *trip, req.userId, req);
        // Opened from a place: the answer names the trip's waypoint there.
        auto type = idField(req, "target_type");
        auto place = req.value("target_id");
        if (type && place)
            page["target_waypoint_id"] = waypointAtPlace(service, *trip, static_cast<int>(*type), *place, req.userId);
        return Answer::json(page);
    });
    router.get("trips/{id}/waypoints/{id}/", Access::Public, [&service](Request& req) {
        VisiblePoint v = visiblePoint(service, req.idParam(0), req.idParam(1), req.userId);
        if (!v.waypoint) return noWaypoint();
        return Answer::json(waypointDict(service, *v.waypoint, *v.trip, req.userId, req));
    });
    router.get("trips/{id}/trackpoints/", Access::Public, [&service](Request& req) {
        auto trip = visibleTrip(service, req.idParam(0), req.userId);
        if (!trip) return noTrip();
        return Answer::json({{"trackpoints", trackRows(service, *trip, req.userId, req)}});
    });
    // The countries and cities a trip covers (the trip preview page); no closing slash.
    router.get("trips/{id}/covered_places", Access::Public, [&service](Request& req) {
        auto trip = visibleTrip(service, req.idParam(0), req.userId);
        if (!trip) return noTrip();
        Json dict = tripDict(service, *trip, req.userId, req);
        return Answer::json(
            {{"cities", core::arrayValue(dict, "cities")}, {"countries", core::arrayValue(dict, "covered_countries")}});
    });
    router.get("trips/{id}/last_modified/", Access::Public, [&service](Request& req) {
        auto trip = visibleTrip(service, req.idParam(0), req.userId);
        if (!trip) return noTrip();
        double start = core::doubleValue(trip->doc, "time");
        return Answer::json({{"last_modified", lastModifiedFor(service, *trip, req.userId, "last_modified", start)},
                             {"trivial_last_modified",
                              lastModifiedFor(service, *trip, req.userId, "trivial_last_modified", start)}});
    });
    router.get("trips/{id}/comments/", Access::Public, [&service](Request& req) {
        auto trip = visibleTrip(service, req.idParam(0), req.userId);
        if (!trip) return noTrip();
        // At most a page from "start", oldest first: the app reads a long thread a
        // page at a time, asking the next while its last rows come near. The
        // count is of them all.
        const int start = static_cast<int>(std::min<uint64_t>(idField(req, "start").value_or(0), 1u << 30));
        const int count =
            static_cast<int>(std::min<uint64_t>(idField(req, "count").value_or(kCommentsPage), kCommentsPage));
        Json list = Json::array();
        for (const auto& c : service.store.children("comment", trip->id, Order::Ascending, count, start))
            list.push_back(commentDict(service, c, req));
        // The owner beside the thread: who may remove any of it.
        return Answer::json({{"comments", list},
                             {"comment_count", service.store.countChildren("comment", trip->id)},
                             {"owner", userDict(service, trip->owner, req.userId, req)}});
    });
    router.get("trips/{id}/waypoints/{id}/replies/", Access::Public, [&service](Request& req) {
        VisiblePoint v = visiblePoint(service, req.idParam(0), req.idParam(1), req.userId);
        if (!v.waypoint) return noWaypoint();
        const Item* wp = &*v.waypoint;
        auto target = std::to_string(wp->id);
        int likers = static_cast<int>(idField(req, "recommenders_count").value_or(14));
        // A page of at most 50 from "start", oldest first; the count is of them all.
        const int start = static_cast<int>(std::min<uint64_t>(idField(req, "start").value_or(0), 1u << 30));
        const int count =
            static_cast<int>(std::min<uint64_t>(idField(req, "count").value_or(kRepliesPage), kRepliesPage));
        Json comments = Json::array(), recommenders = Json::array();
        for (const auto& c : service.store.children("comment", wp->id, Order::Ascending, count, start))
            comments.push_back(commentDict(service, c, req));
        for (uint64_t user : service.store.usersMarking(kLikeWaypoint, target, likers))
            recommenders.push_back(userDict(service, user, req.userId, req));
        return Answer::json({{"recommended", req.userId && service.store.isMarked(kLikeWaypoint, req.userId, target)},
                             {"comment_count", service.store.countChildren("comment", wp->id)},
                             {"recommender_count", service.store.countMarksOn(kLikeWaypoint, target)},
                             {"comments", comments},
                             {"recommenders", recommenders}});
    });

    // --- likes ---------------------------------------------------------------------------
    for (bool on : {true, false}) {
        router.post(on ? "recommendations/add/" : "recommendations/delete/", Access::SignedIn, [&service, on](Request& req) {
            auto id = idField(req, "id");
            auto type = idField(req, "type");
            if (!id || !type || *type > 1) return Answer::error(400, kErrorBadRequest, "id and type (0 or 1) are needed");
            Target t = targetOf(service, req, static_cast<int>(*type), *id);
            if (!t.item) return Answer::error(404, kErrorNotFound, "Nothing to like there");
            const char* kind = *type == 0 ? kLikeTrip : kLikeWaypoint;
            bool changed = service.store.mark(kind, req.userId, std::to_string(*id), on);
            if (on && changed)
                notify(service, t.item->owner, req.userId, 4,
                       *type == 0 ? Json{{"trip_id", *id}} : Json{{"trip_id", t.trip->id}, {"waypoint_id", *id}});
            return Answer::json({{"ok", true}, {"recommendations", service.store.countMarksOn(kind, std::to_string(*id))}});
        });
    }

    // --- comments ------------------------------------------------------------------------
    router.post("comments/add/", Access::SignedIn, [&service](Request& req) {
        auto id = idField(req, "id");
        auto type = idField(req, "type");
        auto text = req.formValue("comment");
        if (!id || !type || *type > 1 || !text || text->empty())
            return Answer::error(400, kErrorBadRequest, "id, type (0 or 1) and comment are needed");
        if (auto refusal = refuseLongTexts(req, {kCommentText})) return *refusal;
        Target t = targetOf(service, req, static_cast<int>(*type), *id);
        if (!t.item) return Answer::error(404, kErrorNotFound, "Nothing to comment on there");
        if (auto refusal = refuseWritingTooFast(service, req)) return *refusal;
        Json doc = {{"target_type", *type}, {"comment", *text}, {"date_added", numberField(req, "time").value_or(nowSeconds())}};
        if (auto to = idField(req, "to"); to && service.store.user(*to)) doc["to"] = *to;
        uint64_t commentId = service.store.insert("comment", *id, req.userId, nowSeconds(), doc);
        Json note = {{"trip_id", t.trip->id}, {"comment_id", commentId}};
        if (*type == 1) note["waypoint_id"] = *id;
        notify(service, t.item->owner, req.userId, 2, note);
        return Answer::json({{"id", commentId}});
    });
    router.post("comments/delete/", Access::SignedIn, [&service](Request& req) {
        auto id = idField(req, "id");
        auto comment = id ? service.store.item("comment", *id) : std::nullopt;
        if (!comment) return Answer::error(404, kErrorNotFound, "No such comment");
        // The author, the owner of what it is on, or a moderator ("cdc2").
        uint64_t targetOwner = 0;
        if (auto target = service.store.item(core::intValue(comment->doc, "target_type") == 0 ? "trip" : "waypoint", comment->parent))
            targetOwner = target->owner;
        auto user = service.store.user(req.userId);
        const bool moderator = user && core::boolValue(user->doc, "cdc2");
        if (comment->owner != req.userId && targetOwner != req.userId && !moderator)
            return Answer::error(403, kErrorForbidden, "You cannot delete this comment");
        service.store.remove("comment", comment->id);
        return Answer::json({{"ok", true}});
    });
}

}  // namespace standin
