#pragma once
// The read cases of the contract table, in four files by what they read:
// trips, the featured page and destinations (ContractReadCases.cpp), users
// (ContractReadUserCases.cpp), the signed-in user's own lists and settings
// (ContractReadOwnCases.cpp), places, the launch, media and pages
// (ContractReadPlaceCases.cpp). readCases() runs them in that order.
#include <functional>
#include <string>
#include <vector>

#include "tests/tools/standin/ContractCases.h"

class OstraTrip;
class OstraUserInfo;
class OstraWaypoint;

namespace standintest {

// Appends a case without a body to a list.
struct ReadCaseAdder {
    std::vector<ContractCase>& cases;
    void operator()(std::string method, std::string pattern, std::function<std::string(Seeds&)> path,
                    std::function<void(const http::Response&, Seeds&)> read, bool signedIn = true) const;
};

// Readers' results that must hold the seeded values, not the readers' defaults.
void expectSeededTrip(const OstraTrip& trip);
void expectSeededWaypoint(OstraWaypoint& wp);
void expectSeededUser(const OstraUserInfo& user, bool full);

void addTripReadCases(std::vector<ContractCase>& cases);
void addUserReadCases(std::vector<ContractCase>& cases);
void addOwnReadCases(std::vector<ContractCase>& cases);
void addPlaceReadCases(std::vector<ContractCase>& cases);

}  // namespace standintest
