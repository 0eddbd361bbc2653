// TEMPORARY until the shared overlays land (not to be merged as is).
#include "app/shell/RLViewController.h"

std::shared_ptr<RLActivityIndicatorView> RLViewController::showLoadingIndicator() { return nullptr; }
void RLViewController::hideLoadingIndicator() {}
void RLViewController::showAlertTitle(const std::string& title, const std::string& message) {
    (void)showAlertTitle(title, message, "GOT_IT", std::nullopt);
}
