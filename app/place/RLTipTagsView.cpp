/*
 * Places tag buttons in rows and passes taps on to the owner's callback. showTags builds the
 * buttons and sets the view's height, while sizeWitTags repeats the same wrapping with numbers
 * only. The two must change together, or a height computed beforehand will not match the rows
 * shown.
 */
#include "app/place/RLTipTagsView.h"

namespace {
constexpr double kRowStep = 25;
constexpr double kSpacing = 10;
}  // namespace

ui::Size RLTipTagsView::showTags(const std::vector<std::shared_ptr<RLTipTag>>& tags) {
    auto old = subviews();
    for (const auto& view : old) view->removeFromSuperview();
    ui::Rect f = frame();
    if (tags.empty()) {
        setFrame(ui::Rect(f.origin, {f.width(), 0}));
        return frame().size;
    }
    double x = 0, y = 0;
    std::weak_ptr<RLTipTagsView> weak = std::static_pointer_cast<RLTipTagsView>(weak_from_this().lock());
    for (const auto& tag : tags) {
        auto button = buttonClass ? buttonClass() : std::make_shared<RLTipTagButton2>();
        // A factory may return null; the plain button then stands in, so no tag is dropped.
        if (!button) button = std::make_shared<RLTipTagButton2>();
        button->tipTag = tag;
        button->setSelected(tag && tag->tagType == selectedType);
        ui::Size size = button->setTagName(tag ? tag->tagName() : std::nullopt);
        // At width 214, buttons of 100, 90 and 60 start at x 0 and 110, then wrap, since 210 + 60
        // passes 214; the height becomes 25 + 19 = 44.
        if (x + size.width > f.width()) {
            y += kRowStep;
            x = 0;
        }
        button->setFrame(ui::Rect(x, y, size.width, size.height));
        // Held weakly because the button stores this action, and a strong reference would make it
        // own itself.
        std::weak_ptr<RLTipTagButton2> weakButton = button;
        button->addAction(
            [weak, weakButton](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                auto self = weak.lock();
                auto b = weakButton.lock();
                if (self && b) self->tagClicked(b);
            },
            ui::ControlEventTouchUpInside);
        addSubview(button);
        x += size.width + kSpacing;
    }
    double height = y + RLTipTagButton2::kHeight;
    setFrame(ui::Rect(f.origin, {f.width(), height}));
    intrinsicContentSize_ = {f.width(), height};
    return frame().size;
}

ui::Size RLTipTagsView::sizeWitTags(const std::vector<std::shared_ptr<RLTipTag>>& tags, double width) {
    int rows = 1;
    double x = 0;
    for (const auto& tag : tags) {
        double w = RLTipTagButton2::widthForName(tag ? tag->tagName() : std::nullopt);
        if (x + w > width) {
            ++rows;
            x = w + kSpacing;
        } else {
            x += w + kSpacing;
        }
    }
    // The last row counts 19 instead of 25, hence the 6 taken off: two rows give 50 - 6 = 44, as
    // in showTags.
    double height = rows == 1 ? RLTipTagButton2::kHeight : kRowStep * rows - 6;
    return {width, height};
}

void RLTipTagsView::tagClicked(const std::shared_ptr<RLTipTagButton2>& button) {
    if (tagButtonClicked && button) tagButtonClicked(button->tipTag);
}
