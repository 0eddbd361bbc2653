/*
 * Fills one user from an API dictionary or a keyed archive, writes it back to an archive, and
 * sends the requests one user makes about another. The actions go through startAction, which
 * updates the user from the answer before the caller's success block runs. Relation changes made
 * with setRelation are announced through the notification centre. The signed-in user is reached
 * through the hooks in OstraModelHooks, which may be unset, so each use checks them first. Actions
 * capture a shared_ptr to the user, so the user must already be held by one when an action starts.
 */
#include "app/model/OstraUserInfo.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraModelHooks.h"
#include "app/category/RLMileageText.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/people/OstraPassportInfo.h"
#include "app/model/RLUserExperience.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/RunLoop.h"

RL_ARCHIVABLE_CLASS(OstraUserInfo);

OstraUserInfo::OstraUserInfo() = default;

// Relation 5 is set here because the archive holds no relation. The verified flag and title, the
// experience and the map pins are not archived either, so a restored user has none of them until a
// dictionary is read into it.
OstraUserInfo::OstraUserInfo(core::KeyedUnarchiver& coder) : mileage(), relation_(5) {
    userId = coder.decodeUInt64ForKey("userid");
    userName = coder.decodeStringForKey("username");
    avatar_l = coder.decodeUrlForKey("avatar_l");
    avatar_m = coder.decodeUrlForKey("avatar_m");
    avatar_s = coder.decodeUrlForKey("avatar_s");
    cover = coder.decodeUrlForKey("cover");
    bio = coder.decodeStringForKey("bio");
    friendsCount = coder.decodeInt32ForKey("friendscount");
    toGoCount = coder.decodeInt32ForKey("togocount");
    recommendations = coder.decodeInt32ForKey("recommendationscount");
    tripsCount = coder.decodeInt32ForKey("tripscount");
    Json sns = coder.decodeJsonForKey("snssetting");
    // Anything but an object is replaced by an empty one, because connectedToSNS and connectedTo
    // look values up by network name.
    snsSetting = sns.is_object() ? std::move(sns) : Json::object();
    mileage = coder.decodeOptionalStringForKey("mileage").value_or("0");
    passports = coder.decodeArrayOfClass<OstraPassportInfo>("passports1.5");
    likeCount = coder.decodeInt32ForKey("likeCount");
    followingCount = coder.decodeInt32ForKey("followingCount");
    fanCount = coder.decodeInt32ForKey("fanCount");
    waypointLikedCount = coder.decodeInt32ForKey("waypointLikedCount");
    tripDownloadedCount = coder.decodeInt32ForKey("tripDownloadedCount");
    tripBookmarkCount = coder.decodeInt32ForKey("tripBookmarkCount");
    tripShareCount = coder.decodeInt32ForKey("tripShareCount");
    privilegeDeleteComments = coder.decodeBoolForKey("privilegeDeleteComments");
}

std::shared_ptr<OstraUserInfo> OstraUserInfo::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<OstraUserInfo>(coder);
}

// Each key must match the one the unarchiving constructor reads, letter for letter. They are not
// the API's names: the friend count is "friendscount" here but "friends" in fillAttrsWithDict.
// Renaming a key loses that value from archives already saved.
void OstraUserInfo::encodeWithCoder(core::KeyedArchiver& coder) const {
    coder.encodeUInt64(userId, "userid");
    coder.encodeString(userName, "username");
    coder.encodeUrl(avatar_l, "avatar_l");
    coder.encodeUrl(avatar_m, "avatar_m");
    coder.encodeUrl(avatar_s, "avatar_s");
    coder.encodeUrl(cover, "cover");
    coder.encodeString(bio, "bio");
    coder.encodeInt32(friendsCount, "friendscount");
    coder.encodeInt32(toGoCount, "togocount");
    coder.encodeInt32(recommendations, "recommendationscount");
    coder.encodeInt32(tripsCount, "tripscount");
    coder.encodeJson(snsSetting, "snssetting");
    coder.encodeString(mileage, "mileage");
    coder.encodeArray(passports, "passports1.5");
    coder.encodeInt32(likeCount, "likeCount");
    coder.encodeInt32(followingCount, "followingCount");
    coder.encodeInt32(fanCount, "fanCount");
    coder.encodeInt32(waypointLikedCount, "waypointLikedCount");
    coder.encodeInt32(tripDownloadedCount, "tripDownloadedCount");
    coder.encodeInt32(tripBookmarkCount, "tripBookmarkCount");
    coder.encodeInt32(tripShareCount, "tripShareCount");
    coder.encodeBool(privilegeDeleteComments, "privilegeDeleteComments");
}

