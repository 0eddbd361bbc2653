// The social apps answer through URL callbacks, as on the phone: the test
// plays the other app, the opener plays the application delegate.
#include <gtest/gtest.h>

#include "platform/outside/QQ.h"
#include "platform/outside/SinaWeibo.h"
#include "platform/outside/TencentWeibo.h"
#include "platform/outside/UrlCallbacks.h"
#include "platform/outside/WeChat.h"
#include "tests/support/RunLoopHelpers.h"
#include "tests/support/TempHome.h"

using namespace outside;

namespace {

const std::string kWeChatId = "wx0123456789abcdef";

// The application delegate's URL dispatch, reduced to what these tests need.
struct Shell {
    // Grows in step with sources, one entry in each for every URL opened, so the same index in
    // both speaks of the same answer.
    std::vector<std::string> opened;
    std::vector<std::string> sources;
    // Each test points this at its own client's handler. Left empty, the opener still records the
    // URL but reports it as not handled.
    std::function<bool(const core::Url&)> route;
    // The opener captures this, so a Shell has to stay where it was built for as long as URLs may
    // be delivered.
    Shell() {
        UrlCallbacks::setOpener([this](const core::Url& url, const std::string& source) {
            opened.push_back(url.absoluteString());
            sources.push_back(source);
            return route ? route(url) : false;
        });
    }
};

// Keeps every answer's code in arrival order. A kind is added only for the two response types it
// knows, so codes and kinds line up only while nothing else arrives.
struct WeChatListener : WXApiDelegate {
    std::vector<int> codes;
    std::vector<std::string> kinds;
    std::string returnKey;
    void onResp(const BaseResp& resp) override {
        codes.push_back(resp.errCode);
        // The callback gets the base type, so only the dynamic type tells a payment from a share.
        // The return key is read from payments alone.
        if (auto pay = dynamic_cast<const PayResp*>(&resp)) {
            kinds.push_back("pay");
            returnKey = pay->returnKey;
        } else if (dynamic_cast<const SendMessageToWXResp*>(&resp)) {
            kinds.push_back("share");
        }
    }
};

// A complete web page share in which only the scene varies. bText is not set here, and the share
// test later reads it as false.
SendMessageToWXReq webPage(int scene) {
    SendMessageToWXReq req;
    req.scene = scene;
    req.message.title = "旅程";
    req.message.description = "三天 途经：北京";
    req.message.thumbData = {0x89, 'P', 'N', 'G'};
    req.message.mediaObject = WXWebpageObject{"http://example.test/trips/1/?wx=1"};
    return req;
}

}  // namespace

TEST(WeChat, SendsNothingBeforeRegistrationOrWhenMissing) {
    rltest::TempHome home;
    // A full, valid message is used, so the refusal can come only from the missing registration.
    EXPECT_FALSE(WXApi::sendReq(webPage(WXSceneSession)));  // not registered
    EXPECT_FALSE(WXApi::registerApp(""));
    ASSERT_TRUE(WXApi::registerApp(kWeChatId));
    EXPECT_EQ(WeChatApp::registeredAppId(), kWeChatId);
    EXPECT_TRUE(WXApi::isWXAppInstalled());
    EXPECT_TRUE(WXApi::isWXAppSupportApi());

    // The app still counts as installed here; lacking the API is enough to stop a request.
    WeChatApp::setApiSupported(false);
    EXPECT_FALSE(WXApi::isWXAppSupportApi());
    EXPECT_FALSE(WXApi::sendReq(webPage(WXSceneSession)));
    WeChatApp::setInstalled(false);
    // Support is switched back on while the app is missing, so the false that isWXAppSupportApi
    // gives below comes from the missing app and not from the flag.
    WeChatApp::setApiSupported(true);
    EXPECT_FALSE(WXApi::isWXAppInstalled());
    EXPECT_FALSE(WXApi::isWXAppSupportApi());
    EXPECT_FALSE(WXApi::safeSendReq(PayReq{}));
    // A refused request must leave no trace on the other app's side, neither as a message nor as a
    // payment.
    EXPECT_TRUE(WeChatApp::sentMessages().empty());
    EXPECT_TRUE(WeChatApp::payRequests().empty());
}

