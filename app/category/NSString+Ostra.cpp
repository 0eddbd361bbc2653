/*
 * Reads values out of links, tests text for characters beyond "z", and writes counts in the
 * interface's language. localizedCount raises negative counts to 0 before a plural form of its key
 * is chosen, and tripSummary gets its day count that way. localizedStringOfCount shortens large
 * numbers itself and uses no plural forms.
 */
#include "app/category/NSString+Ostra.h"

#include <algorithm>

#include "app/category/UIFont+Gotham.h"
#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"

namespace Ostra {

std::string stringBytrimmingWhiteSpaces(std::string_view text) { return core::trimSpacesAndTabs(text); }

std::optional<std::string> URLDecode(std::string_view text) { return core::percentDecode(text); }

std::optional<std::string> getValueStringFromUrl(std::string_view url, std::string_view param) {
    if (url.empty()) return std::nullopt;
    std::string needle(param);
    // The "=" keeps a longer name that merely starts with the parameter from matching: for "id",
    // "a?id2=7&id=5&x=1" gives "5".
    needle.push_back('=');
    size_t at = url.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at + needle.size();
    size_t amp = url.find('&', start);
    std::string_view value = url.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    return URLDecode(value);
}

// The loop reads unsigned char because, where char is signed, bytes from 128 up would be negative
// and never exceed 122.
bool containsChinese(std::string_view text) {
    // In UTF-8 every unit of a character above "z" is a byte above 122 and
    // every other byte is the character itself, so bytes answer the same.
    for (unsigned char c : text)
        if (c > 122) return true;
    return false;
}

std::string pluralStringForNumber(uint64_t number, std::string_view forms) { return core::pluralString(number, forms); }

std::string tripSummary(std::string_view startDate, int days, const std::vector<std::string>& cities) {
    return core::localizedFormat("SHARE_TRIP_WEIXIN_DESCRIPTION", std::string(startDate),
                                 localizedCount("N_DAYS_PLURAL", days), core::join(cities, " • "));
}

std::string localizedCount(std::string_view key, int64_t count) {
    // Without the clamp, -1 would turn into 2^64 - 1 in the unsigned cast.
    return core::pluralString(static_cast<uint64_t>(std::max<int64_t>(count, 0)), core::localized(key));
}

std::string localizedCount(std::string_view key, int64_t count, std::string_view shown) {
    return core::pluralString(static_cast<uint64_t>(std::max<int64_t>(count, 0)), core::localized(key), shown);
}

std::string localizedStringOfCount(int64_t count) {
    if (count <= 9999) return std::to_string(count);
    if (!Gotham::chineseInterface()) return core::format("%.0fK", double(count) / 1000);
    const double x = double(count) / 10000;
    const std::string suffix = core::Bundle::localizedString("10K_SHORT", "");
    // 12345 gives 1.2, 95000 gives 9.5 and 95001 gives 10, each followed by the suffix.
    return core::format(count < 95001 ? "%.1f%@" : "%.0f%@", x, suffix);
}

}  // namespace Ostra
