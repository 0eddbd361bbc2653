#pragma once
// The section scheme of a place, shared by the place page, links and the
// page bridge of the in-app browser: a section's name ("overview",
// "experience", "photos", "places", "trips", "tips", "offlinemap", "feed",
// "poi") gives its id (101 to 109), the id its page type, and the page type
// the screen that shows it (RLDestinationPlaceViewController::classForType
// for a place). Pure functions, any thread.
#include <optional>
#include <string>
#include <string_view>

// 101 to 109 for the names above (compared exactly: "Overview" is 0); 0
// for any other text.
int RLDestinationSectionIdForName(std::string_view name);
// 1, 5, 1001, 2, 3, 1002, 6, 0, 1003 for the ids 101 to 109; 0 for any other.
int RLDestinationPageTypeForSectionId(int sectionId);
// The screen class of a place's page type (what the place page's
// classForType answers): 1 the place page, 2 the point-of-interest tab list,
// 3 a place's trips, 4, 5, 7 and 8 the in-app browser, 6 the route list,
// 1001 the photo wall; nullopt for any other type.
std::optional<std::string> RLDestinationPlaceClassForType(int pageType);
