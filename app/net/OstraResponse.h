#pragma once
// The status code and body of an older-stack answer.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/Json.h"

class OstraResponse {
public:
    OstraResponse(int statusCode, std::optional<core::Data> data);
    virtual ~OstraResponse() = default;

    static std::shared_ptr<OstraResponse> responseWithStatusCode(int statusCode, std::optional<core::Data> data);

    int statusCode = 0;                       // 0 when no answer arrived
    std::optional<core::Data> responseData;  // nullopt: no body at all

    // The body as UTF-8 text; nullopt without a body or when it is not UTF-8.
    std::optional<std::string> responseString() const;
    // The parsed answer; always nullptr for a plain response.
    virtual const Json* responseDictionary() const { return nullptr; }
    // "status:%d data:%@" ("(null)" for a body that is not text).
    virtual std::string description() const;
};
