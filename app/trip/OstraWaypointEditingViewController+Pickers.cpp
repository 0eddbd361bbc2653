// The waypoint editor's sheets and the screens it opens: the date and zone
// sheet, the location picker, the place search with its stay link, the stay
// editor, the text editor, the photo sheet with the image picker and the
// photo editor, the no-date hint and the analytics of the screen.
#include "app/category/NSTimeZone+Location.h"
#include "app/map/OstraLocationMap.h"
#include "app/model/OstraHotelInfo.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraSleepInfo.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/model/RLSleepPool.h"
#include "app/photo/OstraThumbailImageView.h"
#include "app/photo/UIImageView+ZQNetworking.h"
#include "app/photo/XJImageCache.h"
#include "app/shell/RLNavigationController.h"
#include "app/trip/OstraWaypointEditingSupport.h"
#include "app/trip/OstraWaypointEditingViewController.h"
#include "app/widgets/RLActionSheet.h"
#include "app/widgets/RLAlertView.h"
#include "app/widgets/ScreenByName.h"
#include "platform/core/Bundle.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Format.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr const char* kPickersLog = "OstraWaypointEditingViewController";

// Seconds for the date sheet's fade, used both for showing and for closing it.
constexpr double kSheetFade = 0.25;


// A missing map gives the invalid coordinate, so callers need a single validity test for both
// cases.
geo::Coordinate mapCoord(const std::shared_ptr<OstraLocationMap>& map) {
    return map ? map->coord() : kOstraInvalidCoordinate;
}

// Casts to the protocol type before wrapping, so the value holds a pointer to P and not to the
// editor's own class. P must be a base of S, since the static cast checks nothing at run time.
template <class P, class S>
ui::Value delegateValue(const std::shared_ptr<S>& self) {
    return ui::Value(std::static_pointer_cast<P>(self));
}

}  // namespace

// ---- Date and time-zone sheet ------------------------------------------------------

void OstraWaypointEditingViewController::doDate() { showDateSheet(false); }

void OstraWaypointEditingViewController::doTimeZone() {
    // With a valid map coordinate the zone follows from the location, as in
    // locationPickerGetCoordinate, so there is nothing to choose by hand.
    if (geo::CoordinateIsValid(mapCoord(map))) return;
    showDateSheet(true);
}

// Opens the sheet on the date picker or straight on the zone list. The sheet is loaded from its
// nib on first use and kept, so what an earlier opening changed has to be set again here.
void OstraWaypointEditingViewController::showDateSheet(bool onTimeZoneList) {
    if (auto v = view()) v->endEditing(true);
    if (!datePicker) {
        auto objects = ui::Nib::loadNibNamed("OstraDatePickerView", ui::Value(shared_from_this()));
        if (!objects.empty()) datePicker = objects.front().object<OstraDatePickerViewBase>();
        if (!datePicker) return;  // logged by the nib loader when missing
        // The sheet holds the editor weakly, while the editor holds the sheet, so the two do not
        // keep each other alive.
        datePicker->delegate = sharedAs<OstraWaypointEditingViewController>();
    }
    const core::TimeZone zone = shownTimeZone();
    if (datePicker->picker) datePicker->picker->setTimeZone(zone);
    if (onTimeZoneList) {
        datePicker->setSelectTimeZoneName(zone.name());
        datePicker->doClickTimeZoneBtn();
    } else if (geo::CoordinateIsValid(mapCoord(map))) {
        // The location decides the zone here, so the button to the zone list is disabled. The
        // branch below enables it again for a waypoint without a location.
        if (datePicker->timeZoneBtn) datePicker->timeZoneBtn->setEnabled(false);
    } else {
        datePicker->setSelectTimeZoneName(zone.name());
        if (datePicker->timezonePickerView) datePicker->timezonePickerView->setHidden(true);
        if (datePicker->picker) datePicker->picker->setHidden(false);
        if (datePicker->timeZoneBtn) datePicker->timeZoneBtn->setEnabled(true);
    }
    if (datePicker->picker) datePicker->picker->setDatePickerMode(ui::DatePickerMode::DateAndTime);
    auto v = view();
    datePicker->setFrame({0, 0, v->bounds().width(), v->bounds().height()});
    datePicker->setAlpha(0);
    v->addSubview(datePicker);
    // The animation holds its own reference to the sheet, so it does not depend on the member
    // staying set.
    auto sheet = datePicker;
    ui::View::animate(kSheetFade, [sheet] { sheet->setAlpha(1); });
    if (datePicker->picker) {
        // The start date is read back from the text of the date row, with the row's format and
        // zone. "2014-05-01 09:30" shown in a zone eight hours ahead of UTC becomes 01:30 UTC.
        // Text that does not parse gives the current time.
        core::DateFormatter formatter("yyyy-MM-dd HH:mm");
        formatter.setTimeZone(zone);
        datePicker->picker->setDate(formatter.dateFromString(dateRowText()).value_or(core::Date::now()), false);
    }
}

