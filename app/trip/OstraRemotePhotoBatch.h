#pragma once
// Two or more picked photos for a trip that is already on the server: the
// remote trip editor hands them here instead of to the background sync
// service. Each photo becomes a waypoint that is posted at once, strictly
// one after the other:
//   1. on a background queue the waypoint is made from the library asset
//      (share flags kept only while sharing, imageUpdate set, a missing date
//      becomes now, the last photo animates in);
//   2. on the main loop GET "misc/qiniu_upload_token/" (the HTTP transport,
//      not the request stack); an enabled, non-empty token sends the photo,
//      scaled and as JPEG 0.85, to the photo upload service;
//   3. POST "trips/<id>/add_waypoint/" (tag 100 + position) carries the
//      stored photo's "photo_qn_key", or, without one (no token, disabled,
//      failed, or an upload that failed or answered no key), the photo
//      itself as the form part "photo".
// An accepted waypoint (an answer with its "id") joins the trip's points
// (sorted by date), keeps only its display images, and the next photo
// starts. A photo whose picture cannot be read is left out (never posted
// as a waypoint without its photo) and the next one starts. The overlay
// reads "<accepted>/<picked>"; once every photo was accepted or left out the
// editor finalizes the adding and hears how many were left out.
//
// A post that fails, is cancelled, or answers without an id ends the batch
// whichever photo it was: the overlay hides, the accepted waypoints stay,
// no further photo starts, and the delegate hears how many photos were not
// posted (remainingAssets, kept for retryRemaining). stop() ends a batch
// silently.
//
// Threads: everything is main-loop only except step 1, which touches only
// the asset and a copy of the trip's points made for it.
// Lifetime: made with create(); the delegate (the editor) is not kept.
// Destroying the batch abandons whatever is in flight without reports.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/net/OstraRequestDelegate.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/graphics/Image.h"
#include "platform/outside/PhotoUploader.h"

class OstraHTTPAccessor;
class OstraJsonRequest;
class OstraTrip;
class OstraWaypoint;
namespace http {
class Transfer;
}
namespace media {
class Asset;
}

// What the batch asks of the editor that runs it.
class OstraRemotePhotoBatchDelegate {
public:
    virtual ~OstraRemotePhotoBatchDelegate() = default;
    virtual void showWVProgressHUDWithText(const std::string& text) = 0;
    virtual void hideWVProgressHUD() = 0;
    // A waypoint was accepted: redraw from the trip.
    virtual void modelDidLoad() = 0;
    // Scroll the day list to its end (animated).
    virtual void scrollDayListToEnd() {}
    // Every photo of the batch was accepted or left out.
    virtual void finalizeAddingPhotos() = 0;
    // `count` photos could not be read and were left out (after the batch ended).
    virtual void photosSkipped(int count) { (void)count; }
    // A post failed: `count` photos were not posted (retryRemaining sends
    // them); `skipped` were left out before it.
    virtual void photosNotPosted(size_t count, int skipped) {
        (void)count;
        (void)skipped;
    }
};

