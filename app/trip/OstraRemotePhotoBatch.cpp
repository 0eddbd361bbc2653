/*
 * Posts the picked photos to a trip one after another, each as a waypoint. startPhoto reads a
 * photo on a background queue, then the main loop asks for an upload token, uploads the picture if
 * it gets one, and posts the waypoint with the picture's key or with the picture itself. An
 * accepted post adds the waypoint to the trip and starts the next photo; a failed post ends the
 * run and keeps the position for retryRemaining. running_, generation_ and the pointers to the
 * current transfer, uploader and post decide whether a late answer still counts.
 */
#include "app/trip/OstraRemotePhotoBatch.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/OstraWaypointTripCopy.h"
#include "app/model/ostraUploadWaypointAPICall.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraHTTPAccessor.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/Transport.h"
#include "platform/media/Asset.h"
#include "platform/ui/Application.h"

namespace {

constexpr const char* kPhotoBatchLog = "OstraRemotePhotoBatch";

// The shortest text that reads back as the same single-precision number.
std::string batchFloatText(double value) {
    char buffer[32];
    // Narrowing to float first keeps the text short: 0.1 gives "0.1". The buffer has room for the
    // longest such text, so the result needs no error check.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return std::string(buffer, result.ptr);
}

// The literal text "<null>" counts as missing, just like an empty one, so it never reaches the
// form as a note or place name.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty() && *text != "<null>"; }

std::string progressText(int done, size_t total) { return core::format("%d/%d", done, static_cast<int>(total)); }

}  // namespace

// The batch must be owned by a shared_ptr, because its callbacks and requests get hold of it
// through weak_from_this().
std::shared_ptr<OstraRemotePhotoBatch> OstraRemotePhotoBatch::create(
    std::shared_ptr<OstraTrip> trip, std::weak_ptr<OstraRemotePhotoBatchDelegate> delegate) {
    return std::make_shared<OstraRemotePhotoBatch>(std::move(trip), std::move(delegate));
}

OstraRemotePhotoBatch::OstraRemotePhotoBatch(std::shared_ptr<OstraTrip> trip,
                                             std::weak_ptr<OstraRemotePhotoBatchDelegate> delegate)
    : trip(std::move(trip)), delegate_(std::move(delegate)), accessor_(std::make_shared<OstraHTTPAccessor>()) {}

OstraRemotePhotoBatch::~OstraRemotePhotoBatch() {
    if (tokenTransfer_) tokenTransfer_->cancel();
    if (uploader_) uploader_->cancel();
    // The accessor goes with the batch: its requests end unheard.
}

std::vector<std::shared_ptr<media::Asset>> OstraRemotePhotoBatch::remainingAssets() const {
    // After a failure at index 2 of 5 picks this returns the picks 2, 3 and 4. Photos skipped
    // before the failure are not offered again.
    if (!failedAt_ || *failedAt_ >= selectedAssets.size()) return {};
    return {selectedAssets.begin() + *failedAt_, selectedAssets.end()};
}

// ---- The loop ----

void OstraRemotePhotoBatch::addMultiplePhotosAdding() {
    RL_ASSERT_MAIN_THREAD();
    // A second call during a run is refused, as the counters and the current waypoint serve one
    // run at a time.
    if (running_ || !trip || trip->travelId == 0 || selectedAssets.empty()) return;
    running_ = true;
    failedAt_.reset();
    // Answers still on their way from an earlier run carry the old number and are ignored.
    ++generation_;
    uploadedImagesCount_ = 0;
    skippedCount_ = 0;
    if (auto d = delegate()) d->showWVProgressHUDWithText(progressText(0, selectedAssets.size()));
    trip->changedInServer = true;
    startPhoto(0);
}

void OstraRemotePhotoBatch::retryRemaining() {
    RL_ASSERT_MAIN_THREAD();
    if (running_) return;
    // Taken before the new run starts, since addMultiplePhotosAdding clears failedAt_.
    auto remaining = remainingAssets();
    if (remaining.empty()) return;
    // The remaining picks become the whole list, so indexes and progress start over: three left
    // show as "0/3".
    selectedAssets = std::move(remaining);
    addMultiplePhotosAdding();
}

