#pragma once
// An answer parsed as JSON. Parsing also stores a returned access token, so
// the next request carries the new Authorization.
#include <memory>
#include <optional>

#include "app/net/OstraResponse.h"

class OstraJsonResponse : public OstraResponse {
public:
    using OstraResponse::OstraResponse;

    static std::shared_ptr<OstraJsonResponse> responseWithStatusCode(int statusCode, std::optional<core::Data> data);

    // Parses the body (on the parse queue). The result is a dictionary or an
    // array; anything else - no body, an empty or broken body, a bare value,
    // an "access_token" entry that is present but not a dictionary - leaves
    // responseJSON nullptr. A dictionary "access_token" entry is handed to
    // OstraJsonRequest::setAuthorization before this returns.
    void loadJSON();

    // nullptr until loadJSON, and when the body was not usable JSON.
    const Json* responseJSON() const { return json_ ? &*json_ : nullptr; }
    Json* responseJSON() { return json_ ? &*json_ : nullptr; }
    const Json* responseDictionary() const override { return responseJSON(); }
    // "status:%d json:%@" ("(null)" when nothing was parsed).
    std::string description() const override;

private:
    std::optional<Json> json_;
};
