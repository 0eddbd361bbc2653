#include "app/pad/RLPadUserDetailsTitleView.h"

#include "app/pad/PadLayout.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedImages.h"

std::shared_ptr<RLPadUserDetailsTitleView> RLPadUserDetailsTitleView::create(double width) {
    auto view = std::make_shared<RLPadUserDetailsTitleView>(ui::Rect(0, 0, width, kHeight));
    view->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    view->setBackgroundColor(padlayout::kPanelBackground);
    view->titleLabel = ui::Label::create(ui::Rect(56, 20, width - 112, 40));
    view->titleLabel->setFont(gfx::Font::boldSystemFontOfSize(18));
    view->titleLabel->textAlignment = gfx::TextAlignment::Center;
    view->addSubview(view->titleLabel);
    view->backButton = ui::Button::create(ui::Rect(8, 20, 44, 40));
    view->backButton->accessibilityLabel = "back";
    view->backButton->setImage(ui::imageNamed("navbar_back"));
    view->addSubview(view->backButton);
    view->closeButton = ui::Button::create(ui::Rect(width - 52, 20, 44, 40));
    view->closeButton->accessibilityLabel = "close";
    view->closeButton->setImage(ui::imageNamed("account_close"));
    view->closeButton->autoresizingMask = ui::ViewAutoresizingFlexibleLeftMargin;
    view->addSubview(view->closeButton);
    view->lineView = ui::View::create(ui::Rect(0, kHeight - 1, width, 1));
    view->lineView->setBackgroundColor(gfx::Color::fromBytes(220, 218, 212));
    view->lineView->autoresizingMask = ui::ViewAutoresizingFlexibleWidth;
    view->addSubview(view->lineView);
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
}
