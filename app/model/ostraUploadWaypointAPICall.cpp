/*
 * Uploads one waypoint of a trip and settles the server's answer. Control runs through step_: a
 * geocoding lookup when no place name is known, a request for an upload token, the photo sent to
 * the upload service, and the post, which carries either the photo's key or the photo itself. A
 * failed lookup, token request or photo upload does not stop the upload but leads on to the post.
 * Answers of these earlier steps are checked against step_ and dropped when it has moved on. The
 * photo is read and encoded off the main thread, if possible while the token is on its way.
 */
#include "app/model/ostraUploadWaypointAPICall.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "app/category/NSMutableDictionary+Base64.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraModelHooks.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLModelValues.h"
#include "app/net/OstraAPIBase.h"
#include "app/people/OstraPassportInfo.h"
#include "platform/core/ResettableValue.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Device.h"
#include "platform/core/Digest.h"
#include "platform/core/Format.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/http/Transport.h"
#include "platform/ui/StatusBarTextWindow.h"
#include "platform/ui/Toast.h"

namespace {

core::ResettableValue<ostraUploadWaypointAPICall::PassportOffer>& uploadNewPassportOffer() {
    // Allocated once and never freed, so the slot still exists while other static objects are
    // destroyed at exit.
    static auto& offer = *new core::ResettableValue<ostraUploadWaypointAPICall::PassportOffer>(nullptr);
    return offer;
}

}  // namespace

void ostraUploadWaypointAPICall::setNewPassportOffer(PassportOffer offer) { uploadNewPassportOffer().set(std::move(offer)); }

namespace {

// nil, empty and "<null>" all mean the name is not known.
bool isMissingName(const std::optional<std::string>& name) { return !name || name->empty() || *name == "<null>"; }

// The shortest text that reads back as the same single-precision number.
std::string floatText(double value) {
    char buffer[32];
    // Narrowing to float comes first and keeps the text short: 47.3769 gives "47.3769", not the
    // digits of a double. to_chars writes no terminator, so result.ptr marks the end.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return std::string(buffer, result.ptr);
}

}  // namespace

ostraUploadWaypointAPICall::ostraUploadWaypointAPICall() : geo(std::make_shared<OstraGeo>()) {}

// The lookup, the token transfer and the photo uploader can each be under way when the last owner
// lets go, so they are detached or cancelled here.
ostraUploadWaypointAPICall::~ostraUploadWaypointAPICall() {
    if (geo) geo->setDelegate({});
    if (tokenTransfer_) tokenTransfer_->cancel();
    if (uploader_) uploader_->cancel();
}

// Needs an object owned by a shared_ptr: shared_from_this throws otherwise, which also rules out
// calling this from the constructor or destructor.
std::shared_ptr<ostraUploadWaypointAPICall> ostraUploadWaypointAPICall::self() {
    return std::static_pointer_cast<ostraUploadWaypointAPICall>(shared_from_this());
}

void ostraUploadWaypointAPICall::call() {
    // The waypoint, the step and the photo state serve one upload at a time, so a call during a
    // running one is ignored.
    if (isWorking) return;
    OstraAPICall::call();
    cancelling_ = false;
    auto me = self();
    if (!trip || !handlingWaypoint) {
        // Nothing to upload: fail on the next turn, as a request would. It
        // counts as the token step, so a cancel meanwhile ends it instead.
        step_ = Step::Token;
        std::weak_ptr<ostraUploadWaypointAPICall> weak = me;
        core::dispatchMain([weak] {
            // This path starts no token transfer. If one is set by now, the command was cancelled
            // and called again, and this late block must not end the newer call.
            if (auto s = weak.lock(); s && s->step_ == Step::Token && !s->tokenTransfer_)
                s->endWithoutPost(StepEnd::Failure);
        });
        return;
    }
    // Set before the first step and cleared by each ending: succeedWithRequest, failedRequest,
    // canceledRequest and endWithoutPost.
    handlingWaypoint->syncing = true;
    handlingWaypoint->travelId = trip->travelId;
    ui::StatusBarTextWindow::shared().showText(core::localized("SYNCING"));
    // One known name is enough to skip the lookup; it runs only when country, province and city
    // are all missing.
    if (isMissingName(handlingWaypoint->countryCode) && isMissingName(handlingWaypoint->province) &&
        isMissingName(handlingWaypoint->city)) {
        // The step and the delegate are set before the lookup starts, because the geo callbacks
        // ignore answers outside this step.
        step_ = Step::Geocoding;
        if (!geo) geo = std::make_shared<OstraGeo>();
        geo->setDelegate(std::static_pointer_cast<OstraGeoDelegate>(me));
        geo->getGeoLocationForWaypoint(handlingWaypoint);
    } else {
        requestUploadToken();
    }
}

