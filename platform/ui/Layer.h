#pragma once
// Layers: the styling a view's drawing is made of (background, corner
// radius, border, shadow, contents image, opacity) and extra sublayers the
// app adds for decoration (a bottom border line, a gradient, a shape with a
// path). Every view has one layer that stores its styling; its geometry is
// the view's. A free-standing layer has its own frame in its superlayer.
//
// The renderer draws a view as: shadow, background, contents image, the
// view's own drawing, sublayers in order, border, then subviews.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class View;

using gfx::AffineTransform;
using gfx::Color;
using gfx::Point;
using gfx::Rect;
using gfx::Size;
using ImagePtr = std::shared_ptr<const gfx::Image>;
// Paths for shape layers, shadow paths and drawing.
using BezierPath = gfx::Path;

// How a layer's contents image fills its bounds (same meanings as the view
// content modes).
enum class ContentsGravity { Resize, ResizeAspect, ResizeAspectFill, Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    virtual ~Layer();
    static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

    // Geometry: a view's layer answers the view's frame and bounds.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const;
    // The view this layer belongs to, or nullptr for a free-standing layer.
    std::shared_ptr<View> view() const;

    std::optional<Color> backgroundColor;  // nullopt draws nothing (clear)
    double cornerRadius = 0;
    bool masksToBounds = false;
    double borderWidth = 0;
    Color borderColor = Color::black();
    std::optional<Color> shadowColor;  // nullopt: black
    double shadowOpacity = 0;          // 0 draws no shadow
    double shadowRadius = 3;
    Size shadowOffset{0, -3};
    std::optional<gfx::Path> shadowPath;
    double opacity = 1;
    bool hidden = false;
    double zPosition = 0;
    std::string name;
    ImagePtr contents;
    ContentsGravity contentsGravity = ContentsGravity::Resize;
    double contentsScale = 1;
    bool shouldRasterize = false;
    double rasterizationScale = 1;
    AffineTransform transform;              // about the layer's centre
    // Clips this layer to the mask's path (a shape layer) or to its frame
    // where it has a fill or contents (a plain layer); a plain mask with
    // neither hides the layer. Frames are in this layer's coordinates.
    std::shared_ptr<Layer> mask;

    // Sublayers (decoration). Adding removes the layer from its old parent.
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, size_t index);
    void insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling);
    void removeFromSuperlayer();
    std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }
    // First sublayer (depth first) with that name, or nullptr.
    std::shared_ptr<Layer> sublayerNamed(const std::string& name) const;

    // Draws this layer's own content (fill, gradient, shape) into `rect`,
    // after the background and before the sublayers. Subclasses override.
    virtual void drawInContext(gfx::Canvas& canvas, const Rect& rect) const;

    // Animations are recorded by key so they can be listed and removed;
    // they do not change the layer's values.
    void addAnimation(const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::vector<std::string> animationKeys() const { return animationKeys_; }

private:
    friend class View;
    View* owner_ = nullptr;  // set and cleared by the owning view
    std::weak_ptr<Layer> superlayer_;
    Rect frame_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::vector<std::string> animationKeys_;
};

// A linear gradient over the layer's bounds; points are in unit coordinates
// (0,0 top left, 1,1 bottom right).
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> layer() { return std::make_shared<GradientLayer>(); }
    std::vector<Color> colors;
    std::vector<double> locations;  // empty: evenly spread
    Point startPoint{0.5, 0};
    Point endPoint{0.5, 1};
    void drawInContext(gfx::Canvas& canvas, const Rect& rect) const override;
};

// A path in the layer's coordinates, filled and stroked.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> layer() { return std::make_shared<ShapeLayer>(); }
    gfx::Path path;
    std::optional<Color> fillColor = Color::black();
    std::optional<Color> strokeColor;
    double lineWidth = 1;
    std::vector<double> lineDashPattern;
    double lineDashPhase = 0;
    gfx::LineCap lineCap = gfx::LineCap::Butt;
    gfx::LineJoin lineJoin = gfx::LineJoin::Miter;
    double strokeStart = 0;  // kept for the app; the whole path is drawn
    double strokeEnd = 1;
    void drawInContext(gfx::Canvas& canvas, const Rect& rect) const override;
};

}  // namespace ui
