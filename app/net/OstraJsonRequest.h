#pragma once
// The request every caller of the older stack uses. It carries the stored
// Authorization to the API host (never to another), has its answer parsed as
// JSON on the app's parse queue (a short one with nothing waiting there on
// the main loop, see ostraParseQueue), and delivers on a later turn of the
// main loop to its delegate first and then to its blocks.
// On failure it may show the server's "prompt" in an alert (see
// failWithStatusCode). A request keeps its blocks, and so what they capture,
// until it is gone.
#include <functional>
#include <memory>
#include <optional>

#include "app/net/OstraJsonResponse.h"
#include "app/net/OstraRequest.h"

class OstraJsonRequest : public OstraRequest {
public:
    using SucceedBlock = std::function<void(std::shared_ptr<OstraJsonResponse> response)>;
    // The first argument is always nullptr.
    using FailedBlock = std::function<void(const core::Error* error, std::shared_ptr<OstraJsonResponse> response)>;

    // A JSON request for `url`, with the stored Authorization filled in.
    static std::shared_ptr<OstraJsonRequest> requestWithURL(std::optional<core::Url> url);

    // Sets the "Authorization" header from the defaults key
    // "authorizationString" when a value is stored there and the URL is on
    // the API host (isOstraAPIURL); a request to another host goes without.
    void fillAuthorization();
    // Stores "<token_type> <access_token>" of a sign-in answer's
    // "access_token" dictionary under "authorizationString" and writes the
    // defaults at once. nullptr, or a dictionary missing either part, stores
    // nothing (the stored value stays).
    static void setAuthorization(const Json* accessToken);
    // Removes the stored value (sign-out) and writes the defaults.
    static void cleanAuthorization();
    static inline constexpr const char* kAuthorizationKey = "authorizationString";

    const SucceedBlock& succeedBlock() const { return succeedBlock_; }
    void setSucceedBlock(SucceedBlock block) { succeedBlock_ = std::move(block); }
    const FailedBlock& failedBlock() const { return failedBlock_; }
    void setFailedBlock(FailedBlock block) { failedBlock_ = std::move(block); }

    // A status other than 200 is handed to failWithStatusCode. Otherwise,
    // unless nobody listens, the body is parsed on the parse queue and the
    // result delivered on the main loop: to the delegate, then the succeed
    // block, then the owner forgets the request. A 200 whose body is not
    // usable JSON is delivered as a failure. Nothing is delivered once the
    // request is cancelled. An exception thrown by the delegate or a block is
    // caught and shown as the toast "ERROR_NETWORK_FAIL".
    void succeedWithStatusCode(int statusCode, std::optional<core::Data> data) override;
    // Unless nobody listens (no delegate answering requestDidFail and no
    // failed block), the body is parsed on the parse queue (a failed answer may
    // carry "prompt" and "error_code"), then on the main loop: delegate,
    // owner forgets the request, failed block; then, unless "error_code" is
    // 40011, an alert titled titleForErrorMsg with the "prompt" and one
    // button "GOT_IT", when both are present.
    void failWithStatusCode(int statusCode, std::optional<core::Data> data) override;

protected:
    const char* className() const override { return "OstraJsonRequest"; }

private:
    // The response for an answer to this request, knowing its host.
    std::shared_ptr<OstraJsonResponse> makeResponse(int statusCode, std::optional<core::Data> data) const;
    static void callSucceedInThread(std::shared_ptr<OstraJsonRequest> self, std::shared_ptr<OstraJsonResponse> response);
    static void callFailedInThread(std::shared_ptr<OstraJsonRequest> self, std::shared_ptr<OstraJsonResponse> response);
    void callSucceedInMainThread(std::shared_ptr<OstraJsonResponse> response);
    void callFailedInMainThread(std::shared_ptr<OstraJsonResponse> response);

    SucceedBlock succeedBlock_;
    FailedBlock failedBlock_;
};