void OstraWaypointEditingViewController::closeDateSheet() {
    auto sheet = datePicker;
    if (!sheet) return;
    // The list and the picker are put back only after the fade, so the change is not seen. The
    // sheet leaves the screen but stays in datePicker for the next opening.
    ui::View::animate(
        kSheetFade, [sheet] { sheet->setAlpha(0); },
        [sheet](bool) {
            if (sheet->timezonePickerView) sheet->timezonePickerView->setHidden(true);
            if (sheet->picker) sheet->picker->setHidden(false);
            sheet->removeFromSuperview();
        });
}

// The picked date goes into the editor's own field and not into the waypoint, unlike the zone
// below. The flag records that it was changed through the sheet.
void OstraWaypointEditingViewController::datePickerViewPickDate(OstraDatePickerViewBase&, core::Date date) {
    waypointDate = date;
    waypointDateChanged = true;
    render();
    closeDateSheet();
}

void OstraWaypointEditingViewController::datePickerViewPickTimezone(OstraDatePickerViewBase&,
                                                                    const core::TimeZone& zone) {
    _waypointTimeZone = zone;
    // An existing waypoint takes the zone at once, without waiting for a save. When there is no
    // waypoint yet, just the editor's field holds it.
    if (_waypoint) _waypoint->timezone = zone;
    render();
    closeDateSheet();
}

// ---- Location picker ---------------------------------------------------------------

void OstraWaypointEditingViewController::doMap() {
    // The picker opens in one of three ways: on the coordinate the map shows, on the trip's guess
    // for this waypoint and date, or with neither key. In the first two the pin always shows and
    // the map does not follow the user, which would move it off the given point.
    std::vector<std::pair<std::string, ui::Value>> keys{{"poi", ui::Value(_waypointPoi)}};
    const geo::Coordinate shown = mapCoord(map);
    if (geo::CoordinateIsValid(shown)) {
        keys.emplace_back("coordinate", ui::Value(shown));
        keys.emplace_back("alwaysShowPin", ui::Value(true));
        keys.emplace_back("shouldFollowUserLocation", ui::Value(false));
    } else if (_trip) {
        const geo::Coordinate guess = _trip->defaultLocationForWaypoint(_waypoint, waypointDate);
        if (geo::CoordinateIsValid(guess)) {
            keys.emplace_back("defaultCoordinate", ui::Value(guess));
            keys.emplace_back("alwaysShowPin", ui::Value(true));
            keys.emplace_back("shouldFollowUserLocation", ui::Value(false));
        }
    }
    keys.emplace_back("delegate",
                      delegateValue<OstraLocationPickerDelegate>(sharedAs<OstraWaypointEditingViewController>()));
    auto picker = ScreenByName::make("OstraLocationPickController", keys, kPickersLog);
    if (auto nav = navigationController(); picker && nav) nav->pushViewController(picker, true);
}

// An invalid coordinate stands for no location, so the photo's and the user's location are both
// switched off. The place is left alone; locationPickerRemoveCoordiateWithPOI is the answer that
// drops it as well.
void OstraWaypointEditingViewController::locationPickerGetCoordinate(geo::Coordinate coordinate) {
    if (geo::CoordinateIsValid(coordinate)) {
        photoHasCoordinate = true;
    } else {
        useUserLocation = false;
        photoHasCoordinate = false;
    }
    _waypointCoordinate = coordinate;
    _waypointTimeZone = Location::timeZoneFromLocation(coordinate);
    render();
}

