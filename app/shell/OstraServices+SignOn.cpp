// Social sign-on of the hub: the three networks' clients hand it a token, it
// posts the token to the web API (login or connect) and finishes the sign-in.
#include <string>

#include "app/model/OstraModel.h"
#include "app/model/OstraUserInfo.h"
#include "app/net/OstraAPIBase.h"
#include "app/net/OstraAppKeys.h"
#include "app/net/OstraJsonRequest.h"
#include "app/shell/OstraAppDelegate.h"
#include "app/shell/OstraServices.h"
#include "app/widgets/OstraProgressHUD.h"
#include "app/widgets/RLAlertView.h"
#include "platform/core/Bundle.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/ThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "platform/outside/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// Turns a token from one of the three network clients into a session, or into a link on the
// account already signed in. A client's callback puts up the progress overlay and chooses login or
// connect; ssoPost sends the token under a tag that names the network, and requestDidSucceed or
// requestDidFail brings the reply back under that tag. signOnAnswered sorts the reply into
// success, failure or a name change. The hooks loggedInAction_, cancelledAction_ and
// changeNameAction_ belong to one attempt, whichever network it uses, so taking one clears the
// others.
constexpr const char* kSignOnLog = "OstraServices";

// More than a label: loginSucceed uses it as the key in snsSetting, and the follow question sends
// it as "mode" and puts it in a path, so a changed string changes what the server is asked. The
// empty string is reached only by a value outside the enum.
const char* networkName(OstraSocialNetwork network) {
    switch (network) {
    case OstraSocialNetwork::SinaWeibo:
        return "sina";
    case OstraSocialNetwork::TencentWeibo:
        return "tencent";
    case OstraSocialNetwork::QQ:
        return "qq";
    }
    return "";
}

// The recommended-users list shown after a connect, by network.
int hotUserType(OstraSocialNetwork network) {
    switch (network) {
    case OstraSocialNetwork::SinaWeibo:
        return 0;
    case OstraSocialNetwork::TencentWeibo:
        return 1;
    case OstraSocialNetwork::QQ:
        return 2;
    }
    return 0;
}

void centredToast(const std::string& text) { ui::Toast::show(text, ui::ToastPosition::Center, 2000); }

// The QQ callback passes true, the other two false. With no window to show on, the sign-on goes on
// without an overlay.
void showOverlay(bool onFirstWindow) {
    auto app = ui::Application::sharedApplication();
    std::shared_ptr<ui::Window> window;
    if (onFirstWindow) {
        auto windows = app->windows();
        if (!windows.empty()) window = windows.front();
    } else {
        window = app->keyWindow();
    }
    if (window) OstraProgressHUD::showProgressHUD(window);
}

// Going through all windows finds the overlay even if the key window has changed since it was put
// up; the key-window form needs it to be the same one.
void hideOverlay(bool everyWindow) {
    auto app = ui::Application::sharedApplication();
    if (!everyWindow) {
        if (auto window = app->keyWindow()) OstraProgressHUD::hideProgresssHUD(window);
        return;
    }
    for (const auto& window : app->windows()) OstraProgressHUD::hideProgresssHUD(window);
}

// A client without an expiry date gives 0, so expire_at is sent as 0 and not left out.
double secondsSince1970(const std::optional<core::Date>& date) { return date ? date->timeIntervalSince1970() : 0; }

}  // namespace

// ---- Clients ----

std::shared_ptr<outside::SinaWeibo> OstraServices::sinaweibo() {
    RL_ASSERT_MAIN_THREAD();
    // Made at the first use and kept, so the client that opens the callback URL is the one whose
    // token is read later. shared_from_this() needs the hub to be owned by a shared_ptr already,
    // so this cannot be called from the constructor.
    if (!sinaweibo_)
        sinaweibo_ = std::make_shared<outside::SinaWeibo>(
            kOstraSinaWeiboAppKey, kOstraSinaWeiboAppSecret, ostraAPIBase() + "/accounts/sina_oauth2_callback/",
            std::static_pointer_cast<outside::SinaWeiboDelegate>(shared_from_this()));
    return sinaweibo_;
}

