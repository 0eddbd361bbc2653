#pragma once
// Text helpers the app expects of its system strings. Texts are UTF-8;
// lengths and cuts that the app counts in UTF-16 units (text limits, field
// lengths) are measured the same way here. Malformed UTF-8 never throws:
// each bad byte counts as one unit and is dropped by cuts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Error.h"

namespace core {

// ASCII only, whatever the locale.
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// ---- UTF-16 view of UTF-8 text ----

// Length in UTF-16 code units (characters outside the BMP count 2).
size_t utf16Length(std::string_view text);
// The first `units` UTF-16 units. A cut that would fall between the two
// halves of a surrogate pair leaves the whole character out.
std::string utf16Prefix(std::string_view text, size_t units);
// `length` units from `start` (clamped to the text). A pair split at either
// end is left out whole.
std::string utf16Substring(std::string_view text, size_t start, size_t length);
// Conversions; invalid UTF-8 and lone surrogates become U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
bool isValidUtf8(std::string_view text);

// ---- trimming, search, split and join ----

// Spaces, tabs and the other Unicode space separators (U+00A0, U+3000, ...);
// line breaks are kept.
std::string trimSpacesAndTabs(std::string_view text);
// All white space, line breaks included.
std::string trimWhitespace(std::string_view text);
// Only ASCII space and tab, as protocol texts (headers, cookies) count them;
// the result views `text`.
std::string_view trimAsciiSpacesAndTabs(std::string_view text);
// ASCII letters only; other bytes, UTF-8 included, are kept as they are.
std::string asciiLowercase(std::string_view text);
std::string asciiUppercase(std::string_view text);
bool contains(std::string_view text, std::string_view part);
// Every occurrence of `target` replaced; an empty target changes nothing.
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);
// Pieces between separators, empty pieces kept: "a,,b" -> {"a", "", "b"},
// "" -> {""}. An empty separator gives the whole text as one piece.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// Regular-expression replacement with ICU's syntax ("\\n{3,}", "$1" in the
// template). A broken pattern is an error; the text is not touched then.
Result<std::string> regexReplace(std::string_view text, std::string_view pattern, std::string_view replacement);

// ---- percent escapes ----

// Characters left as they are by the path escape: letters, digits and
// !$&'()*+,-./:;=?@_~ (everything else, "%" and non-ASCII included, is
// escaped as UTF-8 bytes, upper-case hex).
std::string percentEscapePath(std::string_view text);
// Query values as RFC 3986 wants them: only letters, digits and -._~ stay.
std::string percentEscapeQueryValue(std::string_view text);
// Like the path escape, but every character in `reserved` is escaped too
// (e.g. "!*'();:@&=+$,/?%#[] ").
std::string percentEscape(std::string_view text, std::string_view reserved);
// Decodes every %XX; "+" stays "+". nullopt when an escape is malformed
// ("%4", "%zz") or the decoded bytes are not UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

// Appends the UTF-8 bytes of one code point (no surrogate check: callers
// pass valid scalar values).
void appendUtf8(std::string& out, char32_t cp);

// ---- reading numbers out of text ----

// True when, after leading white space, an optional sign and leading zeros,
// the text starts with Y, y, T, t or a digit 1-9. "YES" and "12" are true;
// "no", "0", "" and "abc" false.
bool boolValue(std::string_view text);
// Leading decimal integer after white space and an optional sign:
// "123abc" -> 123, "abc" -> 0. Out of range saturates.
long long longLongValue(std::string_view text);
int intValue(std::string_view text);
// Leading decimal number (C locale, "3.5km" -> 3.5); 0 when there is none.
double doubleValue(std::string_view text);

// Compares texts with runs of digits taken as numbers: "1.10" > "1.9",
// "8.0" > "8", "7.1" < "8.0". Returns -1, 0 or 1.
int compareNumeric(std::string_view a, std::string_view b);

}  // namespace core
