/*
 * Fills the waypoint form for a trip held by the server, and turns Done into one running upload.
 * Both ways of bringing in a ready-made waypoint meet in loadMadeWaypoint, which goes through
 * editWaypoint, while doDone copies the form into that same shared waypoint and hands it to the
 * upload command. The command answers through apiCallSucceed or apiCallFailed, and uploadEnded
 * then undoes what doDone switched on. The picture kept in _waypointPhoto links the two halves:
 * loading or downloading sets it, and doDone reads it. Work that finishes later on another queue
 * or in the downloader holds the screen weakly, so it may outlive the screen.
 */
#include "app/trip/OstraRemoteWaypointEditingViewController.h"

#include <algorithm>
#include <cmath>

#include "app/map/OstraLocationMap.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/OstraWaypointTripCopy.h"
#include "app/model/ostraUploadWaypointAPICall.h"
#include "app/net/OstraAPICall.h"
#include "app/photo/OstraThumbailImageView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Queues.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/http/ImageDownloader.h"
#include "platform/media/Asset.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

std::shared_ptr<OstraRemoteWaypointEditingViewController>
OstraRemoteWaypointEditingViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraRemoteWaypointEditingViewController>(kNibName);
    screen->resetEditingState();
    return screen;
}

OstraRemoteWaypointEditingViewController::~OstraRemoteWaypointEditingViewController() {
    // The download is cancelled because its result has no other taker here. The upload just loses
    // its delegate, so a post already on its way is not cut short.
    if (currentImageOperation) currentImageOperation->cancel();
    if (uploadOp) uploadOp->delegate.reset();
}

// ---- Opening ----

std::shared_ptr<OstraWaypoint> OstraRemoteWaypointEditingViewController::newTextPost(const OstraTrip& trip) {
    auto post = OstraWaypoint::prepareNewWaypoint();
    datePost(*post, trip);
    return post;
}

void OstraRemoteWaypointEditingViewController::datePost(OstraWaypoint& post, const OstraTrip& trip) {
    // Date and zone come from one answer of the trip and are set together, so a post never gets
    // the date of one rule with the zone of another.
    const auto time = trip.timeForNewPoint(core::Date::now());
    post.date = time.date;
    post.timezone = time.zone;
}

void OstraRemoteWaypointEditingViewController::editWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                            const std::shared_ptr<OstraTrip>& trip) {
    // The base loads first, because the lines below correct its photoMissing and add the picture
    // to the form it has filled.
    OstraWaypointEditingViewController::editWaypoint(waypoint, trip);
    // The server has its picture: it is shown from there, never missing.
    photoMissing = false;
    if (!waypoint || !waypoint->hasPhoto()) return;
    view();  // the photo view is needed now
    if (auto small = waypoint->smallImage()) {
        if (photo) photo->showThumbailOfImage(std::make_shared<const gfx::Image>(*small));
        _waypointPhoto = *small;
        return;
    }
    if (auto full = waypoint->image()) {
        if (photo) photo->showThumbailOfImage(std::make_shared<const gfx::Image>(*full));
        return;
    }
    if (photo && photo->indicator) photo->indicator->startAnimating();
    // The previous download is cancelled before its handle is replaced; otherwise its late result
    // could still put the earlier waypoint's picture into this form.
    if (currentImageOperation) currentImageOperation->cancel();
    currentImageOperation.reset();
    const std::string url = waypoint->image_m ? waypoint->image_m->absoluteString() : std::string();
    // A weak pointer, since the screen holds the operation: a strong one in the callback would let
    // the two keep each other alive while the download runs.
    std::weak_ptr<OstraRemoteWaypointEditingViewController> weak = sharedAs<OstraRemoteWaypointEditingViewController>();
    currentImageOperation = http::ImageDownloader::shared()->download(
        url, 0, nullptr, [weak](http::ImagePtr image, const std::optional<core::Error>&, http::ImageCacheType) {
            auto self = weak.lock();
            if (!self) return;
            // The handle is dropped before the result is used, so a later editWaypoint or the
            // destructor does not cancel a finished download.
            self->currentImageOperation.reset();
            if (image)
                self->didFinishWithImage(*image);
            else
                self->didFailWithError();
        });
}

void OstraRemoteWaypointEditingViewController::didFinishWithImage(const gfx::Image& image) {
    if (photo) {
        if (photo->indicator) photo->indicator->stopAnimating();
        photo->showThumbailOfImage(std::make_shared<const gfx::Image>(image));
    }
    // Kept even when there is no photo view, because doDone passes _waypointPhoto to the waypoint
    // and not what the view shows.
    _waypointPhoto = image;
}