void ostraUploadWaypointAPICall::cancel() {
    auto me = self();
    // Lets geoCanceledForWaypoint tell this cancel from one made elsewhere, which it reports as a
    // failure.
    cancelling_ = true;
    // Remembered first, since the base's cancel and the lookup's cancel can both end the command
    // and set step_ to Idle. The switch must act on the step that was running.
    Step running = step_;
    OstraAPICall::cancel();
    if (geo) geo->cancelAndClearAll();  // a running lookup ends the command through geoCanceledForWaypoint
    switch (running) {
        case Step::Token:
            if (tokenTransfer_) tokenTransfer_->cancel();
            tokenTransfer_.reset();
            endWithoutPost(StepEnd::Cancel);
            break;
        case Step::Photo:
            // There is no uploader yet while the photo is still being prepared. endWithoutPost
            // then clears readingPhoto_, and the prepared photo is dropped when it arrives.
            if (uploader_) uploader_->cancel();
            endWithoutPost(StepEnd::Cancel);
            break;
        case Step::Posting:
            // A post still waiting for its photo has no request yet; a sent
            // one the base cancelled, and it ended through canceledRequest.
            if (readingPhoto_) endWithoutPost(StepEnd::Cancel);
            break;
        case Step::Geocoding:
        case Step::Idle: break;
    }
    cancelling_ = false;
}

// --- Geocoding -------------------------------------------------------------------

void ostraUploadWaypointAPICall::geoSucceedForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) {
    // An answer about another waypoint, or one that comes after the step has moved on, is ignored.
    if (step_ == Step::Geocoding && waypoint == handlingWaypoint) continueAfterGeocoding();
}

void ostraUploadWaypointAPICall::geoFailedForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) {
    // Without names the upload still goes on.
    if (step_ == Step::Geocoding && waypoint == handlingWaypoint) continueAfterGeocoding();
}

void ostraUploadWaypointAPICall::geoCanceledForWaypoint(std::shared_ptr<OstraWaypoint> waypoint) {
    if (step_ != Step::Geocoding || waypoint != handlingWaypoint) return;
    // A cancel from elsewhere must still end the command with a report.
    endWithoutPost(cancelling_ ? StepEnd::Cancel : StepEnd::Failure);
}

void ostraUploadWaypointAPICall::continueAfterGeocoding() { requestUploadToken(); }

// --- Token and photo -------------------------------------------------------------

void ostraUploadWaypointAPICall::requestUploadToken() {
    step_ = Step::Token;
    auto url = ostraAPIURL(kTokenPath);
    if (!url) {
        work(std::nullopt);
        return;
    }
    http::Request request;
    request.method = "GET";
    request.url = url->absoluteString();
    std::weak_ptr<ostraUploadWaypointAPICall> weak = self();
    http::TransferCallbacks callbacks;
    callbacks.completion = [weak](http::Response response) {
        auto s = weak.lock();
        // A completion that still arrives after a cancel must not start a photo upload or a post.
        if (!s || s->step_ != Step::Token) return;
        s->tokenTransfer_.reset();
        std::optional<std::string> token;
        // A token counts only from a 200 answer whose JSON object has "enabled" true and a
        // non-empty string under "token".
        if (!response.failed() && response.statusCode == 200) {
            auto parsed = core::parseJson(std::string_view(reinterpret_cast<const char*>(response.body.data()),
                                                           response.body.size()));
            if (parsed.ok() && parsed->is_object() && core::boolValue(*parsed, "enabled")) {
                const Json* value = core::field(*parsed, "token");
                if (value && value->is_string() && !value->get_ref<const std::string&>().empty())
                    token = value->get<std::string>();
            }
        }
        if (token)
            s->uploadPhotoWithToken(*token);
        else
            s->work(std::nullopt);
    };
    tokenTransfer_ = http::Transport::shared().start(std::move(request), std::move(callbacks));
    // Started right after the request, so that reading and encoding overlap with the wait for the
    // token.
    readPhotoAhead();
}