// One share and one payment are sent, then answered by hand. Each answer becomes a URL that the
// opener records and passes through route to handleOpenURL, which turns it back into a typed
// response for the listener.
TEST(WeChat, ShareAndPaymentAnswersComeBackAsUrls) {
    rltest::TempHome home;
    Shell shell;
    auto listener = std::make_shared<WeChatListener>();
    shell.route = [&](const core::Url& url) { return WXApi::handleOpenURL(url, listener); };
    WXApi::registerApp(kWeChatId);

    ASSERT_TRUE(WXApi::sendReq(webPage(WXSceneTimeline)));
    PayReq pay;
    pay.partnerId = "1900000109";
    pay.prepayId = "wx201410272009395522657a690389285100";
    pay.package = "Sign=WXPay";
    pay.nonceStr = "5K8264ILTKCH16CQ2502SI8ZNMTM67VS";
    pay.timeStamp = 1412000000;
    pay.sign = "C380BEC2BFD727A4B6845133519F3AD6";
    ASSERT_TRUE(WXApi::safeSendReq(pay));

    // Shares and payments are recorded in separate lists, so this one holds a single entry
    // although two requests wait for an answer.
    auto sent = WeChatApp::sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].scene, WXSceneTimeline);
    EXPECT_FALSE(sent[0].bText);
    EXPECT_EQ(sent[0].message.title, "旅程");
    EXPECT_EQ(sent[0].message.mediaObject->webpageUrl, "http://example.test/trips/1/?wx=1");
    EXPECT_EQ(WeChatApp::payRequests().at(0).timeStamp, 1412000000u);
    EXPECT_EQ(WeChatApp::unansweredRequests(), 2u);

    // Answers go in request order: the share first, then the payment.
    EXPECT_TRUE(WeChatApp::answer(WXSuccess));
    // The key contains & and =, which also separate the parts of a query. It arrives whole only if
    // it is escaped going into the URL and unescaped coming out.
    EXPECT_TRUE(WeChatApp::answer(WXSuccess, "key&with=odd chars"));
    EXPECT_FALSE(WeChatApp::answer(WXSuccess));  // nothing left
    EXPECT_TRUE(listener->codes.empty());      // not before the loop turns
    // Answering only queues the URL; the listener hears of it while the run loop turns, so the
    // test waits for both codes before reading anything else.
    ASSERT_TRUE(rltest::runUntil([&] { return listener->codes.size() == 2; }));
    EXPECT_EQ(listener->kinds, (std::vector<std::string>{"share", "pay"}));
    EXPECT_EQ(listener->returnKey, "key&with=odd chars");
    EXPECT_EQ(shell.sources.at(0), "com.tencent.xin");
    // rfind with position 0 can match only at the very start, so a result of 0 means the URL
    // begins with this prefix.
    EXPECT_EQ(shell.opened.at(1).rfind(kWeChatId + "://pay/", 0), 0u);

    // A cancelled payment, answered automatically.
    WeChatApp::setAutoAnswer(WXErrCodeUserCancel);
    // No answer() call follows: the automatic answer set above replies to the request. Two codes
    // are already there, so the wait is for the third.
    ASSERT_TRUE(WXApi::sendReq(pay));
    ASSERT_TRUE(rltest::runUntil([&] { return listener->codes.size() == 3; }));
    EXPECT_EQ(listener->codes.back(), WXErrCodeUserCancel);
    EXPECT_EQ(WeChatApp::unansweredRequests(), 0u);
}

TEST(WeChat, ForeignUrlsAreNotHandled) {
    rltest::TempHome home;
    auto listener = std::make_shared<WeChatListener>();
    // The scheme is the right one, yet without a registered id there is nothing to match it
    // against.
    EXPECT_FALSE(WXApi::handleOpenURL(*core::Url::fromString(kWeChatId + "://pay/?ret=0"), listener));  // nothing registered
    WXApi::registerApp(kWeChatId);
    // Another WeChat id, an unrelated scheme and another social app's scheme all have to be turned
    // down, so that handlers can be chained.
    for (const char* text : {"wx999://pay/?ret=0", "roamlight://main", "tencent100://qzapp/login?x=1"})
        EXPECT_FALSE(WXApi::handleOpenURL(*core::Url::fromString(text), listener)) << text;
    // A matching scheme is not enough; the host must also name a known kind of answer.
    EXPECT_FALSE(WXApi::handleOpenURL(*core::Url::fromString(kWeChatId + "://unknown/?ret=0"), listener));
    // A malformed code reads as 0 rather than breaking.
    EXPECT_TRUE(WXApi::handleOpenURL(*core::Url::fromString(kWeChatId + "://sendmessage/?ret=abc"), listener));
    // A single code shows two things: "abc" was read as 0, and none of the five refused URLs
    // reached the listener.
    EXPECT_EQ(listener->codes, std::vector<int>{0});
}

