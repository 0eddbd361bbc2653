/*
 * Lays out the new-place form in code, settles which map point the fixed pin marks and posts the
 * result. Each appearance either opens the map at startCoordinate or starts a locate attempt,
 * which a fix, a failure or the timeout ends. showPin shows the pin and turns confirming on in one
 * step, so a confirm waits for a settled point. locating_ stops a second failure prompt for one
 * attempt, sending_ stops a second request while one runs, and timeout_ holds the pending timer's
 * id, 0 when there is none.
 */
#include "app/pad/RLPadAddNewPOIViewController.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "app/itineraryscreen/OstraLocationPickController.h"
#include "app/map/MarsCoordinate.h"
#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraPOI.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/net/OstraJsonResponse.h"
#include "app/pad/PadStoryboards.h"
#include "app/pad/RLPadPOISearch.h"
#include "app/shell/ShellClasses.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/MapView.h"
#include "platform/geo/TileDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Toast.h"

namespace {

constexpr int kNewPoiToastMs = 2000;
constexpr double kNewPoiFormLeft = 40;
constexpr double kNewPoiLabelWidth = 80;
// The rows above start at 60, 102 and 144 and are 32 high, so the last ends at 176, 12 points
// above the map.
constexpr double kNewPoiMapTop = 188;
// The map's height is the screen's minus this.
constexpr double kNewPoiMapMargin = 139 + 60;
constexpr double kPinNameHeight = 22;
constexpr double kPinNamePadding = 8;

std::shared_ptr<ui::TextField> padNewPoiField(const ui::Rect& frame) {
    auto field = ui::TextField::create(frame);
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->setBackgroundColor(gfx::Color::white());
    return field;
}

// Registers a builder function under the nib name. It makes the whole view tree at the sheet's
// size and fills the owner's outlets by hand, so a new view needs both a place in the tree and, if
// the screen uses it, an assignment at the end.
void registerPadNewPoiNib() {
    using S = RLPadAddNewPOIViewController;
    ui::Nib::registerNib(S::kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = RLPadAddPOINavigationController::kSheetSize;
        auto view = ui::View::create({0, 0, size.width, size.height});
        view->setBackgroundColor(gfx::Color::fromBytes(251, 247, 237));
        auto title = pad::poiLabel({60, 0, size.width - 120, 50}, 18, true, gfx::Color::fromBytes(92, 92, 92));
        title->textAlignment = ui::TextAlignment::Center;
        view->addSubview(title);
        auto close = ui::Button::create({10, 5, 40, 40});
        close->setTitle(core::localized("CANCEL"));
        close->setTitleColor(gfx::Color::fromBytes(0, 150, 136));
        close->setFrame({10, 10, 70, 30});
        close->accessibilityLabel = "back";
        view->addSubview(close);
        auto ok = ui::Button::create({size.width - 80, 10, 70, 30});
        ok->setBackgroundColor(gfx::Color::fromBytes(0, 150, 136));
        ok->setTitleColor(gfx::Color::white());
        ok->setTitleColor(gfx::Color::lightGray(), ui::ControlStateDisabled);
        ok->layer()->cornerRadius = 4;
        view->addSubview(ok);
        std::vector<std::shared_ptr<ui::Label>> labels;
        std::vector<std::shared_ptr<ui::TextField>> fields;
        const double fieldX = kNewPoiFormLeft + kNewPoiLabelWidth;
        // The index fixes the meaning of a row: 0 is the name, 1 the address, 2 the phone. The
        // outlet assignments below rely on this order.
        for (int i = 0; i < 3; ++i) {
            const double y = 60 + 42.0 * i;
            labels.push_back(pad::poiLabel({kNewPoiFormLeft, y, kNewPoiLabelWidth, 32}, 15, false, gfx::Color::fromBytes(92, 92, 92)));
            // The field starts at 40 + 80 = 120 and ends 40 short of the right edge, in line with
            // the map's right side.
            fields.push_back(padNewPoiField({fieldX, y, size.width - fieldX - kNewPoiFormLeft, 32}));
            view->addSubview(labels.back());
            view->addSubview(fields.back());
        }
        // A first size only: viewDidLoad sets the height of map and cover again, from the loaded
        // view's bounds.
        const ui::Rect mapFrame{kNewPoiFormLeft, kNewPoiMapTop, size.width - 2 * kNewPoiFormLeft,
                                size.height - kNewPoiMapMargin - 20};
        auto map = OstraGMap::create(mapFrame);
        map->setNewMapUI(true);
        view->addSubview(map);
        // The cover frames the map and carries the pin; touches go through it.
        auto cover = ui::View::create(mapFrame);
        cover->userInteractionEnabled = false;
        cover->setBackgroundColor(gfx::Color::clear());
        auto pinImage = ui::imageNamed("map_pin.png");
        auto pin = ui::ImageView::withImage(pinImage);
        // Without the image the pin still gets a 32 by 32 frame, because confirming reads the
        // chosen point from the centre of that frame.
        const double pinW = pinImage ? pinImage->width() : 32, pinH = pinImage ? pinImage->height() : 32;
        pin->setFrame({(mapFrame.width() - pinW) / 2, (mapFrame.height() - pinH) / 2, pinW, pinH});
        cover->addSubview(pin);
        // Has no width yet; placeNameLabel sizes it to the text each time the name or the pin
        // changes.
        auto pinName = pad::poiLabel({0, 0, 0, kPinNameHeight}, 13, true, gfx::Color::fromBytes(64, 64, 64));
        pinName->textAlignment = ui::TextAlignment::Center;
        pinName->setBackgroundColor(gfx::Color(1, 1, 1, 0.9));
        pinName->layer()->cornerRadius = 4;
        pinName->accessibilityIdentifier = "pin name";
        cover->addSubview(pinName);
        view->addSubview(cover);
        // The view is returned for any owner, but the outlets are set just for this screen. Until
        // then they are null, which is why the methods below test them.
        if (auto screen = OstraViewControllerBase::nibOwner<S>(owner)) {
            screen->labTitle = title;
            screen->btnClose = close;
            screen->btnOk = ok;
            screen->labName = labels[0];
            screen->labAddress = labels[1];
            screen->labTel = labels[2];
            screen->fieldName = fields[0];
            screen->fieldAddress = fields[1];
            screen->fieldPhone = fields[2];
            screen->map = map;
            screen->mapcover = cover;
            screen->pinView = pin;
            screen->pinNameLabel = pinName;
        }
        return {ui::Value(view)};
    });
}

}  // namespace

