/*
 * Shows a map whose whole view state is one camera, a centre and a scale in map points per view
 * point. Region calls and gestures change the camera; the visible rectangle, the projection and
 * the drawing are derived from it and the current bounds. Changes to the camera, annotations or
 * overlays ask for a sync pass, which the run loop or the next layout runs to make, recycle and
 * place annotation views and fetch overlay views from the delegate. Sharing a weak pointer to
 * itself requires that the map be owned by a shared_ptr.
 */
#include "platform/geo/MapView.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/core/Device.h"
#include "platform/core/RunLoop.h"
#include "platform/geo/MainThread.h"
#include "platform/geo/TileDrawing.h"
#include "platform/geo/UserLocationFeed.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Renderer.h"

namespace geo {

namespace {

// The deepest zoom: a quarter of a map point per view point (about 3 cm at
// the equator), and how far beyond the bounds views are kept.
constexpr double kMinMapPointsPerPoint = 0.25;
// In view points; the sync pass divides it by the scale to get map points.
constexpr double kViewMargin = 64;

// A visible rectangle can hang over the world's left or right edge, so the point is also tried one
// world to either side. With a rectangle from x = -100 to 300, a point 50 short of the right edge
// is found at -50.
bool containsWrapped(const MapRect& rect, MapPoint p) {
    if (MapRectContainsPoint(rect, p)) return true;
    return MapRectContainsPoint(rect, {p.x + kMapWorldSize, p.y}) ||
           MapRectContainsPoint(rect, {p.x - kMapWorldSize, p.y});
}

}  // namespace

MapView::MapView(const gfx::Rect& frame) : ui::View(frame) {
    userLocation_ = std::make_shared<UserLocation>();
    logo_ = ui::ImageView::withImage(mapLogoImage());
    // Flexible margins above and to the right keep the logo in the bottom left corner when the
    // view is resized.
    logo_->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleRightMargin;
    setClipsToBounds(true);
}

MapView::~MapView() {
    // Annotations are shared and may outlive the map, so it takes itself off their host lists.
    for (auto& a : annotations_) a->removeHost(this);
}

// A map made without this function still gets its subviews and gestures, at its first layout or
// sync pass once a shared_ptr owns it.
std::shared_ptr<MapView> MapView::create(const gfx::Rect& frame) {
    auto map = std::make_shared<MapView>(frame);
    map->attach();
    return map;
}

// Subviews and gestures join once the map is owned by a shared_ptr.
void MapView::attach() {
    if (attached_ || weak_from_this().expired()) return;
    // Set before the subview is added, so that a layout started by that cannot install everything
    // twice.
    attached_ = true;
    gfx::Size size = bounds().size;
    logo_->setFrame({10, size.height - 30, 44, 16});
    addSubview(logo_);
    installGestures();
}

// ---- Camera -------------------------------------------------------------------

MapView::Camera MapView::fitted(Camera c) const {
    // Turns any camera into one the view can show. The scale is settled first because the limits
    // for the centre's row depend on it.
    gfx::Size size = bounds().size;
    // At its widest the world's width fills the view (east and west it
    // repeats). Where the world is then shorter than the view, the rows
    // beyond its northern and southern edges show no map (see
    // fillBasemapBackground); otherwise the view stays inside the world.
    double widest = size.width > 0 ? kMapWorldSize / size.width : 0;
    // A scale that is zero, negative or not finite means the widest one: 262144 map points per
    // point for a view 1024 wide.
    if (c.mapPointsPerPoint <= 0 || !std::isfinite(c.mapPointsPerPoint)) c.mapPointsPerPoint = widest;
    // The lower bound is held down to the widest scale because std::clamp needs its bounds in
    // order; an extremely wide view could otherwise reverse them. A view without width skips the
    // limit.
    if (widest > 0)
        c.mapPointsPerPoint = std::clamp(c.mapPointsPerPoint, std::min(kMinMapPointsPerPoint, widest), widest);
    if (!std::isfinite(c.center.x) || !std::isfinite(c.center.y)) c.center = {kMapWorldSize / 2, kMapWorldSize / 2};
    // Brings the column into [0, 2^28), so panning around the world does not let x grow: -10
    // becomes 268435446.
    c.center.x -= kMapWorldSize * std::floor(c.center.x / kMapWorldSize);
    double halfHeight = size.height / 2 * c.mapPointsPerPoint;
    // A view 1024 wide and 2048 tall at the widest scale covers two worlds in height, so the world
    // is centred in it. The test also keeps the bounds of the clamp below in order.
    if (2 * halfHeight >= kMapWorldSize) {
        c.center.y = kMapWorldSize / 2;
    } else {
        c.center.y = std::clamp(c.center.y, halfHeight, kMapWorldSize - halfHeight);
    }
    return c;
}

// Takes the camera as it is, so callers fit it first. The left edge may be negative or the right
// one beyond the world when the centre is near the date line; containsWrapped and the projection
// deal with that.
MapRect MapView::rectFor(const Camera& c) const {
    gfx::Size size = bounds().size;
    double s = c.mapPointsPerPoint > 0 ? c.mapPointsPerPoint : (size.width > 0 ? kMapWorldSize / size.width : 0);
    double w = size.width * s, h = size.height * s;
    return MapRectMake(c.center.x - w / 2, c.center.y - h / 2, w, h);
}

MapView::Camera MapView::cameraFor(const MapRect& rect, const gfx::EdgeInsets& padding) const {
    gfx::Size size = bounds().size;
    // At least one point each way, so padding that uses up the view cannot lead to a division by
    // zero.
    double w = std::max(1.0, size.width - padding.left - padding.right);
    double h = std::max(1.0, size.height - padding.top - padding.bottom);
    // The larger ratio makes the whole rectangle fit. In a 320 by 480 view with 20 points of left
    // padding, a rectangle of 600 by 480 gives max(600 / 300, 480 / 480) = 2, and the centre below
    // moves 20 map points west. The rectangle's middle is then drawn at x = 170, halfway between
    // 20 and 320.
    double s = std::max(rect.size.width / w, rect.size.height / h);
    // A rectangle of zero size, such as that of a single point, gets the deepest zoom.
    if (!(s > 0)) s = kMinMapPointsPerPoint;
    Camera c;
    c.mapPointsPerPoint = s;
    // The rectangle's centre lands on the centre of the padded area.
    c.center = {rect.midX() - (padding.left - padding.right) / 2 * s,
                rect.midY() - (padding.top - padding.bottom) / 2 * s};
    return fitted(c);
}

// Fitted at each reading, because the bounds may have changed since the camera was stored.
MapRect MapView::visibleMapRect() const { return rectFor(fitted(camera_)); }

MapProjection MapView::projection() const { return {visibleMapRect(), bounds().size}; }

CoordinateRegion MapView::region() const { return CoordinateRegionForMapRect(visibleMapRect()); }

Coordinate MapView::centerCoordinate() const { return CoordinateForMapPoint(fitted(camera_).center); }

core::Status MapView::setRegion(const CoordinateRegion& r, bool animated) {
    // An invalid region is refused before anything changes, and the delegate hears nothing.
    if (auto s = validateRegion(r); !s) return s;
    CoordinateRegion clamped = r;
    // A span may be valid and still exceed the globe; it is cut to 180 by 360 degrees.
    clamped.span.latitudeDelta = std::min(clamped.span.latitudeDelta, 180.0);
    clamped.span.longitudeDelta = std::min(clamped.span.longitudeDelta, 360.0);
    MapRect rect = MapRectForCoordinateRegion(clamped);
    Camera c = cameraFor(rect, {});
    // The region's own centre, not its rectangle's (they differ in latitude).
    c.center = MapPointForCoordinate(r.center);
    // Fitted again since the centre was replaced: near the northern or southern edge it moves back
    // until the view lies inside the world.
    applyCamera(fitted(c), animated);
    return {};
}

core::Status MapView::setCenterCoordinate(Coordinate center, bool animated) {
    if (auto s = validateCenter(center); !s) return s;
    // Starts from the fitted camera to keep the scale now shown.
    Camera c = fitted(camera_);
    c.center = MapPointForCoordinate(center);
    applyCamera(fitted(c), animated);
    return {};
}

CoordinateRegion MapView::regionThatFits(const CoordinateRegion& r) const {
    // An invalid region comes back unchanged. For a valid one the steps are those of setRegion, so
    // the answer is the region that call would show, with the map left where it is.
    if (!validateRegion(r)) return r;
    CoordinateRegion clamped = r;
    clamped.span.latitudeDelta = std::min(clamped.span.latitudeDelta, 180.0);
    clamped.span.longitudeDelta = std::min(clamped.span.longitudeDelta, 360.0);
    Camera c = cameraFor(MapRectForCoordinateRegion(clamped), {});
    c.center = MapPointForCoordinate(r.center);
    CoordinateRegion out = CoordinateRegionForMapRect(rectFor(fitted(c)));
    out.center.longitude -= 360.0 * std::round(out.center.longitude / 360.0);
    return out;
}

void MapView::setVisibleMapRect(const MapRect& rect, bool animated) { setVisibleMapRect(rect, {}, animated); }

void MapView::setVisibleMapRect(const MapRect& rect, const gfx::EdgeInsets& padding, bool animated) {
    // An infinite size would give no usable scale, so such a rectangle leaves the map as it is.
    if (MapRectIsNull(rect) || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height)) return;
    applyCamera(cameraFor(rect, padding), animated);
}

