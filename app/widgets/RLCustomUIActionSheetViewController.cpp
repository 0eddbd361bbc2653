#include "app/widgets/RLCustomUIActionSheetViewController.h"

#include <algorithm>

#include "app/category/UIView+RLPosition.h"
#include "platform/core/Reset.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

using Sheet = RLCustomUIActionSheetViewController;

std::vector<std::shared_ptr<Sheet>>& shown() {
    static auto* list = [] {
        auto* p = new std::vector<std::shared_ptr<Sheet>>();
        core::registerResetHook([p] { p->clear(); });
        return p;
    }();
    return *list;
}

// Sits, hidden, in the view of the screen a sheet is shown for: when that
// view leaves its window the sheet goes, on the next turn of the loop (the
// views are being moved now).
class SheetAnchor : public ui::View {
public:
    SheetAnchor() {
        setHidden(true);
        userInteractionEnabled = false;
    }
    std::string className() const override { return "RLSlideUpSheetAnchor"; }
    std::weak_ptr<Sheet> sheet;
    void willMoveToWindow(const std::shared_ptr<ui::View>& newWindow) override {
        if (newWindow || sheet.expired()) return;
        core::RunLoop::main().post([weak = sheet] {
            if (auto s = weak.lock()) s->closeAtOnce();
        });
    }
};

}  // namespace

std::vector<std::shared_ptr<Sheet>> RLCustomUIActionSheetViewController::shownSheets() { return shown(); }

void RLCustomUIActionSheetViewController::viewWillAppear(bool) { slideIn(); }

void RLCustomUIActionSheetViewController::showInViewController(const std::shared_ptr<ui::ViewController>& host) {
    if (!host) return;
    auto self = sharedAs<RLCustomUIActionSheetViewController>();
    // A child of a stack would be a screen of it, which "back" finds again
    // under the bar: the sheet is the top screen's child, laid over the stack.
    std::shared_ptr<ui::ViewController> owner = host;
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(host)) owner = nav->topViewController();
    if (!owner) return;
    host_ = host;
    owner->addChildViewController(self);
    view()->setFrame(host->view()->bounds());
    host->view()->addSubview(view());
    didMoveToParentViewController(owner);
    if (owner != host) {
        auto anchor = std::make_shared<SheetAnchor>();
        anchor->sheet = self;
        owner->view()->addSubview(anchor);
        anchor_ = anchor;
    }
    if (std::find(shown().begin(), shown().end(), self) == shown().end()) shown().push_back(self);
    // Subclasses lay their panel out as they appear.
    viewWillAppear(false);
    setBackSwipeEnabled(false);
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
    // The running slide keeps the sheet alive until it ends: the screens that
    // slide a sheet up hold no reference to it, and a sheet gone before the
    // end would leave its dimmed cover over the screen, taking every tap.
    auto self = sharedAs<RLCustomUIActionSheetViewController>();
    leave();
    if (!actionSheetView) {
        view()->removeFromSuperview();
        return;
    }
    ui::Animation::beginAnimations(kSlideOutAnimation);
    ui::Animation::setAnimationDidStopHandler([self](const std::string& name, bool finished) {
        self->animationDidStop(name, finished);
    });
    RLPosition::setFrameY(actionSheetView, view()->frame().height());
    ui::Animation::commitAnimations();
}

void RLCustomUIActionSheetViewController::closeAtOnce() {
    auto self = sharedAs<RLCustomUIActionSheetViewController>();
    if (std::find(shown().begin(), shown().end(), self) == shown().end()) return;
    leave();
    if (isViewLoaded()) view()->removeFromSuperview();
}

void RLCustomUIActionSheetViewController::leave() {
    auto self = sharedAs<RLCustomUIActionSheetViewController>();
    std::erase(shown(), self);
    setBackSwipeEnabled(true);
    if (anchor_) anchor_->removeFromSuperview();
    anchor_.reset();
    if (parentViewController()) removeFromParentViewController();
}

void RLCustomUIActionSheetViewController::setBackSwipeEnabled(bool enabled) {
    auto host = host_.lock();
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(host);
    if (!nav && host) nav = host->navigationController();
    if (nav)
        if (auto swipe = nav->interactivePopGestureRecognizer()) swipe->enabled = enabled;
}

void RLCustomUIActionSheetViewController::animationDidStop(const std::string& animationName, bool) {
    if (animationName == kSlideOutAnimation) view()->removeFromSuperview();
}