std::shared_ptr<RLPadAddNewPOIViewController> RLPadAddNewPOIViewController::initWithDefaultView() {
    return initWithNibName<RLPadAddNewPOIViewController>(kNibName);
}

// Takes a waiting timeout off the main loop, so it does not stay queued after the screen has gone.
RLPadAddNewPOIViewController::~RLPadAddNewPOIViewController() {
    if (timeout_ != 0) core::RunLoop::main().cancel(timeout_);
}

// An object replaces poiData as a whole: a name or type stored earlier is lost unless the new
// object carries it too. Anything but an object is ignored.
void RLPadAddNewPOIViewController::setData(const Json& data) {
    if (data.is_object()) poiData = data;
}

std::string RLPadAddNewPOIViewController::addPOIName() const { return core::stringValue(poiData, "addPOIName"); }

int RLPadAddNewPOIViewController::addPOIType() const { return core::intValue(poiData, "addPOIType"); }

// False as well before the button exists, so addPOIButtonClick does nothing on a form that has not
// been loaded.
bool RLPadAddNewPOIViewController::okEnabled() const { return btnOk && btnOk->isEnabled(); }

// ---- Building ----

void RLPadAddNewPOIViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    showNavigationBar = false;
    view()->layer()->cornerRadius = 8;
    if (auto nav = navigationController(); nav && nav->isViewLoaded()) nav->view()->layer()->cornerRadius = 8;
    initUpdateUI();
    auto self = sharedAs<RLPadAddNewPOIViewController>();
    if (map) {
        // The map holds the recognizer and the screen holds the map, so a strong capture here
        // would keep the screen alive for ever.
        auto pan = std::make_shared<ui::PanGestureRecognizer>(
            [weak = std::weak_ptr<RLPadAddNewPOIViewController>(self)](ui::GestureRecognizer& r) {
                if (auto s = weak.lock()) s->userDragged(r);
            });
        // As delegate the screen lets this pan run together with other recognizers, so watching
        // for a drag does not take the drag away from the map.
        pan->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(self);
        map->addGestureRecognizer(pan);
        map->layer()->cornerRadius = 20;
        map->setOwner(std::static_pointer_cast<OstraMapDelegate>(self));
    }
    if (mapcover) mapcover->layer()->cornerRadius = 40;
    // The map keeps its origin and width and fills the screen's height but 139 points.
    const double height = view()->bounds().height() - kNewPoiMapMargin;
    // Map and cover get the same height and keep the same origin, so a point on the cover lies
    // over the same point of the map. In a view of height 600 both become 401 high and end at 188
    // + 401 = 589.
    for (const auto& v : {std::static_pointer_cast<ui::View>(map), mapcover}) {
        if (!v) continue;
        const auto f = v->frame();
        v->setFrame({f.x(), f.y(), f.width(), height});
    }
    // The builder centred the pin for a map 20 points shorter, so it has to be centred again. If
    // the view kept its height, the pin moves down by 10.
    if (pinView && mapcover) {
        const auto p = pinView->frame();
        pinView->setFrame({(mapcover->frame().width() - p.width()) / 2, (height - p.height()) / 2, p.width(), p.height()});
    }
    for (const auto& f : {fieldName, fieldAddress, fieldPhone})
        if (f) f->setDelegate(self);
    // Each edit of the name refreshes the label at the pin.
    if (fieldName) fieldName->addTarget(self, &RLPadAddNewPOIViewController::updatePinName, ui::ControlEventEditingChanged);
    if (btnOk) {
        btnOk->addTarget(self, &RLPadAddNewPOIViewController::addPOIButtonClick, ui::ControlEventTouchUpInside);
        // Off until the pin shows (a fix, or placing it by hand).
        btnOk->setEnabled(false);
    }
    if (btnClose) btnClose->addTarget(self, &RLPadAddNewPOIViewController::closeBtnClick, ui::ControlEventTouchUpInside);
    // The opener's name is read here once; a change to poiData after loading does not reach the
    // field. The call after it brings the pin's label in line with the text just set.
    if (fieldName) fieldName->setText(addPOIName());
    updatePinName();
}