MapRect MapView::mapRectThatFits(const MapRect& rect, const gfx::EdgeInsets& padding) const {
    if (MapRectIsNull(rect)) return rect;
    return rectFor(cameraFor(rect, padding));
}

void MapView::applyCamera(Camera c, bool animated) {
    RL_ASSERT_MAIN_THREAD();
    c = fitted(c);
    // Both sides are fitted, so a request that would show the same map is stored without redrawing
    // or telling the delegate.
    if (c == fitted(camera_)) {
        camera_ = c;
        return;
    }
    // The delegate is told while the old camera is still in place, and the new one is stored only
    // after it returns.
    regionWillChange(animated);
    camera_ = c;
    regionChanged(animated);
}

void MapView::regionWillChange(bool animated) {
    if (auto d = delegateIfAny()) d->mapViewRegionWillChangeAnimated(*this, animated);
}

// Expects camera_ to hold the new value already. Redraw and sync are requested before the delegate
// is told.
void MapView::regionChanged(bool animated) {
    setNeedsLayout();
    setNeedsDisplay();
    setNeedsAnnotationSync();
    regionDidChange();
    if (!animated) {
        if (auto d = delegateIfAny()) d->mapViewRegionDidChangeAnimated(*this, false);
        return;
    }
    std::weak_ptr<MapView> weak = sharedAs<MapView>();
    // The animation block is empty: the camera has already taken its new value, and the animation
    // only delays the did-change call until its completion. The weak pointer lets the map go away
    // in the meantime.
    ui::View::animate(
        kRegionAnimationDuration, [] {},
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegateIfAny()) d->mapViewRegionDidChangeAnimated(*self, true);
        });
}

