// The waypoint editor's state, opening, saving and removal. The screen
// (nib, drawing, rows) is in +View.cpp, the sheets and pickers in +Pickers.cpp.
#include "app/trip/OstraWaypointEditingViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/NSDate+DateFormat.h"
#include "app/category/NSString+DateFormat.h"
#include "app/category/NSTimeZone+Location.h"
#include "app/map/MarsCoordinate.h"
#include "app/map/OstraLocationMap.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraLocalCache.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSyncService.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraUserInfo.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/OstraWaypointTripCopy.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraResponse.h"
#include "app/photo/UIImage+Save.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "app/trip/RLTripEditCreateViewController.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/media/Asset.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr const char* kEditorArea = "OstraWaypointEditingViewController";

// Used by _doneWork to parse dateRowText() back into a date, so it has to match what the date row
// prints. It carries no seconds, which makes whole minutes the finest step a chosen date can have.
constexpr const char* kDateRowFormat = "yyyy-MM-dd HH:mm";


// Membership goes by object identity, not by id or content: a second object describing the same
// waypoint counts as not in the trip. The editor leans on this to tell an edit from a new
// waypoint. A null trip or waypoint gives false, so callers need no check of their own.
bool containsWaypoint(const std::shared_ptr<OstraTrip>& trip, const std::shared_ptr<OstraWaypoint>& waypoint) {
    if (!trip || !waypoint) return false;
    return std::any_of(trip->points.begin(), trip->points.end(),
                       [&](const auto& point) { return point.get() == waypoint.get(); });
}

// Null while there is no model or it has no cache, so the result has to be tested before use, as
// saveCurrentTripWaypoints does. Without a cache that save is skipped silently.
std::shared_ptr<OstraLocalCache> store() {
    auto model = OstraModel::sharedInstance();
    return model ? model->localCache : nullptr;
}

void saveCurrentTripWaypoints() {
    if (auto cache = store()) cache->saveCurrentTripWaypoints();
}

}  // namespace

// The coordinate starts out invalid so that a place nobody has set yet can be told from a real
// one, and the date starts as now. The waypoint itself comes later, through editWaypoint or
// setWaypointWithAsset.
std::shared_ptr<OstraWaypointEditingViewController> OstraWaypointEditingViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraWaypointEditingViewController>(kNibName);
    screen->_waypointCoordinate = kOstraInvalidCoordinate;
    screen->waypointDate = core::Date::now();
    return screen;
}

// Needed before the same screen takes another waypoint: editWaypoint fills the photo, the text and
// the coordinate only when the new waypoint has them, so the old values would otherwise show
// through. A new per-waypoint field belongs in this list too.
void OstraWaypointEditingViewController::resetEditingState() {
    _waypoint = nullptr;
    _trip = nullptr;
    _waypointPhoto = std::nullopt;
    _waypointText = std::nullopt;
    _waypointTimeZone = std::nullopt;
    waypointDate = core::Date::now();
    waypointDateChanged = false;
    _waypointCoordinate = kOstraInvalidCoordinate;
    photoMetadata = std::nullopt;
    _waypointLinkSleepId = 0;
    _waypointSina = _waypointTencent = false;
    _waypointPrivacy = 0;
    _waypointPrivacyChanged = false;
    _waypointPoi = nullptr;
    needSavePhotoToAlbum = useUserLocation = fastMode = hasPhoto = photoHasCoordinate = false;
    photoMissing = photoReplaced = false;
    locationNeedCorrect = false;
    locationGot = std::nullopt;
    noDateInfoCover = nullptr;
}

bool OstraWaypointEditingViewController::isExistingWaypoint() const { return containsWaypoint(_trip, _waypoint); }

// The current trip may be held as a different object than the one being edited, so an equal
// travelId counts as well as the same pointer. With no trip, or no current trip, the answer is
// false.
bool OstraWaypointEditingViewController::isTripOfCurrentTrip() const {
    if (!_trip) return false;
    auto current = OstraModel::sharedInstance()->currentTripInfo();
    return current && (current == _trip || current->travelId == _trip->travelId);
}

// ---- Opening -----------------------------------------------------------------------