// The span in whole metres for a map centred here, rounded to the nearest metre. Both the given
// position and the first fix use it, so the two ways of opening show a like area.
int RLPadAddNewPOIViewController::spanAround(geo::Coordinate centre) {
    return static_cast<int>(std::lround(geo::spanShowingNearestCity(centre, kSpanMeters, kWidestSpanMeters)));
}

// startCoordinate is invalid by default, so the form locates the device unless an opener set a
// valid position.
bool RLPadAddNewPOIViewController::startsAtGivenPosition() const { return geo::CoordinateIsValid(startCoordinate); }

// Must run after any change to the pin's visibility as well as to the name, since the label
// depends on both.
void RLPadAddNewPOIViewController::updatePinName() {
    if (!pinNameLabel) return;
    const std::string name = fieldName ? core::trimWhitespace(fieldName->text()) : "";
    pinNameLabel->setText(name);
    // The trimmed text decides: a name of blanks gives no label. A hidden pin hides it too, as
    // there would be nothing to point at.
    pinNameLabel->setHidden(name.empty() || !pinView || pinView->isHidden());
    placeNameLabel();
}

// Under the pin's foot, as wide as the name (within the map).
void RLPadAddNewPOIViewController::placeNameLabel() {
    if (!pinNameLabel || !pinView || !mapcover) return;
    // Room leaves 8 points free on either side. On a cover 460 wide that is 444, so text measuring
    // 100 gives a label of 116, and text measuring 440 is held to 444.
    const double room = mapcover->bounds().width() - 2 * kPinNamePadding;
    const double width = std::min(room, pinNameLabel->sizeThatFits({room, kPinNameHeight}).width + 2 * kPinNamePadding);
    const auto pin = pinView->frame();
    // Centred on the pin's middle: with the pin at 230 and a width of 116 the label starts at 172.
    pinNameLabel->setFrame({pin.x() + pin.width() / 2 - width / 2, pin.maxY() + 2, width, kPinNameHeight});
}

