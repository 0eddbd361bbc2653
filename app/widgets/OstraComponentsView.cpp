/*
 * Turns a list of items into labels, icons and buttons, placed one after another by a running x or
 * y. The horizontal paths first fit the widths if there is a limit, then share layoutHorizontally,
 * which works either in this view or in another one. The vertical path measures for itself and
 * ignores the limit. Views are built afresh on each render, while the items stay and carry the
 * fitted widths between the two steps.
 */
#include "app/widgets/OstraComponentsView.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIView+Hierarchy.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

double scaleOf(const OstraAttrItem& item) {
    // NaN fails the first test and infinity the second, so callers can divide by the result
    // without checking it.
    return item.imageScale > 0 && std::isfinite(item.imageScale) ? item.imageScale : 1.0;
}

gfx::FontPtr fontOf(const OstraAttrItem& item) { return gfx::fontOrSystem(item.font, gfx::Font::kLabelFontSize); }

std::shared_ptr<ui::Label> labelFor(const OstraAttrItem& item) {
    auto label = ui::Label::create();
    label->setBackgroundColor(gfx::Color::clear());
    label->setFont(fontOf(item));
    label->textColor = item.color;
    label->setText(item.text);
    label->lineBreakMode = gfx::LineBreakMode::TruncateTail;
    // The item that gives way when the line is too long (a place's or a user's name, a price): it ends in an ellipsis.
    if (item.autoFitWidth) label->fit = ui::LabelFit::MayShortenContent;
    if (item.shadowColor) {
        label->shadowColor = item.shadowColor;
        label->shadowOffset = item.shadowOffset;
    }
    return label;
}

}  // namespace

void OstraActionItem::onAction() {
    if (action) action();
}

// Whatever lies outside the frame is cut off, which is why the render methods end by setting the
// frame to the space used.
OstraComponentsView::OstraComponentsView(const ui::Rect& frame) : ui::View(frame) { setClipsToBounds(true); }

void OstraComponentsView::appendItem(const std::shared_ptr<OstraAttrItem>& item) {
    // The layout loops use each item without a null check, so code that writes to `items` directly
    // must keep nulls out too.
    if (item) items.push_back(item);
}

