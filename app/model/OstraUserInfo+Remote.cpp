// The user's own requests of the newer client: sign-in, sign-up, the
// user-name change, the web sign-in link, and one user's page and lists.
#include <algorithm>

#include "app/model/OstraModel.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/RLAuthService.h"
#include "app/net/RLInterfaceManager.h"
#include "app/model/RLReview.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"

namespace {

using Operation = std::shared_ptr<RLJSONRequestOperation>;
using Failure = OstraUserInfo::FailureBlock;

// Adapts a caller's failure block to the type the request layer takes. An empty block is accepted
// and simply not run, so callers may hand theirs on without testing it first.
RLFailureBlock passUserFailureOn(Failure failure) {
    return [failure = std::move(failure)](const std::optional<std::string>& message,
                                          const std::optional<core::Error>& error) {
        if (failure) failure(message, error);
    };
}

// The rest is appended as it stands, so it has no leading slash and brings its own trailing one:
// user 42 with "trips/" gives "users/42/trips/", and an empty rest gives "users/42/", the profile
// itself.
std::string userPath(const OstraUserInfo& user, const char* rest) {
    return "users/" + std::to_string(user.userId) + "/" + rest;
}

// The items of `key` that are objects, read with `make`.
template <class T, class Make>
std::vector<std::shared_ptr<T>> itemsOf(const Json& json, const char* key, Make make) {
    // The result keeps the answer's order but can be shorter than its array: elements that are not
    // objects are skipped, and so are those for which `make` returns null. A `make` can therefore
    // filter by returning null, as userList does.
    std::vector<std::shared_ptr<T>> out;
    for (const Json& element : core::arrayValue(json, key))
        if (element.is_object())
            if (auto item = make(element)) out.push_back(std::move(item));
    return out;
}

// Puts a new page behind the rows already shown. Nothing is compared, so a row present in both
// lists appears twice. Both vectors are taken by value: the callbacks below hold `shown` as a
// constant capture, which is copied here, while the fresh page is moved in.
template <class T>
std::vector<std::shared_ptr<T>> joined(std::vector<std::shared_ptr<T>> shown, std::vector<std::shared_ptr<T>> page) {
    shown.insert(shown.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    return shown;
}

// A sign-in answer (or its "user") becomes the signed-in user; the caller
// then gets that user. An answer that names no user is a failure.
void signInWith(const Json& user, const OstraUserInfo::UserBlock& success, const Failure& failure) {
    // Signing in comes first because it can refuse the answer; in that case its error goes to
    // `failure`, without a message, and `success` is not run.
    if (auto status = RLAuthService::shared()->signedIn(user); !status) {
        if (failure) failure(std::nullopt, status.error());
        return;
    }
    // The user is fetched through the hook only after signing in, so that the caller gets the user
    // now current and not the one before. With no hook installed `success` still runs, but with
    // null.
    const auto& current = OstraModelHooks::shared().currentUserInfo;
    if (success) success(current ? current() : nullptr);
}

// Common path of sign-in, sign-up and the user-name change. `userInside` tells where the answer
// keeps the user: under "user" when true, otherwise the whole answer is the user. `failure` is
// copied into both callbacks, since a request that succeeds can still end in a refused sign-in.
void postSignIn(const char* path, const Json& parameters, bool userInside, OstraUserInfo::UserBlock success,
                Failure failure) {
    RL_ASSERT_MAIN_THREAD();
    RLInterfaceManager::shared()->post(
        path, parameters,
        [userInside, success, failure](const Operation&, Json& json) {
            // A missing "user" field yields a null pointer here; it is turned into a null Json so
            // that signInWith settles this case along with the other unusable answers.
            const Json* user = userInside ? core::field(json, "user") : &json;
            signInWith(user ? *user : Json(), success, failure);
        },
        passUserFailureOn(failure));
}

}  // namespace

void OstraUserInfo::signIn(const Json& parameters, UserBlock success, FailureBlock failure) {
    postSignIn("accounts/login/", parameters, false, std::move(success), std::move(failure));
}

void OstraUserInfo::signUp(const Json& parameters, UserBlock success, FailureBlock failure) {
    postSignIn("accounts/signup/", parameters, false, std::move(success), std::move(failure));
}

// Unlike the two above, this answer wraps the user in a "user" field. It goes through the same
// signing in, so the renamed user replaces the current one by the same route.
void OstraUserInfo::changeUsername(const Json& parameters, UserBlock success, FailureBlock failure) {
    postSignIn("accounts/change_username/", parameters, true, std::move(success), std::move(failure));
}

// The parameters and the success block are unnamed because neither is used: `failure` is the only
// outcome a caller can get.
void OstraUserInfo::uploadAvatar(const Json&, UserBlock, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    // Nothing uploads avatars here: say so rather than leave the caller waiting.
    core::dispatchMain([failure = std::move(failure)] {
        if (failure) failure(std::nullopt, core::Error("OstraUserInfo", 1, "avatars are not uploaded from here"));
    });
}

void OstraUserInfo::externalSignInURL(const Json& parameters, std::function<void(std::string url)> success,
                                      FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    // Parameters that are not an object are replaced by an empty one. The false is the flag that
    // userInfo sets for a cached-first read, so the token is not asked for in that way.
    RLInterfaceManager::shared()->get(
        "accounts/temp_auth_token/", parameters.is_object() ? parameters : Json::object(), false,
        [success, failure](const Operation&, Json& json) {
            // The current user is looked up when the answer arrives, not when the request starts,
            // because the link carries that user's id next to the token.
            const auto& current = OstraModelHooks::shared().currentUserInfo;
            auto user = current ? current() : nullptr;
            auto token = core::optionalString(json, "token");
            // An empty token counts as a missing one, as a link built with it could sign nobody
            // in.
            if (!user || !token || token->empty()) {
                if (failure) failure(std::nullopt, core::Error("OstraUserInfo", 2, "no sign-in token for the web"));
                return;
            }
            // The token is escaped because it stands in a query: for user 42 and token "a&b" the
            // link ends in "?user_id=42&token=a%26b", where a bare "&" would cut the token short.
            if (success)
                success(core::format("%@/accounts/login_by_temp_token/?user_id=%llu&token=%@", ostraWebBase(),
                                     user->userId, core::percentEscapeQueryValue(*token)));
        },
        passUserFailureOn(std::move(failure)));
}

// Refreshes the given object in place and hands the same object to `success`, so everyone who
// shares it sees the new fields. With a null user neither block runs.
void OstraUserInfo::userInfo(const std::shared_ptr<OstraUserInfo>& user, UserBlock success, FailureBlock failure,
                             Read read) {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLInterfaceManager::shared()->get(
        userPath(*user, ""), Json{{"is_ipad", true}}, read == Read::CachedFirst,
        [user, success, failure](const Operation&, Json& json) {
            // Anything but a profile would empty the user's fields: keep them.
            if (!json.is_object()) {
                if (failure)
                    failure(std::nullopt, core::Error("OstraUserInfo", 3, "the profile answer is not an object"));
                return;
            }
            user->fillAttrsWithDict(json);
            const Json& items = core::arrayValue(core::objectValue(json, "places"), "items");
            // The pins are replaced by those of this answer, not added to the earlier ones.
            user->mapPinList = items;
            // Only the signed-in user's own profile may touch the app-wide state; another user's
            // would otherwise overwrite the current user and the notification count. It follows
            // the filling of the fields, so the hook receives a user that is already up to date.
            if (user->isSelf()) {
                auto& hooks = OstraModelHooks::shared();
                if (hooks.setCurrentUserInfo) hooks.setCurrentUserInfo(user);
                OstraModel::sharedInstance()->setNotification_count(
                    static_cast<unsigned>(RLModelValues::countOrZero(json, "notifications_count")));
            }
            if (success) success(user);
        },
        passUserFailureOn(failure));
}

namespace {

// A user's trips or liked trips: "trips"/"recommendations" and their total.
void tripList(const std::string& path, const char* listKey, const char* countKey, const OstraUserInfo::Trips& shown,
              std::function<void(OstraUserInfo::TripsPage page)> success, Failure failure) {
    // The next page starts at the number of trips held: with 20 shown, "start" is 20. `listKey`
    // and `countKey` are captured as bare pointers and read when the answer arrives, so they must
    // outlive the request; the callers pass string literals.
    RLInterfaceManager::shared()->get(
        path, Json{{"start", shown.size()}},
        [shown, listKey, countKey, success](const Operation&, Json& json) {
            auto items =
                itemsOf<OstraTrip>(json, listKey, [](const Json& e) { return OstraTrip::travelInfoFromDict(e); });
            // The page carries the whole list so far, not just the new trips, and the total as the
            // server counts it. With 20 shown, 20 read and a count of 45, it holds 40 trips and
            // 45.
            OstraUserInfo::TripsPage page{joined(shown, std::move(items)), RLModelValues::countOrZero(json, countKey)};
            if (success) success(std::move(page));
        },
        passUserFailureOn(std::move(failure)));
}

}  // namespace

// With a null user neither block runs, so a caller must not wait for an answer then. The same
// holds for the other lists of a given user below.
void OstraUserInfo::userTrips(const std::shared_ptr<OstraUserInfo>& user, const Trips& shown,
                              std::function<void(TripsPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (user) tripList(userPath(*user, "trips/"), "trips", "trip_count", shown, std::move(success), std::move(failure));
}

void OstraUserInfo::userFavorites(const std::shared_ptr<OstraUserInfo>& user, const Trips& shown,
                                  std::function<void(TripsPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (user)
        tripList(userPath(*user, "recommendations/"), "recommendations", "recommendation_count", shown,
                 std::move(success), std::move(failure));
}

// Paged by a "last_modified" mark instead of a start index: each page returns the answer's mark,
// which the caller passes back to get the next one.
void OstraUserInfo::userLikes(const std::shared_ptr<OstraUserInfo>& user, const Waypoints& shown,
                              const Json& lastModified, std::function<void(LikesPage page)> success,
                              FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    Json parameters = Json::object();
    // A mark that reads as zero is left out of the request, which then asks for the list from its
    // beginning.
    if (core::toDouble(&lastModified) != 0) parameters["last_modified"] = lastModified;
    RLInterfaceManager::shared()->get(
        userPath(*user, "photos/liked/"), parameters,
        [shown, success](const Operation&, Json& json) {
            const Json* last = core::field(json, "last_modified");
            // When the answer has no mark, the page carries a null Json in its place.
            LikesPage page{
                joined(shown, itemsOf<OstraWaypoint>(json, "items",
                                                     [](const Json& e) { return OstraWaypoint::waypointFromDict(e); })),
                last ? *last : Json()};
            if (success) success(std::move(page));
        },
        passUserFailureOn(std::move(failure)));
}

void OstraUserInfo::userWishes(const std::shared_ptr<OstraUserInfo>& user, const Places& shown,
                               std::function<void(PlacesPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLInterfaceManager::shared()->get(
        userPath(*user, "wish_to_go/"), Json{{"start", shown.size()}},
        [shown, success](const Operation&, Json& json) {
            auto items =
                itemsOf<OstraPlace>(json, "items", [](const Json& e) { return OstraPlace::placeFromDict(&e); });
            // An empty page ends the list, whatever "more" says.
            const bool more = core::boolValue(json, "more") && !items.empty();
            // `more` is worked out before this line because the items are moved away here, and
            // their emptiness could no longer be read afterwards.
            if (success) success(PlacesPage{joined(shown, std::move(items)), more});
        },
        passUserFailureOn(std::move(failure)));
}

namespace {

// Followers and followings share this reader, since both answer with "items" and a "more" flag.
void userList(const std::string& path, const OstraUserInfo::Users& shown,
              std::function<void(OstraUserInfo::UsersPage page)> success, Failure failure) {
    RLInterfaceManager::shared()->get(
        path, Json{{"start", shown.size()}},
        [shown, success](const Operation&, Json& json) {
            // A user without an id can be neither opened nor followed: dropped.
            auto items = itemsOf<OstraUserInfo>(json, "items", [](const Json& e) -> std::shared_ptr<OstraUserInfo> {
                auto user = OstraUserInfo::userInfoFromDict(e);
                // Returning null makes itemsOf leave this user out of the page.
                return user->userId ? user : nullptr;
            });
            // Emptiness is judged after users without an id are dropped. A page that adds nobody
            // leaves `shown` at the same size, so the next request would ask for the same start
            // again; ending the list here prevents that loop.
            const bool more = core::boolValue(json, "more") && !items.empty();
            if (success) success(OstraUserInfo::UsersPage{joined(shown, std::move(items)), more});
        },
        passUserFailureOn(std::move(failure)));
}

}  // namespace

void OstraUserInfo::userFollowing(const std::shared_ptr<OstraUserInfo>& user, const Users& shown,
                                  std::function<void(UsersPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (user) userList(userPath(*user, "followings/"), shown, std::move(success), std::move(failure));
}

void OstraUserInfo::userFollowers(const std::shared_ptr<OstraUserInfo>& user, const Users& shown,
                                  std::function<void(UsersPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (user) userList(userPath(*user, "followers/"), shown, std::move(success), std::move(failure));
}

// Search answers differ from the other user lists: the rows are under "users", and the end is
// found from a total, not from a "more" flag.
void OstraUserInfo::userSearch(const std::string& searchText, const Users& shown,
                               std::function<void(UsersPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    // The text travels as a query value ("&", "#" and "?" in it stay its own).
    RLInterfaceManager::shared()->get(
        "users/search/", Json{{"q", searchText}, {"start", shown.size()}},
        [shown, success](const Operation&, Json& json) {
            auto items =
                itemsOf<OstraUserInfo>(json, "users", [](const Json& e) { return OstraUserInfo::userInfoFromDict(e); });
            // Noted before the items are moved into the joined list on the next line.
            const bool emptyPage = items.empty();
            auto users = joined(shown, std::move(items));
            // The joined length is compared with the server's total: 40 users of 45 leave more to
            // read, 45 of 45 do not. An empty page ends the list even below the total, and a count
            // of zero ends it at once.
            const bool more = !emptyPage && static_cast<int64_t>(users.size()) < RLModelValues::countOrZero(json, "user_count");
            if (success) success(UsersPage{std::move(users), more});
        },
        passUserFailureOn(std::move(failure)));
}

// A single list without paging, so `more` is false in every answer. Each item wraps its profile in
// a "user" field, and items without such an object are skipped.
void OstraUserInfo::suggestedUsers(std::function<void(UsersPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    RLInterfaceManager::shared()->get(
        "accounts/recommended_users/guide/", Json::object(),
        [success](const Operation&, Json& json) {
            Users users;
            for (const Json& item : core::arrayValue(json, "items"))
                if (const Json* user = core::field(item, "user"); user && user->is_object())
                    if (auto made = OstraUserInfo::userInfoFromDict(*user)) users.push_back(std::move(made));
            if (success) success(UsersPage{std::move(users), false});
        },
        passUserFailureOn(std::move(failure)));
}

void OstraUserInfo::userAchievements(const std::shared_ptr<OstraUserInfo>& user,
                                     std::function<void(Json answer)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLInterfaceManager::shared()->get(
        userPath(*user, "achievement/"), Json::object(),
        [user, success](const Operation&, Json& json) {
            // An answer that is not an object is treated as an empty one, so `success` still runs
            // and receives an object.
            if (!json.is_object()) json = Json::object();
            // An answer without a list of stamps keeps the ones held.
            if (const Json* passports = core::field(json, "passports"); passports && passports->is_array())
                user->fillPassports(*passports);
            // Unlike the passports, the mileage is passed on for every answer, as a null pointer
            // when the field is missing.
            user->fillMileage(core::field(json, "mileage"));
            if (success) success(json);
        },
        passUserFailureOn(std::move(failure)));
}

// The start index is written into the path itself, as in "users/42/tips/?start=20", and the
// parameters stay empty.
void OstraUserInfo::userReviews(const std::shared_ptr<OstraUserInfo>& user, const Reviews& shown,
                                std::function<void(ReviewsPage page)> success, FailureBlock failure) {
    RL_ASSERT_MAIN_THREAD();
    if (!user) return;
    RLInterfaceManager::shared()->get(
        core::format("users/%llu/tips/?start=%zu", user->userId, shown.size()), Json::object(),
        [shown, success](const Operation&, Json& json) {
            auto items = itemsOf<RLReview>(json, "tips", [](const Json& e) { return RLReview::createWithData(e); });
            // More is assumed unless the answer says otherwise: without a "next_start" field,
            // reading goes on until a page brings no reviews.
            bool more = true;
            if (json.is_object() && json.contains("next_start")) {
                const Json& next = json["next_start"];
                // The end is marked by a null "next_start" or by the text "<null>". Any other
                // value only means that more follows; it is not used as the next start, which
                // comes from the number of reviews shown.
                more = !(next.is_null() || (next.is_string() && next.get<std::string>() == "<null>"));
            }
            // Tested before the items are moved into the page below.
            if (items.empty()) more = false;
            if (success) success(ReviewsPage{joined(shown, std::move(items)), more});
        },
        passUserFailureOn(std::move(failure)));
}
