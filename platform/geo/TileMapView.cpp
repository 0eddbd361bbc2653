/*
 * Shows tile sources, annotation layers, a callout and the user's location on a map that can be
 * panned and pinched. The camera is center_ (map points) and zoom_, both set in moveTo, which
 * limits them, asks for layout and drawing, and then tells the delegate; setters, gestures,
 * callout reveal and user following all go through it. Layout runs placeLayers, which fetches
 * layers from the delegate on first sight and places them and the callout; drawing covers the
 * background with the tiles of each source in turn. Subviews, gestures and the user location's
 * host are set up in attach(), which needs a shared_ptr owner.
 */
#include "platform/geo/TileMapView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Device.h"
#include "platform/geo/AnnotationView.h"
#include "platform/geo/LocationManager.h"
#include "platform/geo/MainThread.h"
#include "platform/geo/TileDrawing.h"
#include "platform/geo/UserLocationFeed.h"
#include "platform/graphics/Font.h"
#include "platform/ui/GestureRecognizer.h"

namespace geo {

namespace {

constexpr double kDeepestZoom = 30;
// Room kept between a callout brought into view and the visible rect's edges.
constexpr double kCalloutRoom = 8;

// How far to move [low, high] so that it lies in [min, max]; a span longer
// than the room keeps its start.
double shiftInto(double low, double high, double min, double max) {
    // With room from 8 to 312, a span from -12 to 88 moves by 20 and one from 250 to 350 by -38.
    if (high - low > max - min || low < min) return min - low;
    if (high > max) return max - high;
    return 0;
}

}  // namespace

TileMapView::TileMapView(const gfx::Rect& frame, MBTilesSourcePtr baseSource) : ui::View(frame) {
    if (baseSource) sources_.push_back(std::move(baseSource));
    userLocation_ = std::make_shared<UserLocation>();
    logo_ = ui::ImageView::withImage(mapLogoImage());
    logo_->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleRightMargin;
    attribution_ = ui::Label::create();
    attribution_->setFont(gfx::Font::systemFontOfSize(9));
    attribution_->autoresizingMask = ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleLeftMargin;
    setClipsToBounds(true);
}

TileMapView::~TileMapView() {
    // Annotations are shared and may outlive the map, so they must drop it as host. The raw
    // pointer serves here because no shared_ptr to the map can be had during destruction.
    for (auto& a : annotations_) a->removeHost(this);
}

std::shared_ptr<TileMapView> TileMapView::create(const gfx::Rect& frame, MBTilesSourcePtr baseSource) {
    auto map = std::make_shared<TileMapView>(frame, std::move(baseSource));
    map->attach();
    return map;
}

void TileMapView::attach() {
    // Without a shared_ptr owner there is nothing to hand to the gestures and the host list.
    // layoutSubviews calls this again, so a map made without create() is completed at its first
    // layout.
    if (attached_ || weak_from_this().expired()) return;
    attached_ = true;
    gfx::Size size = bounds().size;
    logo_->setFrame({10, size.height - 30, 44, 16});
    addSubview(logo_);
    addSubview(attribution_);
    updateAttribution();
    installGestures();
    userLocation_->addHost(std::static_pointer_cast<AnnotationHost>(sharedAs<TileMapView>()));
}

// ---- Sources -------------------------------------------------------------------------

void TileMapView::addTileSource(const MBTilesSourcePtr& source) {
    if (!source || std::find(sources_.begin(), sources_.end(), source) != sources_.end()) return;
    // Sources are drawn in this order, so a later one covers those before it.
    sources_.push_back(source);
    updateAttribution();
    setNeedsDisplay();
}

void TileMapView::removeTileSource(const MBTilesSourcePtr& source) {
    std::erase(sources_, source);
    updateAttribution();
    setNeedsDisplay();
}

void TileMapView::setAdjustTilesForRetinaDisplay(bool adjust) {
    if (adjust == retina_) return;
    // The tile side changes the scale at an unchanged zoom, so the layers have to be placed again
    // as well as the tiles drawn.
    retina_ = adjust;
    setNeedsLayout();
    setNeedsDisplay();
}

void TileMapView::updateAttribution() {
    std::string text;
    for (const auto& s : sources_) {
        std::string a = s->metadata("attribution");
        // An attribution already contained in the text is left out, so two sources with the same
        // credit show it once.
        if (a.empty() || text.find(a) != std::string::npos) continue;
        text += (text.empty() ? "" : " · ") + a;
    }
    attribution_->setText(text);
    attribution_->sizeToFit();
    gfx::Size size = bounds().size, label = attribution_->bounds().size;
    attribution_->setFrame({size.width - label.width - 6, size.height - label.height - 4, label.width, label.height});
}

// ---- Camera --------------------------------------------------------------------------

double TileMapView::tileSide() const { return retina_ ? 256.0 / std::max(1.0, core::Device::screenScale()) : 256.0; }

// View points per map point. With 256-point tiles the whole world is 256 points wide at zoom 0 and
// 2,048 at zoom 3; a tile side of 128 halves both.
double TileMapView::scale() const { return tileSide() * std::pow(2.0, zoom_) / kMapWorldSize; }

MapProjection TileMapView::projection() const {
    gfx::Size size = bounds().size;
    double s = scale();
    // The visible rect may be larger than the world or run past its edges: a 320-point view at
    // zoom 0 with 256-point tiles spans 1.25 worlds.
    double w = size.width / s, h = size.height / s;
    return {MapRectMake(center_.x - w / 2, center_.y - h / 2, w, h), size};
}

MapPoint TileMapView::constrained(MapPoint c) const {
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) c = center_;
    // Constraints hold the centre, not the view's edges, so land outside them can still be in
    // sight. The centre is not wrapped in this case.
    if (constraints_) {
        c.x = std::clamp(c.x, constraints_->minX(), constraints_->maxX());
        c.y = std::clamp(c.y, constraints_->minY(), constraints_->maxY());
    } else {
        // East and west wrap around: a centre at -0.25 of the world's width becomes 0.75. North
        // and south do not repeat, so y is clamped.
        c.x -= kMapWorldSize * std::floor(c.x / kMapWorldSize);
        c.y = std::clamp(c.y, 0.0, kMapWorldSize);
    }
    return c;
}

