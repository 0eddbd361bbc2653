#pragma once
// Paying an order a web page asked for. The browser's page bridge makes an
// RLTransaction from the page's order id and method name and hands it to
// the one RLTransactionManager; the manager asks the web API for the
// order's payment parameters (GET "payment/<method>/params/?oid=<order>",
// never from the cache) and passes them to the method's channel. Only
// WeChat Pay has a channel (RLWeChatPayment): any other method does
// nothing and calls neither block.
//
// One block per payment: once the success or the cancel block has run,
// both are cleared, so a payment never reports success and then a cancel
// (or a second success for a repeated answer). A payment the user abandons
// in WeChat keeps its blocks until the next payment replaces the channel.
//
// Errors reach the cancel block as (message, error): WeChat missing or too
// old is "RLWeChatDomain" 225; WeChat's own non-zero codes are
// "RLWeChatDomain" with that code and the message of its table; a failed
// parameters request passes the client's error unchanged (its message is
// the error's); a parameters answer that is not an object or lacks one of
// the six keys is "RLPaymentDomain" kBadPrePayInfo, never sent to WeChat.
//
// Nothing is stored or shown here: the caller decides. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Error.h"
#include "platform/core/Json.h"

namespace outside {
struct PayReq;
struct PayResp;
}

enum class RLPayMethod : int32_t { Unknown = 0, WxPay = 1, AliPay = 2, SsoPay = 3 };

class RLTransaction {
public:
    RLTransaction(std::string orderID, const std::string& payMethodName);

    // "wxpay" 1, "alipay" 2, "ssopay" 3, anything else (case counts) 0.
    static RLPayMethod payMethodWithName(const std::string& name);
    // The name of payMethod; "unknow" for 0.
    std::string payMethodName() const;

    std::string orderID;
    RLPayMethod payMethod = RLPayMethod::Unknown;
    // A finished payment's receipt; the WeChat channel has none.
    std::string recipt;
};

// The payment app's return key.
using RLPaySuccessBlock = std::function<void(const std::string& returnKey)>;
// The message for the user and the error.
using RLPayCancelledBlock = std::function<void(const std::string& message, const core::Error& error)>;

class RLPaymentProcotol {
public:
    virtual ~RLPaymentProcotol() = default;
    virtual bool isPaymentSupported() = 0;
    // The web API's parameters of the order.
    virtual void startWithPrePayInfo(const Json& prePayInfo) = 0;
    virtual void payResponse(const outside::PayResp& response) = 0;
    virtual void onNotSupport() = 0;
    virtual void onCancelledWithErr(const core::Error& error) = 0;
    virtual void verifyTransactionWithRecipt(const std::string& recipt, std::function<void()> onSuccess,
                                             std::function<void()> onFailed) = 0;

    RLPaySuccessBlock paySuccess;
    RLPayCancelledBlock payCancelled;
};

class RLWeChatPayment : public RLPaymentProcotol {
public:
    static constexpr const char* kDomain = "RLWeChatDomain";
    static constexpr int kNotSupportedCode = 225;
    static constexpr const char* kAnalyticsEvent = "微信支付ios";

    // WeChat installed and able to pay.
    bool isPaymentSupported() override;
    // Sends the PayReq made of the six keys; a missing or mistyped key
    // cancels instead.
    void startWithPrePayInfo(const Json& prePayInfo) override;
    void payResponse(const outside::PayResp& response) override;
    void onNotSupport() override;
    void onCancelledWithErr(const core::Error& error) override;
    // Does nothing.
    void verifyTransactionWithRecipt(const std::string& recipt, std::function<void()> onSuccess,
                                     std::function<void()> onFailed) override;

    // The PayReq of the six parameters; nullopt when one is missing or not
    // of its type ("timeStamp" a number, the others texts).
    static std::optional<outside::PayReq> payRequestFrom(const Json& prePayInfo);
    // The message of WeChat's code (225 is the localised NO_WEIXIN_INSTALLED).
    static std::string messageForCode(int code);
};

class RLTransactionManager {
public:
    static constexpr const char* kPaymentDomain = "RLPaymentDomain";
    static constexpr int kBadPrePayInfo = 1;

    // The one manager of the process (forgotten with the process state).
    static std::shared_ptr<RLTransactionManager> shared();

    // Starts paying `transaction`; replaces instancePayment.
    void beginTransaction(const RLTransaction& transaction, RLPaySuccessBlock onSuccess,
                          RLPayCancelledBlock onCancelled);
    // WeChat's answer, for the latest payment's channel.
    void payResponse(const outside::PayResp& response);

    // The latest payment's channel, or nullptr (a method without one).
    std::shared_ptr<RLPaymentProcotol> instancePayment;
};