void RLPadAddNewPOIViewController::initUpdateUI() {
    if (labTitle) labTitle->setText(core::localized("POI_CREATE_PAGE_TITLE"));
    if (labName) labName->setText(core::localized("POI_NEW_LABEL_NAME"));
    if (labAddress) labAddress->setText(core::localized("POI_NEW_LABEL_ADDRESS"));
    if (labTel) labTel->setText(core::localized("POI_NEW_LABEL_TEL"));
    // Address and phone say that they are optional; the name has no such hint because confirming
    // refuses a blank one.
    if (fieldAddress) fieldAddress->placeholder = core::localized("PLACEHOLDER_OPTIONAL");
    if (fieldPhone) fieldPhone->placeholder = core::localized("PLACEHOLDER_OPTIONAL");
    if (btnOk) {
        btnOk->setTitle(core::localized("AUTH_SIGNUP_AVATAR_BUTTON_DONE"));
        btnOk->setTitle(core::localized("AUTH_SIGNUP_AVATAR_BUTTON_DONE"), ui::ControlStateHighlighted);
    }
    for (const auto& f : {fieldName, fieldAddress, fieldPhone})
        if (f) f->returnKeyType = ui::ReturnKeyType::Done;
}

// Runs on each appearance, so a form without a given position starts a new locate attempt when it
// comes back into view.
void RLPadAddNewPOIViewController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (!map) return;
    map->updateMapType(0);
    if (startsAtGivenPosition()) {
        // Once: back from a sheet above, the map stays where the user put it.
        if (!placedAtStart_) map->moveToCenter(startCoordinate, spanAround(startCoordinate));
        placedAtStart_ = true;
        showPin();
        return;
    }
    getUserCurrentLocation();
    // Keeps the map's present centre and just sets the zoom, so the map already has a useful scale
    // while the fix is awaited.
    auto real = map->realMapView();
    if (real) map->moveToCenter(real->centerCoordinate(), kSpanMeters);
}

// Stops the timer and the position display, so no locate alert from the timeout comes up over
// another screen. The next appearance starts again.
void RLPadAddNewPOIViewController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    cancelDelayed();
    if (map) map->showUserLocation(false);
}

// Cuts the map's links back to this screen before the base class tears down, so the map has no
// owner to call during or after it.
void RLPadAddNewPOIViewController::unload_and_dealoc() {
    if (map) {
        map->setOwner(nullptr);
        map->delegate.reset();
    }
    cancelDelayed();
    OstraViewControllerBase::unload_and_dealoc();
}

bool RLPadAddNewPOIViewController::textFieldShouldReturn(ui::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

// Never refuses an edit; it just notes that the user touched the field. The flags are not cleared
// again, so a field typed into and then emptied is still sent, as an empty value.
bool RLPadAddNewPOIViewController::shouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange,
                                                                 const std::string&) {
    if (&textField == fieldAddress.get()) addressTyped_ = true;
    if (&textField == fieldPhone.get()) phoneTyped_ = true;
    return true;
}

// ---- Locating ----

void RLPadAddNewPOIViewController::cancelDelayed() {
    // Safe to repeat: the id is set to 0 after the cancel, and 0 means nothing is waiting.
    if (timeout_ != 0) core::RunLoop::main().cancel(timeout_);
    timeout_ = 0;
}

// The pin is shown before updatePinName runs, since that hides the label while the pin is hidden.
void RLPadAddNewPOIViewController::showPin() {
    if (pinView) pinView->setHidden(false);
    if (btnOk) btnOk->setEnabled(true);
    updatePinName();
}

// Starts one locate attempt, or does nothing on a map of another type than the standard one. The
// old timer goes first, or it could end the new attempt too early.
void RLPadAddNewPOIViewController::getUserCurrentLocation() {
    if (!map) return;
    auto real = map->realMapView();
    if (real && real->mapType() != geo::MapType::Standard) return;
    cancelDelayed();
    locating_ = true;
    // The id is cleared before cancelLocate because this task has already fired and must not be
    // cancelled later. The weak pointer lets the screen go while the timer waits.
    timeout_ = core::RunLoop::main().postAfter(kLocateTimeout, [weak = weakAs<RLPadAddNewPOIViewController>()] {
        if (auto self = weak.lock()) {
            self->timeout_ = 0;
            self->cancelLocate();
        }
    });
    // Confirming goes off together with the pin, so an earlier point cannot be sent while a new
    // one is sought. alwaysShowPin leaves both as they are.
    if (!alwaysShowPin && pinView) {
        pinView->setHidden(true);
        if (btnOk) btnOk->setEnabled(false);
        updatePinName();
    }
    // Off and on again, so the map asks afresh.
    map->showUserLocation(false);
    map->showUserLocation(true);
}

