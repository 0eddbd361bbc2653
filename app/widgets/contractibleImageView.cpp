/*
 * Builds the image view with its button already added, at a fixed 10 by 10 from the view's origin
 * whatever `frame` is.
 */
#include "app/widgets/contractibleImageView.h"

std::shared_ptr<contractibleImageView> contractibleImageView::create(const ui::Rect& frame) {
    auto view = std::make_shared<contractibleImageView>(frame);
    view->deledateBtn = ui::Button::buttonWithType(ui::ButtonType::RoundedRect);
    view->deledateBtn->setFrame({0, 0, 10, 10});
    view->deledateBtn->setTitle("x", ui::ControlStateNormal);
    view->addSubview(view->deledateBtn);
    view->userInteractionEnabled = true;
    return view;
}
