/*
 * Runs a Sina Weibo sign-in from request to stored token. logIn() records the request in the
 * shared state and may schedule an automatic reply; the reply is built as a URL for the newest
 * request's app key and passed to UrlCallbacks. When the app gives that URL to the client's
 * handleOpenURL, the client updates its own fields and calls its weakly held delegate. The state
 * lock is never held while a URL is delivered or a delegate runs.
 */
#include "platform/outside/SinaWeibo.h"

#include <cstdlib>

#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/StandInState.h"
#include "platform/outside/UrlCallbacks.h"

namespace outside {

namespace {

struct SinaWeiboState {
    bool installed = true;
    std::vector<WeiboApp::LogInRequest> requests;
    AutoSignOn autoAnswer = AutoSignOn::None;
    double autoAnswerAfter = 0;
};

constexpr const char* kSinaWeiboSource = "com.sina.weibo";

bool deliverSinaWeiboAnswer(const std::string& query) {
    auto key = detail::withState<SinaWeiboState>([](SinaWeiboState& s) { return s.requests.empty() ? std::string() : s.requests.back().appKey; });
    if (key.empty()) return false;
    auto url = core::Url::fromString("sinaweibosso." + key + "://?" + query);
    if (!url) return false;
    UrlCallbacks::deliver(*url, kSinaWeiboSource);
    return true;
}

}  // namespace

SinaWeibo::SinaWeibo(std::string appKey, std::string appSecret, std::string redirectUri, std::weak_ptr<SinaWeiboDelegate> delegate)
    : appKey_(std::move(appKey)), appSecret_(std::move(appSecret)), redirectUri_(std::move(redirectUri)), delegate_(std::move(delegate)) {}

bool SinaWeibo::isInstalled() const { return detail::withState<SinaWeiboState>([](SinaWeiboState& s) { return s.installed; }); }

void SinaWeibo::logIn() {
    RL_ASSERT_MAIN_THREAD();
    auto [answer, after] = detail::withState<SinaWeiboState>([&](SinaWeiboState& s) {
        // Recorded whether or not the app is installed; the flag only marks which route was taken,
        // so an automatic answer follows in both cases.
        s.requests.push_back({appKey_, redirectUri_, s.installed});
        return std::make_pair(s.autoAnswer, s.autoAnswerAfter);
    });
    if (answer == AutoSignOn::None) return;
    // The init-capture copies the value because C++17 does not let a lambda capture a structured
    // binding by name. The client itself is not captured, so it may be destroyed before the timer
    // fires.
    core::dispatchAfter(after, [answer = answer] {
        if (answer == AutoSignOn::Authorise)
            (void)WeiboApp::answerLogIn("standin-sina-token", 30 * 86400.0, "standin-sina-user");
        else if (answer == AutoSignOn::Cancel)
            (void)WeiboApp::cancelLogIn();
        else
            (void)WeiboApp::failLogIn("The sign-in failed.");
    });
}

// Clearing the token is what makes isLoggedIn() false. The delegate is not told, and recorded
// requests stay as they are.
void SinaWeibo::logOut() {
    RL_ASSERT_MAIN_THREAD();
    accessToken_.clear();
    userID_.clear();
    refreshToken_.clear();
    expirationDate_.reset();
}

// False means only that the scheme belongs to another client or service; a cancelled or failed
// sign-in still returns true because the URL was consumed. Those outcomes leave earlier
// credentials in place.
bool SinaWeibo::handleOpenURL(const core::Url& url) {
    RL_ASSERT_MAIN_THREAD();
    if (url.scheme() != "sinaweibosso." + appKey_) return false;
    auto delegate = delegate_.lock();
    // Presence alone counts here, whatever the value, and it is tested before "error", so a URL
    // carrying both is reported as a cancellation.
    if (url.queryValue("sso_error_user_cancelled")) {
        if (delegate) delegate->sinaweiboLogInDidCancel(*this);
        return true;
    }
    if (auto error = url.queryValue("error")) {
        if (delegate) delegate->sinaweiboLogInDidFail(*this, core::Error("WeiboSDKErrorDomain", 21330, *error));
        return true;
    }
    auto token = url.queryValue("access_token");
    // An empty token must not be stored as a success, since isLoggedIn() would then stay false
    // after the delegate had heard of a login.
    if (!token || token->empty()) {
        if (delegate) delegate->sinaweiboLogInDidFail(*this, core::Error("WeiboSDKErrorDomain", 21330, "no access token"));
        return true;
    }
    accessToken_ = *token;
    userID_ = url.queryValue("uid").value_or("");
    refreshToken_ = url.queryValue("refresh_token").value_or("");
    // The lifetime is relative, so the expiry counts from the moment the URL is handled: 2592000
    // seconds gives 30 days from now. A missing value counts as 0.
    expirationDate_ = core::Date::now().dateByAddingTimeInterval(std::strtod(url.queryValue("expires_in").value_or("0").c_str(), nullptr));
    if (delegate) delegate->sinaweiboDidLogIn(*this);
    return true;
}

void WeiboApp::setAutoAnswer(AutoSignOn answer, double afterSeconds) {
    detail::withState<SinaWeiboState>([&](SinaWeiboState& s) {
        s.autoAnswer = answer;
        s.autoAnswerAfter = afterSeconds;
    });
}

void WeiboApp::setInstalled(bool installed) { detail::withState<SinaWeiboState>([&](SinaWeiboState& s) { s.installed = installed; }); }
std::vector<WeiboApp::LogInRequest> WeiboApp::logInRequests() { return detail::withState<SinaWeiboState>([](SinaWeiboState& s) { return s.requests; }); }

bool WeiboApp::answerLogIn(const std::string& accessToken, double expiresInSeconds, const std::string& userId,
                           const std::string& refreshToken) {
    // The text values are escaped to keep the query's separators intact, and the lifetime is cut
    // to whole seconds. An omitted refresh token travels as an empty value.
    return deliverSinaWeiboAnswer("access_token=" + core::percentEscapeQueryValue(accessToken) +
                                 "&expires_in=" + std::to_string(static_cast<long long>(expiresInSeconds)) +
                                 "&uid=" + core::percentEscapeQueryValue(userId) +
                                 "&refresh_token=" + core::percentEscapeQueryValue(refreshToken));
}

bool WeiboApp::cancelLogIn() { return deliverSinaWeiboAnswer("sso_error_user_cancelled=1"); }
// The message comes back to the delegate as the text of the error.
bool WeiboApp::failLogIn(const std::string& message) { return deliverSinaWeiboAnswer("error=" + core::percentEscapeQueryValue(message)); }

}  // namespace outside