void TileMapView::moveTo(MapPoint center, double zoom, bool byUser) {
    RL_ASSERT_MAIN_THREAD();
    // A zoom that is not finite keeps the current one; constrained() does the same for the centre.
    if (!std::isfinite(zoom)) zoom = zoom_;
    zoom_ = std::clamp(zoom, minZoom_, maxZoom_);
    center_ = constrained(center);
    framedByUser_ = byUser;
    setNeedsLayout();
    setNeedsDisplay();
    // The delegate hears last, when zoom, centre and framedByUser_ already hold the new values.
    if (auto d = delegate.lock()) d->mapViewAfterMove(*this, byUser);
}

void TileMapView::setZoom(double zoom) { moveTo(center_, zoom, false); }

void TileMapView::setMinZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    minZoom_ = std::clamp(zoom, 0.0, kDeepestZoom);
    // The limits never cross: with a maximum of 10, a minimum of 12 raises the maximum to 12 too.
    // The camera moves only if its zoom is now too low.
    maxZoom_ = std::max(maxZoom_, minZoom_);
    if (zoom_ < minZoom_) setZoom(minZoom_);
}

void TileMapView::setMaxZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    maxZoom_ = std::clamp(zoom, 0.0, kDeepestZoom);
    // The mirror of setMinZoom: a maximum below the minimum pulls the minimum down with it.
    minZoom_ = std::min(minZoom_, maxZoom_);
    if (zoom_ > maxZoom_) setZoom(maxZoom_);
}