void ostraUploadWaypointAPICall::readPhotoAhead() {
    // A post without a key sends the photo whenever the upload service would
    // take it too; otherwise neither step reads it.
    if (!sendsPhotoInPost(std::nullopt)) return;
    auto& w = *handlingWaypoint;
    ahead_ = {};
    ahead_.state = PhotoAhead::State::Reading;
    // Numbers the read, so that a block left over from an earlier call finds another number and
    // drops its photo.
    ahead_.read = ++aheadReads_;
    // Taken before the read begins: a photo stored while the block is running then shows up as a
    // version mismatch in takePhotoReadAhead.
    ahead_.version = w.photoVersion();
    // The use of the last prepared photo serves as the guess for this one, because the token's
    // answer is not known yet. A wrong guess costs a second encoding but not a second read.
    ahead_.use = likelyPhotoUse_;
    std::weak_ptr<ostraUploadWaypointAPICall> weak = self();
    // The block holds the waypoint strongly and the command weakly, so a slow read does not keep
    // an abandoned command alive.
    core::dispatchGlobal([weak, waypoint = handlingWaypoint, read = ahead_.read, use = ahead_.use]() mutable {
        auto image = waypoint->image();
        auto prepared = preparedFor(image, use);
        // The waypoint goes back too, so its last owner is never this thread.
        core::dispatchMain([weak, read, waypoint = std::move(waypoint), image = std::move(image),
                            prepared = std::move(prepared)]() mutable {
            auto s = weak.lock();
            if (!s || s->ahead_.read != read || s->ahead_.state != PhotoAhead::State::Reading) return;
            s->ahead_.state = PhotoAhead::State::Read;
            s->ahead_.image = std::move(image);
            s->ahead_.prepared = std::move(prepared);
            // Moved out before it runs: the block calls takePhotoReadAhead, which resets ahead_
            // and would otherwise destroy the function while it is executing.
            if (auto waiting = std::move(s->ahead_.waiting)) waiting();
        });
    });
}

// Empties ahead_ whatever the result, so a photo read ahead is used at most once. nullopt makes
// preparePhotoFrom read the photo itself.
std::optional<ostraUploadWaypointAPICall::PhotoAhead> ostraUploadWaypointAPICall::takePhotoReadAhead() {
    PhotoAhead ahead = std::move(ahead_);
    ahead_ = {};
    if (ahead.state != PhotoAhead::State::Read) return std::nullopt;
    // A photo replaced or stored again during the call is read again.
    if (!handlingWaypoint || ahead.version != handlingWaypoint->photoVersion()) return std::nullopt;
    return ahead;
}

void ostraUploadWaypointAPICall::uploadPhotoWithToken(const std::string& token) {
    step_ = Step::Photo;
    // The upload service gets only a new or changed photo of a waypoint that is not plain text.
    // Otherwise work goes on without a key, and sendsPhotoInPost decides whether the post needs
    // the photo.
    if (!handlingWaypoint || !handlingWaypoint->imageUpdate || handlingWaypoint->type() == OstraWaypointType::Text) {
        work(std::nullopt);
        return;
    }
    // The bare `this` holds inside the block, because preparePhoto runs it only while it has a
    // shared pointer to the command.
    preparePhoto(PhotoUse::Upload, [this, token](PreparedPhoto photo) {
        if (!photo.jpeg) {
            work(std::nullopt);
            return;
        }
        uploader_ = outside::PhotoUploader::create(std::static_pointer_cast<outside::PhotoUploaderDelegate>(self()));
        uploader_->upload(*photo.jpeg, photoKeyFor(*photo.jpeg), token);
    });
}

