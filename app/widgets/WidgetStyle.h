#pragma once
// Colours the shared widgets have in common: the accent (prompt) colour of
// pulled lists and pressed controls, the grey of their texts, the cream
// behind uncovered buttons. Faces come from UIFont+Gotham.h.
#include "platform/graphics/Color.h"

namespace RLWidgetStyle {

inline gfx::Color promptColor() { return gfx::RGB(74, 189, 204); }
inline gfx::Color textGrey() { return gfx::RGB(92, 92, 92); }
inline gfx::Color cream() { return gfx::RGB(251, 247, 237); }

}  // namespace RLWidgetStyle
