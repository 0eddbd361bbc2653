/*
 * Keeps a trip's route, its pins, the avatar and the user's own position on one map view. vload
 * makes that map and must run before the methods that use it. setWaypoints sorts and filters a
 * list into waypoints_, and renderMap turns that into pins and a route line; the map then asks
 * back through its delegate methods for the views to draw. The map type decides which datum the
 * waypoints report, so a change of type renders everything again. Timed steps run through
 * performAfterDelay, which lets them be cancelled together.
 */
#include "app/map/OstraCustomAnnotationMap.h"

#include <algorithm>
#include <limits>

#include "app/map/MarsCoordinate.h"
#include "app/map/OstraAvatarAnnotation.h"
#include "app/map/OstraGMapUserLocation.h"
#include "app/map/OstraMapAnnotationBase.h"
#include "app/model/OstraWaypoint.h"
#include "platform/core/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NamedImages.h"
#include "platform/core/ThreadCheck.h"

namespace {

// Seconds between the last track point and the end point made after it.
constexpr double kEndPointDelay = 100;
// Gives the map time to bring the pins around its new centre into view before one of them is
// selected.
constexpr double kSelectDelay = 0.5;
constexpr gfx::EdgeInsets kRoutePadding{50, 30, 30, 30};
constexpr gfx::Point kUserLocationOffset{0.48, 0.33};

bool wideLines() { return core::Device::screenScale() == 2; }

}  // namespace

std::shared_ptr<OstraCustomAnnotationMap> OstraCustomAnnotationMap::create(const gfx::Rect& frame) {
    return make<OstraCustomAnnotationMap>(frame);
}

OstraCustomAnnotationMap::OstraCustomAnnotationMap(const gfx::Rect& frame) : ui::View(frame) {}

OstraCustomAnnotationMap::~OstraCustomAnnotationMap() {
    // Pending steps are dropped first, and the map loses its delegate before it is changed below,
    // so that none of these changes calls back into an object being destroyed.
    cancelDelayedSteps();
    if (map_) {
        map_->delegate.reset();
        // Switching the type drops the tiles the map holds before it goes.
        map_->setMapType(map_->mapType() == geo::MapType::Standard ? geo::MapType::Satellite : geo::MapType::Standard);
        map_->setShowsUserLocation(false);
        map_->layer()->removeAllAnimations();
        map_->removeFromSuperview();
        map_.reset();
    }
    polyLine_.reset();
    waypoints_.clear();
    avatarAnnotation_.reset();
    avatarAnnotationView_.reset();
    locationCircle_.reset();
    // The marker is detached from the map and told to stop before its pointer is dropped, so it
    // does not go on locating if something else still holds it.
    if (userLocation_) {
        userLocation_->setMapreference(nullptr);
        userLocation_->stopLocate();
        userLocation_.reset();
    }
    userLocationView_.reset();
}

// Creates the map and the empty route line and circle. The map must exist before waypoints, an
// avatar or a map type are set, as those methods use map_ without testing it.
void OstraCustomAnnotationMap::vload() {
    RL_ASSERT_MAIN_THREAD();
    const gfx::Size size = bounds().size;
    map_ = geo::MapView::create({0, 0, size.width, size.height});
    map_->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    map_->delegate = std::static_pointer_cast<geo::MapViewDelegate>(sharedAs<OstraCustomAnnotationMap>());
    addSubview(map_);
    showUserLocationOnMap = true;
    showEndpoint = true;
    polyLine_ = geo::Polyline::polylineWithPoints({});
    locationCircle_ = std::make_shared<geo::Circle>();
}

bool OstraCustomAnnotationMap::usesOffsetCoordinates() const { return map_->mapType() == geo::MapType::Standard; }

void OstraCustomAnnotationMap::useCoordinatesOfMapType(OstraWaypoint& waypoint, bool offset) {
    // Asking the waypoint costs a lock; one already on the offset datum stays there anyway.
    if (!(offset && waypoint.useMarsCoordinate())) waypoint.setUseMarsCoordinate(offset);
}

// ---- Content ---------------------------------------------------------------------

