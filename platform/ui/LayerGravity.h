#pragma once
// How a layer's picture is laid in its bounds, as the view picture modes
// say it: what the renderer draws and what the screen check measures.
#include "platform/graphics/Canvas.h"
#include "platform/ui/Layer.h"

namespace ui {

[[nodiscard]] gfx::ContentMode contentModeForGravity(ContentsGravity gravity);

}  // namespace ui