std::shared_ptr<OstraUserInfo> OstraUserInfo::userInfoFromDict(const Json& dict) { return userInfoFromDict(&dict); }

std::shared_ptr<OstraUserInfo> OstraUserInfo::userInfoFromDict(const Json* dict) {
    auto user = std::make_shared<OstraUserInfo>();
    // Kept static so that both branches of the conditional below are const Json lvalues: the
    // dictionary is passed on by reference, without a copy.
    static const Json empty = Json::object();
    user->fillAttrsWithDict(dict && dict->is_object() ? *dict : empty);
    return user;
}

void OstraUserInfo::fillAttrsWithDict(const Json& dict) {
    userId = idValue::idValue(core::field(dict, "id"));
    userName = RLModelValues::textOrEmpty(dict, "name");
    avatar_l = RLModelValues::urlFromValue(core::field(dict, "avatar_l"));
    avatar_m = RLModelValues::urlFromValue(core::field(dict, "avatar_m"));
    avatar_s = RLModelValues::urlFromValue(core::field(dict, "avatar_s"));
    bio = RLModelValues::textOrEmpty(dict, "bio");
    friendsCount = RLModelValues::countOrZero(dict, "friends");
    recommendations = RLModelValues::countOrZero(dict, "recommendations");
    toGoCount = RLModelValues::countOrZero(dict, "wish_to_go_count");
    tripsCount = RLModelValues::countOrZero(dict, "trips");
    likeCount = RLModelValues::countOrZero(dict, "likes");
    fanCount = RLModelValues::countOrZero(dict, "followers_count");
    followingCount = RLModelValues::countOrZero(dict, "followings_count");
    cover = RLModelValues::urlFromValue(core::field(dict, "cover"));
    // A missing or unusable code becomes -1. For a new user that equals the starting value, so
    // nothing is posted; a user holding 2 goes to -1 and posts. The post happens at this point, so
    // an observer sees the new name and counts but still the earlier network settings, mileage and
    // passports.
    setRelation(RLModelValues::codeIn(core::field(dict, "relationship")).value_or(-1));
    const Json* sns = core::field(dict, "sns_sync");
    snsSetting = sns && sns->is_object() ? *sns : Json::object();
    privilegeDeleteComments = core::boolValue(dict, "cdc2");
    fillMileage(core::field(dict, "mileage"));
    fillPassports(core::arrayValue(dict, "passports"));
    // Without the key the experience already held stays, unlike the fields above, which are
    // overwritten.
    if (const Json* exp = core::field(dict, "experience")) experience = RLUserExperience::experienceFromDict(*exp);
    // With a "title" present the verified flag is always rewritten, but the title text changes
    // only for a non-empty name. Without "title" both keep their values.
    if (const Json* title = core::field(dict, "title")) {
        verified = core::boolValue(*title, "verified");
        if (auto name = RLModelValues::textOf(*title, "name"); name && !name->empty())
            verifiedTitle = *name;
    }
}

void OstraUserInfo::fillMileage(const Json* value) {
    // Kilometres travelled: a negative or wild figure is no mileage.
    auto distance = RLModelValues::numberIn(value, 0, 1e12);
    if (!distance) return;
    // The text is made once, in the interface language of this moment, and archived as text. After
    // a language switch it stays as it was until a mileage is read again.
    mileage = RLMileageText::figure(*distance, RLMileageText::interfaceLanguage());
}

