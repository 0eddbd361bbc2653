#pragma once
// QQ: the sign-in object (TencentOAuth), the share interface (QQApiInterface:
// installed, supported, news messages to QZone) and the QQ app as a
// stand-in. Making a TencentOAuth registers the app id. authorize() hands the
// request to the QQ app; QQApp answers by opening "tencent<app id>://..." in
// this app, which the app hands to TencentOAuth::handleOpenURL: the sign-in
// object of that id then holds the token and tells its delegate. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Url.h"
#include "platform/outside/AutoSignOn.h"

namespace outside {

class TencentSessionDelegate {
public:
    virtual ~TencentSessionDelegate() = default;
    virtual void tencentDidLogin() = 0;
    virtual void tencentDidNotLogin(bool cancelled) = 0;
    virtual void tencentDidNotNetWork() = 0;
};

class TencentOAuth : public std::enable_shared_from_this<TencentOAuth> {
public:
    static std::shared_ptr<TencentOAuth> create(const std::string& appId, std::weak_ptr<TencentSessionDelegate> delegate);

    const std::string& appId() const { return appId_; }
    // False (nothing asked) when QQ is not installed.
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);
    const std::string& accessToken() const { return accessToken_; }
    const std::string& openId() const { return openId_; }
    std::optional<core::Date> expirationDate() const { return expirationDate_; }

    // QQ's answer URL for a live sign-in object of this app: true when handled.
    static bool handleOpenURL(const core::Url& url);
    // Whether QQ can answer this URL (its scheme is "tencent" + a registered id).
    static bool canHandleOpenURL(const core::Url& url);

    TencentOAuth(std::string appId, std::weak_ptr<TencentSessionDelegate> delegate);

private:
    void finish(const core::Url& url);
    std::string appId_;
    std::weak_ptr<TencentSessionDelegate> delegate_;
    std::string accessToken_;
    std::string openId_;
    std::optional<core::Date> expirationDate_;
};

struct QQApiNewsObject {
    std::string url;
    std::string title;
    std::string description;
    std::string previewImageUrl;
};

enum QQApiSendResultCode {
    EQQAPISENDSUCESS = 0,
    EQQAPIQQNOTINSTALLED = 1,
    EQQAPIQQNOTSUPPORTAPI = 2,
    EQQAPIMESSAGECONTENTNULL = 4,
    EQQAPIAPPNOTREGISTED = 6,
};

class QQApiInterface {
public:
    static bool isQQInstalled();
    static bool isQQSupportApi();
    // Shares a news message to QZone; the code says whether it was handed over.
    static QQApiSendResultCode sendReqToQZone(const QQApiNewsObject& news);
    // QQ's answer to a share: true when the URL is one.
    static bool handleOpenURL(const core::Url& url);
};

class QQApp {
public:
    struct AuthorizeRequest {
        std::string appId;
        std::vector<std::string> permissions;
        bool inSafari = false;
    };
    static void setInstalled(bool installed);    // default true
    static void setApiSupported(bool supported);  // default true
    static std::vector<std::string> registeredAppIds();
    static std::vector<AuthorizeRequest> authorizeRequests();
    static std::vector<QQApiNewsObject> qzoneShares();
    // Answers the last sign-in request. False when none was made.
    static bool answerLogin(const std::string& accessToken, const std::string& openId, double expiresInSeconds);
    static bool refuseLogin(bool cancelled);
    static bool failLoginNetwork();
    // Every later sign-in request is answered so, that many seconds later.
    static void setAutoAnswer(AutoSignOn answer, double afterSeconds = 0);
};

}  // namespace outside