std::shared_ptr<outside::TencentWeiboEngine> OstraServices::tcweibo() {
    RL_ASSERT_MAIN_THREAD();
    // No delegate is given here: handleTencentWeiboURL hands the hub over with the URL.
    if (!tcweibo_)
        tcweibo_ = std::make_shared<outside::TencentWeiboEngine>(kOstraTencentWeiboAppKey, kOstraTencentWeiboAppSecret,
                                                                 ostraWebBase() + "/");
    return tcweibo_;
}

std::shared_ptr<outside::TencentOAuth> OstraServices::qq() {
    RL_ASSERT_MAIN_THREAD();
    if (!qq_)
        qq_ = outside::TencentOAuth::create(
            kOstraQQAppId, std::static_pointer_cast<outside::TencentSessionDelegate>(shared_from_this()));
    return qq_;
}

void OstraServices::qqLogin() {
    RL_ASSERT_MAIN_THREAD();
    if (!qq()->authorize({"get_user_info"}, false)) core::logInfo(kSignOnLog, "QQ is not installed: no sign-in asked");
}

bool OstraServices::handleSinaWeiboURL(const std::string& url) {
    RL_ASSERT_MAIN_THREAD();
    auto parsed = core::Url::fromString(url);
    return parsed && sinaweibo()->handleOpenURL(*parsed);
}

bool OstraServices::handleTencentWeiboURL(const std::string& url) {
    RL_ASSERT_MAIN_THREAD();
    auto parsed = core::Url::fromString(url);
    return parsed && tcweibo()->handleOpenURL(
                         *parsed, std::static_pointer_cast<outside::TencentWeiboDelegate>(shared_from_this()));
}

// ---- The networks' answers ----

void OstraServices::sinaweiboDidLogIn(outside::SinaWeibo& client) {
    RL_ASSERT_MAIN_THREAD();
    showOverlay(false);
    double expiration = secondsSince1970(client.expirationDate());
    if (OstraModel::hasSignedInUser())
        sinaSSOConnect(client.accessToken(), expiration);
    else
        sinaSSOLogin(client.accessToken(), expiration);
}

void OstraServices::onSuccessLogin() {
    RL_ASSERT_MAIN_THREAD();
    showOverlay(false);
    auto engine = tcweibo();
    // expireTime() goes on as it is; the refresh token, open id and open key are read from the
    // engine in tencentFields.
    if (OstraModel::hasSignedInUser())
        tcSSOConnect(engine->accessToken(), engine->expireTime());
    else
        tcSSOLogin(engine->accessToken(), engine->expireTime());
}

void OstraServices::onFailureLogin(const core::Error& error) {
    RL_ASSERT_MAIN_THREAD();
    core::logInfo(kSignOnLog, "Tencent Weibo sign-in failed: " + error.message);
    centredToast(core::localized("SIGN_IN_QQ_WEIBO_FAILED"));
}

void OstraServices::tencentDidLogin() {
    RL_ASSERT_MAIN_THREAD();
    auto client = qq();
    // A login callback with an empty token counts as a failure, not as a cancel. The test comes
    // before the overlay goes up, so there is nothing to hide.
    if (client->accessToken().empty()) {
        tencentDidNotLogin(false);
        return;
    }
    showOverlay(true);
    double expiration = secondsSince1970(client->expirationDate());
    if (OstraModel::hasSignedInUser())
        qqSSOConnect(client->accessToken(), expiration);
    else
        qqSSOLogin(client->accessToken(), expiration);
}

void OstraServices::tencentDidNotLogin(bool cancelled) {
    RL_ASSERT_MAIN_THREAD();
    centredToast(core::localized(cancelled ? "SIGN_IN_CANCELLED" : "SIGN_IN_FAILED"));
}

void OstraServices::tencentDidNotNetWork() {
    RL_ASSERT_MAIN_THREAD();
    centredToast(core::localized("NETWORK_CONNECTION_FAILED"));
}

// ---- Token posts ----

