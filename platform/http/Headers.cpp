/*
 * Finds, replaces and removes entries in a flat list of name and value pairs, with names matched
 * through sameHeaderName throughout. Lookups copy values out in list order. setHeader removes
 * before it appends, so a replaced header moves to the end of the list.
 */
#include "platform/http/Headers.h"

#include <algorithm>
#include <cctype>

namespace http {

bool sameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char above 0x7f can be,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::optional<std::string> headerValue(const HeaderList& headers, std::string_view name) {
    for (const auto& [k, v] : headers) {
        if (sameHeaderName(k, name)) return v;
    }
    return std::nullopt;
}

std::vector<std::string> headerValues(const HeaderList& headers, std::string_view name) {
    std::vector<std::string> out;
    for (const auto& [k, v] : headers) {
        if (sameHeaderName(k, name)) out.push_back(v);
    }
    return out;
}

void setHeader(HeaderList& headers, std::string_view name, std::string value) {
    removeHeader(headers, name);
    headers.emplace_back(std::string(name), std::move(value));
}

void removeHeader(HeaderList& headers, std::string_view name) {
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [&](const auto& h) { return sameHeaderName(h.first, name); }),
                  headers.end());
}

}  // namespace http