// Called with a fix. It ends the attempt and shows the pin even if the user has panned; just the
// move of the map depends on shouldFollowUserLocation. The argument is unused, as locate reads the
// position from the map's own marker.
void RLPadAddNewPOIViewController::updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>&) {
    cancelDelayed();
    locating_ = false;
    showPin();
    if (shouldFollowUserLocation) locate();
}

void RLPadAddNewPOIViewController::updateMapFailed() { cancelLocate(); }

// Shared end of a timeout and of a failure reported by the map. A visible pin means the user can
// already place it, so no prompt is needed.
void RLPadAddNewPOIViewController::cancelLocate() {
    // Once per attempt: the map may report one failure more than once.
    if (!locating_ || !pinView || !pinView->isHidden()) return;
    // Cleared before the map is told to stop, so a failure reported during that call returns at
    // the test above and raises no second alert.
    locating_ = false;
    cancelDelayed();
    if (map) map->showUserLocation(false);
    showPrompt();
}

void RLPadAddNewPOIViewController::showPrompt() {
    OstraLocationPickController::showLocatePrompt(
        std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<RLPadAddNewPOIViewController>()));
}

// The tag keeps other alerts from steering the locating. Button 0 tries again; any other index
// leaves the placing to the user.
void RLPadAddNewPOIViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    if (alert.tag != kLocatePromptTag) return;
    if (index == 0) getUserCurrentLocation();
    else skip();
}

// Gives up on a fix without moving the map: the pin appears over whatever the map shows.
void RLPadAddNewPOIViewController::skip() {
    locating_ = false;
    cancelDelayed();
    showPin();
}

// Centres the map on the device. Without a marker that has a position nothing changes, and
// firstTimeLocated stays set for the first real fix.
void RLPadAddNewPOIViewController::locate() {
    auto marker = map ? map->userLocation() : nullptr;
    if (!marker || !marker->gotLocation()) return;
    // The first time zoom and centre; afterwards the user's zoom stays.
    map->moveToCenter(marker->coordinate(), firstTimeLocated ? spanAround(marker->coordinate()) : 0);
    firstTimeLocated = false;
}

// From the first pan on, fixes no longer move the map; nothing in this class turns following on
// again.
void RLPadAddNewPOIViewController::userDragged(ui::GestureRecognizer&) { shouldFollowUserLocation = false; }

// ---- Confirming ----

