#pragma once
// The background command that puts one photo or text waypoint on the
// server: a new waypoint is added, an uploaded one (it has a sync date) is
// edited. Steps, in order:
//  1. place names: a waypoint without country code, province and city is
//     reverse-geocoded first (a failed lookup goes on without names);
//  2. token: GET "misc/qiniu_upload_token/";
//  3. photo: with an enabled token and a new or changed photo, the photo
//     goes to the photo upload service and the post carries its key;
//  4. the post: every form field of the waypoint; without a key (no token,
//     token disabled or refused, upload failed) the photo goes inside it.
// Only the post can fail the command. On success the waypoint gets its
// server id and, as sync date, the lastModified that was sent (a change
// made meanwhile stays pending), its "photo needs upload" mark (imageUpdate)
// is cleared unless it stays pending, and the user sees a toast.
//
// Outcome: the delegate hears exactly one of apiCallSucceed / apiCallFailed
// per call (progress any number of times before it), and finishBlock or
// failedBlock runs; a cancel by the command's own cancel() tells the
// delegate nothing and runs failedBlock. Every step ends with a report, so
// a caller waiting for the command never waits forever.
//
// Make it with OstraAPICall::create<ostraUploadWaypointAPICall>(). Main loop only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/map/OstraGeo.h"
#include "app/model/OstraWaypoint.h"
#include "app/net/OstraAPICall.h"
#include "app/net/OstraProgressDelegate.h"
#include "platform/core/Date.h"
#include "platform/core/Json.h"
#include "platform/geo/Coordinate.h"
#include "platform/graphics/Image.h"
#include "platform/outside/PhotoUploader.h"

class OstraTrip;

namespace http {
class Transfer;
}

class OstraPassportInfo;

class ostraUploadWaypointAPICall : public OstraAPICall,
                                   public OstraGeoDelegate,
                                   public outside::PhotoUploaderDelegate,
                                   public OstraProgressDelegate {
public:
    using Block = std::function<void()>;
    using ProgressBlock = std::function<void(float progress)>;
    // A stamp an upload earned ("new_passport") is offered through this, on
    // the phone only; the wiring makes the new-passport dialog of it. Unset
    // (and after a reset of the process state): nothing.
    using PassportOffer = std::function<void(std::shared_ptr<OstraPassportInfo> passport)>;
    static void setNewPassportOffer(PassportOffer offer);

    // The waypoint the server no longer has: an uploaded one leaves the trip
    // (a success); its photo files stay until the trip's files are cleared.
    // The user hears it (a WaypointGone notice of the sync service).
    static constexpr int kWaypointGoneErrorCode = 40040;
    // An edit made before the one the server stores (another device's later
    // edit came first): the answer's "waypoint" is the stored copy, which
    // the waypoint takes (a success), and the user hears it (an
    // EditReplaced notice, with the words this device had written).
    static constexpr int kNewerEditStoredErrorCode = 40901;
    static constexpr double kPhotoQuality = 0.85;
    // Portrait photos wider than this are scaled down to it.
    static constexpr int kMaxPortraitWidth = 768;
    // Mileage below this shows the add or edit message instead.
    static constexpr double kMinMileage = 0.01;
    static constexpr const char* kTokenPath = "misc/qiniu_upload_token/";
    static constexpr const char* kAddPathFormat = "trips/%@/add_waypoint/";
    static constexpr const char* kEditPathFormat = "trips/%@/waypoints/%llu/edit/";
    static constexpr const char* kPhotoKeyDateFormat = "yyyy_MM_dd_hh_mm_ss_SSS";

    ostraUploadWaypointAPICall();
    // Lets go of the geocoder, the token request and the photo upload
    // without telling anyone.
    ~ostraUploadWaypointAPICall() override;

    // Does nothing while working; otherwise starts the steps above. Needs
    // `trip` and `handlingWaypoint`; without them it fails on the next turn
    // of the loop (code 0) and sends nothing.
    void call() override;
    // Stops whichever step runs; the delegate hears nothing, failedBlock runs.
    void cancel() override;

    std::shared_ptr<OstraTrip> trip;
    std::shared_ptr<OstraWaypoint> handlingWaypoint;
    // The waypoint's lastModified as sent by the post; none outside a post.
    std::optional<core::Date> waypointContentDate;
    Block finishBlock;         // after success
    Block failedBlock;         // after failure or cancel
    ProgressBlock progressBlock;  // upload progress 0..1
    // The private geocoder (its delegate is this command).
    std::shared_ptr<OstraGeo> geo;

    // --- Steps, also callable on their own ---------------------------------------
    // GET of the upload token; the photo step with an enabled, non-empty
    // token, else work() without a key. A photo either step sends is read
    // and encoded off the main loop meanwhile, for the step the last photo
    // step of the process took.
    void requestUploadToken();
    // Sends the scaled JPEG to the photo upload service when the waypoint
    // has a new or changed photo; otherwise work() without a key. The photo
    // is read and encoded off the main loop: the upload starts at once when
    // that was done during the token call and the photo is still the
    // waypoint's, else on a later turn.
    void uploadPhotoWithToken(const std::string& token);
    // Builds and starts the waypoint post (key: the stored photo's key). A
    // post that carries the photo is started once the photo was read and
    // encoded off the main loop: at once when that was done during the
    // token call and the photo is still the waypoint's, else on a later
    // turn; a cancel meanwhile ends the command.
    void work(const std::optional<std::string>& photoKey);
    // Portrait photos wider than 768 points become 768 wide, keeping their
    // aspect ratio; any other photo is returned as it is.
    static gfx::Image scaleImage(const gfx::Image& image);
    // The waypoint's coordinate when valid, else its point of interest's
    // when valid, else the invalid coordinate (2147483647, 2147483647).
    static geo::Coordinate getCoorinateFrom(const OstraWaypoint& waypoint);
    // The post's form fields for the waypoint (the "photo" part is not among
    // them): every field for a new waypoint and for an edit whose parts are
    // not known, else "last_modified" and the parts edited
    // (OstraWaypoint::editedFields). Sets waypointContentDate.
    Json formFields(const std::optional<std::string>& photoKey);
    // Whether the post carries the photo itself.
    bool sendsPhotoInPost(const std::optional<std::string>& photoKey) const;
    // "photo_d_%@_%d_%d.jpg" of the current time, the user and the trip.
    static std::string photoKeyFor(const core::Data& jpeg);

    // --- Callbacks ---------------------------------------------------------------
    void geoSucceedForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) override;
    void geoFailedForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) override;
    // A cancel this command caused ends it silently (failedBlock runs); any
    // other cancel of the lookup fails the command with code 0.
    void geoCanceledForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) override;
    void uploadSucceeded(outside::PhotoUploader& uploader, const std::string& key, const Json& answer) override;
    void uploadFailed(outside::PhotoUploader& uploader, const std::string& key, const core::Error& error) override;
    void uploadProgressUpdated(outside::PhotoUploader& uploader, const std::string& key, double fraction) override;
    // Upload progress of the photo or the post: the waypoint's
    // uploadProgress, the delegate's apiCallInProgress, progressBlock.
    void setProgress(float progress) override;

    // The step that runs now.
    enum class Step { Idle, Geocoding, Token, Photo, Posting };
    Step step() const { return step_; }

