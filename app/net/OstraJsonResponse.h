#pragma once
// An answer parsed as JSON. Parsing also stores an access token the API host
// returned, so the next request carries the new Authorization.
#include <memory>
#include <optional>

#include "app/net/OstraAnswerKind.h"
#include "app/net/OstraResponse.h"

class OstraJsonResponse : public OstraResponse {
public:
    using OstraResponse::OstraResponse;

    static std::shared_ptr<OstraJsonResponse> responseWithStatusCode(int statusCode, std::optional<core::Data> data);

    // Parses the body (on the parse queue) under the budget of answerKind.
    // The result is a dictionary or an array; anything else - no body, an
    // empty or broken body, one past its budget, a bare value, an
    // "access_token" entry of the API host that is present but not a
    // dictionary - leaves responseJSON nullptr. A dictionary "access_token"
    // entry of the API host is handed to OstraJsonRequest::setAuthorization
    // before this returns; another host's is only part of its answer.
    void loadJSON();

    // Whether the answer came from the API host (isOstraAPIURL); set by the
    // request that made it. Only such an answer may replace the sign-in token.
    bool fromAPIHost = false;
    // What the answer may cost to parse; set by the request from its URL.
    OstraAnswerKind answerKind = OstraAnswerKind::Page;

    // nullptr until loadJSON, and when the body was not usable JSON.
    const Json* responseJSON() const { return json_ ? &*json_ : nullptr; }
    Json* responseJSON() { return json_ ? &*json_ : nullptr; }
    const Json* responseDictionary() const override { return responseJSON(); }
    // "status:%d json:%@" ("(null)" when nothing was parsed).
    std::string description() const override;

private:
    std::optional<Json> json_;
};
