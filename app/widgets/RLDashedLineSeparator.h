#pragma once
// A dashed separator line: horizontal when the view is wider than high,
// vertical otherwise. Built like an interface-file view: set the frame and
// the background colour, then call awakeFromNib, which turns the
// background into the line colour and the shorter side into the line width.
// Main thread only.
#include <memory>
#include <string>

#include "platform/ui/View.h"

class RLDashedLineSeparator : public ui::View {
public:
    using ui::View::View;
    static std::shared_ptr<RLDashedLineSeparator> create(const ui::Rect& frame = {}) {
        return std::make_shared<RLDashedLineSeparator>(frame);
    }
    std::string className() const override { return "RLDashedLineSeparator"; }

    // Dash and gap lengths; used only when both are non-zero, else each is `radius`.
    double dash = 0;
    double gap = 0;
    gfx::Color lineColor = gfx::Color::black();
    // The line width (and dash and gap length when those are not both set).
    double radius = 0;

    // The background colour becomes lineColor (black when none was set),
    // the background clear, and radius the smaller side of the bounds.
    void awakeFromNib();

    // The dashes the line is stroked with.
    std::vector<double> dashPattern() const;
    // Where the line runs in the bounds (from, to); on screens of scale 1 a
    // horizontal line ends at the bottom-right corner (as the app always drew it).
    std::pair<gfx::Point, gfx::Point> lineEnds() const;

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
};