void OstraRemoteWaypointEditingViewController::didFailWithError() {
    // Stops the indicator that editWaypoint started and leaves _waypointPhoto alone, so the rest
    // of the form can still be edited.
    if (photo && photo->indicator) photo->indicator->stopAnimating();
}

void OstraRemoteWaypointEditingViewController::setWaypointWithAsset(const std::shared_ptr<media::Asset>& asset,
                                                                    std::optional<gfx::Image> refinedImage,
                                                                    const std::shared_ptr<OstraTrip>& trip,
                                                                    std::function<void()> completion) {
    RL_ASSERT_MAIN_THREAD();
    // The tag ties this indicator to loadMadeWaypoint, which hides it by the same tag once the
    // waypoint is on the form.
    showWVProgressHUDWithTag(kProgressTag);
    // The task reads a copy of the trip's points: an upload accepted meanwhile
    // adds to the trip.
    std::shared_ptr<OstraWaypointTripCopy> copy = trip ? std::make_shared<OstraWaypointTripCopy>(*trip) : nullptr;
    std::weak_ptr<OstraRemoteWaypointEditingViewController> weak = sharedAs<OstraRemoteWaypointEditingViewController>();
    core::dispatchGlobal(
        [weak, asset, refinedImage = std::move(refinedImage), trip, copy, completion = std::move(completion)]() mutable {
            // Runs off the main loop, so it touches no member of the screen; the result is handed
            // over through dispatchMain. A null waypoint is handed over as well, so that
            // loadMadeWaypoint gets to hide the indicator and run the completion.
            auto waypoint = OstraWaypoint::waypointFromAsset(asset, copy.get());
            if (waypoint) {
                if (!waypoint->date) waypoint->date = core::Date::now();
                if (refinedImage) {
                    // The refined picture replaces the one from the asset, and imageUpdate is set
                    // just in this case. Moving it out is possible because the lambda is mutable
                    // and owns its copy.
                    waypoint->setImage(std::move(*refinedImage));
                    waypoint->imageUpdate = true;
                }
                waypoint->needAnimation = true;
            }
            // The copy goes back too, so the points it shares are never let go of here.
            core::dispatchMain([weak, waypoint, trip, copy = std::move(copy), completion = std::move(completion)]() mutable {
                // If the screen has gone meanwhile, the waypoint is dropped and the completion
                // does not run.
                if (auto self = weak.lock()) self->loadMadeWaypoint(waypoint, trip, std::move(completion));
            });
        });
}

void OstraRemoteWaypointEditingViewController::addWayPointToTrip(const std::shared_ptr<OstraTrip>& trip,
                                                                 const std::shared_ptr<OstraWaypoint>& waypoint,
                                                                 std::function<void()> completion) {
    std::weak_ptr<OstraRemoteWaypointEditingViewController> weak = sharedAs<OstraRemoteWaypointEditingViewController>();
    // The lambda holds trip and waypoint strongly, so they last until that turn even if the caller
    // lets go of them. As above, the completion is skipped when the screen is gone.
    core::dispatchMain([weak, trip, waypoint, completion = std::move(completion)]() mutable {
        if (auto self = weak.lock()) self->loadMadeWaypoint(waypoint, trip, std::move(completion));
    });
}

void OstraRemoteWaypointEditingViewController::loadMadeWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                                const std::shared_ptr<OstraTrip>& trip,
                                                                std::function<void()> completion) {
    // The order matters: render and renderMap draw what editWaypoint has just loaded, and the
    // completion comes last so that it finds a finished form.
    editWaypoint(waypoint, trip);
    render();
    renderMap();
    hideWVProgressHUDWithTag(kProgressTag);
    if (completion) completion();
}

// ---- Done ----

void OstraRemoteWaypointEditingViewController::setDoneEnabled(bool enabled) {
    auto item = navigationItem()->rightBarButtonItem();
    if (!item) return;
    item->enabled = enabled;
    // The bar item may wrap a button of its own, which has to be switched separately from the
    // item. The cast gives null for another kind of view or none, and then the item alone changes.
    if (auto button = std::dynamic_pointer_cast<ui::Button>(item->customView)) button->setEnabled(enabled);
}

