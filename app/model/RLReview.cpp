/*
 * Holds a user's review and moves it between three forms: the server's JSON, the local archive and
 * the upload form. The sync date drives its life on the server: without one, syncWith adds the
 * review and removeWith has nothing to ask the server; with one, they update or delete by remote
 * id. Uploads run one at a time, and callers queue as waiters that are answered together on
 * success, failure or cancel. Request blocks hold the review by shared pointer, so it must be
 * owned by one before it is liked, synced or removed on the server.
 */
#include "app/model/RLReview.h"

#include <charconv>

#include "app/category/NSNumber+idValue.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"

RL_ARCHIVABLE_CLASS(RLReview);

namespace {

// The float as its shortest decimal, so 3.7 is sent as "3.7".
Json floatNumber(float value) {
    // 32 characters are ample for the shortest form of a float; the error branch below falls back
    // to plain widening.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return Json(static_cast<double>(value));
    // Widening 3.7f directly gives about 3.7000000477 as a double. Going through the text "3.7"
    // gives the double nearest to 3.7, which prints as 3.7.
    return Json(std::stod(std::string(buffer, end)));
}

}  // namespace

RLReview::RLReview(core::KeyedUnarchiver& coder) : OstraSyncModel(coder) {
    // Archives without this key leave the id at its initial value. The keys must match those in
    // encodeWithCoder, including the lower-case "tripid", or saved values are lost on reading.
    if (coder.containsValueForKey("reviewID")) remoteId = coder.decodeUInt64ForKey("reviewID");
    text = coder.decodeOptionalStringForKey("text");
    rating = coder.decodeFloatForKey("rating");
    liked = coder.decodeBoolForKey("liked");
    likedCount = coder.decodeInt32ForKey("likedCount");
    tripId = coder.decodeUInt64ForKey("tripid");
    user = coder.decodeObjectOfClass<OstraUserInfo>("user");
    poi = coder.decodeObjectOfClass<OstraPOI>("poi");
    syncSinaWeibo = coder.decodeBoolForKey("sinaweibo");
    syncTencentWeibo = coder.decodeBoolForKey("tencentweibo");
}

std::shared_ptr<RLReview> RLReview::initWithCoder(core::KeyedUnarchiver& coder) {
    return std::make_shared<RLReview>(coder);
}

// The base class writes its part first, mirroring the constructor. `targetPlace`, `syncing` and
// the waiters are not written here, so an upload under way is not resumed from an archive.
void RLReview::encodeWithCoder(core::KeyedArchiver& coder) const {
    OstraSyncModel::encodeWithCoder(coder);
    coder.encodeUInt64(remoteId, "reviewID");
    coder.encodeString(text, "text");
    coder.encodeFloat(rating, "rating");
    coder.encodeBool(liked, "liked");
    coder.encodeInt32(likedCount, "likedCount");
    coder.encodeUInt64(tripId, "tripid");
    coder.encodeObject(user, "user");
    coder.encodeObject(poi, "poi");
    coder.encodeBool(syncSinaWeibo, "sinaweibo");
    coder.encodeBool(syncTencentWeibo, "tencentweibo");
}

// Never returns null: a value that is not an object gives an empty review, and a wrong member
// leaves just its own field at a default.
std::shared_ptr<RLReview> RLReview::createWithData(const Json& dict) {
    auto review = std::make_shared<RLReview>();
    if (!dict.is_object()) return review;
    review->remoteId = idValue::idValue(core::field(dict, "id"));
    review->rating = RLModelValues::ratingIn(core::field(dict, "rating")).value_or(0);
    if (auto content = RLModelValues::textOf(dict, "content")) review->text = std::move(*content);
    review->liked = core::boolValue(dict, "liked");
    review->likedCount = RLModelValues::countOrZero(dict, "liked_count");
    review->tripId = idValue::idValue(core::field(dict, "trip_id"));
    if (const Json* poi = core::field(dict, "poi"); poi && poi->is_object()) review->poi = OstraPOI::poiFromDict(*poi);
    if (const Json* user = core::field(dict, "user"); user && user->is_object())
        review->user = OstraUserInfo::userInfoFromDict(*user);
    if (auto when = RLModelValues::textOf(dict, "datetime")) {
        // In the device zone, read on every call.
        if (auto date = core::DateFormatter::dateFromStringWithPattern(*when, "yyyy-MM-dd HH:mm:ss",
                                                                       std::nullopt, core::Locale::systemLocale())) {
            // Both dates get the server's time. Having a sync date marks the review as known to
            // the server, so a later syncWith updates it instead of adding it.
            review->syncDate = date;
            review->date = date;
        }
    }
    return review;
}

