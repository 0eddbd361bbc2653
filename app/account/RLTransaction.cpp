/*
 * Runs a payment from the order's parameters to a single success or cancel call.
 * RLTransactionManager makes a fresh channel per payment, puts the caller's blocks in it and
 * requests the parameters; the channel checks them, sends them to WeChat and later receives the
 * answer through the manager. Every failure, from a missing app to a refused payment, goes through
 * onCancelledWithErr, which picks the message. The blocks stored in the channel are the shared
 * state: once they are cleared, further answers have no one to report to.
 */
#include "app/account/RLTransaction.h"

#include <limits>

#include "app/net/RLInterfaceManager.h"
#include "platform/core/Bundle.h"
#include "platform/core/SharedInstance.h"
#include "platform/core/Format.h"
#include "platform/core/ThreadCheck.h"
#include "platform/outside/Analytics.h"
#include "platform/outside/WeChat.h"

// ---- RLTransaction ----

RLTransaction::RLTransaction(std::string orderID, const std::string& payMethodName)
    : orderID(std::move(orderID)), payMethod(payMethodWithName(payMethodName)) {}

RLPayMethod RLTransaction::payMethodWithName(const std::string& name) {
    if (name == "wxpay") return RLPayMethod::WxPay;
    if (name == "alipay") return RLPayMethod::AliPay;
    if (name == "ssopay") return RLPayMethod::SsoPay;
    return RLPayMethod::Unknown;
}

std::string RLTransaction::payMethodName() const {
    switch (payMethod) {
    case RLPayMethod::WxPay:
        return "wxpay";
    case RLPayMethod::AliPay:
        return "alipay";
    case RLPayMethod::SsoPay:
        return "ssopay";
    case RLPayMethod::Unknown:
        break;
    }
    // Reads back as Unknown through payMethodWithName, like any other unlisted name.
    return "unknow";
}

// ---- RLWeChatPayment ----