// Brings a prepared photo to `then` on the main loop. It waits for a read ahead that is still
// running, takes over a finished one, or starts a read of its own. `then` runs at most once, and
// not at all after a cancel or a newer read. When a finished read ahead fits the use, `then` runs
// before this method returns, so callers must have their state set beforehand.
void ostraUploadWaypointAPICall::preparePhoto(PhotoUse use, std::function<void(PreparedPhoto photo)> then) {
    const uint64_t read = ++photoRead_;
    readingPhoto_ = true;
    likelyPhotoUse_ = use;
    const Step step = step_;
    std::weak_ptr<ostraUploadWaypointAPICall> weak = self();
    auto stillWanted = [weak, step, read]() -> std::shared_ptr<ostraUploadWaypointAPICall> {
        auto s = weak.lock();
        // A cancel, or a later call's own read, leaves this one behind.
        if (!s || !s->readingPhoto_ || s->photoRead_ != read || s->step_ != step) return nullptr;
        return s;
    };
    PhotoDelivery deliver = [stillWanted, then = std::move(then)](PreparedPhoto photo) {
        auto s = stillWanted();
        if (!s) return;
        // Cleared before `then` runs: a failed encoding for the upload service leads through work
        // into a second preparePhoto, and clearing the flag afterwards would wipe out that new
        // read.
        s->readingPhoto_ = false;
        then(std::move(photo));
    };
    if (ahead_.state == PhotoAhead::State::Reading) {
        // readPhotoAhead's main-loop block runs this once the photo is there, which spares a
        // second read of the same photo.
        ahead_.waiting = [stillWanted, use, deliver = std::move(deliver)]() mutable {
            if (auto s = stillWanted()) s->preparePhotoFrom(s->takePhotoReadAhead(), use, std::move(deliver));
        };
        return;
    }
    preparePhotoFrom(takePhotoReadAhead(), use, std::move(deliver));
}

void ostraUploadWaypointAPICall::preparePhotoFrom(std::optional<PhotoAhead> ahead, PhotoUse use,
                                                  PhotoDelivery deliver) {
    if (ahead && ahead->use == use) {
        deliver(std::move(ahead->prepared));
        return;
    }
    // Read ahead for the other step, the photo is only encoded again.
    const bool read = ahead.has_value();
    // The image can be empty although the read took place, when the waypoint has no photo. `read`
    // records that separately, so the background block does not look for the photo again.
    std::optional<gfx::Image> image = ahead ? std::move(ahead->image) : std::nullopt;
    core::dispatchGlobal([waypoint = handlingWaypoint, read, image = std::move(image), use,
                          deliver = std::move(deliver)]() mutable {
        if (!read) image = waypoint->image();
        PreparedPhoto photo = preparedFor(image, use);
        // The waypoint and the step's blocks go back too, so their last owner is never this thread.
        core::dispatchMain([waypoint = std::move(waypoint), deliver = std::move(deliver),
                            photo = std::move(photo)]() mutable { deliver(std::move(photo)); });
    });
}

// Runs on a background thread and therefore works on its arguments alone. For the upload service
// it gives a scaled JPEG, or nothing when encoding fails, and the caller then turns to the post.
// For the post it gives the unscaled photo as JPEG, or the image itself when encoding fails, so
// that there is still something to attach.
ostraUploadWaypointAPICall::PreparedPhoto ostraUploadWaypointAPICall::preparedFor(
    const std::optional<gfx::Image>& image, PhotoUse use) {
    PreparedPhoto photo;
    if (!image || image->empty()) return photo;
    if (use == PhotoUse::Upload) {
        if (auto encoded = scaleImage(*image).jpegData(kPhotoQuality); encoded.ok() && !encoded->empty())
            photo.jpeg = std::move(*encoded);
    } else if (auto encoded = image->jpegData(OstraRequest::kJpegQuality); encoded.ok() && !encoded->empty()) {
        photo.jpeg = std::move(*encoded);
    } else {
        photo.image = image;
    }
    return photo;
}

std::string ostraUploadWaypointAPICall::photoKeyFor(const core::Data& jpeg) {
    core::DateFormatter formatter(kPhotoKeyDateFormat);
    std::string d = formatter.stringFromDate(core::Date::now());
    const auto& userSlot = OstraModelHooks::shared().currentUserInfo;
    auto user = userSlot ? userSlot() : nullptr;
    const auto& tripSlot = OstraTripHooks::shared().currentTrip;
    auto current = tripSlot ? tripSlot() : nullptr;
    // User id and trip id are 0 when no user or current trip is known.
    std::string h = core::format("%@_%llu_%llu", d, user ? user->userId : 0, current ? current->travelId : 0);
    // The hash of the photo's bytes tells apart photos whose keys share the same date text, user
    // and trip. Both hashes are read as signed numbers, so the key can contain a minus sign:
    // 4294967295 is written as -1.
    auto dataHash = static_cast<int32_t>(
        core::stableHash32(std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size())));
    auto textHash = static_cast<int32_t>(core::stableHash32(h));
    return core::format("photo_d_%@_%d_%d.jpg", h, dataHash, textHash);
}

