/*
 * Lets the user choose a position by moving the map under a fixed pin, and hands the pin's
 * coordinate to the delegate on OK. Appearing starts a locating attempt with a timeout; it ends
 * with a position, a failure or the timeout, and the last two raise a prompt if the pin is still
 * hidden. The pin's hidden state thus doubles as the sign that the screen is waiting. An address
 * search only recentres the map, while removal reports kInvalidMarker or, for a linked poi, makes
 * a separate delegate call.
 */
#include "app/itineraryscreen/OstraLocationPickController.h"

#include "app/map/MapTypeButtons.h"
#include "app/map/MarsCoordinate.h"
#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraPOI.h"
#include "app/shell/ShellClasses.h"
#include "app/widgets/OstraViewFactory.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/MapView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kPickMapTop = 50;

bool pickTextIsEmpty(const std::string& text) { return text.empty() || text == "<null>"; }

void registerLocationPickNib() {
    using Picker = OstraLocationPickController;
    // The view is built whether or not the owner is a picker; only a picker gets the outlets and
    // button targets, so later methods must test map, pinView and the others for null.
    ui::Nib::registerNib(Picker::kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const auto size = ui::Screen::mainScreen().bounds().size;
        auto view = ui::View::create({0, 0, size.width, size.height - 64});
        auto field = ui::TextField::create({10, 10, size.width - 20, 30});
        field->borderStyle = ui::TextBorderStyle::RoundedRect;
        field->setBackgroundColor(gfx::Color::white());
        field->returnKeyType = ui::ReturnKeyType::Search;
        field->accessibilityLabel = "address";
        view->addSubview(field);
        // Map and cover share this frame and must keep doing so, because done reads the pin's
        // place in the cover as a place on the map. viewDidLoad replaces the height on both.
        const ui::Rect mapFrame{10, kPickMapTop, size.width - 20, size.height - 20 - 119};
        auto map = OstraGMap::create(mapFrame);
        map->setNewMapUI(true);
        view->addSubview(map);
        // The cover frames the map and carries the pin; touches go through it.
        auto cover = ui::View::create(mapFrame);
        cover->userInteractionEnabled = false;
        cover->setBackgroundColor(gfx::Color::clear());
        cover->autoresizingMask = ui::ViewAutoresizingFlexibleHeight;
        auto pinImage = ui::imageNamed("map_pin.png");
        auto pin = ui::ImageView::withImage(pinImage);
        const double pinW = pinImage ? pinImage->width() : 32, pinH = pinImage ? pinImage->height() : 32;
        // The pin's centre stands over the cover's centre.
        pin->setFrame({(mapFrame.width() - pinW) / 2, (mapFrame.height() - pinH) / 2, pinW, pinH});
        pin->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;
        cover->addSubview(pin);
        view->addSubview(cover);
        auto street = ui::Button::create({mapFrame.x() + 10, kPickMapTop + 10, 39, 39});
        street->accessibilityLabel = "street map";
        auto satellite = ui::Button::create({mapFrame.x() + 49, kPickMapTop + 10, 39, 39});
        satellite->accessibilityLabel = "satellite map";
        view->addSubview(street);
        view->addSubview(satellite);
        if (auto screen = OstraViewControllerBase::nibOwner<Picker>(owner)) {
            screen->searchField = field;
            screen->map = map;
            screen->mapcover = cover;
            screen->pinView = pin;
            screen->streetMap = street;
            screen->satelliteMap = satellite;
            street->addTarget(screen, &Picker::useStreet, ui::ControlEventTouchUpInside);
            satellite->addTarget(screen, &Picker::userSatellite, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

}  // namespace

std::shared_ptr<OstraLocationPickController> OstraLocationPickController::initWithDefaultView() {
    return initWithNibName<OstraLocationPickController>(kNibName);
}

void OstraLocationPickController::registerClasses() {
    // The nib has to be registered before a screen is created through initWithDefaultView, which
    // asks for it by the same name.
    registerLocationPickNib();
    using S = OstraLocationPickController;
    // The delegate is held weakly, so whoever passes it must keep it alive.
    shell::registerOlderScreen<S>(kClassName)
        .receive<std::shared_ptr<OstraPOI>>("poi", [](S& s, std::shared_ptr<OstraPOI> v) { s.poi = std::move(v); })
        .receive<std::string>("poiName", [](S& s, std::string v) { s.poiName = std::move(v); })
        .receive<geo::Coordinate>("coordinate", [](S& s, geo::Coordinate c) { s.coordinate = c; })
        .receive<geo::Coordinate>("defaultCoordinate", [](S& s, geo::Coordinate c) { s.defaultCoordinate = c; })
        .receive<bool>("alwaysShowPin", [](S& s, bool v) { s.alwaysShowPin = v; })
        .receive<bool>("shouldFollowUserLocation", [](S& s, bool v) { s.shouldFollowUserLocation = v; })
        .receive<std::shared_ptr<OstraLocationPickerDelegate>>(
            "delegate", [](S& s, std::shared_ptr<OstraLocationPickerDelegate> d) { s.delegate = d; });
}

OstraLocationPickController::~OstraLocationPickController() {
    if (timeout_ != 0) core::RunLoop::main().cancel(timeout_);
}

std::string OstraLocationPickController::categoryWord(int type) {
    switch (type) {
    case 5: return core::localized("POI_CATEGORY_RESTAURANT_WORD");
    case 6: return core::localized("POI_CATEGORY_SHOPPING_WORD");
    case 10: return core::localized("POI_CATEGORY_HOTEL_WORD");
    case 11: return core::localized("POI_CATEGORY_SIGHT_WORD");
    default: return "";
    }
}

bool OstraLocationPickController::okEnabled() const { return okButton && okButton->isEnabled(); }

void OstraLocationPickController::setOkEnabled(bool enabled) {
    if (okButton) okButton->setEnabled(enabled);
}

// ---- Building ----

void OstraLocationPickController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    auto self = sharedAs<OstraLocationPickController>();
    if (searchField) {
        searchField->placeholder = core::localized("SEARCH_LOCATION");
        if (poiName) searchField->setText(*poiName);
        else if (poi) searchField->setText(poi->name);
        searchField->setDelegate(self);
    }
    if (map) {
        auto pan = std::make_shared<ui::PanGestureRecognizer>(
            [weak = std::weak_ptr<OstraLocationPickController>(self)](ui::GestureRecognizer& r) {
                if (auto s = weak.lock()) s->userDragged(r);
            });
        pan->delegate = std::static_pointer_cast<ui::GestureRecognizerDelegate>(self);
        map->addGestureRecognizer(pan);
        map->layer()->cornerRadius = 20;
        map->setOwner(std::static_pointer_cast<OstraMapDelegate>(self));
    }
    if (mapcover) mapcover->layer()->cornerRadius = 40;
    okButton = OstraViewFactory::okButton();
    okButton->accessibilityLabel = "OK";
    okButton->addTarget(self, &OstraLocationPickController::done, ui::ControlEventTouchUpInside);
    // OK stays off until a position arrives, locating fails or the user chooses manual placement;
    // a given coordinate turns it on at once, further down.
    okButton->setEnabled(false);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(okButton));
    const double screenHeight = ui::Screen::mainScreen().bounds().size.height;
    auto setMapHeight = [this](double height) {
        for (const auto& v : {std::static_pointer_cast<ui::View>(map), mapcover}) {
            if (!v) continue;
            auto f = v->frame();
            v->setFrame({f.x(), f.y(), f.width(), height});
        }
        if (pinView && mapcover) {
            const auto p = pinView->frame();
            pinView->setFrame({(mapcover->frame().width() - p.width()) / 2, (height - p.height()) / 2, p.width(),
                               p.height()});
        }
    };
    // A given coordinate leaves room for the remove button. On a 568 high screen the map gets 568
    // - 20 - 171 = 377 and ends at 427, so the button starts at 442; without a coordinate the map
    // is 429 high. The height must be set before the button is placed, since its y comes from the
    // map's frame.
    if (geo::CoordinateIsValid(coordinate)) {
        setMapHeight(screenHeight - 20 - 171);
        if (map) map->moveToCenter(coordinate, kSpanMeters);
        // Otherwise the first position found would pull the map away from the given place.
        shouldFollowUserLocation = false;
        removeButton = OstraViewFactory::removeButtonWithTitle(core::localized("REMOVE_LOCATION"));
        const auto size = removeButton->frame().size;
        const double bottom = map ? map->frame().maxY() : 0;
        removeButton->setFrame({15, bottom + 15, size.width, size.height});
        removeButton->addTarget(self, &OstraLocationPickController::removeLocation, ui::ControlEventTouchUpInside);
        view()->addSubview(removeButton);
        okButton->setEnabled(true);
    } else {
        setMapHeight(screenHeight - 20 - 119);
        // The default only centres the map; following stays as it was, so a position found later
        // may still move it.
        if (map && geo::CoordinateIsValid(defaultCoordinate)) map->moveToCenter(defaultCoordinate, kSpanMeters);
    }
    setOstraTitle(core::localized("EDIT_LOCATION"));
}

void OstraLocationPickController::viewWillAppear(bool animated) {
    OstraViewControllerBase::viewWillAppear(animated);
    if (!map) return;
    // Back to the street map first, because getUserCurrentLocation returns at once on any other
    // map type.
    map->updateMapType(0);
    setMapTypeImages(false);
    getUserCurrentLocation();
    auto real = map->realMapView();
    if (real && geo::CoordinateIsValid(real->centerCoordinate()))
        setRegionAround(real->centerCoordinate(), true);
}

void OstraLocationPickController::viewWillDisappear(bool animated) {
    OstraViewControllerBase::viewWillDisappear(animated);
    // Without this the timeout could raise the locate prompt after the user has left the screen.
    cancelDelayed();
    if (map) map->showUserLocation(false);
}

void OstraLocationPickController::unload_and_dealoc() {
    if (map) map->setOwner(nullptr);
    // The geocoder is shared, so its delegate is cleared only while it is still this screen;
    // another one may have taken it since.
    if (auto coder = OstraGeo::sharedInstance(); coder->delegate().get() == static_cast<OstraGeoDelegate*>(this))
        coder->setDelegate({});
    locating_ = false;
    cancelDelayed();
    OstraViewControllerBase::unload_and_dealoc();
}

// ---- Locating ----

void OstraLocationPickController::cancelDelayed() {
    if (timeout_ != 0) core::RunLoop::main().cancel(timeout_);
    timeout_ = 0;
}

// Starts one locating attempt, on the street map only. Hiding the pin marks the attempt as open,
// and the timeout acts only on a hidden pin; with alwaysShowPin a visible pin stays visible, so
// the timeout then passes without a prompt.
void OstraLocationPickController::getUserCurrentLocation() {
    if (!map) return;
    auto real = map->realMapView();
    if (real && real->mapType() != geo::MapType::Standard) return;
    locating_ = true;
    // A second attempt would otherwise leave the first timer running, which could cut the new
    // attempt short.
    cancelDelayed();
    timeout_ = core::RunLoop::main().postAfter(kLocateTimeout, [weak = weakAs<OstraLocationPickController>()] {
        if (auto self = weak.lock()) {
            // The timer has fired, so its id is forgotten before cancelLocate can try to cancel
            // it.
            self->timeout_ = 0;
            self->cancelLocate();
        }
    });
    if (!alwaysShowPin && pinView) pinView->setHidden(true);
    // Off and on again, so the map asks afresh.
    map->showUserLocation(false);
    map->showUserLocation(true);
}

// Showing the pin closes the attempt, so a late cancelLocate finds nothing to do. The argument is
// unused because locate reads the position from the map.
void OstraLocationPickController::updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>&) {
    setOkEnabled(true);
    cancelDelayed();
    if (pinView) pinView->setHidden(false);
    locating_ = false;
    if (shouldFollowUserLocation) locate();
}