bool OstraCustomAnnotationMap::isSameList(const std::shared_ptr<const WaypointList>& list) const {
    if (!list) return !originalWaypointsSet_;
    return originalWaypointsSet_ && originalWaypoints_.lock() == list;
}

void OstraCustomAnnotationMap::setWaypoints(WaypointList list) {
    // Wrapped in a new shared list on each call, so the check for the same list does not stop it,
    // even when the contents are equal.
    setWaypoints(std::make_shared<const WaypointList>(std::move(list)));
}

void OstraCustomAnnotationMap::setWaypoints(const std::shared_ptr<const WaypointList>& list) {
    RL_ASSERT_MAIN_THREAD();
    // A list changed in place and passed again is ignored; a caller with new contents must pass a
    // new list.
    if (isSameList(list)) return;
    originalWaypoints_ = list;
    originalWaypointsSet_ = list != nullptr;

    // Sorted by date through a compact key list (no waypoint moves while
    // sorting, and a list already in order is only read once); strictly
    // earlier first, equal dates keep the caller's order, no date first.
    static const WaypointList kNone;
    const WaypointList& input = list ? *list : kNone;
    // Pairs of date and index into the input. For waypoints dated none, 20 and 10 the sorted
    // indices are 0, 2, 1.
    std::vector<std::pair<double, uint32_t>> order;
    order.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        if (!input[i]) continue;
        const auto& date = input[i]->date;
        order.emplace_back(date ? date->timeIntervalSince1970() : -std::numeric_limits<double>::infinity(),
                           static_cast<uint32_t>(i));
    }
    // Looks at the date alone, so equal dates compare as equal and the stable sort leaves them in
    // the caller's order.
    const auto earlier = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(order.begin(), order.end(), earlier)) std::stable_sort(order.begin(), order.end(), earlier);

    const bool offset = usesOffsetCoordinates();
    waypoints_.clear();
    // One more than needed for the input, leaving room for the end point that may be added below.
    waypoints_.reserve(order.size() + 1);
    for (const auto& [date, index] : order) {
        const auto& w = input[index];
        // Invalid coordinates are left out here, so the route line and the avatar are not given
        // them from the list.
        if (!geo::CoordinateIsValid(w->coordinate())) continue;
        useCoordinatesOfMapType(*w, offset);
        waypoints_.push_back(w);
    }

    // A track that ends in a bare track point has no pin at its end, so one is made up; a list
    // ending in a photo or note keeps that as its last waypoint. The new one goes into waypoints_
    // and not into the caller's list.
    if (showEndpoint && !waypoints_.empty() && waypoints_.back()->isTrackpoint()) {
        const auto& last = waypoints_.back();
        auto end = std::make_shared<OstraWaypoint>();
        end->isEndPoint = true;
        end->setCoordinateOnly(last->coordinate());
        // The flag has to match the last point's, or the end pin would be shifted against the end
        // of the route line. A last date of 1000 gives the end point 1100, which keeps the list in
        // date order.
        end->setUseMarsCoordinate(last->useMarsCoordinate());
        end->date = last->date ? std::optional(last->date->dateByAddingTimeInterval(kEndPointDelay)) : std::nullopt;
        waypoints_.push_back(std::move(end));
    }

    if (avatarAnnotation_ && !waypoints_.empty()) {
        showAvatarAtWaypoint(waypoints_.front());
        // Must follow showAvatarAtWaypoint, which records a stop. The avatar stands on the first
        // waypoint but has none, which is how playback knows it has not begun.
        avatarAnnotation_->setWaypointStopAt(nullptr);
    }
    renderMap();
}

