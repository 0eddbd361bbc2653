/*
 * Shows one coordinate as a single pin on a square map region, with two buttons that switch
 * between street and satellite. The coordinate comes either from the opener or from the device,
 * and the first valid one is kept. Once it is there and the view is loaded, modelDidLoad places
 * the pin and then sets the region. A change of map type goes through the same two steps, so both
 * paths share the stored coordinate and neither changes it.
 */
#include "app/mapscreen/OstraLocationViewController.h"

#include "app/map/MapTypeButtons.h"
#include "app/map/MarsCoordinate.h"
#include "app/map/RoamlightLocationManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/core/ThreadCheck.h"
#include "platform/geo/LocationSource.h"
#include "platform/geo/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kLocationButtonSide = 40;
// The bar above the screen's view.
constexpr double kBarHeight = 64;

}  // namespace

std::shared_ptr<OstraLocationViewController> OstraLocationViewController::initWithDefaultView() {
    auto screen = initWithNibName<OstraLocationViewController>(kNibName);
    screen->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
    return screen;
}

namespace {

// Hands the screen the first fix of the shared location source, then leaves.
class FirstFix : public RoamlightLocationManagerListener, public std::enable_shared_from_this<FirstFix> {
public:
    explicit FirstFix(std::weak_ptr<OstraLocationViewController> screen) : screen_(std::move(screen)) {}
    void locationManager(RoamlightLocationManager& manager, const geo::Location& fix) override {
        // Removal is put off to a later main-loop turn, so further fixes can still come in before
        // it runs; they are dropped here.
        if (done_) return;
        done_ = true;
        // Not while the source walks its listeners.
        core::dispatchMain([self = shared_from_this(), source = manager.shared_from_this()] {
            // The captured pointers keep both the listener and the source alive until this has
            // run.
            source->removeListener(self);
        });
        if (auto screen = screen_.lock()) screen->deviceLocated(fix.coordinate);
    }

private:
    // Weak, so that waiting for a fix does not keep a closed screen alive; a fix that comes after
    // that is dropped.
    std::weak_ptr<OstraLocationViewController> screen_;
    bool done_ = false;
};

}  // namespace

std::shared_ptr<OstraLocationViewController> OstraLocationViewController::initAtDevicePosition() {
    auto screen = initWithDefaultView();
    if (const auto& fix = geo::LocationSource::shared()->currentLocation()) {
        screen->deviceLocated(fix->coordinate);
    } else {
        RoamlightLocationManager::sharedInstance()->addListener(std::make_shared<FirstFix>(screen));
    }
    return screen;
}

void OstraLocationViewController::deviceLocated(geo::Coordinate global) {
    RL_ASSERT_MAIN_THREAD();
    // The first valid coordinate wins: a late fix never moves a pin the opener has set, and an
    // invalid fix changes nothing.
    if (geo::CoordinateIsValid(coordinate) || !geo::CoordinateIsValid(global)) return;
    // Fixes are global; the screen shows the maps' datum.
    coordinate = MarsCoordinateFromWGS84(global);
    // Before the view is loaded, storing the coordinate is enough: isModelLoaded answers true from
    // then on.
    if (isViewLoaded()) modelDidLoad();
}

void OstraLocationViewController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - kBarHeight;
        auto view = ui::View::create({0, 0, w, h});
        auto map = geo::MapView::create({0, 0, w, h});
        map->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        const unsigned topRight = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleBottomMargin;
        // On a view 320 wide, street starts at x = 320 - 20 - 80 = 220 and satellite at 320 - 10 -
        // 40 = 270, which leaves 10 points between them and 10 at the right edge.
        auto street = ui::Button::create({w - 20 - 2 * kLocationButtonSide, 10, kLocationButtonSide, kLocationButtonSide});
        auto satellite = ui::Button::create({w - 10 - kLocationButtonSide, 10, kLocationButtonSide, kLocationButtonSide});
        street->autoresizingMask = satellite->autoresizingMask = topRight;
        // The map goes in first so that the buttons lie above it.
        view->addSubview(map);
        view->addSubview(street);
        view->addSubview(satellite);
        if (auto screen = nibOwner<OstraLocationViewController>(owner)) {
            screen->map = map;
            screen->streetButton = street;
            screen->satelliteButton = satellite;
            street->addTarget(screen, &OstraLocationViewController::useStreet, ui::ControlEventTouchUpInside);
            satellite->addTarget(screen, &OstraLocationViewController::useSatellite, ui::ControlEventTouchUpInside);
        }
        return {ui::Value(view)};
    });
}

void OstraLocationViewController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    // The standard map is on.
    MapTypeButtons::show(streetButton, satelliteButton, geo::MapType::Standard);
    // Without a place text (at the device's position) the screen says what it shows.
    setOstraTitle(locationAsTitle.empty() ? core::localized("LOCATION_TITLE") : locationAsTitle);
}

bool OstraLocationViewController::isModelLoaded() { return geo::CoordinateIsValid(coordinate); }

void OstraLocationViewController::modelDidLoad() {
    OstraViewControllerBase::modelDidLoad();
    if (!map) return;
    placePin(coordinate);
    adjustMapZoom();
}

// Needs a map: both callers check for one first. Clearing every annotation before adding the new
// one keeps a single pin on the map.
void OstraLocationViewController::placePin(geo::Coordinate at) {
    pin_ = std::make_shared<geo::PointAnnotation>(at);
    map->removeAnnotations(map->annotations());
    map->addAnnotation(pin_);
}

void OstraLocationViewController::adjustMapZoom() {
    RL_ASSERT_MAIN_THREAD();
    if (!map) return;
    // Centred on the stored coordinate, not on the pin, which may have been placed at a converted
    // position.
    auto region = geo::CoordinateRegionMakeWithDistance(coordinate, kRegionSide, kRegionSide);
    if (core::Device::compareSystemVersion("6.0") < 0) region = map->regionThatFits(region);
    // An invalid coordinate leaves the map where it was.
    map->setRegion(region, false).ignore();
}

void OstraLocationViewController::mapTypeChanged() {
    RL_ASSERT_MAIN_THREAD();
    if (!map) return;
    const bool toSatellite = map->mapType() == geo::MapType::Standard;
    map->setMapType(toSatellite ? geo::MapType::Satellite : geo::MapType::Standard);
    MapTypeButtons::show(streetButton, satelliteButton, map->mapType());
    // Only the pin gets the converted position; the stored coordinate stays as it was, so going
    // back to street needs no reverse conversion.
    placePin(toSatellite ? WGS84CoordinateFromMarsBeforeIOS6(coordinate) : coordinate);
    adjustMapZoom();
}

// mapTypeChanged is a toggle, so without this check a tap on street while it is already showing
// would switch to satellite.
void OstraLocationViewController::useStreet() {
    if (map && map->mapType() != geo::MapType::Standard) mapTypeChanged();
}

void OstraLocationViewController::useSatellite() {
    if (map && map->mapType() != geo::MapType::Satellite) mapTypeChanged();
}
