#pragma once
// One day of a trip's itinerary: the places visited that day with their
// points of interest and hotel stays (parallel lists: element i of `pois`
// and of `sleeps` belongs to element i of `places`), the flights, and the
// points of interest and stays without a place. The trip's itinerary reader
// fills it; the itinerary page shows it.
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "platform/core/Date.h"

class OstraFlyInfo;
class OstraPOI;
class OstraPlace;
class OstraSleepInfo;

class OstraJourneyDay {
public:
    // One entry of allPois.
    using Item = std::variant<std::shared_ptr<OstraFlyInfo>, std::shared_ptr<OstraPlace>,
                              std::shared_ptr<OstraPOI>, std::shared_ptr<OstraSleepInfo>>;

    // A day dated now with empty lists.
    OstraJourneyDay();

    // A new list: the flights, then the places, then unlocatedPois, then
    // unlocatedSleeps (the per-place lists are not part of it).
    std::vector<Item> allPois() const;

    std::optional<core::Date> date;  // none when the answer's date text did not parse
    int dayIndex = 0;
    std::vector<std::shared_ptr<OstraPlace>> places;
    std::vector<std::vector<std::shared_ptr<OstraPOI>>> pois;
    std::vector<std::vector<std::shared_ptr<OstraSleepInfo>>> sleeps;
    std::vector<std::shared_ptr<OstraFlyInfo>> flights;
    std::vector<std::shared_ptr<OstraPOI>> unlocatedPois;
    std::vector<std::shared_ptr<OstraSleepInfo>> unlocatedSleeps;
};
