#pragma once
// Text helpers for what the app reads from links and forms, the test that
// picks a font for a text, and plural texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ostra {

// The text without leading and trailing spaces and tabs (also the Unicode
// space separators such as U+3000); line breaks stay.
std::string stringBytrimmingWhiteSpaces(std::string_view text);

// Every percent escape decoded as UTF-8; "+" stays "+". nullopt when an
// escape is malformed ("%4", "%zz") or the decoded bytes are not UTF-8.
std::optional<std::string> URLDecode(std::string_view text);

// The value of the query parameter `param` in `url`: the text after the
// first "<param>=" up to the next "&" (or the end), percent-decoded.
// nullopt when the name is not found, or the value does not decode. This is
// a plain text search: asking for "id" also finds the value of "uid".
std::optional<std::string> getValueStringFromUrl(std::string_view url, std::string_view param);

// True when any UTF-16 unit of the text is above 122 ("z"): Chinese, but
// also "{", "|", "}", "~" and every accented letter. False for "".
bool containsChinese(std::string_view text);

// The form of `forms` (";"-separated, each with one "%@" for the number)
// that the interface language's plural rule picks for `number`, with the
// number written in plain digits. Too few forms: the first one.
std::string pluralStringForNumber(uint64_t number, std::string_view forms);

// Every count the interface shows goes through here: the localised forms of
// `key` (a key ending "_PLURAL") for `count`, negative counts read as 0. The
// number is written in plain digits, or as `shown` (a short "12k" still
// takes the form of the whole count). Forms without "%@" are captions.
std::string localizedCount(std::string_view key, int64_t count);
std::string localizedCount(std::string_view key, int64_t count, std::string_view shown);

// A trip's summary in WeChat messages: its start date, its length in days
// and the cities it went through (joined with " • ").
std::string tripSummary(std::string_view startDate, int days, const std::vector<std::string>& cities);

// A count for the profile header: plain up to 9999, then thousands ("10K")
// in an English interface, or ten-thousands with one decimal below 95001
// ("9.5万") in the Chinese one.
std::string localizedStringOfCount(int64_t count);

}  // namespace Ostra
