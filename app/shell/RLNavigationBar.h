#pragma once
// A navigation bar that can keep touches just below it for the content.
// The system hit-tests a touch less than 16 points below the bar's 44-point
// line a second time, with the point moved up into the bar; with
// clipsTouchesToBounds on, that second test is given back the touch's own
// position, so the touch reaches the view under the bar. RLNavigationController
// switches it on for the place page only.
//
// Main thread only.
#include <memory>

#include "platform/ui/NavigationBar.h"

class RLNavigationBar : public ui::NavigationBar {
public:
    static std::shared_ptr<RLNavigationBar> create() { return std::make_shared<RLNavigationBar>(); }
    std::string className() const override { return "RLNavigationBar"; }

    bool clipsTouchesToBounds() const { return clipsTouchesToBounds_; }
    void setClipsTouchesToBounds(bool clips) { clipsTouchesToBounds_ = clips; }
    // The timestamp of the last event whose point was recorded, and that point.
    double eventTime = 0;
    ui::Point lastPoint;

    std::shared_ptr<ui::View> hitTest(ui::Point point, const ui::Event* event) override;
    // The point itself, recorded with the event's time, unless it is the
    // moved second test of the recorded touch; then the recorded point.
    ui::Point originPoint(ui::Point point, const ui::Event* event);
    // Whether `point` is the system's moved copy of lastPoint: on 7.0 and
    // later the same event time, the same x, lastPoint below 44 and point
    // above it, less than 16 apart; on 6.x the same without the time; never
    // before 6.0.
    bool isOffsettedPoint(ui::Point point, const ui::Event* event) const;

private:
    bool clipsTouchesToBounds_ = false;
};