void MapView::boundsSizeChanged(gfx::Size oldSize) {
    ui::View::boundsSizeChanged(oldSize);
    // The camera stays as stored, but another size shows another area, so the set of annotations
    // that need views may differ.
    setNeedsAnnotationSync();
}

void MapView::setMapType(MapType type) {
    if (mapType_ == type) return;
    mapType_ = type;
    setNeedsDisplay();
}

// ---- Annotations --------------------------------------------------------------

void MapView::addAnnotation(const AnnotationPtr& a) { addAnnotations({a}); }

void MapView::addAnnotations(const std::vector<AnnotationPtr>& list) {
    RL_ASSERT_MAIN_THREAD();
    bool changed = false;
    for (const auto& a : list) {
        // The set of raw pointers finds duplicates without searching the vector, also within the
        // list itself. It must change together with annotations_, which keeps the order and the
        // ownership.
        if (!a || !onMap_.insert(a.get()).second) continue;
        annotations_.push_back(a);
        a->addHost(std::static_pointer_cast<AnnotationHost>(sharedAs<MapView>()));
        changed = true;
    }
    if (!changed) return;
    // Once for the whole batch, and not at all when nothing was added.
    annotationsDidChange();
    setNeedsAnnotationSync();
}

void MapView::removeAnnotation(const AnnotationPtr& a) { removeAnnotations({a}); }

void MapView::removeAnnotations(const std::vector<AnnotationPtr>& list) {
    RL_ASSERT_MAIN_THREAD();
    auto copy = list;  // the caller may pass annotations() itself
    bool changed = false;
    // Marked first and taken out in one pass: maps of places remove thousands at once.
    std::unordered_set<const Annotation*> leaving;
    for (const auto& a : copy) {
        // Erasing from the set doubles as the test for being on the map, so unknown annotations
        // and repeats in the list are passed over.
        if (!a || !onMap_.erase(a.get())) continue;
        leaving.insert(a.get());
        a->removeHost(this);
        // Done before dropView, which removes the entry viewForAnnotation looks up. The delegate
        // gets no deselect call for a removed annotation.
        if (selected_ == a) {
            if (auto v = viewForAnnotation(a)) v->setSelected(false, false);
            selected_.reset();
        }
        dropView(a.get());
        changed = true;
    }
    if (!changed) return;
    std::erase_if(annotations_, [&](const AnnotationPtr& a) { return leaving.count(a.get()) > 0; });
    annotationsDidChange();
    setNeedsAnnotationSync();
}