namespace {
// Writes each callback down as one word, so a whole sign-in history can be compared as a list.
struct QQListener : TencentSessionDelegate {
    std::vector<std::string> events;
    void tencentDidLogin() override { events.push_back("login"); }
    // One callback covers two outcomes; the flag decides which word is recorded.
    void tencentDidNotLogin(bool cancelled) override { events.push_back(cancelled ? "cancelled" : "failed"); }
    void tencentDidNotNetWork() override { events.push_back("network"); }
};
}  // namespace

// The handler is static and is given only the URL, so it has to find the sign-in object by itself.
// The test follows one successful sign-in, then the three ways it can fail, then a URL that
// arrives after the object is gone.
TEST(QQ, SignInAnswersReachTheLiveSignInObject) {
    rltest::TempHome home;
    Shell shell;
    shell.route = [](const core::Url& url) { return TencentOAuth::handleOpenURL(url); };
    auto listener = std::make_shared<QQListener>();
    auto oauth = TencentOAuth::create("100200300", listener);
    // Creating the object registers the app id; there is no separate call for it as there is with
    // WeChat.
    EXPECT_EQ(QQApp::registeredAppIds(), std::vector<std::string>{"100200300"});
    EXPECT_FALSE(QQApp::answerLogin("t", "o", 10));  // nothing asked yet

    ASSERT_TRUE(oauth->authorize({"get_user_info"}, false));
    auto asked = QQApp::authorizeRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].permissions, std::vector<std::string>{"get_user_info"});
    EXPECT_FALSE(asked[0].inSafari);

    // The clock is fixed before the answer because the expiry is counted from the current time:
    // 1400000000 + 7776000 = 1407776000.
    core::RunLoop::main().setNow(1400000000);
    ASSERT_TRUE(QQApp::answerLogin("TOKEN-1", "OPENID-1", 7776000));
    ASSERT_TRUE(rltest::runUntil([&] { return !listener->events.empty(); }));
    EXPECT_EQ(listener->events, std::vector<std::string>{"login"});
    EXPECT_EQ(oauth->accessToken(), "TOKEN-1");
    EXPECT_EQ(oauth->openId(), "OPENID-1");
    EXPECT_DOUBLE_EQ(oauth->expirationDate()->timeIntervalSince1970(), 1400000000 + 7776000.0);
    EXPECT_EQ(shell.opened.at(0).rfind("tencent100200300://", 0), 0u);

    // These three go out without another authorize call, and the listener hears them in the order
    // they were made.
    QQApp::refuseLogin(true);
    QQApp::refuseLogin(false);
    QQApp::failLoginNetwork();
    ASSERT_TRUE(rltest::runUntil([&] { return listener->events.size() == 4; }));
    EXPECT_EQ(listener->events, (std::vector<std::string>{"login", "cancelled", "failed", "network"}));

    // With the object gone nobody takes the answer.
    oauth.reset();
    // The scheme still fits the id, so the refusal shows that the handler does not keep the
    // sign-in object alive once its owner lets go.
    EXPECT_FALSE(TencentOAuth::handleOpenURL(*core::Url::fromString("tencent100200300://qzapp/login?access_token=x")));
}

