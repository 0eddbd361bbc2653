#include "app/widgets/RLCustomUIActionSheetViewController.h"

#include "app/category/UIView+RLPosition.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

void RLCustomUIActionSheetViewController::viewWillAppear(bool) { slideIn(); }

void RLCustomUIActionSheetViewController::showInViewController(const std::shared_ptr<ui::ViewController>& host) {
    if (!host) return;
    auto self = sharedAs<RLCustomUIActionSheetViewController>();
    host->addChildViewController(self);
    view()->setFrame(host->view()->bounds());
    host->view()->addSubview(view());
    didMoveToParentViewController(host);
    slideIn();
}

void RLCustomUIActionSheetViewController::slideIn() {
    auto v = view();
    RLPosition::setFrameHeight(v, ui::Screen::mainScreen().bounds().height());
    if (!actionSheetView) return;
    const double h = v->frame().height();
    ui::Rect panel = actionSheetView->frame();
    actionSheetView->setFrame({0, h, panel.width(), panel.height()});
    v->addSubview(actionSheetView);
    ui::Animation::beginAnimations(kSlideInAnimation);
    RLPosition::setFrameY(actionSheetView, h - panel.height());
    ui::Animation::commitAnimations();
}

void RLCustomUIActionSheetViewController::slideOut() {
    if (!actionSheetView) return;
    std::weak_ptr<RLCustomUIActionSheetViewController> weak = sharedAs<RLCustomUIActionSheetViewController>();
    ui::Animation::beginAnimations(kSlideOutAnimation);
    ui::Animation::setAnimationDidStopHandler([weak](const std::string& name, bool finished) {
        if (auto self = weak.lock()) self->animationDidStop(name, finished);
    });
    RLPosition::setFrameY(actionSheetView, view()->frame().height());
    ui::Animation::commitAnimations();
}

void RLCustomUIActionSheetViewController::animationDidStop(const std::string& animationName, bool) {
    if (animationName == kSlideOutAnimation) view()->removeFromSuperview();
}