void OstraWaypointEditingViewController::editWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint,
                                                      const std::shared_ptr<OstraTrip>& trip) {
    RL_ASSERT_MAIN_THREAD();
    _waypoint = waypoint;
    _trip = trip;
    if (!_waypoint) return;
    // The level shown is never below the trip's: a waypoint at 0 in a trip at 1 opens as 1. This
    // raises only the editor's value; _doneWork writes it to the waypoint just when the privacy
    // button was pressed.
    _waypointPrivacy = std::max(_waypoint->privacy, _trip ? _trip->privacy : 0);
    // Only a waypoint that is not yet in the trip takes its share flags from the trip's links.
    if (_trip && !containsWaypoint(_trip, _waypoint)) {
        _waypointSina = _trip->connectToSina();
        _waypointTencent = _trip->connectToTencent();
    }
    if (_waypoint->type() == OstraWaypointType::Photo) {
        // When the picture can't be read, _waypointPhoto stays empty although the type is Photo.
        // The photoMissing test below depends on exactly that, so this has to run first.
        if (auto image = _waypoint->image()) {
            _waypointPhoto = *image;
            photoMetadata = _waypoint->photoMetadata ? std::optional<Json>(*_waypoint->photoMetadata) : std::nullopt;
        }
    }
    hasPhoto = _waypoint->hasPhoto();
    // A photo of the trip whose picture is gone from the device: it stays a
    // photo, and the editor says so.
    photoMissing = hasPhoto && !_waypointPhoto && containsWaypoint(_trip, _waypoint);
    if (_waypoint->note) _waypointText = *_waypoint->note;
    waypointDate = _waypoint->date.value_or(core::Date::now());
    _waypointTimeZone = _waypoint->timezone;
    // The mark is set whether or not the hint was built. A waypoint opened while the table is
    // scrolled down therefore loses its turn, and the hint does not pop up on a later opening.
    if (!_waypoint->includesEXIFDate()) {
        if (!table || table->contentOffset().y < 83) buildNoDateHint();
        _waypoint->setIncludesEXIFDate(true);
    }
    _waypointPoi = _waypoint->poi();
    _waypointLinkSleepId = static_cast<int64_t>(_waypoint->linkedSleepIdentifier);
    const bool poiLocated = _waypointPoi && geo::CoordinateIsValid(_waypointPoi->coord);
    if (geo::CoordinateIsValid(_waypoint->coordinate()) || poiLocated) {
        _waypointCoordinate = _waypoint->coordinate();
        photoHasCoordinate = true;
        useUserLocation = false;
    }
    // Removal is offered only for a waypoint already in the trip, and here only on screens taller
    // than kSmallScreenHeight.
    if (removeButtonInIphon5)
        removeButtonInIphon5->setHidden(
            !(ui::Screen::mainScreen().bounds().height() > kSmallScreenHeight && containsWaypoint(_trip, _waypoint)));
}

// Builds the waypoint on a background queue and comes back to the main queue to hand it to
// editWaypoint. The screen is held weakly throughout: if it has gone by then, nothing is shown and
// completion is not called. Otherwise completion runs last, after the waypoint is loaded and any
// loaded view is redrawn.
void OstraWaypointEditingViewController::setWaypointWithAsset(const std::shared_ptr<media::Asset>& asset,
                                                              std::optional<gfx::Image> refinedImage,
                                                              const std::shared_ptr<OstraTrip>& trip,
                                                              std::function<void()> completion) {
    RL_ASSERT_MAIN_THREAD();
    showWVProgressHUDWithTag(kProgressTag);
    // The task reads a copy of the trip's points: the track recorder may
    // append to the trip meanwhile.
    std::shared_ptr<OstraWaypointTripCopy> copy = trip ? std::make_shared<OstraWaypointTripCopy>(*trip) : nullptr;
    std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
    core::dispatchGlobal([weak, asset, refinedImage = std::move(refinedImage), trip, copy,
                          completion = std::move(completion)]() mutable {
        // Only the copy is read on this queue. The trip itself is just carried along for
        // editWaypoint and must not be touched here. Without a trip the copy is null.
        auto waypoint = OstraWaypoint::waypointFromAsset(asset, copy.get());
        // A refined image takes the place of the asset's own, and imageUpdate marks the picture as
        // changed. A null waypoint is passed on as it is; editWaypoint then stores the trip and
        // stops.
        if (waypoint && refinedImage) {
            waypoint->setImage(std::move(*refinedImage));
            waypoint->imageUpdate = true;
        }
        // The copy goes back too, so the points it shares are never let go of here.
        core::dispatchMain([weak, waypoint, trip, copy = std::move(copy), completion = std::move(completion)] {
                auto self = weak.lock();
                if (!self) return;
                self->editWaypoint(waypoint, trip);
                // Before the view is loaded there is nothing to draw into, so only the state is
                // set.
                if (self->isViewLoaded()) {
                    self->render();
                    self->renderMap();
                }
                self->hideWVProgressHUDWithTag(kProgressTag);
                if (completion) completion();
            });
        });
}