void OstraUserInfo::fillPassports(const Json& array) {
    // Cleared before the type check, so a value that is not an array leaves no passports rather
    // than the earlier ones. Items that are not objects are skipped: an object, a null and another
    // object give two passports.
    passports.clear();
    if (!array.is_array()) return;
    for (const auto& item : array)
        if (item.is_object()) passports.push_back(OstraPassportInfo::passportInfoFromDict(item));
}

bool OstraUserInfo::isEqual(const std::shared_ptr<const core::Archivable>& other) const {
    if (!other) return false;
    if (other.get() == this) return true;
    auto user = std::dynamic_pointer_cast<const OstraUserInfo>(other);
    // Only the id is compared, so two copies of one user with different names or counts are equal.
    return user && user->userId == userId;
}

bool OstraUserInfo::isSelf() const {
    auto& hooks = OstraModelHooks::shared();
    auto current = hooks.currentUserInfo ? hooks.currentUserInfo() : nullptr;
    // Ids are compared, not pointers: a separate copy of the signed-in user, such as a trip's
    // author, also counts as self.
    return current && current->userId == userId;
}

bool OstraUserInfo::connectedToSNS() const {
    // One linked network is enough: {"sina": false, "qq": true} gives true at "qq", and an empty
    // object gives false.
    for (const auto& [name, value] : snsSetting.items())
        if (core::toBool(&value)) return true;
    return false;
}

bool OstraUserInfo::connectedTo(const std::string& network) const { return core::boolValue(snsSetting, network); }

void OstraUserInfo::setRelation(int relation) {
    // Setting the same value again posts nothing, so a second successful follow of a user already
    // at 2 stays silent.
    if (relation == relation_) return;
    // Stored before the post, so an observer that asks for relation() gets the new value.
    relation_ = relation;
    // A user not (yet) held by a shared_ptr posts without itself as sender.
    auto self = std::static_pointer_cast<OstraUserInfo>(weak_from_this().lock());
    core::NotificationCenter::defaultCenter()->post(VNOTIFICATION_USER_RELATION_CHANGED, core::AnyObject(self));
}

namespace {
// The signed-in user's own count `count` one up or down (never below 0), then `posted`.
void moveOwnCount(int OstraUserInfo::*count, bool up, const char* posted, core::UserInfo info = {}) {
    // A reference to the hook itself, which may be empty; it is tested before the call.
    auto& current = OstraModelHooks::shared().currentUserInfo;
    auto me = current ? current() : nullptr;
    if (!me) return;
    int& value = (*me).*count;
    // The count is changed in place on the signed-in user's own object. Going down from 0 gives
    // max(0, -1) = 0, and the notification is still posted.
    value = up ? value + 1 : std::max(0, value - 1);
    core::NotificationCenter::defaultCenter()->post(posted, core::AnyObject(me), info);
}
}  // namespace

void OstraUserInfo::ownPhotoLikeChanged(bool liked) {
    moveOwnCount(&OstraUserInfo::likeCount, liked, VNOTIFICATION_OWN_LIKED_PHOTOS_CHANGED);
}

void OstraUserInfo::ownTripLikeChanged(bool liked, const std::shared_ptr<OstraTrip>& trip) {
    // Lists of the user's bookmarks take the trip out or put it back.
    core::UserInfo info;
    info.set("liked", liked);
    // Without a trip the "trip" entry is left out, so observers must cope with its absence.
    if (trip) info.setObject("trip", core::AnyObject(trip));
    moveOwnCount(&OstraUserInfo::recommendations, liked, VNOTIFICATION_OWN_BOOKMARKED_TRIPS_CHANGED, std::move(info));
}

void OstraUserInfo::updateRelationship(const OstraUserInfo& other) { relation_ = other.relation_; }

