/*
 * Builds the bar in code and fits its title to the width at hand. create assembles the parts,
 * hooks the two buttons to onBack and onClose, and draws once with an empty title. The setters
 * only store values, so an owner calls updateUI after them; that copies the state into the views
 * and hands over to layoutUI. A layout pass goes to layoutUI as well, so both routes work from the
 * same stored title and flag.
 */
#include "app/pad/RLPadUserDetailsTitleView.h"

#include <algorithm>
#include <cmath>

#include "app/pad/PadLayout.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NamedImages.h"

std::shared_ptr<RLPadUserDetailsTitleView> RLPadUserDetailsTitleView::create(double width) {
    auto view = std::make_shared<RLPadUserDetailsTitleView>(ui::Rect(0, 0, width, kHeight));
    view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    view->setBackgroundColor(padlayout::kPanelBackground);
    view->titleBGView = ui::View::create(ui::Rect(kButtonRoom, 24, width - 2 * kButtonRoom, 32));
    view->titleBGView->setBackgroundColor(gfx::Color::fromBytes(241, 239, 234));
    view->titleBGView->layer()->cornerRadius = 4;
    view->addSubview(view->titleBGView);
    view->titleLabel = ui::Label::create(ui::Rect(kButtonRoom, 20, width - 2 * kButtonRoom, 40));
    view->titleLabel->setFont(gfx::Font::boldSystemFontOfSize(18));
    view->titleLabel->textAlignment = gfx::TextAlignment::Center;
    view->addSubview(view->titleLabel);
    view->backButton = ui::Button::create(ui::Rect(8, 20, 44, 40));
    view->backButton->accessibilityLabel = "back";
    view->backButton->setImage(padlayout::inkedImage("navbar_back"));
    view->addSubview(view->backButton);
    // 52 less the button's 44 leaves 8 points at the right edge, the margin the back button has on
    // the left.
    view->closeButton = ui::Button::create(ui::Rect(width - 52, 20, 44, 40));
    view->closeButton->accessibilityLabel = "close";
    view->closeButton->setImage(padlayout::panelCloseImage());
    view->closeButton->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    view->addSubview(view->closeButton);
    view->lineView = ui::View::create(ui::Rect(0, kHeight - 1, width, 1));
    view->lineView->setBackgroundColor(gfx::Color::fromBytes(220, 218, 212));
    view->lineView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    view->addSubview(view->lineView);
    // Weak, because the bar owns its buttons and they hold these actions: a strong reference would
    // keep the bar alive for good.
    std::weak_ptr<RLPadUserDetailsTitleView> weak = view;
    view->backButton->addAction(
        [weak](const auto&, const auto*) {
            if (auto self = weak.lock(); self && self->onBack) self->onBack();
        },
        ui::ControlEventTouchUpInside);
    view->closeButton->addAction(
        [weak](const auto&, const auto*) {
            if (auto self = weak.lock(); self && self->onClose) self->onClose();
        },
        ui::ControlEventTouchUpInside);
    view->updateUI();
    return view;
}

void RLPadUserDetailsTitleView::updateUI() {
    titleLabel->setText(title);
    backButton->setHidden(backButtonHidden);
    layoutUI();
}

void RLPadUserDetailsTitleView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The bar follows its pane's width (a pane is often built wider than the
    // panel that shows it): the title is centred again for the width shown.
    layoutUI();
}

void RLPadUserDetailsTitleView::layoutUI() {
    const bool shown = !title.empty();
    titleLabel->setHidden(!shown);
    titleBGView->setHidden(!shown);
    if (shown) {
        const double width = bounds().width();
        // Rounded up so that a fraction of a point is not cut off: a title of 100.2 gets a label
        // of 101 and a plate of 133.
        const double textWidth = std::ceil(gfx::TextMeasurer::current().lineWidth(title, *titleLabel->font()));
        // The label never runs under the back and close buttons.
        const double labelWidth = std::min(textWidth, std::max(0.0, width - 2 * kButtonRoom - 2 * kPlatePadding));
        const double plateWidth = labelWidth + 2 * kPlatePadding;
        // Centred in the superview (the pane), whatever the bar's own origin,
        // but always between the buttons.
        auto host = superview();
        // The superview's centre in the bar's own coordinates: a pane 540 wide with the bar at x
        // 10 gives 260. A bar not yet added anywhere uses its own middle.
        const double centre = host ? host->bounds().width() / 2 - frame().x() : width / 2;
        // std::clamp needs an upper bound no lower than the lower one. On a bar 120 wide the label
        // shrinks to 0 and the plate to 32, and 120 - 56 - 32 = 32 would lie below 56; the inner
        // max lifts it to 56.
        const double plateX =
            std::clamp(centre - plateWidth / 2, kButtonRoom, std::max(kButtonRoom, width - kButtonRoom - plateWidth));
        auto plate = titleBGView->frame();
        plate.origin.x = plateX;
        plate.size.width = plateWidth;
        titleBGView->setFrame(plate);
        auto label = titleLabel->frame();
        label.origin.x = plateX + kPlatePadding;
        label.size.width = labelWidth;
        titleLabel->setFrame(label);
    }
    // Both variants end at x 534: 24 + 510 and 54 + 480.
    auto line = lineView->frame();
    line.origin.x = backButtonHidden ? 24 : 54;
    line.size.width = backButtonHidden ? 510 : 480;
    lineView->setFrame(line);
}