void OstraLocationPickController::updateMapFailed() {
    setOkEnabled(true);
    locating_ = false;
    cancelLocate();
}

// A visible pin means the position arrived, the user skipped, or the pin was not hidden at all, so
// no prompt is due. The pin stays hidden under the prompt until the answer: relocating starts a
// new attempt, manual placement runs skip.
void OstraLocationPickController::cancelLocate() {
    if (!pinView || !pinView->isHidden()) return;
    cancelDelayed();
    if (map) map->showUserLocation(false);
    showPrompt();
}

// Button 0 is RELOCATE and button 1 MANU_LOCATE; the tag lets the common alert handler tell this
// prompt from the removal ones.
void OstraLocationPickController::showLocatePrompt(const std::shared_ptr<ui::AlertViewDelegate>& delegate) {
    auto alert = ui::AlertView::create(core::localized("ALERT_DEFAULT_TITLE"), core::localized("ERROR_LOCATE_FAIL"),
                                       delegate, core::localized("RELOCATE"), {core::localized("MANU_LOCATE")});
    alert->tag = kLocatePromptTag;
    alert->show();
}

void OstraLocationPickController::showPrompt() {
    showLocatePrompt(std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<OstraLocationPickController>()));
}

void OstraLocationPickController::skip() {
    locating_ = false;
    setOkEnabled(true);
    cancelDelayed();
    if (pinView) pinView->setHidden(false);
}

