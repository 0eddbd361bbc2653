/*
 * Steps a font down by half a point until the line fits, clamping the last step, so 10.2 with a
 * minimum of 10 ends at 10.
 */
#include "platform/ui/FontFit.h"

#include <algorithm>

#include "platform/graphics/TextMeasurer.h"

namespace ui {

gfx::FontPtr fontShrunkToFit(const std::string& text, const gfx::FontPtr& font, double width, double minimumSize) {
    auto& measurer = gfx::TextMeasurer::current();
    double size = font->pointSize();
    gfx::FontPtr candidate = font;
    while (measurer.lineWidth(text, *candidate) > width && size > minimumSize) {
        size = std::max(minimumSize, size - 0.5);
        candidate = font->fontWithSize(size);
    }
    return candidate;
}

}  // namespace ui