void OstraRemotePhotoBatch::stop() {
    RL_ASSERT_MAIN_THREAD();
    // The number is raised and running_ cleared before anything is cancelled, so an answer set off
    // by the cancelling finds the batch already stopped. A stop during a run leaves failedAt_
    // empty, and retryRemaining then has nothing to do.
    ++generation_;
    running_ = false;
    if (tokenTransfer_) tokenTransfer_->cancel();
    tokenTransfer_.reset();
    if (uploader_) uploader_->cancel();
    uploader_.reset();
    post_.reset();
    accessor_->clearAllRequests();
}

void OstraRemotePhotoBatch::startPhoto(unsigned idx) {
    // The count is read again before every photo.
    if (!running_ || idx >= selectedAssets.size()) return;
    const size_t count = selectedAssets.size();
    auto asset = selectedAssets[idx];
    // The task reads a copy of the trip's points: the main loop may add to
    // the trip meanwhile (a waypoint another editor posted).
    auto copy = trip ? std::make_shared<OstraWaypointTripCopy>(*trip) : nullptr;
    // Read here on the main loop, because the task below runs on another thread and must not touch
    // the batch's fields.
    const bool sharing = sharingNow;
    const uint64_t generation = generation_;
    std::weak_ptr<OstraRemotePhotoBatch> weak = weak_from_this();
    // Decoding a library photo is slow: it is done off the main loop, one
    // photo at a time, so a large batch never holds every photo at once.
    core::dispatchGlobal([weak, asset, copy, sharing, generation, idx, count]() mutable {
        auto waypoint = OstraWaypoint::waypointFromAsset(asset, copy.get());
        // Without its picture it would be posted as a text: it is left out.
        const auto image = waypoint ? waypoint->image() : std::nullopt;
        const bool readable = image && !image->empty();
        if (readable) {
            // The switch can only turn sharing off; a waypoint that did not ask for it stays
            // unshared.
            waypoint->syncSina = waypoint->syncSina && sharing;
            waypoint->syncTencent = waypoint->syncTencent && sharing;
            waypoint->imageUpdate = true;
            if (!waypoint->date) waypoint->date = core::Date::now();
            // In a batch of 5 this is the photo at index 4. If that one cannot be read, no
            // waypoint of the batch gets the mark here.
            if (idx + 1 == count) waypoint->needAnimation = true;
        }
        // The copy goes back too, so the points it shares are never let go of here.
        core::dispatchMain([weak, waypoint, readable, copy = std::move(copy), generation, idx] {
            auto batch = weak.lock();
            // running_ alone is not enough: after a stop and a new start it is true again, and
            // only the generation tells the old photo from the new run.
            if (!batch || batch->generation_ != generation || !batch->running_) return;
            if (!readable) {
                batch->skip(idx);
                return;
            }
            batch->chooseLocalOrQiniu(idx, waypoint);
        });
    });
}

void OstraRemotePhotoBatch::skip(unsigned idx) {
    core::logWarning(kPhotoBatchLog, core::format("picked photo %d could not be read and is left out", static_cast<int>(idx)));
    // A skipped photo counts towards the end of the batch, otherwise a run with an unreadable
    // photo would not finish.
    ++skippedCount_;
    if (finishIfDone()) return;
    startPhoto(idx + 1);
}

bool OstraRemotePhotoBatch::finishIfDone() {
    const size_t total = selectedAssets.size();
    // With 5 picks, 4 uploaded and 1 skipped make 5, so the run is over; 3 and 1 make 4 and it
    // goes on.
    if (static_cast<size_t>(uploadedImagesCount_ + skippedCount_) < total) return false;
    // Cleared before the delegate is told, so photosSkipped, the last call, may start another
    // batch.
    running_ = false;
    if (auto d = delegate()) {
        d->finalizeAddingPhotos();
        d->hideWVProgressHUD();
        if (skippedCount_ > 0) d->photosSkipped(skippedCount_);
    }
    return true;
}