Coordinate TileMapView::centerCoordinate() const { return CoordinateForMapPoint(center_); }

void TileMapView::setCenterCoordinate(Coordinate center, bool) {
    if (!validateCenter(center)) return;
    moveTo(MapPointForCoordinate(center), zoom_, false);
}

void TileMapView::setConstraints(Coordinate southWest, Coordinate northEast) {
    MapPoint a = MapPointForCoordinate(southWest), b = MapPointForCoordinate(northEast);
    // One sum checks all four values, since a NaN or an infinity in any of them makes it not
    // finite.
    if (!std::isfinite(a.x + a.y + b.x + b.y)) return;
    constraints_ = MapRectUnion(MapRectForPoint(a), MapRectForPoint(b));
    // Moving to the current place applies the new constraints at once.
    moveTo(center_, zoom_, false);
}

void TileMapView::zoomWithBounds(Coordinate southWest, Coordinate northEast, bool) {
    if (!validateCenter(southWest) || !validateCenter(northEast)) return;
    MapRect box = MapRectUnion(MapRectForPoint(MapPointForCoordinate(southWest)),
                               MapRectForPoint(MapPointForCoordinate(northEast)));
    gfx::Size size = bounds().size;
    // The smaller of the two fits wins, so the box fits both ways. Two equal corners give no size
    // to fit, and moveTo cuts this start value to the maximum zoom.
    double fit = kDeepestZoom;
    // Solves box width times scale = view width for the zoom: a box a quarter of the world wide in
    // a 512-point view with 256-point tiles gives log2(512 * 4 / 256) = 3.
    if (box.size.width > 0 && size.width > 0)
        fit = std::min(fit, std::log2(size.width / box.size.width * kMapWorldSize / tileSide()));
    if (box.size.height > 0 && size.height > 0)
        fit = std::min(fit, std::log2(size.height / box.size.height * kMapWorldSize / tileSide()));
    moveTo(box.center(), fit, false);
}

gfx::Rect TileMapView::visibleRect() const { return bounds().inset(visibleInsets); }

void TileMapView::zoomToFit(Coordinate southWest, Coordinate northEast, gfx::EdgeInsets padding, double deepest) {
    if (!validateCenter(southWest) || !validateCenter(northEast)) return;
    const MapRect box = MapRectUnion(MapRectForPoint(MapPointForCoordinate(southWest)),
                                     MapRectForPoint(MapPointForCoordinate(northEast)));
    const gfx::Rect area = visibleRect().inset(padding);
    // Written as negations so that a NaN size is refused too; the camera then stays as it was.
    if (!(area.width() > 0) || !(area.height() > 0)) return;
    // A `deepest` that is not finite sets no limit of its own.
    double fit = std::isfinite(deepest) ? deepest : kDeepestZoom;
    if (box.size.width > 0) fit = std::min(fit, std::log2(area.width() / box.size.width * kMapWorldSize / tileSide()));
    if (box.size.height > 0)
        fit = std::min(fit, std::log2(area.height() / box.size.height * kMapWorldSize / tileSide()));
    // Clamped here and not left to moveTo, because the centre's offset below has to be worked out
    // at the scale that will really be shown.
    fit = std::clamp(fit, minZoom_, maxZoom_);
    // The box's centre goes to the area's centre, off the view's centre by what lies over one side more than the other.
    const double s = tileSide() * std::pow(2.0, fit) / kMapWorldSize;
    const gfx::Size size = bounds().size;
    const MapPoint mid = box.center();
    // In a view 800 high whose free area is the top 600, the area's middle is at 300 and the
    // view's at 400, so the centre goes 100 points south of the box's and the box appears at 300.
    moveTo({mid.x - (area.midX() - size.width / 2) / s, mid.y - (area.midY() - size.height / 2) / s}, fit, false);
}

