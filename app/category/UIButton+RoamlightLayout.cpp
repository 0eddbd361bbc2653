/*
 * Rearranges a button's image and title by measuring both and shifting each with edge insets, then
 * asking for a new layout. The alignment functions differ in how they measure: one uses the
 * title's text size, the others the label's laid-out frame. The remaining functions rework what
 * the button stores per state: stretchable pictures, and copies of a single state's values into
 * the highlighted-and-selected state, which all go through copyKind.
 */
#include "app/category/UIButton+RoamlightLayout.h"

#include <cmath>

#include "app/category/UIImage+Color.h"
#include "app/category/UIImageView+CornerShadow.h"
#include "app/category/UIView+shadow.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"

namespace RoamlightLayout {

namespace {

// Both bits together name a state of its own, used while a selected button is pressed. The state
// copies below write only to this one.
constexpr unsigned kHighlightedSelected = ui::ControlStateHighlighted | ui::ControlStateSelected;

gfx::EdgeInsets rounded(double top, double left, double bottom, double right) {
    return {std::round(top), std::round(left), std::round(bottom), std::round(right)};
}

// Looks at the normal state's title whatever state the button is in. Both size helpers ask here,
// so they agree on when a title takes no room.
bool titleCounts(ui::Button& button) {
    const auto title = button.titleForState(ui::ControlStateNormal);
    return !button.titleLabel()->isHidden() && title && !title->empty();
}

// The picture's own size: the image view's frame grows with the insets set
// here, so it would push the parts further apart at every call.
gfx::Size imageSizeOf(ui::Button& button) { return ui::imageSize(button.currentImage()); }

// The title label's frame size, or zero.
gfx::Size labelSizeOf(ui::Button& button) {
    // Brings the label's frame up to date first; otherwise a title or inset changed since the last
    // layout would be measured at its old size.
    button.layoutIfNeeded();
    return titleCounts(button) ? button.titleLabel()->frame().size : gfx::Size{0, 0};
}

// The normal title as shown (the attributed one when there is one)
// measured on one line in the label's font, or zero.
gfx::Size titleSizeOf(ui::Button& button) {
    if (!titleCounts(button)) return {0, 0};
    auto label = button.titleLabel();
    if (const auto attributed = button.attributedTitleForState(ui::ControlStateNormal); attributed)
        return gfx::TextMeasurer::current().sizeOfText(*attributed, *label->font(), {0, 0}, label->lineBreakMode, 1);
    return gfx::TextMeasurer::current().sizeOfText(*button.titleForState(ui::ControlStateNormal), *label->font(),
                                                   {0, 0}, label->lineBreakMode, 1);
}

// A null image stays null, so a state without a picture does not gain one. Otherwise the result is
// a new object, never the pointer passed in.
ui::ImagePtr stretchable(const ui::ImagePtr& image, const gfx::CapInsets& caps) {
    if (!image) return nullptr;
    return std::make_shared<const gfx::Image>(image->resizableWithCapInsets(caps));
}

void copyKind(ui::Button& button, int kind, unsigned from) {
    switch (kind) {
    case 1:
        button.setTitleColor(button.titleColorForState(from), kHighlightedSelected);
        break;
    case 2:
        button.setTitleShadowColor(button.titleShadowColorForState(from), kHighlightedSelected);
        break;
    case 3:
        button.setImage(button.imageForState(from), kHighlightedSelected);
        break;
    case 4:
        button.setBackgroundImage(button.backgroundImageForState(from), kHighlightedSelected);
        break;
    default:
        break;
    }
}

// Bit n of the mask, counted from 0, selects kind n + 1: mask 5 copies kinds 1 and 3. Bits above
// the fourth are ignored.
void copyMask(ui::Button& button, unsigned mask, unsigned from) {
    for (int kind = 1; kind <= 4; ++kind)
        if (mask & (1u << (kind - 1))) copyKind(button, kind, from);
}

}  // namespace

void setVerticalAlignmentWithPadding(const std::shared_ptr<ui::Button>& button, double p) {
    if (!button) return;
    const gfx::Size image = imageSizeOf(*button);
    const gfx::Size title = titleSizeOf(*button);
    // The negative side insets cancel the room the parts take beside each other, and the negative
    // bottom and top insets move them apart. With a 20 by 20 image, a 60 by 16 title and padding
    // 4, the title gets bottom -24 and the image top -20. If each part is centred in its inset
    // area, the title moves down 12 and the image up 10, so their centres are 22 apart: half of
    // each height (10 + 8) plus the padding.
    button->titleEdgeInsets = rounded(0, -image.width, -(p + image.height), 0);
    button->imageEdgeInsets = rounded(-(p + title.height), 0, 0, -title.width);
    button->setNeedsLayout();
}

void setVerticalAlignmentTextImage(const std::shared_ptr<ui::Button>& button, double p) {
    if (!button) return;
    const gfx::Size image = imageSizeOf(*button);
    const gfx::Size label = labelSizeOf(*button);
    // The vertical insets are positive here, the reverse of setVerticalAlignmentWithPadding: the
    // bottom inset pushes the title up and the top inset pushes the image down.
    button->titleEdgeInsets = rounded(0, -image.width, p / 2 + image.height, 0);
    button->imageEdgeInsets = rounded(p / 2 + label.height, 0, 0, -label.width);
    button->setNeedsLayout();
}

void setHorizontalAlignmentTextImage(const std::shared_ptr<ui::Button>& button, double p) {
    if (!button) return;
    const gfx::Size image = imageSizeOf(*button);
    const gfx::Size label = labelSizeOf(*button);
    // Equal and opposite side insets move a part without changing its width. With a 20 wide image,
    // a 60 wide label and padding 4, the title moves left by 22 and the image right by 62.
    // Starting side by side, the title then spans -2 to 58 and the image 62 to 82, which leaves
    // the gap of 4.
    button->titleEdgeInsets = rounded(0, -(image.width + p / 2), 0, image.width + p / 2);
    button->imageEdgeInsets = rounded(0, p / 2 + label.width, 0, -(p / 2 + label.width));
    button->setNeedsLayout();
}

void setCenterAlignment(const std::shared_ptr<ui::Button>& button) {
    if (!button) return;
    // Measured as laid out without insets: the insets of an earlier call
    // widen the label, and each call would widen it further.
    button->titleEdgeInsets = {};
    button->imageEdgeInsets = {};
    // Needed before measuring: it makes the layoutIfNeeded in labelSizeOf lay the button out again
    // with the cleared insets.
    button->setNeedsLayout();
    const gfx::Size image = imageSizeOf(*button);
    const gfx::Size label = labelSizeOf(*button);
    button->titleEdgeInsets = {0, -image.width, 0, 0};
    button->imageEdgeInsets = rounded(0, 0, 0, -label.width);
    button->setNeedsLayout();
}

bool setBackgroundImageCapInsets(const std::shared_ptr<ui::Button>& button, std::string_view insets) {
    if (!button) return false;
    // Parsed before anything is set, so a malformed text leaves the button as it was.
    const auto caps = CornerShadow::capInsetsFromString(insets);
    if (!caps) return false;
    const ui::ImagePtr normal = stretchable(button->backgroundImageForState(ui::ControlStateNormal), *caps);
    button->setBackgroundImage(normal, ui::ControlStateNormal);
    for (unsigned state : {ui::ControlStateHighlighted, ui::ControlStateSelected, ui::ControlStateDisabled}) {
        const ui::ImagePtr image = button->backgroundImageForState(state);
        // The normal picture is already replaced at this point, so a state that falls back to it
        // returns this same pointer and is skipped. It goes on following the normal picture
        // instead of holding a copy of its own.
        if (image != normal) button->setBackgroundImage(stretchable(image, *caps), state);
    }
    return true;
}

bool setImageCapInsets(const std::shared_ptr<ui::Button>& button, std::string_view insets) {
    if (!button) return false;
    const auto caps = CornerShadow::capInsetsFromString(insets);
    if (!caps) return false;
    // Nothing is compared with the normal image here, so a state whose lookup falls back to it
    // ends up with its own stretchable copy.
    for (unsigned state :
         {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected, ui::ControlStateDisabled})
        button->setImage(stretchable(button->imageForState(state), *caps), state);
    return true;
}

void setHighlightedAsSelectedState(const std::shared_ptr<ui::Button>& button, int kind) {
    if (button) copyKind(*button, kind, ui::ControlStateSelected);
}

void setHighlightedWhileSelectedState(const std::shared_ptr<ui::Button>& button, int kind) {
    if (button) copyKind(*button, kind, ui::ControlStateHighlighted);
}

// Takes a mask, not a kind number: 4 means the image here, while kind 4 means the background
// image.
void setStateHLasSLHL(const std::shared_ptr<ui::Button>& button, unsigned mask) {
    if (button) copyMask(*button, mask, ui::ControlStateHighlighted);
}

void setStateSLasSLHL(const std::shared_ptr<ui::Button>& button, unsigned mask) {
    if (button) copyMask(*button, mask, ui::ControlStateSelected);
}

void setBackgroundImageColor(const std::shared_ptr<ui::Button>& button, const gfx::Color& color) {
    if (button) button->setBackgroundImage(Color::imageFromColor(color), ui::ControlStateNormal);
}

void setRoundedBorder(const std::shared_ptr<ui::Button>& button, const gfx::Color& color) {
    if (!button) return;
    Shadow::roundLeftRight(button);
    Shadow::setBorderColor(button, color, 1);
}

}  // namespace RoamlightLayout