// Common path of the actions. The tag goes to the request as given: 0 to 3 for follow, unfollow,
// friend and defriend, -1 for the others. An empty `apply`, `success` or `failure` is allowed and
// simply not called.
void OstraUserInfo::startAction(const char* method, const std::string& path, int tag, const Json& form,
                                std::optional<std::string> alertTitle, std::function<void(const Json*)> apply,
                                ActionBlock success, ActionBlock failure) {
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    request->tag = tag;
    request->httpMethod = std::string(method);
    // The DELETE and GET actions pass an empty object and so set no post dictionary.
    if (!form.empty()) request->setPostDictionary(form);
    request->titleForErrorMsg = std::move(alertTitle);
    auto self = sharedAs<OstraUserInfo>();  // kept until the request ends
    request->setSucceedBlock([self, apply = std::move(apply), success](std::shared_ptr<OstraJsonResponse> response) {
        // Runs before `success`, so the caller's block already sees the new relation, profile or
        // pins. `apply` gets nullptr when there is no response and must check before reading.
        if (apply) apply(response ? response->responseJSON() : nullptr);
        if (success) success();
    });
    // The error and response are dropped here because an ActionBlock takes no arguments.
    request->setFailedBlock([self, failure](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (failure) failure();
    });
    accessor()->startAsyncRequest(request);
}

namespace {
std::string userIdText(uint64_t id) { return std::to_string(id); }
}  // namespace

// The relation each action leaves on success: follow 2, unfollow 1, friend 4 (the value isMyfriend
// tests), defriend 2, block 0, unblock 1. It is set locally, without reading the answer.
void OstraUserInfo::followWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    startAction("POST", "accounts/followings/", 0, {{"user_id", userId}}, std::nullopt,
                [self](const Json*) { self->setRelation(2); }, std::move(success), std::move(failure));
}

void OstraUserInfo::unFollowWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    // The id becomes part of the path: user 42 gives "accounts/followings/42/". The POST actions
    // send it as "user_id" in the form instead.
    startAction("DELETE", core::format("accounts/followings/%@/", userIdText(userId)), 1, Json::object(), std::nullopt,
                [self](const Json*) { self->setRelation(1); }, std::move(success), std::move(failure));
}

void OstraUserInfo::friendWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    startAction("POST", "accounts/friends/", 2, {{"user_id", userId}}, std::nullopt,
                [self](const Json*) { self->setRelation(4); }, std::move(success), std::move(failure));
}

void OstraUserInfo::defriendWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    // Defriending returns the relation to 2, the same value a follow sets, not to 1 as unfollowing
    // does. It is the one action that passes an alert title.
    startAction("DELETE", core::format("accounts/friends/%@/", userIdText(userId)), 3, Json::object(),
                core::localized("ALERT_DEFAULT_TITLE"), [self](const Json*) { self->setRelation(2); },
                std::move(success), std::move(failure));
}

void OstraUserInfo::blockUserWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    startAction("POST", "accounts/blacklist/", -1, {{"user_id", userId}}, std::nullopt,
                [self](const Json*) { self->setRelation(0); }, std::move(success), std::move(failure));
}

void OstraUserInfo::cancelBlockUserWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    startAction("DELETE", core::format("accounts/blacklist/%@/", userIdText(userId)), -1, Json::object(), std::nullopt,
                [self](const Json*) { self->setRelation(1); }, std::move(success), std::move(failure));
}

void OstraUserInfo::loadModelWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    startAction("GET", core::format("users/%@/", userIdText(userId)), -1, Json::object(), std::nullopt,
                [self](const Json* answer) {
                    // An answer that is not a user dictionary must not wipe the user.
                    if (answer && answer->is_object()) self->fillAttrsWithDict(*answer);
                    auto& hooks = OstraModelHooks::shared();
                    auto current = hooks.currentUserInfo ? hooks.currentUserInfo() : nullptr;
                    // Compared after the fill, so the id is the one the answer brought. When it
                    // matches, this object itself is handed to the app state, and later own-count
                    // changes act on whatever the hook then returns.
                    if (current && current->userId == self->userId && hooks.setCurrentUserInfo)
                        hooks.setCurrentUserInfo(self);
                    self->loaded = true;
                },
                std::move(success), std::move(failure));
}

