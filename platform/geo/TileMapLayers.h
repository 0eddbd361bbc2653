#pragma once
// What a tile map view draws for its annotations: the annotation with a
// type tag, user info and a bounding box; the layers its delegate makes for
// them (a marker picture with an anchor point, a line shape through
// coordinates); and the callout shown over a selected marker, with a
// replaceable content view and background view.
//
// Layers are sublayers of the map view's layer, placed by the map after
// every move (MapLayer::place). Main thread only; shared_ptr throughout.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/geo/Annotation.h"
#include "platform/geo/MapGeometry.h"
#include "platform/geo/MapProjection.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace geo {

// An annotation of a tile map. The bounding box (south-west and north-east)
// decides when it is in sight; by default it is the coordinate itself.
class TileAnnotation : public Annotation {
public:
    TileAnnotation(Coordinate coordinate, std::string title);
    static std::shared_ptr<TileAnnotation> create(Coordinate coordinate, std::string title) {
        return std::make_shared<TileAnnotation>(coordinate, std::move(title));
    }

    std::string titleText;
    std::string title() const override { return titleText; }
    // The caller's tag of what this is (a line, a point, ...).
    std::string annotationType;
    std::any userInfo;

    Coordinate southWest() const { return southWest_; }
    Coordinate northEast() const { return northEast_; }
    // The box around the locations' coordinates (invalid ones are left out);
    // no valid location leaves the box on the coordinate.
    void setBoundingBoxFromLocations(const std::vector<Location>& locations);
    void setCoordinate(Coordinate coordinate) override;
    MapRect boundingMapRect() const;

private:
    Coordinate southWest_;
    Coordinate northEast_;
    bool boxFromLocations_ = false;
};

// A layer drawn for an annotation. The map calls place() after every move
// with the projection and the annotation's point in view coordinates.
class MapLayer : public ui::Layer {
public:
    bool canShowCallout = false;
    virtual void place(const MapProjection& projection, gfx::Point point) = 0;
    // Where a callout's arrow points (the map view's coordinates): the top
    // centre of the layer.
    virtual gfx::Point calloutAnchor() const;
    // Whether a tap at `point` (the map view's coordinates) hits the layer.
    virtual bool hitTest(gfx::Point point) const;
};

// A picture whose `anchorPoint` (0..1 of its size) sits on the point.
class MarkerLayer : public MapLayer {
public:
    MarkerLayer(ui::ImagePtr image, gfx::Point anchorPoint = {0.5, 0.5});
    static std::shared_ptr<MarkerLayer> create(ui::ImagePtr image, gfx::Point anchorPoint = {0.5, 0.5}) {
        return std::make_shared<MarkerLayer>(std::move(image), anchorPoint);
    }
    ui::ImagePtr image() const { return contents; }
    gfx::Point anchorPoint() const { return anchor_; }
    void place(const MapProjection& projection, gfx::Point point) override;

private:
    gfx::Point anchor_;
};

// A line through coordinates: moveToCoordinate starts a new part,
// addLineToCoordinate continues it. The layer covers the map view and is
// drawn culled to it and thinned to what a pixel shows.
class LineShape : public MapLayer {
public:
    static std::shared_ptr<LineShape> create() { return std::make_shared<LineShape>(); }
    gfx::Color lineColor = gfx::Color::black();
    double lineWidth = 1;
    void moveToCoordinate(Coordinate coordinate);
    void addLineToCoordinate(Coordinate coordinate);
    const std::vector<std::vector<MapPoint>>& parts() const { return parts_; }

    void place(const MapProjection& projection, gfx::Point point) override;
    bool hitTest(gfx::Point point) const override;
    void drawInContext(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    std::vector<std::vector<MapPoint>> parts_;
    MapRect bounds_ = kMapRectNull;
    std::vector<gfx::Path> paths_;  // as last placed
};

// The background of a callout. It is told where the arrow points (its own
// coordinates) whenever the callout is laid out; the default draws a white
// rounded box with an arrow there.
class CalloutBackgroundView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "CalloutBackgroundView"; }
    gfx::Point arrowPoint() const { return arrowPoint_; }
    virtual void setArrowPoint(gfx::Point point);
    void drawRect(gfx::Canvas& canvas, const gfx::Rect& rect) override;

private:
    gfx::Point arrowPoint_;
};

// The callout over a selected marker: the content view keeps its own frame
// (its origin is the margin), the callout is as wide as the content plus
// that margin on both sides and as tall as the content plus the arrow, and
// the background fills it. The map places it so that the arrow's tip is at
// the marker's callout anchor.
class CalloutView : public ui::View {
public:
    static constexpr double kArrowHeight = 26;
    CalloutView();
    static std::shared_ptr<CalloutView> create();
    std::string className() const override { return "CalloutView"; }

    std::shared_ptr<ui::View> contentView() const { return content_; }
    void setContentView(std::shared_ptr<ui::View> view);
    std::shared_ptr<CalloutBackgroundView> backgroundView() const { return background_; }
    void setBackgroundView(std::shared_ptr<CalloutBackgroundView> view);
    // A plain content: the title in a label.
    void setTitle(const std::string& title);

    // Sizes the callout to its content and puts the arrow's tip at `tip`
    // (superview coordinates).
    void presentAt(gfx::Point tip);
    void layoutSubviews() override;

private:
    void attach();
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<CalloutBackgroundView> background_;
    bool attached_ = false;
};

}  // namespace geo