void OstraWaypointEditingViewController::locationPickerRemoveCoordiateWithPOI() {
    photoHasCoordinate = false;
    _waypointCoordinate = kOstraInvalidCoordinate;
    useUserLocation = false;
    _waypointPoi = nullptr;
    render();
}

// ---- Place search, stay link, stay editor ------------------------------------------

namespace {

// The trip's stay at the hotel `place` for the night of `day`.
std::shared_ptr<OstraSleepInfo> stayAtHotelThatNight(const OstraTrip& trip, const OstraPOI& place, core::Date day) {
    // Type 10 is the hotel type, the same number categoryOfButton gives for the hotel button. A
    // place with id 0 has no identity to compare, so it matches no stay.
    if (place.type != 10 || place.id == 0) return nullptr;
    for (const auto& stay : trip.sleeps) {
        if (!stay || !stay->hotel || stay->hotel->id != place.id) continue;
        const core::Date in = stay->checkinDate(), out = stay->checkoutDate();
        // The check-in day counts whole, even before the check-in hour, and the check-out day does
        // not count. For a stay from 3 to 5 May, moments on the 3rd and 4th match, and one on the
        // morning of the 5th does not. With several matches the first in the trip's list wins.
        const bool night =
            OstraSleepInfo::sameDay(in, day) || (in < day && day < out && !OstraSleepInfo::sameDay(out, day));
        if (night) return stay;
    }
    return nullptr;
}

}  // namespace


// Compares the button itself and not its tag. The four numbers are the place types that
// doRemovePOI tests for its prompts, so they must change together. Null or another button gives 0.
int OstraWaypointEditingViewController::categoryOfButton(const std::shared_ptr<ui::Button>& sender) const {
    if (!sender) return 0;
    if (sender == attractionBtn) return 11;
    if (sender == hotelBtn) return 10;
    if (sender == resturantBtn) return 5;
    if (sender == shoppingBtn) return 6;
    return 0;
}

void OstraWaypointEditingViewController::onPOI(const std::shared_ptr<ui::Button>& sender) {
    // The tap is counted just for the button tagged 100; the search opens for each sender, null
    // included.
    if (sender && sender->tag == 100) trackEditorEvent(1);
    // The button names what is looked for: Hotel lists hotels.
    auto search = ScreenByName::make(
        "RLSearchPOIViewController",
        {{"type", ui::Value(categoryOfButton(sender))},
         {"trip", ui::Value(_trip)},
         {"targetTrip", ui::Value(_trip)},
         {"centerCoord", ui::Value(_waypointCoordinate)},
         {"waypointDate", ui::Value(waypointDate)},
         {"delegate", delegateValue<OstraSearchPOIDelegate>(sharedAs<OstraWaypointEditingViewController>())}},
        kPickersLog);
    if (auto nav = navigationController(); search && nav) nav->pushViewController(search, true);
}

void OstraWaypointEditingViewController::didSelectPOI(const std::shared_ptr<OstraPOI>& poi) {
    // A photo's own location outranks the place's: the map's coordinate is kept when the photo has
    // one, and otherwise the place's is taken. If neither is valid, the old coordinate stays. The
    // zone below is worked out from whichever was chosen, so it has to come after.
    if (photoHasCoordinate && geo::CoordinateIsValid(mapCoord(map)))
        _waypointCoordinate = mapCoord(map);
    else if (poi && geo::CoordinateIsValid(poi->coord))
        _waypointCoordinate = poi->coord;
    _waypointPoi = poi;
    _waypointTimeZone = Location::timeZoneFromLocation(_waypointCoordinate);
    // A place with a known location replaces the user's current position as the source of the
    // waypoint's location.
    if (poi && geo::CoordinateIsValid(poi->coord)) useUserLocation = false;
    // A stay link comes right after (didLinkTo), never with another place.
    _waypointLinkSleepId = 0;
    render();
}

