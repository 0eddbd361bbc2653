/*
 * Lets the base sign-in screen do its steps first, then turns off showHotUsers and runs the
 * viewport script.
 */
#include "app/notification/RLPadOAuthConnectViewController.h"

void RLPadOAuthConnectViewController::viewDidLoad() {
    OstraOAuthController::viewDidLoad();
    showHotUsers = false;
}

void RLPadOAuthConnectViewController::webViewDidFinishLoad(ui::WebView& view) {
    OstraOAuthController::webViewDidFinishLoad(view);
    view.stringByEvaluatingJavaScriptFromString(kViewportScript);
}