void OstraUserInfo::loadMapPinListWithBlock(ActionBlock success, ActionBlock failure) {
    auto self = sharedAs<OstraUserInfo>();
    startAction("GET", core::format("users/%@/places/", userIdText(userId)), -1, Json::object(), std::nullopt,
                [self](const Json* answer) {
                    // An answer without "items" resets the list to no value, which stays distinct
                    // from an empty array, a list that was loaded and has no pins.
                    const Json* items = answer ? core::field(*answer, "items") : nullptr;
                    if (items)
                        self->mapPinList = *items;
                    else
                        self->mapPinList.reset();
                },
                std::move(success), std::move(failure));
}

void OstraUserInfo::invite(const Json& info, ActionBlock success, ActionBlock failure) {
    // The network's name goes into the path: one segment, or nothing is sent.
    auto sns = ostraPathSegment(core::stringValue(info, "sns"));
    if (!sns) {
        auto self = sharedAs<OstraUserInfo>();
        // Deferred so that `failure` never runs inside the call to invite, just as with a request
        // that fails later. The capture keeps the user alive until then.
        core::dispatchMain([self, failure] {
            if (failure) failure();
        });
        return;
    }
    // The form carries ids and names as JSON arrays in text, matched by position, here with one
    // element each. An "open_id" of "a1" and a "name" of "Ann" give openids ["a1"] and usernames
    // ["Ann"]. A missing id is sent as an empty string, so both arrays keep the same length.
    Json openIds = Json::array();
    openIds.push_back(RLModelValues::keyTextFromValue(core::field(info, "open_id")).value_or(""));
    Json names = Json::array();
    names.push_back(RLModelValues::textOrEmpty(info, "name"));
    Json form = {{"openids", core::toCompactJson(openIds)},
                 {"usernames", core::toCompactJson(names)},
                 {"text", RLModelValues::textOrEmpty(info, "text")}};
    // No `apply` is passed: an accepted invite changes nothing on this user.
    startAction("POST", core::format("accounts/recommended_friends/%@/invites/", *sns), -1, form, std::nullopt, nullptr,
                std::move(success), std::move(failure));
}

// Points at a member of this user, so the result is valid only while the user lives. The block
// found may itself be empty, which is why callers test both the pointer and the function.
const OstraUserInfo::ActionBlock* OstraUserInfo::actionBlockForTag(int tag, OstraRequestOutcome outcome) const {
    const bool succeeded = outcome == OstraRequestOutcome::Succeeded;
    switch (tag) {
        case 0: return succeeded ? &followSucceedActionBlock : &followFailedActionBlock;
        case 1: return succeeded ? &unfollowSucceedActionBlock : &unfollowFailedActionBlock;
        case 2: return succeeded ? &friendSucceedActionBlock : &friendFailedActionBlock;
        case 3: return succeeded ? &defriendSucceedActionBlock : &defriendFailedActionBlock;
        // loadModelWithBlock and loadMapPinListWithBlock send -1, not 4 or 5, so these two cases
        // match only requests given those tags by other code.
        case 4: return succeeded ? &loadModelSucceedActionBlock : &loadModelFailedActionBlock;
        case 5: return succeeded ? &loadMapPinSucceedActionBlock : &loadMapPinFailedActionBlock;
        default: return nullptr;
    }
}

// Only runs the stored block. Unlike the blocks set in startAction, it does not touch the
// relation, the profile or the pins, so the stored block has to do any such update.
void OstraUserInfo::requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse>) {
    if (!request) return;
    if (const ActionBlock* block = actionBlockForTag(request->tag, OstraRequestOutcome::Succeeded); block && *block)
        (*block)();
}

void OstraUserInfo::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error*,
                                   std::shared_ptr<OstraResponse>) {
    if (!request) return;
    if (const ActionBlock* block = actionBlockForTag(request->tag, OstraRequestOutcome::Failed); block && *block)
        (*block)();
}

// A cancelled request runs neither the success nor the failure block stored for its tag.
void OstraUserInfo::requestDidCancel(std::shared_ptr<OstraRequest>) {}
