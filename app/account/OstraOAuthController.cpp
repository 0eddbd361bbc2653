/*
 * Runs a network's connect pages in a web view and watches the addresses they move to for the end
 * of the flow. The network name has to be set before the view loads, because viewDidLoad turns it
 * into the page path and title, and viewDidAppear then loads that path.
 * webViewShouldStartLoadWithRequest passes a marker address to reachedSuccess or reachedFailure,
 * which subclasses can replace. Both ways of closing meet in callFinishHooks, and loadRef counts
 * page loads for the progress overlay.
 */
#include "app/account/OstraOAuthController.h"

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

std::shared_ptr<OstraOAuthController> OstraOAuthController::initWithDefaultView() {
    return initWithNibName<OstraOAuthController>(kNibName);
}

void OstraOAuthController::registerNib() {
    ui::Nib::registerNib(kNibName, [](const ui::Value& owner) -> std::vector<ui::Value> {
        const ui::Rect bounds = ui::Screen::mainScreen().bounds();
        const double w = bounds.width(), h = bounds.height() - 64;
        auto view = ui::View::create({0, 0, w, h});
        auto web = ui::WebView::create({0, 0, w, h});
        web->autoresizingMask = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
        view->addSubview(web);
        if (auto screen = nibOwner<OstraOAuthController>(owner)) screen->webView = web;
        return {ui::Value(view)};
    });
}

std::optional<std::string> OstraOAuthController::bindingPath(const std::string& network) {
    // For example "qq" gives "accounts/oauth2_qq/connect/". An unlisted name gives nullopt, and
    // viewDidLoad then leaves urlStr untouched.
    if (network == "sina" || network == "tencent" || network == "qq") return "accounts/oauth2_" + network + "/connect/";
    return std::nullopt;
}

std::string OstraOAuthController::title(const std::string& network) {
    if (network == "sina") return core::localized("SINA") + core::localized("WEIBO");
    if (network == "tencent") return core::localized("TENCENT") + core::localized("WEIBO");
    if (network == "qq") return core::localized("QQ");
    return "";
}

void OstraOAuthController::showLinkingToSNS(const std::string& name) {
    // The name must be set before the screen is shown, as viewDidLoad reads it to choose the page.
    setSnsName(name);
    showInNavigationStackAnimated(true);
}

void OstraOAuthController::viewDidLoad() {
    OstraViewControllerBase::viewDidLoad();
    if (webView) webView->setDelegate(sharedAs<OstraOAuthController>());
    loadRef = 0;
    if (auto path = bindingPath(snsName)) {
        urlStr = *path;
        setOstraTitle(title(snsName));
    }
    navigationItem()->setRightBarButtonItem(nullptr);
}

void OstraOAuthController::viewDidAppear(bool animated) {
    OstraViewControllerBase::viewDidAppear(animated);
    if (webView) webView->loadRequest(ui::WebRequest::requestWithURL(ostraAPIBase() + "/" + urlStr));
}

bool OstraOAuthController::webViewShouldStartLoadWithRequest(ui::WebView&, const ui::WebRequest& request,
                                                             ui::WebViewNavigationType,
                                                             const ui::WebNavigationSource&) {
    // The address of the main document is preferred, so a load inside a frame is judged by the
    // page around it; the request's own address serves only when that one is empty.
    const std::string& address = request.mainDocumentUrl.empty() ? request.url : request.mainDocumentUrl;
    if (address.empty()) return true;
    if (address.find(kSuccessMarker) != std::string::npos) {
        reachedSuccess();
        return false;
    }
    if (address.find(kFailureMarker) != std::string::npos) {
        reachedFailure();
        return false;
    }
    return true;
}

void OstraOAuthController::reachedSuccess() {
    auto model = OstraModel::sharedInstance();
    auto user = model->currentUserInfo();
    const bool bind = !snsName.empty() && user;
    // Must come before the finish hooks: callFinishHooks asks the user whether the network is
    // connected to choose between loggedInAction and cancelledAction.
    if (bind) user->snsSetting[snsName] = 1;
    if (showHotUsers) {
        callFinishHooks();
        // Popped without animation, unlike vBack, and only after the hooks have run; the guide
        // follows a second later.
        if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
        if (bind && (snsName == "sina" || snsName == "tencent")) {
            // The guide takes a list of network numbers: sina is 0 and tencent is 1. The list is
            // captured by value because the block runs after this method has returned.
            const std::vector<int> types = {snsName == "sina" ? 0 : 1};
            core::dispatchAfter(1.0, [types] { OstraModel::sharedInstance()->showHotUsers(types); });
        }
    } else {
        vBack();
    }
    outside::Analytics::event("SNS绑定", snsName, Json{{"方式", "Web"}});
}

void OstraOAuthController::vBack() {
    OstraViewControllerBase::vBack();
    if (webView) webView->stopLoading();
    callFinishHooks();
}

void OstraOAuthController::callFinishHooks() {
    if (finished_) return;
    // Set before any block runs, so a block that closes the screen again can't start a second
    // round.
    finished_ = true;
    // The function is copied before the call, so it stays alive even if it replaces or clears the
    // member while running. The two actions below are handled the same way.
    if (auto hook = finishHook_) hook();
    auto user = OstraModel::sharedInstance()->currentUserInfo();
    if (user && user->connectedTo(snsName)) {
        if (auto action = loggedInAction) action();
    } else if (auto action = cancelledAction) {
        action();
    }
}

void OstraOAuthController::webViewDidStartLoad(ui::WebView&) {
    // Only the step from 0 to 1 shows the overlay. With two overlapping loads the count goes 1, 2,
    // 1, 0, and the overlay hides at the last end.
    if (++loadRef == 1) showWVProgressHUD();
}

void OstraOAuthController::webViewDidFinishLoad(ui::WebView&) { loadEnded(); }

void OstraOAuthController::webViewDidFailLoadWithError(ui::WebView&, const core::Error&) { loadEnded(); }

void OstraOAuthController::loadEnded() {
    // An end without a counted start is ignored. Were the count to fall to -1, the next start
    // would bring it to 0 and show no overlay.
    if (loadRef <= 0) return;
    if (--loadRef == 0) hideWVProgressHUD();
}
