/*
 * Keeps a tree of layers and draws the gradient and shape kinds. A layer with an owning view
 * passes geometry calls on to that view, while one without uses its own frame_. Every insertion
 * ends in insertSublayer(), which takes the layer out of its old place first, so it has one parent
 * at a time. Parents hold their sublayers strongly and are pointed back to weakly, so the tree
 * does not keep itself alive.
 */
#include "platform/ui/Layer.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace ui {

Layer::~Layer() = default;

// Gives nullptr also when the owner is not held by a shared_ptr or is already being destroyed,
// since its weak reference then cannot be locked.
std::shared_ptr<View> Layer::view() const {
    if (!owner_) return nullptr;
    return std::static_pointer_cast<View>(owner_->weak_from_this().lock());
}

Rect Layer::frame() const { return owner_ ? owner_->frame() : frame_; }

void Layer::setFrame(const Rect& frame) {
    if (owner_)
        owner_->setFrame(frame);
    else
        frame_ = frame.isFinite() ? frame : frame.sanitized();
}

Rect Layer::bounds() const {
    if (owner_) return owner_->bounds();
    return {0, 0, frame_.size.width, frame_.size.height};
}

// An index past the end is clamped in insertSublayer(), so this appends, even when the layer is
// already a child.
void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size() + 1); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    for (auto p = superlayer(); p; p = p->superlayer()) {
        if (p == layer) return;  // would make a cycle
    }
    auto keep = layer;
    if (layer->superlayer().get() == this) {
        auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
        size_t from = static_cast<size_t>(it - sublayers_.begin());
        sublayers_.erase(it);
        // The index counts positions before the removal. Moving A to index 2 in [A, B, C] leaves
        // [B, C] and index 1, giving [B, A, C], so A still lands in front of C.
        if (index > from) --index;
    } else {
        layer->removeFromSuperlayer();
    }
    sublayers_.insert(sublayers_.begin() + static_cast<long>(std::min(index, sublayers_.size())), layer);
    layer->superlayer_ = weak_from_this();
}

void Layer::insertSublayerBelow(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    // An unknown sibling is no error: the layer goes on top.
    if (it == sublayers_.end()) return addSublayer(layer);
    insertSublayer(layer, static_cast<size_t>(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(const std::shared_ptr<Layer>& layer, const std::shared_ptr<Layer>& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    if (it == sublayers_.end()) return addSublayer(layer);
    insertSublayer(layer, static_cast<size_t>(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer();
    if (!parent) return;
    // The parent's list may hold the last strong reference; without this one the erase could
    // destroy the layer before superlayer_ is reset.
    auto self = shared_from_this();
    auto& list = parent->sublayers_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    superlayer_.reset();
}

// Searches depth first, a child's whole subtree before the next child, and does not test this
// layer's own name.
std::shared_ptr<Layer> Layer::sublayerNamed(const std::string& n) const {
    for (auto& l : sublayers_) {
        if (l->name == n) return l;
        if (auto found = l->sublayerNamed(n)) return found;
    }
    return nullptr;
}

void Layer::drawInContext(gfx::Canvas&, const Rect&) const {}

void Layer::addAnimation(const std::string& key) {
    // Removing the key first keeps it unique and moves a repeated one to the end.
    removeAnimationForKey(key);
    animationKeys_.push_back(key);
}

void Layer::removeAnimationForKey(const std::string& key) {
    animationKeys_.erase(std::remove(animationKeys_.begin(), animationKeys_.end(), key), animationKeys_.end());
}

void Layer::removeAllAnimations() { animationKeys_.clear(); }

void GradientLayer::drawInContext(gfx::Canvas& canvas, const Rect& rect) const {
    if (colors.empty()) return;
    // The points are fractions of the rectangle: (0.5, 0) in a 100 x 50 rectangle at (10, 20)
    // becomes (60, 20).
    Point start{rect.origin.x + startPoint.x * rect.size.width, rect.origin.y + startPoint.y * rect.size.height};
    Point end{rect.origin.x + endPoint.x * rect.size.width, rect.origin.y + endPoint.y * rect.size.height};
    gfx::Path clip = cornerRadius > 0 ? gfx::Path::roundedRect(rect, cornerRadius) : gfx::Path::rect(rect);
    canvas.fillLinearGradient(clip, colors, locations, start, end);
}

void ShapeLayer::drawInContext(gfx::Canvas& canvas, const Rect& rect) const {
    if (path.isEmpty()) return;
    // The path is in the layer's own coordinates, hence the translation; save and restore keep
    // that and the line settings from leaking into later drawing.
    canvas.save();
    canvas.translate(rect.origin.x, rect.origin.y);
    if (fillColor && !fillColor->isClear()) canvas.fillPath(path, *fillColor);
    if (strokeColor && !strokeColor->isClear() && lineWidth > 0) {
        canvas.setLineWidth(lineWidth);
        canvas.setLineCap(lineCap);
        canvas.setLineJoin(lineJoin);
        canvas.setLineDash(lineDashPattern, lineDashPhase);
        canvas.strokePath(path, *strokeColor);
    }
    canvas.restore();
}

}  // namespace ui