std::optional<outside::PayReq> RLWeChatPayment::payRequestFrom(const Json& info) {
    if (!info.is_object()) return std::nullopt;
    outside::PayReq req;
    // Pairs each key with the field it fills, so one loop both checks and copies. A failure midway
    // discards the half-filled request, as it is local.
    const std::pair<const char*, std::string*> texts[] = {{"partnerId", &req.partnerId}, {"prepayId", &req.prepayId},
                                                          {"package", &req.package},     {"nonceStr", &req.nonceStr},
                                                          {"sign", &req.sign}};
    for (const auto& [key, field] : texts) {
        auto it = info.find(key);
        if (it == info.end() || !it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    // A number in quotes is refused. A fractional number goes through int64_t first, because
    // converting a double straight to uint32_t is undefined when it is out of range; 1700000000.5
    // becomes 1700000000.
    auto stamp = info.find("timeStamp");
    if (stamp == info.end() || !stamp->is_number()) return std::nullopt;
    // An unsigned 32-bit number, as WeChat takes it.
    if (stamp->is_number_unsigned() || stamp->is_number_integer())
        req.timeStamp = static_cast<uint32_t>(stamp->get<int64_t>());
    else
        req.timeStamp = static_cast<uint32_t>(static_cast<int64_t>(stamp->get<double>()));
    return req;
}

bool RLWeChatPayment::isPaymentSupported() {
    return outside::WXApi::isWXAppInstalled() && outside::WXApi::isWXAppSupportApi();
}

void RLWeChatPayment::startWithPrePayInfo(const Json& prePayInfo) {
    RL_ASSERT_MAIN_THREAD();
    outside::Analytics::event(kAnalyticsEvent, "开始");
    auto req = payRequestFrom(prePayInfo);
    if (!req) {
        // An empty request would only make WeChat fail with its own words.
        onCancelledWithErr(core::Error(RLTransactionManager::kPaymentDomain, RLTransactionManager::kBadPrePayInfo,
                                       core::localized("ERROR_NETWORK_FAIL")));
        return;
    }
    (void)outside::WXApi::safeSendReq(*req);  // a refusal ends as WeChat's own answer never comes
}

void RLWeChatPayment::payResponse(const outside::PayResp& response) {
    RL_ASSERT_MAIN_THREAD();
    // The error is made without a message, as onCancelledWithErr fills it in from the code for
    // this domain: -2 becomes the PAY_ERROR_CANCELLED text.
    if (response.errCode != 0) {
        onCancelledWithErr(core::Error(kDomain, response.errCode, ""));
        return;
    }
    if (!paySuccess) return;
    // Both blocks are cleared before the call, so an answer arriving while the block runs finds
    // nothing to call. The local copy keeps the running block alive.
    auto success = std::move(paySuccess);
    paySuccess = nullptr;
    payCancelled = nullptr;
    success(response.returnKey);
    outside::Analytics::event(kAnalyticsEvent, "成功");
}

void RLWeChatPayment::onNotSupport() { onCancelledWithErr(core::Error(kDomain, kNotSupportedCode, "")); }

std::string RLWeChatPayment::messageForCode(int code) {
    switch (code) {
    case kNotSupportedCode:
        return core::localized("NO_WEIXIN_INSTALLED");
    case -1:
        return core::localized("PAY_ERROR_GENERAL");
    case -2:
        return core::localized("PAY_ERROR_CANCELLED");
    case -3:
        return core::localized("PAY_ERROR_SEND_FAILED");
    case -4:
        return core::localized("PAY_ERROR_AUTH_FAILED");
    case -5:
        return core::localized("PAY_ERROR_UNSUPPORTED");
    default:
        return core::localized("PAY_ERROR_UNKNOWN");
    }
}

// Only errors of WeChat's own domain get their message from the table; a network or parameter
// error keeps the one it came with. The cancellation is sent to analytics even when no block is
// left to call.
void RLWeChatPayment::onCancelledWithErr(const core::Error& error) {
    RL_ASSERT_MAIN_THREAD();
    core::Error reported = error;
    if (error.domain == kDomain) reported.message = messageForCode(error.code);
    if (payCancelled) {
        auto cancelled = std::move(payCancelled);
        payCancelled = nullptr;
        paySuccess = nullptr;
        cancelled(reported.message, reported);
    }
    if (reported.message.empty())
        outside::Analytics::event(kAnalyticsEvent, "取消");
    else
        outside::Analytics::event(kAnalyticsEvent, "取消", Json{{"reason", reported.message}});
}

// Neither block is called, so a caller must not wait for one.
void RLWeChatPayment::verifyTransactionWithRecipt(const std::string& recipt, std::function<void()> onSuccess,
                                                  std::function<void()> onFailed) {
    (void)recipt, (void)onSuccess, (void)onFailed;
}

// ---- RLTransactionManager ----

std::shared_ptr<RLTransactionManager> RLTransactionManager::shared() {
    static core::SharedInstance<RLTransactionManager> instance;
    return instance.get([] { return std::make_shared<RLTransactionManager>(); });
}

void RLTransactionManager::beginTransaction(const RLTransaction& transaction, RLPaySuccessBlock onSuccess,
                                            RLPayCancelledBlock onCancelled) {
    RL_ASSERT_MAIN_THREAD();
    // Dropping the old channel means that a late WeChat answer for an earlier payment is ignored
    // by payResponse.
    if (transaction.payMethod != RLPayMethod::WxPay) {
        instancePayment = nullptr;
        return;
    }
    auto channel = std::make_shared<RLWeChatPayment>();
    instancePayment = channel;
    // The blocks must be in place before the support check, because onNotSupport reports through
    // payCancelled.
    channel->paySuccess = std::move(onSuccess);
    channel->payCancelled = std::move(onCancelled);
    if (!channel->isPaymentSupported()) {
        channel->onNotSupport();
        return;
    }
    // The blocks hold this payment's channel: its answer reaches it even
    // when another payment started meanwhile.
    RLInterfaceManager::shared()->get(
        core::format("payment/%@/params/", transaction.payMethodName()), Json{{"oid", transaction.orderID}}, false,
        [channel](const std::shared_ptr<RLJSONRequestOperation>&, Json& json) { channel->startWithPrePayInfo(json); },
        [channel](const std::optional<std::string>& message, const std::optional<core::Error>& error) {
            // The client's error wins when there is one; otherwise its message, or the general
            // failure text, is wrapped with code 0.
            channel->onCancelledWithErr(
                error ? *error : core::Error(kPaymentDomain, 0, message.value_or(RLInterfaceManager::failureText())));
        });
}

void RLTransactionManager::payResponse(const outside::PayResp& response) {
    RL_ASSERT_MAIN_THREAD();
    // The answer is not matched to an order: it goes to whichever channel is current, and is
    // dropped when there is none.
    if (instancePayment) instancePayment->payResponse(response);
}
