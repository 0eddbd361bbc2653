/*
 * Plays both sides of a QQ sign-in and records shares, all through one guarded state. A sign-in
 * object must come from create(), which registers its id, before authorize() can queue a request.
 * The answering calls turn the newest request's app id into a URL and pass it to UrlCallbacks;
 * once the app hands that URL to handleOpenURL, the matching object parses it, stores the token
 * and tells its delegate. Delegates and URL callbacks run outside the state lock, since they may
 * re-enter these methods.
 */
#include "platform/outside/QQ.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/StandInState.h"
#include "platform/outside/UrlCallbacks.h"

namespace outside {

namespace {

struct QQState {
    bool installed = true;
    bool supported = true;
    std::vector<std::string> appIds;
    // Weak, so that registering a sign-in object does not keep it alive; expired entries are swept
    // out when an answer URL is handled.
    std::vector<std::weak_ptr<TencentOAuth>> objects;
    std::vector<QQApp::AuthorizeRequest> requests;
    std::vector<QQApiNewsObject> shares;
    AutoSignOn autoAnswer = AutoSignOn::None;
    double autoAnswerAfter = 0;
};

constexpr const char* kQQSource = "com.tencent.mqq";

bool deliverQQAnswer(const std::string& query) {
    auto appId = detail::withState<QQState>([](QQState& s) {
        return s.requests.empty() ? std::string() : s.requests.back().appId;
    });
    if (appId.empty()) return false;
    auto url = core::Url::fromString("tencent" + appId + "://qzapp/login?" + query);
    if (!url) return false;
    UrlCallbacks::deliver(*url, kQQSource);
    return true;
}

std::string appIdOf(const core::Url& url) {
    const std::string& s = url.scheme();
    // The rfind at position 0 is a prefix test, and 7 is the length of "tencent": "tencent100"
    // gives "100", while "https" or a bare "tencent" gives an empty id.
    return s.rfind("tencent", 0) == 0 ? s.substr(7) : std::string();
}

}  // namespace

TencentOAuth::TencentOAuth(std::string appId, std::weak_ptr<TencentSessionDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

// Calling the constructor directly would skip this registration, and handleOpenURL would never
// find the object. Ids are kept once each and outlive their objects, so canHandleOpenURL can still
// accept a URL that handleOpenURL turns down for want of a live object.
std::shared_ptr<TencentOAuth> TencentOAuth::create(const std::string& appId, std::weak_ptr<TencentSessionDelegate> delegate) {
    auto made = std::make_shared<TencentOAuth>(appId, std::move(delegate));
    detail::withState<QQState>([&](QQState& s) {
        if (std::find(s.appIds.begin(), s.appIds.end(), appId) == s.appIds.end()) s.appIds.push_back(appId);
        s.objects.push_back(made);
    });
    return made;
}

bool TencentOAuth::authorize(const std::vector<std::string>& permissions, bool inSafari) {
    RL_ASSERT_MAIN_THREAD();
    AutoSignOn answer = AutoSignOn::None;
    double after = 0;
    const bool asked = detail::withState<QQState>([&](QQState& s) {
        if (!s.installed) return false;
        s.requests.push_back({appId_, permissions, inSafari});
        // The automatic answer is copied with the request, so a later setAutoAnswer does not alter
        // one already scheduled.
        answer = s.autoAnswer;
        after = s.autoAnswerAfter;
        return true;
    });
    if (asked && answer != AutoSignOn::None) {
        // The block captures only the answer, not this object, so it may run after the object is
        // gone. It replies to whichever request is newest when it fires.
        core::dispatchAfter(after, [answer] {
            if (answer == AutoSignOn::Authorise)
                (void)QQApp::answerLogin("standin-qq-token", "standin-qq-openid", 30 * 86400.0);
            else if (answer == AutoSignOn::Cancel)
                (void)QQApp::refuseLogin(true);
            else
                (void)QQApp::refuseLogin(false);
        });
    }
    return asked;
}

bool TencentOAuth::canHandleOpenURL(const core::Url& url) {
    const std::string id = appIdOf(url);
    if (id.empty()) return false;
    return detail::withState<QQState>([&](QQState& s) { return std::find(s.appIds.begin(), s.appIds.end(), id) != s.appIds.end(); });
}

bool TencentOAuth::handleOpenURL(const core::Url& url) {
    RL_ASSERT_MAIN_THREAD();
    // The host separates sign-in answers from share answers, which use the same scheme with host
    // "share".
    if (!canHandleOpenURL(url) || url.host() != "qzapp") return false;
    const std::string id = appIdOf(url);
    // The newest live sign-in object of that id takes the answer.
    auto target = detail::withState<QQState>([&](QQState& s) {
        std::shared_ptr<TencentOAuth> found;
        s.objects.erase(std::remove_if(s.objects.begin(), s.objects.end(), [](auto& w) { return w.expired(); }), s.objects.end());
        // Objects are stored in creation order and later matches overwrite earlier ones, so the
        // newest wins. The shared pointer also keeps it alive through finish(), even if the
        // delegate drops its own reference.
        for (auto& w : s.objects)
            if (auto o = w.lock(); o && o->appId_ == id) found = o;
        return found;
    });
    if (!target) return false;
    target->finish(url);
    return true;
}

// Errors are checked first and return early, leaving any earlier token untouched. If the delegate
// has died, the outcome is still stored but nobody is told.
void TencentOAuth::finish(const core::Url& url) {
    auto delegate = delegate_.lock();
    const std::string error = url.queryValue("error").value_or("");
    if (error == "network") {
        if (delegate) delegate->tencentDidNotNetWork();
        return;
    }
    if (!error.empty()) {
        if (delegate) delegate->tencentDidNotLogin(error == "cancelled");
        return;
    }
    accessToken_ = url.queryValue("access_token").value_or("");
    openId_ = url.queryValue("openid").value_or("");
    // A missing or non-numeric lifetime reads as 0, which puts the expiry at the present moment.
    const double expiresIn = std::strtod(url.queryValue("expires_in").value_or("0").c_str(), nullptr);
    expirationDate_ = core::Date::now().dateByAddingTimeInterval(expiresIn);
    // Told last, so the delegate can already read the token, id and expiry from the object.
    if (delegate) delegate->tencentDidLogin();
}

bool QQApiInterface::isQQInstalled() { return detail::withState<QQState>([](QQState& s) { return s.installed; }); }
bool QQApiInterface::isQQSupportApi() { return detail::withState<QQState>([](QQState& s) { return s.installed && s.supported; }); }

QQApiSendResultCode QQApiInterface::sendReqToQZone(const QQApiNewsObject& news) {
    RL_ASSERT_MAIN_THREAD();
    return detail::withState<QQState>([&](QQState& s) {
        // The order decides which code is reported when several apply: a missing app hides an
        // unsupported API, which hides an unregistered id. Content is refused only when url and
        // title are both empty, so a title alone passes. Just the accepted shares are recorded.
        if (!s.installed) return EQQAPIQQNOTINSTALLED;
        if (!s.supported) return EQQAPIQQNOTSUPPORTAPI;
        if (s.appIds.empty()) return EQQAPIAPPNOTREGISTED;
        if (news.url.empty() && news.title.empty()) return EQQAPIMESSAGECONTENTNULL;
        s.shares.push_back(news);
        return EQQAPISENDSUCESS;
    });
}

bool QQApiInterface::handleOpenURL(const core::Url& url) {
    RL_ASSERT_MAIN_THREAD();
    // Only recognises the URL; no state changes and no one is notified.
    return TencentOAuth::canHandleOpenURL(url) && url.host() == "share";
}

void QQApp::setAutoAnswer(AutoSignOn answer, double afterSeconds) {
    detail::withState<QQState>([&](QQState& s) {
        s.autoAnswer = answer;
        s.autoAnswerAfter = afterSeconds;
    });
}

void QQApp::setInstalled(bool installed) { detail::withState<QQState>([&](QQState& s) { s.installed = installed; }); }
void QQApp::setApiSupported(bool supported) { detail::withState<QQState>([&](QQState& s) { s.supported = supported; }); }
std::vector<std::string> QQApp::registeredAppIds() { return detail::withState<QQState>([](QQState& s) { return s.appIds; }); }
std::vector<QQApp::AuthorizeRequest> QQApp::authorizeRequests() { return detail::withState<QQState>([](QQState& s) { return s.requests; }); }
std::vector<QQApiNewsObject> QQApp::qzoneShares() { return detail::withState<QQState>([](QQState& s) { return s.shares; }); }

bool QQApp::answerLogin(const std::string& accessToken, const std::string& openId, double expiresInSeconds) {
    // Values are escaped so that an "&" or "=" inside a token cannot split the query. The lifetime
    // loses its fraction: 90.9 is sent as 90.
    return deliverQQAnswer("access_token=" + core::percentEscapeQueryValue(accessToken) +
                                 "&openid=" + core::percentEscapeQueryValue(openId) +
                                 "&expires_in=" + std::to_string(static_cast<long long>(expiresInSeconds)));
}

bool QQApp::refuseLogin(bool cancelled) { return deliverQQAnswer(cancelled ? "error=cancelled" : "error=failed"); }
bool QQApp::failLoginNetwork() { return deliverQQAnswer("error=network"); }

}  // namespace outside
