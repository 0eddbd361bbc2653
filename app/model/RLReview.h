#pragma once
// A user's review of a place, or a tip: text, star rating, likes, author,
// trip, place, share flags and, for tips, tags. Read from JSON, archived
// inside the current trip, and uploaded, liked and deleted through the older
// request stack on the review's own accessor. A sync item: the sync service
// uploads every pending tip of the current trip with syncWith.
//
// Threads: main loop; blocks run on the main loop.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/OstraSyncModel.h"
#include "app/model/RLModelBase.h"
#include "app/model/RLTipTag.h"

class OstraPlace;
class OstraPOI;
class OstraUserInfo;

class RLReview : public OstraSyncModel, public RLRequestOwner {
public:
    using Block = std::function<void()>;
    using SyncBlock = std::function<void(const Json& answer)>;

    // The base's new item, every own field zero, false or none.
    RLReview() = default;
    // The base keys, then "reviewID" (overrides the base's "itemid" when
    // present), "text", "rating", "liked", "likedCount", "tripid", "user",
    // "poi", "sinaweibo", "tencentweibo". Tags, the QZone flag and the place
    // name are not archived.
    explicit RLReview(core::KeyedUnarchiver& coder);
    static std::shared_ptr<RLReview> initWithCoder(core::KeyedUnarchiver& coder);
    void encodeWithCoder(core::KeyedArchiver& coder) const override;

    // A review from one JSON dictionary: "id", "rating", "content", "liked",
    // "liked_count", "trip_id", "poi", "user", and "datetime" ("yyyy-MM-dd
    // HH:mm:ss" in the device's zone) as sync date and date. Missing, null
    // and wrongly typed values leave the defaults.
    static std::shared_ptr<RLReview> createWithData(const Json& dict);

    // The base's copy, then setWithReview from this review.
    std::shared_ptr<OstraSyncModel> copy() const override;
    // Copies remoteId, text, rating, liked, likedCount, user, tripId, poi and
    // both network flags (objects by reference).
    void setWithReview(const RLReview& other);

    // Same object; else, both with a remote id: equal ids; else a sync date on
    // one side only: different; on both: equal remote ids; on neither: the
    // same local item (isSameItem: local track id and stamp).
    bool isEqual(const std::shared_ptr<const OstraSyncModel>& other) const;
    // The id of this review's point of interest equals `poi`'s (a missing
    // one counts as id 0).
    bool hasSamePOI(const std::shared_ptr<const OstraPOI>& poi) const;
    bool hasTagType(int) const { return false; }
    std::optional<std::string> tagsName() const { return std::nullopt; }
    bool isLiked() const { return liked; }
    // A cancelled upload counts as failed: `syncing` ends, the callers hear it.
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;

    // POST (like) or DELETE (unlike) tips/<remote id>/liked/. On success the
    // like state and count follow (never below 0), then `success`; a failure
    // changes nothing. No alert.
    void like(bool like, Block success, Block failure);
    // Uploads: POST tips/add/ when never uploaded, tips/update/ with "tip_id"
    // otherwise. On success: not syncing, as sync date the last-change date
    // the request was made with (an edit made meanwhile stays pending), the answer's "id" as
    // remote id (an answer without one keeps the id), then `success` with the
    // answer. On failure: not syncing, then `failure`. While an upload of
    // this review runs, a further call sends nothing; its blocks hear the
    // outcome of the upload under way. A cancelled upload fails.
    void syncWith(SyncBlock success, Block failure);
    // DELETE tips/<remote id>/delete/; a review never uploaded succeeds at
    // once without a request. The review itself is not changed.
    void removeWith(Block success, Block failure);

    std::optional<std::string> text;
    float rating = 0;
    int likedCount = 0;
    bool liked = false;
    std::shared_ptr<OstraUserInfo> user;
    uint64_t tripId = 0;
    std::shared_ptr<OstraPOI> poi;
    std::vector<std::shared_ptr<RLTipTag>> tags;       // built-in tags; editor only
    std::vector<std::shared_ptr<RLTipTag>> othertags;  // the user's own tags; editor only
    bool syncSinaWeibo = false;
    bool syncTencentWeibo = false;
    bool syncTencentZone = false;           // memory only, never sent
    std::optional<std::string> placeName;  // memory only
    // Memory only: the place a new tip written from a place's tips list is
    // about when that place is no point of interest (a country, city or
    // sight). Uploaded as the target when the tip has no `poi`.
    std::shared_ptr<OstraPlace> targetPlace;
    // A point of interest becomes `poi`, any other place `targetPlace`.
    void setTargetPlace(const std::shared_ptr<OstraPlace>& place);

protected:
    std::shared_ptr<OstraSyncModel> newInstance() const override { return std::make_shared<RLReview>(); }

public:
    // The form of an upload (fields with no value left out): "target_type"
    // and "target_id" name `poi`, else `targetPlace` (its identifier, a
    // country's code), else type 0.
    Json uploadForm() const;

private:
    std::vector<std::pair<SyncBlock, Block>> takeSyncWaiters();
    // The upload failed or was cancelled: every waiting caller hears it.
    void syncEnded();

    // Every caller of the upload under way, the first one included.
    std::vector<std::pair<SyncBlock, Block>> syncWaiters_;
    std::weak_ptr<OstraRequest> syncRequest_;
};
