#pragma once
// A slider between minimumValue and maximumValue. Dragging the thumb moves
// the value with the finger and sends ValueChanged while moving
// (continuous) or once at the end; setValue in code sends nothing.
#include "platform/ui/Control.h"

namespace ui {

class Slider : public Control {
public:
    using Control::Control;
    static std::shared_ptr<Slider> create(const Rect& frame = {}) { return std::make_shared<Slider>(frame); }
    std::string className() const override { return "Slider"; }

    double value() const { return value_; }
    // Clamped to the range; NaN is ignored.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return min_; }
    double maximumValue() const { return max_; }
    void setMinimumValue(double v);
    void setMaximumValue(double v);
    bool continuous = true;
    std::optional<Color> minimumTrackTintColor;
    std::optional<Color> maximumTrackTintColor;
    std::optional<Color> thumbTintColor;
    ImagePtr thumbImage;
    ImagePtr minimumTrackImage;
    ImagePtr maximumTrackImage;

    // The value under a point of the bounds.
    double valueForPoint(Point p) const;
    Rect trackRectForBounds(const Rect& bounds) const;
    Rect thumbRectForBounds(const Rect& bounds) const;

    Size sizeThatFits(Size size) const override { return {size.width > 0 ? size.width : 118, 31}; }
    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void endTracking(const Touch& touch, const Event* event) override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    bool moveTo(const Touch& touch);
    double value_ = 0;
    double min_ = 0;
    double max_ = 1;
    bool moved_ = false;
};

}  // namespace ui
