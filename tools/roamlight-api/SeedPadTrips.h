#pragma once
// pad_trips.json (seeded last, after its trips were added like the light
// trips): the likers and the unplaced waypoint of the tablet trip page's
// seeds. Throws on a trip or user that is not seeded.
#include "platform/core/Json.h"

namespace standin {

struct Service;

void seedPadTrips(Service& service, const Json& seed);

}  // namespace standin
