#pragma once
// Circular avatar pictures: the picture drawn into a rectangle's size,
// clipped to corners of half the width (a circle for a square), alone or
// inside a coloured ring. Drawn at the screen's scale. Any thread.
#include "platform/graphics/Color.h"
#include "platform/ui/Layer.h"

namespace Avatar {

// nullptr for no picture; an empty picture for an empty or absurd rectangle.
ui::ImagePtr roundedImageWithBounds(const ui::ImagePtr& image, const gfx::Rect& bounds);
// The same inside a ring of `borderColor`, `borderWidth` wide: the picture
// is clipped to corners of half its own (narrower) width.
ui::ImagePtr roundedImageWithBounds(const ui::ImagePtr& image, const gfx::Rect& bounds, double borderWidth,
                                    const gfx::Color& borderColor);

}  // namespace Avatar