void OstraWaypointEditingViewController::didLinkTo(const std::shared_ptr<OstraSleepInfo>& sleep) {
    if (!sleep) return;
    // Must run before the id is stored, since didSelectPOI sets the link to 0. In the other order
    // the stay would be lost.
    didSelectPOI(sleep->hotel);
    if (sleep->hotel) sleep->hotel->fee = sleep->price;
    // The whole local id: local ids pass 2^31.
    _waypointLinkSleepId = static_cast<int64_t>(sleep->localTrackId);
}

// Opens the stay behind the waypoint's place: the linked one, or for a hotel without a link the
// one found for that night. A place of another type without a link has no stay, so the tap does
// nothing.
void OstraWaypointEditingViewController::doClickPOI() {
    if (!isTripOfCurrentTrip()) return;
    std::shared_ptr<OstraSleepInfo> sleep;
    if (_waypointLinkSleepId >= 1) {
        // The trip's pool is asked first, and the stay held by the waypoint is used when the pool
        // does not know the id.
        if (_trip) sleep = _trip->sleepPool()->sleepWithId(static_cast<uint64_t>(_waypointLinkSleepId));
        if (!sleep && _waypoint) sleep = _waypoint->sleep();
    } else if (_waypointPoi && _waypointPoi->type == 10) {
        // A hotel given without its stay (the photo binder's): the stay at it
        // that night, else a new one from the moment's day. Saved, it is
        // linked here (didLinkTo), so the hotel is one stay, not two rows.
        if (_trip) sleep = stayAtHotelThatNight(*_trip, *_waypointPoi, waypointDate);
        if (!sleep) {
            auto editor = ScreenByName::make("OstraEditWaypointSleepViewController",
                                             {{"targetTrip", ui::Value(_trip)},
                                              {"poi", ui::Value(_waypointPoi)},
                                              {"checkInDate", ui::Value(waypointDate)}},
                                             kPickersLog);
            if (auto nav = navigationController(); editor && nav) nav->pushViewController(editor, true);
            // A new stay is opened with the hotel and the check-in date, where the call at the end
            // passes an existing stay, so this path has to leave here.
            return;
        }
    } else {
        return;
    }
    auto editor =
        ScreenByName::make("OstraEditWaypointSleepViewController",
                           {{"targetTrip", ui::Value(_trip)}, {"originalSleep", ui::Value(sleep)}}, kPickersLog);
    if (auto nav = navigationController(); editor && nav) nav->pushViewController(editor, true);
}

void OstraWaypointEditingViewController::doRemovePOI() {
    if (!_waypointPoi) return;
    std::optional<std::string> message;
    // The type picks the wording of the question. With a type not listed the message stays empty,
    // and the alert is still shown.
    switch (_waypointPoi->type) {
    case 5:
        message = core::localized("REMOVE_RESTAURANT_PROMPT");
        break;
    case 6:
        message = core::localized("REMOVE_SHOP_PROMPT");
        break;
    case 10:
        message = core::localized("REMOVE_HOTEL_PROMPT");
        break;
    case 11:
        message = core::localized("REMOVE_ATTRACTION_PROMPT");
        break;
    default:
        break;
    }
    // The alert may be answered after the editor has closed, so its callbacks hold the editor
    // weakly and do nothing once it is gone.
    std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
    RLAlertView::showWithTitle(
        std::nullopt, message,
        [weak](int, int) {
            auto self = weak.lock();
            // The place is tested again because it may have been removed while the question was
            // open.
            if (!self || !self->_waypointPoi) return;
            if (geo::CoordinateIsValid(self->_waypointPoi->coord) && !geo::CoordinateIsValid(self->_waypointCoordinate)) {
                // The place was the waypoint's only location: ask whether to keep it.
                RLAlertView::showWithTitle(
                    std::nullopt, core::localized("KEEP_WAYPOINT_LOCATION_PROMPT"), core::localized("NO"),
                    {core::localized("YES")},
                    [weak](int, int) {
                        if (auto s = weak.lock()) s->answerKeepLocation(true);
                    },
                    [weak] {
                        if (auto s = weak.lock()) s->answerKeepLocation(false);
                    });
                // Nothing has been removed yet at this point: answerKeepLocation finishes the
                // removal for either answer to the second question.
                return;
            }
            // The waypoint has its own coordinate here, or the place had none, so the place, the
            // stay and the link go and the coordinate stays as it is.
            self->_waypointPoi = nullptr;
            if (self->_waypoint) self->_waypoint->setSleep(nullptr);
            self->_waypointLinkSleepId = 0;
            self->render();
            self->renderMap();
        },
        [] {});
}