// With zoom the region spans kSpanMeters in both directions; without it only the centre moves and
// the user's zoom stays.
void OstraLocationPickController::setRegionAround(geo::Coordinate centre, bool zoom) {
    auto real = map ? map->realMapView() : nullptr;
    if (!real) return;
    if (zoom) {
        auto region = geo::CoordinateRegionMakeWithDistance(centre, kSpanMeters, kSpanMeters);
        if (core::Device::compareSystemVersion("6.0") < 0) region = real->regionThatFits(region);
        real->setRegion(region, false).ignore();
    } else {
        real->setCenterCoordinate(centre, false).ignore();
    }
}

void OstraLocationPickController::locate() {
    auto marker = map ? map->userLocation() : nullptr;
    // firstTime_ is used up only once a position is present, so an early call does not waste the
    // initial zoom.
    if (!marker || !marker->gotLocation()) return;
    // The first time zoom and centre; afterwards the user's zoom stays.
    setRegionAround(marker->coordinate(), firstTime_);
    firstTime_ = false;
}

// A drag hands control to the user: later positions no longer recentre the map.
void OstraLocationPickController::userDragged(ui::GestureRecognizer&) { shouldFollowUserLocation = false; }

// ---- Map type ----

void OstraLocationPickController::setMapTypeImages(bool satellite) {
    MapTypeButtons::show(streetMap, satelliteMap, satellite ? geo::MapType::Satellite : geo::MapType::Standard);
}