std::vector<AnnotationPtr> MapView::annotations() const {
    std::vector<AnnotationPtr> out = annotations_;
    // The user's location is not kept in annotations_; it joins the list only while it is shown
    // and a position is known.
    if (showsUserLocation_ && userLocation_->location()) out.push_back(userLocation_);
    return out;
}

std::vector<AnnotationPtr> MapView::displayedAnnotations() const { return annotations(); }

std::vector<AnnotationPtr> MapView::annotationsInMapRect(const MapRect& rect) const {
    std::vector<AnnotationPtr> out;
    if (MapRectIsNull(rect)) return out;
    for (const auto& a : displayedAnnotations()) {
        if (containsWrapped(rect, MapPointForCoordinate(a->coordinate()))) out.push_back(a);
    }
    return out;
}

// Null for an annotation that has no view at present, as is usual outside the visible area and its
// margin.
std::shared_ptr<AnnotationView> MapView::viewForAnnotation(const AnnotationPtr& a) const {
    auto it = views_.find(a.get());
    return it == views_.end() ? nullptr : it->second;
}

// Hands out the view dropped last and takes it off the queue, so no two callers get the same one.
// Null tells the caller to create a view.
std::shared_ptr<AnnotationView> MapView::dequeueReusableAnnotationView(const std::string& id) {
    auto it = reuseQueue_.find(id);
    if (it == reuseQueue_.end() || it->second.empty()) return nullptr;
    auto view = it->second.back();
    it->second.pop_back();
    view->prepareForReuse();
    return view;
}

void MapView::selectAnnotation(const AnnotationPtr& a, bool animated) {
    if (!a || selected_ == a) return;
    auto shown = displayedAnnotations();
    if (std::find(shown.begin(), shown.end(), a) == shown.end()) return;
    // The previous selection ends first, so the delegate hears of the deselection before the new
    // selection.
    if (selected_) deselectAnnotation(selected_, animated);
    // Set before the sync pass, which keeps a view for the selected annotation even when it lies
    // outside the visible area.
    selected_ = a;
    syncAnnotationViews();
    auto view = viewForAnnotation(a);
    // The pass calls the delegate, which may have changed the selection. When this is itself
    // called during a pass, there may be no view yet; the pass then makes one and marks it
    // selected in its next round.
    if (!view || selected_ != a) return;
    view->setSelected(true, animated);
    if (auto d = delegateIfAny()) d->mapViewDidSelectAnnotationView(*this, view);
}

void MapView::deselectAnnotation(const AnnotationPtr& annotation, bool animated) {
    const AnnotationPtr a = annotation;  // may be selected_ itself, which is cleared below
    if (!a || selected_ != a) return;
    // Cleared before the delegate is called, so it finds nothing selected if it asks.
    selected_.reset();
    auto view = viewForAnnotation(a);
    if (view) view->setSelected(false, animated);
    if (view) {
        if (auto d = delegateIfAny()) d->mapViewDidDeselectAnnotationView(*this, view);
    }
    // Being selected may have been the only reason this annotation had a view, so the next pass
    // decides whether to keep it.
    setNeedsAnnotationSync();
}

std::vector<AnnotationPtr> MapView::selectedAnnotations() const {
    if (!selected_) return {};
    return {selected_};
}

// The view is not moved here: several moves in a row share one sync pass, which places the views
// anew.
void MapView::annotationMoved(Annotation&) {
    annotationsDidChange();
    setNeedsAnnotationSync();
    setNeedsLayout();
}

// ---- Annotation views ----------------------------------------------------------

void MapView::setNeedsAnnotationSync() {
    setNeedsLayout();
    // Many requests before the run loop's next turn become one pass. Without a shared owner, as
    // during construction, only the layout mark is left.
    if (syncScheduled_ || weak_from_this().expired()) return;
    syncScheduled_ = true;
    std::weak_ptr<MapView> weak = sharedAs<MapView>();
    core::RunLoop::main().post([weak] {
        if (auto self = weak.lock()) {
            // Cleared before the pass, so a request made while it runs can post another.
            self->syncScheduled_ = false;
            self->syncAnnotationViews();
        }
    });
}

