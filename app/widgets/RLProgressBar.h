#pragma once
// A thin progress bar: a line of barColor as thick as the view, from the
// left edge to the progress share of the width, on a translucent black
// background. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

class RLProgressBar : public ui::View {
public:
    explicit RLProgressBar(const ui::Rect& frame = {});
    static std::shared_ptr<RLProgressBar> create(const ui::Rect& frame = {}) {
        return std::make_shared<RLProgressBar>(frame);
    }
    std::string className() const override { return "RLProgressBar"; }

    double progress() const { return progress_; }
    // Kept within 0..1 (NaN counts as 0); redraws.
    void setProgress(double progress);
    const gfx::Color& barColor() const { return barColor_; }
    void setBarColor(const gfx::Color& color) { barColor_ = color; }

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;

private:
    double progress_ = 0;
    gfx::Color barColor_ = gfx::RGB(186, 212, 36);
};
