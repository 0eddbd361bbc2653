// Finding people to follow: the signed-in user's friends on a social
// network as the network reports them, and the recommended travellers of the
// guide. Every signed-in user has the same Sina Weibo friends: the seven
// users with trips who use the app (content type 0) and 38 who do not (type
// 1), 20 a page after the "start_openid" cursor; nobody has Tencent Weibo
// friends.
#include <algorithm>

#include "platform/core/SearchFold.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Dictionaries.h"
#include "tools/roamlight-api/Routes.h"
#include "tools/roamlight-api/Service.h"

namespace standin {

namespace {

constexpr size_t kFriendsPageSize = 20;
constexpr int kOutsideFriends = 38;

// The newest trip of `user` the viewer may read, or null.
Json latestTripOf(Service& service, uint64_t user, uint64_t viewer, const Request& req) {
    for (const auto& trip : service.store.ownedBy("trip", user))
        if (canReadTrip(service, trip, viewer)) return tripDict(service, trip, viewer, req);
    return nullptr;
}

// The users with trips other than the viewer, in id order.
std::vector<uint64_t> travellers(Service& service, uint64_t viewer) {
    std::vector<uint64_t> ids;
    for (const auto& user : service.store.users())
        if (user.id != viewer && service.store.countOwned("trip", user.id) > 0) ids.push_back(user.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every Sina friend of the viewer, app users first.
std::vector<Json> sinaFriends(Service& service, const Request& req, bool appUsersOnly) {
    std::vector<Json> items;
    for (uint64_t id : travellers(service, req.userId)) {
        auto record = service.store.user(id);
        items.push_back({{"content_type", 0},
                         {"user", userDict(service, id, req.userId, req)},
                         {"sns_username", record->name + "_weibo"},
                         {"sns_type", 0},
                         {"latest_trip", latestTripOf(service, id, req.userId, req)},
                         {"openid", "sina_user_" + std::to_string(id)}});
    }
    if (appUsersOnly) return items;
    static const char* const first[] = {"Lin", "Chen", "Zhao", "Wang", "Zhou", "Sun", "Hu", "Guo", "He", "Luo"};
    static const char* const second[] = {"Walker", "Sailor", "Hiker", "Reader"};
    for (int i = 0; i < kOutsideFriends; ++i) {
        const std::string name = std::string(first[i % 10]) + " " + second[i / 10] + " " + std::to_string(i + 1);
        items.push_back({{"content_type", 1},
                         {"uid", "sina_" + std::to_string(1000 + i)},
                         {"openid", "sina_" + std::to_string(1000 + i)},
                         {"username", name},
                         {"sns_type", 0},
                         {"avatar", nullptr}});
    }
    return items;
}

// The name an item is searched by.
std::string friendName(const Json& item) {
    if (core::intValue(item, "content_type") == 1) return core::stringValue(item, "username");
    return core::stringValue(core::objectValue(item, "user"), "name") + " " + core::stringValue(item, "sns_username");
}

}  // namespace

void addFriendRoutes(Router& router, Service& service) {
    router.get("accounts/recommended_friends/{name}/", Access::SignedIn, [&service](Request& req) {
        const std::string network = req.params.empty() ? std::string() : req.params[0];
        if (network != "sina" && network != "tencent" && network != "qq")
            return Answer::error(404, kErrorNotFound, "No such network");
        const bool guide = req.queryValue("guide") == "1";
        std::vector<Json> all = network == "sina" ? sinaFriends(service, req, guide) : std::vector<Json>{};
        if (guide) return Answer::json({{"items", all}, {"next_start_openid", nullptr}});
        const std::string query = core::foldedForSearch(req.queryValue("query").value_or(""));
        if (!query.empty())
            all.erase(std::remove_if(all.begin(), all.end(),
                                     [&](const Json& item) {
                                         return !core::contains(core::foldedForSearch(friendName(item)), query);
                                     }),
                      all.end());
        size_t start = 0;
        if (auto cursor = req.queryValue("start_openid"); cursor && !cursor->empty()) {
            auto at = std::find_if(all.begin(), all.end(),
                                   [&](const Json& item) { return core::stringValue(item, "openid") == *cursor; });
            start = at == all.end() ? all.size() : static_cast<size_t>(at - all.begin());
        }
        Json items = Json::array();
        for (size_t i = start; i < all.size() && i < start + kFriendsPageSize; ++i) items.push_back(all[i]);
        const size_t next = start + kFriendsPageSize;
        return Answer::json({{"items", items},
                             {"next_start_openid", next < all.size() ? Json(core::stringValue(all[next], "openid"))
                                                                      : Json(nullptr)}});
    });
    // The guide's travellers: every other user, with the newest trip (or none).
    router.get("accounts/recommended_users/guide/", Access::SignedIn, [&service](Request& req) {
        Json items = Json::array();
        for (const auto& user : service.store.users()) {
            if (user.id == req.userId) continue;
            items.push_back({{"user", listedUserDict(service, user.id, req)},
                             {"latest_trip", latestTripOf(service, user.id, req.userId, req)}});
        }
        return Answer::json({{"items", items}});
    });
}

}  // namespace standin