void OstraCustomAnnotationMap::renderMap() {
    RL_ASSERT_MAIN_THREAD();
    // Pins are re-added, not re-made: keep the removed ones alive meanwhile.
    const auto previous = map_->annotations();
    // Takes the avatar off as well; it is added again below, after the pins.
    removeAnnotations();

    const bool offset = usesOffsetCoordinates();
    std::vector<geo::AnnotationPtr> pins;
    // The route's vertices are read in the same pass (the points are many, and large).
    std::vector<geo::Coordinate> route;
    route.reserve(waypoints_.size());
    for (size_t i = 0; i < waypoints_.size(); ++i) {
        const auto& w = waypoints_[i];
        // Repeated here although setWaypoints did it, because updateMapWithMapType comes straight
        // to this method with the type changed.
        useCoordinatesOfMapType(*w, offset);
        // Track points are vertices of the line like the others, but the loop goes on before
        // giving them a pin.
        route.push_back(w->properCoordinate());
        if (w->isTrackpoint()) continue;
        auto pin = w->annotation();
        if (!pin) continue;
        // Only the last waypoint is the end: a pin that was last before shows as before.
        pin->showAsEndpoint = showEndpoint && i + 1 == waypoints_.size();
        pins.push_back(std::move(pin));
    }
    map_->addAnnotations(pins);

    if (avatarAnnotation_ && !waypoints_.empty()) {
        map_->addAnnotation(avatarAnnotation_);
        // Placing the avatar at its stop again refreshes its coordinate, which may now be in the
        // other datum. Without a stop it goes to the start and the stop is cleared again, so a
        // redraw does not count as progress.
        if (auto stop = avatarAnnotation_->waypointStopAt()) {
            showAvatarAtWaypoint(stop);
        } else {
            showAvatarAtWaypoint(waypoints_.front());
            avatarAnnotation_->setWaypointStopAt(nullptr);
        }
    }

    // Clears the location circle along with the old route. The new line is then the first overlay,
    // which zoomToFitMapAnnotations relies on.
    map_->removeOverlays(map_->overlays());
    polyLine_ = geo::Polyline::polylineWithCoordinates(route);
    map_->addOverlay(polyLine_);
}

void OstraCustomAnnotationMap::removeAnnotations() {
    // Collected first and removed in one call, so the map's list does not change while it is read.
    // The user's own position stays on the map.
    std::vector<geo::AnnotationPtr> gone;
    for (const auto& a : map_->annotations())
        if (!std::dynamic_pointer_cast<geo::UserLocation>(a)) gone.push_back(a);
    map_->removeAnnotations(gone);
}

void OstraCustomAnnotationMap::zoomToFitMapAnnotations(OstraCustomAnnotationMap& view, const WaypointList&,
                                                       bool animated) {
    const auto& overlays = view.map_->overlays();
    // Without a route there is nothing to fit (an empty line's rectangle is
    // null, which the map ignores too).
    if (overlays.empty()) return;
    // Fits the route line only; the waypoint list passed in plays no part.
    view.map_->setVisibleMapRect(overlays.front()->boundingMapRect(), kRoutePadding, animated);
}

void OstraCustomAnnotationMap::updateMapWithMapType(geo::MapType type) {
    RL_ASSERT_MAIN_THREAD();
    if (map_->mapType() == type) return;
    // The type is set before anything else, because usesOffsetCoordinates reads it from the map
    // when the waypoints are rendered.
    map_->setMapType(type);
    // The marker converts its fixes for the type shown: start it afresh.
    stopCustomLocate();
    if (showUserLocationOnMap) startCustomLocate();
    // Taken before renderMap, which may move the map to bring the avatar into view.
    geo::Coordinate center = map_->centerCoordinate();
    renderMap();
    // On systems before 6.0 the centre is converted by hand to the datum of the new type. Left as
    // it was, the same numbers would name a slightly different place, and the map would appear to
    // shift.
    if (core::Device::compareSystemVersion("6.0") < 0) {
        center = type == geo::MapType::Satellite ? WGS84CoordinateFromMarsBeforeIOS6(center)
                                                 : MarsCoordinateFromWGS84(center);
        // The map's own centre, converted, is a valid one.
        map_->setCenterCoordinate(center, false).ignore();
    }
}

void OstraCustomAnnotationMap::startCustomLocate() {
    RL_ASSERT_MAIN_THREAD();
    // The marker is made once and kept: stopCustomLocate takes it off the map but does not drop
    // it, so the next start uses the same one.
    if (!userLocation_) {
        userLocation_ = std::make_shared<OstraGMapUserLocation>();
        userLocation_->setMapreference(map_);
    }
    map_->addAnnotation(userLocation_);
    userLocation_->startLocate();
}