// ---- Text --------------------------------------------------------------------------

std::string OstraWaypointEditingViewController::currentText() {
    if (textView) return waypointText();
    return _waypointText.value_or("");
}

// The text as it will be stored. The prompts sit in the text view as ordinary text, so both are
// compared in the current language and count as empty. Runs of three or more line breaks shrink to
// two: "a\n\n\n\nb" becomes "a\n\nb". Outer spaces are kept, and if the replacement fails the text
// comes back unchanged.
std::string OstraWaypointEditingViewController::waypointText() {
    if (!textView) return _waypointText.value_or("");
    const std::string& text = textView->text();
    if (text.empty() || text == core::localized("ADD_TEXT") || text == core::localized("ADD_DESCRIPTION")) return "";
    auto cleaned = core::regexReplace(text, "\\n{3,}", "\n\n");
    return cleaned.ok() ? *cleaned : text;
}

// ---- Done --------------------------------------------------------------------------

void OstraWaypointEditingViewController::doDone() {
    RL_ASSERT_MAIN_THREAD();
    doDoneAfterLocated();
}

// With no map there is no position to wait for, so saving goes ahead. While the map is still
// locating, the user is asked first, and confirming saves with whatever coordinate the map has by
// then. Dismissing the alert leaves the editor as it was.
void OstraWaypointEditingViewController::doDoneAfterLocated() {
    if (!map || map->isLocated) {
        _doneWork();
        return;
    }
    std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
    RLAlertView::showWithTitle(
        std::nullopt, core::localized("NOT_LOCATED_YET"), core::localized("WAIT_LOCATE"),
        {core::localized("ADD_CONFIRM")},
        [weak](int, int) {
            if (auto self = weak.lock()) self->_doneWork();
        },
        [] {});
}