// ---- The road of one photo ----

void OstraRemotePhotoBatch::chooseLocalOrQiniu(unsigned idx, std::shared_ptr<OstraWaypoint> waypoint) {
    RL_ASSERT_MAIN_THREAD();
    // Kept for the answers of the uploader and the post, which do not carry the waypoint with
    // them.
    updateWayPoint_ = waypoint;
    updateIdx_ = idx;
    auto url = ostraAPIURL(kTokenPath);
    if (!url) {
        oldUpdateToServer(std::move(waypoint), idx, std::nullopt);
        return;
    }
    http::Request request;
    request.method = "GET";
    request.url = url->absoluteString();
    std::weak_ptr<OstraRemotePhotoBatch> weak = weak_from_this();
    const uint64_t generation = generation_;
    http::TransferCallbacks callbacks;
    callbacks.completion = [weak, generation, waypoint, idx](http::Response response) {
        auto batch = weak.lock();
        if (!batch || batch->generation_ != generation) return;
        batch->tokenTransfer_.reset();
        // Stays empty on a failed transfer, a status other than 200, unreadable JSON, "enabled"
        // not true, or a missing or empty token. None of these ends the batch: the picture then
        // goes with the post.
        std::optional<std::string> token;
        if (!response.failed() && response.statusCode == 200) {
            auto parsed = core::parseJson(
                std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
            if (parsed.ok() && parsed->is_object() && core::boolValue(*parsed, "enabled")) {
                const Json* value = core::field(*parsed, "token");
                if (value && value->is_string() && !value->get_ref<const std::string&>().empty())
                    token = value->get<std::string>();
            }
        }
        if (token)
            batch->uploadImageToQiNiu(*token, waypoint, idx);
        else
            batch->oldUpdateToServer(waypoint, idx, std::nullopt);
    };
    tokenTransfer_ = http::Transport::shared().start(std::move(request), std::move(callbacks));
}

gfx::Image OstraRemotePhotoBatch::scaleImage(const gfx::Image& image) {
    const double width = image.width(), height = image.height();
    // Only an upright photo wider than kMaxWidth is scaled; landscape and square ones go out at
    // full size.
    if (!(height > width) || !(width > kMaxWidth)) return image;
    // Fitted, not stretched: a photo that is not 3:4 keeps its shape.
    const double factor = std::min(kMaxWidth / width, kMaxHeight / height);
    // A very narrow photo could round to a width of 0, hence the lower bound of 1.
    const int w = std::max(1, static_cast<int>(std::lround(width * factor)));
    const int h = std::max(1, static_cast<int>(std::lround(height * factor)));
    return image.rotatedToUp().scaledTo(w, h);
}

void OstraRemotePhotoBatch::uploadImageToQiNiu(const std::string& token, std::shared_ptr<OstraWaypoint> waypoint,
                                               unsigned idx) {
    RL_ASSERT_MAIN_THREAD();
    std::optional<core::Data> jpeg;
    // A missing waypoint, an unchanged or empty picture and a failed encoding all leave jpeg
    // empty, which leads to the plain post below.
    if (waypoint && waypoint->imageUpdate)
        if (auto image = waypoint->image(); image && !image->empty())
            if (auto encoded = scaleImage(*image).jpegData(kPhotoQuality); encoded.ok() && !encoded->empty())
                jpeg = std::move(*encoded);
    if (!jpeg) {
        oldUpdateToServer(std::move(waypoint), idx, std::nullopt);
        return;
    }
    uploader_ = outside::PhotoUploader::create(weak_from_this());
    // The key is made from the same bytes that are uploaded, after scaling and encoding.
    uploader_->upload(*jpeg, ostraUploadWaypointAPICall::photoKeyFor(*jpeg), token);
}

void OstraRemotePhotoBatch::uploadSucceeded(outside::PhotoUploader& uploader, const std::string&, const Json& answer) {
    // Compared by address, so an answer from an uploader that was dropped or replaced is ignored.
    if (&uploader != uploader_.get() || !running_) return;
    uploader_.reset();
    oldUpdateToServer(updateWayPoint_, updateIdx_,
                      answer.is_object() ? core::optionalString(answer, "key") : std::nullopt);
}

void OstraRemotePhotoBatch::uploadFailed(outside::PhotoUploader& uploader, const std::string&, const core::Error&) {
    if (&uploader != uploader_.get() || !running_) return;
    uploader_.reset();
    // The photo then travels inside the post; no second try of the upload.
    oldUpdateToServer(updateWayPoint_, updateIdx_, std::nullopt);
}

geo::Coordinate OstraRemotePhotoBatch::getCoorinateFrom(const OstraWaypoint& waypoint) {
    return ostraUploadWaypointAPICall::getCoorinateFrom(waypoint);
}

Json OstraRemotePhotoBatch::formFields(OstraWaypoint& waypoint, const std::optional<std::string>& qnImageKey) {
    Json form = Json::object();
    const geo::Coordinate coordinate = getCoorinateFrom(waypoint);
    if (geo::CoordinateIsValid(coordinate)) {
        form["lon"] = batchFloatText(coordinate.longitude);
        form["lat"] = batchFloatText(coordinate.latitude);
    }
    // Fixed once, so a waypoint without any dates sends the same moment as "time" and
    // "last_modified".
    const core::Date date = waypoint.date.value_or(core::Date::now());
    form["time"] = date.timeIntervalSince1970();
    if (waypoint.timezone) form["timezone"] = waypoint.timezone->name();
    form["last_modified"] = waypoint.lastModified.value_or(date).timeIntervalSince1970();
    // Missing texts are left out of the form instead of being sent empty.
    if (hasText(waypoint.note)) form["text"] = *waypoint.note;
    if (qnImageKey && !qnImageKey->empty()) form["photo_qn_key"] = *qnImageKey;
    std::vector<std::string> sync;
    if (waypoint.syncSina) sync.push_back("sina");
    if (waypoint.syncTencent) sync.push_back("tencent");
    // Present in every form: "sina,tencent" for both, and an empty text for neither.
    form["sync"] = core::join(sync, ",");
    form["privacy"] = static_cast<unsigned>(waypoint.privacy);
    if (hasText(waypoint.countryCode)) form["country"] = *waypoint.countryCode;
    if (hasText(waypoint.province)) form["province"] = *waypoint.province;
    if (hasText(waypoint.city)) form["city"] = *waypoint.city;
    if (auto poi = waypoint.poi()) {
        form["poi_id"] = poi->id;
        form["poi_verified"] = poi->verified ? 1 : 0;
    }
    return form;
}

void OstraRemotePhotoBatch::oldUpdateToServer(std::shared_ptr<OstraWaypoint> waypoint, unsigned idx,
                                              const std::optional<std::string>& qnImageKey) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint || !trip) return;
    auto url = ostraAPIURL(core::format(kAddPathFormat, trip->travelId));
    auto request = OstraJsonRequest::requestWithURL(url);
    request->delegate = weak_from_this();
    // The photo's index travels in the tag, and the answer methods subtract kFirstPostTag to get
    // it back.
    request->tag = kFirstPostTag + static_cast<int>(idx);
    request->setPostDictionary(formFields(*waypoint, qnImageKey));
    request->isPost = true;
    // An empty key stored nothing: the photo must travel with the post.
    if (!qnImageKey || qnImageKey->empty())
        if (auto image = waypoint->image(); image && !image->empty()) request->attachImage(*image, "photo");
    // Set before the request starts, because answers are accepted only for the request held here.
    post_ = request;
    accessor_->startAsyncRequest(request);
}