void OstraCustomAnnotationMap::stopCustomLocate() {
    RL_ASSERT_MAIN_THREAD();
    if (!userLocation_) return;
    userLocation_->stopLocate();
    map_->removeAnnotation(userLocation_);
}

void OstraCustomAnnotationMap::tryToSelectWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint) return;
    auto pin = waypoint->annotation();
    if (pin) {
        // A pin already in sight is selected at once. Otherwise the map is centred on the waypoint
        // first and the selection follows half a second later, as a delayed step that stopping
        // playback also cancels.
        const auto inSight = map_->annotationsInMapRect(map_->visibleMapRect());
        if (std::find(inSight.begin(), inSight.end(), pin) != inSight.end()) {
            map_->selectAnnotation(pin, true);
            return;
        }
    }
    // An invalid coordinate leaves the region as it is.
    map_->setCenterCoordinate(waypoint->properCoordinate(), false).ignore();
    // May be null for a waypoint without a pin; selectAnnotationHelper then does nothing, and
    // centring the map is the whole effect.
    geo::AnnotationPtr target = pin;
    performAfterDelay(kSelectDelay, [target](OstraCustomAnnotationMap& self) { self.selectAnnotationHelper(target); });
}

void OstraCustomAnnotationMap::selectAnnotationHelper(const geo::AnnotationPtr& annotation) {
    if (annotation) map_->selectAnnotation(annotation, true);
}

// ---- Avatar ------------------------------------------------------------------------

void OstraCustomAnnotationMap::setAvatarAnnotation(const std::shared_ptr<OstraAvatarAnnotation>& avatar) {
    RL_ASSERT_MAIN_THREAD();
    if (avatar == avatarAnnotation_) return;
    // The old marker leaves the map before its pointers are cleared, since the map needs the
    // annotation to find it.
    if (avatarAnnotation_) map_->removeAnnotation(avatarAnnotation_);
    avatarAnnotation_.reset();
    avatarAnnotationView_.reset();
    if (!avatar) return;
    avatarAnnotation_ = avatar;
    // Made before the annotation joins the map, because mapViewViewForAnnotation hands out this
    // very view when the map asks for one.
    avatarAnnotationView_ = OstraAvatarAnnotationView::initWithAnnotation(avatar, avatar->identifier());
    // Without a route it has nowhere to stand: it joins the map with the route.
    if (waypoints_.empty()) return;
    map_->addAnnotation(avatar);
    reset();
}

// Back to the state before playback: the avatar stands on the first waypoint and has no stop. The
// order matters, as showAvatarAtWaypoint sets a stop itself.
void OstraCustomAnnotationMap::reset() {
    if (!waypoints_.empty()) showAvatarAtWaypoint(waypoints_.front());
    if (avatarAnnotation_) avatarAnnotation_->setWaypointStopAt(nullptr);
}

// Puts the avatar on a waypoint without travelling there and marks the view as resting. The
// waypoint becomes the stop, so callers that want "not begun" must clear it afterwards. The
// delegate hears avatarArrived for each such placement, including those made by reset and
// renderMap.
void OstraCustomAnnotationMap::showAvatarAtWaypoint(const std::shared_ptr<OstraWaypoint>& waypoint) {
    RL_ASSERT_MAIN_THREAD();
    if (!waypoint) return;
    const geo::Coordinate at = waypoint->properCoordinate();
    if (avatarAnnotation_) {
        avatarAnnotation_->setWaypointStopAt(waypoint);
        avatarAnnotation_->setCoordinate(at);
    }
    if (avatarAnnotationView_) avatarAnnotationView_->setIsMoving(false);
    // The map moves only when the waypoint is out of sight, so stepping between visible stops
    // leaves the user's view alone.
    if (!geo::MapRectContainsPoint(map_->visibleMapRect(), geo::MapPointForCoordinate(at))) {
        // An invalid coordinate leaves the region as it is.
        map_->setCenterCoordinate(at, true).ignore();
    }
    if (auto d = delegateIfAny()) d->avatarArrived();
}

geo::CoordinateRegion OstraCustomAnnotationMap::regionForSystem(geo::CoordinateRegion region) const {
    // On systems before 6.0 the region is first adjusted by the map to one it can show; later ones
    // take it as it is.
    return core::Device::compareSystemVersion("6.0") < 0 ? map_->regionThatFits(region) : region;
}

