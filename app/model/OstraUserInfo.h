#pragma once
// One user of the service: the signed-in user the app state keeps and
// saves, and every other user an answer names (trip owners, authors,
// senders, followers, search results). Read from the API's user dictionary,
// kept with keyed archiving, formats its mileage for display, and carries the
// actions one user takes on another (follow, friend, block, load profile and
// map pins, invite).
//
// Threads: readers run on the caller's thread (the relation notification is
// posted there); actions and their blocks run on the main loop. A running
// action keeps the user and its blocks alive until it ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/RLModelBase.h"
#include "platform/core/Error.h"
#include "platform/core/HeapOptional.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Url.h"

class OstraPassportInfo;
class OstraPlace;
class OstraTrip;
class OstraWaypoint;
class RLReview;
class RLUserExperience;

// Posted on the system centre with the user as object when its relation
// changes through setRelation.
inline constexpr const char* VNOTIFICATION_USER_RELATION_CHANGED = "VNOTIFICATION_USER_RELATION_CHANGED";
// Posted with the signed-in user as object when a like of theirs on a photo
// moved their liked-photo count (likeCount) through ownPhotoLikeChanged.
inline constexpr const char* VNOTIFICATION_OWN_LIKED_PHOTOS_CHANGED = "VNOTIFICATION_OWN_LIKED_PHOTOS_CHANGED";
// Posted with the signed-in user as object when a like of theirs on a trip
// (a bookmark) moved their bookmarked-trip count (recommendations) through
// ownTripLikeChanged; its user info holds the trip (object "trip") and
// whether it is now bookmarked ("liked").
inline constexpr const char* VNOTIFICATION_OWN_BOOKMARKED_TRIPS_CHANGED = "VNOTIFICATION_OWN_BOOKMARKED_TRIPS_CHANGED";

class OstraUserInfo : public RLModelBase, public core::Archivable {
public:
    using ActionBlock = std::function<void()>;

    // The creation values: relation -1, mileage "0", everything else empty.
    OstraUserInfo();
    // Restores from an archive. Starts from an empty object, not the
    // creation values: relation 5 (the signed-in user's own record); keys
    // missing in older archives give 0, none, "0" for the mileage and no
    // passports. Passports are read only under "passports1.5".
    explicit OstraUserInfo(core::KeyedUnarchiver& coder);
    static std::shared_ptr<OstraUserInfo> initWithCoder(core::KeyedUnarchiver& coder);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // A new user filled from a user dictionary; a missing or non-dictionary
    // value gives the user of an empty dictionary.
    static std::shared_ptr<OstraUserInfo> userInfoFromDict(const Json& dict);
    static std::shared_ptr<OstraUserInfo> userInfoFromDict(const Json* dict);
    // Reads a user dictionary. Every key but "mileage", "experience" and
    // "title" is written even when missing, so reading into an existing
    // user replaces its fields.
    void fillAttrsWithDict(const Json& dict);
    // Sets `mileage` from a number or numeric text, as RLMileageText::figure
    // writes it in the interface's language: "%.0f" up to 10000, above that
    // thousands ("K") or, with the Chinese interface, ten thousands
    // ("10K_SHORT"); without its unit. A missing value changes nothing.
    void fillMileage(const Json* value);
    // Reads each dictionary of the array with passportInfoFromDict, in order.
    void fillPassports(const Json& array);

    // The same object, or another user (of this class or a subclass) with the
    // same userId. False for nullptr and other kinds of objects.
    bool isEqual(const std::shared_ptr<const core::Archivable>& other) const;
    // There is a signed-in user and it has this user's id.
    bool isSelf() const;
    // Any network of snsSetting is linked.
    bool connectedToSNS() const;
    // The boolean of snsSetting for the network ("sina", "tencent", "qq").
    bool connectedTo(const std::string& network) const;
    bool isMyfriend() const { return relation_ == 4; }

    int relation() const { return relation_; }
    // Posts VNOTIFICATION_USER_RELATION_CHANGED when the value changes.
    void setRelation(int relation);
    // The signed-in user liked (or no longer likes) a photo: their likeCount
    // moves by one (never below 0) and VNOTIFICATION_OWN_LIKED_PHOTOS_CHANGED
    // is posted, so every screen that shows the count moves with it. Nothing
    // while nobody is signed in.
    static void ownPhotoLikeChanged(bool liked);
    // The same for a trip the signed-in user bookmarked (liked) or no longer
    // does: recommendations and VNOTIFICATION_OWN_BOOKMARKED_TRIPS_CHANGED.
    static void ownTripLikeChanged(bool liked, const std::shared_ptr<OstraTrip>& trip);
    // Copies the other user's relation without posting.
    void updateRelationship(const OstraUserInfo& other);