// Walks through the result codes of a QZone share, changing one condition at a time: registration,
// content, API support, installation.
TEST(QQ, QZoneSharesAndInstallState) {
    rltest::TempHome home;
    QQApiNewsObject news{"http://example.test/trips/7/", "My trip", "Five days", "http://img.example.test/c.jpg"};
    EXPECT_EQ(QQApiInterface::sendReqToQZone(news), EQQAPIAPPNOTREGISTED);
    // The sign-in object is made for its registration of the app id. An empty delegate is
    // accepted, since no sign-in answer is awaited here.
    auto oauth = TencentOAuth::create("100200300", std::weak_ptr<TencentSessionDelegate>());
    // The id is registered by now, so the empty news object is the only thing left to refuse.
    EXPECT_EQ(QQApiInterface::sendReqToQZone(QQApiNewsObject{}), EQQAPIMESSAGECONTENTNULL);
    EXPECT_EQ(QQApiInterface::sendReqToQZone(news), EQQAPISENDSUCESS);
    ASSERT_EQ(QQApp::qzoneShares().size(), 1u);
    EXPECT_EQ(QQApp::qzoneShares()[0].previewImageUrl, "http://img.example.test/c.jpg");
    EXPECT_TRUE(QQApiInterface::handleOpenURL(*core::Url::fromString("tencent100200300://share/?error=0")));
    EXPECT_FALSE(QQApiInterface::handleOpenURL(*core::Url::fromString("tencent999://share/?error=0")));

    QQApp::setApiSupported(false);
    EXPECT_TRUE(QQApiInterface::isQQInstalled());
    EXPECT_FALSE(QQApiInterface::isQQSupportApi());
    EXPECT_EQ(QQApiInterface::sendReqToQZone(news), EQQAPIQQNOTSUPPORTAPI);
    QQApp::setInstalled(false);
    // API support is still off, yet the result is the not-installed code: a missing app is
    // reported ahead of an unsupported one.
    EXPECT_EQ(QQApiInterface::sendReqToQZone(news), EQQAPIQQNOTINSTALLED);
    EXPECT_FALSE(oauth->authorize({"get_user_info"}, false));
    // Only the one successful share was recorded; the four refused ones left nothing behind.
    EXPECT_EQ(QQApp::qzoneShares().size(), 1u);
}

namespace {
// The token or the error text is joined to the event name, so one string comparison checks both
// what happened and what came with it.
struct SinaListener : SinaWeiboDelegate {
    std::vector<std::string> events;
    void sinaweiboDidLogIn(SinaWeibo& c) override { events.push_back("in:" + c.accessToken()); }
    void sinaweiboLogInDidCancel(SinaWeibo&) override { events.push_back("cancel"); }
    void sinaweiboLogInDidFail(SinaWeibo&, const core::Error& e) override { events.push_back("fail:" + e.message); }
};
// The success callback carries no data, so the tests read the tokens from the engine afterwards.
struct TencentListener : TencentWeiboDelegate {
    std::vector<std::string> events;
    void onSuccessLogin() override { events.push_back("in"); }
    void onFailureLogin(const core::Error& e) override { events.push_back("fail:" + e.message); }
};
}  // namespace

TEST(SinaWeibo, SingleSignOnThroughTheWeiboApp) {
    rltest::TempHome home;
    auto listener = std::make_shared<SinaListener>();
    SinaWeibo client("476392058", "0123456789abcdef0123456789abcdef", "http://api.example.test/accounts/sina_oauth2_callback/", listener);
    Shell shell;
    // The client already knows its delegate from construction, so the route passes it nothing but
    // the URL.
    shell.route = [&](const core::Url& url) { return client.handleOpenURL(url); };
    EXPECT_TRUE(client.isInstalled());
    EXPECT_FALSE(client.isLoggedIn());
    client.logIn();
    ASSERT_EQ(WeiboApp::logInRequests().size(), 1u);
    EXPECT_TRUE(WeiboApp::logInRequests()[0].inApp);

    // Set before the answer, since the expiry date is the clock plus the lifetime: 1400000000 +
    // 157679999 = 1557679999.
    core::RunLoop::main().setNow(1400000000);
    ASSERT_TRUE(WeiboApp::answerLogIn("2.00abc", 157679999, "1234567890", "refresh"));
    ASSERT_TRUE(rltest::runUntil([&] { return !listener->events.empty(); }));
    EXPECT_EQ(listener->events[0], "in:2.00abc");
    EXPECT_TRUE(client.isLoggedIn());
    EXPECT_EQ(client.userID(), "1234567890");
    EXPECT_EQ(client.refreshToken(), "refresh");
    EXPECT_DOUBLE_EQ(client.expirationDate()->timeIntervalSince1970(), 1400000000 + 157679999.0);
    EXPECT_EQ(shell.opened[0].rfind("sinaweibosso.476392058://", 0), 0u);

    // Both are sent before the loop turns, so the checks below also cover that they arrive in
    // order.
    WeiboApp::cancelLogIn();
    WeiboApp::failLogIn("expired token");
    ASSERT_TRUE(rltest::runUntil([&] { return listener->events.size() == 3; }));
    EXPECT_EQ(listener->events[1], "cancel");
    EXPECT_EQ(listener->events[2], "fail:expired token");
    // It carries a token, but the id in the scheme is another app's, so it is left alone.
    EXPECT_FALSE(client.handleOpenURL(*core::Url::fromString("sinaweibosso.111://?access_token=x")));

    WeiboApp::setInstalled(false);
    EXPECT_FALSE(client.isInstalled());
    client.logIn();
    // Without the Weibo app the request is still made, only marked as not going through the app.
    EXPECT_FALSE(WeiboApp::logInRequests().back().inApp);
    client.logOut();
    EXPECT_FALSE(client.isLoggedIn());
}