class OstraRemotePhotoBatch : public OstraRequestDelegate,
                              public outside::PhotoUploaderDelegate,
                              public std::enable_shared_from_this<OstraRemotePhotoBatch> {
public:
    // Posts are tagged kFirstPostTag + position.
    static constexpr int kFirstPostTag = 100;
    static constexpr double kPhotoQuality = 0.85;
    // Portrait photos wider than this are fitted within kMaxWidth x kMaxHeight.
    static constexpr int kMaxWidth = 768;
    static constexpr int kMaxHeight = 1024;
    static constexpr const char* kTokenPath = "misc/qiniu_upload_token/";
    static constexpr const char* kAddPathFormat = "trips/%@/add_waypoint/";

    static std::shared_ptr<OstraRemotePhotoBatch> create(std::shared_ptr<OstraTrip> trip,
                                                         std::weak_ptr<OstraRemotePhotoBatchDelegate> delegate);
    explicit OstraRemotePhotoBatch(std::shared_ptr<OstraTrip> trip,
                                   std::weak_ptr<OstraRemotePhotoBatchDelegate> delegate);
    ~OstraRemotePhotoBatch() override;

    // ---- The editor's fields the batch works on ----
    std::shared_ptr<OstraTrip> trip;
    std::vector<std::shared_ptr<media::Asset>> selectedAssets;
    // May the photos keep their share flags.
    bool sharingNow = false;

    // ---- State ----
    int uploadedImagesCount() const { return uploadedImagesCount_; }
    // Photos of this batch left out because their picture could not be read.
    int skippedCount() const { return skippedCount_; }
    // The waypoint whose photo is on its way, and its position.
    const std::shared_ptr<OstraWaypoint>& UpdateWayPoint() const { return updateWayPoint_; }
    unsigned UpdateIDX() const { return updateIdx_; }
    bool isRunning() const { return running_; }
    // After a batch ended by a failure: the picked photos not accepted.
    std::vector<std::shared_ptr<media::Asset>> remainingAssets() const;

    // ---- Steps ----
    // Starts the batch over selectedAssets; nothing while one runs, or with
    // no trip, no server id or no photo.
    void addMultiplePhotosAdding();
    // After a batch ended by a failure: a new batch of the photos not posted.
    void retryRemaining();
    // Ends a running batch: nothing in flight reports, no photo starts.
    void stop();
    void chooseLocalOrQiniu(unsigned idx, std::shared_ptr<OstraWaypoint> waypoint);
    void uploadImageToQiNiu(const std::string& token, std::shared_ptr<OstraWaypoint> waypoint, unsigned idx);
    // Portrait images wider than 768 points fitted within 768 x 1024,
    // keeping their aspect; every other image as it is.
    static gfx::Image scaleImage(const gfx::Image& image);
    void oldUpdateToServer(std::shared_ptr<OstraWaypoint> waypoint, unsigned idx,
                           const std::optional<std::string>& qnImageKey);
    // The post's form fields (the "photo" part is not among them).
    static Json formFields(OstraWaypoint& waypoint, const std::optional<std::string>& qnImageKey);
    // The waypoint's coordinate when valid, else its point of interest's,
    // else the invalid coordinate.
    static geo::Coordinate getCoorinateFrom(const OstraWaypoint& waypoint);

    // ---- Answers ----
    void requestDidSucceed(std::shared_ptr<OstraRequest> request, std::shared_ptr<OstraResponse> response) override;
    void requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error* error,
                        std::shared_ptr<OstraResponse> response) override;
    bool respondsToRequestDidFail() const override { return true; }
    void requestDidCancel(std::shared_ptr<OstraRequest> request) override;
    void uploadSucceeded(outside::PhotoUploader& uploader, const std::string& key, const Json& answer) override;
    void uploadFailed(outside::PhotoUploader& uploader, const std::string& key, const core::Error& error) override;

private:
    // Makes the waypoint of photo `idx` in the background, then starts it.
    void startPhoto(unsigned idx);
    void skip(unsigned idx);
    // Ends the batch when every photo was accepted or left out.
    bool finishIfDone();
    void accept(const std::shared_ptr<OstraWaypoint>& waypoint, uint64_t remoteId);
    void endWithFailure();
    std::shared_ptr<OstraRemotePhotoBatchDelegate> delegate() const { return delegate_.lock(); }

    std::weak_ptr<OstraRemotePhotoBatchDelegate> delegate_;
    int uploadedImagesCount_ = 0;
    int skippedCount_ = 0;
    std::shared_ptr<OstraWaypoint> updateWayPoint_;
    unsigned updateIdx_ = 0;
    bool running_ = false;
    // Bumped by every start and stop: steps of an earlier batch do nothing.
    uint64_t generation_ = 0;
    // Where a failed batch stopped.
    std::optional<unsigned> failedAt_;
    std::shared_ptr<OstraHTTPAccessor> accessor_;
    std::shared_ptr<OstraJsonRequest> post_;
    std::shared_ptr<http::Transfer> tokenTransfer_;
    std::shared_ptr<outside::PhotoUploader> uploader_;
};
