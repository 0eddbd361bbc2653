#pragma once
// Header lists in the order they were given or received. Names compare
// without regard to case, as HTTP wants.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

bool sameHeaderName(std::string_view a, std::string_view b);
// Value of the first header with that name, or nullopt.
std::optional<std::string> headerValue(const HeaderList& headers, std::string_view name);
// Every value of headers with that name, in order (e.g. "Set-Cookie").
std::vector<std::string> headerValues(const HeaderList& headers, std::string_view name);
// Replaces every header of that name by one with `value` (appended when absent).
void setHeader(HeaderList& headers, std::string_view name, std::string value);
void removeHeader(HeaderList& headers, std::string_view name);

}  // namespace http