// Here the delegate is handed over with each URL and not at construction, so the route has to
// supply it.
TEST(TencentWeibo, SignOnAnswerIsHandledWithTheGivenDelegate) {
    rltest::TempHome home;
    TencentWeiboEngine engine("563907248", "abcdef0123456789abcdef0123456789", "http://www.example.test/");
    auto listener = std::make_shared<TencentListener>();
    Shell shell;
    shell.route = [&](const core::Url& url) { return engine.handleOpenURL(url, listener); };
    EXPECT_FALSE(TencentWeiboApp::answerLogIn("t", 1, "r", "o", "k"));  // nothing asked
    EXPECT_TRUE(TencentWeiboEngine::isSSOSupported());
    engine.logIn();
    EXPECT_EQ(TencentWeiboApp::logInRequests(), std::vector<std::string>{"563907248"});
    ASSERT_TRUE(TencentWeiboApp::answerLogIn("TOK", 604800, "REF", "OPENID", "OPENKEY"));
    ASSERT_TRUE(rltest::runUntil([&] { return !listener->events.empty(); }));
    EXPECT_EQ(listener->events[0], "in");
    EXPECT_EQ(engine.accessToken(), "TOK");
    // This is the lifetime exactly as answered, 604800, and not a date counted from the clock as
    // SinaWeibo and TencentOAuth give.
    EXPECT_DOUBLE_EQ(engine.expireTime(), 604800);
    EXPECT_EQ(engine.refreshToken(), "REF");
    EXPECT_EQ(engine.openId(), "OPENID");
    EXPECT_EQ(engine.openKey(), "OPENKEY");
    TencentWeiboApp::failLogIn("denied");
    ASSERT_TRUE(rltest::runUntil([&] { return listener->events.size() == 2; }));
    EXPECT_EQ(listener->events[1], "fail:denied");
    EXPECT_EQ(shell.opened[0].rfind("wb563907248://", 0), 0u);
    TencentWeiboApp::setInstalled(false);
    EXPECT_FALSE(TencentWeiboEngine::isInstalled());
}

