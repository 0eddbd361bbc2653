#pragma once
// The Tencent Weibo engine (single sign-on) and its app as a stand-in. The
// engine starts sign-on without a delegate; the answer comes back as a URL
// "wb<app key>://..." which the app hands to handleOpenURL together with the
// delegate that should hear the outcome. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/core/Url.h"
#include "platform/outside/AutoSignOn.h"

namespace outside {

class TencentWeiboDelegate {
public:
    virtual ~TencentWeiboDelegate() = default;
    virtual void onSuccessLogin() = 0;
    virtual void onFailureLogin(const core::Error&) {}
};

class TencentWeiboEngine {
public:
    TencentWeiboEngine(std::string appKey, std::string appSecret, std::string redirectUrl);

    const std::string& appKey() const { return appKey_; }
    static bool isInstalled();
    static bool isSSOSupported();
    void logIn();
    // True when the URL is the Tencent Weibo answer for this engine.
    bool handleOpenURL(const core::Url& url, const std::shared_ptr<TencentWeiboDelegate>& delegate);

    const std::string& accessToken() const { return accessToken_; }
    double expireTime() const { return expireTime_; }  // seconds the token lasts, as answered
    const std::string& refreshToken() const { return refreshToken_; }
    const std::string& openId() const { return openId_; }
    const std::string& openKey() const { return openKey_; }

private:
    std::string appKey_, appSecret_, redirectUrl_;
    std::string accessToken_, refreshToken_, openId_, openKey_;
    double expireTime_ = 0;
};

class TencentWeiboApp {
public:
    static void setInstalled(bool installed);  // default true
    // App keys of the sign-on requests, in order.
    static std::vector<std::string> logInRequests();
    static bool answerLogIn(const std::string& accessToken, double expireTime, const std::string& refreshToken,
                            const std::string& openId, const std::string& openKey);
    static bool failLogIn(const std::string& message);
    // Every later sign-on request is answered so, that many seconds later
    // (a cancel reaches the app as a failure, the engine knowing no other).
    static void setAutoAnswer(AutoSignOn answer, double afterSeconds = 0);
};

}  // namespace outside