void OstraLocationPickController::useStreet() {
    auto real = map ? map->realMapView() : nullptr;
    if (!real || real->mapType() == geo::MapType::Standard) return;
    map->updateMapType(0);
    setMapTypeImages(false);
}

void OstraLocationPickController::userSatellite() {
    auto real = map ? map->realMapView() : nullptr;
    if (!real || real->mapType() == geo::MapType::Satellite) return;
    map->updateMapType(1);
    setMapTypeImages(true);
}

// ---- Address search ----

bool OstraLocationPickController::textFieldShouldReturn(ui::TextField& textField) {
    const std::string text = textField.text();
    if (!pickTextIsEmpty(text)) {
        auto coder = OstraGeo::sharedInstance();
        // Set on each search because the geocoder is shared, and before the request, so the answer
        // comes to this screen. The progress display stays until geoCoordGot or geoCoordFailed
        // hides it.
        coder->setDelegate(std::static_pointer_cast<OstraGeoDelegate>(sharedAs<OstraLocationPickController>()));
        showWVProgressHUD();
        coder->getCoordForAddress(text);
    }
    if (isViewLoaded()) (void)view()->endEditing(true);
    return true;
}

void OstraLocationPickController::geoCoordGot(geo::Coordinate c) {
    hideWVProgressHUD();
    // kInvalidMarker is compared separately, so that it counts as not found even if its numbers
    // pass the validity check.
    if (!geo::CoordinateIsValid(c) || (c.latitude == kInvalidMarker.latitude && c.longitude == kInvalidMarker.longitude)) {
        showAlert("", core::localized("LOCATION_NOT_FOUND"));
        return;
    }
    setRegionAround(c, false);
}