// ---- Answers of the posts ----

void OstraRemotePhotoBatch::requestDidSucceed(std::shared_ptr<OstraRequest> request,
                                              std::shared_ptr<OstraResponse> response) {
    RL_ASSERT_MAIN_THREAD();
    if (!request || request != post_ || !running_) return;
    post_.reset();
    const unsigned idx = static_cast<unsigned>(request->tag - kFirstPostTag);
    const Json* answer = response ? response->responseDictionary() : nullptr;
    const uint64_t id = answer && answer->is_object() ? core::idValue(*answer, "id") : 0;
    // An id of 0 stands for no id. An answer for another index, or with no waypoint waiting, is
    // treated as a failure too.
    if (id == 0 || idx != updateIdx_ || !updateWayPoint_) {
        // Without its id the waypoint cannot be known to be on the server.
        core::logWarning(kPhotoBatchLog, "a waypoint post answered without an id");
        // Must be set before endWithFailure, which counts the remaining photos from it.
        failedAt_ = idx;
        endWithFailure();
        return;
    }
    accept(updateWayPoint_, id);
}

void OstraRemotePhotoBatch::accept(const std::shared_ptr<OstraWaypoint>& waypoint, uint64_t remoteId) {
    waypoint->remoteId = remoteId;
    waypoint->travelId = trip->travelId;
    waypoint->syncDate = core::Date::now();
    // Has to come before the picture is dropped on the next line. Dropping it keeps a long batch
    // from holding the full picture of each accepted waypoint.
    waypoint->sliceImage();
    waypoint->setImage(std::nullopt);
    trip->points.push_back(waypoint);
    // The sort is stable, so photos with equal dates stay in the order they were posted.
    std::stable_sort(trip->points.begin(), trip->points.end(),
                     [](const auto& a, const auto& b) { return a->compareDateWith(*b) < 0; });
    trip->updateStartDate();
    ++uploadedImagesCount_;
    // When called from requestDidSucceed, the parameter refers to this very member, so waypoint is
    // empty from here on.
    updateWayPoint_.reset();
    auto d = delegate();
    if (d) {
        d->modelDidLoad();
        d->scrollDayListToEnd();
    }
    if (finishIfDone()) return;
    // Shows accepted photos only: with 2 posted and 1 skipped out of 5 it reads "2/5".
    if (d) d->showWVProgressHUDWithText(progressText(uploadedImagesCount_, selectedAssets.size()));
    startPhoto(updateIdx_ + 1);
}

