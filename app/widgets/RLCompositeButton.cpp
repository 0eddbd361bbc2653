/*
 * Drives a button made of subviews by walking them and passing each state change on according to
 * the subview's type. Selection is routed through setHighlighted, so one place decides whether the
 * button looks lit. Sizing is left to a replaceable strategy, which finds its label and image by
 * searching the subviews from the end.
 */
#include "app/widgets/RLCompositeButton.h"

#include "app/category/UIImageView+RLAddition.h"
#include "app/category/UILabel+Enabled.h"
#include "platform/core/RunLoop.h"

namespace {

template <class T>
std::shared_ptr<T> lastSubviewOf(const ui::View& view) {
    // Searches backwards, so with several matches the one added last, in front of the others,
    // wins; without a match the result is nullptr.
    const auto& subs = view.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto t = std::dynamic_pointer_cast<T>(*it)) return t;
    return nullptr;
}

}  // namespace

// ---- Layouts ----

void RLCompositeButtonLayoutSimple::sizeToFit(RLCompositeButton& button) {
    auto label = lastSubviewOf<ui::Label>(button);
    if (!label) return;
    const ui::Rect f = label->frame();
    const double fitting = label->sizeThatFits({0, f.size.height}).width;
    ui::Rect b = button.frame();
    // Adds the difference between needed and current label width: a label 60 wide whose text needs
    // 85 turns a button of 120 into 145, and a shorter text shrinks it.
    b.size.width += fitting - f.size.width;
    button.setFrame(b);
}

void RLCompositeButtonLayoutCenterAlign::sizeToFit(RLCompositeButton& button) {
    auto label = lastSubviewOf<ui::Label>(button);
    auto image = lastSubviewOf<ui::ImageView>(button);
    if (!label) return;
    // Runs before the image check, so a button without an image still gets its label fitted. The
    // frames must be read after it, because the group's width depends on the new label width.
    label->sizeToFit();
    if (!image) return;
    const ui::Rect l = label->frame(), i = image->frame();
    // A label that ends at or before the image's left edge does not form an image-then-label
    // group, and both stay where they are.
    if (!(l.maxX() > i.minX())) return;
    const double group = l.maxX() - i.minX();
    const double gap = l.minX() - i.maxX();
    ui::Rect moved = i;
    // In a button 200 wide, an image from 20 to 44 and a label from 50 to 110 form a group of 90
    // with a gap of 6. The image moves to 100 - 45 = 55 and ends at 79, and the label starts at 85
    // and ends at 145, leaving 55 on both sides.
    moved.origin.x = button.frame().size.width / 2 - group / 2;
    image->setFrame(moved);
    ui::Rect placed = l;
    placed.origin.x = moved.maxX() + gap;
    label->setFrame(placed);
}

// ---- The button ----

std::shared_ptr<RLCompositeButton> RLCompositeButton::create(const ui::Rect& frame) {
    auto button = std::make_shared<RLCompositeButton>(frame);
    scheduleInitialize(button);
    return button;
}

void RLCompositeButton::scheduleInitialize(const std::shared_ptr<RLCompositeButton>& button) {
    // Held weakly so that the pending call does not keep a dropped button alive.
    std::weak_ptr<RLCompositeButton> weak = button;
    core::RunLoop::main().postAfter(0, [weak] {
        if (auto b = weak.lock()) b->initialize();
    });
}

void RLCompositeButton::awakeFromNib() { initialize(); }

// Overwrites whatever was in normalBackgroundColor, so after create() a value assigned before the
// next loop turn is lost.
void RLCompositeButton::initialize() { normalBackgroundColor = backgroundColor(); }

void RLCompositeButton::setLayoutType(int type) {
    if (type == 1)
        layoutStrategy = std::make_shared<RLCompositeButtonLayoutSimple>();
    else if (type == 2)
        layoutStrategy = std::make_shared<RLCompositeButtonLayoutCenterAlign>();
}

void RLCompositeButton::setDisabledColorsImages(std::vector<DisabledLook> looks) {
    disabledColorsImages_ = std::move(looks);
    const auto subs = subviews();
    // Pairs by position and stops at the shorter list. Only the subviews present now receive their
    // look; one added later gets none until this is called again.
    for (size_t i = 0; i < subs.size() && i < disabledColorsImages_.size(); ++i) {
        const DisabledLook& look = disabledColorsImages_[i];
        if (auto label = std::dynamic_pointer_cast<ui::Label>(subs[i])) {
            if (const auto* color = std::get_if<gfx::Color>(&look)) Enabled::setDisabledTextColor(label, *color);
        } else if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(subs[i])) {
            if (const auto* image = std::get_if<ui::ImagePtr>(&look)) RLAddition::setdisabledImage(imageView, *image);
        }
    }
}

void RLCompositeButton::setHighlighted(bool highlighted) {
    ui::Control::setHighlighted(highlighted);
    // Selection keeps the button lit when a press ends, so releasing a selected button does not
    // return it to its normal colours.
    const bool lit = highlighted || isSelected();
    for (const auto& sub : subviews()) {
        // Plain labels and image views are tested before controls, and a subview of any other type
        // is left alone.
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub)) {
            label->highlighted = lit;
            label->setNeedsDisplay();
        } else if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(sub)) {
            imageView->setHighlighted(lit);
        } else if (auto control = std::dynamic_pointer_cast<ui::Control>(sub)) {
            control->setHighlighted(lit);
        }
    }
    setBackgroundColor(lit ? highlightedBackgroundColor : normalBackgroundColor);
}

void RLCompositeButton::setSelected(bool selected) {
    // The base must record the new state first, because setHighlighted reads isSelected();
    // otherwise deselecting would still find the button selected and leave it lit.
    ui::Control::setSelected(selected);
    setHighlighted(selected);
}

void RLCompositeButton::setEnabled(bool enabled) {
    ui::Control::setEnabled(enabled);
    for (const auto& sub : subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(sub))
            label->setEnabled(enabled);
        else if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(sub)) {
            // An icon without enabled and disabled pictures keeps its picture.
            if (RLAddition::enabledImage(imageView) || RLAddition::disabledImage(imageView))
                RLAddition::setEnabled(imageView, enabled);
        } else if (auto control = std::dynamic_pointer_cast<ui::Control>(sub))
            control->setEnabled(enabled);
    }
}

void RLCompositeButton::sizeToFit() {
    // Without a strategy the size stays as it is.
    if (layoutStrategy) layoutStrategy->sizeToFit(*this);
}
