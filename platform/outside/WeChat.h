#pragma once
// The WeChat app interface (WXApi) and the WeChat app itself as a stand-in.
// The app registers its id, asks whether WeChat is installed and supports
// the interface, sends web-page messages to a chat or to moments and payment
// requests. WeChat answers later by opening "<app id>://..." in this app
// (UrlCallbacks); the app hands that URL to WXApi::handleOpenURL, which calls
// its delegate's onResp with a SendMessageToWXResp or a PayResp.
//
// WeChatApp is the side tests and the runner drive: installed or not, what
// was sent, and the answer (a code, for payments also a return key), either
// per request or at once for every request. Main loop only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Url.h"

namespace outside {

enum WXScene { WXSceneSession = 0, WXSceneTimeline = 1 };
enum WXErrCode { WXSuccess = 0, WXErrCodeCommon = -1, WXErrCodeUserCancel = -2, WXErrCodeSentFail = -3,
                 WXErrCodeAuthDeny = -4, WXErrCodeUnsupport = -5 };

struct WXWebpageObject {
    std::string webpageUrl;
};

struct WXMediaMessage {
    std::string title;
    std::string description;
    core::Data thumbData;  // PNG or JPEG
    std::optional<WXWebpageObject> mediaObject;
};

struct SendMessageToWXReq {
    bool bText = false;
    std::string text;
    WXMediaMessage message;
    int scene = WXSceneSession;
};

struct PayReq {
    std::string partnerId;
    std::string prepayId;
    std::string package;
    std::string nonceStr;
    uint32_t timeStamp = 0;
    std::string sign;
};

struct BaseResp {
    virtual ~BaseResp() = default;
    int errCode = WXSuccess;
    std::string errStr;
    int type = 0;
};
struct SendMessageToWXResp : BaseResp {};
struct PayResp : BaseResp {
    std::string returnKey;
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onResp(const BaseResp& resp) = 0;
};

class WXApi {
public:
    static bool registerApp(const std::string& appId);
    static bool isWXAppInstalled();
    static bool isWXAppSupportApi();
    // False (nothing sent) when WeChat is missing or too old, or no app id
    // was registered.
    static bool sendReq(const SendMessageToWXReq& req);
    static bool sendReq(const PayReq& req);
    static bool safeSendReq(const PayReq& req) { return sendReq(req); }
    // True when the URL is WeChat's answer to this app (its scheme is the
    // registered id); the delegate then gets the response.
    static bool handleOpenURL(const core::Url& url, const std::shared_ptr<WXApiDelegate>& delegate);
};

class WeChatApp {
public:
    using Request = std::variant<SendMessageToWXReq, PayReq>;

    static void setInstalled(bool installed);    // default true
    static void setApiSupported(bool supported);  // default true
    static std::string registeredAppId();
    static std::vector<SendMessageToWXReq> sentMessages();
    static std::vector<PayReq> payRequests();
    // Answers the oldest request not yet answered with `errCode` (and for a
    // payment the return key). False when there is none.
    static bool answer(int errCode, const std::string& returnKey = "", const std::string& errStr = "");
    // Every later request is answered with this code, at once or that many
    // seconds later (nullopt: wait for answer()).
    static void setAutoAnswer(std::optional<int> errCode, double afterSeconds = 0);
    static size_t unansweredRequests();
};

}  // namespace outside