void OstraRemotePhotoBatch::requestDidFail(std::shared_ptr<OstraRequest> request, const core::Error*,
                                           std::shared_ptr<OstraResponse>) {
    RL_ASSERT_MAIN_THREAD();
    if (!request || request != post_ || !running_) return;
    post_.reset();
    // The request's own error message is shown only while the app is in front; the batch ends in
    // either case.
    if (ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Active)
        (void)request->showNetworkErrorIfNeeded();
    failedAt_ = static_cast<unsigned>(request->tag - kFirstPostTag);
    endWithFailure();
}

void OstraRemotePhotoBatch::requestDidCancel(std::shared_ptr<OstraRequest> request) {
    // stop() lets go of post_ before clearing the requests, so its own cancelling does not pass
    // this check and is not reported as a failure.
    if (!request || request != post_ || !running_) return;
    post_.reset();
    failedAt_ = static_cast<unsigned>(request->tag - kFirstPostTag);
    endWithFailure();
}

// Callers set failedAt_ first. With 5 picks, a failure at index 3 and one earlier skip, the
// delegate hears of 2 photos not posted and 1 skipped; the waypoints already accepted stay in the
// trip.
void OstraRemotePhotoBatch::endWithFailure() {
    // Whichever photo failed, the batch ends here: nothing waits for an
    // acceptance that cannot come. The photos not posted are offered again.
    ++generation_;
    running_ = false;
    updateWayPoint_.reset();
    auto d = delegate();
    if (!d) return;
    d->hideWVProgressHUD();
    d->photosNotPosted(remainingAssets().size(), skippedCount_);
}
