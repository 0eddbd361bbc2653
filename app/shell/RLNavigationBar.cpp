/*
 * With clipping on, hitTest swaps a moved point for the recorded one before the inherited test
 * runs. A point not judged a moved copy becomes the new record, so each comparison is with the
 * last such point.
 */
#include "app/shell/RLNavigationBar.h"

#include "platform/core/Device.h"

std::shared_ptr<ui::View> RLNavigationBar::hitTest(ui::Point point, const ui::Event* event) {
    if (clipsTouchesToBounds_) point = originPoint(point, event);
    return ui::NavigationBar::hitTest(point, event);
}

ui::Point RLNavigationBar::originPoint(ui::Point point, const ui::Event* event) {
    if (!isOffsettedPoint(point, event)) {
        eventTime = event ? event->timestamp : 0;
        lastPoint = point;
        return point;
    }
    return lastPoint;
}

bool RLNavigationBar::isOffsettedPoint(ui::Point point, const ui::Event* event) const {
    if (core::Device::compareSystemVersion("6.0") < 0) return false;
    // After a record of (100, 50), the point (100, 40) counts as moved: 50 is past 44, 40 is short
    // of it, and they are 10 apart.
    bool moved = point.x == lastPoint.x && lastPoint.y > kHeight && point.y < kHeight && lastPoint.y - point.y < 16;
    if (core::Device::compareSystemVersion("7.0") < 0) return moved;
    double time = event ? event->timestamp : 0;
    return moved && eventTime == time;
}
