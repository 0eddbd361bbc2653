#pragma once
// The status bar's clock as the screen draws it over the windows under the
// status bar's level: its text, where, and in which font and colour (for
// tools that read the screen as the eye does). Main thread only.
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class Application;

struct StatusBarClock {
    std::string text;
    gfx::Rect rect;  // on the screen; the text is centred in it on one line
    gfx::FontPtr font;
    gfx::Color color;
};

// Nothing while the status bar is hidden.
std::optional<StatusBarClock> statusBarClockOf(const Application& app);

}  // namespace ui