gfx::Point TileMapView::coordinateToPixel(Coordinate c) const {
    return projection().pointForMapPoint(MapPointForCoordinate(c));
}

Coordinate TileMapView::pixelToCoordinate(gfx::Point p) const {
    return CoordinateForMapPoint(projection().mapPointForPoint(p));
}

// ---- Annotations -------------------------------------------------------------------------

void TileMapView::addAnnotation(const AnnotationPtr& a) { addAnnotations({a}); }

void TileMapView::addAnnotations(const std::vector<AnnotationPtr>& list) {
    RL_ASSERT_MAIN_THREAD();
    for (const auto& a : list) {
        // The map's own user location is refused because annotations() appends it itself; added
        // here it would be listed twice.
        if (!a || a == userLocation_ || std::find(annotations_.begin(), annotations_.end(), a) != annotations_.end())
            continue;
        annotations_.push_back(a);
        a->addHost(std::static_pointer_cast<AnnotationHost>(sharedAs<TileMapView>()));
    }
    setNeedsLayout();
}

void TileMapView::removeAnnotation(const AnnotationPtr& annotation) {
    // The caller may pass a reference to selected_ or to an element of annotations_, which the
    // steps below reset or erase; the copy keeps the annotation alive to the end.
    const AnnotationPtr a = annotation;
    auto it = std::find(annotations_.begin(), annotations_.end(), a);
    if (!a || it == annotations_.end()) return;
    // Deselecting comes first, so the delegate hears of the callout's end while the annotation and
    // its layer are still in place.
    if (selected_ == a) deselectAnnotation(a, false);
    annotations_.erase(it);
    a->removeHost(this);
    auto entry = layers_.find(a.get());
    if (entry != layers_.end()) {
        if (entry->second.layer) entry->second.layer->removeFromSuperlayer();
        // Entries are keyed by address, so one left behind could be taken for a later annotation
        // at the same address. Once it is gone, adding the annotation again asks the delegate
        // anew.
        layers_.erase(entry);
    }
    setNeedsLayout();
}

void TileMapView::removeAllAnnotations() {
    // Iterates over a copy, since removeAnnotation erases from the list itself.
    auto all = annotations_;
    for (const auto& a : all) removeAnnotation(a);
}

std::vector<AnnotationPtr> TileMapView::annotations() const {
    auto out = annotations_;
    // The user location comes last, so its layer is placed above the others and is tried first by
    // a tap; without a fix it is not listed.
    if (showsUserLocation_ && userLocation_->location()) out.push_back(userLocation_);
    return out;
}

std::shared_ptr<MapLayer> TileMapView::layerForAnnotation(const AnnotationPtr& a) const {
    auto it = layers_.find(a.get());
    return it == layers_.end() ? nullptr : it->second.layer;
}

void TileMapView::annotationMoved(Annotation&) { setNeedsLayout(); }

void TileMapView::selectAnnotation(const AnnotationPtr& annotation, bool animated) {
    const AnnotationPtr a = annotation;
    auto all = annotations();
    if (!a || a == selected_ || std::find(all.begin(), all.end(), a) == all.end()) return;
    if (selected_) deselectAnnotation(selected_, animated);
    selected_ = a;
    // An annotation out of sight may have no layer yet. placeLayers treats the selected one as
    // shown, so showCallout finds a layer with a current anchor.
    placeLayers();
    showCallout();
}

void TileMapView::deselectAnnotation(const AnnotationPtr& annotation, bool) {
    const AnnotationPtr a = annotation;
    if (!a || a != selected_) return;
    // Hidden before the selection is cleared, because hideCallout passes selected_ to the
    // delegate.
    hideCallout();
    selected_.reset();
}