void OstraLocationPickController::geoCoordFailed() {
    hideWVProgressHUD();
    showAlert("", core::localized("LOCATION_GOT_FAILED"));
}

// ---- Removing and OK ----

void OstraLocationPickController::removeLocation() {
    std::string message;
    // The tag carries the choice to the alert handler: with a poi the delegate gets the call for a
    // linked poi, without one it receives kInvalidMarker.
    int tag = kRemovePlainTag;
    if (poi) {
        message = core::format(core::localized("REMOVE_LOCATION_CONNECTED_MESSAGE"), categoryWord(poi->type));
        tag = kRemoveWithPoiTag;
    } else {
        message = core::localized("REMOVE_LOCATION_MESSAGE");
    }
    auto alert = ui::AlertView::create(std::nullopt, message,
                                       std::static_pointer_cast<ui::AlertViewDelegate>(
                                           sharedAs<OstraLocationPickController>()),
                                       core::localized("CANCEL"), {core::localized("CONFIRM")});
    alert->tag = tag;
    alert->show();
}

void OstraLocationPickController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Must come before the index test below: here button 0 means relocate, while in the removal
    // alerts it means cancel.
    if (alert.tag == kLocatePromptTag) {
        if (index == 0) getUserCurrentLocation();
        else skip();
        return;
    }
    if (index == 0) return;  // CANCEL
    // Without a delegate the removal stops here and the screen stays open, whereas done asks to
    // close it in either case.
    auto listener = delegate.lock();
    if (!listener) return;
    if (alert.tag == kRemoveWithPoiTag) listener->locationPickerRemoveCoordiateWithPOI();
    else listener->locationPickerGetCoordinate(kInvalidMarker);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void OstraLocationPickController::done() {
    if (auto listener = delegate.lock(); listener && map && pinView && mapcover) {
        const auto f = pinView->frame();
        // The frame is in the cover's coordinates, hence the conversion from mapcover. On a 300 by
        // 429 cover a 32 by 32 pin sits at 134, 198.5, giving the centre 150, 214.5.
        const gfx::Point centre{f.x() + f.width() * 0.5, f.y() + f.height() * 0.5};
        auto real = map->realMapView();
        coordinate = real ? real->convertPointToCoordinate(centre, mapcover) : kInvalidMarker;
        const bool satellite = real && real->mapType() != geo::MapType::Standard;
        // Only on systems before 6.0 with a map type other than standard is the coordinate
        // converted for the delegate; the coordinate member keeps the unconverted value.
        if (satellite && core::Device::compareSystemVersion("6.0") < 0)
            listener->locationPickerGetCoordinate(MarsCoordinateFromWGS84(coordinate));
        else
            listener->locationPickerGetCoordinate(coordinate);
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