std::shared_ptr<AnnotationView> MapView::makeView(const AnnotationPtr& a) {
    std::shared_ptr<AnnotationView> view;
    // The delegate chooses first. Without a view from it, the user's location gets the dot and
    // other annotations the pin, recycled where possible.
    if (auto d = delegateIfAny()) view = d->mapViewViewForAnnotation(*this, a);
    if (!view) {
        if (std::dynamic_pointer_cast<UserLocation>(a)) {
            view = dequeueReusableAnnotationView("UserLocation");
            if (!view) view = AnnotationView::create(a, "UserLocation");
            view->setImage(userLocationDotImage());
        } else {
            view = dequeueReusableAnnotationView("Pin");
            if (!view) view = AnnotationView::create(a, "Pin");
            view->setImage(defaultPinImage());
            view->setCenterOffset(pinCenterOffset());
        }
    }
    // A recycled view may still carry the annotation it showed before.
    if (view->annotation() != a) view->setAnnotation(a);
    return view;
}

void MapView::dropView(Annotation* a) {
    auto it = views_.find(a);
    if (it == views_.end()) return;
    auto view = it->second;
    // Erased first, so that the search below finds only other annotations using the view.
    views_.erase(it);
    // The delegate may have handed the same view to another annotation since.
    for (const auto& [other, v] : views_)
        if (v == view) return;
    view->removeFromSuperview();
    // A view without a reuse identifier is not kept for later.
    if (!view->reuseIdentifier().empty()) {
        auto& queue = reuseQueue_[view->reuseIdentifier()];
        // Queued twice, one view could be handed to two annotations.
        if (std::find(queue.begin(), queue.end(), view) == queue.end()) queue.push_back(view);
    }
}

// Brings the views in line with the annotations and the camera: it fetches overlay views, drops
// what has left the area, makes what is missing and then places all the views.
void MapView::syncAnnotationViews() {
    RL_ASSERT_MAIN_THREAD();
    attach();
    // The delegate or a subview change can call back in here. The inner call only asks for another
    // round, so the tables are not rebuilt while the outer pass works on them.
    if (syncing_) {
        syncAgain_ = true;
        return;
    }
    syncing_ = true;
    std::vector<std::shared_ptr<AnnotationView>> added;
    bool dropped = false;
    // Four rounds at most, so a delegate that asks for a change each time cannot keep the pass
    // going forever.
    for (int round = 0; round < 4; ++round) {
        syncAgain_ = false;
        // Overlay views the delegate has not given yet.
        for (const auto& o : overlays_) {
            if (overlayViews_.count(o.get())) continue;
            std::shared_ptr<OverlayView> v;
            if (auto d = delegateIfAny()) v = d->mapViewViewForOverlay(*this, o);
            // An empty answer is stored too, so the question is not repeated in later passes while
            // the entry stands.
            overlayViews_[o.get()] = v;
        }
        // Read anew in each round, since a delegate call in the previous one may have moved the
        // map.
        const MapProjection proj = projection();
        const double s = proj.scale();
        MapRect area = proj.visible;
        // Negative insets widen the area. At 0.25 view points per map point, the 64 points of
        // margin are 256 map points on each side.
        if (s > 0) area = MapRectInset(area, -kViewMargin / s, -kViewMargin / s);
        std::vector<AnnotationPtr> wanted;
        std::unordered_set<Annotation*> wantedSet;
        for (const auto& a : displayedAnnotations()) {
            // The selected annotation keeps its view wherever it is, so its selected state is not
            // lost when the map moves away.
            if (a == selected_ || containsWrapped(area, MapPointForCoordinate(a->coordinate()))) {
                wanted.push_back(a);
                wantedSet.insert(a.get());
            }
        }
        // Collected first, because dropView erases from the table this loop walks.
        std::vector<Annotation*> leaving;
        for (const auto& [a, v] : views_)
            if (!wantedSet.count(a)) leaving.push_back(a);
        // Dropping comes before making, so the views released here can be recycled for annotations
        // that have just come into the area.
        for (Annotation* a : leaving) dropView(a);
        dropped = dropped || !leaving.empty();
        for (const auto& a : wanted) {
            if (views_.count(a.get())) continue;
            auto view = makeView(a);
            // A view the delegate moved from another annotation leaves that one.
            for (auto it = views_.begin(); it != views_.end();) {
                if (it->second == view)
                    it = views_.erase(it);
                else
                    ++it;
            }
            views_[a.get()] = view;
            // Below the logo, which stays on top. A view that is already a subview is not inserted
            // again.
            if (view->superview().get() != this) insertSubviewBelow(view, logo_);
            // A view made anew for the selected annotation takes on that state without animation.
            if (a == selected_ && !view->isSelected()) view->setSelected(true, false);
            // A view that served several annotations during the pass is reported once.
            if (std::find(added.begin(), added.end(), view) == added.end()) added.push_back(view);
        }
        // Views that stayed are placed again as well, since the map may have moved under them.
        placeAnnotationViews();
        if (!syncAgain_) break;
    }
    // Cleared before the delegate is told, so a sync it asks for runs as a full pass of its own.
    syncing_ = false;
    // The city names give way to the pins now shown.
    if (!added.empty() || dropped) setNeedsDisplay();
    // Views made and dropped again within the same pass are not news.
    std::erase_if(added, [this](const std::shared_ptr<AnnotationView>& v) { return v->superview().get() != this; });
    if (!added.empty()) {
        if (auto d = delegateIfAny()) d->mapViewDidAddAnnotationViews(*this, added);
    }
}

