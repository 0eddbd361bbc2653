#pragma once
// The tablet trip editor's sectioned waypoints: one section per day and
// place, keyed "<day>_<place id>" (place id 0 for waypoints without a
// place), in display order. Section s, row r of the editor's table is
// waypoints[r] of the s-th entry.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/OrderedDictionary.h"

class OstraPOI;
class OstraWaypoint;

struct OstraWaypointSection {
    std::vector<std::shared_ptr<OstraWaypoint>> waypoints;  // oldest first
    int dateIndex = 0;                                      // day number, 1 for the first day
    std::shared_ptr<OstraPOI> place;                        // none for the section without a place
};

class RLOrderedDictionary : public core::OrderedDictionary<std::string, OstraWaypointSection> {};