std::shared_ptr<OstraSyncModel> RLReview::copy() const {
    // The static cast relies on the base copy() creating an object of this class; setWithReview
    // then fills in the review's own fields. The user and the POI are shared with the copy, not
    // duplicated.
    auto copy = std::static_pointer_cast<RLReview>(OstraSyncModel::copy());
    copy->setWithReview(*this);
    return copy;
}

void RLReview::setWithReview(const RLReview& other) {
    remoteId = other.remoteId;
    text = other.text;
    rating = other.rating;
    liked = other.liked;
    likedCount = other.likedCount;
    user = other.user;
    tripId = other.tripId;
    poi = other.poi;
    syncSinaWeibo = other.syncSinaWeibo;
    syncTencentWeibo = other.syncTencentWeibo;
}

// Two non-zero ids decide alone: 7 and 7 are equal whatever their texts. Otherwise a synced review
// never equals an unsynced one, two synced ones compare ids (0 and 7 differ), and two unsynced
// ones are left to isSameItem.
bool RLReview::isEqual(const std::shared_ptr<const OstraSyncModel>& object) const {
    if (!object) return false;
    if (object.get() == this) return true;
    auto other = std::dynamic_pointer_cast<const RLReview>(object);
    if (!other) return false;
    if (remoteId != 0 && other->remoteId != 0) return remoteId == other->remoteId;
    bool mine = syncDate.has_value(), theirs = other->syncDate.has_value();
    if (mine != theirs) return false;
    if (mine) return remoteId == other->remoteId;
    return isSameItem(*other);
}

bool RLReview::hasSamePOI(const std::shared_ptr<const OstraPOI>& other) const {
    // A missing POI counts as id 0, so two missing ones match.
    return (poi ? poi->id : 0) == (other ? other->id : 0);
}

// The state changes only once the server has accepted, unlike likes::toggle, so a failure has
// nothing to put back. The current `liked` is not consulted: each accepted like adds one, 4 to 5,
// and each accepted unlike takes one off, stopping at 0.
void RLReview::like(bool like, Block success, Block failure) {
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(core::format("tips/%llu/liked/", remoteId)));
    request->httpMethod = std::string(like ? "POST" : "DELETE");
    auto self = sharedAs<RLReview>();
    request->setSucceedBlock([self, like, success](std::shared_ptr<OstraJsonResponse>) {
        self->liked = like;
        if (like)
            ++self->likedCount;
        else
            self->likedCount = std::max(0, self->likedCount - 1);
        if (success) success();
    });
    request->setFailedBlock([self, failure](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (failure) failure();
    });
    accessor()->startAsyncRequest(request);
}

void RLReview::setTargetPlace(const std::shared_ptr<OstraPlace>& place) {
    if (auto point = std::dynamic_pointer_cast<OstraPOI>(place)) {
        poi = point;
        // Cleared so that one target remains; uploadForm looks at `poi` first.
        targetPlace = nullptr;
    } else {
        targetPlace = place;
    }
}

Json RLReview::uploadForm() const {
    Json form = Json::object();
    if (text) form["content"] = *text;
    form["rating"] = floatNumber(rating);
    form["trip_id"] = tripId;
    std::string shareTo;
    if (syncSinaWeibo) shareTo = "sina";
    // With both flags set the value is "sina,tencent"; with neither it is an empty text, and the
    // key is still sent.
    if (syncTencentWeibo) shareTo += shareTo.empty() ? "tencent" : ",tencent";
    form["share_to"] = shareTo;
    // A negative type is raised to 0 before the cast, since -1 as an unsigned 64-bit number would
    // be 18446744073709551615.
    form["target_type"] = poi ? static_cast<uint64_t>(std::max(0, poi->placeType())) : uint64_t{0};
    if (poi) {
        form["target_id"] = poi->id;
        if (!poi->name.empty()) form["place_name"] = poi->name;
    } else if (targetPlace) {
        if (auto id = targetPlace->identifier()) {
            // The type is replaced only together with an id. A place without an identifier is sent
            // with type 0 and just its name.
            form["target_type"] = static_cast<uint64_t>(std::max(0, targetPlace->placeType()));
            form["target_id"] = *id;
        }
        if (!targetPlace->name.empty()) form["place_name"] = targetPlace->name;
    }
    form["is_poi_verified"] = (poi && poi->verified) ? 1 : 0;
    return form;
}

