/*
 * Paints bordered buttons by swapping background and border colours as the pressed state changes.
 * awakeFromNib settles the colours that setHighlighted later chooses between, so it has to run
 * before the first press. The two tablet variants let the base paint first and then put their own
 * colours over the result.
 */
#include "app/widgets/RLBorderedButton.h"

#include "app/category/UIView+shadow.h"
#include "app/widgets/WidgetStyle.h"

namespace {

gfx::Color lightGrey() { return gfx::RGB(201, 201, 201); }
gfx::Color darkTeal() { return gfx::RGB(26, 133, 147); }

}  // namespace

void RLBorderedButton::setBorderColor(const gfx::Color& color) {
    borderColor_ = color;
    layer()->borderColor = color;
}

void RLBorderedButton::awakeFromNib() {
    // Taken from the current background every time, so a value assigned to normalBackgroundColor
    // earlier is overwritten.
    normalBackgroundColor = backgroundColor();
    if (!highlightedBackgroundColor) highlightedBackgroundColor = backgroundColor();
    // Must be filled before the next lines: the pressed border falls back to it, and
    // setBorderColor dereferences it.
    if (!borderColor_) borderColor_ = gfx::Color::clear();
    if (!highlightedBorderColor) highlightedBorderColor = borderColor_;
    auto self = sharedAs<ui::View>();
    Shadow::setBorderColor(self, *borderColor_, 1);
    Shadow::roundLeftRight(self);
}

void RLBorderedButton::setHighlighted(bool highlighted) {
    ui::Button::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? highlightedBackgroundColor : normalBackgroundColor);
    const std::optional<gfx::Color> border = highlighted ? highlightedBorderColor : borderColor_;
    layer()->borderColor = border.value_or(gfx::Color::clear());
}

// The base version is not called, so the stored colours are not filled in here; setHighlighted
// supplies fixed ones instead.
void RLPadBorderedButton::awakeFromNib() {
    auto self = sharedAs<ui::View>();
    Shadow::setBorderColor(self, lightGrey(), 1);
    Shadow::roundLeftRight(self);
}

void RLPadBorderedButton::setHighlighted(bool highlighted) {
    RLBorderedButton::setHighlighted(highlighted);
    setBackgroundColor(highlighted ? RLWidgetStyle::promptColor() : RLWidgetStyle::cream());
    layer()->borderColor = highlighted ? darkTeal() : lightGrey();
}

void RLPadBorderedButton3::awakeFromNib() {
    // These colours go in before the base call, which copies the current background as the resting
    // one and the border as the pressed one.
    setBorderColor(RLWidgetStyle::promptColor());
    setBackgroundColor(RLWidgetStyle::cream());
    highlightedBackgroundColor = RLWidgetStyle::promptColor();
    RLBorderedButton::awakeFromNib();
}

void RLPadBorderedButton3::setHighlighted(bool highlighted) {
    RLBorderedButton::setHighlighted(highlighted);
    // The base looks at the press alone and would return a selected button to its resting colour
    // on release; this repaint keeps it lit.
    setBackgroundColor(highlighted || isSelected() ? highlightedBackgroundColor : normalBackgroundColor);
}

void RLPadBorderedButton3::setSelected(bool selected) {
    RLBorderedButton::setSelected(selected);
    setBackgroundColor(selected ? highlightedBackgroundColor : normalBackgroundColor);
}
