#pragma once
// Shared between the Pango measurer and the canvas (not for other callers):
// the private font map and the one layout builder, so that drawn text
// breaks exactly where it was measured.
#include <mutex>

#include <pango/pangocairo.h>

#include "platform/graphics/TextMeasurer.h"

namespace gfx::text {

// Pango and fontconfig are used under this lock from any thread.
std::mutex& pangoMutex();
// The font map over the private font set (never freed).
PangoFontMap* fontMap();
// A new context on that map with the app's font options (caller unrefs).
PangoContext* newContext();
PangoFontDescription* newFontDescription(const Font& font);

struct LayoutRequest {
    const AttributedText* runs = nullptr;
    const Font* defaultFont = nullptr;
    Size constraint;
    LineBreakMode mode = LineBreakMode::WordWrap;
    int numberOfLines = 0;
    TextAlignment alignment = TextAlignment::Left;
};

// Builds the layout (caller unrefs) and fills `result` with its lines and
// size. Call with pangoMutex() held.
PangoLayout* buildLayout(PangoContext* context, const LayoutRequest& request, TextLayoutResult* result);

// Text Pango accepts: valid UTF-8 without NUL bytes.
std::string sanitize(const std::string& s);

}  // namespace gfx::text
