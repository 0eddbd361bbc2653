#include "tools/roamlight-api/Input.h"

#include <string>

#include "platform/core/JsonDepth.h"
#include "platform/core/Strings.h"
#include "tools/roamlight-api/Language.h"

namespace standin {

namespace {

// What one value of a list the app sends takes once parsed, at most: a
// number, or a short text such as an open id.
constexpr uint64_t kBytesPerValue = 512;

}  // namespace

core::Result<Json> boundedJson(std::string_view text, size_t maxValues) {
    return core::parseJson(text, core::JsonBudget{maxValues, maxValues * kBytesPerValue});
}

ListField jsonListField(const Request& req, std::string_view name, size_t maxElements, size_t valuesPerElement) {
    ListField out;
    const std::string field(name);
    const auto text = req.formValue(name);
    auto refuse = [&](const std::string& why) {
        out.refusal = Answer::error(400, kErrorBadRequest, "\"" + field + "\" " + why);
        return out;
    };
    if (!text) return refuse("is needed: a JSON list");
    auto parsed = boundedJson(*text, 1 + maxElements * valuesPerElement);
    if (!parsed.ok() && parsed.error().code == core::kJsonOverBudget)
        return refuse("is beyond its bounds: at most " + std::to_string(maxElements) + " elements, " +
                      std::to_string(core::kMaxJsonDepth) + " levels");
    if (!parsed.ok() || !parsed->is_array()) return refuse("must be a JSON list");
    if (parsed->size() > maxElements) return refuse("holds more than " + std::to_string(maxElements) + " elements");
    out.list = std::move(*parsed);
    return out;
}

std::optional<Answer> refuseLongTexts(const Request& req, std::initializer_list<TextBound> bounds) {
    for (const auto& bound : bounds) {
        const auto text = req.formValue(bound.field);
        // Bytes first: a text of fewer bytes than the bound has fewer units too.
        if (!text || text->size() <= bound.maxUnits || core::utf16Length(*text) <= bound.maxUnits) continue;
        const std::string most = std::to_string(bound.maxUnits);
        return Answer::error(400, kErrorTextTooLong,
                             languageOf(req) == Language::Chinese
                                 ? std::string(bound.whatZh) + "最多 " + most + " 个字。"
                                 : std::string(bound.what) + " can be at most " + most + " characters long.");
    }
    return std::nullopt;
}

}  // namespace standin