void OstraServices::ssoPost(const std::string& path, int tag, Json fields) {
    // The tag is what tells the reply handlers which network it was for; makeRequest has made the
    // hub the delegate.
    auto request = makeRequest(path, tag);
    request->setPostDictionary(fields);
    start(request);
}

void OstraServices::sinaSSOLogin(const std::string& token, double expirationAt) {
    ssoPost("/accounts/sso/sina/", kTagSinaSignOn, {{"expire_at", expirationAt}, {"access_token", token}});
}

// Same tag as the login: the reply does not say which of the two was sent, and loginSucceed
// decides again by whether a user is present.
void OstraServices::sinaSSOConnect(const std::string& token, double expirationAt) {
    ssoPost("/accounts/sso/sina/connect/", kTagSinaSignOn, {{"expire_at", expirationAt}, {"access_token", token}});
}

namespace {
Json tencentFields(const outside::TencentWeiboEngine& engine, const std::string& token, double expirationAt) {
    return {{"expire_at", expirationAt},
            {"access_token", token},
            {"refresh_token", engine.refreshToken()},
            {"openid", engine.openId()},
            {"openkey", engine.openKey()}};
}
}  // namespace

void OstraServices::tcSSOLogin(const std::string& token, double expirationAt) {
    ssoPost("/accounts/sso/tencent/", kTagTencentSignOn, tencentFields(*tcweibo(), token, expirationAt));
}

void OstraServices::tcSSOConnect(const std::string& token, double expirationAt) {
    ssoPost("/accounts/sso/tencent/connect/", kTagTencentSignOn, tencentFields(*tcweibo(), token, expirationAt));
}

void OstraServices::qqSSOLogin(const std::string& token, double expirationAt) {
    ssoPost("/accounts/sso/qq/", kTagQQSignOn,
            {{"expire_at", expirationAt}, {"access_token", token}, {"openid", qq()->openId()}});
}

void OstraServices::qqSSOConnect(const std::string& token, double expirationAt) {
    ssoPost("/accounts/sso/qq/connect/", kTagQQSignOn,
            {{"expire_at", expirationAt}, {"access_token", token}, {"openid", qq()->openId()}});
}

// ---- The API's answer ----

void OstraServices::signOnAnswered(const std::shared_ptr<OstraRequest>& request, const Json* answer) {
    // Any other tag counts as QQ, which holds because requestDidSucceed passes on only the three
    // sign-on tags.
    const auto network = request->tag == kTagSinaSignOn      ? OstraSocialNetwork::SinaWeibo
                         : request->tag == kTagTencentSignOn ? OstraSocialNetwork::TencentWeibo
                                                             : OstraSocialNetwork::QQ;
    if (!answer || !answer->is_object()) {
        loginFailed(network);
        return;
    }
    // Tested before the user field, so an answer asking for a new name need not carry a user.
    if (core::toBool(core::field(*answer, "need_change_name"))) {
        loginNeedUpdateName(network);
        return;
    }
    // A login answer must name the user; without one nobody could be signed in.
    const Json* user = core::field(*answer, "user");
    if (!OstraModel::hasSignedInUser() && (!user || !user->is_object())) {
        core::logWarning(kSignOnLog, std::string("sign-on answer without \"user\" (") + networkName(network) + ")");
        loginFailed(network);
        return;
    }
    // The session cookie is stored before loginSucceed runs, so it is on record when the model and
    // the hooks hear of the sign-in. Without such a cookie the stored one stays.
    for (const auto& cookie : request->cookies) {
        if (cookie.name != "sessionid") continue;
        auto defaults = core::UserDefaults::standardUserDefaults();
        defaults->setObject(cookie.properties(), kOstraSessionIdKey);
        defaults->synchronizeOrLog();
    }
    loginSucceed(network, *answer);
}

std::function<void()> OstraServices::takeAction(std::function<void()>& action) {
    // Moved out first, because action is a reference to one of the three members cleared next. The
    // caller runs the result with the members already empty, so a hook that starts another sign-in
    // can set new ones without losing them.
    auto taken = std::move(action);
    loggedInAction_ = nullptr;
    cancelledAction_ = nullptr;
    changeNameAction_ = nullptr;
    return taken;
}