// Writes the editor's state into the waypoint. It can run twice for one save: step 3 may stop to
// have the trip named, and mgrPopupOK then calls it again. Nothing may therefore be written to the
// waypoint before that return, and steps 1 and 2 have to bear repeating.
void OstraWaypointEditingViewController::_doneWork() {
    RL_ASSERT_MAIN_THREAD();
    if (!_waypoint || !_trip) return;
    // 1. The text.
    const std::string typed = core::trimWhitespace(textView ? textView->text() : _waypointText.value_or(""));
    // Text is required only when there is no photo. hasPhoto is tested too, so a photo whose
    // picture is missing from the device can still be saved without a note. The trimmed text
    // serves this check alone; what is stored comes from waypointText.
    if (!_waypointPhoto && !hasPhoto &&
        (typed.empty() || typed == core::localized("ADD_TEXT") || typed == core::localized("ADD_DESCRIPTION"))) {
        showAlert(core::localized("ERROR_WAYPOINT_TEXT_EMPTY"), "");
        return;
    }
    // 2. The album, once.
    savePhotoIfNeeded();
    // 3. The current trip must have a name first.
    if (!_trip->shouldUpload && isTripOfCurrentTrip()) {
        auto sheet =
            ScreenByName::make("RLTripEditCreateViewController",
                               {{"trip", ui::Value(_trip)},
                                {"delegate", ui::Value(std::static_pointer_cast<RLTripEditCreateViewControllerDelegate>(
                                                 sharedAs<OstraWaypointEditingViewController>()))}},
                               kEditorArea);
        // The sheet is made by name, so its type is checked at run time. Any other screen that
        // comes back is presented in the ordinary way.
        if (auto named = std::dynamic_pointer_cast<RLTripEditCreateViewController>(sheet))
            named->showInController(sharedAs<OstraWaypointEditingViewController>());
        else if (sheet)
            presentViewController(sheet, true);
        if (auto v = view()) v->endEditing(true);
        // Saving stops here until the trip is named. mgrPopupOK sets shouldUpload, so the next run
        // passes this step.
        return;
    }
    // What the waypoint held, so an edit sends the parts it changed and an
    // edit that changed nothing sends nothing.
    struct Before {
        std::string note;
        std::optional<std::string> zone;
        std::optional<core::Date> date;
        int privacy;
        uint64_t poi, stay;
        bool sina, tencent;
        OstraWaypointType type;
    };
    // Must be taken before step 4 writes anything, or every comparison further down would find the
    // waypoint equal to itself and no edit would be sent. A missing note counts as "" and a
    // missing point of interest as id 0, the same way the later comparisons read them.
    const auto before = [&] {
        auto poi = _waypoint->poi();
        return Before{_waypoint->note.value_or(""),
                      _waypoint->timezone ? std::optional<std::string>(_waypoint->timezone->name()) : std::nullopt,
                      _waypoint->date.optional(),
                      _waypoint->privacy,
                      poi ? poi->id : 0,
                      _waypoint->linkedSleepIdentifier,
                      _waypoint->syncSina,
                      _waypoint->syncTencent,
                      _waypoint->type()};
    }();
    // 4. Text, zone, date.
    const std::string text = waypointText();
    _waypoint->note = text;
    _waypoint->timezone = _waypointTimeZone;
    if (waypointDateChanged) {
        // What the date row shows, in whole minutes, as the user chose it.
        core::DateFormatter formatter(kDateRowFormat);
        // The row's text has to be read in the zone it was shown in, or the moment would shift by
        // the difference between the zones. The round trip drops seconds: 14:35:42 shows as 14:35
        // and is stored as 14:35:00. If the text can't be parsed, waypointDate is used unrounded.
        formatter.setTimeZone(shownTimeZone());
        _waypoint->date = formatter.dateFromString(dateRowText()).value_or(waypointDate);
    } else if (!_waypoint->date) {
        // An existing date the user didn't touch is left alone, seconds included; only a waypoint
        // with no date at all gets one.
        _waypoint->date = waypointDate;
    }
    // 5. Privacy, only when pressed.
    if (_waypointPrivacyChanged) _waypoint->privacy = _waypointPrivacy;
    // 6. Point of interest or hotel stay.
    bool changed = false;
    // A hotel stay is kept as a linked id and anything else as a point of interest. Each branch
    // clears the other link, so a waypoint never keeps both.
    if (_waypointPoi && _waypointPoi->type == 10) {
        const uint64_t linked = static_cast<uint64_t>(_waypointLinkSleepId);
        changed = _waypoint->linkedSleepIdentifier != linked;
        _waypoint->linkedSleepIdentifier = linked;
        _waypoint->setPoi(nullptr);
    } else {
        auto previous = _waypoint->poi();
        // Compared by id, with 0 for none, so the same place loaded again as another object is no
        // change. Going from none to id 7, or from 7 to none, is one.
        changed = (previous ? previous->id : 0) != (_waypointPoi ? _waypointPoi->id : 0);
        _waypoint->linkedSleepIdentifier = 0;
        _waypoint->setPoi(_waypointPoi);
    }
    // 7. Share flags.
    _waypoint->syncSina = sinaButton && sinaButton->isSelected();
    _waypoint->syncTencent = tencentButton && tencentButton->isSelected();
    const geo::Coordinate mapCoord = map ? map->coord() : kOstraInvalidCoordinate;
    auto sync = OstraSyncService::sharedInstance();
    if (containsWaypoint(_trip, _waypoint)) {
        // 8. An existing waypoint. A photo that cannot be read here is left
        // as it is: writing "no photo" would make it a text and drop its files.
        if (!(photoMissing && hasPhoto && !_waypointPhoto)) {
            // Picture, metadata and type are written together so that they agree. With no photo in
            // the editor the waypoint turns into a text.
            _waypoint->setImage(_waypointPhoto);
            _waypoint->photoMetadata =
                photoMetadata ? core::HeapOptional<Json>(*photoMetadata) : core::HeapOptional<Json>();
            _waypoint->removeExpiredImages();
            _waypoint->setType(_waypointPhoto ? OstraWaypointType::Photo : OstraWaypointType::Text);
        }
        // A new photo goes up with the next upload, even when an upload that
        // was under way while it was picked has cleared the mark since.
        if (photoReplaced && _waypointPhoto) _waypoint->imageUpdate = true;
        // Read before setCoordinate, since the distance moved is measured against the old place. A
        // shift below kMovedDegrees on both axes does not count as a move, and the stored
        // coordinate then stays exactly as it was.
        const geo::Coordinate old = _waypoint->coordinate();
        // Without its view there is no map to read: the place stays.
        const bool moved = map && (std::fabs(old.latitude - mapCoord.latitude) >= kMovedDegrees ||
                                   std::fabs(old.longitude - mapCoord.longitude) >= kMovedDegrees);
        if (moved) {
            _waypoint->setCoordinate(mapCoord);
            // These names described the old place and would be wrong for the new one.
            _waypoint->countryCode = std::nullopt;
            _waypoint->countryName = std::nullopt;
            _waypoint->city = std::nullopt;
            _waypoint->province = std::nullopt;
        }
        // Collects which parts differ from the snapshot, so that markEdited gets just those.
        OstraWaypointFields edited;
        if (_waypoint->note.value_or("") != before.note) edited |= OstraWaypointField::Text;
        const auto zone = _waypoint->timezone ? std::optional<std::string>(_waypoint->timezone->name()) : std::nullopt;
        // Zones are compared by name, so another object for the same zone is no change. A new zone
        // alone does count as a change of time, even when the moment stays the same.
        if (!OstraWaypoint::sameShownTime(_waypoint->date.optional(), before.date) || zone != before.zone)
            edited |= OstraWaypointField::Time;
        if (_waypoint->privacy != before.privacy) edited |= OstraWaypointField::Privacy;
        auto poi = _waypoint->poi();
        // The stay is compared as well as the point of interest: swapping one hotel stay for
        // another changes only linkedSleepIdentifier.
        if (moved || (poi ? poi->id : 0) != before.poi || _waypoint->linkedSleepIdentifier != before.stay)
            edited |= OstraWaypointField::Place;
        // Replacing one picture with another leaves the type at Photo, so photoReplaced has to be
        // asked too. The type catches a photo added to a text or taken away.
        if ((photoReplaced && _waypointPhoto) || _waypoint->type() != before.type) edited |= OstraWaypointField::Photo;
        if (_waypoint->syncSina != before.sina || _waypoint->syncTencent != before.tencent)
            edited |= OstraWaypointField::Share;
        if (!edited.empty()) {
            _waypoint->markEdited(edited);
            // A changed date can move the waypoint within the trip. The sort is stable, so points
            // with equal dates keep their order.
            std::stable_sort(_trip->points.begin(), _trip->points.end(),
                             [](const auto& a, const auto& b) { return a && b && a->compareDateWith(*b) < 0; });
            sync->timeToCheck();
            saveCurrentTripWaypoints();
        }
    } else {
        // 9. A new waypoint.
        auto model = OstraModel::sharedInstance();
        if (model->currentTripModel) model->currentTripModel->setCurrentEditItem(_waypoint);
        _waypoint->setImage(_waypointPhoto);
        _waypoint->photoMetadata =
            photoMetadata ? core::HeapOptional<Json>(*photoMetadata) : core::HeapOptional<Json>();
        _waypoint->removeExpiredImages();
        // Depends on setImage above: the type follows the picture the waypoint really holds now.
        _waypoint->setType(_waypoint->image() ? OstraWaypointType::Photo : OstraWaypointType::Text);
        _waypoint->setCoordinate(mapCoord);
        // Comes after the note, date, photo, type and place are set, so that the trip receives a
        // finished waypoint.
        if (model->currentTripModel) model->currentTripModel->addNewPoint(_waypoint, true);
        sync->timeToCheck();
    }
    // 10. The trip remembers the newest place.
    if (changed) {
        // A hotel stay has cleared the point of interest in step 6, so it does not replace the one
        // the trip remembers. Removing a place doesn't either.
        if (auto poi = _waypoint->poi()) _trip->setLatestAddedPOI(poi);
    }
    // 11. Back.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    // Reached only when the whole save has run; the early returns leave the flag as it was.
    waypointSaved = true;
}

