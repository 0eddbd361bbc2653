/*
 * Signs a user in through a network's web pages, reusing the web view and address watching of the
 * base class. viewDidLoad swaps the connect page for the sign-in page, and reaching the success
 * address starts a status request instead of closing the screen. succeedCallback then decides: ask
 * for a new name, report a failed sign-in, or store the user and close. The app state's uuid links
 * the steps, as it is sent with both the page and the status call.
 */
#include "app/account/OstraOauthLoginViewController.h"

#include "app/account/OstraSignIn.h"
#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraAppDelegate.h"
#include "platform/core/Bundle.h"
#include "platform/core/Digest.h"
#include "platform/core/Log.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

// The name becomes part of the request path, so both path builders accept only these three.
bool knownNetwork(const std::string& network) { return network == "sina" || network == "tencent" || network == "qq"; }

}  // namespace

std::shared_ptr<OstraOauthLoginViewController> OstraOauthLoginViewController::initWithDefaultView() {
    return initWithNibName<OstraOauthLoginViewController>(kNibName);
}

std::optional<std::string> OstraOauthLoginViewController::signInPath(const std::string& network,
                                                                     const std::string& uuid) {
    if (!knownNetwork(network)) return std::nullopt;
    return "accounts/oauth2_" + network + "/login/?id=" + uuid;
}

std::optional<std::string> OstraOauthLoginViewController::statusPath(const std::string& network,
                                                                     const std::string& uuid) {
    if (!knownNetwork(network)) return std::nullopt;
    // The checksum is made from the same uuid that is sent as id; the two must stay in step for
    // the server's check to match.
    return "accounts/oauth2_" + network + "/login/status/?id=" + uuid + "&checksum=" + checksum(uuid);
}

std::string OstraOauthLoginViewController::checksum(const std::string& uuid) {
    return core::md5Hex(uuid + kChecksumSalt);
}

void OstraOauthLoginViewController::viewDidLoad() {
    // The base sets urlStr to the connect page, so it has to run before the sign-in path is
    // assigned below. The page itself loads later, in the base's viewDidAppear.
    OstraOAuthController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::fromBytes(74, 189, 204));
    navigationItem()->setRightBarButtonItem(nullptr);
    if (auto path = signInPath(snsName, OstraModel::sharedInstance()->uuid())) urlStr = *path;
}

// Replaces the base version entirely: nothing is bound, no hooks run and the screen stays open
// until the status answer arrives.
void OstraOauthLoginViewController::reachedSuccess() {
    auto path = statusPath(snsName, OstraModel::sharedInstance()->uuid());
    if (!path) return;
    auto request = requestWithUrl(ostraAPIBase() + "/" + *path);
    request->tag = kStatusTag;
    startAsyncRequest(request);
    // Takes down the overlay a page load may have left before showing one for the status request.
    hideWVProgressHUD();
    showWVProgressHUD();
}

void OstraOauthLoginViewController::succeedCallback(std::shared_ptr<OstraRequest> request,
                                                    std::shared_ptr<OstraResponse> response) {
    if (!request || request->tag != kStatusTag) return;
    hideWVProgressHUD();
    const Json* answer = response ? response->responseDictionary() : nullptr;
    if (answer && core::boolValue(*answer, "need_change_name")) {
        // The sign-in screens are closed before the name view is requested, so that it isn't shown
        // over screens that are going away.
        popAllAuthControllers();
        if (auto delegate = OstraAppDelegate::shared()) delegate->showUpdateNameView(true);
    } else {
        // An answer that is missing, or has no "user", arrives here as null and ends in the alert
        // below, with the page still open.
        auto user = signedInUserFromAnswer(answer ? core::field(*answer, "user") : nullptr);
        if (!user) {
            core::logWarning("OstraOauthLoginViewController", "the status answer holds no user");
            showAlert(core::localized("ERROR_LOGIN_FAIL"), core::localized("ERROR_NETWORK_FAIL"));
            return;
        }
        // The order matters: the user and the cookies are stored before userDidLogin runs, and the
        // screens close last, so whatever they uncover finds the sign-in complete.
        storeSignedInUser(user, request->cookies);
        OstraModel::sharedInstance()->userDidLogin();
        popAllAuthControllers();
    }
    // Both the name change and the finished sign-in get here; the return above keeps a failed one
    // from being counted.
    outside::Analytics::event("SNS登陆", snsName, Json{{"方式", "Web"}});
}

void OstraOauthLoginViewController::failCallback(std::shared_ptr<OstraRequest> request, const core::Error*,
                                                 std::shared_ptr<OstraResponse>) {
    if (request && request->tag == kStatusTag) hideWVProgressHUD();
}

void OstraOauthLoginViewController::cancelCallback(std::shared_ptr<OstraRequest> request) {
    if (request && request->tag == kStatusTag) hideWVProgressHUD();
}

void OstraOauthLoginViewController::popAllAuthControllers() {
    auto stack = navigationController();
    // Presentation belongs to the navigation controller when there is one, so the presenter is
    // looked up from it and not from this screen.
    std::shared_ptr<ui::ViewController> shown =
        stack ? std::static_pointer_cast<ui::ViewController>(stack) : sharedAs<ui::ViewController>();
    auto presenter = shown->presentingViewController();
    if (!presenter) return;
    // Read before the first dismissal, which may break the link. If A presents the sign-in screen
    // B and B presents this stack, presenter is B and below is A: B closes this stack, then A
    // closes B.
    auto below = presenter->presentingViewController();
    presenter->dismissViewControllerAnimated(false);
    if (below) below->dismissViewControllerAnimated(false);
}

// Doesn't call the base version, which would run the finish hooks and blocks. The screen is popped
// when it is the model's top view controller and has a stack; otherwise its presenter dismisses
// it, leaving the screen beneath in place.
void OstraOauthLoginViewController::vBack() {
    if (webView) webView->stopLoading();
    auto stack = navigationController();
    if (OstraModel::sharedInstance()->topViewController().get() == this && stack) {
        stack->popViewControllerAnimated(true);
        return;
    }
    auto shown = stack ? std::static_pointer_cast<ui::ViewController>(stack) : sharedAs<ui::ViewController>();
    if (auto presenter = shown->presentingViewController()) presenter->dismissViewControllerAnimated(true);
}