void MapView::placeAnnotationViews() {
    const MapProjection proj = projection();
    for (const auto& [a, view] : views_) {
        // The projection picks the copy of the world nearest the centre, so a pin just across the
        // date line appears beside it and not a world away. The view's offset is then added in
        // view points.
        gfx::Point p = proj.pointForMapPoint(
            MapPointForCoordinate(view->annotation() ? view->annotation()->coordinate() : a->coordinate()));
        gfx::Point offset = view->centerOffset();
        view->setCenter({p.x + offset.x, p.y + offset.y});
    }
    if (logo_->superview().get() == this) bringSubviewToFront(logo_);
}

void MapView::layoutSubviews() {
    attach();
    // Run directly instead of posted, so the views are in place when this layout ends.
    syncAnnotationViews();
}

// ---- Overlays -------------------------------------------------------------------

void MapView::addOverlay(const OverlayPtr& o) {
    if (!o || std::find(overlays_.begin(), overlays_.end(), o) != overlays_.end()) return;
    overlays_.push_back(o);
    setNeedsDisplay();
    // This pass asks the delegate for the overlay's view; until there is one, drawRect leaves the
    // overlay out.
    setNeedsAnnotationSync();
}

void MapView::addOverlays(const std::vector<OverlayPtr>& list) {
    for (const auto& o : list) addOverlay(o);
}

void MapView::removeOverlay(const OverlayPtr& o) {
    auto it = std::find(overlays_.begin(), overlays_.end(), o);
    if (!o || it == overlays_.end()) return;
    overlays_.erase(it);
    overlayViews_.erase(o.get());
    setNeedsDisplay();
}

void MapView::removeOverlays(const std::vector<OverlayPtr>& list) {
    // Copied because removeOverlay shrinks overlays_, which may be the very list passed in.
    auto copy = list;
    for (const auto& o : copy) removeOverlay(o);
}

// Null both when the delegate has not been asked yet and when it gave no view.
std::shared_ptr<OverlayView> MapView::viewForOverlay(const OverlayPtr& o) const {
    auto it = overlayViews_.find(o.get());
    return it == overlayViews_.end() ? nullptr : it->second;
}

// ---- Drawing ----------------------------------------------------------------------

std::vector<gfx::Rect> MapView::labelKeepClear() const {
    std::vector<gfx::Rect> keepClear;
    if (logo_ && !logo_->isHidden() && logo_->superview().get() == this) keepClear.push_back(logo_->frame());
    // A city's name never lies under a pin, where neither could be read.
    for (const auto& [annotation, view] : views_) {
        (void)annotation;
        if (view && !view->isHidden() && view->superview().get() == this) keepClear.push_back(view->frame());
    }
    return keepClear;
}

void MapView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    const MapProjection proj = projection();
    const std::vector<gfx::Rect> keepClear = labelKeepClear();
    drawWorldBasemap(canvas, proj, mapType_ == MapType::Satellite ? BasemapStyle::Satellite : BasemapStyle::Standard,
                     keepClear);
    // Overlays lie over the base map in the order they were added, so a later one covers an
    // earlier one.
    for (const auto& o : overlays_) {
        auto view = viewForOverlay(o);
        // The visible rectangle is widened by a whole world on each side, so an overlay that shows
        // only through the wrapped copy, across the date line, is not skipped.
        if (!view || !o->intersectsMapRect(MapRectInset(proj.visible, -kMapWorldSize, 0))) continue;
        view->draw(canvas, proj);
    }
}

gfx::Image MapView::captureImage() { return ui::renderToImage(sharedAs<ui::View>(), core::Device::screenScale()); }

// ---- Conversion -----------------------------------------------------------------

gfx::Point MapView::convertCoordinateToPoint(Coordinate c, const std::shared_ptr<const ui::View>& view) const {
    // The point may lie outside the bounds; it belongs to the copy of the world nearest the
    // centre.
    gfx::Point p = projection().pointForMapPoint(MapPointForCoordinate(c));
    return convertPointToView(p, view);
}

