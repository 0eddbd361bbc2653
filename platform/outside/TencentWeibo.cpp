/*
 * Carries a Tencent Weibo sign-in from request to stored credentials. logIn() records the app key
 * and may schedule an automatic reply; replies become a URL for the newest recorded key and go out
 * through UrlCallbacks. The app passes that URL to handleOpenURL together with the delegate to
 * notify, as the engine reads none from its own fields there. Requests and settings are shared by
 * all engines under one lock, while the credentials belong to the engine that handles the URL.
 */
#include "platform/outside/TencentWeibo.h"

#include <cstdlib>

#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/StandInState.h"
#include "platform/outside/UrlCallbacks.h"

namespace outside {

namespace {

struct TencentWeiboState {
    bool installed = true;
    // Holds just the app key of each sign-in, oldest first; the last entry is the one that gets
    // answered.
    std::vector<std::string> requests;
    AutoSignOn autoAnswer = AutoSignOn::None;
    double autoAnswerAfter = 0;
};

bool deliverTencentWeiboAnswer(const std::string& query) {
    auto key = detail::withState<TencentWeiboState>([](TencentWeiboState& s) { return s.requests.empty() ? std::string() : s.requests.back(); });
    if (key.empty()) return false;
    auto url = core::Url::fromString("wb" + key + "://sso/?" + query);
    if (!url) return false;
    UrlCallbacks::deliver(*url, "com.tencent.WeiBo");
    return true;
}

}  // namespace

TencentWeiboEngine::TencentWeiboEngine(std::string appKey, std::string appSecret, std::string redirectUrl)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)), redirectUrl_(std::move(redirectUrl)) {}

bool TencentWeiboEngine::isInstalled() { return detail::withState<TencentWeiboState>([](TencentWeiboState& s) { return s.installed; }); }
// No separate setting exists: single sign-on is available exactly when the app is installed.
bool TencentWeiboEngine::isSSOSupported() { return isInstalled(); }

void TencentWeiboEngine::logIn() {
    RL_ASSERT_MAIN_THREAD();
    auto [answer, after] = detail::withState<TencentWeiboState>([&](TencentWeiboState& s) {
        // The installed flag is not consulted, so a request is recorded and can be answered even
        // with the app absent.
        s.requests.push_back(appKey_);
        return std::make_pair(s.autoAnswer, s.autoAnswerAfter);
    });
    if (answer == AutoSignOn::None) return;
    core::dispatchAfter(after, [answer = answer] {
        // There is no separate cancel reply here: a cancellation is sent as a failure whose
        // message is "cancelled", and any remaining choice sends the general text.
        if (answer == AutoSignOn::Authorise)
            (void)TencentWeiboApp::answerLogIn("standin-tencent-token", 30 * 86400.0, "standin-tencent-refresh",
                                               "standin-tencent-openid", "standin-tencent-openkey");
        else
            (void)TencentWeiboApp::failLogIn(answer == AutoSignOn::Cancel ? "cancelled" : "The sign-in failed.");
    });
}

// Only the scheme decides whether the URL is this engine's; the host is not looked at. Once it
// matches, the result is true even for a failed sign-in, and a null delegate just means that
// nobody is told.
bool TencentWeiboEngine::handleOpenURL(const core::Url& url, const std::shared_ptr<TencentWeiboDelegate>& delegate) {
    RL_ASSERT_MAIN_THREAD();
    if (url.scheme() != "wb" + appKey_) return false;
    // Checked before the token, so a URL carrying both counts as a failure and earlier credentials
    // survive.
    if (auto error = url.queryValue("error")) {
        if (delegate) delegate->onFailureLogin(core::Error("TencentWeiboErrorDomain", 1, *error));
        return true;
    }
    auto token = url.queryValue("access_token");
    if (!token || token->empty()) {
        if (delegate) delegate->onFailureLogin(core::Error("TencentWeiboErrorDomain", 1, "no access token"));
        return true;
    }
    accessToken_ = *token;
    // Kept as the plain number of seconds received, not turned into a date, so a reader must know
    // when the sign-in happened to work out the expiry. Missing or non-numeric text gives 0.
    expireTime_ = std::strtod(url.queryValue("expires_in").value_or("0").c_str(), nullptr);
    refreshToken_ = url.queryValue("refresh_token").value_or("");
    openId_ = url.queryValue("openid").value_or("");
    openKey_ = url.queryValue("openkey").value_or("");
    // Called after all the fields are set, so the delegate can read the new credentials at once.
    if (delegate) delegate->onSuccessLogin();
    return true;
}

void TencentWeiboApp::setAutoAnswer(AutoSignOn answer, double afterSeconds) {
    detail::withState<TencentWeiboState>([&](TencentWeiboState& s) {
        s.autoAnswer = answer;
        s.autoAnswerAfter = afterSeconds;
    });
}

void TencentWeiboApp::setInstalled(bool installed) { detail::withState<TencentWeiboState>([&](TencentWeiboState& s) { s.installed = installed; }); }
std::vector<std::string> TencentWeiboApp::logInRequests() { return detail::withState<TencentWeiboState>([](TencentWeiboState& s) { return s.requests; }); }

bool TencentWeiboApp::answerLogIn(const std::string& accessToken, double expireTime, const std::string& refreshToken,
                                  const std::string& openId, const std::string& openKey) {
    // Each text value is escaped so that separators inside it cannot end it early. The lifetime is
    // truncated to whole seconds, so 30 * 86400.0 is sent as 2592000.
    return deliverTencentWeiboAnswer("access_token=" + core::percentEscapeQueryValue(accessToken) +
                                 "&expires_in=" + std::to_string(static_cast<long long>(expireTime)) +
                                 "&refresh_token=" + core::percentEscapeQueryValue(refreshToken) +
                                 "&openid=" + core::percentEscapeQueryValue(openId) +
                                 "&openkey=" + core::percentEscapeQueryValue(openKey));
}

// The message reaches the delegate as the error's text, which is the only thing telling a
// cancellation from other failures.
bool TencentWeiboApp::failLogIn(const std::string& message) { return deliverTencentWeiboAnswer("error=" + core::percentEscapeQueryValue(message)); }

}  // namespace outside
