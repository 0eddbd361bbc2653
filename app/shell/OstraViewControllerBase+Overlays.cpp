// TEMPORARY until the shared overlays land (not to be merged as is).
#include "app/shell/OstraViewControllerBase.h"

void OstraViewControllerBase::showWVProgressHUD() { hideWVProgressHUD(); }
void OstraViewControllerBase::showWVProgressHUDWithTag(int) {}
void OstraViewControllerBase::showWVProgressHUDWithText(const std::string&) {}
void OstraViewControllerBase::showWVProgressHUD0() {}
void OstraViewControllerBase::hideWVProgressHUD() {}
void OstraViewControllerBase::hideWVProgressHUDWithTag(int) {}
std::shared_ptr<RLActivityIndicatorView> OstraViewControllerBase::showLoadingIndicator() { return nullptr; }
void OstraViewControllerBase::hideLoadingIndicator() {}