void ostraUploadWaypointAPICall::uploadSucceeded(outside::PhotoUploader& uploader, const std::string&,
                                                 const Json& answer) {
    // Each photo gets a new uploader, so comparing addresses drops a late answer from an earlier
    // one.
    if (step_ != Step::Photo || &uploader != uploader_.get()) return;
    // An answer without a key counts like a failed upload: work gets nullopt and puts the photo
    // into the post.
    work(answer.is_object() ? core::optionalString(answer, "key") : std::nullopt);
}

void ostraUploadWaypointAPICall::uploadFailed(outside::PhotoUploader& uploader, const std::string&,
                                              const core::Error&) {
    // The photo then travels inside the post.
    if (step_ == Step::Photo && &uploader == uploader_.get()) work(std::nullopt);
}

void ostraUploadWaypointAPICall::uploadProgressUpdated(outside::PhotoUploader& uploader, const std::string&,
                                                       double fraction) {
    if (step_ == Step::Photo && &uploader == uploader_.get()) setProgress(static_cast<float>(fraction));
}

// Passes one fraction on to the waypoint, then to a delegate that implements the progress call,
// then to the block.
void ostraUploadWaypointAPICall::setProgress(float progress) {
    if (handlingWaypoint) handlingWaypoint->uploadProgress = progress;
    if (auto d = currentDelegate(); d && d->respondsToApiCallInProgress()) d->apiCallInProgress(progress);
    if (progressBlock) progressBlock(progress);
}

gfx::Image ostraUploadWaypointAPICall::scaleImage(const gfx::Image& image) {
    double width = image.width(), height = image.height();
    // Only portrait images wider than the limit shrink; landscape and square ones come back
    // unchanged. With a limit of 1000, a photo of 2000 by 3000 would become 1000 by 1500, since
    // the height follows the width's ratio.
    if (!(height > width) || !(width > kMaxPortraitWidth)) return image;
    int newHeight = static_cast<int>(std::lround(height * kMaxPortraitWidth / width));
    return image.rotatedToUp().scaledTo(kMaxPortraitWidth, newHeight);
}

// The waypoint's own coordinate wins over that of its point of interest. When neither is valid the
// answer is the invalid coordinate, and formFields then leaves out "lon" and "lat".
geo::Coordinate ostraUploadWaypointAPICall::getCoorinateFrom(const OstraWaypoint& waypoint) {
    if (geo::CoordinateIsValid(waypoint.coordinate())) return waypoint.coordinate();
    // poi() may reset a dangling stay link, so ask a copy of the pointer.
    auto poi = const_cast<OstraWaypoint&>(waypoint).poi();
    if (poi && geo::CoordinateIsValid(poi->coord)) return poi->coord;
    return kOstraInvalidCoordinate;
}

// --- The post ----------------------------------------------------------------------

bool ostraUploadWaypointAPICall::sendsPhotoInPost(const std::optional<std::string>& photoKey) const {
    if (!handlingWaypoint || handlingWaypoint->type() == OstraWaypointType::Text) return false;
    if (photoKey && !photoKey->empty()) return false;
    // The server has nothing yet of a waypoint that was never uploaded, so its photo goes along
    // whatever imageUpdate says.
    if (!handlingWaypoint->syncDate) return true;
    const OstraWaypointFields fields = fieldsToSend();
    // For an edit, the photo must be marked as changed and be among the edited parts. An empty set
    // means that the parts are not known, and the mark alone decides.
    return handlingWaypoint->imageUpdate && (fields.empty() || fields.has(OstraWaypointField::Photo));
}

// An empty answer means "send everything" to the callers. It covers both a waypoint never uploaded
// and an edit whose parts were not recorded.
OstraWaypointFields ostraUploadWaypointAPICall::fieldsToSend() const {
    if (!handlingWaypoint || !handlingWaypoint->syncDate) return {};
    return handlingWaypoint->editedFields();
}