void TileMapView::showCallout() {
    auto layer = layerForAnnotation(selected_);
    if (!layer || !layer->canShowCallout) return;
    auto callout = CalloutView::create();
    callout->setTitle(selected_->title());
    // The delegate may replace the title or the background here; presentAt comes after it, so the
    // callout is sized to the final content.
    if (auto d = delegate.lock()) d->mapViewWillShowCallout(*this, selected_, *callout);
    callout_ = callout;
    insertSubviewBelow(callout_, logo_);
    callout_->presentAt(layer->calloutAnchor());
    revealCallout();
}

void TileMapView::revealCallout() {
    if (!callout_) return;
    const gfx::Rect area = visibleRect().insetBy(kCalloutRoom, kCalloutRoom);
    const gfx::Rect f = callout_->frame();
    const double dx = shiftInto(f.minX(), f.maxX(), area.minX(), area.maxX());
    const double dy = shiftInto(f.minY(), f.maxY(), area.minY(), area.maxY());
    // A callout already in view leaves the camera alone, so the move is not marked as the user's.
    if (dx == 0 && dy == 0) return;
    // The map moves with the callout: what lay under a point moves by as much.
    // The move follows the user's tap on the pin, so it counts as theirs, as
    // a pan would: the page does not frame the route again over it.
    const double s = scale();
    // To shift the callout right by dx points the centre goes west by dx / s map points, hence the
    // minus signs.
    moveTo({center_.x - dx / s, center_.y - dy / s}, zoom_, true);
    // Lays out at once, so the layers and the callout take their new places together with the
    // camera.
    layoutIfNeeded();
}

void TileMapView::hideCallout() {
    if (!callout_) return;
    auto callout = callout_;
    if (auto d = delegate.lock()) d->mapViewWillHideCallout(*this, selected_, *callout);
    callout->removeFromSuperview();
    callout_.reset();
}

// ---- Layout and drawing -----------------------------------------------------------------

void TileMapView::placeLayers() {
    RL_ASSERT_MAIN_THREAD();
    const MapProjection proj = projection();
    const double s = proj.scale();
    // Grown by 64 view points on each side, so a marker whose point is just outside still shows
    // the part that reaches in. A zero scale would divide by zero.
    const MapRect area = s > 0 ? MapRectInset(proj.visible, -64 / s, -64 / s) : proj.visible;
    auto inSight = [&](const AnnotationPtr& a) {
        MapRect box = MapRectForPoint(MapPointForCoordinate(a->coordinate()));
        if (auto t = std::dynamic_pointer_cast<TileAnnotation>(a)) box = MapRectUnion(box, t->boundingMapRect());
        // The view can run past the world's edge, so the box is also tried one world west and
        // east: seen from a view spanning -0.1 to 0.1 worlds, a point at 0.95 appears at -0.05.
        for (double shift : {-kMapWorldSize, 0.0, kMapWorldSize}) {
            MapRect b = MapRectOffset(box, shift, 0);
            if (b.maxX() >= area.minX() && b.minX() <= area.maxX() && b.maxY() >= area.minY() &&
                b.minY() <= area.maxY())
                return true;
        }
        return false;
    };
    auto& root = *layer();
    for (const auto& a : annotations()) {
        LayerEntry& entry = layers_[a.get()];
        bool show = inSight(a) || a == selected_;
        if (show && !entry.asked) {
            // Marked even when the delegate returns no layer, so it is asked once per entry and
            // not at every layout.
            entry.asked = true;
            if (auto d = delegate.lock()) entry.layer = d->mapViewLayerForAnnotation(*this, a);
            if (!entry.layer && a == userLocation_) entry.layer = MarkerLayer::create(userLocationDotImage());
        }
        if (!entry.layer) continue;
        if (!show) {
            // The layer is taken off but stays in its entry, ready for when the annotation comes
            // back into sight.
            entry.layer->removeFromSuperlayer();
            continue;
        }
        // Re-adding keeps the layers in the order of their annotations.
        root.addSublayer(entry.layer);
        entry.layer->place(proj, proj.pointForMapPoint(MapPointForCoordinate(a->coordinate())));
    }
    // Comes after the loop because the anchor is read from the layer's freshly placed frame.
    if (callout_ && selected_) {
        if (auto l = layerForAnnotation(selected_)) callout_->presentAt(l->calloutAnchor());
    }
}

