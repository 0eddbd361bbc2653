#include "tools/roamlight-api/Service.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/core/Date.h"
#include "platform/core/Files.h"

namespace standin {

std::string Service::mediaUrl(const Request& request, const std::string& key) { return request.baseUrl + "/media/" + key; }

bool Service::isSafeKey(const std::string& key) {
    if (key.empty() || key.size() > 200 || key.front() == '.') return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

bool Service::storeUpload(const std::string& key, const std::string& bytes, const std::string& contentType, uint64_t owner) {
    if (!isSafeKey(key)) return false;
    if (!core::createDirectories(mediaDir).ok()) return false;
    if (!core::writeAtomically(mediaDir / key, bytes).ok()) return false;
    store.putUpload(Upload{key, key, contentType.empty() ? "application/octet-stream" : contentType, owner, bytes.size()});
    return true;
}

double nowSeconds() { return core::Date::now().timeIntervalSince1970(); }

std::optional<uint64_t> idField(const Request& request, std::string_view name) {
    auto text = request.value(name);
    if (!text || text->empty()) return std::nullopt;
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

std::optional<double> numberText(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<double> numberField(const Request& request, std::string_view name) {
    auto text = request.value(name);
    return text ? numberText(*text) : std::nullopt;
}

}  // namespace standin
