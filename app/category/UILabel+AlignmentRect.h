#pragma once
// Alignment insets that make a plain label line up on its glyphs rather
// than on its taller line box, for layouts that align views by their
// alignment rectangles. The toolkit itself lays out by frames, so only
// such layout code asks for these insets.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Label.h"

namespace AlignmentRect {

// The label's own insets text, "{top, left, bottom, right}", kept with the
// label (nullopt when none was set).
std::optional<std::string> alignmentRectInsetsString(const std::shared_ptr<ui::Label>& label);
void setalignmentRectInsetsString(const std::shared_ptr<ui::Label>& label, std::optional<std::string> text);

// Only a label of exactly the plain label class that has layout
// constraints of its own gets insets: its insets text when one is set,
// else (with a text) half the rounded-up gap between the font's line
// height and point size at the top and at the bottom. Anything else: zero.
gfx::EdgeInsets alignmentRectInsets(const std::shared_ptr<ui::Label>& label, bool hasOwnConstraints);

// "{top, left, bottom, right}" read leniently: missing or unreadable
// numbers are 0.
gfx::EdgeInsets edgeInsetsFromString(std::string_view text);

}  // namespace AlignmentRect