void OstraRemoteWaypointEditingViewController::doDone() {
    RL_ASSERT_MAIN_THREAD();
    // One Done, one post: a second tap while the first uploads does nothing.
    if (uploading_ || !_waypoint || !_trip) return;
    // 1. A text or a photo.
    const std::string typed = core::trimWhitespace(textView ? textView->text() : _waypointText.value_or(""));
    // A text equal to one of the two hints counts as no text. Either photo sign is enough to pass,
    // so a photo post whose picture has not reached the device needs no text.
    if (!_waypointPhoto && !hasPhoto &&
        (typed.empty() || typed == core::localized("ADD_TEXT") || typed == core::localized("ADD_DESCRIPTION"))) {
        showAlert(core::localized("ERROR_WAYPOINT_TEXT_EMPTY"), "");
        return;
    }
    auto& w = *_waypoint;
    // 2. and 3. Text, zone and date (the stored date stays unless another was picked).
    w.note = waypointText();
    w.timezone = _waypointTimeZone;
    if (waypointDateChanged || !w.date) w.date = waypointDate;
    // 4. to 6. Privacy when pressed, the place, the share flags.
    if (_waypointPrivacyChanged) w.privacy = _waypointPrivacy;
    w.setPoi(_waypointPoi);
    // A missing button counts as not selected, so the flag becomes false rather than keeping its
    // old value.
    w.syncSina = sinaButton && sinaButton->isSelected();
    w.syncTencent = tencentButton && tencentButton->isSelected();
    // 7. and 8. The photo and the type.
    w.setImage(_waypointPhoto);
    // hasPhoto is asked too, so a photo post stays a photo when its picture was not loaded into
    // _waypointPhoto.
    w.setType(hasPhoto || _waypointPhoto ? OstraWaypointType::Photo : OstraWaypointType::Text);
    w.lastModified = core::Date::now();
    // 9. A pin moved far enough takes the map's place; the names are looked up again.
    if (map) {
        const geo::Coordinate mapCoord = map->coord();
        const geo::Coordinate old = w.coordinate();
        // One axis is enough, and then both values are taken. With a limit of 0.001, a pin moved
        // by 0.0004 in latitude and 0.002 in longitude counts as moved; 0.0004 in both does not.
        if (std::fabs(old.latitude - mapCoord.latitude) >= kMovedDegrees ||
            std::fabs(old.longitude - mapCoord.longitude) >= kMovedDegrees) {
            w.setCoordinate(mapCoord);
            w.countryCode = std::nullopt;
            w.countryName = std::nullopt;
            w.city = std::nullopt;
            w.province = std::nullopt;
        }
    }
    // 10. The upload.
    hideWVProgressHUD();
    if (uploadOp) {
        // Detached before it is cancelled, so an answer caused by the cancel does not reach this
        // screen.
        uploadOp->delegate.reset();
        uploadOp->cancel();
    }
    uploadOp = OstraAPICall::create<ostraUploadWaypointAPICall>();
    uploadOp->handlingWaypoint = _waypoint;
    uploadOp->delegate =
        std::static_pointer_cast<OstraAPICallDelegate>(sharedAs<OstraRemoteWaypointEditingViewController>());
    uploadOp->trip = _trip;
    // The flag, the button and the overlay are set before call(), so an answer that came from
    // within call() would find them set and uploadEnded could reverse them.
    uploading_ = true;
    setDoneEnabled(false);
    showWVProgressHUD0();
    uploadOp->call();
    // 11. to 13.
    _trip->changedInServer = true;
    w.needAnimation = true;
    // A post without a place leaves the trip's latest added place as it was.
    if (auto poi = w.poi()) _trip->setLatestAddedPOI(poi);
    savePhotoIfNeeded();
    if (w.image()) w.sliceImage();
}

void OstraRemoteWaypointEditingViewController::uploadEnded() {
    // Shared by success and failure; clearing the flag is what lets doDone through again.
    uploading_ = false;
    hideWVProgressHUD();
    setDoneEnabled(true);
}

void OstraRemoteWaypointEditingViewController::apiCallSucceed(std::shared_ptr<OstraAPICall> call) {
    // Compares the command itself, so an answer from one that doDone has replaced changes nothing.
    if (call != uploadOp) return;
    uploadEnded();
    if (_trip && _waypoint) {
        auto& points = _trip->points;
        // Looks for the same object, not an equal one: an edited waypoint that is already in the
        // list is not added twice.
        if (std::find(points.begin(), points.end(), _waypoint) == points.end()) {
            points.push_back(_waypoint);
            // Stable, so points with equal dates keep their order. A new 10:00 post, appended to
            // points of 9:00, 10:00 and 12:00, lands third, after the older 10:00 one.
            std::stable_sort(points.begin(), points.end(),
                             [](const auto& a, const auto& b) { return a && b && a->compareDateWith(*b) < 0; });
        }
        // Done for an edited waypoint as well, as its date may have changed.
        _trip->updateStartDate();
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OstraRemoteWaypointEditingViewController::apiCallFailed(std::shared_ptr<OstraAPICall> call, int) {
    if (call != uploadOp) return;
    // The form stays as it was, for Done again.
    uploadEnded();
}
