/*
 * Holds an answer's status and raw bytes, and decodes the bytes to text anew on each call.
 */
#include "app/net/OstraResponse.h"

#include "platform/core/Format.h"
#include "platform/core/Strings.h"

OstraResponse::OstraResponse(int status, std::optional<core::Data> data) : statusCode(status), responseData(std::move(data)) {}

std::shared_ptr<OstraResponse> OstraResponse::responseWithStatusCode(int statusCode, std::optional<core::Data> data) {
    return std::make_shared<OstraResponse>(statusCode, std::move(data));
}

std::optional<std::string> OstraResponse::responseString() const {
    // No body and an empty body differ: the first gives nullopt, the second an empty string.
    if (!responseData) return std::nullopt;
    std::string text(responseData->begin(), responseData->end());
    if (!core::isValidUtf8(text)) return std::nullopt;
    return text;
}

std::string OstraResponse::description() const { return core::format("status:%d data:%@", statusCode, responseString()); }