geo::CoordinateRegion OstraCustomAnnotationMap::squareRegion(geo::Coordinate center, double metres) const {
    return regionForSystem(geo::CoordinateRegionMakeWithDistance(center, metres, metres));
}

// ---- Delayed steps -----------------------------------------------------------------

void OstraCustomAnnotationMap::performAfterDelay(double seconds, std::function<void(OstraCustomAnnotationMap&)> step) {
    std::weak_ptr<OstraCustomAnnotationMap> weak = sharedAs<OstraCustomAnnotationMap>();
    // The step needs its own id to strike itself off the list, but the id is known only once
    // dispatchAfter returns. The shared cell is captured first and filled by the assignment.
    auto id = std::make_shared<core::RunLoop::TaskId>(0);
    *id = core::dispatchAfter(seconds, [weak, id, step = std::move(step)] {
        // Locked for the whole step, so the view cannot be destroyed while the step is using it;
        // if it has already gone, the step is skipped.
        auto self = weak.lock();
        if (!self) return;
        // Struck off before it runs, because the step may cancel all the delayed steps or schedule
        // new ones and change this list.
        std::erase(self->delayedSteps_, *id);
        step(*self);
    });
    delayedSteps_.push_back(*id);
}

void OstraCustomAnnotationMap::cancelDelayedSteps() {
    for (auto id : delayedSteps_) core::RunLoop::main().cancel(id);
    delayedSteps_.clear();
}

// ---- Map view delegate ---------------------------------------------------------------

void OstraCustomAnnotationMap::replaceLocationCircle(geo::Coordinate coordinate, double radius) {
    // A moved or resized circle is a new overlay, so the previous one has to go or the circles
    // would pile up.
    if (locationCircle_) map_->removeOverlay(locationCircle_);
    locationCircle_ = geo::Circle::circleWithCenterCoordinate(coordinate, radius);
    map_->addOverlay(locationCircle_);
}

// Chooses the view for an annotation by its type: the user's position and the avatar each have one
// view that is kept here, while pins take theirs from the map's reuse queue. Other annotations get
// nullptr.
std::shared_ptr<geo::AnnotationView> OstraCustomAnnotationMap::mapViewViewForAnnotation(
    geo::MapView& mapView, const geo::AnnotationPtr& annotation) {
    if (auto user = std::dynamic_pointer_cast<geo::UserLocation>(annotation)) {
        // Dropped before the position is looked at, so that a circle from an earlier fix does not
        // remain when there is no usable one now.
        if (locationCircle_) {
            map_->removeOverlay(locationCircle_);
            locationCircle_.reset();
        }
        if (!userLocationView_) userLocationView_ = geo::AnnotationView::create(annotation, "userlocation");
        if (userLocationView_->annotation() != annotation) userLocationView_->setAnnotation(annotation);
        // Our marker answers (0, 0) before its first fix: that is no place for a circle.
        auto own = std::dynamic_pointer_cast<OstraGMapUserLocation>(user);
        const bool located =
            own ? own->gotLocation() : (user->location() && geo::CoordinateIsValid(user->coordinate()));
        if (located) {
            const auto fix = user->location();
            // The fix's horizontal accuracy is the circle's radius in metres; without a fix object
            // the radius is 0.
            replaceLocationCircle(user->coordinate(), fix ? fix->horizontalAccuracy : 0);
        }
        userLocationView_->setCenterOffset(kUserLocationOffset);
        userLocationView_->setImage(ui::imageNamed(user->isUpdating() ? OstraGMapUserLocation::kUpdatingImage
                                                                      : OstraGMapUserLocation::kFailedImage));
        // Without a position the view is still returned, but hidden; mapViewDidUpdateUserLocation
        // shows it once a fix has come.
        userLocationView_->setHidden(!located);
        return userLocationView_;
    }
    // The kept view is returned instead of one from the queue, because it carries the resting or
    // moving state that playback reads.
    if (avatarAnnotation_ && annotation == avatarAnnotation_) return avatarAnnotationView_;
    if (auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(annotation)) {
        const std::string identifier = pin->identifier();
        // Views are shared between pins with the same identifier. A reused one still carries its
        // former pin's annotation, picture and offset, so all of these are set again below.
        auto view = mapView.dequeueReusableAnnotationView(identifier);
        if (!view) view = geo::AnnotationView::create(annotation, identifier);
        view->setAnnotation(annotation);
        view->setImage(pin->image());
        view->setCenterOffset(pin->fixedOffset());
        // Turns off the map's standard callout for the pins.
        view->canShowCallout = false;
        return view;
    }
    return nullptr;
}