    // Actions: one older-stack JSON request each, started on this user's
    // accessor. On success the relation (or the profile, or the pins) is
    // updated first, then the success block runs; a failure runs the failure
    // block and changes nothing. Follow, unfollow, friend and defriend are
    // tagged 0..3: a second one of the same kind on the same object cancels
    // the first, whose blocks never run.
    void followWithBlock(ActionBlock success, ActionBlock failure);
    void unFollowWithBlock(ActionBlock success, ActionBlock failure);
    void friendWithBlock(ActionBlock success, ActionBlock failure);
    // Shows the server's "prompt" in an alert on failure.
    void defriendWithBlock(ActionBlock success, ActionBlock failure);
    void blockUserWithBlock(ActionBlock success, ActionBlock failure);
    void cancelBlockUserWithBlock(ActionBlock success, ActionBlock failure);
    // GET users/<id>/: reads the answer into this user, makes it the app
    // state's current user when it has the signed-in user's id, sets loaded.
    void loadModelWithBlock(ActionBlock success, ActionBlock failure);
    // GET users/<id>/places/: mapPinList = the answer's "items".
    void loadMapPinListWithBlock(ActionBlock success, ActionBlock failure);
    // Invites a friend of a social network: `info` has "sns", "open_id",
    // "name" and "text". An "sns" that cannot be one path segment ("", "."
    // or "..") sends nothing: `failure` runs on the next turn.
    void invite(const Json& info, ActionBlock success, ActionBlock failure);

    // Delegate-style use: a request whose delegate is this user runs the
    // action block stored for its tag (0 follow, 1 unfollow, 2 friend,
    // 3 defriend, 4 load profile, 5 load map pins).
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

    uint64_t userId = 0;
    std::string userName;
    // On the heap: a URL inline is some 300 bytes, and many users (a point's
    // empty author, most comments' authors) hold few of these or none.
    core::HeapOptional<core::Url> avatar_l, avatar_m, avatar_s;
    core::HeapOptional<core::Url> cover;
    std::string bio;
    std::string description;  // set by screens; not read from the user dictionary
    std::string mileage = "0";  // without its unit: RLMileageText::withUnit shows it
    int friendsCount = 0;
    int recommendations = 0;
    int toGoCount = 0;
    int tripsCount = 0;
    int likeCount = 0;
    int followingCount = 0;
    int fanCount = 0;
    int waypointLikedCount = 0;   // archive only
    int tripDownloadedCount = 0;  // archive only
    int tripBookmarkCount = 0;    // archive only
    int tripShareCount = 0;       // archive only
    int beenCountryCount = 0;     // not filled, not archived
    int beenCityCount = 0;        // not filled, not archived
    Json snsSetting = Json::object();  // network name -> boolean
    std::vector<std::shared_ptr<OstraPassportInfo>> passports;
    bool privilegeDeleteComments = false;
    bool loaded = false;
    bool verified = false;
    bool isVerified() const { return verified; }
    std::string verifiedTitle;
    std::shared_ptr<RLUserExperience> experience;
    std::optional<Json> mapPinList;
    core::AnyObject arg1, arg2;  // spare references for callers

    ActionBlock followSucceedActionBlock, followFailedActionBlock;
    ActionBlock unfollowSucceedActionBlock, unfollowFailedActionBlock;
    ActionBlock friendSucceedActionBlock, friendFailedActionBlock;
    ActionBlock defriendSucceedActionBlock, defriendFailedActionBlock;
    ActionBlock loadModelSucceedActionBlock, loadModelFailedActionBlock;
    ActionBlock loadMapPinSucceedActionBlock, loadMapPinFailedActionBlock;

