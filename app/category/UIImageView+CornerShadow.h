#pragma once
// Circular pictures with a soft shadow or a coloured ring. Both wrap the
// image view in a new container that takes its place (frame and
// superview); the image view moves into the container. Main thread only.
#include <memory>
#include <optional>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"

namespace CornerShadow {

// Only `style` 0 does anything: the image view becomes a circle in a
// container with a black oval shadow (opacity 0.8, radius 5). Answers the
// container (nullptr when nothing changed).
std::shared_ptr<ui::View> setRoundedShadow(const std::shared_ptr<ui::ImageView>& imageView, int style);
// A circle inside a ring of `color`, `borderWidth` wide: the container has
// the colour as background and the image view its bounds inset by the
// width. Answers the container.
std::shared_ptr<ui::View> setRoundedBorder(const std::shared_ptr<ui::ImageView>& imageView, int borderWidth,
                                           const gfx::Color& color);
// Replaces the image by a resizable copy with the cap insets given as
// "{top, left, bottom, right}" (interface files). A text that does not
// parse leaves the image as it was and answers false.
bool setResizableCapInsets(const std::shared_ptr<ui::ImageView>& imageView, std::string_view insets);
// "{top, left, bottom, right}" (spaces allowed, finite numbers not below 0);
// nullopt for anything else.
std::optional<gfx::CapInsets> capInsetsFromString(std::string_view text);

}  // namespace CornerShadow