void TileMapView::layoutSubviews() {
    attach();
    placeLayers();
    gfx::Size size = bounds().size, label = attribution_->bounds().size;
    attribution_->setFrame({size.width - label.width - 6, size.height - label.height - 4, label.width, label.height});
    // placeLayers has just added its layers to the same root again, so the logo has to be raised
    // above them.
    bringSubviewToFront(logo_);
}

void TileMapView::drawRect(gfx::Canvas& canvas, const gfx::Rect&) {
    const MapProjection proj = projection();
    fillBasemapBackground(canvas, proj);
    tileErrors_.clear();
    // One list per source, by index, sized before the loop so that the pointers handed to
    // drawTiles stay valid.
    drawnTiles_.assign(sources_.size(), {});
    for (size_t i = 0; i < sources_.size(); ++i) {
        TileDrawOptions options;
        // Each source gets a zoom within its own range, so sources of different depth can be drawn
        // over one another.
        options.zoom = tileZoomFor(proj, tileSide(), sources_[i]->minZoom(), sources_[i]->maxZoom());
        options.coarserDepth = std::max(0, missingTilesDepth);
        drawTiles(canvas, *sources_[i], proj, options, &tileErrors_, &drawnTiles_[i]);
    }
}

// ---- Gestures --------------------------------------------------------------------------------

void TileMapView::gestureMoved(MapPoint center, double zoom, ui::GestureRecognizerState state) {
    (void)state;
    moveTo(center, zoom, true);
}

void TileMapView::installGestures() {
    // The map holds its recognizers, so a strong pointer in their handlers would keep it alive
    // forever.
    std::weak_ptr<TileMapView> weak = sharedAs<TileMapView>();
    auto pan = std::make_shared<ui::PanGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = weak.lock();
        if (!self) return;
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        // Dragging the map takes it away from the user.
        if (p.state() == ui::GestureRecognizerState::Began) self->setUserTrackingMode(UserTrackingMode::None);
        gfx::Point t = p.translationInView(self);
        // Resetting the translation makes the next call report just the step since this one.
        // Dragging 30 points right moves the centre 30 / s map points west.
        p.setTranslation({0, 0}, self);
        double s = self->scale();
        self->gestureMoved({self->center_.x - t.x / s, self->center_.y - t.y / s}, self->zoom_, p.state());
    });
    pan->maximumNumberOfTouches = 1;
    addGestureRecognizer(pan);

    auto pinch = std::make_shared<ui::PinchGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = weak.lock();
        if (!self) return;
        auto& p = static_cast<ui::PinchGestureRecognizer&>(g);
        // The place between the fingers stays under them as the map zooms.
        const gfx::Point fingers = p.locationInView(self);
        const gfx::Point fromMiddle{fingers.x - self->bounds().midX(), fingers.y - self->bounds().midY()};
        if (p.state() == ui::GestureRecognizerState::Began) {
            // The recognizer's scale counts from the start of the pinch, so it is added to the
            // zoom held then: a scale of 2 is one level deeper, 0.5 one level out.
            self->pinchStartZoom_ = self->zoom_;
            const double s = self->scale();
            self->pinchAnchor_ = {self->center_.x + fromMiddle.x / s, self->center_.y + fromMiddle.y / s};
        }
        double zoom = p.scale() > 0 ? self->pinchStartZoom_ + std::log2(p.scale()) : self->zoom_;
        // Clamped before the scale is taken, as moveTo would do later; otherwise the map would
        // slide under the fingers once a zoom limit is reached.
        zoom = std::clamp(std::isfinite(zoom) ? zoom : self->zoom_, self->minZoom_, self->maxZoom_);
        const double s = self->tileSide() * std::pow(2.0, zoom) / kMapWorldSize;
        self->gestureMoved({self->pinchAnchor_.x - fromMiddle.x / s, self->pinchAnchor_.y - fromMiddle.y / s}, zoom,
                           p.state());
    });
    addGestureRecognizer(pinch);

    // A tap on a marker selects it; elsewhere on the map (not on the callout) it deselects.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = weak.lock();
        if (!self) return;
        gfx::Point at = g.locationInView(self);
        if (self->callout_ && self->callout_->frame().contains(at)) return;
        auto all = self->annotations();
        // Goes backwards because later layers lie on top, so the topmost marker under the finger
        // wins.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            auto l = self->layerForAnnotation(*it);
            // A layer out of sight keeps the frame of its last placing, so one without a
            // superlayer must not be hit.
            if (l && l->superlayer() && l->hitTest(at)) {
                self->selectAnnotation(*it, true);
                return;
            }
        }
        if (self->selected_) self->deselectAnnotation(self->selected_, true);
    });
    // Touches still reach the subviews, so controls in a callout's content keep working.
    tap->cancelsTouchesInView = false;
    addGestureRecognizer(tap);
}