    // --- Requests of the newer client (OstraUserInfo+Remote.cpp) ---------------
    // Blocks run on the main loop. Failures get the client's (message, error).
    // The list methods take the items already shown and hand on a page made
    // anew from them each time (a cached page, then the fresh one, replace
    // each other); "start" is the number shown. An empty page ends a list.
    using FailureBlock =
        std::function<void(const std::optional<std::string>& message, const std::optional<core::Error>& error)>;
    using UserBlock = std::function<void(std::shared_ptr<OstraUserInfo> user)>;
    using Trips = std::vector<std::shared_ptr<OstraTrip>>;
    using Waypoints = std::vector<std::shared_ptr<OstraWaypoint>>;
    using Places = std::vector<std::shared_ptr<OstraPlace>>;
    using Users = std::vector<std::shared_ptr<OstraUserInfo>>;
    using Reviews = std::vector<std::shared_ptr<RLReview>>;
    struct TripsPage {
        Trips trips;
        int64_t totalCount = 0;
    };
    struct LikesPage {
        Waypoints waypoints;
        Json lastModified;  // the answer's "last_modified", as sent
    };
    struct PlacesPage {
        Places places;
        bool hasMoreData = false;
    };
    struct UsersPage {
        Users users;
        bool hasMoreData = false;
    };
    struct ReviewsPage {
        Reviews reviews;
        bool nextStart = false;
    };
    // POST "accounts/login/", "accounts/signup/" (the answer is the user) or
    // "accounts/change_username/" (its "user"): that user is signed in and
    // handed on. An answer without a user id is a failure.
    static void signIn(const Json& parameters, UserBlock success, FailureBlock failure);
    static void signUp(const Json& parameters, UserBlock success, FailureBlock failure);
    static void changeUsername(const Json& parameters, UserBlock success, FailureBlock failure);
    // Avatars are not uploaded from here: failure on the next turn.
    static void uploadAvatar(const Json& parameters, UserBlock success, FailureBlock failure);
    // GET "accounts/temp_auth_token/" (fresh): the web page that signs the
    // signed-in user in with the answer's "token".
    static void externalSignInURL(const Json& parameters, std::function<void(std::string url)> success,
                                  FailureBlock failure);
    // GET "users/<id>/" with "is_ipad": fills `user` (and its map pins); the
    // signed-in user also takes the answer's unread count. A page that shows
    // the user already reads `Fresh`: the stored answer would first take
    // back what changed since it was stored.
    enum class Read { CachedFirst, Fresh };
    static void userInfo(const std::shared_ptr<OstraUserInfo>& user, UserBlock success, FailureBlock failure,
                         Read read = Read::CachedFirst);
    static void userTrips(const std::shared_ptr<OstraUserInfo>& user, const Trips& shown,
                          std::function<void(TripsPage page)> success, FailureBlock failure);
    static void userFavorites(const std::shared_ptr<OstraUserInfo>& user, const Trips& shown,
                              std::function<void(TripsPage page)> success, FailureBlock failure);
    // "last_modified" is sent only when it is a number other than 0.
    static void userLikes(const std::shared_ptr<OstraUserInfo>& user, const Waypoints& shown, const Json& lastModified,
                          std::function<void(LikesPage page)> success, FailureBlock failure);
    static void userWishes(const std::shared_ptr<OstraUserInfo>& user, const Places& shown,
                           std::function<void(PlacesPage page)> success, FailureBlock failure);
    static void userFollowing(const std::shared_ptr<OstraUserInfo>& user, const Users& shown,
                              std::function<void(UsersPage page)> success, FailureBlock failure);
    static void userFollowers(const std::shared_ptr<OstraUserInfo>& user, const Users& shown,
                              std::function<void(UsersPage page)> success, FailureBlock failure);
    // GET "users/search/" with "q" (escaped as a query value) and "start";
    // more while the list is shorter than the answer's "user_count".
    static void userSearch(const std::string& searchText, const Users& shown,
                           std::function<void(UsersPage page)> success, FailureBlock failure);
    // GET "accounts/recommended_users/guide/": the travellers suggested to
    // the signed-in user (each item's "user"), one page.
    static void suggestedUsers(std::function<void(UsersPage page)> success, FailureBlock failure);
    // GET "users/<id>/achievement/" (cached, may answer twice): fills the
    // passports (only from a list: a missing or broken one keeps those held)
    // and the mileage, and hands on the answer (an object; any other answer
    // becomes an empty one).
    static void userAchievements(const std::shared_ptr<OstraUserInfo>& user, std::function<void(Json answer)> success,
                                 FailureBlock failure);
    // GET "users/<id>/tips/?start=<shown>": more unless "next_start" is null
    // or "<null>".
    static void userReviews(const std::shared_ptr<OstraUserInfo>& user, const Reviews& shown,
                            std::function<void(ReviewsPage page)> success, FailureBlock failure);

private:
    // Builds the request for `path` on the API base, starts it on this user's
    // accessor; `apply` runs with the parsed answer before `success`.
    void startAction(const char* method, const std::string& path, int tag, const Json& form,
                     std::optional<std::string> alertTitle, std::function<void(const Json*)> apply,
                     ActionBlock success, ActionBlock failure);
    // The action block stored for a request tag; nullptr for other tags.
    const ActionBlock* actionBlockForTag(int tag, OstraRequestOutcome outcome) const;

    int relation_ = -1;
};
