#pragma once
// The points of interest's own pages (poi_pages.json): more points of one
// city, and for named points a telephone, a website, opening hours, an
// address and the nearby points their page lists. Throws std::runtime_error
// when the seed names a city or point that is not there.
#include <filesystem>

namespace standin {

struct Service;

void seedPOIPages(Service& service, const std::filesystem::path& seedDir);

}  // namespace standin
