/*
 * Implements the measuring, selection look and layout of reusable views and cells. A cell hands
 * its content and background views to parts_, attaches them when first needed, and resizes them in
 * layoutSubviews, which measuring also relies on.
 */
#include "platform/ui/CollectionViewCell.h"

#include <cmath>

namespace ui {

// The view keeps the measuring width afterwards, as the old frame is not restored. A height that
// is zero, negative or not finite is replaced by 50 before measuring.
double CollectionReusableView::fittingHeightForWidth(double width) {
    if (!std::isfinite(width) || width <= 0) return 0;
    Rect f = frame();
    setFrame({f.origin, {width, f.height() > 0 && std::isfinite(f.height()) ? f.height() : 50}});
    setNeedsLayout();
    double h = systemLayoutSizeFittingSize(LayoutFittingCompressedSize).height;
    return std::isfinite(h) ? std::max(0.0, h) : 0;
}

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect{0, 0, 50, 50}) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) {
    parts_.content->setFrame(bounds());
}

std::shared_ptr<View> CollectionViewCell::contentView() {
    parts_.attach(*this);
    return parts_.content;
}

void CollectionViewCell::setBackgroundView(const std::shared_ptr<View>& view) { parts_.setBackground(*this, view); }

void CollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    parts_.setSelectedBackground(*this, view);
    // A background set while the cell is already selected must get its visibility now, not at the
    // next state change.
    parts_.showSelected(selected_ || highlighted_);
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    // Either flag keeps the selected look, so ending a highlight on a selected cell changes
    // nothing.
    parts_.showSelected(selected_ || highlighted_);
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    parts_.showSelected(selected_ || highlighted_);
}

double CollectionViewCell::fittingHeightForWidth(double width) {
    if (!std::isfinite(width) || width <= 0) return 0;
    parts_.attach(*this);
    Rect f = frame();
    setFrame({f.origin, {width, f.height() > 0 && std::isfinite(f.height()) ? f.height() : 50}});
    setNeedsLayout();
    // The content view gets its new width in layoutSubviews, so layout must run before it is
    // measured.
    layoutIfNeeded();
    double h = parts_.content->systemLayoutSizeFittingSize(LayoutFittingCompressedSize).height;
    return std::isfinite(h) ? std::max(0.0, h) : 0;
}

void CollectionViewCell::layoutSubviews() {
    parts_.attach(*this);
    parts_.content->setFrame(bounds());
    parts_.layout(bounds());
}

}  // namespace ui