std::shared_ptr<geo::OverlayView> OstraCustomAnnotationMap::mapViewViewForOverlay(geo::MapView&,
                                                                                  const geo::OverlayPtr& overlay) {
    // Circles are drawn with a faint fill and a stronger edge of the same blue, so the map stays
    // readable beneath; the route line is opaque.
    if (auto circle = std::dynamic_pointer_cast<geo::Circle>(overlay)) {
        auto view = geo::CircleView::create(circle);
        view->fillColor = gfx::Color::fromBytes(65, 105, 255, 0.1);
        view->strokeColor = gfx::Color::fromBytes(65, 105, 255, 0.7);
        view->lineWidth = wideLines() ? 2 : 1;
        return view;
    }
    if (auto line = std::dynamic_pointer_cast<geo::Polyline>(overlay)) {
        auto view = geo::PolylineView::create(line);
        view->fillColor = gfx::Color::fromBytes(74, 189, 204, 1.0);
        view->strokeColor = gfx::Color::fromBytes(74, 189, 204, 1.0);
        view->lineWidth = wideLines() ? 6 : 3;
        return view;
    }
    return nullptr;
}

void OstraCustomAnnotationMap::mapViewDidUpdateUserLocation(geo::MapView&,
                                                            const std::shared_ptr<geo::UserLocation>& userLocation) {
    // No view exists until the map has asked for one in mapViewViewForAnnotation, and an update
    // may come before that.
    if (!userLocationView_ || !userLocation) return;
    auto own = std::dynamic_pointer_cast<OstraGMapUserLocation>(userLocation);
    userLocationView_->setHidden(own ? !own->gotLocation() : !userLocation->location());
}

void OstraCustomAnnotationMap::mapViewDidFailToLocateUserWithError(geo::MapView&, const core::Error&) {}

void OstraCustomAnnotationMap::mapViewDidAddAnnotationViews(
    geo::MapView& mapView, const std::vector<std::shared_ptr<geo::AnnotationView>>& views) {
    // Judged by the views just added, so the delegate hears of the start pin when it appears and
    // not on each later addition.
    bool startAdded = false;
    for (const auto& view : views) {
        auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(view->annotation());
        if (pin && pin->waypoint() && pin->waypoint()->isStartPoint) startAdded = true;
    }
    // The start and end pins stay in front: the pins of the photos taken at the
    // same place would otherwise cover the flags with their own pictures. The
    // moving avatar of a playback goes over them all.
    std::shared_ptr<geo::AnnotationView> start, end, avatar;
    // Goes through all the annotations on the map and not just the new views, because newly added
    // pins may cover flags that were placed earlier.
    for (const auto& annotation : mapView.annotations()) {
        if (std::dynamic_pointer_cast<OstraAvatarAnnotation>(annotation)) {
            avatar = mapView.viewForAnnotation(annotation);
            continue;
        }
        auto pin = std::dynamic_pointer_cast<OstraMapAnnotationBase>(annotation);
        if (!pin) continue;
        if (pin->identifier() == "startpoint") start = mapView.viewForAnnotation(annotation);
        if (pin->identifier() == "endPoint") end = mapView.viewForAnnotation(annotation);
    }
    // The one brought forward last ends on top, so the avatar lies over the end pin and the end
    // pin over the start. A missing view, or one not yet in a superview, is passed over.
    for (const auto& front : {start, end, avatar})
        if (front && front->superview()) front->superview()->bringSubviewToFront(front);
    // Told after the reordering, so the delegate finds the start pin already in front of the
    // ordinary pins.
    if (startAdded)
        if (auto d = delegateIfAny()) d->startPointIsReady();
}
