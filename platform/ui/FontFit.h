#pragma once
// Shrinking a one-line text's font to fit a width: labels and the system
// chrome's texts do it alike.
#include <string>

#include "platform/graphics/Font.h"

namespace ui {

// `font`, made smaller in half-point steps until `text` fits `width` on one
// line, but not below `minimumSize` points; `font` itself when it fits.
[[nodiscard]] gfx::FontPtr fontShrunkToFit(const std::string& text, const gfx::FontPtr& font, double width,
                                           double minimumSize);

}  // namespace ui
