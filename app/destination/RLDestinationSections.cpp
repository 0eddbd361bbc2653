/*
 * Two linear lookups over one constant table turn a section name into its id and the id into a
 * page type, and a separate switch turns a place's page type into a screen class name.
 */
#include "app/destination/RLDestinationSections.h"

#include <array>

namespace {

struct DestinationSectionRow {
    std::string_view name;
    int sectionId;
    int pageType;
};

// "photos" gives 103, then 1001, then the photo wall's class; "tips" gives 106, then 1002, which
// the switch below does not list, so it ends in nullopt.
constexpr std::array<DestinationSectionRow, 9> kDestinationSectionRows{{
    {"overview", 101, 1},
    {"experience", 102, 5},
    {"photos", 103, 1001},
    {"places", 104, 2},
    {"trips", 105, 3},
    {"tips", 106, 1002},
    {"offlinemap", 107, 6},
    {"feed", 108, 0},
    {"poi", 109, 1003},
}};

}  // namespace

int RLDestinationSectionIdForName(std::string_view name) {
    for (const auto& row : kDestinationSectionRows)
        if (row.name == name) return row.sectionId;
    return 0;
}

int RLDestinationPageTypeForSectionId(int sectionId) {
    for (const auto& row : kDestinationSectionRows)
        if (row.sectionId == sectionId) return row.pageType;
    // The feed's row (108) also holds 0, so this result alone does not tell it from an unknown id.
    return 0;
}

std::optional<std::string> RLDestinationPlaceClassForType(int pageType) {
    switch (pageType) {
        case 1: return std::string("RLDestinationPlaceViewController");
        case 2: return std::string("RLPhoneDestinationPOITabListViewController");
        case 3: return std::string("RLPhoneDestinationTripViewController");
        case 4:
        case 5:
        case 7:
        case 8: return std::string("RLWebViewController");
        case 6: return std::string("RLRouteListViewController");
        case 1001: return std::string("RLDestinationPlaceExplorePhotoViewController");
        default: return std::nullopt;
    }
}
