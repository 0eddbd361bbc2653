/*
 * Paints a tree of views and layers onto a canvas, for an image or a PNG file. drawView() handles
 * views and renderLayerInContext() bare layers; each sets up coordinates and an opacity group,
 * then calls drawBody(), which paints in a fixed order and recurses into sublayers and, through a
 * callback, subviews. Saves and restores are paired so that clips and transforms do not reach
 * siblings.
 */
#include "platform/ui/Renderer.h"

#include "platform/ui/LayerGravity.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace ui {

namespace {

using gfx::Canvas;
using gfx::Path;

// A zero, negative, NaN or infinite radius gives plain square corners.
Path shapeOf(const Rect& b, double radius) {
    return radius > 0 && std::isfinite(radius) ? Path::roundedRect(b, radius) : Path::rect(b);
}

// Sorts a copy, leaving the owner's list as it is. The sort is stable, so items of equal zPosition
// keep their order and the later one is painted on top.
template <class T>
std::vector<std::shared_ptr<T>> byZPosition(const std::vector<std::shared_ptr<T>>& items,
                                            double (*z)(const std::shared_ptr<T>&)) {
    auto sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [z](auto& a, auto& b) { return z(a) < z(b); });
    return sorted;
}

double layerZ(const std::shared_ptr<Layer>& l) { return l->zPosition; }
double viewZ(const std::shared_ptr<View>& v) { return v->layer()->zPosition; }

// Background, contents, own drawing, sublayers, children, then the border
// on top of everything, as layers compose.
template <class OwnDrawing, class Children>
void drawBody(const Layer& layer, const Rect& b, Canvas& c, OwnDrawing&& own, Children&& children) {
    double radius = std::max(0.0, layer.cornerRadius);
    bool hasFill = layer.backgroundColor && !layer.backgroundColor->isClear();
    if (layer.shadowOpacity > 0 && (layer.shadowPath || hasFill || layer.contents)) {
        Color sc = layer.shadowColor.value_or(Color::black());
        sc = sc.withAlpha(sc.a() * std::clamp(layer.shadowOpacity, 0.0, 1.0));
        // Drawn before the clips below are set, so neither a mask nor masksToBounds cuts the
        // shadow off.
        c.drawShadow(layer.shadowPath ? *layer.shadowPath : shapeOf(b, radius), layer.shadowOffset, layer.shadowRadius, sc);
    }
    c.save();
    if (auto mask = std::dynamic_pointer_cast<ShapeLayer>(layer.mask)) {
        Path p = mask->path;
        Rect mf = mask->frame();
        // The mask's path is relative to the mask's own frame; this moves the copy into the
        // layer's coordinates.
        p.applyTransform(AffineTransform::translation(mf.origin.x, mf.origin.y));
        c.clipToPath(p);
    } else if (layer.mask) {
        // A plain mask shows what lies under its filled (or image) frame;
        // an empty one shows nothing.
        const Layer& mask = *layer.mask;
        const bool covers = (mask.backgroundColor && !mask.backgroundColor->isClear()) || mask.contents;
        Rect mf = mask.frame().sanitized();
        c.clipToPath(covers ? shapeOf(mf, std::max(0.0, mask.cornerRadius)) : Path::rect({0, 0, 0, 0}));
    }
    if (layer.masksToBounds) c.clipToPath(shapeOf(b, radius));
    if (hasFill) c.fillPath(shapeOf(b, radius), *layer.backgroundColor);
    if (layer.contents) {
        c.save();
        // Contents follow the rounded corners even without masksToBounds. The inner save and
        // restore keep this clip off the sublayers and subviews.
        if (radius > 0) c.clipToPath(shapeOf(b, radius));
        c.drawImage(*layer.contents, b, contentModeForGravity(layer.contentsGravity));
        c.restore();
    }
    layer.drawInContext(c, b);
    own();
    for (auto& sub : byZPosition(layer.sublayers(), layerZ)) renderLayerInContext(*sub, c);
    children();
    c.restore();
    // Comes after the restore, so the mask and bounds clips do not cut the border.
    if (layer.borderWidth > 0 && !layer.borderColor.isClear()) {
        double bw = layer.borderWidth;
        c.save();
        c.setLineWidth(bw);
        c.setLineDash({});
        // A stroke straddles its path, so the path is inset by half the width. With width 2 and
        // radius 8 it is inset by 1 with radius 7, and its outer edge meets the bounds.
        c.strokePath(shapeOf(b.insetBy(bw / 2, bw / 2), std::max(0.0, radius - bw / 2)), layer.borderColor);
        c.restore();
    }
}