Json ostraUploadWaypointAPICall::formFields(const std::optional<std::string>& photoKey) {
    Json form = Json::object();
    auto& wp = *handlingWaypoint;
    // A new waypoint, or an edit whose parts are not known, sends every
    // field; a known edit only the parts it changed, so another device's
    // later change of another part is not undone by an old copy of it.
    sentFields_ = fieldsToSend();
    // sentFields_ outlives this method: takeStoredCopy uses it to tell whether the user's text was
    // part of the post.
    const bool all = sentFields_.empty();
    auto sends = [&](OstraWaypointField field) { return all || sentFields_.has(field); };
    if (photoKey && !photoKey->empty()) form["photo_qn_key"] = *photoKey;
    if (sends(OstraWaypointField::Place)) {
        geo::Coordinate coordinate = getCoorinateFrom(wp);
        if (geo::CoordinateIsValid(coordinate)) {
            form["lon"] = floatText(coordinate.longitude);
            form["lat"] = floatText(coordinate.latitude);
        }
    }
    core::Date now = core::Date::now();
    if (sends(OstraWaypointField::Time)) {
        form["time"] = wp.date.value_or(now).timeIntervalSince1970();
        form["timezone"] = wp.timezone ? wp.timezone->name() : core::TimeZone::defaultTimeZone().name();
    }
    // The date of the content is its last change, else the waypoint's own date, else now.
    core::Date contentDate = wp.lastModified ? *wp.lastModified : wp.date.value_or(now);
    form["last_modified"] = contentDate.timeIntervalSince1970();
    // Kept until the answer: success turns it into the sync date, and after a refusal it shows
    // whether the waypoint changed during the post.
    waypointContentDate = contentDate;
    // A missing note is sent as empty text instead of being left out, so taking a note away
    // reaches the server too.
    if (sends(OstraWaypointField::Text)) form["text"] = wp.note.value_or("");

    if (sends(OstraWaypointField::Photo)) {
        // Works on a copy, because the Base64 conversion and the added "VERSION" must not end up
        // in the waypoint's own metadata.
        Json exif = wp.photoMetadata && wp.photoMetadata->is_object() ? *wp.photoMetadata : Json::object();
        Base64::convertBinaryDataToBase64String(exif);
        exif["VERSION"] = "IPHONE";
        form["exif"] = core::toCompactJson(exif);
        // Also sent for a new text waypoint, since a first upload sends every part.
        if (wp.type() == OstraWaypointType::Text) form["del_photo"] = 1;
    }
    if (sends(OstraWaypointField::Share)) {
        std::vector<std::string> sync;
        if (wp.syncSina) sync.push_back("sina");
        if (wp.syncTencent) sync.push_back("tencent");
        // Both flags give "sina,tencent"; neither gives an empty text, which still tells the
        // server that sharing is off.
        form["sync"] = core::join(sync, ",");
    }
    if (sends(OstraWaypointField::Cover)) form["cover"] = wp.cover ? 1 : 0;
    if (sends(OstraWaypointField::Privacy)) form["privacy"] = static_cast<unsigned>(wp.privacy);
    if (sends(OstraWaypointField::Place)) {
        if (!isMissingName(wp.countryCode)) form["country"] = *wp.countryCode;
        if (!isMissingName(wp.province)) form["province"] = *wp.province;
        if (!isMissingName(wp.city)) form["city"] = *wp.city;
        if (auto poi = wp.poi()) {
            form["poi_id"] = poi->id;
            form["poi_verified"] = poi->verified ? 1 : 0;
        } else if (!all) {
            form["poi_id"] = 0;  // the place was taken away
        }
    }
    return form;
}

// The one way into the post from the earlier steps. While the photo is being prepared, step_ is
// already Posting and readingPhoto_ is set; cancel recognises by this pair that no request exists
// yet.
void ostraUploadWaypointAPICall::work(const std::optional<std::string>& photoKey) {
    step_ = Step::Posting;
    if (!sendsPhotoInPost(photoKey)) {
        post(photoKey, {});
        return;
    }
    preparePhoto(PhotoUse::Post, [this, photoKey](PreparedPhoto photo) { post(photoKey, std::move(photo)); });
}

void ostraUploadWaypointAPICall::post(const std::optional<std::string>& photoKey, PreparedPhoto photo) {
    ahead_ = {};  // a photo read ahead that the post does not carry is let go of
    // A sync date means that the server has the waypoint, so it is edited under its remote id;
    // otherwise it is added to the trip. The choice is kept for the answer, which depends on it.
    editing_ = handlingWaypoint->syncDate.has_value();
    std::string path = editing_ ? core::format(kEditPathFormat, trip->travelId, handlingWaypoint->remoteId)
                                : core::format(kAddPathFormat, trip->travelId);
    auto request = requestWithPath(path);
    request->uploadProgressDelegate = std::static_pointer_cast<OstraProgressDelegate>(self());
    // Must come before the start: formFields also records the sent parts and the content date that
    // the answer handlers read.
    request->setPostDictionary(formFields(photoKey));
    request->isPost = true;
    // preparedFor sets at most one of the two. With neither, the post goes out without a photo.
    if (photo.jpeg)
        request->attachJpeg(std::move(*photo.jpeg), "photo");
    else if (photo.image)
        request->attachImage(*photo.image, "photo");
    postRequest_ = request;
    accessor->startAsyncRequest(request);
}

