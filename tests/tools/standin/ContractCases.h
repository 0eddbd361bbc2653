#pragma once
// The contract table: one case per route of the stand-in, each sending a
// request the app sends and reading the answer with the app's own reader for
// it, checking that what the reader got is the seeded content and not a
// reader's fallback value. Cases run in table order on one server, so
// writes can use what earlier cases made (a trip created, then filled, then
// deleted).
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/standin/StandInTestSupport.h"

namespace standintest {

// Ids found in the seeded content before the walk, and ids the walk makes.
struct Seeds {
    StandIn* api = nullptr;
    Client* demo = nullptr;  // signed in as the demo user
    uint64_t finishedTrip = 0, openTrip = 0, otherTrip = 0;
    uint64_t waypoint = 0, otherWaypoint = 0, poi = 0, city = 0, tip = 0, flight = 0, hotel = 0, notification = 0;
    std::string photoName;
    // Made during the walk.
    uint64_t newTrip = 0, newWaypoint = 0, newFlight = 0, newHotel = 0, newTip = 0, newComment = 0, newPoi = 0;
    std::string uploadKey, uploadToken;

    static Seeds find(StandIn& api, Client& demo);
};

struct ContractCase {
    std::string method;
    std::string pattern;  // the route as the stand-in registers it
    std::function<std::string(Seeds&)> path;
    std::function<Pairs(Seeds&)> form;  // none: no body
    std::function<void(const http::Response&, Seeds&)> read;
    bool signedIn = true;
    std::function<std::vector<http::FilePart>(Seeds&)> files;  // none: no multipart
};

std::vector<ContractCase> readCases();
std::vector<ContractCase> writeCases();
// The place searches, and a point added then changed.
std::vector<ContractCase> placeSearchCases();
// The lists a place leads to: cities, around, experiences, trips, feeds.
std::vector<ContractCase> destinationListCases();
// A place page with its tools and hottest sites, and a page of its sights.
std::vector<ContractCase> placePageCases();
// A destination's route maps and the parts of one.
std::vector<ContractCase> routeMapCases();
// A place's tips and its been-here and want-to-go users.
std::vector<ContractCase> placeTipCases();
// A point of interest's page and a place's location.
std::vector<ContractCase> poiPageCases();
// A place's sub-lists: one category around a point, a city's photos, its pages.
std::vector<ContractCase> placeSubListCases();

// An id as it appears in a path.
inline std::string id(uint64_t v) { return std::to_string(v); }

}  // namespace standintest
