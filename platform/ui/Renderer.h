#pragma once
// Draws view trees with gfx::Canvas so that a screen can be looked at:
// backgrounds, rounded corners, borders, shadows, clipping, contents
// images, each view's own drawing, decoration sublayers, hidden views and
// alpha. Everything is clipped to the canvas; bad geometry draws nothing.
//
// Shadows follow the layer's shadow path, or its rounded bounds when the
// layer has a background or contents (not the shape of its subviews).
// Layer masks clip when they are shape layers; other masks are ignored.
#include <memory>

#include "platform/core/Error.h"
#include "platform/core/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/View.h"

namespace ui {

// Draws `view` (its bounds at the canvas's current origin, its own
// transform and position ignored) and its subtree. Lays nothing out.
void renderInContext(const std::shared_ptr<View>& view, gfx::Canvas& canvas);
// Draws a free-standing layer tree at its frame in the canvas's coordinates.
void renderLayerInContext(const Layer& layer, gfx::Canvas& canvas);

// Lays the tree out, then draws it into an image of bounds size x scale.
// An empty or absurd size gives an empty image.
gfx::Image renderToImage(const std::shared_ptr<View>& view, double scale = 2.0);
// The same, written as PNG whole or not at all.
core::Status renderToPng(const std::shared_ptr<View>& view, const core::fs::path& path, double scale = 2.0);

}  // namespace ui