// ---- User location ------------------------------------------------------------------------------

void TileMapView::setShowsUserLocation(bool shows) {
    if (shows == showsUserLocation_) return;
    showsUserLocation_ = shows;
    if (shows) {
        // The feed is made at the first use and kept; switching off merely stops it.
        if (!feed_) {
            std::weak_ptr<TileMapView> weak = sharedAs<TileMapView>();
            feed_ = std::make_unique<UserLocationFeed>(
                [weak](const Location& fix) {
                    if (auto self = weak.lock()) self->locationUpdated(fix);
                },
                [weak](const core::Error&) {
                    if (auto self = weak.lock()) self->userLocation_->setUpdating(false);
                });
        }
        feed_->start();
    } else {
        if (feed_) feed_->stop();
        userLocation_->setUpdating(false);
        if (selected_ == userLocation_) deselectAnnotation(userLocation_, false);
        auto entry = layers_.find(userLocation_.get());
        // annotations() no longer lists the user location, so placeLayers would not take this
        // layer off. Its entry stays and serves again when the location is shown.
        if (entry != layers_.end() && entry->second.layer) entry->second.layer->removeFromSuperlayer();
        if (trackingMode_ != UserTrackingMode::None) setUserTrackingMode(UserTrackingMode::None);
    }
    setNeedsLayout();
}

void TileMapView::locationUpdated(const Location& fix) {
    userLocation_->setUpdating(true);
    userLocation_->setLocation(fix);
    setNeedsLayout();
    // Follows after the new fix is stored, since followUser reads it from userLocation_.
    followUser();
}

void TileMapView::followUser() {
    auto fix = userLocation_->location();
    if (trackingMode_ == UserTrackingMode::None || !fix || !CoordinateIsValid(fix->coordinate)) return;
    // Not counted as the user's move, and the zoom is kept.
    moveTo(MapPointForCoordinate(fix->coordinate), zoom_, false);
}

bool TileMapView::headingAvailable() const { return headingAvailable_.value_or(LocationManager::headingAvailable()); }

void TileMapView::setUserTrackingMode(UserTrackingMode mode) {
    // Replaced before the comparison below, so asking for heading on a device without it changes
    // nothing when the map already follows.
    if (mode == UserTrackingMode::FollowWithHeading && !headingAvailable()) mode = UserTrackingMode::Follow;
    if (mode == trackingMode_) return;
    // Set before the location is switched on, so that a fix arriving from then on already moves
    // the map.
    trackingMode_ = mode;
    if (mode != UserTrackingMode::None) {
        setShowsUserLocation(true);
        followUser();
    }
    // Listeners get the mode in force, which may be Follow where heading was asked for.
    trackingListeners_.notify(mode);
}

}  // namespace geo
