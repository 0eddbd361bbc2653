#pragma once
// Image-and-title arrangements of a button through its edge insets, state
// copies and stretchable pictures. Sizes are read from the button as laid
// out now (image view and title label frames, or the title measured in its
// label's font); a hidden title label or an empty normal title counts as
// size zero. Insets are rounded to whole points.
//
// The cap-inset, state-copy, colour and border setters are what interface
// files set as attributes. A nullptr button does nothing. Main thread only.
#include <memory>
#include <string_view>

#include "platform/ui/Button.h"

namespace RoamlightLayout {

// Image above the title, `padding` apart.
void setVerticalAlignmentWithPadding(const std::shared_ptr<ui::Button>& button, double padding);
// Title above the image.
void setVerticalAlignmentTextImage(const std::shared_ptr<ui::Button>& button, double padding);
// Title left of the image, `padding` apart.
void setHorizontalAlignmentTextImage(const std::shared_ptr<ui::Button>& button, double padding);
// Image and title centred on each other.
void setCenterAlignment(const std::shared_ptr<ui::Button>& button);

// "{top, left, bottom, right}": the normal background picture becomes
// stretchable with these caps; so do the highlighted, selected and disabled
// ones that differ from it. False (nothing changed) for a text that does not parse.
bool setBackgroundImageCapInsets(const std::shared_ptr<ui::Button>& button, std::string_view insets);
// The same for the images of the four states, each made stretchable.
bool setImageCapInsets(const std::shared_ptr<ui::Button>& button, std::string_view insets);

// What a state copy copies: kinds 1 title colour, 2 title shadow colour,
// 3 image, 4 background image (other kinds copy nothing); masks 1, 2, 4, 8
// in the same order.
// The selected state's value of `kind` becomes the highlighted-and-selected one.
void setHighlightedAsSelectedState(const std::shared_ptr<ui::Button>& button, int kind);
// The highlighted state's value of `kind` becomes the highlighted-and-selected one.
void setHighlightedWhileSelectedState(const std::shared_ptr<ui::Button>& button, int kind);
// Each marked value of the highlighted state becomes the highlighted-and-selected one.
void setStateHLasSLHL(const std::shared_ptr<ui::Button>& button, unsigned mask);
// Each marked value of the selected state becomes the highlighted-and-selected one.
void setStateSLasSLHL(const std::shared_ptr<ui::Button>& button, unsigned mask);

// A one-colour normal background picture.
void setBackgroundImageColor(const std::shared_ptr<ui::Button>& button, const gfx::Color& color);
// Round ends and a one-point border of `color`.
void setRoundedBorder(const std::shared_ptr<ui::Button>& button, const gfx::Color& color);

}  // namespace RoamlightLayout
