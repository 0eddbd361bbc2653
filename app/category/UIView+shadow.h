#pragma once
// Layer decorations of hand-laid-out screens: drop shadows, rounded
// corners and circles, borders, dashed frames, and border lines drawn as
// extra named layers just outside a view's edges. Some exist for the
// run-time attributes of interface files (setRound, setAvatarBorderWidth).
// Colours are the app's fixed greys unless given. A nullptr view is left
// alone. Main thread only.
#include <memory>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace Shadow {

// Names of the decoration layers (found again by name, so repeated calls
// move the same line).
inline constexpr const char* kBottomBorderLayerName = "RLBottomBorderLayer";
inline constexpr const char* kRightBorderLayerName = "RLRightBorderLayer";
inline constexpr const char* kDashedBorderLayerName = "dashedBorder";

// A light grey shadow one point below, along the bounds; rasterized.
void addDropShadow(const std::shared_ptr<ui::View>& view);
void removeDropShadow(const std::shared_ptr<ui::View>& view);
// Stops masking; the shadow path is the bounds inset by `inset` (width
// horizontally, height vertically).
void setShadow(const std::shared_ptr<ui::View>& view, const gfx::Color& color, double opacity, double radius,
               gfx::Size offset, gfx::Size inset, bool rasterize);

// A white border 1.5 wide.
void addBorder(const std::shared_ptr<ui::View>& view);
// Corner radius half the frame width (a circle for a square view).
void round(const std::shared_ptr<ui::View>& view);
// Corner radius half the frame height (a pill).
void roundLeftRight(const std::shared_ptr<ui::View>& view);
// Corner radius r; the layer masks and the view clips.
void round(const std::shared_ptr<ui::View>& view, double r);
// For interface files: round(view); the flag is not looked at.
void setRound(const std::shared_ptr<ui::View>& view, bool flag);
void setRoundedCornerRadius(const std::shared_ptr<ui::View>& view, double r);
// Rasterized at the screen's scale, or not.
void setShouldRasterize(const std::shared_ptr<ui::View>& view, bool rasterize);
// For interface files: a white border 4 wide, whatever the width given.
void setAvatarBorderWidth(const std::shared_ptr<ui::View>& view, double width);
void setBorderColor(const std::shared_ptr<ui::View>& view, const gfx::Color& color);
void setBorderColor(const std::shared_ptr<ui::View>& view, const gfx::Color& color, double width);

// Adds a dashed (1 on, 1 off) outline of the bounds, one point wide, as a
// new "dashedBorder" layer on each call.
void setDashedBorder(const std::shared_ptr<ui::View>& view, const gfx::Color& color);
// The "dashedBorder" layer follows the current bounds.
void updateDashedBorder(const std::shared_ptr<ui::View>& view);
void updateDashedBorderColor(const std::shared_ptr<ui::View>& view, const gfx::Color& color);

// The layer's mask rounds only the bottom (or right) corners by r.
void addRoundedBottom(const std::shared_ptr<ui::View>& view, double r);
void setRoundedRight(const std::shared_ptr<ui::View>& view, double r);

// A line w high just below the bottom edge, outside the bounds (the view
// stops clipping). One line per view: a second call moves and recolours it.
void addBottomBorder(const std::shared_ptr<ui::View>& view);  // 3, RGB 231
void addBottomBorderDark(const std::shared_ptr<ui::View>& view);  // 3, RGB 201
void addBottomBorderWidth(const std::shared_ptr<ui::View>& view, double w, const gfx::Color& color);
// The bottom border's layer becomes a solid box of the view's size offset
// by p, showing outside the bounds (instead of the bottom line).
void drawProjection(const std::shared_ptr<ui::View>& view, gfx::Point p, const gfx::Color& color);
// Adds a line w wide just right of the right edge (a new layer each call).
void addRightBorderWidth(const std::shared_ptr<ui::View>& view, double w, const gfx::Color& color);
// Removes every right-border line.
void removeRightBorder(const std::shared_ptr<ui::View>& view);
// true: a one-point RGB 201 right border; false: removeRightBorder.
void setRightBorder1(const std::shared_ptr<ui::View>& view, bool on);
// The first direct sublayer of the view's layer with that name, or nullptr.
std::shared_ptr<ui::Layer> layerWithName(const std::shared_ptr<ui::View>& view, const std::string& name);

}  // namespace Shadow
