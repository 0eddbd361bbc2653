/*
 * Draws a trip's waypoints on a full-screen map and moves the map to the user or to the latest
 * waypoint. The trip is one that was set, one read from the server or the app's current trip;
 * loading the view, a finished read and a new item all redraw it through updateMap. The map
 * reports positions to the screen as its owner until the first one has been used. The remote
 * screen runs the same steps, then stops the locating and centres on the trip instead.
 */
#include "app/trip/RLLocalPreviewMapController.h"

#include "app/map/OstraGMap.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/model/OstraCurrentTripPageModel.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraTrip.h"
#include "app/model/OstraWaypoint.h"
#include "app/trip/PreviewMapTrip.h"
#include "app/widgets/OstraNotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace {
// Taken off the screen height for the view and the map: a 568 high screen gives them 504.
constexpr double kPreviewBarHeight = 64;
}

std::shared_ptr<RLLocalPreviewMapController> RLLocalPreviewMapController::initWithDefaultView() {
    return initWithNibName<RLLocalPreviewMapController>(kNibName);
}

// Loads the same nib as the local screen, since kNibName is inherited.
std::shared_ptr<RLRemotePreviewMapController> RLRemotePreviewMapController::initWithDefaultView() {
    return initWithNibName<RLRemotePreviewMapController>(kNibName);
}

void RLLocalPreviewMapController::registerClasses() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - kPreviewBarHeight;
        auto view = ui::View::create({0, 0, w, h});
        view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        auto map = OstraGMap::create({0, 0, w, h});
        view->addSubview(map);
        // The remote screen derives from this class, so this one outlet assignment serves both.
        if (auto screen = nibOwner<RLLocalPreviewMapController>(owner)) screen->map = map;
        return {ui::Value(view)};
    });
    auto& registry = ui::ClassRegistry::shared();
    registry
        .registerClass<RLLocalPreviewMapController, OstraViewControllerBase>(kClassName,
                                                                             [] { return initWithDefaultView(); })
        .receive<std::shared_ptr<OstraTrip>>(
            "trip", [](RLLocalPreviewMapController& s, std::shared_ptr<OstraTrip> t) { s.setTrip(std::move(t)); })
        .receive<uint64_t>("tripId", [](RLLocalPreviewMapController& s, uint64_t id) { s.showUploadedTripWithId(id); });
    registry
        .registerClass<RLRemotePreviewMapController, OstraViewControllerBase>(
            RLRemotePreviewMapController::kClassName,
            [] { return RLRemotePreviewMapController::initWithDefaultView(); })
        .receive<std::shared_ptr<OstraTrip>>(
            "trip", [](RLRemotePreviewMapController& s, std::shared_ptr<OstraTrip> t) { s.setTrip(std::move(t)); })
        .receive<uint64_t>("tripId", [](RLRemotePreviewMapController& s, uint64_t id) { s.showUploadedTripWithId(id); });
}

std::shared_ptr<OstraTrip> RLLocalPreviewMapController::trip() const {
    return trip_ ? trip_ : OstraModel::sharedInstance()->currentTripInfo();
}

void RLLocalPreviewMapController::showUploadedTripWithId(uint64_t tripId) {
    // Held weakly, so a slow read doesn't keep a closed screen alive; its answer is then dropped.
    std::weak_ptr<RLLocalPreviewMapController> weak = sharedAs<RLLocalPreviewMapController>();
    // The shell sits in trip_ during the read, so trip() doesn't fall back to the current trip and
    // show the wrong points.
    trip_ = previewmap::loadUploadedTrip(tripId, [weak](std::shared_ptr<OstraTrip> read) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->trip_ = std::move(read);
        screen->uploadedTripDidLoad();
    });
}

void RLLocalPreviewMapController::uploadedTripDidLoad() {
    // A read that ends before the view is loaded needs no redraw: viewDidLoad draws whatever trip_
    // holds by then.
    if (isViewLoaded()) updateMap();
}

void RLLocalPreviewMapController::updateMap() {
    if (map) previewmap::showTripPoints(*map, trip(), mapOpened_);
}

void RLLocalPreviewMapController::newItemAdded(const core::Notification&) { updateMap(); }

void RLLocalPreviewMapController::updateMapWithLocation(const std::shared_ptr<OstraGMapUserLocation>& userLocation) {
    if (!map || !userLocation) return;
    map->moveToCenter(userLocation->coordinate(), kSpan);
    // Later positions leave the map where the user moved it.
    map->setOwner(nullptr);
}

void RLLocalPreviewMapController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (!map) return;
    // The owner must be set before startCustomLocate below, or the first position would have no
    // screen to go to.
    map->setOwner(std::static_pointer_cast<OstraMapDelegate>(sharedAs<RLLocalPreviewMapController>()));
    updateMap();
    if (auto button = map->locateBtn()) {
        auto frame = button->frame();
        // Puts the right edge at x 305 and the middle at y 29: a 40 by 40 button gets the frame
        // 265, 9, 40, 40.
        button->setFrame({305 - frame.width(), 29 - frame.height() / 2, frame.width(), frame.height()});
    }
    map->startCustomLocate();
}

void RLLocalPreviewMapController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    OstraNotificationCenter::sharedInstance()->addListener(sharedAs<RLLocalPreviewMapController>(), V_NEW_ITEM_ADDED,
                                                           &RLLocalPreviewMapController::newItemAdded);
}

RLLocalPreviewMapController::~RLLocalPreviewMapController() {
    // The map is shared with the view tree and may outlive the screen, so it must not go on
    // reporting to it.
    if (map) map->setOwner(nullptr);
}

void RLRemotePreviewMapController::viewDidLoad() {
    RLLocalPreviewMapController::viewDidLoad();
    if (!map) return;
    // The base class has just started locating; an uploaded trip's map shows no own position, so
    // it is stopped again.
    map->stopCustomLocate();
    centreOnLatestWaypoint();
}

void RLRemotePreviewMapController::uploadedTripDidLoad() {
    RLLocalPreviewMapController::uploadedTripDidLoad();
    // Must follow the base call, whose first drawing with points zooms to the whole route and
    // would undo the centring.
    if (isViewLoaded()) centreOnLatestWaypoint();
}

void RLRemotePreviewMapController::centreOnLatestWaypoint() {
    // Only a trip that was set is centred.
    if (map && tripSet())
        if (auto latest = tripSet()->latestWaypoint()) map->moveToCenter(latest->coordinate(), kSpan);
}