void RLReview::syncWith(SyncBlock success, Block failure) {
    // One request per review: a caller arriving while it runs hears its outcome.
    syncWaiters_.emplace_back(std::move(success), std::move(failure));
    // The waiter is queued before this test, so a call made during an upload still gets an answer
    // although it sends nothing itself.
    if (syncing) return;
    syncing = true;
    std::string path = syncDate ? "tips/update/" : "tips/add/";
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(path));
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    Json form = uploadForm();
    // An update has to name the review it changes; the id is added before the form is handed to
    // the request.
    if (syncDate) form["tip_id"] = remoteId;
    request->setPostDictionary(form);
    auto self = sharedAs<RLReview>();
    request->delegate = self;  // hears a cancel, so the review is never stuck uploading
    // Kept to recognise the request in requestDidCancel. It is a weak reference, so it does not
    // prolong the request's life.
    syncRequest_ = request;
    // The change being sent: an edit made while the request runs is newer
    // and stays pending.
    const core::Date sentChange = lastModified ? *lastModified : date ? *date : core::Date::now();
    request->setSucceedBlock([self, sentChange](std::shared_ptr<OstraJsonResponse> response) {
        // The upload state is cleared before the waiters run, so a callback may call syncWith
        // again and start a new request.
        self->syncing = false;
        self->syncRequest_.reset();
        // The date of the change that was sent, not the time of the answer: with a change at 10:05
        // sent and another made at 10:06, the sync date becomes 10:05 and the later edit still
        // counts as newer.
        self->syncDate = sentChange;
        static const Json empty = Json::object();
        const Json* answer = response ? response->responseJSON() : nullptr;
        if (!answer) answer = &empty;
        // An answer without an id keeps the one the review has.
        if (uint64_t id = idValue::idValue(answer->is_object() ? core::field(*answer, "id") : nullptr); id != 0)
            self->remoteId = id;
        for (auto& [ok, fail] : self->takeSyncWaiters())
            if (ok) ok(*answer);
    });
    request->setFailedBlock([self](const core::Error*, std::shared_ptr<OstraJsonResponse>) { self->syncEnded(); });
    accessor()->startAsyncRequest(request);
}

// Hands the queue over and leaves it empty, so each waiter is answered once. Callbacks may queue
// new waiters while the caller loops over the returned list. The clear() is needed because a
// moved-from vector is not guaranteed to be empty.
std::vector<std::pair<RLReview::SyncBlock, RLReview::Block>> RLReview::takeSyncWaiters() {
    auto waiters = std::move(syncWaiters_);
    syncWaiters_.clear();
    return waiters;
}

// The shared end for failure and cancel. The sync date and remote id stay untouched, so the next
// syncWith chooses the same path, add or update, as this one did.
void RLReview::syncEnded() {
    syncing = false;
    syncRequest_.reset();
    for (auto& [ok, fail] : takeSyncWaiters())
        if (fail) fail();
}

void RLReview::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    // Only the current upload counts: a cancel of an older request, or one arriving after the
    // upload has ended, matches nothing and cannot fail the waiters of a newer one.
    if (request && request == syncRequest_.lock()) syncEnded();
}

void RLReview::removeWith(Block success, Block failure) {
    // A review that was never synced is unknown to the server, so success is reported at once,
    // inside this call and without a request.
    if (!syncDate) {
        if (success) success();
        return;
    }
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL(core::format("tips/%llu/delete/", remoteId)));
    request->httpMethod = std::string("DELETE");
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    auto self = sharedAs<RLReview>();
    request->setSucceedBlock([self, success](std::shared_ptr<OstraJsonResponse>) {
        // Nothing in the review changes on success: its id and sync date remain, and dropping the
        // object is left to the caller.
        if (success) success();
    });
    request->setFailedBlock([self, failure](const core::Error*, std::shared_ptr<OstraJsonResponse>) {
        if (failure) failure();
    });
    accessor()->startAsyncRequest(request);
}
