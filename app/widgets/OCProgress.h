#pragma once
// A drawn progress bar: a rounded track in the remaining colour with an
// outline, and a rounded fill from the left for (current - min) of (max -
// min). Every setter redraws. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/ui/View.h"

class OCProgress : public ui::View {
public:
    explicit OCProgress(const ui::Rect& frame = {}) : ui::View(frame) { setBackgroundColor(gfx::Color::clear()); }
    static std::shared_ptr<OCProgress> create(const ui::Rect& frame = {}) {
        return std::make_shared<OCProgress>(frame);
    }
    std::string className() const override { return "OCProgress"; }

    double minValue() const { return minValue_; }
    double maxValue() const { return maxValue_; }
    double currentValue() const { return currentValue_; }
    void setMinValue(double value);
    void setMaxValue(double value);
    void setCurrentValue(double value);
    const gfx::Color& lineColor() const { return lineColor_; }
    void setLineColor(const gfx::Color& color);
    void setProgressColor(const gfx::Color& color);
    void setProgressRemainingColor(const gfx::Color& color);
    // Sets the frame and redraws.
    void setNewRect(const ui::Rect& rect);

    // How far the fill reaches before its rounded right end: the view's
    // width x (current - min) / (max - min), at most width - height;
    // nullopt when nothing is filled (no room, current at or below min, or
    // max not above min).
    std::optional<double> fillLength() const;
    // The track: (2, 2) to (W - 2, H - 2) with corners of H / 2 - 2.
    gfx::Path trackPath() const;
    // The fill, nullopt when nothing is filled: the left end alone (x 4 to
    // H / 2) for a short fill, else the capsule from x 4 to fill + H / 2.
    std::optional<gfx::Path> fillPath() const;

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;

private:
    double minValue_ = 0, maxValue_ = 1, currentValue_ = 0;
    gfx::Color lineColor_ = gfx::Color::white();
    gfx::Color progressColor_ = gfx::Color::darkGray();
    gfx::Color progressRemainingColor_ = gfx::Color::lightGray();
};