// Four clients share one route, as in a real application. Three rounds follow: all requests
// granted after a delay, all refused at once, and one left without an answer.
TEST(SocialApps, SignInsAndPaymentsAreAnsweredByThemselvesWhenSet) {
    rltest::TempHome home;
    auto sina = std::make_shared<SinaListener>();
    SinaWeibo client("476392058", "secret", "http://api.example.test/accounts/sina_oauth2_callback/", sina);
    TencentWeiboEngine engine("563907248", "secret", "http://www.example.test/");
    auto tencent = std::make_shared<TencentListener>();
    auto qq = std::make_shared<QQListener>();
    auto oauth = TencentOAuth::create("100200300", qq);
    auto wechat = std::make_shared<WeChatListener>();
    WXApi::registerApp(kWeChatId);
    Shell shell;
    shell.route = [&](const core::Url& url) {
        // The chain stops at the first client that takes the URL. It works because each handler
        // returns false for a scheme that is not its own.
        return client.handleOpenURL(url) || engine.handleOpenURL(url, tencent) || TencentOAuth::handleOpenURL(url) ||
               WXApi::handleOpenURL(url, wechat);
    };
    // Counts answers over all four listeners, so the waits below do not depend on which app
    // replies first.
    auto all = [&] { return sina->events.size() + tencent->events.size() + qq->events.size() + wechat->codes.size(); };

    // The second argument is the delay. Draining the loop at once finds no answers, while moving
    // the clock on by 1 passes the 0.5 and releases all four.
    WeiboApp::setAutoAnswer(AutoSignOn::Authorise, 0.5);
    TencentWeiboApp::setAutoAnswer(AutoSignOn::Authorise, 0.5);
    QQApp::setAutoAnswer(AutoSignOn::Authorise, 0.5);
    WeChatApp::setAutoAnswer(WXSuccess, 0.5);
    client.logIn();
    engine.logIn();
    ASSERT_TRUE(oauth->authorize({"get_user_info"}, false));
    // The values are given in the order of the fields: partner, prepay id, package, nonce, time
    // stamp, signature.
    ASSERT_TRUE(WXApi::sendReq(PayReq{"partner", "prepay", "Sign=WXPay", "nonce", 1400000000, "sign"}));
    rltest::drain();
    EXPECT_EQ(all(), 0u);  // the other app shows for a moment first
    rltest::advance(1);
    ASSERT_TRUE(rltest::runUntil([&] { return all() == 4; }));
    // The app makes up the token for an automatic answer, so only the prefix is checked here, and
    // below only that the tokens are not empty.
    EXPECT_EQ(sina->events.at(0).rfind("in:", 0), 0u);
    EXPECT_TRUE(client.isLoggedIn());
    EXPECT_EQ(tencent->events, std::vector<std::string>{"in"});
    EXPECT_FALSE(engine.accessToken().empty());
    EXPECT_EQ(qq->events, std::vector<std::string>{"login"});
    EXPECT_FALSE(oauth->accessToken().empty());
    EXPECT_EQ(wechat->kinds, std::vector<std::string>{"pay"});
    EXPECT_EQ(wechat->codes, std::vector<int>{WXSuccess});
    EXPECT_EQ(WeChatApp::unansweredRequests(), 0u);

    // Refusals, each as its app tells them.
    WeiboApp::setAutoAnswer(AutoSignOn::Cancel);
    // This one fails while the others cancel, since its listener has no callback for a cancelled
    // sign-in. No delay is given, so the clock need not be moved.
    TencentWeiboApp::setAutoAnswer(AutoSignOn::Fail);
    QQApp::setAutoAnswer(AutoSignOn::Cancel);
    WeChatApp::setAutoAnswer(WXErrCodeUserCancel);
    client.logIn();
    engine.logIn();
    ASSERT_TRUE(oauth->authorize({"get_user_info"}, false));
    ASSERT_TRUE(WXApi::sendReq(webPage(WXSceneTimeline)));
    // Four answers from the first round plus four refusals make 8.
    ASSERT_TRUE(rltest::runUntil([&] { return all() == 8; }));
    EXPECT_EQ(sina->events.back(), "cancel");
    EXPECT_EQ(tencent->events.back().rfind("fail:", 0), 0u);
    EXPECT_EQ(qq->events.back(), "cancelled");
    EXPECT_EQ(wechat->codes.back(), WXErrCodeUserCancel);

    // Unset: the requests wait for a test to answer them.
    WeiboApp::setAutoAnswer(AutoSignOn::None);
    client.logIn();
    // Goes well past the half second used earlier, so a late automatic answer would have shown up
    // by now.
    rltest::advance(2);
    rltest::drain();
    // Still the "in" and the "cancel" of the first two rounds; the third request added nothing.
    EXPECT_EQ(sina->events.size(), 2u);
}

TEST(UrlCallbacks, AnswersWaitForAnOpener) {
    rltest::TempHome home;
    WXApi::registerApp(kWeChatId);
    WXApi::sendReq(webPage(WXSceneSession));
    // With no opener installed the answer is not lost: its URL is held in pending() even after the
    // loop has been drained.
    WeChatApp::answer(WXSuccess);
    rltest::drain();
    ASSERT_EQ(UrlCallbacks::pending().size(), 1u);
    Shell shell;  // installs the opener: the waiting URL goes out
    ASSERT_TRUE(rltest::runUntil([&] { return shell.opened.size() == 1; }));
    EXPECT_TRUE(UrlCallbacks::pending().empty());
    // This Shell has no route, so its opener returned false, and the URL still counts as
    // delivered: it is handed over once and not kept for another try.
    EXPECT_EQ(UrlCallbacks::delivered().size(), 1u);
}
