/*
 * Keeps an annotation's bounding box in step with its coordinate, positions the marker and line
 * layers drawn for annotations, and lays out the callout with its arrow. A layer's place() works
 * out its frame from the current projection; hit tests, the callout anchor and the line's drawing
 * then read what that call left behind, so they follow the map only once it has run. The callout
 * adds its subviews through attach(), which needs a shared_ptr owner, and hands its arrow tip to
 * the background at layout.
 */
#include "platform/geo/TileMapLayers.h"

#include <algorithm>
#include <cmath>

#include "platform/geo/Overlay.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"

namespace geo {

namespace {

constexpr double kCalloutPadding = 10;

}  // namespace

// ---- TileAnnotation ---------------------------------------------------------------

TileAnnotation::TileAnnotation(Coordinate coordinate, std::string title)
    : Annotation(coordinate), titleText(std::move(title)), southWest_(coordinate), northEast_(coordinate) {}

void TileAnnotation::setCoordinate(Coordinate coordinate) {
    // Until a box has been built from locations, both corners follow the coordinate; afterwards
    // moving the annotation leaves the box where it is.
    if (!boxFromLocations_) southWest_ = northEast_ = coordinate;
    Annotation::setCoordinate(coordinate);
}

void TileAnnotation::setBoundingBoxFromLocations(const std::vector<Location>& locations) {
    bool any = false;
    // The corners start inside out, so the first valid location replaces both: latitude 10 gives
    // min(90, 10) = 10 and max(-90, 10) = 10.
    Coordinate sw{90, 180}, ne{-90, -180};
    for (const auto& l : locations) {
        const Coordinate& c = l.coordinate;
        if (!CoordinateIsValid(c)) continue;
        any = true;
        sw = {std::min(sw.latitude, c.latitude), std::min(sw.longitude, c.longitude)};
        ne = {std::max(ne.latitude, c.latitude), std::max(ne.longitude, c.longitude)};
    }
    // A call without a valid location also drops an earlier box, and the corners follow the
    // coordinate again.
    boxFromLocations_ = any;
    if (!any) sw = ne = coordinate();
    southWest_ = sw;
    northEast_ = ne;
    coordinateDidChange();
}

MapRect TileAnnotation::boundingMapRect() const {
    MapPoint a = MapPointForCoordinate(southWest_), b = MapPointForCoordinate(northEast_);
    return MapRectUnion(MapRectForPoint(a), MapRectForPoint(b));
}

// ---- Layers --------------------------------------------------------------------------

gfx::Point MapLayer::calloutAnchor() const {
    gfx::Rect f = frame();
    return {f.midX(), f.minY()};
}

bool MapLayer::hitTest(gfx::Point point) const { return !hidden && frame().contains(point); }

MarkerLayer::MarkerLayer(ui::ImagePtr image, gfx::Point anchorPoint) : anchor_(anchorPoint) {
    contents = std::move(image);
    contentsGravity = ui::ContentsGravity::Resize;
    setFrame({0, 0, ui::imageSize(contents).width, ui::imageSize(contents).height});
}

void MarkerLayer::place(const MapProjection&, gfx::Point p) {
    gfx::Size size = ui::imageSize(contents);
    // A 32 by 40 picture with anchor {0.5, 1} placed at (100, 200) gets its origin at (84, 160),
    // so its bottom centre is on the point.
    setFrame({p.x - anchor_.x * size.width, p.y - anchor_.y * size.height, size.width, size.height});
}

void LineShape::moveToCoordinate(Coordinate c) {
    parts_.push_back({MapPointForCoordinate(c)});
    bounds_ = MapRectUnion(bounds_, MapRectForPoint(parts_.back().back()));
}

void LineShape::addLineToCoordinate(Coordinate c) {
    // A line begun without moveToCoordinate opens its own first part, so back() below has
    // something to return.
    if (parts_.empty()) parts_.emplace_back();
    parts_.back().push_back(MapPointForCoordinate(c));
    bounds_ = MapRectUnion(bounds_, MapRectForPoint(parts_.back().back()));
}

void LineShape::place(const MapProjection& projection, gfx::Point) {
    setFrame({0, 0, projection.viewSize.width, projection.viewSize.height});
    paths_.clear();
    // No coordinate has been added yet, so there is no middle to choose a world copy by. The old
    // paths are already cleared.
    if (MapRectIsNull(bounds_)) return;
    const gfx::Rect view(0, 0, projection.viewSize.width, projection.viewSize.height);
    // The copy of the world nearest the view, like the annotation's point.
    const double shift = projection.wrapShift(bounds_.midX());
    for (const auto& part : parts_) {
        gfx::Path path = projectedLinePath(part, projection, shift, view, lineWidth, 0.25);
        if (!path.isEmpty()) paths_.push_back(std::move(path));
    }
}

bool LineShape::hitTest(gfx::Point point) const {
    if (hidden) return false;
    for (const auto& path : paths_) {
        const auto& e = path.elements();
        for (size_t i = 1; i < e.size(); ++i) {
            if (e[i].op != gfx::Path::Op::Line) continue;
            // Half the line's width counts as a hit, but at least 4 points, so a line of width 1
            // can still be tapped; one of width 12 reaches 6 points.
            if (distanceToSegment(point, e[i - 1].p[0], e[i].p[0]) <= std::max(lineWidth / 2, 4.0)) return true;
        }
    }
    return false;
}

void LineShape::drawInContext(gfx::Canvas& canvas, const gfx::Rect&) const {
    canvas.save();
    canvas.setLineWidth(lineWidth);
    canvas.setLineCap(gfx::LineCap::Round);
    canvas.setLineJoin(gfx::LineJoin::Round);
    for (const auto& path : paths_) canvas.strokePath(path, lineColor);
    canvas.restore();
}

// ---- Callout --------------------------------------------------------------------------

void CalloutBackgroundView::setArrowPoint(gfx::Point point) {
    arrowPoint_ = point;
    setNeedsLayout();
    setNeedsDisplay();
}

void CalloutBackgroundView::drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) {
    // The box ends 10 points above the arrow's tip and the triangle below fills that gap. An arrow
    // point too near the top gives a box of no height, not a negative one.
    gfx::Rect box(rect.origin.x, rect.origin.y, rect.size.width, std::max(0.0, arrowPoint_.y - 10 - rect.origin.y));
    canvas.fillRoundedRect(box, 8, gfx::Color::white());
    gfx::Path arrow;
    arrow.moveTo({arrowPoint_.x - 10, box.maxY()});
    arrow.lineTo(arrowPoint_);
    arrow.lineTo({arrowPoint_.x + 10, box.maxY()});
    arrow.close();
    canvas.fillPath(arrow, gfx::Color::white());
}