// Both answers remove the place and its link. Yes first copies the place's coordinate to the
// waypoint and derives the zone from it, which must happen before the place is cleared.
void OstraWaypointEditingViewController::answerKeepLocation(bool keep) {
    if (keep && _waypointPoi) {
        _waypointCoordinate = _waypointPoi->coord;
        _waypointTimeZone = Location::timeZoneFromLocation(_waypointCoordinate);
    }
    _waypointLinkSleepId = 0;
    _waypointPoi = nullptr;
    render();
    renderMap();
}

// ---- Text editor -------------------------------------------------------------------

void OstraWaypointEditingViewController::doText() {
    std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
    // The text editor holds this block, so it refers to this screen weakly. Text that arrives
    // after the screen has gone is dropped.
    std::function<void(std::string)> done = [weak](std::string text) {
        if (auto self = weak.lock()) self->textChanged(text);
    };
    auto editor =
        ScreenByName::make("OstraEditingTextViewController",
                           {{"originalText", ui::Value(currentText())}, {"doneBlock", ui::Value(done)}}, kPickersLog);
    if (!editor) return;
    // The text editor gets a navigation controller of its own, and with it a bar, since it is
    // presented over the screen and not pushed. The screen's navigation controller presents it
    // when there is one.
    auto nav = RLNavigationController::create(editor);
    if (auto bar = nav->navigationBar()) bar->translucent = false;
    if (auto own = navigationController())
        own->presentViewController(nav, true);
    else
        presentViewController(nav, true);
}

// ---- Photo sheet -------------------------------------------------------------------

void OstraWaypointEditingViewController::doPhoto() {
    // Both image caches are emptied before the sheet opens, so pictures needed later that are not
    // held elsewhere have to be loaded again.
    XJImageCache::sharedImageCache()->clearMemory();
    ZQNetworking::clearCachedImages();
    std::vector<std::string> titles{core::localized("TAKE_PHOTO"), core::localized("CHOOSE_PHOTO_FROM_LIBRARY")};
    // The order of the titles is the index in the switch below: 0 take, 1 choose, 2 edit, 3
    // remove. The last two exist only while there is a photo, so a new entry placed before them
    // would shift their numbers.
    if (_waypointPhoto) {
        titles.push_back(core::localized("EDIT_PHOTO"));
        titles.push_back(core::localized("REMOVE"));
    }
    std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
    auto sheet = RLActionSheet::showWithTitle(
        std::nullopt, view(), core::localized("CANCEL"), std::nullopt, titles,
        [weak](int index, RLActionSheet&) {
            auto self = weak.lock();
            if (!self) return;
            switch (index) {
            case 0:
                self->photo_doTakeSinglePhoto();
                break;
            case 1:
                self->photo_doChooseSinglePhoto();
                break;
            case 2:
                self->photo_doRefineSinglePhoto();
                break;
            case 3:
                self->photo_doDeleteSinglePhoto();
                break;
            default:
                break;
            }
        },
        [] {});
    // Index 3 is Remove, which is in the list only when there is a photo, hence the same condition
    // as above.
    if (sheet && _waypointPhoto) sheet->destructiveButtonIndex = 3;
}

void OstraWaypointEditingViewController::photo_doTakeSinglePhoto() {
    // A device without a camera gets an alert, and no picker is made.
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera)) {
        showAlert(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_NO_CAMERA"));
        return;
    }
    imagePickerController = ui::ImagePickerController::create();
    imagePickerController->setSourceType(ui::ImagePickerControllerSourceType::Camera);
    imagePickerController->setDelegate(sharedAs<OstraWaypointEditingViewController>());
    presentViewController(imagePickerController, true);
}

