// Paying an order: method names, the parameters request, the PayReq handed
// to WeChat, WeChat's answers, and one block per payment.
#include <optional>
#include <string>
#include <vector>

#include "app/account/RLTransaction.h"
#include "app/net/RLInterfaceManager.h"
#include "app/shell/ShellHooks.h"
#include "platform/core/Bundle.h"
#include "platform/outside/WeChat.h"
#include "tests/app/account/AccountStage.h"

namespace {

using accounttest::AccountStage;
using rltest::ApiFixture;

// The time stamp is 4294967295, the largest number that 32 unsigned bits hold, so the success test
// covers the top of that range. The test of bad answers copies this object and spoils one key, or
// wraps it in an array, so it has to stay complete.
const Json kPrePay = {{"partnerId", "1900000109"}, {"prepayId", "wx2014"},   {"package", "Sign=WXPay"},
                      {"nonceStr", "5K8264ILTKCH"}, {"timeStamp", 4294967295u}, {"sign", "C380BEC2BFD727A4B6845133519F3AD6"}};

// A payment runs in steps here: pay() starts it, serveParams() has prepared the answer to its
// parameters request, the PayReq turns up among WeChatApp's pay requests, and respond() plays
// WeChat's reply. Both blocks append to vectors, so a test can check how often each ran as well as
// what it got.
class Payment : public AccountStage {
protected:
    void SetUp() override {
        AccountStage::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no payment is tried
        // without a registered app.
        ASSERT_TRUE(outside::WXApi::registerApp("wxroamlight"));
    }
    // Begins paying `order` by `method` and records what the blocks get.
    void pay(const std::string& order, const std::string& method = "wxpay") {
        // Both blocks capture the fixture while the manager is shared, so they may run only as
        // long as the test that began the payment is alive.
        RLTransactionManager::shared()->beginTransaction(
            RLTransaction(order, method), [this](const std::string& key) { successes.push_back(key); },
            [this](const std::string& message, const core::Error& error) { cancels.push_back({message, error}); });
    }
    // The path has to be served before pay() is called. A test may serve it again with another
    // answer, as the loop over bad answers does.
    void serveParams(const Json& answer, int status = 200) {
        api.on("GET", "/payment/wxpay/params/", ApiFixture::Reply::json(answer, status));
    }
    // The reply goes in through the shell's hook, so the tests cover the way from the shell to the
    // manager too. The key matters for code 0; the failing codes leave it empty.
    static void respond(int code, const std::string& key = "") {
        outside::PayResp resp;
        resp.errCode = code;
        resp.returnKey = key;
        ShellHooks::shared().payResponse(resp);
    }
    // True after either outcome, so it serves both to wait for an end and to show that none came.
    bool answered() const { return !successes.empty() || !cancels.empty(); }

    std::vector<std::string> successes;
    std::vector<std::pair<std::string, core::Error>> cancels;
};

TEST(PaymentMethod, NamesMapToNumbersAndBack) {
    // Names match exactly: another case or a trailing space gives Unknown. The way back is then
    // lossy, since "WXPAY" returns as "unknow", spelled as the code spells it.
    const struct {
        const char* name;
        RLPayMethod method;
        const char* back;
    } cases[] = {{"wxpay", RLPayMethod::WxPay, "wxpay"},     {"alipay", RLPayMethod::AliPay, "alipay"},
                 {"ssopay", RLPayMethod::SsoPay, "ssopay"},  {"WXPAY", RLPayMethod::Unknown, "unknow"},
                 {"", RLPayMethod::Unknown, "unknow"},       {"wxpay ", RLPayMethod::Unknown, "unknow"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RLTransaction transaction("42", c.name);
        EXPECT_EQ(transaction.orderID, "42");
        EXPECT_EQ(transaction.payMethod, c.method);
        EXPECT_EQ(transaction.payMethodName(), c.back);
    }
}

TEST_F(Payment, MethodsWithoutAChannelSendNothingAndCallNoBlock) {
    for (const char* method : {"alipay", "ssopay", "WXPAY"}) {
        SCOPED_TRACE(method);
        pay("RL1", method);
        // Pending work runs first, so a request or block that was merely queued would show in the
        // checks below.
        rltest::drain();
        EXPECT_FALSE(RLTransactionManager::shared()->instancePayment);
    }
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_FALSE(answered());
}

TEST_F(Payment, WithoutWeChatTheCancelBlockRunsOnceWith225AndNothingIsAsked) {
    // Payment support is off in both rounds, so an installed WeChat that cannot pay ends just like
    // a missing one, with the same text and code 225.
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        // Each round starts from an empty list, so a size of 1 means one call in that round.
        cancels.clear();
        outside::WeChatApp::setInstalled(installed);
        outside::WeChatApp::setApiSupported(false);
        pay("RL1");
        rltest::drain();
        ASSERT_EQ(cancels.size(), 1u);
        EXPECT_EQ(cancels[0].first, core::localized("NO_WEIXIN_INSTALLED"));
        EXPECT_EQ(cancels[0].second.domain, "RLWeChatDomain");
        EXPECT_EQ(cancels[0].second.code, 225);
    }
    // Counted after both rounds: the check for WeChat comes before the parameters request.
    EXPECT_EQ(api.requestCount(), 0u);
    EXPECT_TRUE(successes.empty());
}

TEST_F(Payment, TheSixKeysBecomeThePayRequestAndSuccessRunsOnce) {
    serveParams(kPrePay);
    // The space and the ampersand test the escaping of the query. Sent raw, the ampersand would
    // end the value and "oid" would read "RL 7".
    pay("RL 7&8");
    ASSERT_TRUE(rltest::runUntil([] { return !outside::WeChatApp::payRequests().empty(); }));
    const auto request = api.lastRequest();
    EXPECT_EQ(request.queryValue("oid").value_or(""), "RL 7&8");
    const auto req = outside::WeChatApp::payRequests().back();
    EXPECT_EQ(req.partnerId, "1900000109");
    EXPECT_EQ(req.prepayId, "wx2014");
    EXPECT_EQ(req.package, "Sign=WXPay");
    EXPECT_EQ(req.nonceStr, "5K8264ILTKCH");
    EXPECT_EQ(req.timeStamp, 4294967295u);
    EXPECT_EQ(req.sign, "C380BEC2BFD727A4B6845133519F3AD6");
    // The first reply ends the payment, so "key-2" must not reach the success block.
    respond(0, "key-1");
    respond(0, "key-2");
    respond(-2);  // a late cancel for a payment already reported
    EXPECT_EQ(successes, std::vector<std::string>{"key-1"});
    EXPECT_TRUE(cancels.empty());
}

TEST_F(Payment, WeChatCodesBecomeMessagesOfTheDomainAndTheCancelRunsOnce) {
    const struct {
        int code;
        const char* message;
    } cases[] = {{-1, "Something went wrong with WeChat."},    {-2, "The payment was cancelled."},
                 {-3, "The request could not be sent."},        {-4, "WeChat could not verify you."},
                 {-5, "WeChat does not support this payment."}, {-9, "Unknown error."}};
    serveParams(kPrePay);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        cancels.clear();
        // Pay requests pile up over the six rounds, so each round waits for the count to grow past
        // its own start; waiting for a non-empty list would return at once from the second round
        // on.
        const size_t sent = outside::WeChatApp::payRequests().size();
        pay("RL1");
        ASSERT_TRUE(rltest::runUntil([&] { return outside::WeChatApp::payRequests().size() > sent; }));
        respond(c.code);
        respond(0, "late");  // a success after the cancel is not reported
        ASSERT_EQ(cancels.size(), 1u);
        EXPECT_EQ(cancels[0].first, c.message);
        EXPECT_EQ(cancels[0].second.domain, "RLWeChatDomain");
        // The code is passed on even when no text is known for it: -9 reads "Unknown error." but
        // still arrives as -9.
        EXPECT_EQ(cancels[0].second.code, c.code);
    }
    EXPECT_TRUE(successes.empty());
}