// Clearing the flag first is what makes this happen once: when _doneWork runs again after the trip
// is named, the photo is not stored a second time.
void OstraWaypointEditingViewController::savePhotoIfNeeded() {
    if (!needSavePhotoToAlbum) return;
    needSavePhotoToAlbum = false;
    if (!_waypointPhoto) return;
    std::optional<geo::Location> location = locationGot;
    // The photo's own location wins, and the map is only a fallback. Map coordinates are in the
    // shifted Mars system, while locationGot is plain WGS84, so the map's must be converted back
    // before they go into the picture.
    if (!location && map && geo::CoordinateIsValid(map->coord())) {
        geo::Location fromMap;
        fromMap.coordinate = WGS84CoordinateFromMars(map->coord());
        location = fromMap;
    }
    Save::saveWithMetadata(*_waypointPhoto, photoMetadata, location);
}

// shouldUpload has to be set before _doneWork runs, or step 3 would open the naming sheet again
// instead of saving.
void OstraWaypointEditingViewController::mgrPopupOK() {
    RL_ASSERT_MAIN_THREAD();
    if (_trip) _trip->shouldUpload = true;
    // _doneWork asks for a check only when a waypoint was added or edited. This one also covers
    // the case where just the trip has become ready for upload.
    core::dispatchAfter(0.5, [] { OstraSyncService::sharedInstance()->timeToCheck(); });
    _doneWork();
}