void ostraUploadWaypointAPICall::succeedWithRequest(std::shared_ptr<OstraJsonRequest>,
                                                    std::shared_ptr<OstraJsonResponse> response) {
    step_ = Step::Idle;
    postRequest_.reset();
    ui::StatusBarTextWindow::shared().hide();
    auto& wp = *handlingWaypoint;
    wp.syncing = false;
    const std::string message = editing_ ? "INFO_EDIT_WAYPOINT" : "INFO_ADD_WAYPOINT";
    // The date that was sent, not the present time: a waypoint sent with a last change of 10:00
    // and edited at 10:01 gets 10:00, so the later edit can still be told from what the server
    // has.
    wp.syncDate = waypointContentDate;
    waypointContentDate.reset();
    // The server has the photo now, unless the waypoint changed during the
    // upload (a new photo among what changed): that goes with the next one.
    // The same for the parts edited: those changed meanwhile wait.
    if (!wp.needSyncToServer()) {
        wp.imageUpdate = false;
        wp.clearEditedFields();
    }
    const Json* answer = response ? response->responseJSON() : nullptr;
    // An answer that is no JSON object is treated like none, which leaves one null check for the
    // lookups below.
    if (answer && !answer->is_object()) answer = nullptr;
    // An id once assigned is not overwritten, and track points take none from the answer.
    if (!wp.isTrackpoint() && wp.remoteId == 0 && answer) wp.remoteId = core::idValue(*answer, "id");
    bool phone = !core::Device::isPad();
    if (phone && answer) {
        const Json* passport = core::field(*answer, "new_passport");
        // Fetched once into a local, so the check and the call use the same function even if the
        // offer is replaced in between.
        const auto share = uploadNewPassportOffer().get();
        if (passport && passport->is_object() && share) share(OstraPassportInfo::passportInfoFromDict(*passport));
    }
    const double mileage = answer ? RLModelValues::distanceKmOf(core::field(*answer, "mileage_added")).value_or(0) : 0.0;
    // Missing or unreadable mileage counts as 0. From kMinMileage upwards the toast names the
    // distance, below it the plain added or edited message.
    const std::string shown =
        mileage >= kMinMileage ? core::localizedFormat("INFO_TRIP_MILES_ADDED", mileage) : message;
    if (phone) ui::Toast::show(core::localized(shown), ui::ToastPosition::Center, ui::Toast::kDefaultDurationMs);
    if (finishBlock) finishBlock();
}

void ostraUploadWaypointAPICall::failedRequest(std::shared_ptr<OstraJsonRequest>, const core::Error*,
                                               std::shared_ptr<OstraJsonResponse> response) {
    step_ = Step::Idle;
    postRequest_.reset();
    // Saved before the reset, because takeStoredCopy compares it with the waypoint's last change.
    const auto sent = waypointContentDate;
    waypointContentDate.reset();
    ui::StatusBarTextWindow::shared().hide();
    handlingWaypoint->syncing = false;
    if (!currentDelegate() && !failedBlock) return;
    int code = errorCodeOf(response);
    // Only a waypoint the server once had can be gone from it; a new one
    // answered so is kept, and the failure reported.
    const bool gone =
        code == kWaypointGoneErrorCode && (handlingWaypoint->remoteId != 0 || handlingWaypoint->syncDate);
    const Json* answer = response ? response->responseDictionary() : nullptr;
    // A stored copy is accepted only as the answer to an edit, with this error code and an object
    // under "waypoint". Any other combination is reported as an ordinary failure.
    const Json* stored = code == kNewerEditStoredErrorCode && editing_ && answer && answer->is_object()
                             ? core::field(*answer, "waypoint")
                             : nullptr;
    if (!gone && !(stored && stored->is_object())) {
        reportFailure(code);
        return;
    }
    // Settled: the user hears it through the sync service.
    if (gone) {
        OstraSyncNotice notice;
        notice.kind = OstraSyncNoticeKind::WaypointGone;
        notice.trip = trip;
        notice.waypoint = handlingWaypoint;
        notice.words = handlingWaypoint->note.value_or("");
        // The notice is filled before the waypoint is dropped and told afterwards, so whoever
        // hears it finds the trip's list already updated.
        dropGoneWaypoint();
        OstraSyncService::sharedInstance()->tell(std::move(notice));
    } else {
        takeStoredCopy(*stored, sent);
    }
    // For the delegate and finishBlock, both settled cases look like a success, although the
    // server refused the post.
    if (auto d = currentDelegate()) d->apiCallSucceed(self());
    if (finishBlock) finishBlock();
}

