/*
 * Picks and words currencies from a fixed country-to-money table and the bundle's strings.
 * forNewStay asks ofPlace, which climbs to the nearest country and hands its code to ofCountry. A
 * failed step comes back as nullopt, so the caller can fall to the next choice. rowTitle stands
 * apart and just turns a wheel row into the text shown.
 */
#include "app/itineraryscreen/Currencies.h"

#include <utility>

#include "app/model/OstraPlace.h"
#include "platform/core/Bundle.h"
#include "platform/core/Strings.h"

namespace Currencies {

namespace {

// The countries whose money the wheel offers.
constexpr std::pair<std::string_view, std::string_view> kCountryMoney[] = {
    {"AD", "EUR"}, {"AE", "AED"}, {"AT", "EUR"}, {"AU", "AUD"}, {"BE", "EUR"}, {"CA", "CAD"}, {"CH", "CHF"},
    {"CN", "CNY"}, {"CY", "EUR"}, {"DE", "EUR"}, {"DK", "DKK"}, {"EC", "USD"}, {"EE", "EUR"}, {"ES", "EUR"},
    {"FI", "EUR"}, {"FO", "DKK"}, {"FR", "EUR"}, {"GB", "GBP"}, {"GL", "DKK"}, {"GR", "EUR"}, {"GU", "USD"},
    {"HK", "HKD"}, {"HR", "EUR"}, {"ID", "IDR"}, {"IE", "EUR"}, {"IN", "INR"}, {"IS", "ISK"}, {"IT", "EUR"},
    {"JP", "JPY"}, {"KR", "KRW"}, {"LI", "CHF"}, {"LT", "EUR"}, {"LU", "EUR"}, {"LV", "EUR"}, {"MA", "MAD"},
    {"MC", "EUR"}, {"ME", "EUR"}, {"MO", "MOP"}, {"MT", "EUR"}, {"MY", "MYR"}, {"NL", "EUR"}, {"NO", "NOK"},
    {"NZ", "NZD"}, {"PH", "PHP"}, {"PR", "USD"}, {"PT", "EUR"}, {"RU", "RUB"}, {"SE", "SEK"}, {"SG", "SGD"},
    {"SI", "EUR"}, {"SJ", "NOK"}, {"SK", "EUR"}, {"SM", "EUR"}, {"SV", "USD"}, {"TH", "THB"}, {"TR", "TRY"},
    {"TW", "TWD"}, {"US", "USD"}, {"VA", "EUR"}, {"VN", "VND"}, {"XK", "EUR"}, {"AS", "USD"}, {"VI", "USD"},
};

}  // namespace

std::string rowTitle(const std::string& line) {
    // Without a comma, find gives npos and the whole line is the code, so "CHF" and "CHF,x" both
    // give "CHF". A line such as ",x" gives an empty code and is returned as it is.
    const std::string code = line.substr(0, line.find(','));
    if (code.empty()) return line;
    const std::string key = "CURRENCY_" + code;
    const std::string name = core::Bundle::localizedString(key);
    // A code the strings lack comes back as its key.
    if (name == key || name.empty()) return line;
    return code + "  " + name;
}

std::optional<std::string> ofCountry(std::string_view countryCode) {
    // The table holds upper-case codes and is compared exactly, so "de" has to become "DE" first.
    const std::string code = core::asciiUppercase(std::string(countryCode));
    for (const auto& [country, money] : kCountryMoney)
        if (country == code) return std::string(money);
    return std::nullopt;
}

std::optional<std::string> ofPlace(const OstraPlace& place) {
    // The chain of larger places is short; the bound keeps a looped one finite.
    int steps = 0;
    // The place itself is step 0, so at most 16 places are looked at. The first country with a
    // code ends the walk, even when ofCountry has no money for it.
    for (const OstraPlace* p = &place; p && steps < 16; p = p->parentPlace.get(), ++steps)
        if (p->placeType() == 1 && p->code) return ofCountry(*p->code);
    return std::nullopt;
}

std::optional<std::string> forNewStay(const OstraPlace* hotel, const std::optional<std::string>& tripDefault) {
    if (hotel)
        if (auto money = ofPlace(*hotel)) return money;
    // An empty default counts as none, so a stay does not start with "" as its currency.
    if (tripDefault && !tripDefault->empty()) return tripDefault;
    return std::nullopt;
}

}  // namespace Currencies