// Nothing to undo: _doneWork stopped before it wrote to the waypoint. The editor stays open and
// Done can be pressed again.
void OstraWaypointEditingViewController::mgrPopupCancel() {}

// ---- Removal -----------------------------------------------------------------------

void OstraWaypointEditingViewController::doRemove() {
    RL_ASSERT_MAIN_THREAD();
    std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
    RLAlertView::showWithTitle(
        core::localized("ALERT_DEFAULT_TITLE"), core::localized("REMOVE_WAYPOINT_PROMPT"), core::localized("CANCEL"),
        {core::localized("CONFIRM")},
        [weak](int, int) {
            // The alert can outlive the screen, so the screen is held weakly and a late
            // confirmation does nothing.
            if (auto self = weak.lock()) self->removeWaypoint();
        },
        [] {});
}

void OstraWaypointEditingViewController::removeWaypoint() {
    RL_ASSERT_MAIN_THREAD();
    if (!_waypoint || !_trip) return;
    // A waypoint with a syncDate is deleted on the server first and stays in the trip until the
    // answer arrives; waypointRemoved then takes it out. If the request fails, the local trip is
    // therefore unchanged.
    if (_waypoint->syncDate) {
        auto request =
            requestWithUrl(ostraAPIBase() + "/trips/" + std::to_string(_trip->travelId) + "/delete_waypoint/");
        request->setPostValue(Json(_waypoint->remoteId), "id");
        request->tag = kDeleteRequest;
        showWVProgressHUD();
        startAsyncRequest(request);
        return;
    }
    // A first upload may be under way although there is no syncDate yet. It is stopped before the
    // waypoint leaves the trip.
    if (_waypoint->syncing) OstraSyncService::sharedInstance()->stop();
    auto& points = _trip->points;
    // Matches by pointer, so erasing a waypoint that isn't in the trip changes nothing.
    points.erase(std::remove(points.begin(), points.end(), _waypoint), points.end());
    saveCurrentTripWaypoints();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The second half of a server removal, run when the delete succeeds and also when the server
// reports the waypoint already gone. The start date is worked out after the erase, because the
// removed waypoint may have been the earliest, and the save comes last so that it includes both
// changes.
void OstraWaypointEditingViewController::waypointRemoved() {
    if (!_trip) return;
    auto& points = _trip->points;
    points.erase(std::remove(points.begin(), points.end(), _waypoint), points.end());
    _trip->updateStartDate();
    _trip->changedInServer = true;
    saveCurrentTripWaypoints();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Answers are told apart by the request's tag: the delete finishes in waypointRemoved, and the
// share-link check from fetchDataSNS refreshes the account's links.
void OstraWaypointEditingViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                         std::shared_ptr<OstraResponse> response) {
    if (!request) return;
    if (request->tag == kDeleteRequest) {
        hideWVProgressHUD();
        waypointRemoved();
    } else if (request->tag == kShareLinksRequest) {
        const Json* answer = response ? response->responseDictionary() : nullptr;
        auto user = OstraModel::sharedInstance()->currentUserInfo();
        // Anything but an object is a failed answer: the flags stay.
        if (!answer || !answer->is_object() || !user) return;
        // Stored before connectedTo is asked, so the answers below reflect the new settings.
        user->snsSetting = *answer;
        // The check can only switch a flag off. A network that is linked but was not chosen stays
        // off.
        _waypointSina = _waypointSina && user->connectedTo("sina");
        _waypointTencent = _waypointTencent && user->connectedTo("tencent");
        renderSNS();
    }
}

// Only a failed delete is handled; a failed share-link check passes without a word and changes
// nothing. The progress display is hidden before the answer is looked at, so it goes away on every
// path, even when there is no answer at all.
void OstraWaypointEditingViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                      std::shared_ptr<OstraResponse> response) {
    if (!request || request->tag != kDeleteRequest) return;
    hideWVProgressHUD();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (answer && answer->is_object()) {
        if (core::intValue(*answer, "error_code") == 40054) {
            // Already gone on the server.
            waypointRemoved();
            return;
        }
        // Only a message sent by the server is shown. Without one the editor simply stays open
        // with the waypoint still in the trip.
        if (auto prompt = core::optionalString(*answer, "prompt"); prompt && !prompt->empty()) {
            auto alert = ui::AlertView::create(std::nullopt, *prompt, nullptr, core::localized("GOT_IT"));
            alert->show();
        }
    }
}

void OstraWaypointEditingViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    if (request && request->tag == kDeleteRequest) hideWVProgressHUD();
}

void OstraWaypointEditingViewController::vBack() {
    OstraViewControllerBase::vBack();
    if (auto model = OstraModel::sharedInstance(); model->currentTripModel)
        model->currentTripModel->setCurrentEditItem(nullptr);
}

// ---- Share links -------------------------------------------------------------------

void OstraWaypointEditingViewController::fetchDataSNS() {
    // The answer arrives in succeedCallback under this tag. The user did not ask for this check,
    // so it carries no network error message.
    auto request = requestWithUrl(ostraAPIBase() + "/accounts/check_sync/");
    request->tag = kShareLinksRequest;
    request->networkErrorMessage = std::nullopt;
    startAsyncRequest(request);
}

// The new state is the opposite of what the button shows, not of the stored flag. The flag goes on
// at once, even if the account isn't linked yet and sign-in has to open; a later share-link check
// takes it back if the link never came about.
void OstraWaypointEditingViewController::doSinaSwitch() {
    trackEditorEvent(2);
    const bool on = !(sinaButton && sinaButton->isSelected());
    _waypointSina = on;
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (on && !(user && user->connectedTo("sina"))) openSignIn("sina");
    render();
}

// Works as doSinaSwitch does, for the other network; changes to one usually belong in both.
void OstraWaypointEditingViewController::doTencentSwitch() {
    trackEditorEvent(3);
    const bool on = !(tencentButton && tencentButton->isSelected());
    _waypointTencent = on;
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (on && !(user && user->connectedTo("tencent"))) openSignIn("tencent");
    render();
}

// Prefers the network's installed app and falls back to the sign-in screen. Both hooks may be
// unset, and each is tested before it is called.
void OstraWaypointEditingViewController::openSignIn(const std::string& network) {
    auto& hooks = waypointEditing::SocialSignOnHooks::shared();
    if (hooks.appInstalled && hooks.appInstalled(network) && hooks.logIn) {
        // The app's own sign-on: the button follows the link, the flag waits
        // for the next share-link check.
        std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
        hooks.logIn(network, [weak, network] {
            auto self = weak.lock();
            auto user = OstraModel::sharedInstance()->currentUserInfo();
            if (!self || !user) return;
            // Any name but "sina" lands on the Tencent button, so a third network would need its
            // own case here.
            auto button = network == "sina" ? self->sinaButton : self->tencentButton;
            if (button) button->setSelected(user->connectedTo(network));
        });
        return;
    }
    auto screen = ScreenByName::make("OstraOAuthController", {{"snsName", ui::Value(network)}}, kEditorArea);
    if (screen) {
        if (auto nav = navigationController()) nav->pushViewController(screen, true);
    }
}

// ---- Delayed share -----------------------------------------------------------------

void OstraWaypointEditingViewController::promptDelayedShare() {
    // Reads the buttons, so it warns about what is selected on screen at this moment.
    const bool sharing = (sinaButton && sinaButton->isSelected()) || (tencentButton && tencentButton->isSelected());
    if (!sharing) return;
    const auto status = OstraModel::sharedInstance()->networkStatus();
    // Set only when the share has to wait: with no connection, or off Wi-Fi when the trip uploads
    // over Wi-Fi only. Otherwise nothing is shown. Both messages use the same no-more-prompt key.
    std::optional<std::string> message;
    if (status == OstraNetworkStatus::NotReachable)
        message = "PROMPT_WAYPOINT_SHARE_NO_CONN";
    else if (status == OstraNetworkStatus::Other && _trip && _trip->wifiOnly)
        message = "PROMPT_WAYPOINT_SHARE_NO_WLAN";
    if (!message) return;
    RLAlertView::showOnceWithTitle(std::nullopt, core::localized(*message), "NO_MORE_PROMPT_WAYPOINT_SHARE", {});
}

