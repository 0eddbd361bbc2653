#pragma once
// Currencies as the stay editors show and choose them: a currency's name in
// the interface's language (the strings' "CURRENCY_<code>"), and the
// currency a new stay starts with, after the country its hotel lies in.
// Pure functions over the bundle's strings; any thread.
#include <optional>
#include <string>
#include <string_view>

class OstraPlace;

namespace Currencies {

// A wheel row of "currencies.data" ("CHF,<any text>"): the code and its name
// in the interface's language ("CHF  Swiss franc", "CHF  瑞士法郎"). A code
// the strings do not name shows its line whole, as the table holds it.
[[nodiscard]] std::string rowTitle(const std::string& line);

// The money of a country by its two-letter code (any case): "CH" gives
// "CHF", "de" "EUR". None for a code the table does not know.
[[nodiscard]] std::optional<std::string> ofCountry(std::string_view countryCode);

// The money of the country a place lies in: the place itself when it is a
// country, else the nearest country among its larger places. None when no
// country is known or its money is not.
[[nodiscard]] std::optional<std::string> ofPlace(const OstraPlace& place);

// What a new stay at `hotel` starts with: the money of the hotel's country,
// else the trip's last one (`tripDefault`), else none (the stay keeps its
// own default).
[[nodiscard]] std::optional<std::string> forNewStay(const OstraPlace* hotel,
                                                    const std::optional<std::string>& tripDefault);

}  // namespace Currencies
