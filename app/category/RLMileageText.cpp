/*
 * Builds distance text in stages: wholeKilometres rounds, figure shortens the rounded number, and
 * withUnit or compact adds the localized unit. Every route starts from the same rounding, so texts
 * made in different ways agree on the number.
 */
#include "app/category/RLMileageText.h"

#include <algorithm>
#include <cmath>

#include "app/category/UIFont+Gotham.h"
#include "platform/core/Format.h"
#include "platform/core/Bundle.h"

namespace RLMileageText {

int64_t wholeKilometres(double km) {
    // Written as a negated test so that NaN, for which every comparison is false, also gives 0.
    if (!(km > 0)) return 0;
    // A figure above any distance travelled stays finite for the format.
    return static_cast<int64_t>(std::floor(std::min(km, 1e15) + 0.5));
}

std::string figure(double km, Language language) {
    const auto n = static_cast<double>(wholeKilometres(km));
    if (n <= 10000) return core::format("%.0f", n);
    const bool chinese = language == Language::Chinese;
    const double v = chinese ? n / 10000 : n / 1000;
    const std::string unit = chinese ? core::localized("10K_SHORT") : "K";
    // The scaled value picks the decimals: 12345 km is 12.345 thousands and shows as "12.3K", but
    // 1.2345 ten thousands shows as 1.23 before the Chinese unit.
    const char* fmt = v < 10 ? "%.2f%@" : v < 100 ? "%.1f%@" : "%.0f%@";
    return core::format(fmt, v, unit);
}

std::string withUnit(const std::string& figure) { return core::format(core::localized("TRIP_MILEAGE"), figure); }

std::string unitSuffix() { return core::localized("MILEAGE_UNIT_SUFFIX"); }

std::string unit() {
    std::string text = unitSuffix();
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string unitAfter(const std::string& figure) {
    // An empty figure counts as ending in a digit, because back() must not be called on an empty
    // string.
    const unsigned char last = figure.empty() ? '0' : static_cast<unsigned char>(figure.back());
    const bool letter = (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
    return letter ? " " + unit() : unit();
}

std::string compact(double km, Language language) {
    const std::string shown = figure(km, language);
    return shown + unitAfter(shown);
}

std::string withUnit(double km, Language language) { return withUnit(figure(km, language)); }

Language interfaceLanguage() { return Gotham::chineseInterface() ? Language::Chinese : Language::English; }

}  // namespace RLMileageText