void RLPadAddNewPOIViewController::closeBtnClick() {
    // Takes off this form alone, so the screen beneath it in the sheet shows again and the picker
    // stays open.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Checks the form, works out the point under the pin and starts the request. A press while a
// request is running is dropped, so a double tap does not create two places.
void RLPadAddNewPOIViewController::addPOIButtonClick() {
    RL_ASSERT_MAIN_THREAD();
    if (!okEnabled() || sending_) return;
    // Trimming is just for the test: " Cafe " passes and is sent with its blanks.
    const std::string name = fieldName ? fieldName->text() : "";
    if (core::trimWhitespace(name).empty()) {
        showAlert("", core::localized("ERROR_POI_NAME_EMPTY"));
        return;
    }
    // Reset first, so a confirm that cannot read the map does not send the point of an earlier
    // try.
    coordinate = kInvalidCoordinate;
    if (map && pinView && mapcover) {
        const auto f = pinView->frame();
        // The pin's frame is in the cover's coordinates, so the conversion must name the cover as
        // its view. The point taken is the middle of the image, not its lower end.
        const gfx::Point centre{f.x() + f.width() * 0.5, f.y() + f.height() * 0.5};
        if (auto real = map->realMapView()) {
            coordinate = real->convertPointToCoordinate(centre, mapcover);
            // The pin still on the given position (within a point on screen):
            // exactly that position, not one read back from the screen.
            if (startsAtGivenPosition()) {
                const auto given = real->convertCoordinateToPoint(startCoordinate, mapcover);
                // An offset of 0.6 by 0.7 is about 0.92 points away and keeps the given position;
                // 0.8 by 0.8 is about 1.13 and takes the point read from the map.
                if (std::hypot(given.x - centre.x, given.y - centre.y) < 1) coordinate = startCoordinate;
            }
        }
    }
    // The converted value goes into a copy, so coordinate keeps the point as it was read from the
    // map.
    geo::Coordinate place = coordinate;
    auto real = map ? map->realMapView() : nullptr;
    if (real && real->mapType() != geo::MapType::Standard && core::Device::compareSystemVersion("6.0") < 0)
        place = MarsCoordinateFromWGS84(coordinate);
    showWVProgressHUD();
    auto request = requestWithUrl(core::format("%@/%@", ostraAPIBase(), "place/pois/"));
    request->titleForErrorMsg = core::localized("ALERT_DEFAULT_TITLE");
    request->setPostValue(name, "name");
    if (addressTyped_ && fieldAddress) request->setPostValue(fieldAddress->text(), "address");
    if (phoneTyped_ && fieldPhone) request->setPostValue(fieldPhone->text(), "tel");
    request->setPostValue(addPOIType(), "category");
    // When no point could be read, both numbers are left out and the rest of the form is still
    // sent.
    const bool invalid = place.latitude == kInvalidCoordinate.latitude && place.longitude == kInvalidCoordinate.longitude;
    if (!invalid && geo::CoordinateIsValid(place)) {
        request->setPostValue(place.latitude, "latitude");
        request->setPostValue(place.longitude, "longitude");
    }
    // Set before the start: if a callback came during the call, setting it afterwards would leave
    // it true and block later confirms.
    sending_ = true;
    startAsyncRequest(request);
}

// A reply that is not JSON, not an object or has no place id is treated like a failure: the form
// stays as filled in and can be confirmed again.
void RLPadAddNewPOIViewController::succeedCallback(std::shared_ptr<OstraRequest>, std::shared_ptr<OstraResponse> response) {
    sending_ = false;
    hideWVProgressHUD();
    auto json = std::dynamic_pointer_cast<OstraJsonResponse>(response);
    const Json* answer = json ? json->responseJSON() : nullptr;
    auto place = answer && answer->is_object() ? OstraPOI::poiFromDict(*answer) : nullptr;
    // An answer that names no place created nothing the opener could use.
    if (!place || place->id == 0) {
        ui::Toast::show(core::localized("LOCATION_GOT_FAILED"), ui::ToastPosition::Center, kNewPoiToastMs);
        return;
    }
    // The sheet passes the new place on. Under any other navigation controller just the toast
    // appears.
    if (auto sheet = std::dynamic_pointer_cast<RLPadAddPOINavigationController>(navigationController()))
        sheet->didSelectPlace(place);
    ui::Toast::show(core::localized("THANKS_ADDING_TIP"), ui::ToastPosition::Center, kNewPoiToastMs);
}

void RLPadAddNewPOIViewController::failCallback(std::shared_ptr<OstraRequest>, const core::Error*,
                                                std::shared_ptr<OstraResponse>) {
    sending_ = false;
    hideWVProgressHUD();
    ui::Toast::show(core::localized("LOCATION_GOT_FAILED"), ui::ToastPosition::Center, kNewPoiToastMs);
}

// Clears the state without a toast, as a cancelled request is no error to report.
void RLPadAddNewPOIViewController::cancelCallback(std::shared_ptr<OstraRequest>) {
    sending_ = false;
    hideWVProgressHUD();
}

// The search goes in as the sheet's root, so cancelling the form has a screen to return to. The
// push is not animated because the sheet itself slides in with the form already on top.
void RLPadAddNewPOIViewController::presentModalByViewController(const std::shared_ptr<ui::ViewController>& presenter) {
    if (!presenter) return;
    auto search = RLPadSearchPOIViewController::initWithDefaultView();
    auto sheet = RLPadAddPOINavigationController::create(search);
    sheet->pushViewController(sharedAs<RLPadAddNewPOIViewController>(), false);
    presenter->presentViewController(sheet, true);
}

// ---- Registration ----

void RLPadAddNewPOIViewController::registerClasses() {
    // The nib builder must be registered before a screen is made from its name.
    registerPadNewPoiNib();
    using S = RLPadAddNewPOIViewController;
    // The single keys write into the same poiData entries that the getters read. Name and position
    // have to arrive before the view loads and appears, where they are used; the type is read at
    // confirming.
    shell::registerOlderScreen<S>(kClassName)
        .receive<Json>("data", [](S& s, Json v) { s.setData(v); })
        .receive<std::string>("addPOIName", [](S& s, std::string v) { s.poiData["addPOIName"] = v; })
        .receive<int>("addPOIType", [](S& s, int v) { s.poiData["addPOIType"] = v; })
        .receive<geo::Coordinate>("coordinate", [](S& s, geo::Coordinate c) { s.startCoordinate = c; });
}
