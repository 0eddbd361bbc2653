// The older screens' overlays: the shared loading indicator (style 2),
// which moves into whichever screen shows it and may carry a screen's tag,
// and the blocking progress overlays stacked on the screen's view.
#include "app/shell/OstraViewControllerBase.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLActivityIndicatorView.h"
#include "platform/core/ThreadCheck.h"

namespace {

std::shared_ptr<RLActivityIndicatorView> sharedIndicator() {
    return RLActivityIndicatorView::shared(RLActivityIndicatorStyle::Yellow);
}

}  // namespace

void OstraViewControllerBase::showWVProgressHUD() {
    RL_ASSERT_MAIN_THREAD();
    hideWVProgressHUD();
    sharedIndicator()->displayInView(view());
}

void OstraViewControllerBase::showWVProgressHUDWithTag(int tag) {
    auto indicator = sharedIndicator();
    indicator->tag = tag;
    indicator->displayInView(view());
}

void OstraViewControllerBase::showWVProgressHUDWithText(const std::string& text) {
    OstraProgressHUD::hideProgresssHUD(view());
    OstraProgressHUD::showProgressHUD(view(), std::optional<std::string>(text));
}

void OstraViewControllerBase::showWVProgressHUD0() { OstraProgressHUD::showProgressHUD(view()); }

void OstraViewControllerBase::hideWVProgressHUD() {
    RL_ASSERT_MAIN_THREAD();
    if (!isViewLoaded()) return;
    // The shared indicator may be showing in another screen by now.
    if (sharedIndicator()->superview() == view()) RLActivityIndicatorView::remove();
    OstraProgressHUD::hideProgresssHUD(view());
}

void OstraViewControllerBase::hideWVProgressHUDWithTag(int tag) {
    if (!isViewLoaded()) return;
    OstraProgressHUD::hideProgresssHUD(view(), tag);
    auto indicator = sharedIndicator();
    if (indicator->superview() == view() && indicator->tag == tag) {
        indicator->tag = 0;
        RLActivityIndicatorView::remove();
    }
}

std::shared_ptr<RLActivityIndicatorView> OstraViewControllerBase::showLoadingIndicator() {
    return sharedIndicator()->displayInView(view());
}

void OstraViewControllerBase::hideLoadingIndicator() { RLActivityIndicatorView::remove(); }