Coordinate MapView::convertPointToCoordinate(gfx::Point p, const std::shared_ptr<const ui::View>& view) const {
    gfx::Point own = convertPointFromView(p, view);
    // The projection wraps x into the world, so the longitude stays within ±180 even where the
    // view shows a repeated part.
    Coordinate c = CoordinateForMapPoint(projection().mapPointForPoint(own));
    return c;
}

gfx::Rect MapView::convertRegionToRect(const CoordinateRegion& r, const std::shared_ptr<const ui::View>& view) const {
    MapRect m = MapRectForCoordinateRegion(r);
    MapProjection proj = projection();
    // Only the centre is projected and the size is scaled around it. Corners projected one by one
    // could wrap to different copies of the world and tear a region at the date line apart.
    gfx::Point a = proj.pointForMapPoint(m.center());
    double s = proj.scale();
    gfx::Rect own(a.x - m.size.width * s / 2, a.y - m.size.height * s / 2, m.size.width * s, m.size.height * s);
    return convertRectToView(own, view);
}

CoordinateRegion MapView::convertRectToRegion(const gfx::Rect& rect,
                                              const std::shared_ptr<const ui::View>& view) const {
    // Standardized, so a rectangle with negative width or height gives the same region as its
    // positive form.
    gfx::Rect own = convertRectFromView(rect, view).standardized();
    MapProjection proj = projection();
    double s = proj.scale();
    if (!(s > 0)) return {};
    // Computed without the projection's wrapping, so a rectangle across the date line stays whole.
    // Only the centre's longitude is wrapped afterwards: 190 becomes -170.
    MapPoint origin{proj.visible.origin.x + own.origin.x / s, proj.visible.origin.y + own.origin.y / s};
    CoordinateRegion r =
        CoordinateRegionForMapRect(MapRectMake(origin.x, origin.y, own.size.width / s, own.size.height / s));
    r.center.longitude -= 360.0 * std::round(r.center.longitude / 360.0);
    return r;
}

// ---- Gestures ---------------------------------------------------------------------

// One step of a pan or pinch: the region has changed, and at the gesture's
// end the delegate hears it (it heard the will-change when it began).
void MapView::gestureMoved(Camera camera, ui::GestureRecognizerState state) {
    // Stored directly and not through applyCamera, which would send the delegate a will-change
    // call at each step.
    camera_ = fitted(camera);
    setNeedsDisplay();
    setNeedsAnnotationSync();
    regionDidChange();
    if (state == ui::GestureRecognizerState::Ended || state == ui::GestureRecognizerState::Cancelled) {
        if (auto d = delegateIfAny()) d->mapViewRegionDidChangeAnimated(*this, false);
    }
}