void OstraWaypointEditingViewController::photo_doChooseSinglePhoto() {
    imagePickerController = ui::ImagePickerController::create();
    imagePickerController->setSourceType(ui::ImagePickerControllerSourceType::PhotoLibrary);
    imagePickerController->setDelegate(sharedAs<OstraWaypointEditingViewController>());
    if (auto bar = imagePickerController->navigationBar()) bar->barStyle = ui::BarStyle::Black;
    presentViewController(imagePickerController, true);
}

void OstraWaypointEditingViewController::photo_doRefineSinglePhoto() {
    if (!_waypointPhoto) return;
    // The photo being edited is one the editor already holds, so the result is not marked for
    // saving to the album.
    needSavePhotoToAlbum = false;
    auto editor = outside::PhotoEditor::create(*_waypointPhoto, "effects");
    editor->delegate = sharedAs<OstraWaypointEditingViewController>();
    editor->present();
}

// Clears the picture, its metadata and both photo flags together, and puts the camera icon in the
// photo's place.
void OstraWaypointEditingViewController::photo_doDeleteSinglePhoto() {
    _waypointPhoto = std::nullopt;
    photoMetadata = std::nullopt;
    hasPhoto = false;
    photoMissing = false;
    if (photo) photo->setImage(ui::imageNamed("camera.png"));
    if (photoMissingLabel) photoMissingLabel->setHidden(true);
    // Sets the text to what it already is, so that the setter runs again now that hasPhoto is
    // false.
    setWaypointText(_waypointText);
    trackEditorEvent(4);
}

void OstraWaypointEditingViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                       const ui::ImagePickerMediaInfo& info) {
    // The version cropped or edited in the picker is preferred to the original. It may still be
    // null, and openEditor then does nothing.
    ui::ImagePtr image = info.editedImage ? info.editedImage : info.originalImage;
    // Kept beyond this call, because singlePhotoTakenOrChosenAndRefined reports the source when
    // the photo editor is done.
    lastPickFromCamera = picker.sourceType() == ui::ImagePickerControllerSourceType::Camera;
    std::weak_ptr<OstraWaypointEditingViewController> weak = sharedAs<OstraWaypointEditingViewController>();
    // Shared by the camera, library and failure paths. Copies of it go into the asset callbacks,
    // so it holds the picture strongly and this screen weakly.
    auto openEditor = [weak, image] {
        auto self = weak.lock();
        if (!self || !image) return;
        auto editor = outside::PhotoEditor::create(*image, "effects");
        editor->delegate = self;
        editor->present();
    };
    if (lastPickFromCamera) {
        // What is known about the pick is recorded before the photo editor opens. The library
        // paths keep the same order, so the data is there when the refined picture comes back.
        cameraPhotoPicked(info.mediaMetadata);
        openEditor();
        return;
    }
    needSavePhotoToAlbum = false;
    // Without a reference there is no asset to look up, so the pick is recorded with a null asset
    // and the editor opens at once.
    if (!info.referenceUrl) {
        libraryPhotoPicked(nullptr);
        openEditor();
        return;
    }
    // The asset arrives through a callback, so the photo editor opens from there. A failed lookup
    // is treated like a picture without an asset, and the user can still go on editing.
    media::PhotoLibrary::create()->assetForUrl(
        *info.referenceUrl,
        [weak, openEditor](std::shared_ptr<media::Asset> asset) {
            if (auto self = weak.lock()) self->libraryPhotoPicked(asset);
            openEditor();
        },
        [weak, openEditor](const core::Error&) {
            if (auto self = weak.lock()) self->libraryPhotoPicked(nullptr);
            openEditor();
        });
}

void OstraWaypointEditingViewController::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

void OstraWaypointEditingViewController::photoEditorFinishedWithImage(outside::PhotoEditor& editor,
                                                                      const gfx::Image& image) {
    // The photo editor is dismissed first, because the next call checks for a presented controller
    // and dismisses the image picker that may still lie underneath.
    editor.dismiss();
    singlePhotoTakenOrChosenAndRefined(image);
}