CalloutView::CalloutView() {
    background_ = std::make_shared<CalloutBackgroundView>();
    content_ = ui::Label::create();
    layer()->zPosition = 1;
}

std::shared_ptr<CalloutView> CalloutView::create() {
    auto callout = std::make_shared<CalloutView>();
    callout->attach();
    return callout;
}

void CalloutView::attach() {
    // weak_from_this() is expired during construction, so attaching waits until a shared_ptr owns
    // the callout; the flag keeps later calls from adding the subviews twice.
    if (attached_ || weak_from_this().expired()) return;
    attached_ = true;
    addSubview(background_);
    addSubview(content_);
}

void CalloutView::setContentView(std::shared_ptr<ui::View> view) {
    if (!view || view == content_) return;
    if (content_->superview().get() == this) content_->removeFromSuperview();
    content_ = std::move(view);
    if (attached_) addSubview(content_);
    setNeedsLayout();
}

void CalloutView::setBackgroundView(std::shared_ptr<CalloutBackgroundView> view) {
    if (!view || view == background_) return;
    if (background_->superview().get() == this) background_->removeFromSuperview();
    background_ = std::move(view);
    // Index 0 keeps the new background behind the content.
    if (attached_) insertSubview(background_, 0);
    setNeedsLayout();
}

void CalloutView::setTitle(const std::string& title) {
    auto label = ui::Label::create();
    label->setText(title);
    label->setFont(gfx::Font::systemFontOfSize(15));
    label->sizeToFit();
    gfx::Size s = label->bounds().size;
    // The origin doubles as the margin presentAt reads. The 40-point minimum makes even an empty
    // title's callout 60 wide, more than the arrow's 20-point base.
    label->setFrame({kCalloutPadding, kCalloutPadding, std::max(s.width, 40.0), s.height});
    setContentView(label);
}

void CalloutView::presentAt(gfx::Point tip) {
    attach();
    gfx::Rect c = content_->frame();
    // A label at x 10, 80 wide, gives 90 + 10 = 100; a negative origin adds no right margin.
    double w = c.maxX() + std::max(0.0, c.minX()), h = c.maxY() + kArrowHeight;
    setFrame({tip.x - w / 2, tip.y - h, w, h});
    layoutSubviews();
}

void CalloutView::layoutSubviews() {
    attach();
    gfx::Rect b = bounds();
    background_->setFrame(b);
    background_->setArrowPoint({b.size.width / 2, b.size.height});
}

}  // namespace geo
