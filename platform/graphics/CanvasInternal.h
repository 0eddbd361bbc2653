#pragma once
// Shared by the canvas's source files (not for other callers): the pixel
// limit, the finite checks, and blend modes in Cairo's terms.
#include <cairo.h>

#include <cmath>

#include "platform/graphics/Canvas.h"

namespace gfx::canvas {

// Pixels a side, for the bitmap and for images drawn on it.
inline constexpr int kMaxPixels = 16384;

inline bool finite(double v) { return std::isfinite(v); }
inline bool finite(Point p) { return finite(p.x) && finite(p.y); }

cairo_operator_t cairoOperator(CanvasBlendMode m);

}  // namespace gfx::canvas