TEST_F(Payment, AFailedParametersRequestPassesTheClientsErrorUnchanged) {
    serveParams({{"prompt", "No such order to pay."}, {"error_code", 40400}}, 404);
    std::optional<core::Error> clientError;
    // The same request is made directly first, and its error becomes the expected value. The test
    // thus compares the manager with the client and needs no copy of the client's domain, code or
    // wording.
    RLInterfaceManager::shared()->get(
        "payment/wxpay/params/", Json{{"oid", "RL9"}}, false,
        [](const std::shared_ptr<RLJSONRequestOperation>&, Json&) {},
        [&](const std::optional<std::string>&, const std::optional<core::Error>& error) { clientError = error; });
    ASSERT_TRUE(rltest::runUntil([&] { return clientError.has_value(); }));
    pay("RL9");
    ASSERT_TRUE(rltest::runUntil([&] { return answered(); }));
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].second.domain, clientError->domain);
    EXPECT_EQ(cancels[0].second.code, clientError->code);
    EXPECT_EQ(cancels[0].second.message, clientError->message);
    EXPECT_EQ(cancels[0].first, clientError->message);
    EXPECT_TRUE(outside::WeChatApp::payRequests().empty());
}

// Answers WeChat could not pay with are reported, not sent as empty requests.
TEST_F(Payment, AnAnswerWithoutTheSixKeysCancelsAndSendsNothing) {
    // Each copy has one defect: a key is missing, a number comes as text, or a key is present but
    // null. The fourth answer is a good object inside an array, which is refused for its shape.
    Json noSign = kPrePay;
    noSign.erase("sign");
    Json textStamp = kPrePay;
    textStamp["timeStamp"] = "1412121600";
    Json nullId = kPrePay;
    nullId["prepayId"] = nullptr;
    for (const Json& answer : {Json::array({kPrePay}), noSign, textStamp, nullId}) {
        SCOPED_TRACE(answer.dump());
        cancels.clear();
        serveParams(answer);
        pay("RL1");
        ASSERT_TRUE(rltest::runUntil([&] { return !cancels.empty(); }));
        EXPECT_EQ(cancels[0].second.domain, RLTransactionManager::kPaymentDomain);
        EXPECT_EQ(cancels[0].second.code, RLTransactionManager::kBadPrePayInfo);
        // The domain and code are fixed, while the wording is free as long as there is some text
        // to show.
        EXPECT_FALSE(cancels[0].first.empty());
    }
    EXPECT_TRUE(outside::WeChatApp::payRequests().empty());
    EXPECT_TRUE(successes.empty());
}

// The browser's page command reaches the manager through the shell's hook.
TEST_F(Payment, TheBrowsersHookPaysAndReportsSuccessOnce) {
    serveParams(kPrePay);
    int succeeded = 0, cancelled = 0;
    // The hook's blocks take no arguments, neither key nor error, so counters are enough to record
    // them.
    ShellHooks::shared().beginTransaction("RL5", "wxpay", [&] { ++succeeded; }, [&] { ++cancelled; });
    ASSERT_TRUE(rltest::runUntil([] { return !outside::WeChatApp::payRequests().empty(); }));
    respond(0, "k");
    // The same key comes twice, and the second reply must not count as another success.
    respond(0, "k");
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(cancelled, 0);
}

}  // namespace
