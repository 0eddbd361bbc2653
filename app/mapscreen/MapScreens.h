#pragma once
// The map screens reached by class name (the runner's --open, routes, other
// screens): their nibs and classes, with the keys their openers set.
//   OstraFullScreenMap           "avatarURL" (text), "waypoints", "tripInfo", "showEndpoint"
//   OstraLocationViewController  "coordinate" (geo::Coordinate), "locationAsTitle"
//   OstraMapShowViewController   "userInfo", "annotations", "wholeWorldPins", "fetchPointsWhenShown"
// Made by name without keys, the location screen shows the device's last
// position and the places map the signed-in user's places. Registering
// again replaces the factories. Main thread only.
namespace mapscreen {

void registerMapScreens();

}  // namespace mapscreen