void MapView::installGestures() {
    // The map holds its recognizers, so a strong pointer in their handlers would keep the map
    // alive forever.
    std::weak_ptr<MapView> weak = sharedAs<MapView>();
    auto pan = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = weak.lock();
        if (!self || !self->scrollEnabled) return;
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        if (p.state() == ui::GestureRecognizerState::Began) self->regionWillChange(false);
        gfx::Point t = p.translationInView(self);
        // Reset after reading, so each step brings only the movement since the last one; otherwise
        // earlier movement would be added again.
        p.setTranslation({0, 0}, self);
        Camera c = self->fitted(self->camera_);
        // The centre moves against the fingers: dragging 10 points to the right at 4 map points
        // per point takes it 40 map points west.
        c.center = {c.center.x - t.x * c.mapPointsPerPoint, c.center.y - t.y * c.mapPointsPerPoint};
        self->gestureMoved(c, p.state());
    });
    // One finger only, so a two-finger pinch does not pan the map as well.
    pan->maximumNumberOfTouches = 1;
    addGestureRecognizer(pan);

    auto pinch = std::make_shared<ui::PinchGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = weak.lock();
        if (!self || !self->zoomEnabled) return;
        auto& p = static_cast<ui::PinchGestureRecognizer&>(g);
        // The place between the fingers stays under them as the map zooms.
        const gfx::Point fingers = p.locationInView(self);
        const gfx::Point fromMiddle{fingers.x - self->bounds().midX(), fingers.y - self->bounds().midY()};
        if (p.state() == ui::GestureRecognizerState::Began) {
            self->regionWillChange(false);
            const Camera start = self->fitted(self->camera_);
            // The scale and the map point under the fingers are kept from the start, and each
            // later step is computed from them, so rounding does not add up.
            self->pinchStartScale_ = start.mapPointsPerPoint;
            self->pinchAnchor_ = {start.center.x + fromMiddle.x * start.mapPointsPerPoint,
                                  start.center.y + fromMiddle.y * start.mapPointsPerPoint};
        }
        Camera c = self->fitted(self->camera_);
        if (p.scale() > 0 && self->pinchStartScale_ > 0) {
            // The gesture's scale counts from its beginning: starting at 8 map points per point,
            // spreading the fingers to twice the distance gives 4.
            c.mapPointsPerPoint = self->pinchStartScale_ / p.scale();
            // Zoomed no further than the map goes, so the anchor is placed at the scale it gets.
            c.mapPointsPerPoint = self->fitted(c).mapPointsPerPoint;
            // With a starting centre of x = 1000 and the fingers 50 points right of the middle,
            // the anchor is 1400. At scale 4 the centre becomes 1400 - 200 = 1200, and the anchor
            // is again drawn 50 points to the right.
            c.center = {self->pinchAnchor_.x - fromMiddle.x * c.mapPointsPerPoint,
                        self->pinchAnchor_.y - fromMiddle.y * c.mapPointsPerPoint};
        }
        self->gestureMoved(c, p.state());
    });
    addGestureRecognizer(pinch);

    // A tap on a pin selects it; a tap on the bare map clears the selection.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = weak.lock();
        if (!self) return;
        gfx::Point at = g.locationInView(self);
        std::shared_ptr<AnnotationView> hit;
        // Searched from the last subview back, so that of overlapping pins the one in front is
        // hit.
        for (auto it = self->subviews().rbegin(); it != self->subviews().rend() && !hit; ++it) {
            auto view = std::dynamic_pointer_cast<AnnotationView>(*it);
            // Hidden and disabled views are passed over, and the tap can reach a pin beneath them.
            if (!view || view->isHidden() || !view->enabled) continue;
            if (view->frame().contains(at)) hit = view;
        }
        // Tapping the pin already selected changes nothing, as selectAnnotation returns early. A
        // hit view without an annotation counts as bare map.
        if (hit && hit->annotation()) {
            self->selectAnnotation(hit->annotation(), true);
        } else if (self->selected_) {
            self->deselectAnnotation(self->selected_, true);
        }
    });
    // The tap does not take the touches away from the views under it.
    tap->cancelsTouchesInView = false;
    addGestureRecognizer(tap);
}

// ---- User location ----------------------------------------------------------------

void MapView::setShowsUserLocation(bool shows) {
    if (shows == showsUserLocation_) return;
    // Set before the feed starts, because locationUpdated ignores positions while the flag is off.
    showsUserLocation_ = shows;
    if (shows) {
        startLocating();
    } else {
        stopLocating();
    }
    annotationsDidChange();
    setNeedsAnnotationSync();
}

bool MapView::isUserLocationVisible() const {
    return showsUserLocation_ && userLocation_->location() &&
           containsWrapped(visibleMapRect(), MapPointForCoordinate(userLocation_->coordinate()));
}

void MapView::startLocating() {
    // The feed is made at the first use and kept when stopped, so showing the location again only
    // restarts it.
    if (!feed_) {
        std::weak_ptr<MapView> weak = sharedAs<MapView>();
        feed_ = std::make_unique<UserLocationFeed>(
            [weak](const Location& fix) {
                if (auto self = weak.lock()) self->locationUpdated(fix);
            },
            [weak](const core::Error& error) {
                if (auto self = weak.lock()) self->locationFailed(error);
            });
    }
    feed_->start();
}

void MapView::stopLocating() {
    if (feed_) feed_->stop();
    userLocation_->setUpdating(false);
    // The selection ends without a call to the delegate, and the view goes at once instead of at
    // the next pass.
    if (selected_ == userLocation_) selected_.reset();
    dropView(userLocation_.get());
}

void MapView::locationUpdated(const Location& fix) {
    // A position that was already on its way when the location was switched off is ignored.
    if (!showsUserLocation_) return;
    userLocation_->setUpdating(true);
    userLocation_->setLocation(fix);
    annotationsDidChange();
    setNeedsAnnotationSync();
    // Told last, when the new position is already stored.
    if (auto d = delegateIfAny()) d->mapViewDidUpdateUserLocation(*this, userLocation_);
}

void MapView::locationFailed(const core::Error& error) {
    // A late failure is ignored in the same way. No sync is requested here, as a failure brings no
    // new position.
    if (!showsUserLocation_) return;
    userLocation_->setUpdating(false);
    if (auto d = delegateIfAny()) d->mapViewDidFailToLocateUserWithError(*this, error);
}

}  // namespace geo
