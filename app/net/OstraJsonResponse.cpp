#include "app/net/OstraJsonResponse.h"

#include "app/net/OstraJsonRequest.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

std::shared_ptr<OstraJsonResponse> OstraJsonResponse::responseWithStatusCode(int statusCode, std::optional<core::Data> data) {
    return std::make_shared<OstraJsonResponse>(statusCode, std::move(data));
}

void OstraJsonResponse::loadJSON() {
    json_.reset();
    if (!responseData || responseData->empty()) return;
    auto parsed = ostraParseAnswer(
        std::string_view(reinterpret_cast<const char*>(responseData->data()), responseData->size()), answerKind);
    if (!parsed.ok() && parsed.error().code == core::kJsonOverBudget)
        core::logWarning("net", "answer refused: " + parsed.error().message);
    // Callers index the answer as a dictionary or an array; a bare value is
    // not an answer of the API.
    if (!parsed.ok() || !(parsed->is_object() || parsed->is_array())) return;
    if (fromAPIHost && parsed->is_object()) {
        auto it = parsed->find("access_token");
        if (it != parsed->end() && !core::isMissing(&*it)) {
            // A token that is not a dictionary makes the whole answer unusable.
            if (!it->is_object()) return;
            OstraJsonRequest::setAuthorization(&*it);
        }
    }
    json_ = std::move(*parsed);
}

std::string OstraJsonResponse::description() const {
    return core::format("status:%d json:%@", statusCode,
                        json_ ? std::optional<std::string>(core::toCompactJson(*json_)) : std::nullopt);
}
