#pragma once
// Seeds what place pages show beyond the places themselves, from
// place_pages.json of the seed folder (nothing when it is absent): per city
// (by English name) or country (by code) its tool buttons, route-map and
// experience counts, which of its places are its hottest ("sights",
// "pois" or "cities", at most "hottest_count", 6 by default), and a city's
// sights (type 4 places around its centre, in order of popularity).
// Runs inside the seed's transaction, after the other content; a bad file
// or an unknown place throws.
#include <filesystem>

namespace standin {

struct Service;

void seedPlacePages(Service& service, const std::filesystem::path& seedDir);

}  // namespace standin
