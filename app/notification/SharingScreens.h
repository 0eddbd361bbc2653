#pragma once
// Registers the share screens by class name with the keys their callers
// hand them: the phone share sheet ("sharedTrip", "sharedWaypoint",
// "sharedWebPage", "sharedFriends"), the Weibo share screen of trips and
// waypoints ("trip", "waypoint") and its photo grid, the text composer
// ("defaultText", "postUrl", "shareType", "shareData"), the map screenshot
// share ("screenshot", "tripName", "tripId") and the tablet's web sign-in.
// Main loop only; called once by the app's start-up.
namespace notification {

void registerSharingScreens();

}  // namespace notification
