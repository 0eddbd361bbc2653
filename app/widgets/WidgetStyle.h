#pragma once
// Colours and faces the shared widgets have in common: the accent (prompt)
// colour of pulled lists and pressed controls, the grey of their texts, the
// cream behind uncovered buttons.
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace RLWidgetStyle {

inline gfx::Color promptColor() { return gfx::RGB(74, 189, 204); }
inline gfx::Color textGrey() { return gfx::RGB(92, 92, 92); }
inline gfx::Color cream() { return gfx::RGB(251, 247, 237); }

// The app's Latin face, or the system face for Chinese texts.
inline gfx::FontPtr gothamBook(double size, bool forChinese) {
    return forChinese ? gfx::Font::systemFontOfSize(size) : gfx::Font::fontWithName("RLGotham-Book", size);
}

// The app state's Chinese-interface flag, read at the call.
bool chineseInterface();

// The app's default face at `size` for the interface language.
gfx::FontPtr defaultFont(double size);

}  // namespace RLWidgetStyle
