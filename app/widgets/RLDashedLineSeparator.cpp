/*
 * Strokes one dashed line from the view's top-left corner along its longer side, in the colour and
 * width that awakeFromNib takes from the view, so a later resize moves the line's ends but leaves
 * its width.
 */
#include "app/widgets/RLDashedLineSeparator.h"

#include <algorithm>

#include "platform/core/Device.h"

void RLDashedLineSeparator::awakeFromNib() {
    // Read before the next line clears the background, or the line itself would turn out
    // transparent.
    lineColor = backgroundColor().value_or(gfx::Color::black());
    setBackgroundColor(gfx::Color::clear());
    const gfx::Rect b = bounds();
    radius = std::min(b.width(), b.height());
}

std::vector<double> RLDashedLineSeparator::dashPattern() const {
    // One zero discards both values: dash 4 with gap 0 and radius 1 gives {1, 1}.
    if (dash != 0 && gap != 0) return {dash, gap};
    return {radius, radius};
}

std::pair<gfx::Point, gfx::Point> RLDashedLineSeparator::lineEnds() const {
    const gfx::Rect b = bounds();
    const gfx::Point from{b.minX(), b.minY()};
    // A square view counts as vertical.
    if (b.width() > b.height()) {
        if (core::Device::screenScale() != 1) return {from, {b.maxX(), b.minY()}};
        return {from, {b.maxX(), b.maxY()}};
    }
    return {from, {b.minX(), b.maxY()}};
}

void RLDashedLineSeparator::drawRect(gfx::Canvas& canvas, const ui::Rect&) {
    // Nothing to stroke without a width; a dash of no length would stall the stroke.
    const auto dashes = dashPattern();
    if (!(radius > 0) || !std::all_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; })) return;
    const auto [from, to] = lineEnds();
    canvas.save();
    canvas.setLineDash(dashes, 0);
    canvas.setLineWidth(radius);
    canvas.drawLine(from, to, lineColor);
    canvas.restore();
}