std::function<void()> OstraServices::takeLoggedInAction() {
    RL_ASSERT_MAIN_THREAD();
    return takeAction(loggedInAction_);
}

void OstraServices::loginSucceed(OstraSocialNetwork network, const Json& answer) {
    RL_ASSERT_MAIN_THREAD();
    hideOverlay(network == OstraSocialNetwork::QQ);
    auto model = OstraModel::sharedInstance();
    const std::string name = networkName(network);
    if (auto user = model->currentUserInfo()) {
        // Indexing by name needs a JSON object; any other value is replaced by an empty one first.
        if (!user->snsSetting.is_object()) user->snsSetting = Json::object();
        user->snsSetting[name] = true;
        // The flag set to false skips the list for one connect and is then put back to true.
        if (showHotUserAfterConnect)
            model->showHotUsers({hotUserType(network)});
        else
            showHotUserAfterConnect = true;
        outside::Analytics::event("SNS绑定", name, Json{{"方式", "SSO"}});
    } else {
        // The user is in the model before userDidLogin and the logged-in hook run, so both can
        // read it.
        model->setCurrentUserInfo(OstraUserInfo::userInfoFromDict(core::field(answer, "user")));
        if (core::Device::idiom() != core::Idiom::Pad) model->showHotUsers({0});
        model->userDidLogin();
        outside::Analytics::event("SNS登陆", name, Json{{"方式", "SSO"}});
    }
    // QQ is left out: the follow alert acts only on "sina" and "tencent".
    if (network != OstraSocialNetwork::QQ) askForFollowSNSAccount(name);
    if (auto action = takeAction(loggedInAction_)) action();
}

void OstraServices::loginFailed(OstraSocialNetwork network) {
    RL_ASSERT_MAIN_THREAD();
    hideOverlay(network == OstraSocialNetwork::QQ);
    if (auto action = takeAction(cancelledAction_)) action();
}

void OstraServices::loginNeedUpdateName(OstraSocialNetwork network) {
    RL_ASSERT_MAIN_THREAD();
    (void)network;
    hideOverlay(false);
    // Off the phone the hook takes over the change of name; on the phone the app delegate shows
    // the view.
    if (core::Device::idiom() != core::Idiom::Phone) {
        if (auto action = takeAction(changeNameAction_)) action();
        return;
    }
    // The name view finishes the sign-in: loggedInAction waits for it
    // (takeLoggedInAction); the other hooks of this attempt end here.
    auto waiting = std::move(loggedInAction_);
    (void)takeAction(changeNameAction_);
    // takeAction has cleared all three hooks, so the one set aside is put back after it; the other
    // order would lose it.
    loggedInAction_ = std::move(waiting);
    if (auto delegate = OstraAppDelegate::shared()) delegate->showUpdateNameView(true);
}

void OstraServices::askForFollowSNSAccount(const std::string& network) {
    RL_ASSERT_MAIN_THREAD();
    auto request = OstraJsonRequest::requestWithURL(ostraAPIURL("accounts/sns/attention_rl/"));
    request->setPostValue(network, "mode");
    request->setSucceedBlock([network, weak = weak_from_this()](std::shared_ptr<OstraJsonResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        const Json* answer = response ? response->responseJSON() : nullptr;
        // Only a clear "followed" stops the prompt; an answer that is missing or not an object
        // leads to the question.
        if (answer && answer->is_object() && core::toBool(core::field(*answer, "followed"))) return;
        RLAlertView::showWithTitle(
            std::nullopt, core::localized("PROMPT_FOLLOW_SNS_ACCOUNT"), core::localized("CANCEL"),
            {core::localized("FOLLOW")},
            [weak, network](int index, int firstOther) {
                auto hub = weak.lock();
                if (!hub || index != firstOther) return;
                if (network != "sina" && network != "tencent") return;
                auto follow =
                    OstraJsonRequest::requestWithURL(ostraAPIURL("accounts/follow_system_account/" + network + "/"));
                follow->isPost = true;
                hub->start(follow);
            },
            nullptr);
    });
    start(request);
}