// ---- Privacy -----------------------------------------------------------------------

void OstraWaypointEditingViewController::onPrivacy() {
    RL_ASSERT_MAIN_THREAD();
    // Steps through the levels from the trip's own, t, up to 2 and then back to t, so a waypoint
    // is never more open than its trip. With t = 1, a level of 1 gives 1 + (1 % 2) = 2, and 2
    // gives 1 + (2 % 2) = 1. With t = 2 the result is always 2. The clamp keeps 3 - t at 1 or
    // more, so the remainder never divides by zero, and the second remainder keeps the result from
    // going negative.
    const int t = std::clamp(_trip ? _trip->privacy : 0, 0, 2);
    const int p = _waypointPrivacy;
    _waypointPrivacy = t + (((p - t + 1) % (3 - t)) + (3 - t)) % (3 - t);
    _waypointPrivacyChanged = true;
    renderPrivacy();
}

// ---- Photos (state) ----------------------------------------------------------------

void OstraWaypointEditingViewController::cameraPhotoPicked(const Json& metadata) {
    // A fresh shot is not in the album yet, so savePhotoIfNeeded stores it on Done. A library
    // photo is there already and clears this flag.
    needSavePhotoToAlbum = true;
    useUserLocation = true;
    photoMetadata = metadata;
    std::optional<core::Date> shot;
    if (auto text = core::optionalString(core::objectValue(metadata, "{Exif}"), "DateTimeOriginal"))
        shot = DateFormat::dateWithDateFormat(*text, "yyyy:MM:dd HH:mm:ss");
    // Without a readable Exif date the shot counts as taken now. Either way the date is marked as
    // changed, so _doneWork replaces the waypoint's old one.
    waypointDate = shot.value_or(core::Date::now());
    waypointDateChanged = true;
}

// Takes over what the library knows about the picture; the picture itself arrives through
// applyRefinedPhoto. Without an asset, the metadata and location of an earlier pick are dropped
// and the date is left alone.
void OstraWaypointEditingViewController::libraryPhotoPicked(const std::shared_ptr<media::Asset>& asset) {
    needSavePhotoToAlbum = false;
    if (!asset) {
        photoMetadata = std::nullopt;
        locationGot = std::nullopt;
        useUserLocation = true;
        return;
    }
    photoMetadata = waypointEditing::assetMetadata(*asset);
    if (auto location = waypointEditing::assetLocation(*asset)) {
        locationGot = location;
        // The asset's location is WGS84 and has to be shifted before it fits the map.
        // applyRefinedPhoto does that when it sees this flag.
        locationNeedCorrect = true;
    } else {
        locationGot = std::nullopt;
        useUserLocation = true;
    }
    // The model's date for the asset comes first, then the asset's own. With neither, the date and
    // its changed mark stay as they are.
    if (auto date = OstraModel::dateFromAsset(asset)) {
        waypointDate = *date;
        waypointDateChanged = true;
    } else if (auto own = asset->date()) {
        waypointDate = *own;
        waypointDateChanged = true;
    }
}

// Call it after cameraPhotoPicked or libraryPhotoPicked, since it relies on the location they
// leave behind. The picture stays in the editor until Done, but imageUpdate is set on the waypoint
// right away. photoReplaced remembers the change separately, because an upload may clear
// imageUpdate in the meantime.
void OstraWaypointEditingViewController::applyRefinedPhoto(const gfx::Image& image) {
    _waypointPhoto = image;
    hasPhoto = true;
    photoMissing = false;
    photoReplaced = true;
    if (_waypoint) _waypoint->imageUpdate = true;
    if (locationGot && geo::CoordinateIsValid(locationGot->coordinate)) {
        // Only the map's coordinate is shifted. locationGot stays in WGS84, which is what
        // savePhotoIfNeeded needs when it writes the location into the picture.
        if (locationNeedCorrect) _waypointCoordinate = MarsCoordinateFromWGS84(locationGot->coordinate);
        useUserLocation = false;
    }
}