void ostraUploadWaypointAPICall::takeStoredCopy(const Json& stored, std::optional<core::Date> sent) {
    auto& wp = *handlingWaypoint;
    // Changed again during the post: that later edit goes up next (and is
    // judged by its own time).
    if (!sent || wp.lastModified != *sent) return;
    OstraSyncNotice notice;
    notice.kind = OstraSyncNoticeKind::EditReplaced;
    notice.trip = trip;
    notice.waypoint = handlingWaypoint;
    // Saved before the stored copy overwrites the note; the comparison further down needs the
    // user's own words.
    const std::string mine = wp.note.value_or("");
    // Words are reported as replaced only when the text was part of the post.
    if (sentFields_.empty() || sentFields_.has(OstraWaypointField::Text)) notice.words = mine;
    // Has to be worked out before the copy replaces wp.date. The points are sorted again only when
    // the stored date is present and differs.
    const bool moved = core::field(stored, "date_added") &&
                       RLModelValues::dateFromNumber(core::field(stored, "date_added")) != wp.date.optional();
    wp.takeStoredCopy(stored);
    wp.imageUpdate = false;
    if (notice.words == wp.note.value_or("")) notice.words.clear();  // the words are the same
    if (moved && trip) trip->points.stableSortByDate();
    if (trip && trip->isCurrentTrip()) {
        auto model = OstraModel::sharedInstance();
        if (model->localCache) model->localCache->saveCurrentTripWaypoints();
    }
    OstraSyncService::sharedInstance()->tell(std::move(notice));
}

void ostraUploadWaypointAPICall::canceledRequest(std::shared_ptr<OstraJsonRequest>) {
    step_ = Step::Idle;
    postRequest_.reset();
    // Dropped without touching syncDate, so the cancelled content is not recorded as uploaded.
    waypointContentDate.reset();
    ui::StatusBarTextWindow::shared().hide();
    if (handlingWaypoint) handlingWaypoint->syncing = false;
    if (failedBlock) failedBlock();
}

void ostraUploadWaypointAPICall::dropGoneWaypoint() {
    auto& points = trip->points;
    // Nothing is erased when the list no longer has the waypoint. handlingWaypoint still owns the
    // object, so the notice can carry it either way.
    if (auto index = points.indexOfSameItem(*handlingWaypoint))
        points.eraseAt(*index);
    // Its photo files stay: they may be the only copy of the photo. They go
    // when the trip's files are cleared with the trip.
    if (trip->isCurrentTrip()) {
        auto model = OstraModel::sharedInstance();
        if (model->localCache) model->localCache->saveCurrentTripWaypoints();
    }
}

void ostraUploadWaypointAPICall::reportFailure(int errorCode) {
    if (auto d = currentDelegate()) d->apiCallFailed(self(), errorCode);
    if (failedBlock) failedBlock();
}

// Ends a call for which no post was sent, so no request callback will do it: the state is reset,
// the outcome told and the command finished here. A failure goes to the delegate and failedBlock
// with code 0; a cancel goes to failedBlock alone.
void ostraUploadWaypointAPICall::endWithoutPost(StepEnd end) {
    // Keeps the command alive to the last line, even if a listener drops its own reference.
    auto me = self();
    step_ = Step::Idle;
    // Clearing this flag and ahead_ makes photo blocks still under way drop their results when
    // they return to the main loop.
    readingPhoto_ = false;
    ahead_ = {};
    ui::StatusBarTextWindow::shared().hide();
    if (handlingWaypoint) handlingWaypoint->syncing = false;
    isWorking = false;
    if (end == StepEnd::Failure) {
        failedStatusCode = 0;  // no answer behind it
        reportFailure(0);
    } else if (failedBlock)
        failedBlock();
    finish();
}
