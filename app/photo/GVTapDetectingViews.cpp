/*
 * Turns the end of a touch into a single, double or triple tap call on a weakly held delegate. The
 * two views have different bases and delegate types, so they share the choice of handler through
 * the dispatchTaps template rather than a common class. Each touchesEnded reports the tap first
 * and then passes the same touches on.
 */
#include "app/photo/GVTapDetectingViews.h"

namespace {

// One of the touches decides, by its tap count.
template <class V>
void dispatchTaps(V& view, const std::vector<ui::Touch>& touches) {
    if (touches.empty()) return;
    // The other touches are ignored, so two fingers lifted together give one call at most.
    const ui::Touch& touch = touches.front();
    switch (touch.tapCount) {
    case 1:
        view.handleSingleTap(touch);
        break;
    case 2:
        view.handleDoubleTap(touch);
        break;
    case 3:
        view.handleTripleTap(touch);
        break;
    // A count of 0 or above 3 calls no handler, yet the caller still forwards the touches.
    default:
        break;
    }
}

}  // namespace

GVTapDetectingImageView::GVTapDetectingImageView(const ui::Rect& frame) : ui::ImageView(frame) {
    userInteractionEnabled = true;
}

void GVTapDetectingImageView::touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event* event) {
    dispatchTaps(*this, touches);
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void GVTapDetectingImageView::handleSingleTap(const ui::Touch& touch) {
    // The locked pointer keeps the delegate alive during the call; an expired or unset one means
    // the tap is dropped.
    if (auto d = tapDelegate.lock()) d->imageViewSingleTapDetected(*this, touch);
}
void GVTapDetectingImageView::handleDoubleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate.lock()) d->imageViewDoubleTapDetected(*this, touch);
}
void GVTapDetectingImageView::handleTripleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate.lock()) d->imageViewTripleTapDetected(*this, touch);
}

GVTapDetectingView::GVTapDetectingView(const ui::Rect& frame) : ui::View(frame) { userInteractionEnabled = true; }

void GVTapDetectingView::touchesEnded(const std::vector<ui::Touch>& touches, const ui::Event* event) {
    dispatchTaps(*this, touches);
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void GVTapDetectingView::handleSingleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate.lock()) d->viewSingleTapDetected(*this, touch);
}
void GVTapDetectingView::handleDoubleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate.lock()) d->viewDoubleTapDetected(*this, touch);
}
void GVTapDetectingView::handleTripleTap(const ui::Touch& touch) {
    if (auto d = tapDelegate.lock()) d->viewTripleTapDetected(*this, touch);
}