void drawView(const std::shared_ptr<View>& view, Canvas& c, bool root) {
    if (view->isHidden() || view->alpha() <= 0.001) return;
    Size size = view->bounds().size;
    if (size.width < 0 || size.height < 0) return;  // negative sizes draw nothing
    auto layer = view->layer();
    Rect b = view->bounds().standardized();
    c.save();
    // The root's own position and transform are left out: its bounds origin goes to the canvas
    // origin. Other views are placed in their superview.
    if (root)
        c.translate(-b.origin.x, -b.origin.y);
    else
        c.concat(view->transformToSuperview());
    Rect clip = c.clipBounds();
    // A view outside the clip skips its own drawing but still visits its subviews, which may reach
    // beyond its bounds unless it masks to them.
    bool visible = !clip.intersection(b).isEmpty();
    if (!visible && layer->masksToBounds) {
        c.restore();  // nothing of it or its subviews can show
        return;
    }
    // Grouping applies alpha once to the finished picture, so overlapping subviews do not show
    // through each other.
    bool group = view->alpha() < 1;
    if (group) c.beginGroup();
    auto own = [&] {
        if (!visible) return;
        c.save();
        view->drawRect(c, b);
        c.restore();
    };
    // A text field shows its text from an inner view on the platform, so
    // plates and lines added to its layer stay behind the text.
    const bool textAboveLayers = dynamic_cast<const TextField*>(view.get()) != nullptr;
    drawBody(
        *layer, b, c,
        [&] {
            if (!textAboveLayers) own();
        },
        [&] {
            if (textAboveLayers) own();
            for (auto& sub : byZPosition(view->subviews(), viewZ)) drawView(sub, c, false);
        });
    if (group) c.endGroup(view->alpha());
    c.restore();
}

}  // namespace

void renderLayerInContext(const Layer& layer, Canvas& c) {
    if (layer.hidden || layer.opacity <= 0.001) return;
    Rect f = layer.frame().sanitized();
    Rect b{0, 0, f.size.width, f.size.height};
    c.save();
    // Moves to the centre, transforms there, then steps back half the size, so the transform acts
    // about the middle. A frame at (10, 20) sized 100 x 40 goes to (60, 40) and back by (50, 20).
    c.translate(f.midX(), f.midY());
    c.concat(layer.transform);
    c.translate(-f.size.width / 2, -f.size.height / 2);
    bool group = layer.opacity < 1;
    if (group) c.beginGroup();
    drawBody(layer, b, c, [] {}, [] {});
    if (group) c.endGroup(layer.opacity);
    c.restore();
}

void renderInContext(const std::shared_ptr<View>& view, Canvas& canvas) {
    if (!view || !canvas.valid()) return;
    drawView(view, canvas, true);
}

gfx::Image renderToImage(const std::shared_ptr<View>& view, double scale) {
    if (!view) return {};
    // Pending layout is settled first, because the canvas size and the drawing both depend on it.
    view->layoutIfNeeded();
    Canvas canvas(view->bounds().standardized().size, scale);
    if (!canvas.valid()) return {};
    renderInContext(view, canvas);
    return canvas.image();
}

// Takes the same steps as renderToImage() but reports why it failed: code 1 for no view, code 2
// for an unusable size, otherwise the result of writing the file.
core::Status renderToPng(const std::shared_ptr<View>& view, const core::fs::path& path, double scale) {
    if (!view) return core::Error("ui.Renderer", 1, "no view to draw");
    view->layoutIfNeeded();
    Canvas canvas(view->bounds().standardized().size, scale);
    if (!canvas.valid()) return core::Error("ui.Renderer", 2, "nothing to draw: the view has no usable size");
    renderInContext(view, canvas);
    return canvas.writePng(path);
}

gfx::ContentMode contentModeForGravity(ContentsGravity g) {
    switch (g) {
        case ContentsGravity::Resize: return ContentMode::ScaleToFill;
        case ContentsGravity::ResizeAspect: return ContentMode::ScaleAspectFit;
        case ContentsGravity::ResizeAspectFill: return ContentMode::ScaleAspectFill;
        case ContentsGravity::Center: return ContentMode::Center;
        case ContentsGravity::Top: return ContentMode::Top;
        case ContentsGravity::Bottom: return ContentMode::Bottom;
        case ContentsGravity::Left: return ContentMode::Left;
        case ContentsGravity::Right: return ContentMode::Right;
        case ContentsGravity::TopLeft: return ContentMode::TopLeft;
        case ContentsGravity::TopRight: return ContentMode::TopRight;
        case ContentsGravity::BottomLeft: return ContentMode::BottomLeft;
        case ContentsGravity::BottomRight: return ContentMode::BottomRight;
    }
    // Reached only by a value outside the cases above, which is stretched like Resize.
    return ContentMode::ScaleToFill;
}

}  // namespace ui