protected:
    void succeedWithRequest(std::shared_ptr<OstraJsonRequest> request,
                            std::shared_ptr<OstraJsonResponse> response) override;
    void failedRequest(std::shared_ptr<OstraJsonRequest> request, const core::Error* error,
                       std::shared_ptr<OstraJsonResponse> response) override;
    void canceledRequest(std::shared_ptr<OstraJsonRequest> request) override;
    bool reportsFailureItself() const override { return true; }

private:
    std::shared_ptr<ostraUploadWaypointAPICall> self();
    void continueAfterGeocoding();
    // Ends a step that is not the post: hides the text, clears syncing and
    // finishes; a failure also reports apiCallFailed(0) and runs failedBlock,
    // a cancel only runs failedBlock.
    enum class StepEnd { Failure, Cancel };
    void endWithoutPost(StepEnd end);
    void reportFailure(int errorCode);
    void dropGoneWaypoint();
    // The parts an edit sends; empty: every field.
    OstraWaypointFields fieldsToSend() const;
    // The server keeps a later edit: the waypoint takes its copy, unless it
    // changed again since `sent` (its last change when the post was built).
    void takeStoredCopy(const Json& stored, std::optional<core::Date> sent);
    // The photo as the upload service or the post takes it: the JPEG, or
    // for the post a photo that could not be encoded (its request then
    // fails, saying so). Nothing without a photo.
    enum class PhotoUse { Upload, Post };
    struct PreparedPhoto {
        std::optional<core::Data> jpeg;
        std::optional<gfx::Image> image;
    };
    static PreparedPhoto preparedFor(const std::optional<gfx::Image>& image, PhotoUse use);
    // The post itself, with the photo inside it when there is one.
    void post(const std::optional<std::string>& photoKey, PreparedPhoto photo);
    // Reads and encodes the waypoint's photo on the shared background queue
    // (a photo is large to decode and encode on the main loop); `then` runs
    // on the main loop unless the command left its step, was cancelled or
    // read again meanwhile. The photo read ahead is used while it is still
    // the waypoint's photo.
    void preparePhoto(PhotoUse use, std::function<void(PreparedPhoto photo)> then);
    struct PhotoAhead {
        enum class State { None, Reading, Read };
        State state = State::None;
        uint64_t read = 0;  // the latest read ahead, so a stale one is dropped
        OstraWaypoint::PhotoVersion version;  // of the photo when the read started
        PhotoUse use = PhotoUse::Upload;  // the step `prepared` is for
        std::optional<gfx::Image> image;
        PreparedPhoto prepared;
        std::function<void()> waiting;  // a step that needs the photo before the read ends
    };
    using PhotoDelivery = std::function<void(PreparedPhoto photo)>;
    void preparePhotoFrom(std::optional<PhotoAhead> ahead, PhotoUse use, PhotoDelivery deliver);
    // Starts reading and encoding the photo the next steps send, so the
    // work overlaps the token call instead of following it.
    void readPhotoAhead();
    // The photo read ahead when it is still the waypoint's; taken once.
    std::optional<PhotoAhead> takePhotoReadAhead();

    Step step_ = Step::Idle;
    bool cancelling_ = false;
    std::shared_ptr<http::Transfer> tokenTransfer_;
    std::shared_ptr<outside::PhotoUploader> uploader_;
    std::shared_ptr<OstraJsonRequest> postRequest_;
    bool editing_ = false;  // the post is an edit (the waypoint had a sync date)
    OstraWaypointFields sentFields_;  // the parts the post sent; empty: every field
    bool readingPhoto_ = false;  // a step waits for preparePhoto
    uint64_t photoRead_ = 0;  // the latest read, so a stale one is dropped
    PhotoAhead ahead_;
    uint64_t aheadReads_ = 0;
    // The step the last photo step of the process took: what a photo read
    // ahead is encoded for.
    inline static PhotoUse likelyPhotoUse_ = PhotoUse::Upload;
};
