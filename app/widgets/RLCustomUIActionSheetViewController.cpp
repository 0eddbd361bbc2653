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
    // The running slide keeps the sheet alive until it ends: the screens that
    // slide a sheet up hold no reference to it, and a sheet gone before the
    // end would leave its dimmed cover over the screen, taking every tap.
    auto self = sharedAs<RLCustomUIActionSheetViewController>();
    ui::Animation::beginAnimations(kSlideOutAnimation);
    ui::Animation::setAnimationDidStopHandler([self](const std::string& name, bool finished) {
        self->animationDidStop(name, finished);
    });
    RLPosition::setFrameY(actionSheetView, view()->frame().height());
    ui::Animation::commitAnimations();
}

void RLCustomUIActionSheetViewController::animationDidStop(const std::string& animationName, bool) {
    if (animationName == kSlideOutAnimation) view()->removeFromSuperview();
}
