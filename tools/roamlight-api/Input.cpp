#include "tools/roamlight-api/Input.h"

#include <string>

#include "platform/core/Strings.h"

namespace standin {

size_t jsonValuesAtMost(std::string_view text, size_t stopAfter) {
    // One value, and one more at each opening and separator outside texts.
    size_t count = 1;
    bool inText = false;
    for (size_t i = 0; i < text.size() && count <= stopAfter; ++i) {
        const char c = text[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{' || c == ',') {
            ++count;
        }
    }
    return count;
}

core::Result<Json> boundedJson(std::string_view text, size_t maxValues) {
    if (jsonValuesAtMost(text, maxValues) > maxValues)
        return core::Error("standin.input", 1, "more than " + std::to_string(maxValues) + " values");
    return core::parseJson(text);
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
    if (jsonValuesAtMost(*text, 1 + maxElements * valuesPerElement) > 1 + maxElements * valuesPerElement)
        return refuse("holds more than " + std::to_string(maxElements) + " elements");
    auto parsed = core::parseJson(*text);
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
                             req.prefersChinese()
                                 ? std::string(bound.whatZh) + "最多 " + most + " 个字。"
                                 : std::string(bound.what) + " can be at most " + most + " characters long.");
    }
    return std::nullopt;
}

}  // namespace standin
