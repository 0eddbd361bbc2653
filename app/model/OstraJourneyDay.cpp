/*
 * Gathers a day's entries of four kinds into one list for callers that walk them together.
 */
#include "app/model/OstraJourneyDay.h"

#include "app/model/OstraFlyInfo.h"
#include "app/model/OstraPOI.h"
#include "app/model/OstraPlace.h"
#include "app/model/OstraSleepInfo.h"

OstraJourneyDay::OstraJourneyDay() : date(core::Date::now()) {}

std::vector<OstraJourneyDay::Item> OstraJourneyDay::allPois() const {
    std::vector<Item> items;
    items.reserve(flights.size() + places.size() + unlocatedPois.size() + unlocatedSleeps.size());
    // The order of these loops is the order of the result. Entries share their objects with the
    // day, and null pointers are passed on, so callers must check.
    for (const auto& flight : flights) items.emplace_back(flight);
    for (const auto& place : places) items.emplace_back(place);
    for (const auto& poi : unlocatedPois) items.emplace_back(poi);
    for (const auto& sleep : unlocatedSleeps) items.emplace_back(sleep);
    return items;
}
