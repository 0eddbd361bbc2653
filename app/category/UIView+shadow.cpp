/*
 * Decorates views by setting properties on their layer or by hanging extra layers on it. Shadow
 * paths, masks, dashed outlines and border lines are computed from the view's size at the moment
 * of the call, so they have to be set or updated again after the size changes. The names of the
 * extra layers are the only link between calls: layerWithName finds the bottom and dashed layers
 * again, and removeRightBorder compares names itself. The bottom line and the projection box share
 * one layer, so whichever is drawn last replaces the other.
 */
#include "app/category/UIView+shadow.h"

#include "platform/core/Device.h"

namespace Shadow {

namespace {

const gfx::Color kLightGrey = gfx::RGB(231, 231, 231);
const gfx::Color kDarkGrey = gfx::RGB(201, 201, 201);

void rasterize(ui::Layer& layer, bool on) {
    // Rasterizing uses the layer's own scale, which in Core Animation is 1 by default and would
    // blur the view on denser screens.
    layer.rasterizationScale = core::Device::screenScale();
    layer.shouldRasterize = on;
}

// The mask rounding `corners` of the bounds by r.
void maskCorners(const std::shared_ptr<ui::View>& view, unsigned corners, double r) {
    if (!view) return;
    // A layer has one mask, so addRoundedBottom and setRoundedRight replace each other's result
    // rather than add up.
    auto mask = ui::ShapeLayer::layer();
    const gfx::Rect b = view->bounds();
    mask->setFrame({0, 0, b.width(), b.height()});
    mask->path = gfx::Path::roundedRect({0, 0, b.width(), b.height()}, corners, {r, r});
    view->layer()->mask = mask;
}

// The view's bottom-border layer, made and added when missing.
std::shared_ptr<ui::Layer> bottomBorderLayer(const std::shared_ptr<ui::View>& view) {
    // Content outside the bounds shows only without clipping; this also switches off the clipping
    // that an earlier round() turned on.
    view->setClipsToBounds(false);  // also the layer's masking
    if (auto existing = layerWithName(view, kBottomBorderLayerName)) return existing;
    auto layer = ui::Layer::layer();
    layer->name = kBottomBorderLayerName;
    view->layer()->addSublayer(layer);
    return layer;
}

}  // namespace

void addDropShadow(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto layer = view->layer();
    layer->shadowColor = kLightGrey;
    layer->shadowOpacity = 0.8;
    layer->shadowRadius = 1;
    layer->shadowOffset = {0, 1};
    layer->shadowPath = gfx::Path::rect(view->bounds());
    rasterize(*layer, true);
}

// Undoes what addDropShadow or setShadow made visible. The shadow colour and the rasterization
// scale stay, which does not show at opacity 0 and with rasterizing off.
void removeDropShadow(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    auto layer = view->layer();
    layer->shadowOpacity = 0;
    layer->shadowRadius = 0;
    layer->shadowOffset = {0, 0};
    layer->shadowPath.reset();
    layer->shouldRasterize = false;
}

void setShadow(const std::shared_ptr<ui::View>& view, const gfx::Color& color, double opacity, double radius,
               gfx::Size offset, gfx::Size inset, bool rasterizeIt) {
    if (!view) return;
    auto layer = view->layer();
    // A masking layer would cut off its own shadow, which lies outside the bounds. Calling round()
    // afterwards turns masking on again.
    layer->masksToBounds = false;
    layer->shadowColor = color;
    layer->shadowOpacity = opacity;
    layer->shadowRadius = radius;
    layer->shadowOffset = offset;
    layer->shadowPath = gfx::Path::rect(view->bounds().insetBy(inset.width, inset.height));
    rasterize(*layer, rasterizeIt);
}

void addBorder(const std::shared_ptr<ui::View>& view) { setBorderColor(view, gfx::Color::white(), 1.5); }

void round(const std::shared_ptr<ui::View>& view) {
    // Passes on to the overload that takes a radius: a frame 40 wide gets radius 20.
    if (view) round(view, view->frame().width() * 0.5);
}

void roundLeftRight(const std::shared_ptr<ui::View>& view) {
    if (view) round(view, view->frame().height() * 0.5);
}

void round(const std::shared_ptr<ui::View>& view, double r) {
    if (!view) return;
    view->setCornerRadius(r);
    view->setClipsToBounds(true);  // the layer masks and the view clips: one flag here
}

void setRound(const std::shared_ptr<ui::View>& view, bool) { round(view); }

void setRoundedCornerRadius(const std::shared_ptr<ui::View>& view, double r) {
    if (!view) return;
    view->layer()->masksToBounds = true;
    view->setCornerRadius(r);
}

void setShouldRasterize(const std::shared_ptr<ui::View>& view, bool on) {
    if (view) rasterize(*view->layer(), on);
}

void setAvatarBorderWidth(const std::shared_ptr<ui::View>& view, double) {
    setBorderColor(view, gfx::Color::white(), 4);
}

void setBorderColor(const std::shared_ptr<ui::View>& view, const gfx::Color& color) {
    // The width is left alone, so a layer whose border width is 0 still shows no border.
    if (view) view->layer()->borderColor = color;
}

void setBorderColor(const std::shared_ptr<ui::View>& view, const gfx::Color& color, double width) {
    if (!view) return;
    view->layer()->borderColor = color;
    view->layer()->borderWidth = width;
}

void setDashedBorder(const std::shared_ptr<ui::View>& view, const gfx::Color& color) {
    if (!view) return;
    auto border = ui::ShapeLayer::layer();
    border->name = kDashedBorderLayerName;
    border->masksToBounds = true;
    border->strokeColor = color;
    // No fill, so only the dashes cover the view's content.
    border->fillColor = std::nullopt;
    border->lineWidth = 1;
    border->lineDashPattern = {1, 1};
    view->layer()->addSublayer(border);
    // Must follow addSublayer, because updateDashedBorder finds the layer by name among the
    // sublayers; it supplies the path and frame not set above.
    updateDashedBorder(view);
}

void updateDashedBorder(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    // A layer of that name that is no ShapeLayer counts as not found, as it has no path to set.
    auto border = std::dynamic_pointer_cast<ui::ShapeLayer>(layerWithName(view, kDashedBorderLayerName));
    if (!border) return;
    border->path = gfx::Path::rect(view->bounds());
    border->setFrame(view->bounds());
}

void updateDashedBorderColor(const std::shared_ptr<ui::View>& view, const gfx::Color& color) {
    if (!view) return;
    if (auto border = std::dynamic_pointer_cast<ui::ShapeLayer>(layerWithName(view, kDashedBorderLayerName)))
        border->strokeColor = color;
    updateDashedBorder(view);
}

void addRoundedBottom(const std::shared_ptr<ui::View>& view, double r) {
    maskCorners(view, gfx::RectCornerBottomLeft | gfx::RectCornerBottomRight, r);
}

void setRoundedRight(const std::shared_ptr<ui::View>& view, double r) {
    maskCorners(view, gfx::RectCornerTopRight | gfx::RectCornerBottomRight, r);
}

void addBottomBorder(const std::shared_ptr<ui::View>& view) { addBottomBorderWidth(view, 3, kLightGrey); }

void addBottomBorderDark(const std::shared_ptr<ui::View>& view) { addBottomBorderWidth(view, 3, kDarkGrey); }

void addBottomBorderWidth(const std::shared_ptr<ui::View>& view, double w, const gfx::Color& color) {
    if (!view) return;
    auto line = bottomBorderLayer(view);
    const gfx::Rect b = view->bounds();
    line->backgroundColor = color;
    // The top of the line sits on the bottom edge: bounds of 320 by 44 with w 3 give the frame {0,
    // 44, 320, 3}.
    line->setFrame({0, b.height(), b.width(), w});
}

void drawProjection(const std::shared_ptr<ui::View>& view, gfx::Point p, const gfx::Color& color) {
    if (!view) return;
    auto box = bottomBorderLayer(view);
    const gfx::Rect f = view->frame();
    box->backgroundColor = color;
    box->setFrame({p.x, p.y, f.width(), f.height()});
}

void addRightBorderWidth(const std::shared_ptr<ui::View>& view, double w, const gfx::Color& color) {
    if (!view) return;
    auto line = ui::Layer::layer();
    line->name = kRightBorderLayerName;
    line->backgroundColor = color;
    const gfx::Rect b = view->bounds();
    line->setFrame({b.width(), 0, w, b.height()});
    view->layer()->addSublayer(line);
}

void removeRightBorder(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    // A copy of the list, so removing layers inside the loop does not disturb the iteration.
    const auto sublayers = view->layer()->sublayers();
    for (const auto& layer : sublayers)
        if (layer->name == kRightBorderLayerName) layer->removeFromSuperlayer();
}

void setRightBorder1(const std::shared_ptr<ui::View>& view, bool on) {
    if (on)
        addRightBorderWidth(view, 1, kDarkGrey);
    else
        removeRightBorder(view);
}

std::shared_ptr<ui::Layer> layerWithName(const std::shared_ptr<ui::View>& view, const std::string& name) {
    if (!view) return nullptr;
    for (const auto& layer : view->layer()->sublayers())
        if (layer->name == name) return layer;
    return nullptr;
}

}  // namespace Shadow
