#pragma once
// How searches compare texts, written once for every search.
#include <string>
#include <string_view>

namespace core {

// A text as a search compares it: case folded, accents dropped and composed
// again ("Zürich", "ZURICH" and "zurich" all read "zurich"; "Straße" reads
// "strasse"). Scripts without case or accents (Chinese) stay as they are.
std::string foldedForSearch(std::string_view text);
// Whether `text` holds `keyword` once both are folded; an empty keyword is
// in every text.
bool containsFolded(std::string_view text, std::string_view keyword);

}  // namespace core
