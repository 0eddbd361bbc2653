#include "platform/ui/CollectionViewCell.h"

#include <cmath>

namespace ui {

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
    contentView_->setFrame(bounds());
}

// The parts become subviews once the cell is owned (a subclass's
// constructor may fill the content view before that).
void CollectionViewCell::attachParts() {
    if (attached_ || weak_from_this().expired()) return;
    attached_ = true;
    size_t i = 0;
    if (backgroundView_) insertSubview(backgroundView_, i++);
    if (selectedBackgroundView_) insertSubview(selectedBackgroundView_, i++);
    insertSubview(contentView_, i);
}

std::shared_ptr<View> CollectionViewCell::contentView() {
    attachParts();
    return contentView_;
}

void CollectionViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (!attached_) attachParts();
    else if (view) insertSubview(view, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
    if (selectedBackgroundView_ == view) return;
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    if (!attached_) attachParts();
    else if (view) insertSubviewBelow(view, contentView_);
    updateSelectionLook();
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateSelectionLook();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectionLook();
}

void CollectionViewCell::updateSelectionLook() {
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

double CollectionViewCell::fittingHeightForWidth(double width) {
    if (!std::isfinite(width) || width <= 0) return 0;
    attachParts();
    Rect f = frame();
    setFrame({f.origin, {width, f.height() > 0 && std::isfinite(f.height()) ? f.height() : 50}});
    setNeedsLayout();
    layoutIfNeeded();
    double h = contentView_->systemLayoutSizeFittingSize(LayoutFittingCompressedSize).height;
    return std::isfinite(h) ? std::max(0.0, h) : 0;
}

void CollectionViewCell::layoutSubviews() {
    attachParts();
    Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

}  // namespace ui
