#pragma once
// The Sina Weibo client (single sign-on) and the Weibo app as a stand-in.
// logIn() hands the request to the Weibo app (or, when it is not installed,
// to its web page; both are recorded the same way). WeiboApp answers by
// opening "sinaweibosso.<app key>://..." in this app; the app hands that URL
// to the client's handleOpenURL, which stores the token and tells its
// delegate. Main loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/core/Error.h"
#include "platform/core/Url.h"
#include "platform/outside/AutoSignOn.h"

namespace outside {

class SinaWeibo;

class SinaWeiboDelegate {
public:
    virtual ~SinaWeiboDelegate() = default;
    virtual void sinaweiboDidLogIn(SinaWeibo& client) = 0;
    virtual void sinaweiboLogInDidCancel(SinaWeibo&) {}
    virtual void sinaweiboLogInDidFail(SinaWeibo&, const core::Error&) {}
};

class SinaWeibo {
public:
    SinaWeibo(std::string appKey, std::string appSecret, std::string redirectUri, std::weak_ptr<SinaWeiboDelegate> delegate);

    const std::string& appKey() const { return appKey_; }
    const std::string& redirectUri() const { return redirectUri_; }
    bool isInstalled() const;  // the Weibo app, able to sign on
    void logIn();
    void logOut();
    bool isLoggedIn() const { return !accessToken_.empty(); }
    // True when the URL is Weibo's answer to this client (scheme
    // "sinaweibosso.<app key>").
    bool handleOpenURL(const core::Url& url);

    const std::string& accessToken() const { return accessToken_; }
    const std::string& userID() const { return userID_; }
    const std::string& refreshToken() const { return refreshToken_; }
    std::optional<core::Date> expirationDate() const { return expirationDate_; }

private:
    std::string appKey_, appSecret_, redirectUri_;
    std::weak_ptr<SinaWeiboDelegate> delegate_;
    std::string accessToken_, userID_, refreshToken_;
    std::optional<core::Date> expirationDate_;
};

class WeiboApp {
public:
    struct LogInRequest {
        std::string appKey;
        std::string redirectUri;
        bool inApp = true;  // false: the web sign-in page (app not installed)
    };
    static void setInstalled(bool installed);  // default true
    static std::vector<LogInRequest> logInRequests();
    // Answers the last sign-in request; false when none was made.
    static bool answerLogIn(const std::string& accessToken, double expiresInSeconds, const std::string& userId,
                            const std::string& refreshToken = "");
    static bool cancelLogIn();
    static bool failLogIn(const std::string& message);
    // Every later sign-in request is answered so, that many seconds later.
    static void setAutoAnswer(AutoSignOn answer, double afterSeconds = 0);
};

}  // namespace outside