void OstraComponentsView::removeItemAtIndex(size_t index) {
    if (index < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

void OstraComponentsView::updateItem(const std::shared_ptr<OstraAttrItem>& item, size_t index) {
    if (!item || index >= items.size()) return;
    removeItemAtIndex(index);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(index), item);
}

void OstraComponentsView::clearItems() { items.clear(); }

gfx::Size OstraComponentsView::textSize(const OstraAttrItem& item) {
    if (item.text.empty()) return {0, 0};
    auto font = fontOf(item);
    return {textWidth(item), std::ceil(gfx::TextMeasurer::current().metrics(*font).lineHeight)};
}

double OstraComponentsView::textWidth(const OstraAttrItem& item) {
    if (item.text.empty()) return 0;
    // Rounded up so that a label is not a fraction of a point narrower than its text, which would
    // bring on the ellipsis.
    return std::ceil(gfx::TextMeasurer::current().lineWidth(item.text, *fontOf(item)));
}

// Widths of 16, 120 and 40 with gaps of 0, 4 and 4 add up to 184; with 150 allowed, an
// auto-fitting middle item drops from 120 to 86. Each call measures the content again before
// taking anything off, so repeated renders do not shrink the item further. Without an auto-fitting
// item the run simply stays too long.
void OstraComponentsView::fitWidths(double allowed) {
    std::shared_ptr<OstraAttrItem> autoFit;
    double sum = 0;
    for (const auto& item : items) {
        if (item->autoFitWidth) autoFit = item;
        item->width = item->image ? item->image->width() / scaleOf(*item) : textWidth(*item);
        sum += item->width + item->margin.x;
    }
    if (autoFit && sum > allowed) autoFit->width -= sum - allowed;
}

double OstraComponentsView::layoutHorizontally(const std::shared_ptr<ui::View>& target, double x, double y, double h,
                                               bool intoOther) {
    for (const auto& item : items) {
        std::shared_ptr<ui::View> made;
        // Tested before the image, since an action item may have one too and would otherwise
        // become an icon that cannot be tapped.
        if (auto action = std::dynamic_pointer_cast<OstraActionItem>(item)) {
            auto button = ui::Button::create();
            // The item list, not the button, keeps the item alive; a button still on screen after
            // its item has gone does nothing when tapped.
            std::weak_ptr<OstraActionItem> weak = action;
            button->addAction(
                [weak](const std::shared_ptr<ui::Control>&, const ui::Event*) {
                    if (auto target = weak.lock()) target->onAction();
                },
                ui::ControlEventTouchUpInside);
            if (item->image) {
                button->setImage(item->image, ui::ControlStateNormal);
                button->setImage(action->hightlightImage, ui::ControlStateHighlighted);
                button->setFrame({x + item->margin.x, y + item->margin.y, item->image->width(), item->image->height()});
            } else {
                button->setTitle(item->text, ui::ControlStateNormal);
                button->titleLabel()->setFont(fontOf(*item));
                button->setTitleColor(item->color, ui::ControlStateNormal);
                button->setFrame({x + item->margin.x, y + item->margin.y, textWidth(*item), h});
            }
            made = button;
        } else if (item->image) {
            auto icon = ui::ImageView::withImage(item->image);
            if (intoOther) {
                const double scale = scaleOf(*item);
                icon->setFrame({x + item->margin.x, y + item->margin.y, item->image->width() / scale,
                                item->image->height() / scale});
            } else {
                // In this view every icon gets the same 16 by 18 cell and sits centred in it;
                // imageScale plays no part in the frame.
                icon->setContentMode(ui::ContentMode::Center);
                icon->setBackgroundColor(gfx::Color::clear());
                icon->setFrame({x + item->margin.x, y + item->margin.y, kIconWidth, kIconHeight});
            }
            made = icon;
        } else {
            auto label = labelFor(*item);
            const double w = item->width > 0 ? item->width : textWidth(*item);
            label->setFrame({x + item->margin.x, y + item->margin.y, w, h});
            made = label;
        }
        // The end already includes the item's own gap: from x 0, a gap of 4 and a width of 30 give
        // 34, and a next item with a gap of 6 starts at 40.
        x = made->frame().maxX();
        target->addSubview(made);
    }
    return x;
}

void OstraComponentsView::renderWithLeft(double left, double top, double h) {
    height = h;
    Hierarchy::removeSubviews(sharedAs<ui::View>());
    // With no limit the widths are not measured here, so one set by the screen, or left by an
    // earlier fit, is still used.
    if (maxWidth_ > 0) fitWidths(maxWidth_);
    // Items are placed from 0, 0 because their frames are relative to this view; `left` and `top`
    // matter only for its own frame, set once the end x is known.
    const double x = layoutHorizontally(sharedAs<ui::View>(), 0, 0, h, false);
    setFrame({left, top, x, h});
}

void OstraComponentsView::drawAtView(const std::shared_ptr<ui::View>& view, const ui::Rect& bounds) {
    // Clears only what an earlier render put inside this view, and does so even when `view` is
    // null. Views added to `view` are not remembered here.
    Hierarchy::removeSubviews(sharedAs<ui::View>());
    if (!view) return;
    if (bounds.width() > 0) fitWidths(bounds.width());
    layoutHorizontally(view, bounds.x(), bounds.y(), bounds.height(), true);
}

void OstraComponentsView::renderVerticalWithLeft(double left, double top) {
    Hierarchy::removeSubviews(sharedAs<ui::View>());
    double y = 0, widest = 0;
    // Action items get no button here: they show as a plain icon or label. A label takes its
    // measured size, not the item's `width`.
    for (const auto& item : items) {
        std::shared_ptr<ui::View> made;
        if (item->image) {
            const double scale = scaleOf(*item);
            auto icon = ui::ImageView::withImage(item->image);
            icon->setBackgroundColor(gfx::Color::clear());
            icon->setFrame(
                {item->margin.x, y + item->margin.y, item->image->width() / scale, item->image->height() / scale});
            made = icon;
        } else {
            auto label = labelFor(*item);
            const gfx::Size size = textSize(*item);
            label->setFrame({item->margin.x, y + item->margin.y, size.width, size.height});
            made = label;
        }
        y = made->frame().maxY();
        widest = std::max(widest, made->frame().width());
        addSubview(made);
    }
    setFrame({left, top, widest, y});
}
