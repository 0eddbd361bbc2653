#pragma once
// Tight text measuring for labels whose height must match their text: a
// text's height is its lines times the font's line height, except that the
// last line counts only the font's point size, plus a vertical padding
// above and below. The padding is kept per label ("key_verticalPadding",
// 0 until set); setting it also moves the label up by it and makes the
// label twice that taller, each time it is set.
//
// A nullptr label does nothing and answers 0. Main thread only.
#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"

namespace Multiline {

// Width: ceiling of the rectangle's width. Height: 0 for no text (or no
// lines); else ceiling(2 x padding.y + (L - 1) x line height + point
// size), L being the lines the text needs within the rectangle (at most
// `numberOfLines` when that is not 0). The rectangle's origin and
// padding.x are not used.
gfx::Size strictSizeForText(const std::string& text, const gfx::FontPtr& font, gfx::LineBreakMode lineBreakMode,
                            const gfx::Rect& bounds, gfx::Point padding, int numberOfLines);

void setVerticalPadding(const std::shared_ptr<ui::Label>& label, double padding);
double verticalPadding(const std::shared_ptr<ui::Label>& label);
// Moves the label up by its padding and makes it 2 x padding taller.
void adjustsFrameWithVerticalPadding(const std::shared_ptr<ui::Label>& label);
// Half the font's leading (rounded up), plus the shadow's height when the
// label has a shadow, plus `extra`, as the padding.
void setDefaultVerticalPadding(const std::shared_ptr<ui::Label>& label, double extra);

// The frame height becomes the strict height at the current width.
void sizeToTightlyFit(const std::shared_ptr<ui::Label>& label);
void sizeToTightlyFitWithinHeight(const std::shared_ptr<ui::Label>& label, double height);
// Strict height (with the padding) minus the current height; 0 without text.
double adjustedHeightThatTightlyFits(const std::shared_ptr<ui::Label>& label);
double heightThatTightlyFitsWithoutPadding(const std::shared_ptr<ui::Label>& label);
// The platform's fitting height (rounded up) minus the current height.
double adjustedHeightThatFits(const std::shared_ptr<ui::Label>& label);
// The one-line width divided by the line limit; the current width without
// text or line limit.
double widthThatFits(const std::shared_ptr<ui::Label>& label);
double adjustedWidthThatFits(const std::shared_ptr<ui::Label>& label);
// Whether the line limit cuts the text at the current width.
bool isTruncated(const std::shared_ptr<ui::Label>& label);

}  // namespace Multiline