void OstraWaypointEditingViewController::photoEditorCanceled(outside::PhotoEditor& editor) { editor.dismiss(); }

void OstraWaypointEditingViewController::singlePhotoTakenOrChosenAndRefined(const gfx::Image& image) {
    if (presentedViewController()) dismissViewControllerAnimated(false);
    // Lets go of the picker once it is off the screen; doTake and doChoose create a new one each
    // time.
    imagePickerController = nullptr;
    if (!fastMode && photo) photo->showThumbailOfImage(std::make_shared<const gfx::Image>(image));
    // The new photo has to be applied before the two render calls, which draw the screen and the
    // map from the editor's state.
    applyRefinedPhoto(image);
    render();
    renderMap();
    // With no location found the event carries 0 for both parts, as "0.000000_0.000000". The size
    // is written like "{640, 480}" and the date as seconds since 1970.
    const geo::Coordinate at = locationGot ? locationGot->coordinate : geo::Coordinate{0, 0};
    Json info{{"image_size", core::format("{%g, %g}", image.width(), image.height())},
              {"image_date", core::format("%f", waypointDate.timeIntervalSince1970())},
              {"image_coordinate", core::format("%f_%f", at.latitude, at.longitude)}};
    trackEvent("修改足迹图片", lastPickFromCamera ? "拍照" : "相册", info);
}

// ---- No-date hint ------------------------------------------------------------------

void OstraWaypointEditingViewController::buildNoDateHint() {
    const double h = ui::Screen::mainScreen().bounds().height();
    noDateInfoCover = ui::View::create({0, 0, 320, h});
    // Four dark strips surround a clear window from x 15 to 160 and y 111 to 135. They touch but
    // do not overlap, since two layers would look darker. The arrow below it ends at y 145, where
    // the bubble starts.
    const ui::Rect dims[4] = {{0, 0, 320, 111}, {0, 135, 320, h - 135}, {0, 111, 15, 24}, {160, 111, 160, 24}};
    for (const auto& frame : dims) {
        auto dim = ui::View::create(frame);
        dim->setBackgroundColor(ui::Color::black());
        dim->setAlpha(0.39);
        noDateInfoCover->addSubview(dim);
    }
    auto bubble = ui::ImageView::create({15, 145, 290, 101});
    bubble->setImage(ui::imageNamed("photo_nodate_info_bg.png"));
    noDateInfoCover->addSubview(bubble);
    auto arrow = ui::ImageView::create({55, 137, 15, 8});
    arrow->setImage(ui::imageNamed("photo_nodate_info_arrow.png"));
    noDateInfoCover->addSubview(arrow);
    auto close = ui::Button::create(noDateInfoCover->bounds());
    close->setBackgroundColor(ui::Color::clear());
    // The cover owns the button and the button owns its action, so a strong pointer in the action
    // would keep the cover alive for good.
    std::weak_ptr<ui::View> cover = noDateInfoCover;
    close->addAction(
        [cover](const std::shared_ptr<ui::Control>&, const ui::Event*) {
            if (auto c = cover.lock()) c->removeFromSuperview();
        },
        ui::ControlEventTouchUpInside);
    // Added last so that it lies over the strips, the bubble and the arrow and receives the tap
    // wherever it lands.
    noDateInfoCover->addSubview(close);
}

// ---- Analytics ---------------------------------------------------------------------

void OstraWaypointEditingViewController::trackEditorEvent(int type) {
    switch (type) {
    case 1:
        trackEvent("编辑足迹文字／图片页点击", "点击添加地点信息", Json::object());
        break;
    case 2:
        trackEvent("编辑足迹文字／图片页点击", "新浪分享", Json::object());
        break;
    case 3:
        trackEvent("编辑足迹文字／图片页点击", "腾讯分享", Json::object());
        break;
    case 4:
        trackEvent("修改足迹图片", "删除", Json::object());
        break;
    default:
        break;
    }
}
