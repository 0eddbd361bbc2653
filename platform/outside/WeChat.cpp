/*
 * Plays both sides of a WeChat exchange over one shared state. sendReq checks and records a
 * request, then either queues it for WeChatApp::answer or answers it by the automatic code. Both
 * ways build the same kind of URL and post it through UrlCallbacks. The app's handler must pass
 * that URL to handleOpenURL, which turns it back into a response object for the delegate. An app
 * id has to be registered first, as it is the scheme of the answer and sending is refused without
 * it.
 */
#include "platform/outside/WeChat.h"

#include <cstdlib>
#include <deque>

#include "platform/core/RunLoop.h"
#include "platform/core/Strings.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/StandInState.h"
#include "platform/outside/UrlCallbacks.h"

namespace outside {

namespace {

// messages and payments keep each accepted request for inspection, answered or not. waiting holds
// just those still to be answered by hand, oldest first and of both kinds, so answers follow the
// order of sending.
struct WeChatState {
    bool installed = true;
    bool supported = true;
    std::string appId;
    std::vector<SendMessageToWXReq> messages;
    std::vector<PayReq> payments;
    std::deque<WeChatApp::Request> waiting;
    std::optional<int> autoAnswer;
    double autoAnswerAfter = 0;
};

constexpr const char* kWeChatSource = "com.tencent.xin";

std::optional<core::Url> answerUrl(const std::string& appId, const WeChatApp::Request& req, int code,
                                   const std::string& returnKey, const std::string& errStr) {
    std::string text = appId + (std::holds_alternative<PayReq>(req) ? "://pay/" : "://sendmessage/") +
                       "?ret=" + std::to_string(code);
    if (std::holds_alternative<PayReq>(req)) text += "&returnKey=" + core::percentEscapeQueryValue(returnKey);
    if (!errStr.empty()) text += "&errStr=" + core::percentEscapeQueryValue(errStr);
    return core::Url::fromString(text);
}

// Shared by both sendReq overloads. The state is changed inside withState, while the delivery is
// started after it with copies of the URL and the delay.
template <typename R>
bool send(const R& req) {
    std::optional<core::Url> autoUrl;
    double after = 0;
    bool ok = detail::withState<WeChatState>([&](WeChatState& s) {
        after = s.autoAnswerAfter;
        if (!s.installed || !s.supported || s.appId.empty()) return false;
        if constexpr (std::is_same_v<R, PayReq>) s.payments.push_back(req);
        else s.messages.push_back(req);
        // An automatic answer carries an empty return key and the app id registered at the time of
        // sending. Such a request never enters waiting, so answer() and unansweredRequests() do
        // not see it.
        if (s.autoAnswer) autoUrl = answerUrl(s.appId, req, *s.autoAnswer, "", "");
        else s.waiting.push_back(req);
        return true;
    });
    if (autoUrl && after > 0)
        core::dispatchAfter(after, [url = *autoUrl] { UrlCallbacks::deliver(url, kWeChatSource); });
    else if (autoUrl)
        UrlCallbacks::deliver(*autoUrl, kWeChatSource);
    return ok;
}

}  // namespace

bool WXApi::registerApp(const std::string& appId) {
    if (appId.empty()) return false;
    detail::withState<WeChatState>([&](WeChatState& s) { s.appId = appId; });
    return true;
}

bool WXApi::isWXAppInstalled() { return detail::withState<WeChatState>([](WeChatState& s) { return s.installed; }); }
bool WXApi::isWXAppSupportApi() { return detail::withState<WeChatState>([](WeChatState& s) { return s.installed && s.supported; }); }
bool WXApi::sendReq(const SendMessageToWXReq& req) {
    RL_ASSERT_MAIN_THREAD();
    return send(req);
}
bool WXApi::sendReq(const PayReq& req) {
    RL_ASSERT_MAIN_THREAD();
    return send(req);
}

// Returns true once scheme and host match, even when there is no delegate to call. type stays 0
// for both kinds of response, so a delegate tells them apart by their class.
bool WXApi::handleOpenURL(const core::Url& url, const std::shared_ptr<WXApiDelegate>& delegate) {
    RL_ASSERT_MAIN_THREAD();
    const std::string appId = WeChatApp::registeredAppId();
    if (appId.empty() || url.scheme() != appId) return false;
    // A URL without "ret" reads as 0, which is WXSuccess.
    const int code = int(std::strtol(url.queryValue("ret").value_or("0").c_str(), nullptr, 10));
    const std::string errStr = url.queryValue("errStr").value_or("");
    if (url.host() == "pay") {
        PayResp resp;
        resp.errCode = code;
        resp.errStr = errStr;
        resp.returnKey = url.queryValue("returnKey").value_or("");
        if (delegate) delegate->onResp(resp);
        return true;
    }
    if (url.host() == "sendmessage") {
        SendMessageToWXResp resp;
        resp.errCode = code;
        resp.errStr = errStr;
        if (delegate) delegate->onResp(resp);
        return true;
    }
    return false;
}

void WeChatApp::setInstalled(bool installed) { detail::withState<WeChatState>([&](WeChatState& s) { s.installed = installed; }); }
void WeChatApp::setApiSupported(bool supported) { detail::withState<WeChatState>([&](WeChatState& s) { s.supported = supported; }); }
std::string WeChatApp::registeredAppId() { return detail::withState<WeChatState>([](WeChatState& s) { return s.appId; }); }
std::vector<SendMessageToWXReq> WeChatApp::sentMessages() { return detail::withState<WeChatState>([](WeChatState& s) { return s.messages; }); }
std::vector<PayReq> WeChatApp::payRequests() { return detail::withState<WeChatState>([](WeChatState& s) { return s.payments; }); }
// Affects later requests alone: those already in waiting still need answer(). A delay of 0 or less
// delivers without a timer, though still through the main loop.
void WeChatApp::setAutoAnswer(std::optional<int> errCode, double afterSeconds) {
    detail::withState<WeChatState>([&](WeChatState& s) {
        s.autoAnswer = errCode;
        s.autoAnswerAfter = afterSeconds;
    });
}
size_t WeChatApp::unansweredRequests() { return detail::withState<WeChatState>([](WeChatState& s) { return s.waiting.size(); }); }

// The request's kind decides the host of the URL, so returnKey is ignored when the oldest request
// is a message. The scheme is the app id registered now, not the one at sending.
bool WeChatApp::answer(int errCode, const std::string& returnKey, const std::string& errStr) {
    auto url = detail::withState<WeChatState>([&](WeChatState& s) -> std::optional<core::Url> {
        if (s.waiting.empty()) return std::nullopt;
        auto req = s.waiting.front();
        s.waiting.pop_front();
        return answerUrl(s.appId, req, errCode, returnKey, errStr);
    });
    if (!url) return false;
    UrlCallbacks::deliver(*url, kWeChatSource);
    return true;
}

}  // namespace outside
